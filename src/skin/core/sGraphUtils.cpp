#include "skin/core/sGraphUtils.h"

#include <cmath>

namespace kw {

TacFast24 Fast24;
TacFastSum24 FastSum24;

TColor MixColors(TColor color1, TColor color2, double k) {
  TColor result = color1 & static_cast<TColor>(0xFF000000u);
  for (int shift = 0; shift < 24; shift += 8) {
    const int c1 = (color1 >> shift) & 0xFF, c2 = (color2 >> shift) & 0xFF;
    const long mixed = std::lround((c1 - c2) * k + c2);
    result |= static_cast<TColor>((mixed < 0 ? 0 : mixed > 255 ? 255 : mixed) << shift);
  }
  return result;
}

}  // namespace kw
