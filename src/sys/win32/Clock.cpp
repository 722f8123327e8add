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

}  // namespace

std::uint32_t TickCount() { return GetTickCount(); }

TFileTime NowFileTime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return FromFileTime(ft);
}

bool FileTimeToLocal(TFileTime utc, TFileTime& local) {
  const FILETIME in = ToFileTime(utc);
  FILETIME out;
  if (!FileTimeToLocalFileTime(&in, &out)) return false;
  local = FromFileTime(out);
  return true;
}

bool LocalToFileTime(TFileTime local, TFileTime& utc) {
  const FILETIME in = ToFileTime(local);
  FILETIME out;
  if (!LocalFileTimeToFileTime(&in, &out)) return false;
  utc = FromFileTime(out);
  return true;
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
