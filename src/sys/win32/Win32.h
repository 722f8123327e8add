// Helpers shared by the Win32 side of the seam.
#pragma once

#include <windows.h>

#include "sys/FileTime.h"

namespace kw::sys {

inline FILETIME ToFileTime(TFileTime value) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value);
  ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return ft;
}

inline TFileTime FromFileTime(const FILETIME& ft) {
  return (static_cast<TFileTime>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace kw::sys
