// Windows-1252, the code page of a western Windows installation.
#include "sys/Text.h"

#include <array>
#include <cstdint>

namespace kw::sys {

namespace {

// The characters of bytes 0x80..0x9F; the other bytes are their own code points. The five
// unassigned bytes map to the control characters of their value, as Windows maps them.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

struct CaseTables {
  std::array<unsigned char, 256> upper{}, lower{};
  std::array<bool, 256> alnum{};
  CaseTables() {
    for (int i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<unsigned char>(i);
    auto pair = [this](int up, int low) {
      lower[up] = static_cast<unsigned char>(low);
      upper[low] = static_cast<unsigned char>(up);
      alnum[up] = alnum[low] = true;
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
    for (int c = 0xC0; c <= 0xDE; ++c)
      if (c != 0xD7) pair(c, c + 32);
    pair(0x8A, 0x9A);
    pair(0x8C, 0x9C);
    pair(0x8E, 0x9E);
    pair(0x9F, 0xFF);
    for (int c = '0'; c <= '9'; ++c) alnum[c] = true;
    for (int c : {0x83, 0xAA, 0xB5, 0xBA, 0xDF}) alnum[c] = true;
  }
};

const CaseTables& Tables() {
  static const CaseTables tables;
  return tables;
}

char FromCodePoint(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

int CompareAnsi(std::string_view a, std::string_view b, bool ignoreCase) {
  // Letters compare by their lower-case form first; without ignoreCase a tie is broken by
  // case, lower case first, as the Windows sort does.
  const auto& lower = Tables().lower;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = lower[Byte(a[i])], y = lower[Byte(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (ignoreCase) return 0;
  for (size_t i = 0; i < n; ++i) {
    const bool upperA = lower[Byte(a[i])] != Byte(a[i]);
    const bool upperB = lower[Byte(b[i])] != Byte(b[i]);
    if (upperA != upperB) return upperA ? 1 : -1;
  }
  return 0;
}

bool IsAlphaNumericAnsi(char c) { return Tables().alnum[Byte(c)]; }
char UpperAnsi(char c) { return static_cast<char>(Tables().upper[Byte(c)]); }
char LowerAnsi(char c) { return static_cast<char>(Tables().lower[Byte(c)]); }

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each UTF-16 unit the code page lacks, a surrogate half included, becomes one '?', as
  // WideCharToMultiByte writes it.
  for (char16_t unit : text) out += FromCodePoint(unit);
  return out;
}

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char b = Byte(c);
    out += b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

}  // namespace kw::sys
