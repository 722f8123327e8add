/*
 * Converts between file times in 100-nanosecond ticks from 1601, calendar fields, and double
 * date-time values counted in days from 30 December 1899. Every path passes through a day count
 * from 0001-01-01, built by DaysFromCivil and split back by CivilFromDays, with milliseconds of
 * the day alongside. DOS dates and date-time values go through calendar fields, so their range
 * checks come from SystemTimeToFileTime and the Encode functions. Local time and locale text are
 * handed to the sys layer.
 */
#include "base/DateTime.h"

#include <cmath>

#include "base/Exceptions.h"
#include "sys/Clock.h"

namespace kw {

namespace {

// File time ticks are 100 ns, so 10000 of them make one millisecond.
constexpr std::int64_t kTicksPerMs = 10000;
constexpr std::int64_t kMsPerDay = 86400000;
// 1601-01-01 as a count of days from 0001-01-01.
constexpr std::int64_t kFileTimeEpochDays = 584388;
// 30 December 1899 (date-time value 0) as a count of days from 0001-01-01.
constexpr std::int64_t kDateTimeEpochDays = DateDelta - 1;
// The last file time Win32 converts: 30827-12-31 23:59:59.999.
constexpr TFileTime kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

// Days from 0001-01-01 (day 0) for a proleptic Gregorian date (fields already checked).
std::int64_t DaysFromCivil(int year, int month, int day) {
  static const int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const std::int64_t y = year - 1;
  // The year terms add the leap days of all whole years before; 1601-01-01 gives 1600*365 + 400 -
  // 16 + 4 = 584388, matching kFileTimeEpochDays.
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBefore[month - 1] + day - 1;
  if (month > 2 && IsLeapYear(year)) ++days;
  return days;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // 400-year cycles of 146097 days, then centuries, 4-year cycles and years.
  std::int64_t y = 1;
  y += 400 * (days / 146097);
  days %= 146097;
  std::int64_t centuries = days / 36524;
  // The last day of a 400-year cycle (offset 146096) divides to 4 centuries; clamping to 3 leaves
  // it as day 365 of the cycle's final leap year, 31 December.
  if (centuries == 4) centuries = 3;
  y += 100 * centuries;
  days -= centuries * 36524;
  y += 4 * (days / 1461);
  days %= 1461;
  std::int64_t years = days / 365;
  // Likewise the last day of a 4-year cycle (offset 1460) is day 365 of its leap year, not day 0
  // of a fifth year.
  if (years == 4) years = 3;
  y += years;
  days -= years * 365;
  year = static_cast<int>(y);
  month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  day = static_cast<int>(days) + 1;
}

bool ValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool ValidTime(int hour, int minute, int second, int msec) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 && msec < 1000;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool FileTimeToSystemTime(TFileTime fileTime, TSystemTime& time) {
  // Values above the signed 64-bit maximum would turn negative in the cast below.
  if (fileTime > kMaxFileTime) return false;
  const auto ms = static_cast<std::int64_t>(fileTime) / kTicksPerMs;
  const std::int64_t days = ms / kMsPerDay + kFileTimeEpochDays;
  std::int64_t rest = ms % kMsPerDay;
  int year, month, day;
  CivilFromDays(days, year, month, day);
  time.wYear = static_cast<std::uint16_t>(year);
  time.wMonth = static_cast<std::uint16_t>(month);
  time.wDay = static_cast<std::uint16_t>(day);
  // Day 0 gives 1, so the result runs from 0 for Sunday to 6 for Saturday.
  time.wDayOfWeek = static_cast<std::uint16_t>((days + 1) % 7);  // 0001-01-01 was a Monday
  time.wHour = static_cast<std::uint16_t>(rest / 3600000);
  rest %= 3600000;
  time.wMinute = static_cast<std::uint16_t>(rest / 60000);
  rest %= 60000;
  time.wSecond = static_cast<std::uint16_t>(rest / 1000);
  time.wMilliseconds = static_cast<std::uint16_t>(rest % 1000);
  return true;
}

bool SystemTimeToFileTime(const TSystemTime& time, TFileTime& fileTime) {
  // Every field is checked here, the day against its month's length; wDayOfWeek is not read.
  if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
      time.wDay > DaysInMonth(time.wYear, time.wMonth) ||
      !ValidTime(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds))
    return false;
  const std::int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) - kFileTimeEpochDays;
  const std::int64_t ms = days * kMsPerDay + time.wHour * 3600000LL + time.wMinute * 60000LL + time.wSecond * 1000LL +
                          time.wMilliseconds;
  // Example: 1601-01-02 00:00 is day 1, 86400000 ms, 864000000000 ticks.
  fileTime = static_cast<TFileTime>(ms * kTicksPerMs);
  return true;
}

bool DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime, TFileTime& fileTime) {
  TSystemTime time;
  // Date bits hold the year since 1980 in 15-9, month in 8-5 and day in 4-0; time bits hold hour
  // in 15-11, minute in 10-5 and seconds/2 in 4-0. A month of 0 or a two-second count of 30 (60 s)
  // fails the check in SystemTimeToFileTime.
  time.wYear = static_cast<std::uint16_t>(1980 + (dosDate >> 9));
  time.wMonth = static_cast<std::uint16_t>((dosDate >> 5) & 0x0F);
  time.wDay = static_cast<std::uint16_t>(dosDate & 0x1F);
  time.wHour = static_cast<std::uint16_t>(dosTime >> 11);
  time.wMinute = static_cast<std::uint16_t>((dosTime >> 5) & 0x3F);
  time.wSecond = static_cast<std::uint16_t>((dosTime & 0x1F) * 2);
  return SystemTimeToFileTime(time, fileTime);
}

bool FileTimeToDosDateTime(TFileTime fileTime, std::uint16_t& dosDate, std::uint16_t& dosTime) {
  TSystemTime time;
  // The year offset has seven bits, 0 to 127, hence 1980 to 2107.
  if (!FileTimeToSystemTime(fileTime, time) || time.wYear < 1980 || time.wYear > 2107) return false;
  dosDate = static_cast<std::uint16_t>(((time.wYear - 1980) << 9) | (time.wMonth << 5) | time.wDay);
  dosTime = static_cast<std::uint16_t>((time.wHour << 11) | (time.wMinute << 5) | (time.wSecond / 2));
  return true;
}

bool FileTimeToLocalFileTime(TFileTime utc, TFileTime& local) { return sys::FileTimeToLocal(utc, local); }
bool LocalFileTimeToFileTime(TFileTime local, TFileTime& utc) { return sys::LocalToFileTime(local, utc); }

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (!ValidDate(year, month, day)) return false;
  // DaysFromCivil counts from day 0 and DateDelta from day 1, hence the minus one in the epoch:
  // 1899-12-30 gives 0 and 1900-01-01 gives 2.
  value = static_cast<double>(DaysFromCivil(year, month, day) - kDateTimeEpochDays);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
  if (!ValidTime(hour, minute, second, msec)) return false;
  // The time is a fraction of a day: 12:00 gives 0.5 and 06:00 gives 0.25.
  value = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) throw EConvertError("Invalid argument to date encode");
  return value;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, minute, second, msec, value)) throw EConvertError("Invalid argument to time encode");
  return value;
}

namespace {

// A value as whole days since 0001-01-01 and milliseconds of the day. The fraction of a
// negative value is a time of day after its (earlier) whole day, as the class library reads it.
void Split(TDateTime value, std::int64_t& days, std::int64_t& msOfDay) {
  const auto ms = static_cast<std::int64_t>(std::llround(value * MSecsPerDay));
  // Division truncates toward zero and the remainder uses the absolute value. So -1.25 gives 29
  // December 1899 at 06:00, and -0.5 gives 30 December 1899 at 12:00.
  days = ms / kMsPerDay + kDateTimeEpochDays;
  msOfDay = (ms < 0 ? -ms : ms) % kMsPerDay;
}

}  // namespace

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  std::int64_t days, ms;
  Split(value, days, ms);
  // A negative count falls before 0001-01-01; the zero fields let DateTimeToFileTime reject it
  // through wYear.
  if (days < 0) {
    year = month = day = 0;
    return;
  }
  CivilFromDays(days, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  std::int64_t days, ms;
  Split(value, days, ms);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime value) {
  std::int64_t days, ms;
  Split(value, days, ms);
  // The extra +7 keeps the remainder non-negative for negative counts; value 0, 30 December 1899,
  // gives 7, Saturday.
  return static_cast<int>(((days + 1) % 7 + 7) % 7) + 1;
}

TDateTime SystemTimeToDateTime(const TSystemTime& time) {
  const TDateTime date = EncodeDate(time.wYear, time.wMonth, time.wDay);
  const TDateTime clock = EncodeTime(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
  // Mirrors Split: a negative date carries its time of day by moving further from zero.
  return date >= 0 ? date + clock : date - clock;
}

void DateTimeToSystemTime(TDateTime value, TSystemTime& time) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  time.wYear = static_cast<std::uint16_t>(year);
  time.wMonth = static_cast<std::uint16_t>(month);
  time.wDay = static_cast<std::uint16_t>(day);
  time.wDayOfWeek = static_cast<std::uint16_t>(DayOfWeek(value) - 1);
  time.wHour = static_cast<std::uint16_t>(hour);
  time.wMinute = static_cast<std::uint16_t>(minute);
  time.wSecond = static_cast<std::uint16_t>(second);
  time.wMilliseconds = static_cast<std::uint16_t>(msec);
}

bool FileTimeToDateTime(TFileTime fileTime, TDateTime& value) {
  TSystemTime time;
  // Years past 9999 are refused because EncodeDate would throw for them; file times never give
  // years before 1601.
  if (!FileTimeToSystemTime(fileTime, time) || time.wYear > 9999) return false;
  value = SystemTimeToDateTime(time);
  return true;
}

bool DateTimeToFileTime(TDateTime value, TFileTime& fileTime) {
  // NaN or infinity is refused before llround sees it in Split.
  if (!std::isfinite(value)) return false;
  TSystemTime time;
  DateTimeToSystemTime(value, time);
  return time.wYear != 0 && SystemTimeToFileTime(time, fileTime);
}

TDateTime Now() {
  TFileTime local = 0;
  TDateTime value = 0;
  // On any failure the result is 0, which reads as 30 December 1899 00:00.
  if (!sys::FileTimeToLocal(sys::NowFileTime(), local) || !FileTimeToDateTime(local, value)) return 0;
  return value;
}

// Flooring drops the fraction, leaving midnight of the current day.
TDateTime Date() { return std::floor(Now()); }

std::string DateTimeToStr(TDateTime value) {
  TSystemTime time;
  DateTimeToSystemTime(value, time);
  return sys::LocaleShortDate(time) + " " + sys::LocaleLongTime(time);
}

std::string DateToStr(TDateTime value) {
  TSystemTime time;
  DateTimeToSystemTime(value, time);
  return sys::LocaleShortDate(time);
}

std::string TimeToStr(TDateTime value) {
  TSystemTime time;
  DateTimeToSystemTime(value, time);
  return sys::LocaleLongTime(time);
}

}  // namespace kw
