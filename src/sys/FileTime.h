// The two forms the system gives a time in: a file time (100-nanosecond intervals since
// 1 January 1601, UTC unless a name says local) and calendar fields. The runtime above takes
// them over as they are (base/DateTime.h) and converts between them.
#pragma once

#include <cstdint>

namespace kw::sys {

using TFileTime = std::uint64_t;

struct TSystemTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;  // 0 = Sunday
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

}  // namespace kw::sys
