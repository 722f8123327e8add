/*
 * Implements the pixel routines over rows of 24-bit pixels (32-bit for one destination): colour
 * mixing, rectangle blends, key-colour copies and greying. The bitmap routines first check that
 * the pixel size is the one they need, then work only inside the bitmaps and the requested
 * rectangle, walking rows through Row or At. Two access objects back some routines. TacFastSum24
 * is attached to a source and a destination, given Alpha, DstRect and SrcRect, and then Blend
 * runs. TacFast24 is attached to a parent picture and read through Pixel. TPixelKey holds a colour
 * in pixel byte order, so each key test is three byte compares.
 */
#include "skin/core/sGraphUtils.h"

#include <algorithm>
#include <cmath>

#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

// An empty rows object or one with another pixel size fails both checks; the 2 x 2 minimum is what
// both access objects' Attach methods demand.
bool Is24(const TacPixelRows& rows) { return !rows.Empty() && rows.PixelBytes == 3; }
bool AtLeast2x2(const TacPixelRows& rows) { return Is24(rows) && rows.Width >= 2 && rows.Height >= 2; }

// A colour's channels in pixel order, blue first.
struct TPixelKey {
  std::uint8_t b, g, r;
  // Only the colour's low three bytes are kept, red from the lowest; its top byte plays no part in
  // Matches.
  explicit TPixelKey(TColor color)
      : b(static_cast<std::uint8_t>(color >> 16)), g(static_cast<std::uint8_t>(color >> 8)),
        r(static_cast<std::uint8_t>(color)) {}
  bool Matches(const std::uint8_t* p) const { return p[0] == b && p[1] == g && p[2] == r; }
};

// The inclusive source rectangle cut to the source; negative origins become 0.
TRect CutInclusive(TRect r, const TacPixelRows& src) {
  // Right and bottom are inclusive, so they are cut to Width - 1 and Height - 1. Left and top are
  // not checked against the far edges, so a rectangle past the source comes back with right < left
  // or bottom < top, which callers test for or loop zero times over.
  r.left = std::max<std::int32_t>(r.left, 0);
  r.top = std::max<std::int32_t>(r.top, 0);
  r.right = std::min<std::int32_t>(r.right, src.Width - 1);
  r.bottom = std::min<std::int32_t>(r.bottom, src.Height - 1);
  return r;
}

}  // namespace

bool TacFast24::Attach(const TacPixelRows& rows) {
  // Rows name no TBitmap, so Bitmap is cleared. On failure only Width is reset to 0, which makes
  // every px < Width test fail; Height, Row0 and Stride keep their former values.
  Bitmap = nullptr;
  if (!AtLeast2x2(rows)) {
    Width = 0;
    return false;
  }
  Width = rows.Width;
  Height = rows.Height;
  Row0 = rows.Row0;
  Stride = rows.Stride;
  return true;
}

bool TacFastSum24::Attach(const TacPixelRows& src, const TacPixelRows& dst) {
  // Rows give no TBitmap, so Src and Dst are cleared. On failure the row pointers and sizes keep
  // their former values, which are null and zero on a fresh object, and Blend returns early on a
  // null row pointer.
  Src = Dst = nullptr;
  if (!AtLeast2x2(src) || !AtLeast2x2(dst)) return false;
  Width = std::min(src.Width, dst.Width);
  Height = std::min(src.Height, dst.Height);
  SrcRow0 = src.Row0;
  DstRow0 = dst.Row0;
  SrcStride = src.Stride;
  DstStride = dst.Stride;
  // The full sizes are kept apart from the common Width and Height because Blend clips each
  // rectangle against its own bitmap.
  src_width_ = src.Width, src_height_ = src.Height;
  dst_width_ = dst.Width, dst_height_ = dst.Height;
  return true;
}

void TacFastSum24::Blend() {
  // The source pixel of destination (x, y) is (x - dx, y - dy).
  const std::int32_t dx = DstRect.left - SrcRect.left;
  // The offset is taken between bottom edges; for rectangles of equal height it matches the top
  // edges. DstRect {10, 20, 30, 40} and SrcRect {0, 5, 20, 25} give dx 10 and dy 15, so
  // destination row 20 reads source row 5.
  const std::int32_t dy = DstRect.bottom - SrcRect.bottom;
  // Each bound is clipped three ways: to DstRect, to the destination bitmap, and to the positions
  // whose source pixel lies inside the source.
  const std::int32_t left = std::max<std::int32_t>({DstRect.left, 0, dx});
  const std::int32_t right = std::min<std::int32_t>({DstRect.right, dst_width_, src_width_ + dx});
  const std::int32_t top = std::max<std::int32_t>({DstRect.top, 0, dy});
  const std::int32_t bottom = std::min<std::int32_t>({DstRect.bottom, dst_height_, src_height_ + dy});
  if (right <= left || bottom <= top || !SrcRow0 || !DstRow0) return;
  // The sum is shifted right by 8: Alpha 128 with source 200 and destination 100 gives (25400 +
  // 12800 + 127) >> 8 = 149.
  const unsigned a = Alpha, sa = 255 - a;
  // Channels blend as independent bytes, so a row span is handled as 3 * width bytes.
  const std::ptrdiff_t bytes = 3 * static_cast<std::ptrdiff_t>(right - left);
  for (std::int32_t y = bottom - 1; y >= top; --y) {
    std::uint8_t* d = DstRow0 + static_cast<std::ptrdiff_t>(y) * DstStride + 3 * static_cast<std::ptrdiff_t>(left);
    const std::uint8_t* s =
        SrcRow0 + static_cast<std::ptrdiff_t>(y - dy) * SrcStride + 3 * static_cast<std::ptrdiff_t>(left - dx);
    for (std::ptrdiff_t i = 0; i < bytes; ++i) d[i] = static_cast<std::uint8_t>((s[i] * sa + d[i] * a + 127) >> 8);
  }
}

TColor MixColors(TColor color1, TColor color2, double k) {
  // color1's top byte is carried over; the loop mixes only the three low bytes. With k 0.25,
  // channels 200 and 100 give 125.
  TColor result = color1 & static_cast<TColor>(0xFF000000u);
  for (int shift = 0; shift < 24; shift += 8) {
    const int c1 = (color1 >> shift) & 0xFF, c2 = (color2 >> shift) & 0xFF;
    result |= static_cast<TColor>(RoundToByte((c1 - c2) * k + c2)) << shift;
  }
  return result;
}

void BlendColorRect(const TacPixelRows& bmp, TRect r, std::uint8_t percent, TColor color) {
  if (!Is24(bmp)) return;
  r = CutInclusive(r, bmp);
  if (r.bottom < r.top || r.right < r.left) return;
  // Percents above 100 count as 100; each table entry then equals its input, so the rect is
  // unchanged.
  const unsigned p = std::min<unsigned>(percent, 100);
  const TPixelKey rgb(static_cast<TColor>(ColorToRGB(color)));
  // c * p + colour * (1 - p), rounded, for every byte value of each channel.
  std::uint8_t table[3][256];
  const unsigned channel[3] = {rgb.b, rgb.g, rgb.r};
  // The table holds each channel's result for all 256 inputs, so each pixel costs three lookups.
  // With percent 40 and a colour channel of 200, input 100 maps to (4000 + 12000 + 50) / 100 =
  // 160.
  for (int c = 0; c < 3; ++c)
    for (unsigned v = 0; v < 256; ++v) table[c][v] = static_cast<std::uint8_t>((v * p + channel[c] * (100 - p) + 50) / 100);
  for (std::int32_t y = r.top; y <= r.bottom; ++y) {
    std::uint8_t* px = bmp.At(r.left, y);
    for (std::int32_t x = r.left; x <= r.right; ++x, px += 3) {
      px[0] = table[0][px[0]];
      px[1] = table[1][px[1]];
      px[2] = table[2][px[2]];
    }
  }
}

void BlendBitmapRect(const TacPixelRows& dst, std::int32_t x, std::int32_t y, const TacPixelRows& src,
                     TRect srcRect, double k, TColor transColor) {
  if (!Is24(dst) || !Is24(src)) return;
  // A negative source origin shifts the destination down or right by as much.
  const std::int32_t shiftY = std::max<std::int32_t>(-srcRect.top, 0);
  const std::int32_t shiftX = std::max<std::int32_t>(-srcRect.left, 0);
  srcRect = CutInclusive(srcRect, src);
  // A key whose top byte is 255, such as NoKeyColor, turns skipping off; any other top byte keeps
  // it on.
  const bool useKey = (static_cast<std::uint32_t>(transColor) >> 24) < 0xFF;
  const TPixelKey key(transColor);
  const std::int32_t left = x + shiftX;  // where source column srcRect.left lands
  // Columns count from srcRect.left. firstColumn skips those that would land left of x 0, and
  // lastColumn stops at the source's right edge or the destination's. With left -4, a 10-column
  // source and a 20-wide destination, source columns 4..9 are copied.
  const std::int32_t firstColumn = std::max<std::int32_t>(0, -left);
  const std::int32_t lastColumn = std::min<std::int32_t>(srcRect.right - srcRect.left, dst.Width - 1 - left);
  if (lastColumn < firstColumn) return;
  for (std::int32_t r = 0; r <= srcRect.bottom - srcRect.top; ++r) {
    const std::int32_t dy = y + r + shiftY;
    // Destination rows only grow with r, so the first row below the bitmap ends the loop, while
    // rows still above it are skipped.
    if (dy > dst.Height - 1) break;
    if (dy < 0) continue;
    const std::uint8_t* s = src.At(srcRect.left + firstColumn, srcRect.top + r);
    std::uint8_t* d = dst.At(left + firstColumn, dy);
    for (std::int32_t c = firstColumn; c <= lastColumn; ++c, s += 3, d += 3) {
      if (useKey && key.Matches(s)) continue;
      // k is the destination's share: source 200, destination 100 and k 0.3 give 200 - 30 = 170; k
      // 0 copies the source.
      for (int i = 0; i < 3; ++i) d[i] = RoundToByte(s[i] - (s[i] - d[i]) * k);
    }
  }
}

void BlendToColorByMask(const TacPixelRows& bmp, const TacPixelRows& mask, TColor color) {
  // A mask of another size is not the picture's: nothing is mixed.
  if (!Is24(bmp) || !Is24(mask) || bmp.Width != mask.Width || bmp.Height != mask.Height) return;
  const TPixelKey rgb(color);
  const int channel[3] = {rgb.b, rgb.g, rgb.r};
  const std::int32_t width = bmp.Width, height = bmp.Height;
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* p = bmp.Row(y);
    const std::uint8_t* m = mask.Row(y);
    // Each byte's channel is i % 3, blue first. The sum equals p * m + c * (256 - m) and is never
    // negative. With p 200, colour 0 and mask 128 the byte becomes 100; mask 0 gives the colour
    // exactly.
    for (std::int32_t i = 0; i < 3 * width; ++i)
      p[i] = static_cast<std::uint8_t>(ClampToByte(((p[i] - channel[i % 3]) * m[i] + channel[i % 3] * 256) >> 8));
  }
}

void BlendBitmaps(const TacPixelRows& dst, const TacPixelRows& src, std::uint8_t alpha) {
  // Besides the equal size, Attach needs both bitmaps to be 24-bit and at least 2 x 2.
  if (dst.Width != src.Width || dst.Height != src.Height) return;
  TacFastSum24 sum;
  if (!sum.Attach(src, dst)) return;
  sum.Alpha = alpha;
  // Equal rectangles make dx and dy zero, so each pixel blends with the one at the same place.
  sum.DstRect = sum.SrcRect = MakeRect(0, 0, sum.Width, sum.Height);
  sum.Blend();
}

void BlendBitmapFast(const TacPixelRows& dst, const TacPixelRows& src, std::uint8_t alpha, TPoint dstPoint,
                     TRect srcRect) {
  // A destination point left of or above the bitmap starts the source later.
  auto clipDestination = [&] {
    if (dstPoint.x < 0) srcRect.left -= dstPoint.x, dstPoint.x = 0;
    if (dstPoint.y < 0) srcRect.top -= dstPoint.y, dstPoint.y = 0;
  };
  // First pass: a destination x of -5 with srcRect.left 2 becomes x 0, reading from source column
  // 7.
  clipDestination();
  // A negative source origin moves the destination point back by as much...
  if (srcRect.left < 0) dstPoint.x += srcRect.left, srcRect.left = 0;
  if (srcRect.top < 0) dstPoint.y += srcRect.top, srcRect.top = 0;
  // ...which may put it outside the destination again.
  clipDestination();
  srcRect.right = std::min<std::int32_t>(srcRect.right, src.Width);
  srcRect.bottom = std::min<std::int32_t>(srcRect.bottom, src.Height);
  // Right and bottom are exclusive here; the source is shortened so the copy ends at the
  // destination's right or bottom edge.
  if (dstPoint.x + WidthOf(srcRect) > dst.Width) srcRect.right = dst.Width - dstPoint.x + srcRect.left;
  if (dstPoint.y + HeightOf(srcRect) > dst.Height) srcRect.bottom = dst.Height - dstPoint.y + srcRect.top;
  if (WidthOf(srcRect) <= 0 || HeightOf(srcRect) <= 0) return;
  TacFastSum24 sum;
  if (!sum.Attach(src, dst)) return;
  sum.Alpha = alpha;
  // DstRect is the same size as srcRect, so Blend's bottom-edge offset equals the top-left offset.
  sum.DstRect = MakeRect(dstPoint.x, dstPoint.y, dstPoint.x + WidthOf(srcRect), dstPoint.y + HeightOf(srcRect));
  sum.SrcRect = srcRect;
  sum.Blend();
}

void BlendIntoBitmap32(const TacPixelRows& dst32, const TacPixelRows& a, const TacPixelRows& b,
                       const TacPixelRows* mask, std::uint16_t alpha) {
  // The destination needs 4-byte pixels; the loop never writes their fourth byte.
  if (dst32.Empty() || dst32.PixelBytes != 4 || !Is24(a) || !Is24(b)) return;
  if (mask && !Is24(*mask)) return;
  std::int32_t width = std::min({dst32.Width, a.Width, b.Width});
  std::int32_t height = std::min({dst32.Height, a.Height, b.Height});
  // Only the overlap of all the bitmaps is written; dst32's pixels outside it keep their bytes.
  if (mask) width = std::min(width, mask->Width), height = std::min(height, mask->Height);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* d = dst32.Row(y);
    const std::uint8_t* pa = a.Row(y);
    const std::uint8_t* pb = b.Row(y);
    const std::uint8_t* pm = mask ? mask->Row(y) : nullptr;
    for (std::int32_t x = 0; x < width; ++x, d += 4, pa += 3, pb += 3) {
      for (int c = 0; c < 3; ++c) {
        // alpha 256 yields a exactly and 0 yields b; a mask channel reaches at most 255.
        const std::int32_t weight = pm ? pm[3 * x + c] : alpha;
        d[c] = static_cast<std::uint8_t>(ClampToByte(((pa[c] - pb[c]) * weight + pb[c] * 256) >> 8));
      }
    }
  }
}

void CopyTransparent24(const TacPixelRows& dst, const TacPixelRows& src, std::int32_t x, std::int32_t y,
                       TColor transColor) {
  if (!Is24(dst) || !Is24(src)) return;
  const TPixelKey key(transColor);
  // Source rows start at -y when y is negative and stop where the destination ends: y -3 with a
  // 10-row source and a 5-row destination copies source rows 3..7 to rows 0..4.
  const std::int32_t firstRow = std::max(0, -y), lastRow = std::min(src.Height, dst.Height - y);
  const std::int32_t firstCol = std::max(0, -x), lastCol = std::min(src.Width, dst.Width - x);
  for (std::int32_t r = firstRow; r < lastRow; ++r) {
    const std::uint8_t* s = src.At(firstCol, r);
    std::uint8_t* d = dst.At(x + firstCol, y + r);
    for (std::int32_t c = firstCol; c < lastCol; ++c, s += 3, d += 3)
      if (!key.Matches(s)) d[0] = s[0], d[1] = s[1], d[2] = s[2];
  }
}

void CopyTransparentRect(const TacPixelRows& dst, const TacPixelRows& src, std::int32_t x, std::int32_t y,
                         TRect srcRect, TColor keyColor, const TacPixelRows* parent, std::int32_t parentX,
                         std::int32_t parentY) {
  if (!Is24(dst) || !Is24(src)) return;
  srcRect = CutInclusive(srcRect, src);
  TacFast24 fromParent;
  // The parent is used only when it attaches, so it too must be 24-bit and at least 2 x 2.
  const bool useParent = parent && fromParent.Attach(*parent);
  const TPixelKey key(keyColor);
  for (std::int32_t r = 0; r <= srcRect.bottom - srcRect.top; ++r) {
    const std::int32_t dy = y + r;
    if (dy < 0 || dy >= dst.Height) continue;
    // The parent is read at the destination position plus the parent offset; py stays fixed for
    // the whole row.
    const std::int32_t py = parentY + dy;
    for (std::int32_t c = 0; c <= srcRect.right - srcRect.left; ++c) {
      const std::int32_t dx = x + c;
      if (dx >= dst.Width) break;
      if (dx < 0) continue;
      const std::uint8_t* s = src.At(srcRect.left + c, srcRect.top + r);
      std::uint8_t* d = dst.At(dx, dy);
      // Pixels that do not match the key are copied as they are. Key pixels keep the destination's
      // bytes unless a parent supplies them.
      if (!key.Matches(s)) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        continue;
      }
      if (!useParent) continue;
      const std::int32_t px = parentX + dx;
      // The parent picture ends this row where it ends on the right (or lies wholly below the row).
      if (px >= fromParent.Width || py < 0) break;
      if (px < 0 || py >= fromParent.Height) continue;
      // Pixel returns red in the low byte, so the bytes are written back blue first.
      const TColor color = fromParent.Pixel(px, py);
      d[0] = static_cast<std::uint8_t>(color >> 16), d[1] = static_cast<std::uint8_t>(color >> 8),
      d[2] = static_cast<std::uint8_t>(color);
    }
  }
}

void CopyRectSkipColor(const TacPixelRows& dst, const TacPixelRows& src, std::int32_t x, std::int32_t y,
                       TRect srcRect, TColor keyColor) {
  // The same copy with no parent picture, so key-coloured pixels keep the destination's bytes.
  CopyTransparentRect(dst, src, x, y, srcRect, keyColor, nullptr, 0, 0);
}

namespace {

void Grayscale(const TacPixelRows& bmp, const TPixelKey* except) {
  if (!Is24(bmp)) return;
  for (std::int32_t y = 0; y < bmp.Height; ++y) {
    std::uint8_t* p = bmp.Row(y);
    for (std::int32_t x = 0; x < bmp.Width; ++x, p += 3) {
      if (except && except->Matches(p)) continue;
      // The mean of the three bytes, rounded down: (30, 60, 91) gives 60.
      const auto grey = static_cast<std::uint8_t>((unsigned{p[0]} + p[1] + p[2]) / 3);
      p[0] = p[1] = p[2] = grey;
    }
  }
}

}  // namespace

void GrayscaleBitmap(const TacPixelRows& bmp) { Grayscale(bmp, nullptr); }

void GrayscaleExceptColor(const TacPixelRows& bmp, TColor color) {
  // The key compares only the low three bytes, so the colour's top byte does not change which
  // pixels keep their colour.
  const TPixelKey key(color);
  Grayscale(bmp, &key);
}

}  // namespace kw
