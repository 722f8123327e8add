#pragma once
// The raised and sunken edges panels, bevels and group boxes draw.
#include <windows.h>

#include "base/Color.h"

namespace kw {

// Draws `width` nested frames: top and left in `top_color`, bottom and right in `bottom_color`;
// `rect` shrinks by the frame's width on every side.
void Frame3D(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width);

// A line of one colour from (x1, y1) to (x2, y2), the end point excluded.
void Line(HDC dc, TColor color, int x1, int y1, int x2, int y2);

}  // namespace kw
