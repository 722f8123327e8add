// Clocks, the local time zone and the locale's date, time and number forms.
#pragma once

#include <cstdint>
#include <string>

#include "sys/FileTime.h"

namespace kw::sys {

// Milliseconds since the system started (wraps after 49.7 days, as GetTickCount does).
std::uint32_t TickCount();

// The current time as a UTC file time.
TFileTime NowFileTime();

// UTC <-> local file time, each date by the rule of the local zone in force on that date: a
// summer date takes the summer offset whatever the date today.
bool FileTimeToLocal(TFileTime utc, TFileTime& local);
bool LocalToFileTime(TFileTime local, TFileTime& utc);

// The locale's short date and long time of a calendar time (POSIX: "M/d/yyyy" and "h:mm:ss AM").
std::string LocaleShortDate(const TSystemTime& time);
std::string LocaleLongTime(const TSystemTime& time);
// The locale's decimal separator (POSIX: '.').
char LocaleDecimalSeparator();

}  // namespace kw::sys
