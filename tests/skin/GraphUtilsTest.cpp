// The pixel layer over rows, on pictures stored top-down and bottom-up (a DIB's negative
// stride): blends checked pixel by pixel, key colours, and clipping at every edge.
#include "skin/core/sGraphUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "skin/core/sVclUtils.h"
#include "skin/PixelPicture.h"

namespace kw {
namespace {

using test::PixelPicture;

// The magenta key colour marks see-through source pixels in the copy and blend tests below.
constexpr TColor kKey = 0xFF00FF;

// The byte of c at the given shift: 0 reads red and 16 reads blue, as RGBColor packs them.
std::uint8_t Channel(TColor c, int shift) { return static_cast<std::uint8_t>(c >> shift); }

class PixelLayer : public ::testing::TestWithParam<bool> {
 protected:
  // pixelBytes 3 makes a 24-bit picture and 4 a 32-bit one; fill is the colour of every pixel.
  PixelPicture Picture(int w, int h, TColor fill = 0, int pixelBytes = 3) {
    return PixelPicture(w, h, GetParam(), fill, pixelBytes);
  }
};

INSTANTIATE_TEST_SUITE_P(Rows, PixelLayer, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BottomUp" : "TopDown"; });

// A 3 by 2 24-bit picture is accepted; a picture of one row is refused and leaves Width at 0, and
// a 32-bit one is refused as well.
TEST_P(PixelLayer, Fast24ReadsColoursAndRefusesTinyBitmaps) {
  auto p = Picture(3, 2);
  p.Set(2, 1, 0x123456);
  TacFast24 f;
  ASSERT_TRUE(f.Attach(p.Rows()));
  EXPECT_EQ(f.Pixel(2, 1), 0x123456);
  EXPECT_EQ(f.Pixel(0, 0), 0);
  auto thin = Picture(5, 1);
  EXPECT_FALSE(f.Attach(thin.Rows()));
  EXPECT_EQ(f.Width, 0);
  auto wide32 = Picture(4, 4, 0, 4);
  EXPECT_FALSE(f.Attach(wide32.Rows()));
}

TEST_P(PixelLayer, BlendWeighsTheDestinationByAlpha) {
  struct Case {
    std::uint8_t Alpha, Src, Dst, Result;
  };
  // The destination's weight is Alpha and the source's 255 - Alpha, with 127 added before the
  // shift: alpha 255 over 200 gives (200 * 255 + 127) >> 8 = 199.
  const Case cases[] = {
      {0, 255, 0, 254},  // (s * 255 + 127) >> 8: not an exact copy
      {0, 1, 0, 1},
      {255, 0, 200, 199},
      {128, 200, 100, 149},  // (200 * 127 + 100 * 128 + 127) >> 8
  };
  for (const Case& c : cases) {
    auto dst = Picture(3, 2, RGBColor(c.Dst, c.Dst, c.Dst));
    auto src = Picture(3, 2, RGBColor(c.Src, c.Src, c.Src));
    BlendBitmaps(dst.Rows(), src.Rows(), c.Alpha);
    EXPECT_EQ(dst.Get(1, 1), RGBColor(c.Result, c.Result, c.Result)) << int(c.Alpha) << " " << int(c.Src);
    EXPECT_TRUE(dst.PaddingIntact());
  }
}

// Each mismatch, in width or in height and with either picture as destination, leaves the
// destination as it was; equal sizes blend, and 1 by 1 pictures do not.
TEST_P(PixelLayer, BlendBitmapsNeedsTwoPicturesOfOneSizeOfAtLeastTwoByTwo) {
  auto dst = Picture(3, 4, 0x404040);
  for (auto other : {Picture(5, 2, 0xFFFFFF), Picture(3, 5, 0xFFFFFF), Picture(2, 4, 0xFFFFFF)}) {
    BlendBitmaps(dst.Rows(), other.Rows(), 0);
    EXPECT_EQ(dst.Get(1, 1), 0x404040) << "another size: nothing is blended";
    BlendBitmaps(other.Rows(), dst.Rows(), 0);
    EXPECT_EQ(other.Get(1, 1), 0xFFFFFF);
  }
  auto same = Picture(3, 4, 0xFFFFFF);
  BlendBitmaps(dst.Rows(), same.Rows(), 0);
  EXPECT_EQ(dst.Get(2, 3), 0xFEFEFE);
  EXPECT_TRUE(dst.PaddingIntact());
  auto one = Picture(1, 1, 0x404040), oneSrc = Picture(1, 1, 0xFFFFFF);
  BlendBitmaps(one.Rows(), oneSrc.Rows(), 0);
  EXPECT_EQ(one.Get(0, 0), 0x404040);
}

TEST_P(PixelLayer, BlendColorRectMixesAnInclusiveRectangle) {
  auto p = Picture(7, 7, 0x000000);
  // Percent 0 gives the new colour fully; the rectangle's right and bottom are inclusive, so
  // columns and rows 2 to 5 change and nothing else.
  BlendColorRect(p.Rows(), MakeRect(2, 2, 5, 5), 0, 0xFFFFFF);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
      EXPECT_EQ(p.Get(x, y), inside ? 0xFFFFFF : 0) << x << "," << y;
    }
  // The whole bitmap's rectangle covers every pixel.
  auto all = Picture(5, 4, 0x000000);
  // Right 5 and bottom 4 lie one past the bitmap for an inclusive rectangle; they are cut to it
  // and every pixel still changes.
  BlendColorRect(all.Rows(), MakeRect(0, 0, 5, 4), 0, 0x0000FF);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(all.Get(x, y), 0x0000FF);
  EXPECT_TRUE(all.PaddingIntact());
}

TEST_P(PixelLayer, BlendColorRectPercentages) {
  struct Case {
    std::uint8_t Percent;
    TColor Result;
  };
  // The pixel (200, 100, 0) mixed with (0, 0, 255): percent is the pixel's share.
  const Case cases[] = {
      {100, RGBColor(200, 100, 0)},
      {0, RGBColor(0, 0, 255)},
      {50, RGBColor(100, 50, 128)},  // 127.5 rounds up
      {150, RGBColor(200, 100, 0)},  // above 100 counts as 100
  };
  for (const Case& c : cases) {
    auto p = Picture(3, 3, RGBColor(200, 100, 0));
    BlendColorRect(p.Rows(), MakeRect(0, 0, 3, 3), c.Percent, RGBColor(0, 0, 255));
    EXPECT_EQ(p.Get(1, 1), c.Result) << int(c.Percent);
  }
}

// K is the destination's share: 0.5 gives 200 * 0.5 + 100 * 0.5 = 150 red, 2.0 gives 200 * -1 +
// 100 * 2 = 0 red and 50 * -1 + 200 = 150 blue, and -1.0 gives 400 - 100 = 300 red, clamped to
// 255. The key pixel keeps the destination unless the key's top byte is 255.
TEST_P(PixelLayer, BlendBitmapRectSharesByKAndSkipsTheKey) {
  struct Case {
    double K;
    TColor TransColor;
    TColor Plain, Keyed;  // results over a destination of (100, 100, 100)
  };
  // Source: (200, 0, 50) at (0, 0), the key colour at (1, 0).
  const Case cases[] = {
      {0.0, kKey, RGBColor(200, 0, 50), 0x646464},
      {1.0, kKey, 0x646464, 0x646464},
      {0.5, kKey, RGBColor(150, 50, 75), 0x646464},
      {0.0, static_cast<TColor>(0xFFFF00FF), RGBColor(200, 0, 50), kKey},  // top byte 255: no key
      {2.0, kKey, RGBColor(0, 200, 150), 0x646464},                         // clamped to 0..255
      {-1.0, kKey, RGBColor(255, 0, 0), 0x646464},
  };
  for (const Case& c : cases) {
    auto dst = Picture(3, 2, 0x646464);
    auto src = Picture(2, 2, 0);
    src.Set(0, 0, RGBColor(200, 0, 50));
    src.Set(1, 0, kKey);
    // Destination origin (0, 0); the inclusive rectangle covers source columns 0 and 1 of row 0
    // only.
    BlendBitmapRect(dst.Rows(), 0, 0, src.Rows(), MakeRect(0, 0, 1, 0), c.K, c.TransColor);
    EXPECT_EQ(dst.Get(0, 0), c.Plain) << c.K;
    EXPECT_EQ(dst.Get(1, 0), c.Keyed) << c.K;
    EXPECT_EQ(dst.Get(0, 1), 0x646464);  // outside the inclusive rectangle
  }
}

TEST_P(PixelLayer, BlendBitmapRectNegativeOriginShiftsTheDestination) {
  auto dst = Picture(6, 6, 0);
  auto src = Picture(3, 3, 0x0000FF);
  src.Set(0, 0, 0x00FF00);
  // Rows and columns -2 and -1 do not exist: the source's (0, 0) lands two further on.
  BlendBitmapRect(dst.Rows(), 1, 1, src.Rows(), MakeRect(-2, -2, 1, 1), 0, kKey);
  // Source (0, 0) lands at 1 + 2 = 3 and source (1, 1) at 4; (2, 2) lies before the shifted
  // origin, and (5, 5) would need source (2, 2), past the inclusive right and bottom of 1.
  EXPECT_EQ(dst.Get(3, 3), 0x00FF00);
  EXPECT_EQ(dst.Get(4, 4), 0x0000FF);
  EXPECT_EQ(dst.Get(2, 2), 0);
  EXPECT_EQ(dst.Get(5, 5), 0);
}

TEST_P(PixelLayer, BlendBitmapFastMovesTheDestinationForANegativeSourceOrigin) {
  auto dst = Picture(10, 4, 0);
  auto src = Picture(4, 4, 0xFFFFFF);
  src.Set(0, 0, 0x0000FF);
  BlendBitmapFast(dst.Rows(), src.Rows(), 0, TPoint{5, 0}, MakeRect(-3, 0, 4, 4));
  // Source column 0 at 5 - 3 = 2, four columns wide.
  EXPECT_EQ(dst.Get(2, 0), RGBColor(254, 0, 0));
  EXPECT_EQ(dst.Get(5, 1), 0xFEFEFE);
  EXPECT_EQ(dst.Get(1, 0), 0);
  EXPECT_EQ(dst.Get(6, 0), 0);
  // Moved past the left edge: clipped again, the source advancing by as much.
  auto left = Picture(10, 4, 0);
  // Source column 0 would land at 1 - 3 = -2, so source columns 0 and 1 are dropped, destination
  // column 0 takes source column 2, and only columns 0 and 1 change.
  BlendBitmapFast(left.Rows(), src.Rows(), 0, TPoint{1, 0}, MakeRect(-3, 0, 4, 4));
  EXPECT_EQ(left.Get(0, 1), 0xFEFEFE);
  EXPECT_EQ(left.Get(2, 1), 0);
  EXPECT_TRUE(left.PaddingIntact());
}

TEST_P(PixelLayer, BlendBitmapFastClipsAtEveryEdge) {
  // Source pixel (sx, sy) is (sx * 10, sy * 10, 7): each landing place is recognisable.
  auto src = Picture(6, 5, 0);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) src.Set(x, y, RGBColor(x * 10, y * 10, 7));
  // px from -8 to 10 and py from -7 to 9 move the 4 by 3 block from wholly left of and above the 7
  // by 6 destination, through every partial overlap, to wholly right of and below it.
  for (int px = -8; px <= 10; ++px)
    for (int py = -7; py <= 9; ++py) {
      auto dst = Picture(7, 6, 0);
      BlendBitmapFast(dst.Rows(), src.Rows(), 0, TPoint{px, py}, MakeRect(1, 1, 5, 4));
      ASSERT_TRUE(dst.PaddingIntact()) << px << "," << py;
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
          // The rectangle's origin (1, 1) lands on (px, py), so destination (x, y) shows source (x
          // - px + 1, y - py + 1) when that lies in columns 1 to 4 and rows 1 to 3.
          const int sx = x - px + 1, sy = y - py + 1;
          const bool covered = sx >= 1 && sx < 5 && sy >= 1 && sy < 4;
          // Over black at alpha 0 a channel s becomes (s * 255 + 127) >> 8, written here as s *
          // 255 / 256 plus one when the remainder is at least 129: s = 30 gives 7650, 29 remainder
          // 226, so 30.
          const TColor expected = covered ? RGBColor(sx * 10 * 255 / 256 + (sx * 10 * 255 % 256 >= 129), 0, 0) : 0;
          ASSERT_EQ(Channel(dst.Get(x, y), 0), Channel(expected, 0)) << px << "," << py << " at " << x << "," << y;
          // Blue 7 gives 1785 / 256 = 6 remainder 249, so 7 on every covered pixel and 0
          // elsewhere.
          ASSERT_EQ(Channel(dst.Get(x, y), 16), covered ? 7 * 255 / 256 + 1 : 0);
        }
    }
}

TEST_P(PixelLayer, BlendToColorByMask) {
  auto p = Picture(3, 2, RGBColor(200, 100, 0));
  auto mask = Picture(3, 2, 0xFFFFFF);
  mask.Set(0, 0, 0);
  mask.Set(1, 0, 0x808080);
  // A mask channel m weighs pixel c against colour k as ((c - k) * m + k * 256) >> 8: for blue, m
  // = 128 gives (0 - 255) * 128 + 255 * 256 = 32640, shifted to 127, and white's 255 gives red 200
  // * 255 >> 8 = 199.
  BlendToColorByMask(p.Rows(), mask.Rows(), RGBColor(0, 0, 255));
  EXPECT_EQ(p.Get(0, 0), RGBColor(0, 0, 255));               // black: the colour
  EXPECT_EQ(p.Get(1, 0), RGBColor(100, 50, 127));            // ((c - k) * 128 + k * 256) >> 8
  EXPECT_EQ(p.Get(2, 0), RGBColor(199, 99, 0));              // white: almost unchanged
  EXPECT_TRUE(p.PaddingIntact());
  // A mask of another size mixes nothing.
  for (auto other : {Picture(5, 1, 0), Picture(3, 3, 0), Picture(2, 2, 0)}) {
    // Wider, taller and smaller masks each leave the pixel as the first mix left it.
    BlendToColorByMask(p.Rows(), other.Rows(), 0x00FF00);
    EXPECT_EQ(p.Get(2, 0), RGBColor(199, 99, 0));
  }
}

TEST_P(PixelLayer, BlendIntoBitmap32WorksOverTheCommonSize) {
  auto dst = Picture(4, 3, 0, 4);
  auto a = Picture(3, 3, RGBColor(200, 0, 100));
  auto b = Picture(4, 2, RGBColor(0, 200, 100));
  // Only the common size, 3 by 2, is written; Alpha 64 is A's share of 256, so red 200 * 64 / 256
  // = 50 and green 200 * 192 / 256 = 150.
  BlendIntoBitmap32(dst.Rows(), a.Rows(), b.Rows(), nullptr, 64);
  EXPECT_EQ(dst.Get(2, 1), RGBColor(50, 150, 100));  // a * 64/256 + b * 192/256
  EXPECT_EQ(dst.At(2, 1)[3], 0x77);                   // the fourth byte is not written
  EXPECT_EQ(dst.Get(3, 1), 0);                        // beyond A's width
  EXPECT_EQ(dst.Get(0, 2), 0);                        // beyond B's height
  auto mask = Picture(4, 3, RGBColor(255, 0, 128));
  const TacPixelRows maskRows = mask.Rows();
  // Each mask channel stands for Alpha in its own channel: red 255 gives 200 * 255 / 256 = 199,
  // green 0 takes all of B's 200, blue 128 mixes 100 with 100.
  BlendIntoBitmap32(dst.Rows(), a.Rows(), b.Rows(), &maskRows, 0);
  EXPECT_EQ(dst.Get(0, 0), RGBColor(199, 200, 100));  // the mask's channel in place of Alpha
  EXPECT_TRUE(dst.PaddingIntact());
}

TEST_P(PixelLayer, CopyTransparent24SkipsTheKeyAndClips) {
  auto src = Picture(3, 3, 0x00FF00);
  src.Set(1, 1, kKey);
  auto dst = Picture(4, 4, 0x0000FF);
  // At origin (2, -1), source row 0 falls above the destination and source column 2 would land at
  // x 4, past the right edge, so only columns 0 and 1 of source rows 1 and 2 are copied.
  CopyTransparent24(dst.Rows(), src.Rows(), 2, -1, kKey);
  // Source row 0 lies above the destination; row 1 lands on row 0.
  EXPECT_EQ(dst.Get(2, 0), 0x00FF00);
  EXPECT_EQ(dst.Get(3, 0), 0x0000FF);  // the key pixel keeps the old one
  EXPECT_EQ(dst.Get(3, 1), 0x00FF00);
  EXPECT_EQ(dst.Get(1, 0), 0x0000FF);
  EXPECT_TRUE(dst.PaddingIntact());
}

TEST_P(PixelLayer, CopyTransparentRectPlainAndOverTheParent) {
  auto src = Picture(4, 2, 0x00FF00);
  src.Set(1, 0, kKey);
  src.Set(3, 0, kKey);
  auto parent = Picture(5, 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) parent.Set(x, y, RGBColor(x, y, 9));

  auto plain = Picture(5, 3, 0x0000FF);
  // The inclusive rectangle covers source row 0, columns 0 to 3, placed at (1, 1); the key pixels
  // at source columns 1 and 3 leave destination columns 2 and 4 as they were.
  CopyRectSkipColor(plain.Rows(), src.Rows(), 1, 1, MakeRect(0, 0, 3, 0), kKey);
  EXPECT_EQ(plain.Get(1, 1), 0x00FF00);
  EXPECT_EQ(plain.Get(2, 1), 0x0000FF);
  EXPECT_EQ(plain.Get(4, 1), 0x0000FF);
  EXPECT_EQ(plain.Get(1, 2), 0x0000FF);  // row 1 of the source is outside the inclusive rectangle

  auto over = Picture(5, 3, 0x0000FF);
  const TacPixelRows parentRows = parent.Rows();
  // Key pixels take the parent's pixel at the target shifted by (1, 0), so target (2, 1) reads
  // parent (3, 1).
  CopyTransparentRect(over.Rows(), src.Rows(), 1, 1, MakeRect(0, 0, 3, 0), kKey, &parentRows, 1, 0);
  EXPECT_EQ(over.Get(2, 1), RGBColor(3, 1, 9));  // the parent at the target plus its offset
  // Target column 4 plus 1 lies past the parent: the row ends there.
  EXPECT_EQ(over.Get(4, 1), 0x0000FF);

  // A negative origin is cut to 0 without moving the destination.
  auto cut = Picture(5, 3, 0x0000FF);
  // Source (0, 0) still lands on (0, 0), and with an inclusive right and bottom of 0 only that
  // pixel is copied.
  CopyTransparentRect(cut.Rows(), src.Rows(), 0, 0, MakeRect(-2, -1, 0, 0), kKey, nullptr, 0, 0);
  EXPECT_EQ(cut.Get(0, 0), 0x00FF00);
  EXPECT_EQ(cut.Get(1, 0), 0x0000FF);
}

TEST_P(PixelLayer, CopyTransparentRectEndsARowAtTheParentsRightEdge) {
  auto src = Picture(6, 2, kKey);
  src.Set(4, 0, 0x00FF00);
  auto parent = Picture(3, 2, 0x111111);
  auto dst = Picture(6, 2, 0x0000FF);
  const TacPixelRows parentRows = parent.Rows();
  // Target columns 0 to 2 lie inside the 3-wide parent and take its 0x111111; the key pixel at
  // column 3 ends the row, so source column 4's green is never copied.
  CopyTransparentRect(dst.Rows(), src.Rows(), 0, 0, MakeRect(0, 0, 5, 0), kKey, &parentRows, 0, 0);
  EXPECT_EQ(dst.Get(2, 0), 0x111111);
  EXPECT_EQ(dst.Get(3, 0), 0x0000FF);  // the first key pixel past the parent ends the row
  EXPECT_EQ(dst.Get(5, 0), 0x0000FF);
  EXPECT_EQ(dst.Get(4, 0), 0x0000FF);
}

TEST_P(PixelLayer, Grayscale) {
  auto p = Picture(3, 2, RGBColor(10, 20, 31));
  p.Set(1, 1, kKey);
  // Each pixel becomes the integer mean of its three channels, except pixels equal to the key.
  GrayscaleExceptColor(p.Rows(), kKey);
  EXPECT_EQ(p.Get(0, 0), 0x141414);  // 61 div 3 = 20
  EXPECT_EQ(p.Get(1, 1), kKey);
  GrayscaleBitmap(p.Rows());
  // Without a key, magenta turns grey too: (255 + 0 + 255) / 3 = 170, 0xAA.
  EXPECT_EQ(p.Get(1, 1), 0xAAAAAA);
}

TEST_P(PixelLayer, NoRoutineWritesOutsideItsBitmap) {
  auto src = Picture(5, 4, 0x336699);
  src.Set(2, 2, kKey);
  auto parent = Picture(5, 5, 0x999999);
  const TacPixelRows parentRows = parent.Rows();
  using Routine = std::function<void(const TacPixelRows&, int, int, const TRect&)>;
  // Each routine gets the same origin and rectangle, and the parent copy also gets x and -y as
  // parent offsets.
  const std::pair<const char*, Routine> routines[] = {
      {"BlendColorRect", [&](auto& d, int, int, auto& r) { BlendColorRect(d, r, 40, 0xFF); }},
      {"BlendBitmapRect", [&](auto& d, int x, int y, auto& r) { BlendBitmapRect(d, x, y, src.Rows(), r, 0.3, kKey); }},
      {"BlendBitmapFast", [&](auto& d, int x, int y, auto& r) { BlendBitmapFast(d, src.Rows(), 9, TPoint{x, y}, r); }},
      {"CopyTransparent24", [&](auto& d, int x, int y, auto&) { CopyTransparent24(d, src.Rows(), x, y, kKey); }},
      {"CopyRectSkipColor", [&](auto& d, int x, int y, auto& r) { CopyRectSkipColor(d, src.Rows(), x, y, r, kKey); }},
      {"CopyTransparentRect",
       [&](auto& d, int x, int y, auto& r) { CopyTransparentRect(d, src.Rows(), x, y, r, kKey, &parentRows, x, -y); }},
  };
  // Rectangles starting left of and above the bitmap, exactly its size, running past its right and
  // bottom, reversed, wholly left of it, and one with all four sides at 0.
  const TRect rects[] = {MakeRect(-3, -3, 2, 2), MakeRect(0, 0, 5, 4),  MakeRect(2, 1, 9, 9),
                         MakeRect(4, 3, 1, 1),   MakeRect(-9, 0, -2, 3), MakeRect(0, 0, 0, 0)};
  for (const auto& [name, routine] : routines)
    for (const TRect& r : rects)
      for (int x = -6; x <= 7; x += 1)
        for (int y = -6; y <= 6; y += 2) {
          // A fresh 5 by 3 destination for every combination, so one run's writes cannot carry
          // into the next check.
          auto dst = Picture(5, 3, 0);
          routine(dst.Rows(), x, y, r);
          ASSERT_TRUE(dst.PaddingIntact()) << name << " at " << x << "," << y << " rect " << r.left << ","
                                           << r.top << "," << r.right << "," << r.bottom;
        }
}

TEST(PixelColours, MixColorsAndPixel24) {
  // The weight is the first colour's share: 200 * 0.25 = 50 red and 200 * 0.75 = 150 green.
  EXPECT_EQ(MixColors(RGBColor(200, 0, 100), RGBColor(0, 200, 100), 0.25), RGBColor(50, 150, 100));
  // At weight 1.0 the first colour comes back with its top byte, while ColorToPixel24 drops that
  // byte.
  EXPECT_EQ(MixColors(static_cast<TColor>(0x7F0000FF), 0, 1.0), static_cast<TColor>(0x7F0000FF));
  EXPECT_EQ(ColorToPixel24(static_cast<TColor>(0x7F123456)), 0x123456);
}

}  // namespace
}  // namespace kw
