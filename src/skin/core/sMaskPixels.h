// The pixel loops of the skin image painters: masked copies by the alpha rule with the key
// colour's treatments, runs of one colour (for window regions), and the key-coloured holes of a
// border image. They work on rows of 24-bit pixels with no device context, and clip every read
// and write to its bitmap, whatever rectangles a damaged skin hands them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "skin/core/sMaskGeometry.h"

namespace kw {

// A colour as 0x00BBGGRR (red in the low byte).
using TacRGB = std::uint32_t;
// Image pixels of this colour are transparent.
inline constexpr TacRGB KeyRGB = 0xFF00FF;

// Rows of 24-bit pixels (blue, green, red). Stride is the distance from a row to the next and is
// negative for bottom-up bitmaps.
struct TacPixels24 {
  std::uint8_t* Row0 = nullptr;
  std::int32_t Stride = 0;
  std::int32_t Width = 0, Height = 0;

  bool Empty() const { return Row0 == nullptr || Width < 1 || Height < 1; }
  std::uint8_t* At(int x, int y) const {
    return Row0 + static_cast<std::ptrdiff_t>(y) * Stride + 3 * static_cast<std::ptrdiff_t>(x);
  }
};

inline bool Contains(const TacPixels24& rows, int x, int y) {
  return x >= 0 && y >= 0 && x < rows.Width && y < rows.Height;
}
TacRGB GetPixel24(const TacPixels24& rows, int x, int y);
void SetPixel24(const TacPixels24& rows, int x, int y, TacRGB color);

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
  TacRGB FillColor = 0;
  TacPixels24 ParentPixels;
  int ParentX = 0, ParentY = 0;  // the parent pixel under destination (x, y) is (ParentX + x, ParentY + y)
  // When set, each run of key pixels met, in destination coordinates, is appended here.
  std::vector<TacRect>* Runs = nullptr;
};

// out = (a × (dst − src) + src × 256) shr 8 per channel: alpha 0 shows the image, 255 keeps
// the destination.
inline std::uint8_t AlphaMix(int a, int dst, int src) {
  const int v = (a * (dst - src) + src * 256) >> 8;
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Copies srcRect of src to dstRect of dst (the smaller of the two sizes), by the alpha rule when
// `alpha` is present, treating key pixels by `key`. Negative starts move both rectangles in.
void CopyMaskPixels(const TacPixels24& dst, TacRect dstRect, const TacPixels24& src, TacRect srcRect,
                    const TacAlpha& alpha, const TacKeyRule& key);

// Appends the one-pixel-high runs of `color` in the bitmap, row by row, to `runs`. Bitmaps
// below 2×2 give none.
void AppendColorRuns(std::vector<TacRect>& runs, const TacPixels24& bmp, TacRGB color);

// The key-coloured pixels of cell 0's two top (or bottom) corners of a border image, as runs
// placed on a window `width` pixels wide whose strip starts at row `y`.
void AppendMaskBorderHoles(std::vector<TacRect>& runs, const TacPixels24& image, const TacMaskShape& mask, int width,
                           bool bottom, int y);

// Corner bits of PaintSkinBorderSides.
enum : int { SideTopLeft = 1, SideBottomLeft = 2, SideTopRight = 4, SideBottomRight = 8 };

// Gives the cache pixels under the key-coloured corner pixels of a border image's state cell
// what `fill` says (Fill or ParentInside). The cache is width×height.
void FillBorderHoles(const TacPixels24& cache, int width, int height, const TacPixels24& image,
                     const TacMaskShape& mask, int state, int sides, const TacKeyRule& fill);

}  // namespace kw
