/*
 * Converts between numbers and text, and trims, cases and compares byte strings. The integer
 * parsers all go through ParseInteger, which checks the range digit by digit. The Str* forms throw
 * EConvertError where the Try* form fails, and the *Def forms return the fallback instead. Float
 * parsing checks its own grammar, then hands a normalised copy to std::from_chars, so no locale is
 * involved. ASCII case work is done here; code-page casing, locale comparison and UTF-16
 * conversion go to sys.
 */
#include "base/TextUtils.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/Exceptions.h"
#include "base/FloatText.h"
#include "sys/Text.h"

namespace kw {

namespace {

// Every byte up to 0x20 counts, taken unsigned, so bytes 0x80 and above are never blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Reads [blanks] [sign] (decimal | "$" hex | "0x" hex) to the end of text. Decimal values must
// fit in [-limit-1, limit]; hexadecimal ones may use all bits (wrapping to negative) up to hexMax.
bool ParseInteger(std::string_view text, std::uint64_t limit, std::uint64_t hexMax, std::int64_t& value) {
  // Only spaces are skipped before the number; trailing spaces or any other stray byte make the
  // parse fail.
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  int base = 10;
  if (pos < text.size() && text[pos] == '$') {
    base = 16;
    ++pos;
  } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  // Nothing left after the sign or prefix fails, so "", "-", "$" and "0x" are all rejected.
  if (pos >= text.size()) return false;
  std::uint64_t magnitude = 0;
  // A negative decimal may reach one past limit: for 32 bits, "-2147483648" gets max 2147483648.
  const std::uint64_t max = base == 16 ? hexMax : limit + (negative ? 1 : 0);
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    // Rejects a digit before magnitude * base + digit could pass max. With max 2147483647 and
    // magnitude 214748364, digit 7 gives (2147483640) / 10 = 214748364, which is allowed; digit 8
    // gives 214748363, so it is rejected.
    if (magnitude > (max - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  // For the 32-bit callers the hex value is sign-extended from 32 bits, so "$FFFFFFFF" becomes -1
  // before any sign is applied.
  if (base == 16 && hexMax == 0xFFFFFFFFu) magnitude = static_cast<std::uint64_t>(static_cast<std::int32_t>(magnitude));
  const std::uint64_t bits = negative ? 0 - magnitude : magnitude;
  value = static_cast<std::int64_t>(bits);
  return true;
}

[[noreturn]] void NotInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

template <class Map>
std::string MapBytes(std::string_view text, Map map) {
  std::string out(text);
  for (char& c : out) c = map(c);
  return out;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

}  // namespace

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

// Builds digits from the lowest nibble up, so zero still yields "0". IntToHex(255, 4) gives "FF",
// then pads it to "00FF"; a digits value not above the length adds nothing.
std::string IntToHex(std::uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (digits > static_cast<int>(out.size())) out.insert(0, digits - out.size(), '0');
  return out;
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::int64_t wide = 0;
  if (!ParseInteger(text, std::numeric_limits<std::int32_t>::max(), 0xFFFFFFFFu, wide)) return false;
  value = static_cast<std::int32_t>(wide);
  return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  return ParseInteger(text, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::uint64_t>::max(), value);
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) NotInteger(text);
  return value;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) NotInteger(text);
  return value;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
  std::int32_t value = 0;
  return TryStrToInt(text, value) ? value : fallback;
}

bool TryStrToFloat(std::string_view text, double& value) {
  std::string_view body = text;
  while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
  while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
  // Only [sign] digits [. digits] [E [sign] digits]: from_chars alone would take "inf" and hex.
  size_t pos = 0, digits = 0;
  if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) ++pos;
  while (pos < body.size() && body[pos] >= '0' && body[pos] <= '9') ++pos, ++digits;
  if (pos < body.size() && body[pos] == '.') {
    ++pos;
    while (pos < body.size() && body[pos] >= '0' && body[pos] <= '9') ++pos, ++digits;
  }
  // digits counts integer and fraction digits together, so "5." and ".5" pass while "." and "-"
  // fail.
  if (digits == 0) return false;
  if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
    ++pos;
    if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) ++pos;
    const size_t exponentStart = pos;
    while (pos < body.size() && body[pos] >= '0' && body[pos] <= '9') ++pos;
    // An "E" with no exponent digits, as in "1E" or "1E+", fails.
    if (pos == exponentStart) return false;
  }
  if (pos != body.size()) return false;
  // from_chars takes no "+" and no bare ".5".
  std::string_view rest = body;
  std::string clean;
  // body is not empty here, since digits > 0. A "+" is dropped and a "-" is kept.
  if (rest[0] == '+' || rest[0] == '-') {
    if (rest[0] == '-') clean += '-';
    rest.remove_prefix(1);
  }
  // A leading dot gets a zero, so "-.5" reaches from_chars as "-0.5".
  if (rest[0] == '.') clean += '0';
  clean.append(rest);
  double result = 0;
  const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), result);
  // The whole string must be consumed and the result must be finite, so an out-of-range exponent
  // such as "1E999" fails.
  if (error != std::errc() || end != clean.data() + clean.size() || !std::isfinite(result)) return false;
  value = result;
  return true;
}

double StrToFloat(std::string_view text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return value;
}

double StrToFloatDef(std::string_view text, double fallback) {
  double value = 0;
  return TryStrToFloat(text, value) ? value : fallback;
}

std::string FloatToStr(double value) { return FormatGeneral(value, 15, '.'); }

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string TrimLeft(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

// The ASCII forms leave every byte outside A-Z and a-z as it is; the Ansi forms map each byte
// through the code-page functions in sys.
std::string UpperCase(std::string_view text) { return MapBytes(text, AsciiUpper); }
std::string LowerCase(std::string_view text) { return MapBytes(text, AsciiLower); }
std::string AnsiUpperCase(std::string_view text) { return MapBytes(text, sys::UpperAnsi); }
std::string AnsiLowerCase(std::string_view text) { return MapBytes(text, sys::LowerAnsi); }

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes compare after ASCII lowering, as unsigned values, so a byte 0x80 or above sorts after
    // every ASCII letter.
    const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When the common bytes are equal, the shorter string sorts first: "ab" against "ABC" gives -1.
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The size test skips the byte loop when the lengths differ.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

int AnsiCompareStr(std::string_view a, std::string_view b) { return sys::CompareAnsi(a, b, false); }
int AnsiCompareText(std::string_view a, std::string_view b) { return sys::CompareAnsi(a, b, true); }
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

std::string WideToAnsi(std::u16string_view text) { return sys::WideToAnsi(text); }

}  // namespace kw
