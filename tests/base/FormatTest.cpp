// Format checks every directive against its argument: bad formats raise, never misbehave.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/Exceptions.h"
#include "base/Format.h"

namespace kw {
namespace {

TEST(Format, IntegersOfEveryWidth) {
  EXPECT_EQ(Format("%d files", 42), "42 files");
  EXPECT_EQ(Format("%d", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(Format("%d", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  // The unsigned and hex forms use the argument's own width. -1 is 32 bits as an int and 64 bits
  // as an std::int64_t, and an std::int16_t gives four hex digits.
  EXPECT_EQ(Format("%u", -1), "4294967295");
  EXPECT_EQ(Format("%u", std::int64_t{-1}), "18446744073709551615");
  EXPECT_EQ(Format("%x", 255), "FF");
  EXPECT_EQ(Format("%x", std::int16_t{-1}), "FFFF");
  EXPECT_EQ(Format("%.4x", 0xAB), "00AB");
  // A precision pads the digits with zeros. A width pads with spaces on the left, or on the right
  // with '-'. The 0 flag puts its zeros after the sign.
  EXPECT_EQ(Format("%.3d|%5d|%-5d|%05d|%05d", 7, -42, 42, 42, -42), "007|  -42|42   |00042|-0042");
}

TEST(Format, FloatsAndTexts) {
  // Without a precision, %f gives two decimals.
  EXPECT_EQ(Format("%f", 1.5), "1.50");
  EXPECT_EQ(Format("%.3f Gb", 2.0 / 3), "0.667 Gb");
  // 2.5 gives 2, so an exact tie does not round up here.
  EXPECT_EQ(Format("%.0f", 2.5), "2");
  // In binary, -1.005 is held as slightly less than 1.005 in magnitude, so it rounds to -1.00.
  EXPECT_EQ(Format("%8.2f|", -1.005), "   -1.00|");
  EXPECT_EQ(Format("%g %g %g", 0.1, 1e20, 1234567.0), "0.1 1E20 1234567");
  // %e shows 15 significant digits and a signed three-digit exponent.
  EXPECT_EQ(Format("%e", 1234.5), "1.23450000000000E+003");
  EXPECT_EQ(Format("[%s] %s", "12:00", std::string("Application started")), "[12:00] Application started");
  EXPECT_EQ(Format("%.2s|%4s|%-4s|", "abc", "ab", "ab"), "ab|  ab|ab  |");
  EXPECT_EQ(Format("%s%s", 'x', std::string_view("y")), "xy");
  // "%%" gives one percent sign, and "n:" picks argument n, here taking them in reverse order.
  EXPECT_EQ(Format("100%% of %1:s %0:s", "b", "a"), "100% of a b");
  EXPECT_EQ(Format("%D %S %F", 1, "s", 1.0), "1 s 1.00");
  EXPECT_EQ(Format("no directives"), "no directives");
  // Extra arguments are ignored, but a directive with no argument left raises an error.
  EXPECT_EQ(Format("%d extra ignored", 1, 2), "1 extra ignored");
}

TEST(Format, BadOrMismatchedFormatsRaise) {
  // A log text with user data in it must never be read as a format into undefined behaviour.
  EXPECT_THROW(Format("%d"), EConvertError);
  EXPECT_THROW(Format("%s", 5), EConvertError);
  EXPECT_THROW(Format("%d", "text"), EConvertError);
  EXPECT_THROW(Format("%d", 1.5), EConvertError);
  EXPECT_THROW(Format("%f", 1), EConvertError);
  EXPECT_THROW(Format("%x", 2.0), EConvertError);
  EXPECT_THROW(Format("%q", 1), EConvertError);
  EXPECT_THROW(Format("trailing %", 1), EConvertError);
  EXPECT_THROW(Format("%5", 1), EConvertError);
  EXPECT_THROW(Format("%.s", "a"), EConvertError);
  EXPECT_THROW(Format("%s %s", "one"), EConvertError);
  EXPECT_THROW(Format("%3:d", 1), EConvertError);
  try {
    Format("%d%%", "x");
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the whole format string, not just the directive that failed.
    EXPECT_EQ(e.Message(), "Format '%d%%' invalid or incompatible with argument");
  }
}

}  // namespace
}  // namespace kw
