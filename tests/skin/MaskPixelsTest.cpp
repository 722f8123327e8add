// Masked copies, colour runs and border holes on small 24-bit pixel buffers, bottom-up as DIB
// sections are. Malformed rectangles must neither crash nor write outside (the sanitizer build
// runs these).
#include "skin/core/sMaskPixels.h"

#include <gtest/gtest.h>

#include "PixelPicture.h"
#include "skin/core/sMaskGeometry.h"
#include "RectCompare.h"

#include <vector>

namespace kw {
namespace {

constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;

using TPixels = test::PixelPicture;

TColor Channels(int b, int g, int r) { return r | g << 8 | b << 16; }

TEST(AlphaRule, ZeroShowsTheImageAndFullKeepsTheDestination) {
  struct Case {
    int A, Dst, Src, Out;
  } cases[] = {{0, 10, 200, 200}, {255, 10, 200, 10}, {255, 200, 0, 199}, {128, 0, 255, 127}, {128, 255, 0, 127}};
  for (const Case& c : cases) EXPECT_EQ(AlphaMix(c.A, c.Dst, c.Src), c.Out) << c.A << " " << c.Dst << " " << c.Src;
}

// An image two pixels high with its alpha row below: (0,0) key, (1,0) red, (2,0) blue; the
// alpha of the blue pixel is half.
TPixels KeyedImage() {
  TPixels img(3, 2, true, Black);
  img.Set(0, 0, clNoColor);
  img.Set(1, 0, Red);
  img.Set(2, 0, Blue);
  img.Set(2, 1, Channels(128, 128, 128));
  return img;
}

TEST(MaskCopy, KeyPixelsTakeWhatTheRuleSays) {
  TPixels img = KeyedImage();
  TPixels parent(8, 8, true, White);
  parent.Set(5, 6, Green);  // under destination (1, 2) with the parent offset (4, 4)
  struct Case {
    TacKeyRule::Action Do;
    TColor KeyOut;
  } cases[] = {{TacKeyRule::Parent, Green},       {TacKeyRule::ParentInside, Green}, {TacKeyRule::Fill, Red},
               {TacKeyRule::Key, clNoColor},         {TacKeyRule::Keep, Channels(9, 9, 9)},
               {TacKeyRule::Blend, clNoColor}};
  for (const Case& c : cases) {
    TPixels dst(4, 4, true, Channels(9, 9, 9));
    TacKeyRule key;
    key.Do = c.Do;
    key.FillColor = Red;
    key.ParentPixels = parent.Rows();
    key.ParentX = key.ParentY = 4;
    CopyMaskPixels(dst.Rows(), {1, 2, 4, 3}, img.Rows(), {0, 0, 3, 1}, {true, 1, 0}, key);
    EXPECT_EQ(dst.Get(1, 2), c.KeyOut) << c.Do;
    EXPECT_EQ(dst.Get(2, 2), Red) << c.Do;
    EXPECT_EQ(dst.Get(3, 2), Channels(AlphaMix(128, 9, 255), AlphaMix(128, 9, 0), AlphaMix(128, 9, 0))) << c.Do;
    EXPECT_EQ(dst.Get(0, 2), Channels(9, 9, 9)) << c.Do;
  }
}

TEST(MaskCopy, ARowStopsAtTheParentsRightEdge) {
  TPixels img(4, 2, true, clNoColor);
  img.Set(1, 0, Red);
  for (int x = 0; x < 4; ++x) img.Set(x, 1, Black);
  TPixels parent(3, 3, true, Green);
  TPixels dst(6, 2, true, White);
  TacKeyRule key;
  key.Do = TacKeyRule::Parent;
  key.ParentPixels = parent.Rows();
  key.ParentX = -1;  // destination columns 1..4 lie over parent columns 0..3
  CopyMaskPixels(dst.Rows(), {1, 0, 5, 1}, img.Rows(), {0, 0, 4, 1}, {true, 1, 0}, key);
  EXPECT_EQ(dst.Get(1, 0), Green);
  EXPECT_EQ(dst.Get(2, 0), Red);
  EXPECT_EQ(dst.Get(3, 0), Green);
  EXPECT_EQ(dst.Get(4, 0), White);  // parent column 3 is past its width: the row ends
}

TEST(MaskCopy, NegativeStartsMoveBothRectanglesIn) {
  TPixels img(4, 4, true, Red);
  img.Set(2, 0, Blue);
  TPixels dst(4, 4, true, White);
  CopyMaskPixels(dst.Rows(), {-2, 0, 2, 1}, img.Rows(), {0, 0, 4, 1}, {}, {});
  EXPECT_EQ(dst.Get(0, 0), Blue);
  EXPECT_EQ(dst.Get(1, 0), Red);
  EXPECT_EQ(dst.Get(2, 0), White);
}

TEST(MaskCopy, AlphaRowsPastTheBitmapAreNotRead) {
  // A damaged rectangle: its image rows fit, its alpha rows (3 below) would not.
  TPixels img(2, 4, true, Red);
  TPixels dst(2, 4, true, White);
  CopyMaskPixels(dst.Rows(), {0, 0, 2, 4}, img.Rows(), {0, 0, 2, 4}, {true, 3, 0}, {});
  EXPECT_EQ(dst.Get(0, 0), Channels(AlphaMix(0, 255, 0), AlphaMix(0, 255, 0), 255));  // alpha from row 3: red shown
  EXPECT_EQ(dst.Get(0, 1), White);
}

TEST(MaskCopy, MalformedRectanglesWriteNothingOutside) {
  const TRect rects[] = {{-100, -100, 100, 100}, {3, 3, -5, -5}, {1 << 30, 0, (1 << 30) + 4, 2},
                         {-(1 << 30), -5, 2, 2},  {0, 0, 0, 0},   {2, 2, 3, 1000000}};
  for (bool bottomUp : {true, false}) {
    TPixels img(3, 4, bottomUp, clNoColor);
    TPixels parent(2, 2, bottomUp, Green);
    for (const TRect& d : rects) {
      for (const TRect& s : rects) {
        TPixels dst(3, 3, bottomUp, White);
        TacKeyRule key;
        key.Do = TacKeyRule::Parent;
        key.ParentPixels = parent.Rows();
        key.ParentX = -7;
        key.ParentY = 1 << 29;
        CopyMaskPixels(dst.Rows(), d, img.Rows(), s, {true, 2, 0}, key);
        key.Do = TacKeyRule::ParentInside;
        CopyMaskPixels(dst.Rows(), d, img.Rows(), s, {true, -9, 0}, key);
        CopyMaskPixels(dst.Rows(), d, img.Rows(), s, {}, {});
        EXPECT_TRUE(dst.PaddingIntact());
      }
    }
    CopyMaskPixels(TacPixelRows{}, {0, 0, 5, 5}, img.Rows(), {0, 0, 3, 2}, {}, {});
    TPixels wide(3, 3, bottomUp, White, 4);  // 32-bit rows are not this loop's to touch
    CopyMaskPixels(wide.Rows(), {0, 0, 3, 3}, img.Rows(), {0, 0, 3, 3}, {}, {});
    EXPECT_EQ(wide.Get(0, 0), White);
  }
}

// Laying a cell as tiles in one pass paints what a copy per tile paints: plain, by the alpha rule
// (opaque, mixed, lightened) and for rectangles a damaged skin hands over.
TEST(MaskTile, PaintsWhatACopyPerTilePaints) {
  struct Case {
    const char* name;
    TRect dst, cell;
    TacAlpha alpha;
    bool opaqueAlpha;
  } cases[] = {
      {"plain", {1, 2, 23, 17}, {1, 1, 5, 4}, {}, false},
      {"opaque alpha", {0, 0, 24, 18}, {2, 0, 5, 3}, {true, 4, 0}, true},
      {"mixed alpha", {3, 1, 20, 16}, {0, 1, 4, 4}, {true, 4, 0}, false},
      {"lightened alpha", {3, 1, 20, 16}, {0, 1, 4, 4}, {true, 4, 40}, true},
      {"past the destination", {-3, -2, 30, 25}, {1, 0, 4, 3}, {true, 4, 0}, true},
      {"cell past the image", {0, 0, 10, 10}, {4, 2, 9, 7}, {}, false},
      {"alpha past the image", {0, 0, 10, 10}, {0, 1, 3, 4}, {true, 5, 0}, true},
      {"empty", {5, 5, 2, 9}, {0, 0, 3, 3}, {}, false},
  };
  for (bool bottomUp : {true, false}) {
    TPixels img(6, 8, bottomUp, Black);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 6; ++x) img.Set(x, y, Channels(x * 40, y * 30, (x * y * 17) & 0xFF));
    for (const Case& c : cases) {
      for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 6; ++x) img.Set(x, y, c.opaqueAlpha ? Black : Channels(x * 50, 128, y * 20));
      TPixels tiled(24, 18, bottomUp, Channels(7, 99, 201)), perTile(24, 18, bottomUp, Channels(7, 99, 201));
      TileMaskPixels(tiled.Rows(), c.dst, img.Rows(), c.cell, c.alpha);
      ForEachTile(c.dst, WidthOf(c.cell), HeightOf(c.cell), [&](const TRect& d) {
        CopyMaskPixels(perTile.Rows(), d, img.Rows(), RectOfSize(c.cell.left, c.cell.top, WidthOf(d), HeightOf(d)),
                       c.alpha, {});
      });
      for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(tiled.Get(x, y), perTile.Get(x, y)) << c.name << " at " << x << "," << y;
      EXPECT_TRUE(tiled.PaddingIntact()) << c.name;
    }
  }
}

TEST(ColorRuns, RunsAreOnePixelHighAndAppended) {
  TPixels bmp(5, 3, true, White);
  for (int x : {0, 1, 3}) bmp.Set(x, 0, clNoColor);
  for (int x = 0; x < 5; ++x) bmp.Set(x, 2, clNoColor);
  std::vector<TRect> runs{{9, 9, 10, 10}};
  AppendColorRuns(runs, bmp.Rows(), clNoColor);
  const std::vector<TRect> expected{{9, 9, 10, 10}, {0, 0, 2, 1}, {3, 0, 4, 1}, {0, 2, 5, 3}};
  EXPECT_EQ(runs, expected);
  std::vector<TRect> none;
  AppendColorRuns(none, TPixels(1, 5, true, clNoColor).Rows(), clNoColor);  // below 2×2
  AppendColorRuns(none, bmp.Rows(), Green);
  EXPECT_TRUE(none.empty());
}

// Two 6×4 cells with borders 2/1/2/1 whose outer corner pixels are key-coloured.
TacMaskShape HoledFrame(TPixels& img) {
  for (int cell = 0; cell < 2; ++cell)
    for (int y : {0, 3}) {
      img.Set(6 * cell, y, clNoColor);
      img.Set(6 * cell + 5, y, clNoColor);
    }
  img.Set(0, 0, clNoColor);
  img.Set(1, 0, clNoColor);  // a two-pixel run at the top-left
  TacMaskShape m;
  m.R = {0, 0, 12, 4};
  m.ImageCount = 2;
  m.WL = m.WR = 2;
  m.WT = m.WB = 1;
  return m;
}

TEST(BorderHoles, CornerRunsArePlacedOnTheWindowsWidth) {
  TPixels img(12, 4, true, Red);
  const TacMaskShape m = HoledFrame(img);
  std::vector<TRect> top, bottom;
  AppendMaskBorderHoles(top, img.Rows(), m, 100, false, 0);
  AppendMaskBorderHoles(bottom, img.Rows(), m, 100, true, 40);
  EXPECT_EQ(top, (std::vector<TRect>{{0, 0, 2, 1}, {99, 0, 100, 1}}));
  EXPECT_EQ(bottom, (std::vector<TRect>{{0, 40, 1, 41}, {99, 40, 100, 41}}));
  TacMaskShape tooTall = m;
  tooTall.R = {0, 2, 12, 6};  // the strip would leave the bitmap
  std::vector<TRect> none;
  AppendMaskBorderHoles(none, img.Rows(), tooTall, 100, true, 0);
  EXPECT_TRUE(none.empty());
}

TEST(BorderHoles, KeyCornersOfTheStatesCellTakeTheParent) {
  TPixels img(12, 4, true, Red);
  const TacMaskShape m = HoledFrame(img);
  img.Set(6 + 1, 0, clNoColor);  // only state 1 has this one
  TPixels parent(40, 40, true, Green);
  parent.Set(10 + 1, 20, Blue);
  TacKeyRule fill;
  fill.Do = TacKeyRule::ParentInside;
  fill.ParentPixels = parent.Rows();
  fill.ParentX = 10;
  fill.ParentY = 20;
  TPixels cache(8, 5, true, White);
  FillBorderHoles(cache.Rows(), 8, 5, img.Rows(), m, 7, SideTopLeft | SideBottomRight, fill);
  EXPECT_EQ(cache.Get(0, 0), Green);
  EXPECT_EQ(cache.Get(1, 0), Blue);
  EXPECT_EQ(cache.Get(7, 4), Green);
  EXPECT_EQ(cache.Get(7, 0), White);  // top-right was not asked for
  EXPECT_EQ(cache.Get(0, 4), White);
  fill.Do = TacKeyRule::Fill;
  fill.FillColor = Black;
  FillBorderHoles(cache.Rows(), 8, 5, img.Rows(), m, 0, SideTopRight, fill);
  EXPECT_EQ(cache.Get(7, 0), Black);
  EXPECT_EQ(cache.Get(6, 0), White);
}

TEST(BorderHoles, DamagedShapesStayInsideBothBitmaps) {
  // Every image pixel a key: whatever a corner reads of it is a hole, so whatever is filled
  // shows.
  TPixels img(12, 4, true, clNoColor);
  TacKeyRule fill;
  fill.Do = TacKeyRule::Fill;
  fill.FillColor = Black;
  auto untouched = [](TPixels& cache) {
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        if (cache.Get(x, y) != White) return false;
    return cache.PaddingIntact();
  };
  // Corners far outside the image and a window larger than the cache: the corners read nothing
  // of the image, so nothing is filled, and nothing past the cache's rows is written.
  TacMaskShape m;
  m.R = {-20, -20, 400, 400};
  m.ImageCount = -3;
  m.MaskType = 5;
  m.WL = m.WT = m.WR = m.WB = 300;
  TPixels cache(5, 5, true, White);
  FillBorderHoles(cache.Rows(), 50, 50, img.Rows(), m, -2, 15, fill);
  EXPECT_TRUE(untouched(cache));
  std::vector<TRect> runs;
  AppendMaskBorderHoles(runs, img.Rows(), m, 3, true, 0);
  EXPECT_TRUE(runs.empty()) << "a bottom strip above the image's top";
  // An image with no cell has no corners to read.
  m.R = {0, 0, 0, 0};
  FillBorderHoles(cache.Rows(), 5, 5, img.Rows(), m, 3, 15, fill);
  EXPECT_TRUE(untouched(cache));
  // A cell reaching past the image: only its key pixels that exist are holes, placed in the cache.
  m.R = {0, 0, 12, 8};
  m.ImageCount = 1;
  m.MaskType = 0;
  m.WL = m.WT = m.WR = m.WB = 3;
  FillBorderHoles(cache.Rows(), 5, 5, img.Rows(), m, 0, SideTopLeft, fill);
  EXPECT_EQ(cache.Get(2, 2), Black);
  EXPECT_EQ(cache.Get(3, 3), White);
  EXPECT_TRUE(cache.PaddingIntact());
}

}  // namespace
}  // namespace kw
