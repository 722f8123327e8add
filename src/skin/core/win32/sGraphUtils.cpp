// The routines of sGraphUtils over TBitmap: each takes the bitmap's rows and calls the pure one.
#include "skin/core/sGraphUtils.h"

#include <algorithm>
#include <cmath>

#include "gui/Bitmap.h"
#include "skin/core/sVclUtils.h"

namespace kw {

// A null or empty bitmap, or any format other than 24 or 32 bits, gives empty rows to the pure
// routines. The stride is minus BytesPerRow, so row y starts y × BytesPerRow bytes before
// ScanLine(0).
TacPixelRows PixelRows(TBitmap* bmp) {
  if (!bmp || bmp->Empty()) return {};
  const TPixelFormat format = bmp->PixelFormat();
  if (format != pf24bit && format != pf32bit) return {};
  // A DIB section is stored bottom-up: row 1 lies one stored row below row 0.
  return {bmp->ScanLine(0), -bmp->BytesPerRow(), bmp->Width(), bmp->Height(), format == pf24bit ? 3 : 4};
}

// The bitmap is recorded only when its rows attach.
bool TacFast24::Attach(TBitmap* bitmap) {
  const bool attached = Attach(PixelRows(bitmap));
  if (attached) Bitmap = bitmap;
  return attached;
}

// Both bitmaps are recorded only when the pair attaches.
bool TacFastSum24::Attach(TBitmap* src, TBitmap* dst) {
  const bool attached = Attach(PixelRows(src), PixelRows(dst));
  if (attached) Src = src, Dst = dst;
  return attached;
}

namespace {

// The format and DIB handle type are set before the size. A negative size becomes 0, an empty
// bitmap that PixelRows turns into empty rows.
std::unique_ptr<TBitmap> NewBitmap(std::int32_t width, std::int32_t height, TPixelFormat format) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(format);
  bmp->SetHandleType(bmDIB);
  bmp->SetWidth(std::max<std::int32_t>(width, 0));
  bmp->SetHeight(std::max<std::int32_t>(height, 0));
  return bmp;
}

}  // namespace

std::unique_ptr<TBitmap> NewBitmap24(std::int32_t width, std::int32_t height) { return NewBitmap(width, height, pf24bit); }
std::unique_ptr<TBitmap> NewBitmap32(std::int32_t width, std::int32_t height) { return NewBitmap(width, height, pf32bit); }

void BlendColorRect(TBitmap* bmp, TRect r, std::uint8_t percent, TColor color) {
  BlendColorRect(PixelRows(bmp), r, percent, color);
}

void BlendBitmapRect(TBitmap* dst, std::int32_t x, std::int32_t y, TBitmap* src, TRect srcRect, double k,
                     TColor transColor) {
  BlendBitmapRect(PixelRows(dst), x, y, PixelRows(src), srcRect, k, transColor);
}

void BlendToColorByMask(TBitmap* bmp, TBitmap* mask, TColor color) {
  BlendToColorByMask(PixelRows(bmp), PixelRows(mask), color);
}

void BlendBitmaps(TBitmap* dst, TBitmap* src, std::uint8_t alpha) { BlendBitmaps(PixelRows(dst), PixelRows(src), alpha); }

void BlendBitmapFast(TBitmap* dst, TBitmap* src, std::uint8_t alpha, TPoint dstPoint, TRect srcRect) {
  BlendBitmapFast(PixelRows(dst), PixelRows(src), alpha, dstPoint, srcRect);
}

// A null mask passes no mask at all, whereas a non-null mask that PixelRows cannot read passes
// empty rows.
void BlendIntoBitmap32(TBitmap* dst32, TBitmap* a, TBitmap* b, TBitmap* mask, std::uint16_t alpha) {
  const TacPixelRows maskRows = PixelRows(mask);
  BlendIntoBitmap32(PixelRows(dst32), PixelRows(a), PixelRows(b), mask ? &maskRows : nullptr, alpha);
}

void CopyTransparent24(TBitmap* dst, TBitmap* src, std::int32_t x, std::int32_t y, TColor transColor) {
  CopyTransparent24(PixelRows(dst), PixelRows(src), x, y, transColor);
}

void CopyTransparentRect(TBitmap* dst, TBitmap* src, std::int32_t x, std::int32_t y, TRect srcRect,
                         TColor keyColor, const TsCacheSource& source, bool useParent) {
  // The parent picture is passed only with `useParent`, a ready source and a bitmap; the source's
  // offset goes along regardless.
  const bool parent = useParent && source.Ready && source.Bmp;
  const TacPixelRows parentRows = parent ? PixelRows(source.Bmp) : TacPixelRows{};
  CopyTransparentRect(PixelRows(dst), PixelRows(src), x, y, srcRect, keyColor, parent ? &parentRows : nullptr,
                      source.X, source.Y);
}

void CopyRectSkipColor(TBitmap* dst, TBitmap* src, std::int32_t x, std::int32_t y, TRect srcRect,
                       TColor keyColor, const TsCacheSource&) {
  CopyRectSkipColor(PixelRows(dst), PixelRows(src), x, y, srcRect, keyColor);
}

void GrayscaleBitmap(TBitmap* bmp) { GrayscaleBitmap(PixelRows(bmp)); }
void GrayscaleExceptColor(TBitmap* bmp, TColor color) { GrayscaleExceptColor(PixelRows(bmp), color); }

void PaintShadow(TBitmap* bmp, TRect r, std::int32_t transparency, TColor color, std::int32_t blur,
                 std::int32_t radius) {
  // The area is copied out, darkened toward `color` through a grey mask, and copied back.
  if (!bmp || bmp->Empty() || WidthOf(r) < 1 || HeightOf(r) < 1) return;
  auto picture = NewBitmap24(WidthOf(r), HeightOf(r));
  auto mask = NewBitmap24(WidthOf(r), HeightOf(r));
  BitBlt(picture->Canvas()->Handle(), 0, 0, WidthOf(r), HeightOf(r), bmp->Canvas()->Handle(), r.left, r.top, SRCCOPY);

  // Blur and corner radius are clamped to half the shorter side, and transparency is scaled to
  // 0..255, so 40 gives 102.
  const std::int32_t half = std::min(mask->Width() / 2, mask->Height() / 2);
  const std::int32_t b = std::clamp(blur, 0, half);
  const std::int32_t corner = std::clamp(radius, 0, half);
  const std::int32_t t = std::clamp(transparency, 0, 100) * 255 / 100;
  // Rings from the edge inward, each a little darker: white (the picture kept) outside, t inside.
  TCanvas* canvas = mask->Canvas();
  // With no pen, each RoundRect is only its brush fill.
  canvas->Pen()->SetStyle(TPenStyle::psClear);
  canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  // Each ring's grey steps from 255 toward `t`: t 102 and b 2 give a step of 51 and rings of 255,
  // 204 and 153, and the last fill below is 102, which equals `t`.
  const double step = (255.0 - t) / (b + 1);
  std::int32_t grey = 255;
  for (std::int32_t i = 0; i <= b; ++i) {
    canvas->Brush()->SetColor(RGBColor(grey, grey, grey));
    canvas->RoundRect(i, i, mask->Width() - i, mask->Height() - i, corner, corner);
    grey = (t + static_cast<std::int32_t>(std::lround((b - i) * step))) & 0xFF;
  }
  canvas->Brush()->SetColor(RGBColor(grey, grey, grey));
  // The centre uses `b` as its corner size, not `corner`.
  canvas->RoundRect(b, b, mask->Width() - b, mask->Height() - b, b, b);

  BlendToColorByMask(picture.get(), mask.get(), color);
  BitBlt(bmp->Canvas()->Handle(), r.left, r.top, WidthOf(r), HeightOf(r), picture->Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace kw
