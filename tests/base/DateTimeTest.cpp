// File times, DOS times and date-time values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "base/DateTime.h"
#include "base/Exceptions.h"

namespace kw {
namespace {

// Packs a DOS date with the years since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day
// in bits 0 to 4. For 2024-02-29 that is (44 << 9) | (2 << 5) | 29 = 22621.
constexpr std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Packs a DOS time at two-second resolution: the hour in bits 11 to 15, the minute in bits 5 to 10
// and half the seconds in bits 0 to 4. 23:59:58 gives 47104 | 1888 | 29 = 49021, and an odd second
// loses its last second.
constexpr std::uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(DateTime, DosDateTimeRoundTripsAcrossLeapYearsAndLimits) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  // Every case uses an even second, so the DOS round trip is exact. The cases cover the first and
  // last DOS years, the leap days of 2000 and 2024, and 2100, a century year that is not a leap
  // year.
  const Case cases[] = {{1980, 1, 1, 0, 0, 0},      {2000, 2, 29, 12, 30, 58}, {2024, 2, 29, 23, 59, 58},
                        {2100, 2, 28, 1, 2, 4},     {2107, 12, 31, 23, 59, 58}, {1999, 12, 31, 23, 59, 58}};
  for (const auto& c : cases) {
    TFileTime ft = 0;
    ASSERT_TRUE(DosDateTimeToFileTime(DosDate(c.year, c.month, c.day), DosTime(c.hour, c.minute, c.second), ft))
        << c.year;
    TSystemTime st;
    ASSERT_TRUE(FileTimeToSystemTime(ft, st));
    EXPECT_EQ(st.wYear, c.year);
    EXPECT_EQ(st.wMonth, c.month);
    EXPECT_EQ(st.wDay, c.day);
    EXPECT_EQ(st.wHour * 3600 + st.wMinute * 60 + st.wSecond, c.hour * 3600 + c.minute * 60 + c.second);
    std::uint16_t date = 0, time = 0;
    // The file time is packed back into DOS fields, which must match the input bit for bit.
    ASSERT_TRUE(FileTimeToDosDateTime(ft, date, time));
    EXPECT_EQ(date, DosDate(c.year, c.month, c.day));
    EXPECT_EQ(time, DosTime(c.hour, c.minute, c.second));
  }
  // The DOS epoch, 138426 days after 1 January 1601.
  TFileTime epoch = 0;
  ASSERT_TRUE(DosDateTimeToFileTime(DosDate(1980, 1, 1), 0, epoch));
  // At 864,000,000,000 hundred-nanosecond ticks per day, 138426 days give 119600064000000000.
  EXPECT_EQ(epoch, 119600064000000000ull);
}

TEST(DateTime, InvalidDosFieldsAndTimesOutsideTheDosRangeFail) {
  TFileTime ft = 0;
  EXPECT_FALSE(DosDateTimeToFileTime(DosDate(2023, 2, 29), 0, ft));  // not a leap year
  EXPECT_FALSE(DosDateTimeToFileTime(DosDate(2100, 2, 29), 0, ft));  // century, not leap
  EXPECT_FALSE(DosDateTimeToFileTime(DosDate(2000, 0, 1), 0, ft));
  EXPECT_FALSE(DosDateTimeToFileTime(DosDate(2000, 13, 1), 0, ft));
  EXPECT_FALSE(DosDateTimeToFileTime(DosDate(2000, 1, 0), 0, ft));
  // Hour 24 and minute 60 both fit in their bit fields but are out of range, so the conversion
  // refuses them.
  EXPECT_FALSE(DosDateTimeToFileTime(DosDate(2000, 1, 1), DosTime(24, 0, 0), ft));
  EXPECT_FALSE(DosDateTimeToFileTime(DosDate(2000, 1, 1), DosTime(0, 60, 0), ft));
  // The low five bits hold 30 half-seconds, one past the largest valid value of 29.
  EXPECT_FALSE(DosDateTimeToFileTime(DosDate(2000, 1, 1), 30, ft));  // 60 seconds

  // The fields run year, month, day of week, day, hour, minute, second and millisecond. This
  // instant is one millisecond before the DOS epoch: it is a valid file time but has no DOS form.
  TSystemTime st{1979, 12, 0, 31, 23, 59, 59, 999};
  ASSERT_TRUE(SystemTimeToFileTime(st, ft));
  std::uint16_t date, time;
  EXPECT_FALSE(FileTimeToDosDateTime(ft, date, time));
  // The first instant of 2108 lies just past 2107, the last DOS year.
  st = {2108, 1, 0, 1, 0, 0, 0, 0};
  ASSERT_TRUE(SystemTimeToFileTime(st, ft));
  EXPECT_FALSE(FileTimeToDosDateTime(ft, date, time));
  st = {2107, 12, 0, 31, 23, 59, 59, 0};  // odd seconds round down
  ASSERT_TRUE(SystemTimeToFileTime(st, ft));
  ASSERT_TRUE(FileTimeToDosDateTime(ft, date, time));
  EXPECT_EQ(time, DosTime(23, 59, 58));
}

TEST(DateTime, FileTimeAndSystemTime) {
  TSystemTime st;
  ASSERT_TRUE(FileTimeToSystemTime(0, st));
  EXPECT_EQ(st.wYear, 1601);
  EXPECT_EQ(st.wDayOfWeek, 1);  // a Monday
  // The largest signed 64-bit tick count still converts, while a value with the top bit set is
  // refused.
  ASSERT_TRUE(FileTimeToSystemTime(0x7FFFFFFFFFFFFFFFull, st));
  EXPECT_EQ(st.wYear, 30828);
  EXPECT_FALSE(FileTimeToSystemTime(0x8000000000000000ull, st));
  TFileTime ft = 0;
  EXPECT_FALSE(SystemTimeToFileTime(TSystemTime{1600, 12, 0, 31, 0, 0, 0, 0}, ft));
  // The day of week is passed as 0 and is worked out on the way back, giving 4 with Sunday counted
  // as 0.
  ASSERT_TRUE(SystemTimeToFileTime(TSystemTime{2024, 3, 0, 7, 14, 5, 9, 123}, ft));
  ASSERT_TRUE(FileTimeToSystemTime(ft, st));
  EXPECT_EQ(st.wDayOfWeek, 4);  // Thursday
  EXPECT_EQ(st.wMilliseconds, 123);
}

TEST(DateTime, DateTimeValues) {
  // A date value counts days from 1899-12-30, so 1900-01-01 is day 2. The time of day is the
  // fraction, so 18:00 is 0.75.
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_DOUBLE_EQ(EncodeDate(2000, 3, 1), 36586);
  EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
  // Invalid fields raise EConvertError here, where the file-time conversions return false instead.
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  int y, m, d, h, n, s, ms;
  // The fraction falls 86.4 microseconds short of midnight, under half a millisecond, so it rounds
  // up into day 36586.
  DecodeDate(36585.999999999, y, m, d);  // rounds to the next millisecond: 2000-03-01
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000301);
  // The integer part -1 picks 1899-12-29, and the fraction is read without its sign, so .25 gives
  // 06:00.
  DecodeDate(-1.25, y, m, d);  // before 1899-12-30: the day before, 06:00
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  // DayOfWeek counts Sunday as 1, one more than wDayOfWeek, so the Thursday that gives wDayOfWeek
  // 4 gives 5 here.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 7)), 5);  // Thursday

  TFileTime ft = 0;
  // The extra half second shows that milliseconds survive the trip from file time to date value
  // and back.
  ASSERT_TRUE(SystemTimeToFileTime(TSystemTime{2024, 2, 0, 29, 6, 30, 15, 500}, ft));
  TDateTime value = 0;
  ASSERT_TRUE(FileTimeToDateTime(ft, value));
  DecodeTime(value, h, n, s, ms);
  EXPECT_EQ(h * 3600000 + n * 60000 + s * 1000 + ms, 6 * 3600000 + 30 * 60000 + 15500);
  TFileTime back = 0;
  ASSERT_TRUE(DateTimeToFileTime(value, back));
  EXPECT_EQ(back, ft);
}

TEST(DateTime, LocalTimeRoundTripsAndTextHasDateAndTime) {
  TFileTime utc = 0;
  ASSERT_TRUE(SystemTimeToFileTime(TSystemTime{2024, 7, 0, 1, 12, 0, 0, 0}, utc));
  TFileTime local = 0, back = 0;
  ASSERT_TRUE(FileTimeToLocalFileTime(utc, local));
  ASSERT_TRUE(LocalFileTimeToFileTime(local, back));
  EXPECT_EQ(back, utc);

  const std::string text = DateTimeToStr(EncodeDate(2024, 3, 7) + EncodeTime(14, 5, 9, 0));
  EXPECT_NE(text.find("2024"), std::string::npos) << text;
  EXPECT_NE(text.find("05"), std::string::npos) << text;
  EXPECT_NE(text.find("09"), std::string::npos) << text;
  // A value at midnight still prints its time part, joined to the date by one space.
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 7)), DateToStr(EncodeDate(2024, 3, 7)) + " " + TimeToStr(0));
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

// Run by ctest in a zone with summer time (Central European rules: kw_test's SUMMER_TIME). Each
// date takes the offset in force on it, whatever the date today; a time that is no whole
// millisecond keeps its rest both ways.
TEST(DateTime, EachDateTakesTheSummerTimeOffsetInForceOnIt) {
  // Without TZ, the offsets in the cases below would not hold.
  ASSERT_TRUE(std::getenv("TZ")) << "ctest runs this test with the zone in TZ (the .summer_time test)";
  struct Case {
    const char* what;
    TSystemTime local, utc;
  };
  // Local time runs two hours ahead of UTC in summer and one hour in winter. The October cases sit
  // on both sides of the 2024-10-27 switch, and the first DOS day falls back into 1979 in UTC.
  const Case cases[] = {
      {"summer", {2024, 7, 0, 15, 4, 4, 4, 0}, {2024, 7, 0, 15, 2, 4, 4, 0}},
      {"winter", {2024, 1, 0, 15, 4, 4, 4, 0}, {2024, 1, 0, 15, 3, 4, 4, 0}},
      {"the last day of summer time", {2024, 10, 0, 26, 23, 30, 0, 0}, {2024, 10, 0, 26, 21, 30, 0, 0}},
      {"the first day of winter time", {2024, 10, 0, 27, 12, 0, 0, 0}, {2024, 10, 0, 27, 11, 0, 0, 0}},
      {"the first DOS day", {1980, 1, 0, 1, 0, 30, 0, 0}, {1979, 12, 0, 31, 23, 30, 0, 0}},
      {"the last DOS summer", {2107, 8, 0, 1, 12, 0, 0, 0}, {2107, 8, 0, 1, 10, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFileTime local = 0, utc = 0, converted = 0;
    ASSERT_TRUE(SystemTimeToFileTime(c.local, local));
    ASSERT_TRUE(SystemTimeToFileTime(c.utc, utc));
    // 1234 ticks is 123.4 microseconds, not a whole millisecond, so the sub-millisecond part must
    // pass unchanged in both directions.
    for (const TFileTime rest : {TFileTime{0}, TFileTime{1234}}) {
      ASSERT_TRUE(LocalFileTimeToFileTime(local + rest, converted));
      EXPECT_EQ(converted, utc + rest) << "to UTC";
      ASSERT_TRUE(FileTimeToLocalFileTime(utc + rest, converted));
      EXPECT_EQ(converted, local + rest) << "to local time";
    }
  }
}

}  // namespace
}  // namespace kw
