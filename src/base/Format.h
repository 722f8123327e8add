// Format: printf-like formatting that checks every directive against its argument.
// A malformed format, too few arguments or an argument of the wrong kind raises
// EConvertError ("Format '%s' invalid or incompatible with argument"); it is never undefined
// behaviour, so a format may safely come from data.
//
// Directives: "%" [index ":"] ["-"] ["0"] [width] ["." precision] type, and "%%"; the type
// letter may be upper or lower case, and an index picks the argument (later ones follow it).
//   d  signed decimal (any integer argument; precision = minimum digits)
//   u  unsigned decimal (a negative argument is read as unsigned of its own width)
//   x  upper-case hexadecimal (precision = minimum digits)
//   s  text (std::string, string_view, const char*, char; precision = maximum characters)
//   f  fixed point, 2 decimals unless a precision is given
//   g  general: the shorter of fixed and exponent, 15 significant digits unless given
//   e  exponent form "1.50000000000000E+000", 15 significant digits unless given
// "-" pads on the right; "0" pads numbers with zeros. Floating-point directives take only
// floating-point arguments; d, u and x take only integers. Extra arguments are ignored.
// The decimal separator is the locale's (sys::LocaleDecimalSeparator).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kw {

// One argument of Format: an integer (with its signedness and width), a double or a text.
class FormatArg {
 public:
  enum class Kind : std::uint8_t { Signed, Unsigned, Float, Text };

  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  FormatArg(T value)
      : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned), bits_(sizeof(T) * 8) {
    if constexpr (std::is_signed_v<T>)
      signed_ = value;
    else
      unsigned_ = value;
  }
  FormatArg(double value) : kind_(Kind::Float), float_(value) {}
  FormatArg(float value) : kind_(Kind::Float), float_(value) {}
  FormatArg(long double value) : kind_(Kind::Float), float_(static_cast<double>(value)) {}
  FormatArg(char value) : kind_(Kind::Text), char_(value), text_(&char_, 1) {}
  FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}
  FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}
  FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}
  FormatArg(bool) = delete;  // no directive takes a Boolean
  FormatArg(const FormatArg& other);
  FormatArg& operator=(const FormatArg&) = delete;

  Kind kind() const { return kind_; }
  int bits() const { return bits_; }
  std::int64_t asSigned() const { return signed_; }
  std::uint64_t asUnsigned() const { return unsigned_; }
  double asFloat() const { return float_; }
  std::string_view asText() const { return text_; }

 private:
  Kind kind_;
  int bits_ = 64;
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
  double float_ = 0;
  char char_ = 0;
  std::string_view text_;
};

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatArgs(format, {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatArgs(format, list);
  }
}

}  // namespace kw
