// The pixel layer under every skin painter: 24-bit work bitmaps, row access to their pixels,
// and the pixel routines the painters combine (colour mixing, blends, key-colour copies, grey,
// the soft shadow).
//
// A pixel is three bytes blue, green, red; a colour value holds red in its low byte. Every
// routine works on rows (`TacPixelRows`): on Windows the rows of a DIB-section TBitmap, which is
// stored bottom-up (a negative stride); natively and in tests any buffer. Each routine is
// declared twice: over rows (pure, built natively too) and over TBitmap (Windows), which takes
// the bitmap's rows and calls the first. A bitmap that is not 24-bit (32-bit where a routine
// says so) or smaller than 2 x 2 where a routine attaches an access object is left alone.
//
// Every routine clips what it reads and writes to both bitmaps: no rectangle, origin or size
// makes it touch a byte outside them. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "skin/core/sConst.h"

namespace kw {

// The pixels of a bitmap as rows: row y starts at Row0 + y * Stride (negative for bottom-up
// bitmaps). Owns nothing; valid until the bitmap is resized, converted or freed.
struct TacPixelRows {
  std::uint8_t* Row0 = nullptr;
  std::int32_t Stride = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t PixelBytes = 3;  // 3 for 24-bit, 4 for 32-bit pixels

  bool Empty() const { return !Row0 || Width <= 0 || Height <= 0; }
  std::uint8_t* Row(std::int32_t y) const { return Row0 + static_cast<std::ptrdiff_t>(y) * Stride; }
  std::uint8_t* At(std::int32_t x, std::int32_t y) const { return Row(y) + static_cast<std::ptrdiff_t>(x) * PixelBytes; }
};

// Reads pixels of one bitmap.
class TacFast24 {
 public:
  TBitmap* Bitmap = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Stride = 0;
  std::uint8_t* Row0 = nullptr;

  // False (and Width 0) for a bitmap smaller than 2 x 2.
  bool Attach(const TacPixelRows& rows);
  // The pixel as a colour value (red in the low byte). No bounds check: callers check `x` and `y`.
  TColor Pixel(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* p = Row0 + static_cast<std::ptrdiff_t>(y) * Stride + 3 * static_cast<std::ptrdiff_t>(x);
    return static_cast<TColor>(p[2] | (p[1] << 8) | (p[0] << 16));
  }
#if defined(_WIN32)
  bool Attach(TBitmap* bitmap);
#endif
};

// Blends one bitmap onto another: d := (s * (255 - Alpha) + d * Alpha + 127) >> 8 over
// DstRect, reading the source at the same offset from SrcRect (the two share their bottom edge
// and left edge). Alpha weighs the destination.
class TacFastSum24 {
 public:
  TBitmap* Src = nullptr;
  TBitmap* Dst = nullptr;
  std::int32_t Width = 0;   // the smaller width of the two bitmaps
  std::int32_t Height = 0;  // the smaller height
  std::uint8_t* SrcRow0 = nullptr;
  std::uint8_t* DstRow0 = nullptr;
  std::int32_t SrcStride = 0;
  std::int32_t DstStride = 0;
  std::uint8_t Alpha = 0;
  TRect DstRect{};
  TRect SrcRect{};

  // False when either bitmap is smaller than 2 x 2.
  bool Attach(const TacPixelRows& src, const TacPixelRows& dst);
  // Blends DstRect; the parts of either rectangle outside its bitmap are left out.
  void Blend();
#if defined(_WIN32)
  bool Attach(TBitmap* src, TBitmap* dst);
#endif

 private:
  std::int32_t src_width_ = 0, src_height_ = 0, dst_width_ = 0, dst_height_ = 0;
};

// A key colour no pixel has (its top byte is 255): the copies that skip a key copy every pixel.
inline constexpr TColor NoKeyColor = static_cast<TColor>(0xFF000000u);

// The colour with its top byte cleared.
inline TColor ColorToPixel24(TColor color) { return color & 0xFFFFFF; }
// Per channel round((c1 - c2) * `k` + c2); the top byte of `color1` stays.
TColor MixColors(TColor color1, TColor color2, double k);

// Mixes every pixel of `r` (right and bottom inclusive after clamping to the bitmap) with the
// colour: c := round(c * p + colour * (1 - p)), p = `percent` / 100 (clamped to 100).
void BlendColorRect(const TacPixelRows& bmp, TRect r, std::uint8_t percent, TColor color);
// Copies `srcRect` of `src` (inclusive) to (`x`, `y`) of `dst` as round(src - (src - dst) * `k`),
// skipping pixels of `transColor` unless its top byte is 255. `k` is the old destination's share.
void BlendBitmapRect(const TacPixelRows& dst, std::int32_t x, std::int32_t y, const TacPixelRows& src,
                     TRect srcRect, double k, TColor transColor);
// Pulls each channel toward the colour by the mask's channel: 255 keeps the pixel, 0 gives the
// colour. Nothing happens when the two differ in size.
void BlendToColorByMask(const TacPixelRows& bmp, const TacPixelRows& mask, TColor color);
// Blends `src` onto `dst` (`alpha` weighs `dst`); nothing happens when the two differ in size.
void BlendBitmaps(const TacPixelRows& dst, const TacPixelRows& src, std::uint8_t alpha);
// Blends `srcRect` of `src` onto `dst` at `dstPoint` (`alpha` weighs `dst`). A negative
// `srcRect` origin moves the destination point back by as much.
void BlendBitmapFast(const TacPixelRows& dst, const TacPixelRows& src, std::uint8_t alpha, TPoint dstPoint,
                     TRect srcRect);
// Writes the blend of `a` and `b`, ((a - b) * `alpha` + b * 256) >> 8 per channel (the mask's
// channel in place of `alpha` where a mask is given), into the first three bytes of each 32-bit
// pixel of `dst32`. Works over the size the bitmaps have in common.
void BlendIntoBitmap32(const TacPixelRows& dst32, const TacPixelRows& a, const TacPixelRows& b,
                       const TacPixelRows* mask, std::uint16_t alpha);
// Copies all of `src` to (`x`, `y`) of `dst`, skipping pixels of `transColor`.
void CopyTransparent24(const TacPixelRows& dst, const TacPixelRows& src, std::int32_t x, std::int32_t y,
                       TColor transColor);
// Copies `srcRect` of `src` (right and bottom inclusive) to (`x`, `y`) of `dst`. Key-coloured
// pixels are skipped or, when a parent picture is given, take the parent's pixel at the target
// plus the parent offset; a row ends at the first such pixel whose parent column lies past the
// parent.
void CopyTransparentRect(const TacPixelRows& dst, const TacPixelRows& src, std::int32_t x, std::int32_t y,
                         TRect srcRect, TColor keyColor, const TacPixelRows* parent, std::int32_t parentX,
                         std::int32_t parentY);
void CopyRectSkipColor(const TacPixelRows& dst, const TacPixelRows& src, std::int32_t x, std::int32_t y,
                       TRect srcRect, TColor keyColor);
// Each pixel's three channels := (B + G + R) div 3.
void GrayscaleBitmap(const TacPixelRows& bmp);
void GrayscaleExceptColor(const TacPixelRows& bmp, TColor color);

}  // namespace kw

#if defined(_WIN32)
namespace kw {

// The rows of a 24- or 32-bit DIB bitmap; empty rows for other formats and empty bitmaps.
TacPixelRows PixelRows(TBitmap* bmp);

// A 24-bit (32-bit) device-independent bitmap of that size; the caller owns it.
std::unique_ptr<TBitmap> NewBitmap24(std::int32_t width, std::int32_t height);
std::unique_ptr<TBitmap> NewBitmap32(std::int32_t width, std::int32_t height);

void BlendColorRect(TBitmap* bmp, TRect r, std::uint8_t percent, TColor color);
void BlendBitmapRect(TBitmap* dst, std::int32_t x, std::int32_t y, TBitmap* src, TRect srcRect, double k,
                     TColor transColor);
void BlendToColorByMask(TBitmap* bmp, TBitmap* mask, TColor color);
void BlendBitmaps(TBitmap* dst, TBitmap* src, std::uint8_t alpha);
void BlendBitmapFast(TBitmap* dst, TBitmap* src, std::uint8_t alpha, TPoint dstPoint, TRect srcRect);
void BlendIntoBitmap32(TBitmap* dst32, TBitmap* a, TBitmap* b, TBitmap* mask, std::uint16_t alpha);
void CopyTransparent24(TBitmap* dst, TBitmap* src, std::int32_t x, std::int32_t y, TColor transColor);
// The parent picture is `source`'s when `useParent` is set and `source` is ready.
void CopyTransparentRect(TBitmap* dst, TBitmap* src, std::int32_t x, std::int32_t y, TRect srcRect,
                         TColor keyColor, const TsCacheSource& source, bool useParent);
void CopyRectSkipColor(TBitmap* dst, TBitmap* src, std::int32_t x, std::int32_t y, TRect srcRect,
                       TColor keyColor, const TsCacheSource& source = EmptyCacheSource);
void GrayscaleBitmap(TBitmap* bmp);
void GrayscaleExceptColor(TBitmap* bmp, TColor color);
// A soft rounded shadow of `color` in `r`: full strength (less `transparency` percent) inside,
// fading out over `blur` pixels toward `r`'s edges, corners rounded by `radius`.
void PaintShadow(TBitmap* bmp, TRect r, std::int32_t transparency, TColor color, std::int32_t blur,
                 std::int32_t radius);

}  // namespace kw
#endif
