#include "sys/SystemScheme.h"

namespace kw::sys {

std::uint32_t SystemColorRGB(int index) {
  switch (index) {
    case 5: return 0xFFFFFF;    // window
    case 8: return 0x000000;    // window text
    case 15: return 0xF0F0F0;   // button face
    case 16: return 0xA0A0A0;   // button shadow
    case 20: return 0xFFFFFF;   // button highlight
    default: return 0x808080;
  }
}

int HScrollArrowWidth() { return 16; }

}  // namespace kw::sys
