// Nine-part fitting, tiling and texture plans, checked on their copy lists.
#include "skin/core/sMaskGeometry.h"

#include <gtest/gtest.h>

#include "RectCompare.h"

#include <vector>

namespace kw {
namespace {

// A three-state framed image, 60×20 per cell, borders 20/5/20/5.
TacMaskShape Frame() {
  TacMaskShape m;
  m.R = {0, 0, 180, 20};
  m.ImageCount = 3;
  m.WL = m.WR = 20;
  m.WT = m.WB = 5;
  return m;
}

// Which of the nine parts an image column/row belongs to: 0 left/top, 1 middle, 2 right/bottom.
int Band(int v, int low, int size, int high) { return v < low ? 0 : v >= size - high ? 2 : 1; }

// Runs a copy plan on a grid of part numbers (3 × row band + column band of the source cell),
// nearest-pixel for stretched copies; unpainted cells stay -1.
std::vector<int> Execute(const std::vector<TacPartCopy>& copies, const TacMaskShape& m, int w, int h) {
  std::vector<int> grid(w * h, -1);
  const int cellW = m.CellWidth(), cellH = m.CellHeight();
  for (const TacPartCopy& c : copies) {
    for (int y = c.Dst.top; y < c.Dst.bottom; ++y)
      for (int x = c.Dst.left; x < c.Dst.right; ++x) {
        const int sx = c.Src.left + (c.Tiled ? (x - c.Dst.left) % WidthOf(c.Src)
                                             : (x - c.Dst.left) * WidthOf(c.Src) / WidthOf(c.Dst));
        const int sy = c.Src.top + (c.Tiled ? (y - c.Dst.top) % HeightOf(c.Src)
                                            : (y - c.Dst.top) * HeightOf(c.Src) / HeightOf(c.Dst));
        const int cx = (sx - m.R.left) % cellW, cy = sy - m.R.top;
        EXPECT_EQ(grid[y * w + x], -1) << "painted twice at " << x << "," << y;
        grid[y * w + x] = 3 * Band(cy, m.WT, cellH, m.WB) + Band(cx, m.WL, cellW, m.WR);
      }
  }
  return grid;
}

TEST(NinePart, BordersShrinkToANarrowRectangleByTheirRule) {
  struct Case {
    int Width, Wl, Wr;
  } cases[] = {{100, 20, 20}, {40, 20, 20}, {30, 15, 15}, {31, 16, 15}, {3, 2, 1}, {2, 1, 1}};
  for (const Case& c : cases) {
    const TacNinePart n = FitNinePart(Frame(), c.Width, 20, 0);
    EXPECT_EQ(n.wl, c.Wl) << c.Width;
    EXPECT_EQ(n.wr, c.Wr) << c.Width;
  }
}

TEST(NinePart, StatesOutsideTheStripDrawTheNearestCell) {
  EXPECT_EQ(FitNinePart(Frame(), 100, 20, 5).CellX, 120);
  EXPECT_EQ(FitNinePart(Frame(), 100, 20, 1).CellX, 60);
  EXPECT_EQ(FitNinePart(Frame(), 100, 20, -4).CellX, 0);
}

// Smaller, equal and larger rectangles, odd sizes: every pixel is drawn once, from its part,
// whether each tile is a copy of its own or a tiled part is one copy.
TEST(NinePart, TiledPartsCoverTheRectangleOnceEachFromTheRightPart) {
  const TacMaskShape m = Frame();
  for (bool wholeTiles : {false, true}) {
    for (auto [w, h] : {std::pair{60, 20}, {61, 21}, {137, 53}, {45, 11}, {250, 9}}) {
      const TRect dst{0, 0, w, h};
      const std::vector<TacPartCopy> copies = NinePartCopies(m, dst, 2, true, false, wholeTiles);
      if (wholeTiles) {
        EXPECT_LE(copies.size(), 9u);
      }
      const std::vector<int> grid = Execute(copies, m, w, h);
      const TacNinePart n = FitNinePart(m, w, h, 2);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(grid[y * w + x], 3 * Band(y, n.wt, h, n.wb) + Band(x, n.wl, w, n.wr))
              << w << "x" << h << " at " << x << "," << y << (wholeTiles ? " (whole tiles)" : "");
    }
  }
}

TEST(NinePart, StretchedPartsAreOneCopyEachAndTheCentreIsLeftWithoutFillCentre) {
  const TacMaskShape m = Frame();
  const std::vector<TacPartCopy> copies = NinePartCopies(m, {5, 5, 305, 205}, 0, false, true);
  ASSERT_EQ(copies.size(), 8u);
  const std::vector<int> grid = Execute(copies, m, 305, 205);
  EXPECT_EQ(grid[100 * 305 + 150], -1);  // the centre keeps what was there
  EXPECT_EQ(grid[100 * 305 + 10], 3);    // left edge
  EXPECT_EQ(grid[5 * 305 + 304], 2);     // top-right corner
  EXPECT_EQ(copies[1].Dst, (TRect{5, 10, 25, 200}));  // left edge, stretched down
  EXPECT_EQ(copies[1].Src, (TRect{0, 5, 20, 15}));
}

TEST(NinePart, TooSmallRectanglesAndDamagedShapesGiveSafePlans) {
  EXPECT_TRUE(NinePartCopies(Frame(), {0, 0, 1, 50}, 0, true, false).empty());
  EXPECT_TRUE(NinePartCopies(Frame(), {10, 10, 5, 5}, 0, true, false).empty());
  TacMaskShape damaged = Frame();
  damaged.ImageCount = 0;
  damaged.MaskType = -1;
  damaged.WL = -7;
  damaged.R = {0, 0, 0, 0};  // zero-size cells: nothing repeats, nothing divides by zero
  for (const TacPartCopy& c : NinePartCopies(damaged, {0, 0, 500, 500}, 3, true, false)) {
    EXPECT_FALSE(IsEmptyRect(c.Dst));
    EXPECT_FALSE(IsEmptyRect(c.Src));
  }
  int tiles = 0;
  ForEachTile({0, 0, 100, 100}, 0, 5, [&](const TRect&) { ++tiles; });
  ForEachTile({0, 0, 100, 100}, 5, 0, [&](const TRect&) { ++tiles; });
  EXPECT_EQ(tiles, 0);
}

TEST(Texture, EachModeFillsItsStripAndReportsWhatIsLeft) {
  const TRect area{0, 0, 100, 50}, cell{40, 10, 60, 20};  // a 20×10 cell
  struct Case {
    int Mode;
    TRect Covered;  // union of the copies' destinations
    int Copies;
    TRect Rest;
  } cases[] = {
      {0, {0, 0, 100, 50}, 25, NothingLeft},
      {1, {0, 0, 100, 50}, 1, NothingLeft},
      {2, {0, 0, 100, 10}, 5, {0, 10, 100, 50}},
      {3, {0, 0, 20, 50}, 5, {20, 0, 100, 50}},
      {4, {0, 0, 100, 10}, 1, {0, 10, 100, 50}},
      {5, {0, 0, 20, 50}, 1, {20, 0, 100, 50}},
      {6, {0, 40, 100, 50}, 5, {0, 0, 100, 40}},
      {7, {80, 0, 100, 50}, 5, {0, 0, 80, 50}},
      {10, {0, 0, 100, 40}, 20, NothingLeft},  // no row is started that would end at the edge
      {8, {}, 0, area},
      {14, {}, 0, area},
      {-3, {}, 0, area},
  };
  for (const Case& c : cases) {
    const TacTexturePlan plan = TextureCopies(area, cell, c.Mode);
    ASSERT_EQ(static_cast<int>(plan.Copies.size()), c.Copies) << "mode " << c.Mode;
    EXPECT_EQ(plan.Rest, c.Rest) << "mode " << c.Mode;
    if (plan.Copies.empty()) continue;
    TRect u = plan.Copies[0].Dst;
    for (const TacPartCopy& p : plan.Copies) {
      u = {std::min(u.left, p.Dst.left), std::min(u.top, p.Dst.top), std::max(u.right, p.Dst.right),
           std::max(u.bottom, p.Dst.bottom)};
      if (c.Mode != 1 && c.Mode != 4 && c.Mode != 5) {  // tiles: cell-sized or cut, from the cell's top-left
        EXPECT_EQ(p.Src.left, 40);
        EXPECT_EQ(p.Src.top, 10);
        EXPECT_FALSE(p.Stretched());
      }
    }
    EXPECT_EQ(u, c.Covered) << "mode " << c.Mode;
  }
  EXPECT_EQ(TextureCopies(area, cell, 4).Copies[0].Src, cell);
}

TEST(Texture, Mode10DrawsWholeRowsAndCutsOnlyTheLastColumn) {
  const TacTexturePlan plan = TextureCopies({0, 0, 50, 25}, {0, 0, 20, 10}, 10);
  ASSERT_EQ(plan.Copies.size(), 6u);  // 3 columns × 2 whole rows
  EXPECT_EQ(plan.Copies[2].Dst, (TRect{40, 0, 50, 10}));
  EXPECT_EQ(plan.Copies[5].Dst.bottom, 20);
  // A row that would end exactly at the area's edge is not started.
  EXPECT_EQ(TextureCopies({0, 0, 50, 20}, {0, 0, 20, 10}, 10).Copies.size(), 3u);
}

TEST(Texture, AZeroSizeCellPaintsNothingAndLeavesTheArea) {
  for (int mode : {0, 1, 2, 10}) {
    const TacTexturePlan plan = TextureCopies({0, 0, 100, 50}, {5, 5, 5, 15}, mode);
    EXPECT_TRUE(plan.Copies.empty());
    EXPECT_EQ(plan.Rest, (TRect{0, 0, 100, 50}));
  }
}

}  // namespace
}  // namespace kw
