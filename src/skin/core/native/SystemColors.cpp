// Natively there is no colour scheme: the system colours resolve to the classic defaults, so
// the skin's pure units (which resolve colours the way the window does) link and run in tests.
#include "gui/Colors.h"

namespace kw {

std::uint32_t ColorToRGB(TColor color) {
  if (!IsSystemColor(color)) return static_cast<std::uint32_t>(color);
  switch (color & 0xFF) {
    case 5: return 0xFFFFFF;    // window
    case 8: return 0x000000;    // window text
    case 15: return 0xF0F0F0;   // button face
    case 16: return 0xA0A0A0;   // button shadow
    case 20: return 0xFFFFFF;   // button highlight
    default: return 0x808080;
  }
}

}  // namespace kw
