#include "skin/core/sMaskGeometry.h"

#include <algorithm>

namespace kw {

int TacMaskShape::CellWidth() const { return R.Width() / Cells(); }

int TacMaskShape::CellHeight() const { return R.Height() / (std::max(MaskType, 0) + 1); }

int TacMaskShape::ClampState(int state) const { return std::clamp(state, 0, Cells() - 1); }

namespace {

void FitBorders(int& first, int& second, int extent) {
  first = std::max(first, 0);
  second = std::max(second, 0);
  if (extent >= first + second) return;
  const int cut = (first + second - extent) / 2;
  first -= cut;
  second -= cut;
  if (extent % 2 != 0) --second;
  first = std::max(first, 0);
  second = std::max(second, 0);
}

void AddCopy(std::vector<TacPartCopy>& out, TacPartCopy::Kind kind, const TacRect& dst, const TacRect& src) {
  if (dst.IsEmpty() || src.IsEmpty()) return;
  out.push_back({kind, dst, src});
}

// Fills `area` with the w×h part of the image whose top-left is (srcX, srcY): one stretched
// copy, or tiles cut at the area's right and bottom.
void AddFill(std::vector<TacPartCopy>& out, TacPartCopy::Kind kind, const TacRect& area, int srcX, int srcY,
             int w, int h, bool stretch) {
  if (stretch) {
    AddCopy(out, kind, area, RectOfSize(srcX, srcY, w, h));
    return;
  }
  ForEachTile(area, w, h, [&](const TacRect& d) { out.push_back({kind, d, RectOfSize(srcX, srcY, d.Width(), d.Height())}); });
}

}  // namespace

TacNinePart FitNinePart(const TacMaskShape& mask, int width, int height, int state) {
  TacNinePart n;
  n.wl = mask.WL;
  n.wr = mask.WR;
  n.wt = mask.WT;
  n.wb = mask.WB;
  FitBorders(n.wl, n.wr, width);
  FitBorders(n.wt, n.wb, height);
  n.CellWidth = mask.CellWidth();
  n.CellHeight = mask.CellHeight();
  n.MidWidth = std::max(n.CellWidth - n.wl - n.wr, 0);
  n.MidHeight = std::max(n.CellHeight - n.wt - n.wb, 0);
  n.CellX = mask.CellLeft(state);
  return n;
}

std::vector<TacPartCopy> NinePartCopies(const TacMaskShape& mask, const TacRect& dst, int state,
                                        bool fillCentre, bool stretch) {
  std::vector<TacPartCopy> out;
  if (dst.Width() < 2 || dst.Height() < 2) return out;
  const TacNinePart n = FitNinePart(mask, dst.Width(), dst.Height(), state);
  const int top = mask.R.Top;
  const int bottomRow = top + n.CellHeight - n.wb;  // first source row of the bottom strip
  const int rightCol = n.CellX + n.wl + n.MidWidth;  // first source column of the right strip
  const int innerLeft = dst.Left + n.wl, innerTop = dst.Top + n.wt;
  const int innerRight = dst.Right - n.wr, innerBottom = dst.Bottom - n.wb;
  using enum TacPartCopy::Kind;

  AddCopy(out, Corner, RectOfSize(dst.Left, dst.Top, n.wl, n.wt), RectOfSize(n.CellX, top, n.wl, n.wt));
  AddFill(out, Edge, {dst.Left, innerTop, innerLeft, innerBottom}, n.CellX, top + n.wt, n.wl, n.MidHeight, stretch);
  AddFill(out, Edge, {innerLeft, dst.Top, innerRight, innerTop}, n.CellX + n.wl, top, n.MidWidth, n.wt, stretch);
  AddCopy(out, Corner, RectOfSize(dst.Left, innerBottom, n.wl, n.wb), RectOfSize(n.CellX, bottomRow, n.wl, n.wb));
  AddFill(out, Edge, {innerLeft, innerBottom, innerRight, dst.Bottom}, n.CellX + n.wl, bottomRow, n.MidWidth, n.wb,
          stretch);
  AddCopy(out, Corner, RectOfSize(innerRight, innerBottom, n.wr, n.wb), RectOfSize(rightCol, bottomRow, n.wr, n.wb));
  AddCopy(out, Corner, RectOfSize(innerRight, dst.Top, n.wr, n.wt), RectOfSize(rightCol, top, n.wr, n.wt));
  AddFill(out, Edge, {innerRight, innerTop, dst.Right, innerBottom}, rightCol, top + n.wt, n.wr, n.MidHeight, stretch);
  if (fillCentre)
    AddFill(out, Centre, {innerLeft, innerTop, innerRight, innerBottom}, n.CellX + n.wl, top + n.wt, n.MidWidth,
            n.MidHeight, stretch);
  return out;
}

TacTexturePlan TextureCopies(const TacRect& area, const TacRect& cell, int mode) {
  TacTexturePlan plan;
  const int w = cell.Width(), h = cell.Height();
  if (w < 1 || h < 1) {
    plan.Left = area;
    return plan;
  }
  auto tile = [&](const TacRect& strip) { AddFill(plan.Copies, TacPartCopy::Centre, strip, cell.Left, cell.Top, w, h, false); };
  auto stretch = [&](const TacRect& strip) { AddCopy(plan.Copies, TacPartCopy::Centre, strip, cell); };
  const int belowTop = std::min(area.Top + h, area.Bottom);
  const int besideLeft = std::min(area.Left + w, area.Right);
  const int aboveBottom = std::max(area.Bottom - h, area.Top);
  const int besideRight = std::max(area.Right - w, area.Left);
  switch (mode) {
    case 0: tile(area); break;
    case 1: stretch(area); break;
    case 2:
      tile({area.Left, area.Top, area.Right, belowTop});
      plan.Left = {area.Left, belowTop, area.Right, area.Bottom};
      break;
    case 3:
      tile({area.Left, area.Top, besideLeft, area.Bottom});
      plan.Left = {besideLeft, area.Top, area.Right, area.Bottom};
      break;
    case 4:
      stretch({area.Left, area.Top, area.Right, belowTop});
      plan.Left = {area.Left, belowTop, area.Right, area.Bottom};
      break;
    case 5:
      stretch({area.Left, area.Top, besideLeft, area.Bottom});
      plan.Left = {besideLeft, area.Top, area.Right, area.Bottom};
      break;
    case 6:
      tile({area.Left, aboveBottom, area.Right, area.Bottom});
      plan.Left = {area.Left, area.Top, area.Right, aboveBottom};
      break;
    case 7:
      tile({besideRight, area.Top, area.Right, area.Bottom});
      plan.Left = {area.Left, area.Top, besideRight, area.Bottom};
      break;
    case 10: {
      // Whole rows only: the strip below the last one is left as it was.
      const int rows = std::max(area.Height(), 0) / h;
      tile({area.Left, area.Top, area.Right, area.Top + rows * h});
      break;
    }
    default: plan.Left = area;  // modes without a meaning here paint nothing
  }
  return plan;
}

}  // namespace kw
