/*
 * Implements the checked printf. FormatArgs walks the format, copying literal text and parsing
 * each directive into a Spec. It then takes the next FormatArg, checks its Kind against the type
 * letter, and renders it through IntegerText, FloatText or the text branch. Pad places the sign,
 * the fill and the body into the output. Any mismatch calls Invalid, which throws, so no partial
 * output is ever returned.
 */
#include "base/Format.h"

#include <cmath>
#include <cstdio>

#include "base/Exceptions.h"
#include "base/FloatText.h"
#include "sys/Clock.h"

namespace kw {

// A char argument's text_ views its own char_ member. A copy must therefore point text_ at its own
// char_; copying the view would leave it pointing into the source object.
FormatArg::FormatArg(const FormatArg& other)
    : kind_(other.kind_),
      bits_(other.bits_),
      signed_(other.signed_),
      unsigned_(other.unsigned_),
      float_(other.float_),
      char_(other.char_),
      text_(other.text_.data() == &other.char_ ? std::string_view(&char_, 1) : other.text_) {}

namespace {

struct Spec {
  bool leftAlign = false;
  bool zeroPad = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

[[noreturn]] void Invalid(std::string_view format) {
  throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// Reads decimal digits at pos; -1 when there are none. Caps huge numbers so padding stays sane.
int ReadNumber(std::string_view format, size_t& pos) {
  if (pos >= format.size() || format[pos] < '0' || format[pos] > '9') return -1;
  long long value = 0;
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    value = value * 10 + (format[pos++] - '0');
    // The value is clamped to 1048576 at each step, so a long run of digits cannot overflow the
    // long long or the int cast.
    if (value > 1 << 20) value = 1 << 20;
  }
  return static_cast<int>(value);
}

std::uint64_t AsUnsigned(const FormatArg& arg) {
  if (arg.kind() == FormatArg::Kind::Unsigned) return arg.asUnsigned();
  const auto value = static_cast<std::uint64_t>(arg.asSigned());
  // A negative signed value is masked to its own width: an 8-bit -1 becomes 255, and a 32-bit -1
  // becomes 4294967295.
  return arg.bits() >= 64 ? value : value & ((std::uint64_t{1} << arg.bits()) - 1);
}

std::string Digits(std::uint64_t value, int base) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  do {
    // Digits come out least significant first and are prepended; the do-while makes zero print as
    // "0".
    out.insert(out.begin(), kDigits[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

// Sign and digits of an integer directive; precision is the minimum number of digits.
std::pair<std::string, std::string> IntegerText(const Spec& spec, const FormatArg& arg) {
  std::string sign, digits;
  switch (spec.type) {
    case 'd':
      if (arg.kind() == FormatArg::Kind::Signed && arg.asSigned() < 0) {
        sign = "-";
        // Negating in unsigned arithmetic also handles the minimum int64, whose magnitude does not
        // fit a signed 64-bit value.
        digits = Digits(0 - static_cast<std::uint64_t>(arg.asSigned()), 10);
      } else {
        digits = Digits(AsUnsigned(arg), 10);
      }
      break;
    case 'u':
      digits = Digits(AsUnsigned(arg), 10);
      break;
    default:
      digits = Digits(AsUnsigned(arg), 16);
      break;
  }
  // Precision is a minimum digit count, padded with zeros: 42 with precision 5 gives "00042".
  if (spec.precision > static_cast<int>(digits.size())) digits.insert(0, spec.precision - digits.size(), '0');
  return {sign, digits};
}

std::string FloatText(const Spec& spec, double value, std::string_view format) {
  switch (spec.type) {
    case 'f':
      // The default precision is 2 decimals for f and 15 significant digits for e and g.
      return FormatFixed(value, spec.precision < 0 ? 2 : spec.precision, sys::LocaleDecimalSeparator());
    case 'e':
      return FormatExponent(value, spec.precision < 0 ? 15 : spec.precision, sys::LocaleDecimalSeparator());
    default:
      return FormatGeneral(value, spec.precision < 0 ? 15 : spec.precision, sys::LocaleDecimalSeparator());
  }
}

void Pad(std::string& out, const Spec& spec, std::string sign, std::string body, bool numeric) {
  const int length = static_cast<int>(sign.size() + body.size());
  const int fill = spec.width > length ? spec.width - length : 0;
  if (spec.leftAlign) {
    out += sign + body;
    out.append(fill, ' ');
  } else if (spec.zeroPad && numeric) {
    out += sign;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += sign + body;
  }
}

}  // namespace

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  size_t next = 0;  // the argument the next directive takes
  size_t pos = 0;
  while (pos < format.size()) {
    const size_t percent = format.find('%', pos);
    if (percent == std::string_view::npos) {
      out.append(format.substr(pos));
      break;
    }
    out.append(format.substr(pos, percent - pos));
    pos = percent + 1;
    if (pos < format.size() && format[pos] == '%') {
      out += '%';
      ++pos;
      continue;
    }
    Spec spec;
    const size_t numberStart = pos;
    const int index = ReadNumber(format, pos);
    // An "index:" prefix sets the argument for this directive and the ones after it. Digits
    // without a colon are a width, so pos is rewound to read them again.
    if (index >= 0 && pos < format.size() && format[pos] == ':') {
      next = static_cast<size_t>(index);
      ++pos;
    } else {
      pos = numberStart;
    }
    if (pos < format.size() && format[pos] == '-') {
      spec.leftAlign = true;
      ++pos;
    }
    // The '0' is not consumed here; ReadNumber reads it as part of the width, so "%05d" gives
    // width 5 with zero padding.
    if (pos < format.size() && format[pos] == '0') spec.zeroPad = true;
    spec.width = ReadNumber(format, pos);
    if (pos < format.size() && format[pos] == '.') {
      ++pos;
      spec.precision = ReadNumber(format, pos);
      if (spec.precision < 0) Invalid(format);
    }
    if (pos >= format.size()) Invalid(format);
    const char type = format[pos++];
    // The type letter is folded to lower case, so "%D" behaves like "%d".
    spec.type = static_cast<char>(type >= 'A' && type <= 'Z' ? type + ('a' - 'A') : type);
    if (next >= args.size()) Invalid(format);
    const FormatArg& arg = args[next++];
    const bool integer = arg.kind() == FormatArg::Kind::Signed || arg.kind() == FormatArg::Kind::Unsigned;
    switch (spec.type) {
      case 'd':
      case 'u':
      case 'x': {
        if (!integer) Invalid(format);
        auto [sign, digits] = IntegerText(spec, arg);
        Pad(out, spec, sign, digits, true);
        break;
      }
      case 'f':
      case 'e':
      case 'g': {
        if (arg.kind() != FormatArg::Kind::Float) Invalid(format);
        std::string text = FloatText(spec, arg.asFloat(), format);
        std::string sign;
        // The sign is split off so Pad can put zeros after it. Non-finite text such as "-INF" is
        // passed as non-numeric, so it gets spaces only.
        if (!text.empty() && text[0] == '-') {
          sign = "-";
          text.erase(0, 1);
        }
        Pad(out, spec, sign, text, std::isfinite(arg.asFloat()));
        break;
      }
      case 's': {
        if (arg.kind() != FormatArg::Kind::Text) Invalid(format);
        std::string_view text = arg.asText();
        // Precision cuts the text to at most that many characters.
        if (spec.precision >= 0 && static_cast<size_t>(spec.precision) < text.size()) text = text.substr(0, spec.precision);
        Pad(out, spec, "", std::string(text), false);
        break;
      }
      default:
        Invalid(format);
    }
  }
  return out;
}

}  // namespace kw
