// Colour arithmetic of the skin: colours as pixel bytes, the gradients of skin sections
// (GRADIENTDATA and HOTGRADIENTDATA) parsed and painted, and the hue and saturation
// adjustments the skin manager applies to a whole skin.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "skin/core/sGraphUtils.h"

namespace kw {

// One step of a gradient: from Color1 to Color2 over Percent of the gradient's length. The
// first step's Mode gives the direction: 0 top to bottom, 1 left to right, 2 four triangles
// through the centre.
struct TsGradStep {
  TColor Color1 = 0;
  TColor Color2 = 0;
  std::uint8_t Percent = 0;
  std::int32_t Mode = 0;
  std::int32_t Reserved = 0;  // the fifth word of a step, not read
};
using TsGradArray = std::vector<TsGradStep>;

// A pixel's three bytes: blue first.
struct TsColorBytes {
  std::uint8_t B = 0, G = 0, R = 0;
};
void ColorToPixelBytes(TColor color, TsColorBytes& bytes);

// Five ";"-separated words per step: Color1, Color2, Percent, Mode and one unread word.
// Percent is clamped to 0..100. Raises EConvertError on a word that is not an integer.
void ParseGradient(std::string_view text, TsGradArray& data);

// Paints the gradient into R (clamped to the bitmap). Nothing for an empty gradient or an
// unknown mode. Every caller passes 0 for the offsets. Mode 2 needs a device context: over
// rows it paints nothing.
void PaintGradient(const TacPixelRows& bmp, TRect r, const TsGradArray& data, std::int32_t offsetX = 0,
                   std::int32_t offsetY = 0);

// The colour with its hue turned by Offset degrees; greys come back unchanged.
TColor ChangeColorHue(std::int32_t offset, TColor color);
// Amount percent toward grey (100 gives grey); a negative amount pushes away from grey.
TColor ChangeColorSaturation(TColor color, std::int32_t amount);

}  // namespace kw

#if defined(_WIN32)
namespace kw {

void PaintGradient(TBitmap* bmp, TRect r, const TsGradArray& data, std::int32_t offsetX = 0,
                   std::int32_t offsetY = 0);

}  // namespace kw
#endif
