// The colours and sizes of the system's scheme that drawing code needs.
// POSIX has no scheme: the classic defaults stand in, so code that resolves colours and sizes
// as the window does runs in native tests too.
#pragma once

#include <cstdint>

namespace kw::sys {

// The scheme's colour of an index (COLOR_WINDOW and the like) as 0x00BBGGRR.
std::uint32_t SystemColorRGB(int index);
// The width of a horizontal scroll bar's arrow button (SM_CXHSCROLL).
int HScrollArrowWidth();

}  // namespace kw::sys
