// The skin's pixel layer over a full-screen 24-bit picture (1920 x 1080, stored bottom-up as a
// DIB): a blend of two pictures, a blend of a rectangle at an offset, mixing with a colour,
// key-colour copies (plain and over a parent picture) and gradients in both row modes.
// Prints one line per measure with the fastest and the mean of its runs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Timing.h"
#include "skin/core/sGradient.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sMaskPixels.h"
#include "skin/core/sVclUtils.h"

namespace {

using namespace kw;

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Runs = 20;

// A DIB-like picture: rows padded to four bytes, row 0 at the highest address.
struct Picture {
  std::vector<std::uint8_t> bytes;
  TacPixelRows rows;

  explicit Picture(std::uint8_t seed) {
    const int rowBytes = (Width * 3 + 3) / 4 * 4;
    bytes.resize(static_cast<size_t>(rowBytes) * Height);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
    rows = {&bytes[static_cast<size_t>(rowBytes) * (Height - 1)], -rowBytes, Width, Height, 3};
  }
};

template <class F>
void Measure(const char* What, F&& Work) {
  bench::Report(What, bench::MeasureRuns(Runs, Work));
}

}  // namespace

int main() {
  Picture dst(1), src(2), parent(3);
  // Every 8th pixel of the source carries the key colour.
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; x += 8) {
      std::uint8_t* p = src.rows.At(x, y);
      p[0] = 0xFF, p[1] = 0x00, p[2] = 0xFF;
    }
  const TRect whole = MakeRect(0, 0, Width, Height);
  const TRect inclusive = MakeRect(0, 0, Width - 1, Height - 1);

  std::printf("1920 x 1080, 24-bit, %d runs each\n", Runs);
  Measure("BlendBitmaps (full screen, alpha 100)", [&] { BlendBitmaps(dst.rows, src.rows, 100); });
  Measure("BlendBitmapFast (full screen, alpha 100)", [&] { BlendBitmapFast(dst.rows, src.rows, 100, TPoint{0, 0}, whole); });
  Measure("BlendBitmapFast (1000 x 600 at an offset)",
          [&] { BlendBitmapFast(dst.rows, src.rows, 60, TPoint{700, 300}, MakeRect(100, 100, 1100, 700)); });
  Measure("BlendColorRect (full screen, 40 %)", [&] { BlendColorRect(dst.rows, whole, 40, 0x336699); });
  Measure("BlendBitmapRect (full screen, K 0.3, key)", [&] { BlendBitmapRect(dst.rows, 0, 0, src.rows, inclusive, 0.3, 0xFF00FF); });
  Measure("CopyTransparent24 (full screen, key)", [&] { CopyTransparent24(dst.rows, src.rows, 0, 0, 0xFF00FF); });
  Measure("CopyTransparentRect (full screen, parent)",
          [&] { CopyTransparentRect(dst.rows, src.rows, 0, 0, inclusive, 0xFF00FF, &parent.rows, 0, 0); });
  // The masked copies that fill a skinned page: plain, by the alpha rule (the alpha rows lie in
  // the picture's lower half) and keeping the destination under key pixels.
  const TRect upper = MakeRect(0, 0, Width, Height / 2);
  Measure("CopyMaskPixels (half screen, plain)", [&] { CopyMaskPixels(dst.rows, upper, src.rows, upper, {}, {}); });
  Measure("CopyMaskPixels (half screen, alpha)",
          [&] { CopyMaskPixels(dst.rows, upper, src.rows, upper, {true, Height / 2, 0}, {}); });
  TacKeyRule keep;
  keep.Do = TacKeyRule::Keep;
  Measure("CopyMaskPixels (half screen, key kept)",
          [&] { CopyMaskPixels(dst.rows, upper, src.rows, upper, {}, keep); });
  TsGradArray vertical, horizontal;
  ParseGradient("16777215;8421504;50;0;0;8421504;0;50;0;0", vertical);
  ParseGradient("16777215;8421504;50;1;0;8421504;0;50;1;0", horizontal);
  Measure("PaintGradient vertical (2 steps)", [&] { PaintGradient(dst.rows, whole, vertical); });
  Measure("PaintGradient horizontal (2 steps)", [&] { PaintGradient(dst.rows, whole, horizontal); });
  return 0;
}
