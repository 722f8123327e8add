// The pixel loops of the skin image painters, over 24-bit rows (other pixel sizes are left alone): masked copies by the alpha rule with the key
// colour's treatments, runs of one colour (for window regions), and the key-coloured holes of a
// border image. They work on rows of 24-bit pixels with no device context, and clip every read
// and write to its bitmap, whatever rectangles a damaged skin hands them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "skin/core/sGraphUtils.h"
#include "skin/core/sMaskGeometry.h"

namespace kw {

inline bool Contains(const TacPixelRows& rows, int x, int y) {
  return x >= 0 && y >= 0 && x < rows.Width && y < rows.Height;
}
// Colour values, red in the low byte.
TColor GetPixel24(const TacPixelRows& rows, int x, int y);
void SetPixel24(const TacPixelRows& rows, int x, int y, TColor color);

// An image pixel's alpha values, `Rows` rows below it; `Boost` is added to each (capped at
// 255) to draw the image lighter. Without them a copy is plain.
struct TacAlpha {
  bool Present = false;
  int Rows = 0;
  int Boost = 0;
};

// What a masked copy puts where the image is key-coloured.
struct TacKeyRule {
  enum Action {
    Blend,         // nothing special: the key pixel is copied like any other
    Keep,          // the destination keeps its pixel
    Key,           // the key colour itself, for a later region step to cut out
    Fill,          // FillColor
    Parent,        // the parent's pixel; a row stops at the parent's right edge or above its top
    ParentInside,  // the parent's pixel where there is one, else the destination keeps its own
  };
  Action Do = Blend;
  TColor KeyColor = clNoColor;
  TColor FillColor = 0;
  TacPixelRows ParentPixels;
  int ParentX = 0, ParentY = 0;  // the parent pixel under destination (x, y) is (ParentX + x, ParentY + y)
  // When set, each run of key pixels met, in destination coordinates, is appended here.
  TAOR* Runs = nullptr;
};

// out = (a × (dst − src) + src × 256) shr 8 per channel: alpha 0 shows the image, 255 keeps
// the destination.
inline std::uint8_t AlphaMix(int a, int dst, int src) {
  const int v = (a * (dst - src) + src * 256) >> 8;
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Copies srcRect of src to dstRect of dst (the smaller of the two sizes), by the alpha rule when
// `alpha` is present, treating key pixels by `key`. Negative starts move both rectangles in.
void CopyMaskPixels(const TacPixelRows& dst, TRect dstRect, const TacPixelRows& src, TRect srcRect,
                    const TacAlpha& alpha, const TacKeyRule& key);

// Lays the cell of src over dstRect from its top-left as tiles (the last column and row cut), by
// the alpha rule when `alpha` is present: what a copy per tile (ForEachTile, CopyMaskPixels with
// no key rule) does, in one pass over the rows.
void TileMaskPixels(const TacPixelRows& dst, const TRect& dstRect, const TacPixelRows& src, const TRect& cell,
                    const TacAlpha& alpha);

// Appends the one-pixel-high runs of `color` in the bitmap, row by row, to `runs`. Bitmaps
// below 2×2 give none.
void AppendColorRuns(TAOR& runs, const TacPixelRows& bmp, TColor color);

// The key-coloured pixels of cell 0's two top (or bottom) corners of a border image, as runs
// placed on a window `width` pixels wide whose strip starts at row `y`.
void AppendMaskBorderHoles(TAOR& runs, const TacPixelRows& image, const TacMaskShape& mask, int width,
                           bool bottom, int y);

// Corner bits of PaintSkinBorderSides.
enum : int { SideTopLeft = 1, SideBottomLeft = 2, SideTopRight = 4, SideBottomRight = 8 };

// Gives the cache pixels under the key-coloured corner pixels of a border image's state cell
// what `fill` says (Fill or ParentInside). The cache is width×height.
void FillBorderHoles(const TacPixelRows& cache, int width, int height, const TacPixelRows& image,
                     const TacMaskShape& mask, int state, int sides, const TacKeyRule& fill);

}  // namespace kw
