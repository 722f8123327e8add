/*
 * Clock and locale calls for the POSIX build. A millisecond tick comes from the monotonic clock,
 * and the current time comes back as a file time. File times convert between UTC and the local
 * zone through localtime_r's tm_gmtoff. Dates, times and the decimal separator use fixed US-style
 * formats.
 */
#include "sys/Clock.h"

#include <time.h>

#include <cstdio>

#include "sys/posix/Posix.h"

namespace kw::sys {

namespace {

// The local zone's offset from UTC, in seconds, at a UTC moment.
long OffsetAt(std::int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm local;
  // If localtime_r fails, the offset is 0, so the moment is treated as UTC.
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

std::uint32_t TickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Only the low 32 bits of the millisecond count are kept, so the tick wraps about every 49.7
  // days.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

TFileTime NowFileTime() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<TFileTime>((now.tv_sec + kEpochDifference) * kTicksPerSecond + now.tv_nsec / 100);
}

bool FileTimeToLocal(TFileTime utc, TFileTime& local) {
  const auto ticks = static_cast<std::int64_t>(utc);
  // File times of 2^63 or more read as negative here and are refused.
  if (ticks < 0) return false;
  const std::int64_t offset = OffsetAt(ticks / kTicksPerSecond - kEpochDifference) * kTicksPerSecond;
  if (ticks + offset < 0) return false;
  local = static_cast<TFileTime>(ticks + offset);
  return true;
}

bool LocalToFileTime(TFileTime local, TFileTime& utc) {
  const auto ticks = static_cast<std::int64_t>(local);
  if (ticks < 0) return false;
  // The offset in force at the UTC moment the local time stands for: guess, then correct.
  const std::int64_t guess = ticks / kTicksPerSecond - kEpochDifference;
  // This reads the local ticks as if they were UTC, steps back by the offset found there, and
  // takes the offset in force at that corrected moment. For example, 12:00 local in UTC+2 gives a
  // guess of 12:00, a correction to 10:00, and an offset of 2 h, so the result is 10:00 UTC.
  const std::int64_t offset = OffsetAt(guess - OffsetAt(guess)) * kTicksPerSecond;
  if (ticks - offset < 0) return false;
  utc = static_cast<TFileTime>(ticks - offset);
  return true;
}

std::string LocaleShortDate(const TSystemTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%u/%u/%04u", time.wMonth, time.wDay, time.wYear);
  return text;
}

std::string LocaleLongTime(const TSystemTime& time) {
  char text[32];
  // Hour 0 shows as 12 AM and hour 13 as 1 PM.
  const unsigned hour = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
  std::snprintf(text, sizeof text, "%u:%02u:%02u %s", hour, time.wMinute, time.wSecond, time.wHour < 12 ? "AM" : "PM");
  return text;
}

char LocaleDecimalSeparator() { return '.'; }

}  // namespace kw::sys
