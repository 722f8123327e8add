#include "gui/Frame3D.h"

#include "gui/GdiHandle.h"

namespace kw {

void Line(HDC dc, TColor color, int x1, int y1, int x2, int y2) {
  TPenHandle pen(CreatePen(PS_SOLID, 1, ColorToRGB(color)));
  TSelectedObject selected(dc, pen.Get());
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void Frame3D(HDC dc, RECT& rect, TColor top_color, TColor bottom_color, int width) {
  for (int i = 0; i < width; ++i) {
    const int right = rect.right - 1, bottom = rect.bottom - 1;
    Line(dc, top_color, rect.left, bottom, rect.left, rect.top);
    Line(dc, top_color, rect.left, rect.top, right, rect.top);
    Line(dc, bottom_color, right, rect.top, right, bottom);
    Line(dc, bottom_color, right, bottom, rect.left - 1, bottom);
    InflateRect(&rect, -1, -1);
  }
}

}  // namespace kw
