/*
 * Resolves a TColor to RGB, asking the system for system colours.
 */
#include "gui/Colors.h"

#include <windows.h>

namespace kw {

std::uint32_t ColorToRGB(TColor color) {
  if (IsSystemColor(color)) return GetSysColor(color & 0xFF);
  return static_cast<std::uint32_t>(color);
}

}  // namespace kw
