// File times, calendar times and date-time values, and the conversions between them.
//   TFileTime: 100-nanosecond intervals since 1 January 1601 (UTC unless a name says local).
//   TDateTime: days since 30 December 1899 as a double; the fraction is the time of day.
//   DOS date and time: the packed 16-bit pair of FAT directory entries, local time,
//   1980 to 2107, even seconds.
#pragma once

#include <cstdint>
#include <string>

#include "sys/FileTime.h"

namespace kw {

using TFileTime = sys::TFileTime;
using TSystemTime = sys::TSystemTime;
using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;
// 30 December 1899 counted in days from 1 January 0001 as day 1.
inline constexpr int DateDelta = 693594;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Calendar fields <-> file time (no time zone involved). False for fields out of range or a
// file time past year 30827.
bool FileTimeToSystemTime(TFileTime fileTime, TSystemTime& time);
bool SystemTimeToFileTime(const TSystemTime& time, TFileTime& fileTime);

// DOS date/time <-> file time (no time zone involved). False for a field out of range or a
// file time outside 1980-01-01 .. 2107-12-31 23:59:58; seconds are rounded down to even.
bool DosDateTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime, TFileTime& fileTime);
bool FileTimeToDosDateTime(TFileTime fileTime, std::uint16_t& dosDate, std::uint16_t& dosTime);

// UTC <-> local time of the user's time zone.
bool FileTimeToLocalFileTime(TFileTime utc, TFileTime& local);
bool LocalFileTimeToFileTime(TFileTime local, TFileTime& utc);

// Date-time values. EncodeDate/EncodeTime raise EConvertError on fields out of range.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday ... 7 = Saturday

TDateTime SystemTimeToDateTime(const TSystemTime& time);
void DateTimeToSystemTime(TDateTime value, TSystemTime& time);
// No time zone involved: a local file time gives a local date-time value.
bool FileTimeToDateTime(TFileTime fileTime, TDateTime& value);
bool DateTimeToFileTime(TDateTime value, TFileTime& fileTime);

// The current local date and time.
TDateTime Now();
TDateTime Date();

// The locale's short date, a blank and its long time: "3/7/2024 2:05:09 PM".
std::string DateTimeToStr(TDateTime value);
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);

}  // namespace kw
