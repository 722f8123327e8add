/*
 * Tests conversions between text and integers or floats, trimming and case changes, and conversion
 * of UTF-16 text to single bytes. Bad numbers raise EConvertError, while the Def variants return
 * the caller's default instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/Exceptions.h"
#include "base/TextUtils.h"

namespace kw {
namespace {

TEST(StrToInt, ReadsDecimalAndHex) {
  struct Case {
    const char* text;
    std::int64_t value;
  };
  const Case cases[] = {{"0", 0},           {"-17", -17},          {"+5", 5},          {"  12", 12},
                        {"$1F", 31},        {"0x1f", 31},          {"0X10", 16},       {"-$10", -16},
                        {"2147483647", 2147483647}, {"-2147483648", -2147483648LL}, {"$FFFFFFFF", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToInt64(c.text), c.text == std::string("$FFFFFFFF") ? 0xFFFFFFFFLL : c.value) << c.text;
  }
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
}

TEST(StrToInt, RejectsBadNumbersAsConversionErrors) {
  // Trailing spaces are refused. 2147483648 and -2147483649 lie one past each end of the 32-bit
  // range, and "$100000000" needs 33 bits.
  for (const char* bad : {"", " ", "-", "$", "0x", "12a", "1 2", "12 ", "1.5", "2147483648", "-2147483649", "$100000000",
                          "abc", "--1"}) {
    EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
    EXPECT_EQ(StrToIntDef(bad, -7), -7) << bad;
  }
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  try {
    StrToInt("x1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
  }
}

TEST(StrToFloat, IsLocaleFree) {
  EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
  // Unlike StrToInt, StrToFloat allows spaces on both sides.
  EXPECT_DOUBLE_EQ(StrToFloat(" -2.5E3 "), -2500);
  EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("-.5"), -0.5);
  EXPECT_DOUBLE_EQ(StrToFloat("7."), 7);
  // Only a dot counts as the decimal separator. Infinity, NaN, hex and values that overflow a
  // double are all refused.
  for (const char* bad : {"", "1,5", "inf", "nan", "0x10", "1e", "e5", ".", "1.5x", "1e999"})
    EXPECT_THROW(StrToFloat(bad), EConvertError) << bad;
  EXPECT_EQ(StrToFloatDef("x", 4.25), 4.25);
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  EXPECT_EQ(FloatToStr(100), "100");
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  // The exponent uses an uppercase E, with no plus sign and no leading zeros.
  EXPECT_EQ(FloatToStr(1e20), "1E20");
  EXPECT_EQ(FloatToStr(-1.25e-7), "-1.25E-7");
  EXPECT_EQ(IntToStr(-9000000000LL), "-9000000000");
  EXPECT_EQ(IntToHex(0x1F, 4), "001F");
}

TEST(TextUtils, TrimAndCase) {
  // Trim removes every byte up to and including space, control bytes among them, but 0x7F is kept.
  EXPECT_EQ(Trim(" \t\r\n a b \x01\x1f "), "a b");
  EXPECT_EQ(Trim("\x7f"), "\x7f");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  // UpperCase and LowerCase change ASCII letters only. The Ansi variants also map bytes above 0x7F
  // to their other case.
  EXPECT_EQ(UpperCase("abc\xe9"), "ABC\xe9");
  EXPECT_EQ(LowerCase("ABC\xc9"), "abc\xc9");
  EXPECT_EQ(AnsiUpperCase("abc\xe9"), "ABC\xc9");
  EXPECT_EQ(AnsiLowerCase("ABC\xc9"), "abc\xe9");
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_TRUE(SameText("Folder", "FOLDER"));
  EXPECT_TRUE(AnsiSameText("\xc9t\xe9", "\xe9T\xc9"));
  EXPECT_LT(AnsiCompareText("apple", "Banana"), 0);
  // AnsiCompareStr keeps case and puts the small letter first.
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);
  EXPECT_NE(AnsiCompareStr("a", "A"), 0);
}

TEST(TextUtils, WideToAnsi) {
  EXPECT_EQ(WideToAnsi(u"report.doc"), "report.doc");
  EXPECT_EQ(WideToAnsi(u"caf\u00e9 \u20ac"), "caf\xe9 \x80");
  // Each UTF-16 unit outside the code page becomes one '?', so the surrogate pair gives two.
  EXPECT_EQ(WideToAnsi(u"\u4e2d\U0001F600"), "???");  // one per UTF-16 unit
}

}  // namespace
}  // namespace kw
