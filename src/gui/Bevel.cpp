/*
 * Paints a bevel from two system colours, and the style picks their order. Lowered puts the shadow
 * on the top and left and the highlight on the bottom and right; raised does the reverse. Setters
 * repaint only on a real change.
 */
#include "gui/Bevel.h"

#include "gui/Frame3D.h"

namespace kw {

namespace {

// The two-colour outline of a box: `light` on the top and left, `dark` on the bottom and right.
void BevelRect(HDC dc, const RECT& r, TColor light, TColor dark) {
  // The top and left edges are drawn in light first, then the bottom and right in dark, sharing
  // corners.
  Line(dc, light, r.left, r.bottom, r.left, r.top);
  Line(dc, light, r.left, r.top, r.right, r.top);
  Line(dc, dark, r.right, r.top, r.right, r.bottom);
  Line(dc, dark, r.right, r.bottom, r.left, r.bottom);
}

}  // namespace

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle().Include(csReplicatable);
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
  if (shape_ == shape) return;
  shape_ = shape;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
  if (style_ == style) return;
  style_ = style;
  Invalidate();
}

void TBevel::Paint() {
  HDC dc = Canvas()->Handle();
  const TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = Width(), h = Height();
  switch (shape_) {
    case bsBox: BevelRect(dc, {0, 0, w - 1, h - 1}, first, second); break;
    case bsFrame:
      // Frame: the second colour goes one pixel down and right, then the first colour at the
      // origin, so each edge shows two parallel lines. At width 50 the boxes are {1,1,49,49} and
      // {0,0,48,48}.
      BevelRect(dc, {1, 1, w - 1, h - 1}, second, second);
      BevelRect(dc, {0, 0, w - 2, h - 2}, first, first);
      break;
    case bsTopLine:
      Line(dc, first, 0, 0, w, 0);
      Line(dc, second, 0, 1, w, 1);
      break;
    case bsBottomLine:
      Line(dc, first, 0, h - 2, w, h - 2);
      Line(dc, second, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      Line(dc, first, 0, 0, 0, h);
      Line(dc, second, 1, 0, 1, h);
      break;
    case bsRightLine:
      Line(dc, first, w - 2, 0, w - 2, h);
      Line(dc, second, w - 1, 0, w - 1, h);
      break;
    // A spacer keeps its space but draws nothing.
    case bsSpacer: break;
  }
}

}  // namespace kw
