#include "sys/Clock.h"

#include <windows.h>

#include "sys/win32/Win32.h"

namespace kw::sys {

namespace {

SYSTEMTIME ToSystemTime(const TSystemTime& t) {
  SYSTEMTIME st;
  st.wYear = t.wYear;
  st.wMonth = t.wMonth;
  st.wDayOfWeek = t.wDayOfWeek;
  st.wDay = t.wDay;
  st.wHour = t.wHour;
  st.wMinute = t.wMinute;
  st.wSecond = t.wSecond;
  st.wMilliseconds = t.wMilliseconds;
  return st;
}

using TZoneConversion = BOOL(WINAPI*)(const TIME_ZONE_INFORMATION*, const SYSTEMTIME*, SYSTEMTIME*);

// The local zone's rules, asked of the system again at most once a second: asking costs four
// times the conversion itself, and a date filter converts two dates of every entry listed.
// Nil when the system cannot say (the conversion then asks it itself).
const TIME_ZONE_INFORMATION* CurrentZone() {
  thread_local TIME_ZONE_INFORMATION zone;
  thread_local bool known = false;
  thread_local DWORD readAt = 0;
  const DWORD now = GetTickCount();
  if (!known || now - readAt >= 1000) {
    known = GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
    readAt = now;
  }
  return known ? &zone : nullptr;
}

// Converts with the local zone's rule for that very date (its summer time or not), which the
// file-time calls (LocalFileTimeToFileTime and back) do not: they apply today's offset to every
// date. The calendar fields hold whole milliseconds; the rest is carried over as it was.
bool ConvertByZoneRule(TFileTime from, TFileTime& to, TZoneConversion convert) {
  constexpr TFileTime ticksPerMillisecond = 10000;
  const FILETIME in = ToFileTime(from);
  SYSTEMTIME given, converted;
  FILETIME out;
  if (!FileTimeToSystemTime(&in, &given) || !convert(CurrentZone(), &given, &converted) ||
      !SystemTimeToFileTime(&converted, &out))
    return false;
  to = FromFileTime(out) + from % ticksPerMillisecond;
  return true;
}

}  // namespace

std::uint32_t TickCount() { return GetTickCount(); }

TFileTime NowFileTime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return FromFileTime(ft);
}

bool FileTimeToLocal(TFileTime utc, TFileTime& local) {
  return ConvertByZoneRule(utc, local, SystemTimeToTzSpecificLocalTime);
}

bool LocalToFileTime(TFileTime local, TFileTime& utc) {
  return ConvertByZoneRule(local, utc, TzSpecificLocalTimeToSystemTime);
}

std::string LocaleShortDate(const TSystemTime& time) {
  const SYSTEMTIME st = ToSystemTime(time);
  char text[128];
  const int n = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, sizeof text);
  return n > 0 ? std::string(text, n - 1) : std::string();
}

std::string LocaleLongTime(const TSystemTime& time) {
  const SYSTEMTIME st = ToSystemTime(time);
  char text[128];
  const int n = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, sizeof text);
  return n > 0 ? std::string(text, n - 1) : std::string();
}

char LocaleDecimalSeparator() {
  static const char separator = [] {
    char text[8] = {};
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) > 1 ? text[0] : '.';
  }();
  return separator;
}

}  // namespace kw::sys
