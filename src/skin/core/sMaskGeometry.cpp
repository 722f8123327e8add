/*
 * Plans, without touching pixels, how a skin image laid out in cells is copied into a destination
 * rectangle. NinePartCopies splits a cell into corners, edges and an optional centre.
 * TextureCopies fills an area with one cell by tiling or stretching, and returns as Rest the part
 * its copies leave out. TacMaskShape supplies the cell size and, through CellLeft, the source
 * column of a state's cell. FitNinePart shrinks the border sizes to fit the destination, and both
 * planners build their lists through AddCopy and AddFill, which drop empty rectangles and cut
 * tiles.
 */
#include "skin/core/sMaskGeometry.h"

#include <algorithm>

#include "skin/core/sSkinFormat.h"

namespace kw {

// Integer division: a 120-wide R split into 4 cells gives cells 30 wide.
int TacMaskShape::CellWidth() const { return WidthOf(R) / Cells(); }

// R's height is split into max(MaskType, 0) + 1 equal parts: 60 high with MaskType 1 gives 30.
int TacMaskShape::CellHeight() const { return HeightOf(R) / (std::max(MaskType, 0) + 1); }

// States out of range move to the nearest cell, for example -1 to 0.
int TacMaskShape::ClampState(int state) const { return std::clamp(state, 0, Cells() - 1); }

namespace {

// Negative sizes count as 0. When the two do not fit in extent, each loses half the overflow, and
// the second loses one more when extent is odd: 10 and 10 in 15 give a cut of 2, then 8 and 7; in
// 14 they give 7 and 7.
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

void AddCopy(std::vector<TacPartCopy>& out, TacPartCopy::Kind kind, const TRect& dst, const TRect& src) {
  // A copy with an empty target or source adds nothing, so zero-width borders or a zero-size
  // middle produce no entries.
  if (IsEmptyRect(dst) || IsEmptyRect(src)) return;
  out.push_back({kind, dst, src});
}

// Fills `area` with the w×h part of the image whose top-left is (srcX, srcY): one stretched
// copy, or tiles cut at the area's right and bottom.
void AddFill(std::vector<TacPartCopy>& out, TacPartCopy::Kind kind, const TRect& area, int srcX, int srcY,
             int w, int h, bool stretch, bool wholeTiles = false) {
  if (stretch) {
    AddCopy(out, kind, area, RectOfSize(srcX, srcY, w, h));
    return;
  }
  if (wholeTiles) {
    // Whole-tile mode adds a single entry covering the whole area with the full w x h source and
    // its last field set to true, instead of cutting tiles here.
    if (w >= 1 && h >= 1 && !IsEmptyRect(area)) out.push_back({kind, area, RectOfSize(srcX, srcY, w, h), true});
    return;
  }
  // Each tile's source has the tile's own size and is cut from the part's top-left, so tiles cut
  // at the area's right and bottom take the part's left or top.
  ForEachTile(area, w, h, [&](const TRect& d) { out.push_back({kind, d, RectOfSize(srcX, srcY, WidthOf(d), HeightOf(d))}); });
}

}  // namespace

TacNinePart FitNinePart(const TacMaskShape& mask, int width, int height, int state) {
  TacNinePart n;
  n.wl = mask.WL;
  n.wr = mask.WR;
  n.wt = mask.WT;
  n.wb = mask.WB;
  // The borders are fitted to the destination size, not to the cell, so a small target gets
  // thinner corners and edges.
  FitBorders(n.wl, n.wr, width);
  FitBorders(n.wt, n.wb, height);
  n.CellWidth = mask.CellWidth();
  n.CellHeight = mask.CellHeight();
  // The middle is what the cell leaves after the fitted borders: a 30-wide cell with 8 and 8
  // leaves 14; it never drops below 0.
  n.MidWidth = std::max(n.CellWidth - n.wl - n.wr, 0);
  n.MidHeight = std::max(n.CellHeight - n.wt - n.wb, 0);
  n.CellX = mask.CellLeft(state);
  return n;
}

std::vector<TacPartCopy> NinePartCopies(const TacMaskShape& mask, const TRect& dst, int state,
                                        bool fillCentre, bool stretch, bool wholeTiles) {
  std::vector<TacPartCopy> out;
  // Targets narrower or shorter than 2 pixels get no copies.
  if (WidthOf(dst) < 2 || HeightOf(dst) < 2) return out;
  const TacNinePart n = FitNinePart(mask, WidthOf(dst), HeightOf(dst), state);
  const int top = mask.R.top;
  const int bottomRow = top + n.CellHeight - n.wb;  // first source row of the bottom strip
  const int rightCol = n.CellX + n.wl + n.MidWidth;  // first source column of the right strip
  // The fitted borders split the destination into three columns,
  // dst.left..innerLeft..innerRight..dst.right, and three rows likewise. For a cell at CellX 60
  // with a left border of 8 and a middle of 14, the right strip's source starts at 60 + 8 + 14 =
  // 82.
  const int innerLeft = dst.left + n.wl, innerTop = dst.top + n.wt;
  const int innerRight = dst.right - n.wr, innerBottom = dst.bottom - n.wb;
  using enum TacPartCopy::Kind;

  AddCopy(out, Corner, RectOfSize(dst.left, dst.top, n.wl, n.wt), RectOfSize(n.CellX, top, n.wl, n.wt));
  // Edges take their source at the middle strip's size, MidHeight or MidWidth, which AddFill tiles
  // or stretches over the destination's inner length.
  AddFill(out, Edge, {dst.left, innerTop, innerLeft, innerBottom}, n.CellX, top + n.wt, n.wl, n.MidHeight, stretch,
          wholeTiles);
  AddFill(out, Edge, {innerLeft, dst.top, innerRight, innerTop}, n.CellX + n.wl, top, n.MidWidth, n.wt, stretch,
          wholeTiles);
  AddCopy(out, Corner, RectOfSize(dst.left, innerBottom, n.wl, n.wb), RectOfSize(n.CellX, bottomRow, n.wl, n.wb));
  AddFill(out, Edge, {innerLeft, innerBottom, innerRight, dst.bottom}, n.CellX + n.wl, bottomRow, n.MidWidth, n.wb,
          stretch, wholeTiles);
  AddCopy(out, Corner, RectOfSize(innerRight, innerBottom, n.wr, n.wb), RectOfSize(rightCol, bottomRow, n.wr, n.wb));
  AddCopy(out, Corner, RectOfSize(innerRight, dst.top, n.wr, n.wt), RectOfSize(rightCol, top, n.wr, n.wt));
  AddFill(out, Edge, {innerRight, innerTop, dst.right, innerBottom}, rightCol, top + n.wt, n.wr, n.MidHeight, stretch,
          wholeTiles);
  // The centre is added only when asked for, after all the borders.
  if (fillCentre)
    AddFill(out, Centre, {innerLeft, innerTop, innerRight, innerBottom}, n.CellX + n.wl, top + n.wt, n.MidWidth,
            n.MidHeight, stretch, wholeTiles);
  return out;
}

TacTexturePlan TextureCopies(const TRect& area, const TRect& cell, int mode) {
  TacTexturePlan plan;
  const int w = WidthOf(cell), h = HeightOf(cell);
  // A cell with no width or height adds no copies and leaves the whole area as Rest.
  if (w < 1 || h < 1) {
    plan.Rest = area;
    return plan;
  }
  auto tile = [&](const TRect& strip) { AddFill(plan.Copies, TacPartCopy::Centre, strip, cell.left, cell.top, w, h, false); };
  auto stretch = [&](const TRect& strip) { AddCopy(plan.Copies, TacPartCopy::Centre, strip, cell); };
  // These strip bounds are held inside the area, so an area smaller than a cell gets a strip of
  // the area's size rather than one that overflows it.
  const int belowTop = std::min(area.top + h, area.bottom);
  const int besideLeft = std::min(area.left + w, area.right);
  const int aboveBottom = std::max(area.bottom - h, area.top);
  const int besideRight = std::max(area.right - w, area.left);
  switch (mode) {
    case skinfile::smTile: tile(area); break;
    case skinfile::smStretch: stretch(area); break;
    // The row and column modes fill one strip a cell high or wide along that side and return the
    // remainder as Rest.
    case skinfile::smTileTopRow:
      tile({area.left, area.top, area.right, belowTop});
      plan.Rest = {area.left, belowTop, area.right, area.bottom};
      break;
    case skinfile::smTileLeftColumn:
      tile({area.left, area.top, besideLeft, area.bottom});
      plan.Rest = {besideLeft, area.top, area.right, area.bottom};
      break;
    case skinfile::smStretchTopRow:
      stretch({area.left, area.top, area.right, belowTop});
      plan.Rest = {area.left, belowTop, area.right, area.bottom};
      break;
    case skinfile::smStretchLeftColumn:
      stretch({area.left, area.top, besideLeft, area.bottom});
      plan.Rest = {besideLeft, area.top, area.right, area.bottom};
      break;
    case skinfile::smTileBottomRow:
      tile({area.left, aboveBottom, area.right, area.bottom});
      plan.Rest = {area.left, area.top, area.right, aboveBottom};
      break;
    case skinfile::smTileRightColumn:
      tile({besideRight, area.top, area.right, area.bottom});
      plan.Rest = {area.left, area.top, besideRight, area.bottom};
      break;
    case skinfile::smTileWholeCells: {
      // Rows start while one starts before the area's end less a cell, as for masked textures
      // (a row ending exactly at the edge is left out too); the strip below is left as it was.
      const int rows = std::max(HeightOf(area) - 1, 0) / h;
      tile({area.left, area.top, area.right, area.top + rows * h});
      break;
    }
    default: plan.Rest = area;  // modes without a meaning here paint nothing
  }
  return plan;
}

}  // namespace kw
