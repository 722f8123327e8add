// Where the parts of a skin image go: the cells of an image strip, the nine parts of a framed
// image fitted to a rectangle, and the copies that fill a rectangle with a texture. Plain
// arithmetic with no device context, so the painters' plans can be checked (and run under the
// sanitizers) without a window.
#pragma once

#include <vector>

#include "skin/core/sConst.h"
#include "skin/core/sVclUtils.h"

namespace kw {

inline bool IsEmptyRect(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

inline TRect RectOfSize(int left, int top, int width, int height) {
  return TRect{left, top, left + width, top + height};
}

// The rectangle a texture painter reports when it painted all it was given.
inline constexpr TRect NothingLeft{-1, -1, -1, -1};

// The shape of a skin image: a strip of ImageCount state cells side by side in R, each with its
// alpha values in the lower half when MaskType is 1 or more. Damaged skins may carry any counts:
// every division here treats a count below 1 as 1.
struct TacMaskShape {
  TRect R;
  int ImageCount = 1;
  int MaskType = 0;
  int BorderWidth = 0;
  int StretchMode = 0;
  int WL = 0, WT = 0, WR = 0, WB = 0;

  bool HasAlpha() const { return MaskType >= 1; }
  int Cells() const { return ImageCount < 1 ? 1 : ImageCount; }
  int CellWidth() const;
  int CellHeight() const;
  // The state drawn for `state`: states past the last cell draw the last, negative ones the first.
  int ClampState(int state) const;
  int CellLeft(int state) const { return R.left + ClampState(state) * CellWidth(); }
};

// One copy of an image part: Src (in the image's bitmap) to Dst. Sizes differ only for a
// stretched part; a cut copy has a Src of Dst's size taken from the tile's top-left.
struct TacPartCopy {
  enum Kind { Corner, Edge, Centre };
  Kind Part = Corner;
  TRect Dst;
  TRect Src;
  // Src repeats over Dst from its top-left, the last column and row cut (see ForEachTile).
  bool Tiled = false;
  bool Stretched() const { return WidthOf(Dst) != WidthOf(Src) || HeightOf(Dst) != HeightOf(Src); }
};

// Border widths and cell of a nine-part image fitted into a destination of a given size.
struct TacNinePart {
  int wl = 0, wt = 0, wr = 0, wb = 0;
  int CellWidth = 0, CellHeight = 0;
  int MidWidth = 0, MidHeight = 0;
  int CellX = 0;  // the drawn cell's left column in the image's bitmap
};

// Borders shrink evenly when the destination is narrower than both together, the odd pixel
// coming off the right (bottom) one.
TacNinePart FitNinePart(const TacMaskShape& mask, int width, int height, int state);

// The copies that draw a nine-part image into Dst, in drawing order: top-left corner, left edge,
// top edge, bottom-left corner, bottom edge, bottom-right corner, top-right corner, right edge,
// centre. Edges and centre are tiled, or stretched when `stretch` is set; the centre only with
// `fillCentre`. With `wholeTiles` a tiled part is one Tiled copy instead of a copy per tile.
std::vector<TacPartCopy> NinePartCopies(const TacMaskShape& mask, const TRect& dst, int state,
                                        bool fillCentre, bool stretch, bool wholeTiles = false);

// Calls `place(dstPart)` for copies of a w×h tile laid over `area` from its top-left, row by row;
// the last column and row are cut to the area. A tile below 1 pixel places nothing.
template <class F>
void ForEachTile(const TRect& area, int w, int h, F&& place) {
  if (w < 1 || h < 1) return;
  for (int y = area.top; y < area.bottom; y += h) {
    const int bottom = y + h < area.bottom ? y + h : area.bottom;
    for (int x = area.left; x < area.right; x += w)
      place(TRect{x, y, x + w < area.right ? x + w : area.right, bottom});
  }
}

// The copies by which PaintTexture fills `area` with a w×h cell at `cell` of the master bitmap,
// by stretch mode, and the part of `area` it leaves for the plain colour (NothingLeft when it
// covers it all; `area` itself for modes that paint nothing).
struct TacTexturePlan {
  std::vector<TacPartCopy> Copies;
  TRect Rest = NothingLeft;
};
TacTexturePlan TextureCopies(const TRect& area, const TRect& cell, int mode);

}  // namespace kw
