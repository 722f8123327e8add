// Pixel readers the skin tests share: a bitmap's pixel as a colour value, the skin's own cells
// in its master bitmap, colours compared channel by channel.
#pragma once

#include <cstdlib>

#include "gui/Bitmap.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sSkinManager.h"

namespace kwtest {

inline kw::TColor PixelAt(kw::TBitmap* bmp, int x, int y) {
  kw::TacFast24 pixels;
  pixels.Attach(bmp);
  return pixels.Pixel(x, y);
}

// The colour value of a pixel of a skin image's cell `state`, where the image's alpha half (if
// any) keeps it whole, as the skin draws it.
inline kw::TColor CellPixel(kw::TsSkinManager* manager, int maskIndex, int state, int x, int y) {
  const kw::TsMaskData& mask = manager->Masks.at(maskIndex);
  const int cellWidth = (mask.R.right - mask.R.left) / mask.ImageCount;
  kw::TBitmap* image = mask.Bmp ? mask.Bmp.get() : manager->MasterBitmap();
  return PixelAt(image, mask.R.left + state * cellWidth + x, mask.R.top + y);
}

inline int Channel(kw::TColor c, int shift) { return static_cast<int>(c >> shift & 0xFF); }
// Every channel within `tolerance` of the other colour's.
inline bool Near(kw::TColor a, kw::TColor b, int tolerance = 2) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}

}  // namespace kwtest
