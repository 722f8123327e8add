/*
 * Gives a color's RGB value; a system color is looked up by its low byte.
 */
#include "base/Color.h"

#include "sys/SystemScheme.h"

namespace kw {

std::uint32_t ColorToRGB(TColor color) {
  if (IsSystemColor(color)) return sys::SystemColorRGB(color & 0xFF);
  return static_cast<std::uint32_t>(color);
}

}  // namespace kw
