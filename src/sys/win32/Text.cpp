#include "sys/Text.h"

#include <windows.h>

#include <array>

namespace kw::sys {

namespace {

struct CaseTables {
  std::array<char, 256> upper{}, lower{};
  CaseTables() {
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<char>(i);
    CharUpperBuffA(upper.data() + 1, 255);  // byte 0 would end nothing, but stays itself
    CharLowerBuffA(lower.data() + 1, 255);
  }
};

const CaseTables& Tables() {
  static const CaseTables tables;
  return tables;
}

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

int CompareAnsi(std::string_view a, std::string_view b, bool ignoreCase) {
  const int result = CompareStringA(LOCALE_USER_DEFAULT, ignoreCase ? NORM_IGNORECASE : 0, a.data(),
                                    static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
  if (result == 0) return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;  // only on bad arguments
  return result - CSTR_EQUAL;
}

namespace {

// ASCII letters, digits and signs that the locale's sort neither ignores nor folds together
// with another character (the hyphen and the apostrophe it may ignore).
bool IsDecisive(std::string_view text) {
  for (const char c : text)
    if (c < '!' || c > '~' || c == '-' || c == '\'') return false;
  return true;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool SameAnsi(std::string_view a, std::string_view b, bool ignoreCase) {
  // The matcher of the name filter compares a piece of every name with its literals: asking
  // the system each time costs a million names seconds.
  if (a == b) return true;
  if (IsDecisive(a) && IsDecisive(b)) {
    if (!ignoreCase || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    // Equal but for letter case: the locale's own rule decides (its i and I may differ).
  }
  return CompareAnsi(a, b, ignoreCase) == 0;
}

bool IsAlphaNumericAnsi(char c) { return IsCharAlphaNumericA(c) != FALSE; }
char UpperAnsi(char c) { return Tables().upper[Byte(c)]; }
char LowerAnsi(char c) { return Tables().lower[Byte(c)]; }

std::string WideToAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), n, nullptr, nullptr);
  return out;
}

namespace {

std::u16string ToWide(unsigned codePage, std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  std::u16string out(n > 0 ? n : 0, u'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), length, reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

}  // namespace

std::u16string AnsiToWide(std::string_view text) { return ToWide(CP_ACP, text); }

std::u16string OemToWide(std::string_view text) { return ToWide(CP_OEMCP, text); }

}  // namespace kw::sys
