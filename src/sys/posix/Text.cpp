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

// Code page 437, the OEM code page of a western system: the characters of bytes 0x80..0xFF.
constexpr char16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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

bool SameAnsi(std::string_view a, std::string_view b, bool ignoreCase) { return CompareAnsi(a, b, ignoreCase) == 0; }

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

std::u16string OemToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) {
    const unsigned char b = Byte(c);
    out += b >= 0x80 ? kOemHigh[b - 0x80] : static_cast<char16_t>(b);
  }
  return out;
}

}  // namespace kw::sys
