// Nine-part images, textures and regions painted into memory bitmaps, each pixel checked
// against where its source pixel must come from.
#include <gtest/gtest.h>

#include <vector>

#include "gui/ImgList.h"
#include "gui/JpegImage.h"
#include "skin/core/win32/sMaskPaint.h"
#include "RectCompare.h"
#include "TestSkin.h"

namespace kw {
namespace {

using test::FilledBitmap;
using test::Old;
using test::PixelOf;
using test::Rgb;
using test::SetPixelOf;


// Master layout: a 30×30 framed image at (0, 0), borders 10, each pixel's colour telling its
// position (the top-left pixel key-coloured); a 20×10 texture cell at (32, 0); three 10×10
// glyph cells at (0, 40).
TColor FramePixel(int x, int y) { return Rgb(x * 8, y * 8, 0x11); }
TColor CellPixel(int x, int y) { return Rgb(x * 12, y * 20, 100); }

test::TestSkin MakeSkin() {
  return test::TestSkin(64, 64, [](TBitmap* m) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) SetPixelOf(m, x, y, FramePixel(x, y));
    SetPixelOf(m, 0, 0, clFuchsia);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) SetPixelOf(m, 32 + x, y, CellPixel(x, y));
  });
}

// Which source column a destination column of a fitted nine-part image shows.
int SourceOf(int x, int size, int low, int high, int cell, bool stretch) {
  if (x < low) return x;
  if (x >= size - high) return cell - high + (x - (size - high));
  const int mid = cell - low - high, span = size - low - high;
  return low + (stretch ? (x - low) * mid / span : (x - low) % mid);
}

TEST(DrawSkinMask, PlainImagesTileOrStretchIntoEverySize) {
  test::TestSkin skin = MakeSkin();
  struct Case {
    int W, H, Stretch;
  } cases[] = {{30, 30, 0}, {47, 33, 0}, {15, 17, 0}, {50, 50, 1}, {50, 80, 3}, {21, 21, 0}};
  for (const Case& c : cases) {
    const int index = skin.AddMask("FRAME", "BORDERSMASK", {0, 0, 30, 30}, 1, 0, 10, c.Stretch);
    const TsMaskData& mask = skin.Manager()->Masks[index];
    auto bmp = FilledBitmap(c.W + 4, c.H + 4, Old);
    DrawSkinMask(bmp.get(), {2, 2, 2 + c.W, 2 + c.H}, true, EmptyCacheSource, mask, 0, false);
    const TacNinePart n = FitNinePart(MaskShape(mask), c.W, c.H, 0);
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) {
        const int sx = SourceOf(x, c.W, n.wl, n.wr, 30, c.Stretch != 0);
        const int sy = SourceOf(y, c.H, n.wt, n.wb, 30, c.Stretch != 0);
        const TColor expected = sx == 0 && sy == 0 ? Old : FramePixel(sx, sy);
        ASSERT_EQ(PixelOf(bmp.get(), 2 + x, 2 + y), expected) << c.W << "x" << c.H << " at " << x << "," << y;
      }
    EXPECT_EQ(PixelOf(bmp.get(), 1, 1), Old);
    EXPECT_EQ(PixelOf(bmp.get(), 2 + c.W, 2 + c.H), Old);
  }
}

TEST(DrawSkinMask, CentreKeepsItsPixelsWithoutFillCentreOrWithABorderWidth) {
  test::TestSkin skin = MakeSkin();
  const int index = skin.AddMask("FRAME", "BORDERSMASK", {0, 0, 30, 30}, 1, 0, 10, 0);
  auto bmp = FilledBitmap(40, 40, Old);
  DrawSkinMask(bmp.get(), {0, 0, 40, 40}, false, EmptyCacheSource, skin.Manager()->Masks[index], 0, false);
  EXPECT_EQ(PixelOf(bmp.get(), 20, 20), Old);
  EXPECT_EQ(PixelOf(bmp.get(), 5, 20), FramePixel(5, 10));
  skin.Manager()->Masks[index].BorderWidth = 10;
  DrawSkinMask(bmp.get(), {0, 0, 40, 40}, true, EmptyCacheSource, skin.Manager()->Masks[index], 0, false);
  EXPECT_EQ(PixelOf(bmp.get(), 20, 20), Old);
}

// Three 12×12 cells with their alpha half below: cell n solid, its top-left corner pixel key
// coloured; alpha black (the image shows) except one half-alpha pixel in cell 1's centre.
std::shared_ptr<TBitmap> AlphaStrip() {
  std::shared_ptr<TBitmap> bmp = FilledBitmap(36, 24, 0);
  const TColor cells[] = {Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200)};
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) SetPixelOf(bmp.get(), 12 * c + x, y, cells[c]);
  for (int c = 0; c < 3; ++c) SetPixelOf(bmp.get(), 12 * c, 0, clFuchsia);
  SetPixelOf(bmp.get(), 12 + 6, 12 + 6, Rgb(128, 128, 128));
  return bmp;
}

TEST(DrawSkinMask, KeyCornersOfAlphaImagesShowTheParentOrTheFillColourOrStayKeyed) {
  test::TestSkin skin = MakeSkin();
  const int index = skin.AddOwnMask("BTN", "BORDERSMASK", AlphaStrip(), 3, 1, 4);
  const TsMaskData& mask = skin.Manager()->Masks[index];
  auto parent = FilledBitmap(50, 50, Rgb(1, 2, 3));
  SetPixelOf(parent.get(), 7 + 5, 9 + 6, Rgb(9, 9, 9));
  const TsCacheSource ready{parent.get(), 7, 9, true};

  struct Case {
    const TsCacheSource* Source;
    TColor Fill;
    TColor Corner;
  } cases[] = {{&ready, clFuchsia, Rgb(9, 9, 9)}, {&EmptyCacheSource, 0x00FF00, 0x00FF00},
               {&EmptyCacheSource, clFuchsia, clFuchsia}};
  for (const Case& c : cases) {
    SetMaskFillColor(c.Fill);
    auto bmp = FilledBitmap(30, 30, Old);
    DrawSkinMask(bmp.get(), {5, 6, 29, 28}, true, *c.Source, mask, 5, true);
    SetMaskFillColor(clNoColor);
    EXPECT_EQ(PixelOf(bmp.get(), 5, 6), c.Corner);
    EXPECT_EQ(PixelOf(bmp.get(), 6, 6), Rgb(0, 0, 200));  // state 5 of three draws the last cell
    EXPECT_EQ(PixelOf(bmp.get(), 17, 17), Rgb(0, 0, 200));
    EXPECT_EQ(PixelOf(bmp.get(), 4, 6), Old);
  }
  auto bmp = FilledBitmap(24, 24, Old);
  DrawSkinMask(bmp.get(), {0, 0, 12, 12}, true, EmptyCacheSource, mask, 1, true);
  // Alpha 128 over Old: half the image, half what was there.
  const TColor expected = Rgb(AlphaMix(128, 0x60, 0), AlphaMix(128, 0x50, 200), AlphaMix(128, 0x40, 0));
  EXPECT_EQ(PixelOf(bmp.get(), 6, 6), expected);
}

TEST(DrawSkinMask, NothingIsDrawnWithoutAManagerOrIntoATinyRectangle) {
  test::TestSkin skin = MakeSkin();
  const int index = skin.AddMask("FRAME", "BORDERSMASK", {0, 0, 30, 30}, 1, 0, 10, 0);
  TsMaskData orphan = skin.Manager()->Masks[index];
  orphan.Manager = nullptr;
  auto bmp = FilledBitmap(30, 30, Old);
  DrawSkinMask(bmp.get(), {0, 0, 30, 30}, true, EmptyCacheSource, orphan, 0, false);
  DrawSkinMask(bmp.get(), {0, 0, 1, 30}, true, EmptyCacheSource, skin.Manager()->Masks[index], 0, false);
  DrawSkinMask(bmp.get(), {10, 10, 0, 0}, true, EmptyCacheSource, skin.Manager()->Masks[index], 0, false);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(PixelOf(bmp.get(), x, y), Old);
}

TEST(PaintTexture, ModesPlaceTheCellAndReturnWhatIsLeft) {
  test::TestSkin skin = MakeSkin();
  const TsMaskData& cell = skin.Manager()->Masks[skin.AddMask("S", "PATTERN", {32, 0, 52, 10}, 1, 0)];
  {
    auto bmp = FilledBitmap(100, 50, Old);
    TRect r{0, 0, 100, 50};
    PaintTexture(bmp->Canvas(), r, nullptr, 4, cell);
    EXPECT_EQ(r, (TRect{0, 10, 100, 50}));
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelOf(bmp.get(), x, y), CellPixel(x / 5, y));
    EXPECT_EQ(PixelOf(bmp.get(), 50, 10), Old);
  }
  for (int mode : {0, 10}) {
    auto bmp = FilledBitmap(70, 45, Old);
    TRect r{3, 2, 60, 37};
    PaintTexture(bmp->Canvas(), r, nullptr, mode, cell);
    EXPECT_EQ(r.left, -1);
    const int lastRow = mode == 10 ? 2 + 30 : 37;  // mode 10 draws whole rows only
    for (int y = 2; y < 37; ++y)
      for (int x = 3; x < 60; ++x)
        ASSERT_EQ(PixelOf(bmp.get(), x, y), y < lastRow ? CellPixel((x - 3) % 20, (y - 2) % 10) : Old)
            << "mode " << mode << " at " << x << "," << y;
    EXPECT_EQ(PixelOf(bmp.get(), 60, 10), Old);
  }
  {
    auto bmp = FilledBitmap(30, 30, Old);
    TRect r{0, 0, 30, 30};
    PaintTexture(bmp->Canvas(), r, nullptr, 9, cell);  // a mode without a meaning: nothing
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(PixelOf(bmp.get(), 0, 0), Old);
  }
}

TEST(PaintTexture, AGraphicIsTiledWholeAndZeroSizeCellsPaintNothing) {
  test::TestSkin skin = MakeSkin();
  auto tile = FilledBitmap(7, 5, 0);
  SetPixelOf(tile.get(), 6, 4, Rgb(255, 0, 0));
  auto bmp = FilledBitmap(30, 30, Old);
  TRect r{1, 1, 23, 17};
  PaintTexture(bmp->Canvas(), r, tile.get(), 2, skin.Manager()->Masks[skin.AddMask("S", "PATTERN", {0, 0, 0, 0}, 1, 0)]);
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(PixelOf(bmp.get(), 7, 5), Rgb(255, 0, 0));
  EXPECT_EQ(PixelOf(bmp.get(), 21, 15), Rgb(255, 0, 0));
  EXPECT_EQ(PixelOf(bmp.get(), 22, 16), 0);
  EXPECT_EQ(PixelOf(bmp.get(), 23, 16), Old);

  TRect all{0, 0, 30, 30};
  for (int mode : {0, 10}) {  // a damaged zero-size cell: no endless loop, nothing drawn
    auto clean = FilledBitmap(30, 30, Old);
    PaintTexture(clean->Canvas(), all, nullptr, mode, skin.Manager()->Masks[skin.AddMask("S", "PATTERN", {5, 5, 5, 9}, 1, 0)]);
    PaintMaskedTexture(clean.get(), all, EmptyCacheSource, mode,
                       skin.Manager()->Masks[skin.AddMask("S", "PATTERN", {5, 5, 8, 6}, 4, 1)]);
    EXPECT_EQ(PixelOf(clean.get(), 10, 10), Old);
  }
}

TEST(TileGraphic, AJpegPictureIsRepeatedInsideTheRectangleOnly) {
  TJPEGImage jpeg;
  jpeg.LoadFromFile("Z:" KW_SOURCE_DIR "/tests/skin/fixtures/texture-200.jpg");
  ASSERT_EQ(jpeg.Width(), 200);
  auto once = FilledBitmap(200, 200, Old);
  once->Canvas()->Draw(0, 0, &jpeg);
  auto bmp = FilledBitmap(460, 270, Old);
  TileGraphic(bmp->Canvas(), {5, 5, 450, 260}, &jpeg);
  for (int y = 0; y < 270; y += 3)
    for (int x = 0; x < 460; x += 3) {
      const bool inside = x >= 5 && x < 450 && y >= 5 && y < 260;
      ASSERT_EQ(PixelOf(bmp.get(), x, y), inside ? PixelOf(once.get(), (x - 5) % 200, (y - 5) % 200) : Old)
          << x << "," << y;
    }
  bmp->Canvas()->Brush()->SetColor(0x0000FF);  // the canvas is not left clipped
  bmp->Canvas()->FillRect({0, 0, 460, 270});
  EXPECT_EQ(PixelOf(bmp.get(), 1, 1), 0x0000FF);
}

// Mode 0 tiles the whole area: whole cells, then a last column and a last row cut to the area's
// edges, so no strip at the right or at the bottom keeps what lay there before.
TEST(PaintMaskedTexture, Mode0CoversTheAreaToItsLastColumnAndRow) {
  test::TestSkin skin = MakeSkin();
  std::shared_ptr<TBitmap> image = FilledBitmap(10, 20, 0);  // 10×10 cell, alpha black below
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetPixelOf(image.get(), x, y, Rgb(x * 20, y * 20, 7));
  const TsMaskData& mask = skin.Manager()->Masks[skin.AddOwnMask("S", "PATTERN", image, 1, 1)];
  // 25 pixels: two cells and a cut one; 20: two cells, the second ending at the edge.
  for (const TRect area : {TRect{2, 3, 27, 28}, TRect{2, 3, 22, 23}}) {
    auto bmp = FilledBitmap(30, 30, Old);
    TRect r = area;
    PaintMaskedTexture(bmp.get(), r, EmptyCacheSource, 0, mask);
    EXPECT_EQ(r.left, -1);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        ASSERT_EQ(PixelOf(bmp.get(), x, y), inside ? Rgb((x - 2) % 10 * 20, (y - 3) % 10 * 20, 7) : Old)
            << x << "," << y << " of an area " << area.right - area.left << " wide";
      }
  }
}

TEST(PaintMaskedTexture, Mode10ShowsTheParentBesideAndBelowTheWholeCells) {
  test::TestSkin skin = MakeSkin();
  std::shared_ptr<TBitmap> image = FilledBitmap(10, 20, 0);  // 10×10 cell, alpha black below
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) SetPixelOf(image.get(), x, y, Rgb(x * 20, y * 20, 7));
  SetPixelOf(image.get(), 4, 4, clFuchsia);  // shows the parent in every cell
  const TsMaskData& mask = skin.Manager()->Masks[skin.AddOwnMask("S", "PATTERN", image, 1, 1)];
  auto parent = FilledBitmap(60, 60, 0);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) SetPixelOf(parent.get(), x, y, Rgb(x, y, 200));
  // A cell is placed while it starts before the area's end less a cell: 25 pixels take two, and
  // 20 only one (the second would end at the edge).
  struct Case {
    TRect Area;
    int CellsRight, CellsBottom;
  };
  for (const Case c : {Case{{2, 3, 27, 28}, 22, 23}, Case{{2, 3, 22, 23}, 12, 13}}) {
    auto bmp = FilledBitmap(30, 30, Old);
    TRect r = c.Area;
    PaintMaskedTexture(bmp.get(), r, {parent.get(), 10, 20, true}, 10, mask);
    EXPECT_EQ(r.left, -1);
    for (int y = c.Area.top; y < c.Area.bottom; ++y)
      for (int x = c.Area.left; x < c.Area.right; ++x) {
        const bool inCells = x < c.CellsRight && y < c.CellsBottom, keyed = (x - 2) % 10 == 4 && (y - 3) % 10 == 4;
        ASSERT_EQ(PixelOf(bmp.get(), x, y),
                  inCells && !keyed ? Rgb((x - 2) % 10 * 20, (y - 3) % 10 * 20, 7) : Rgb(10 + x, 20 + y, 200))
            << x << "," << y;
      }
    EXPECT_EQ(PixelOf(bmp.get(), 1, 1), Old);
  }
}

TEST(PaintTexture, Mode10PlacesRowsAsTheMaskedTextureDoes) {
  // Rows start while one starts before the area's end less a cell: 25 pixels take two rows of
  // 10, 20 take one (the second would end at the edge), as the masked texture's cells do.
  test::TestSkin skin = MakeSkin();
  const TsMaskData& cell = skin.Manager()->Masks[skin.AddMask("S", "PATTERN", {32, 0, 52, 10}, 1, 0, 0, 10)];
  struct Case {
    int Height, Rows;
  };
  for (const Case c : {Case{25, 2}, Case{20, 1}, Case{10, 0}}) {
    auto bmp = FilledBitmap(50, 30, Old);
    TRect r{2, 3, 47, 3 + c.Height};
    PaintTexture(bmp->Canvas(), r, nullptr, 10, cell);
    for (int y = 3; y < 3 + c.Height; ++y)
      ASSERT_EQ(PixelOf(bmp.get(), 5, y), y < 3 + 10 * c.Rows ? CellPixel(3, (y - 3) % 10) : Old)
          << c.Height << ": row " << y;
  }
}

TEST(DrawMaskedCell, CopiesByTheAlphaRowsBelowAndTakesTheParentForKeyPixels) {
  // A strip of four pixels with its alpha row two rows below (half the image's height): a key,
  // a red shown whole, a blue kept out.
  std::shared_ptr<TBitmap> image = FilledBitmap(4, 4, 0);
  SetPixelOf(image.get(), 0, 0, clFuchsia);
  SetPixelOf(image.get(), 1, 0, Rgb(255, 0, 0));
  SetPixelOf(image.get(), 2, 0, Rgb(0, 0, 255));
  SetPixelOf(image.get(), 2, 2, 0xFFFFFF);
  SetPixelOf(image.get(), 0, 1, Rgb(0, 255, 0));  // the row below the strip, not copied
  auto parent = FilledBitmap(30, 30, 0);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) SetPixelOf(parent.get(), x, y, Rgb(x * 5, y * 5, 9));
  struct Case {
    TsCacheSource source;
    bool useParent;
    TColor key;
  };
  const Case cases[] = {
      {EmptyCacheSource, true, clFuchsia},               // no parent: the alpha rule copies the key
      {{parent.get(), 2, 3, true}, true, Rgb(35, 45, 9)},  // the parent at its offset plus the cell's place
      {{parent.get(), 2, 3, true}, false, Old},          // told not to: the destination's own pixel
      {{parent.get(), 28, 3, true}, true, Old},          // the parent has no pixel there
  };
  for (const Case& c : cases) {
    auto dst = FilledBitmap(20, 20, Old);
    DrawMaskedCell({5, 6, 8, 7}, {0, 0, 3, 1}, dst.get(), image.get(), c.source, c.useParent);
    EXPECT_EQ(PixelOf(dst.get(), 5, 6), c.key) << c.source.X << " " << c.useParent;
    EXPECT_EQ(PixelOf(dst.get(), 6, 6), Rgb(255, 0, 0));
    const TColor kept = PixelOf(dst.get(), 7, 6);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(kept >> shift & 0xFF, Old >> shift & 0xFF, 1) << "a white alpha keeps the destination (to 255/256)";
    EXPECT_EQ(PixelOf(dst.get(), 5, 7), Old);
    EXPECT_EQ(PixelOf(dst.get(), 8, 6), Old);
  }
}

TEST(Regions, KeyRunsLeaveTheRegion) {
  auto bmp = FilledBitmap(20, 10, Old);
  HRGN full = nullptr;
  GetBitmapRegion(full, bmp.get(), clFuchsia);
  EXPECT_EQ(GetRegionData(full, 0, nullptr), sizeof(RGNDATAHEADER) + sizeof(RECT));
  RECT box;
  EXPECT_EQ(GetRgnBox(full, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 10);
  DeleteObject(full);

  for (int x : {0, 1, 2, 19}) SetPixelOf(bmp.get(), x, 0, clFuchsia);
  SetPixelOf(bmp.get(), 0, 1, clFuchsia);
  TAOR runs;
  GetColorRuns(runs, bmp.get(), clFuchsia);
  EXPECT_EQ(runs.size(), 3u);
  HRGN cut = nullptr;
  GetBitmapRegion(cut, bmp.get(), clFuchsia);
  EXPECT_FALSE(PtInRegion(cut, 2, 0));
  EXPECT_FALSE(PtInRegion(cut, 19, 0));
  EXPECT_FALSE(PtInRegion(cut, 0, 1));
  EXPECT_TRUE(PtInRegion(cut, 3, 0));
  EXPECT_TRUE(PtInRegion(cut, 1, 1));
  DeleteObject(cut);
}

TEST(Regions, ANinePartImagesKeyCornersAreCutFromTheRegion) {
  test::TestSkin skin = MakeSkin();
  std::shared_ptr<TBitmap> frame = FilledBitmap(9, 9, Rgb(0, 90, 0));
  for (int x : {0, 1, 8}) SetPixelOf(frame.get(), x, 0, clFuchsia);
  SetPixelOf(frame.get(), 0, 8, clFuchsia);
  const TsMaskData& mask = skin.Manager()->Masks[skin.AddOwnMask("FORM", "BORDERSMASK", frame, 1, 0, 3)];
  auto bmp = FilledBitmap(40, 30, Old);
  HRGN rgn = CreateRectRgn(0, 0, 40, 30);
  DrawSkinMaskRgn(bmp.get(), rgn, true, mask, 0);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_FALSE(PtInRegion(rgn, 1, 0));
  EXPECT_FALSE(PtInRegion(rgn, 39, 0));
  EXPECT_FALSE(PtInRegion(rgn, 0, 29));
  EXPECT_TRUE(PtInRegion(rgn, 2, 0));
  EXPECT_TRUE(PtInRegion(rgn, 20, 15));
  EXPECT_EQ(PixelOf(bmp.get(), 0, 0), Old);  // cut pixels are not copied
  EXPECT_EQ(PixelOf(bmp.get(), 20, 15), Rgb(0, 90, 0));
  TAOR holes;
  GetMaskBorderHoles(holes, 40, mask, false, 0);
  ASSERT_EQ(holes.size(), 2u);
  EXPECT_EQ(holes[0].right, 2);
  EXPECT_EQ(holes[1].left, 39);
  DeleteObject(rgn);
}

TEST(ImageListToBitmap, TheItemIsDrawnOverTheKeyColourWhenTheListHasNoBackground) {
  TCustomImageList list(nullptr);
  list.SetSize(8, 6);
  list.SetBkColor(clNone);
  auto picture = FilledBitmap(8, 6, 0xFFFFFF);
  SetPixelOf(picture.get(), 3, 2, Rgb(200, 0, 0));
  ASSERT_EQ(list.AddMasked(picture.get(), 0xFFFFFF), 0);
  auto bmp = NewBitmap24(1, 1);
  ImageListToBitmap(bmp.get(), &list, 0);
  EXPECT_EQ(bmp->Width(), 8);
  EXPECT_EQ(bmp->Height(), 6);
  EXPECT_EQ(PixelOf(bmp.get(), 3, 2), Rgb(200, 0, 0));
  EXPECT_EQ(PixelOf(bmp.get(), 0, 0), clFuchsia);
}

TEST(Regions, ADamagedCountOnAMasterImageKeepsItsRectangle) {
  test::TestSkin skin = MakeSkin();
  const TsMaskData& mask = skin.Manager()->Masks[skin.AddMask("FORM", "BORDERSMASK", {0, 0, 30, 30}, 0, 0, 10)];
  auto bmp = FilledBitmap(30, 30, Old);
  HRGN rgn = CreateRectRgn(0, 0, 30, 30);
  DrawSkinMaskRgn(bmp.get(), rgn, true, mask, 0);
  EXPECT_EQ(PixelOf(bmp.get(), 15, 15), FramePixel(15, 15));
  EXPECT_EQ(PixelOf(bmp.get(), 29, 29), FramePixel(29, 29));
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_TRUE(PtInRegion(rgn, 1, 0));
  DeleteObject(rgn);
}

}  // namespace
}  // namespace kw
