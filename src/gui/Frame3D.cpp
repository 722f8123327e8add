/*
 * Draws bevelled frames out of one-pixel GDI lines: each pass of Frame3D draws one ring with Line,
 * then shrinks rect by a pixel on every side so the next ring sits inside it.
 */
#include "gui/Frame3D.h"

#include "gui/GdiHandle.h"

namespace kw {

void Line(HDC dc, TColor color, int x1, int y1, int x2, int y2) {
  TPenHandle pen(CreatePen(PS_SOLID, 1, ColorToRGB(color)));
  TSelectedObject selected(dc, pen.Get());
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void Frame3D(HDC dc, RECT& rect, TColor topColor, TColor bottomColor, int width) {
  for (int i = 0; i < width; ++i) {
    const int right = rect.right - 1, bottom = rect.bottom - 1;
    Line(dc, topColor, rect.left, bottom, rect.left, rect.top);
    Line(dc, topColor, rect.left, rect.top, right, rect.top);
    Line(dc, bottomColor, right, rect.top, right, bottom);
    // LineTo leaves out its end point, so ending at left - 1 still draws the bottom-left corner,
    // which then takes bottomColor.
    Line(dc, bottomColor, right, bottom, rect.left - 1, bottom);
    InflateRect(&rect, -1, -1);
  }
}

}  // namespace kw
