/*
 * Turns the ";"-separated gradient text of a skin section into steps and paints them straight into
 * pixel rows; it also turns a colour's hue or moves it toward or away from grey. ParseGradient
 * fills the step array that PaintGradient later reads. The first step's Mode picks the vertical or
 * horizontal painter. Both painters walk the steps in order, each starting where the previous one
 * ended. TChannelRamp supplies each step's colour run as floating channel values in blue, green,
 * red pixel order, advanced once per painted row or column.
 */
#include "skin/core/sGradient.h"

#include <algorithm>
#include <cmath>

#include "base/TextUtils.h"
#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

constexpr int kWordsPerStep = 5;

// A colour value keeps red in its low byte, green in the next and blue in the third; each of these
// drops the top byte.
std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c); }
std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

// Running channel values of one interpolation, blue first as in a pixel.
struct TChannelRamp {
  double value[3];
  double step[3];

  // The step is the channel difference divided by `steps`, so after `steps` calls to Advance the
  // value equals `to`'s channel: 0 to 255 over 5 steps moves 51 each time. Both callers pass at
  // least 1.
  TChannelRamp(TColor from, TColor to, int steps) {
    TsColorBytes a, b;
    ColorToPixelBytes(from, a);
    ColorToPixelBytes(to, b);
    const double n = steps;
    value[0] = a.B, value[1] = a.G, value[2] = a.R;
    step[0] = (b.B - a.B) / n, step[1] = (b.G - a.G) / n, step[2] = (b.R - a.R) / n;
  }
  void Put(std::uint8_t* pixel) const {
    for (int c = 0; c < 3; ++c) pixel[c] = RoundToByte(value[c]);
  }
  void Advance() {
    for (int c = 0; c < 3; ++c) value[c] += step[c];
  }
};

// Steps from top to bottom; each step's last row is painted again by the next.
void PaintVertical(const TacPixelRows& bmp, const TRect& r, const TsGradArray& data, std::int32_t offsetY) {
  // Painted rows run from r.top to lastRow inclusive. offsetY moves the first step's start and is
  // added to the height each Percent is taken of; rows it pushes above r.top are computed but
  // skipped.
  const int lastRow = r.bottom - 1;
  const int columns = r.right - r.left;
  int start = r.top + offsetY;
  for (size_t i = 0; i < data.size() && start <= lastRow; ++i) {
    const TsGradStep& step = data[i];
    // Integer arithmetic: in a 100-row rect at row 0 with no offset and two 50% steps, the first
    // ends at row 50 and the second at row 99, so row 50 is painted by both and keeps the second's
    // colour.
    int end = start + (HeightOf(r) + offsetY) * step.Percent / 100;
    // The last step runs to the bottom so rounding in the percentages leaves no rows unpainted;
    // earlier steps are cut at the bottom.
    end = i + 1 == data.size() ? lastRow : std::min(end, lastRow);
    // A step covering fewer than two rows paints nothing, yet start still moves to its end.
    if (end - start >= 1) {
      TChannelRamp ramp(step.Color1, step.Color2, end - start);
      for (int y = start; y <= end; ++y, ramp.Advance()) {
        if (y < r.top) continue;
        std::uint8_t colour[3];
        ramp.Put(colour);
        std::uint8_t* pixel = bmp.At(r.left, y);
        for (int x = 0; x < columns; ++x, pixel += bmp.PixelBytes) pixel[0] = colour[0], pixel[1] = colour[1], pixel[2] = colour[2];
      }
    }
    start = end;
  }
}

// Steps from left to right; one row is computed and copied to the others.
void PaintHorizontal(const TacPixelRows& bmp, const TRect& r, const TsGradArray& data) {
  const int lastColumn = r.right - 1;
  // Only the rect's first row is filled step by step, in absolute columns from r.left; the loop at
  // the end copies its span to every later row.
  std::uint8_t* first = bmp.Row(r.top);
  int start = r.left;
  for (size_t i = 0; i < data.size() && start <= lastColumn; ++i) {
    const TsGradStep& step = data[i];
    // Percent is taken of the rect width and rounded to the nearest column: 25% of 10 columns is
    // 2.5, which rounds to 3.
    int end = static_cast<int>(std::lround(step.Percent * WidthOf(r) / 100.0 + start));
    end = i + 1 == data.size() ? lastColumn : std::min(end, lastColumn);
    if (end - start > 0) {
      TChannelRamp ramp(step.Color1, step.Color2, end - start);
      for (int x = start; x <= end; ++x, ramp.Advance()) ramp.Put(first + x * bmp.PixelBytes);
    }
    start = end;
  }
  const size_t bytes = static_cast<size_t>(r.right - r.left) * bmp.PixelBytes;
  for (int y = r.top + 1; y < r.bottom; ++y) std::copy_n(first + r.left * bmp.PixelBytes, bytes, bmp.At(r.left, y));
}

}  // namespace

void ColorToPixelBytes(TColor color, TsColorBytes& bytes) {
  bytes.B = BlueOf(color);
  bytes.G = GreenOf(color);
  bytes.R = RedOf(color);
}

void ParseGradient(std::string_view text, TsGradArray& data) {
  data.clear();
  if (text.empty()) return;
  // Integer division drops a trailing incomplete step: 11 words give 2 steps, and fewer than 5
  // give none.
  const int steps = CountWords(text, ";") / kWordsPerStep;
  data.resize(steps);
  for (int i = 0; i < steps; ++i) {
    // word(n) reads word 5i + n, so step i reads words 5i + 1 to 5i + 4 and its fifth word is
    // never read.
    auto word = [&](int n) { return StrToInt(NthWord(kWordsPerStep * i + n, text, ";")); };
    TsGradStep& step = data[i];
    step.Color1 = word(1);
    step.Color2 = word(2);
    // The clamp comes before the narrowing, so 250 becomes 100 instead of wrapping.
    step.Percent = static_cast<std::uint8_t>(std::clamp(word(3), 0, 100));
    step.Mode = word(4);
  }
}

void PaintGradient(const TacPixelRows& bmp, TRect r, const TsGradArray& data, std::int32_t offsetX,
                   std::int32_t offsetY) {
  // Right and bottom are exclusive, so they are cut to the bitmap's width and height; a rect
  // wholly outside ends with right <= left or bottom <= top and returns below.
  r.right = std::min<std::int32_t>(r.right, bmp.Width);
  r.bottom = std::min<std::int32_t>(r.bottom, bmp.Height);
  r.left = std::max<std::int32_t>(r.left, 0);
  r.top = std::max<std::int32_t>(r.top, 0);
  if (data.empty() || bmp.Empty() || r.right <= r.left || r.bottom <= r.top) return;
  // Only the first step's Mode is read; the modes of later steps have no effect.
  switch (data[0].Mode) {
    case 0: PaintVertical(bmp, r, data, offsetY); break;
    case 1: PaintHorizontal(bmp, r, data); break;
    default: break;  // mode 2 needs a device context; other modes paint nothing
  }
}

TColor ChangeColorHue(std::int32_t offset, TColor color) {
  // The top byte of ColorToRGB's result is cleared; a grey input returns this value, not `color`
  // as given.
  const TColor c = static_cast<TColor>(ColorToRGB(color) & 0xFFFFFF);
  const double r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
  const double v = std::max({r, g, b});
  const double delta = v - std::min({r, g, b});
  const double s = v == 0 ? 0 : delta / v;
  if (s == 0) return c;
  // Hue in degrees measured from the largest channel: (255, 128, 0) has v = r and delta 255,
  // giving 60 * 128 / 255, about 30.
  double h = v == r ? 60 * (g - b) / delta : v == g ? 120 + 60 * (b - r) / delta : 240 + 60 * (r - g) / delta;
  if (h < 0) h += 360;
  // A negative offset turns the hue the other way round the circle.
  std::int64_t turned = std::llround(offset + h) % 360;
  // The C++ remainder keeps the sign of the sum, so -30 % 360 is -30, which becomes 330 here.
  if (turned < 0) turned += 360;
  const double sector = turned / 60.0;
  // i is the 60-degree sector 0..5 and f the fraction inside it; with s and v unchanged, pure red
  // turned by 120 gives sector 2 and f 0, so p = t = 0 and the result is (0, 255, 0).
  const int i = static_cast<int>(sector);
  const double f = sector - i;
  auto clamp = [](double x) { return std::clamp(x, 0.0, 255.0); };
  const double p = clamp((1 - s) * v), q = clamp((1 - s * f) * v), t = clamp((1 - (1 - f) * s) * v);
  double rgb[3];
  switch (i) {
    case 0: rgb[0] = v, rgb[1] = t, rgb[2] = p; break;
    case 1: rgb[0] = q, rgb[1] = v, rgb[2] = p; break;
    case 2: rgb[0] = p, rgb[1] = v, rgb[2] = t; break;
    case 3: rgb[0] = p, rgb[1] = q, rgb[2] = v; break;
    case 4: rgb[0] = t, rgb[1] = p, rgb[2] = v; break;
    default: rgb[0] = v, rgb[1] = p, rgb[2] = q; break;
  }
  return RGBColor(RoundToByte(rgb[0]), RoundToByte(rgb[1]), RoundToByte(rgb[2]));
}

TColor ChangeColorSaturation(TColor color, std::int32_t amount) {
  if (amount == 0) return color;
  const double channels[3] = {double(RedOf(color)), double(GreenOf(color)), double(BlueOf(color))};
  const double mean = (channels[0] + channels[1] + channels[2]) / 3.0;
  std::uint8_t out[3];
  // Each channel moves `amount` percent of its distance to the channel mean: (200, 100, 0) with 50
  // has mean 100 and becomes (150, 100, 50).
  for (int i = 0; i < 3; ++i) out[i] = RoundToByte(amount * (mean - channels[i]) / 100 + channels[i]);
  return RGBColor(out[0], out[1], out[2]);
}

}  // namespace kw
