// PaintGradient over TBitmap: rows for the vertical and horizontal modes, GradientFill on the
// bitmap's canvas for the four triangles.
#include "skin/core/sGradient.h"

#include "gui/Bitmap.h"
#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

TRIVERTEX Vertex(std::int32_t x, std::int32_t y, TColor color) {
  TsColorBytes bytes;
  ColorToPixelBytes(color, bytes);
  return {x, y, static_cast<COLOR16>(bytes.R << 8), static_cast<COLOR16>(bytes.G << 8),
          static_cast<COLOR16>(bytes.B << 8), 0};
}

// Four triangles meeting in the centre; vertex k takes step k's Color1 when there is one.
void PaintTriangles(TBitmap* bmp, const TRect& r, const TsGradArray& data) {
  TRIVERTEX v[5] = {
      Vertex(r.left, r.top, data[0].Color1),
      Vertex(r.left + WidthOf(r) / 2, r.top + HeightOf(r) / 2, 0),
      Vertex(r.right, r.top, 0),
      Vertex(r.right, r.bottom, 0),
      Vertex(r.left, r.bottom, 0),
  };
  for (size_t k = 1; k < 5; ++k) {
    const TRIVERTEX colour = data.size() > k ? Vertex(0, 0, data[k].Color1) : v[k - 1];
    v[k].Red = colour.Red, v[k].Green = colour.Green, v[k].Blue = colour.Blue, v[k].Alpha = 0;
  }
  GRADIENT_TRIANGLE triangles[4] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
  GradientFill(bmp->Canvas()->Handle(), v, 5, triangles, 4, GRADIENT_FILL_TRIANGLE);
}

}  // namespace

void PaintGradient(TBitmap* bmp, TRect r, const TsGradArray& data, std::int32_t offsetX, std::int32_t offsetY) {
  if (!bmp || data.empty()) return;
  if (data[0].Mode != 2) {
    PaintGradient(PixelRows(bmp), r, data, offsetX, offsetY);
    return;
  }
  r.right = std::min<std::int32_t>(r.right, bmp->Width());
  r.bottom = std::min<std::int32_t>(r.bottom, bmp->Height());
  r.left = std::max<std::int32_t>(r.left, 0);
  r.top = std::max<std::int32_t>(r.top, 0);
  if (r.right > r.left && r.bottom > r.top) PaintTriangles(bmp, r, data);
}

}  // namespace kw
