/*
 * Turns doubles into text with snprintf, then reshapes the C output: the exponent is rewritten to
 * the runtime's width and sign rules, and '.' is replaced by the caller's separator. NaN and
 * infinities are answered first with fixed words. FormatFixed hands magnitudes of 1E18 and above
 * to FormatGeneral with 15 digits.
 */
#include "base/FloatText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kw {

namespace {

// Every formatter clamps the requested precision to this cap.
constexpr int kMaxDigits = 40;

// Non-finite values have no digits to format.
bool NonFinite(double value, std::string& out) {
  if (std::isnan(value)) {
    out = "NAN";
    return true;
  }
  if (std::isinf(value)) {
    out = value < 0 ? "-INF" : "INF";
    return true;
  }
  return false;
}

std::string Printf(const char* pattern, int precision, double value) {
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, pattern, precision, value);
  if (n < 0) return {};
  // snprintf returns the length it would have written, which can exceed the buffer, so the copy is
  // limited to what was actually stored.
  return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

void SetSeparator(std::string& text, char separator) {
  const size_t dot = text.find('.');
  if (dot != std::string::npos) text[dot] = separator;
}

// Rewrites C's exponent ("E+05", "e-07") into the given minimum width, keeping or dropping "+".
void RewriteExponent(std::string& text, size_t minDigits, bool keepPlus) {
  const size_t e = text.find_first_of("eE");
  if (e == std::string::npos) return;
  std::string mantissa = text.substr(0, e);
  char sign = text[e + 1];
  std::string digits = text.substr(e + 2);
  // Leading zeros are stripped and then padded back. "E+05" becomes "E+005" with a minimum of 3,
  // or "E5" with a minimum of 1 and no plus; an all-zero exponent becomes "000" or "0".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  text = mantissa + "E";
  if (sign == '-' || keepPlus) text += sign;
  text += digits;
}

}  // namespace

std::string FormatFixed(double value, int decimals, char separator) {
  std::string text;
  if (NonFinite(value, text)) return text;
  // Numbers beyond 1E18 print in exponent form, as the class library does.
  if (std::fabs(value) >= 1e18) return FormatGeneral(value, 15, separator);
  text = Printf("%.*f", std::clamp(decimals, 0, kMaxDigits), value);
  SetSeparator(text, separator);
  return text;
}

std::string FormatExponent(double value, int digits, char separator) {
  std::string text;
  if (NonFinite(value, text)) return text;
  // %E precision counts the digits after the point, so it is one less than the significant digits:
  // 15 digits give 14 decimals.
  text = Printf("%.*E", std::clamp(digits, 1, kMaxDigits) - 1, value);
  RewriteExponent(text, 3, true);
  SetSeparator(text, separator);
  return text;
}

std::string FormatGeneral(double value, int digits, char separator) {
  std::string text;
  if (NonFinite(value, text)) return text;
  // Negative zero also compares equal to 0, so it prints as "0" with no sign.
  if (value == 0) return "0";
  text = Printf("%.*G", std::clamp(digits, 1, kMaxDigits), value);
  RewriteExponent(text, 1, false);
  SetSeparator(text, separator);
  return text;
}

}  // namespace kw
