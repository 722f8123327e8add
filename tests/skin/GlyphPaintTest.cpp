// Glyph cells by state, a control's glyph bitmap, skinned text with its contours, text cut to a
// width, and the frame helpers, painted into memory bitmaps.
#include <gtest/gtest.h>

#include <set>

#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sMaskPixels.h"
#include "RectCompare.h"
#include "TestSkin.h"

namespace kw {
namespace {

using test::FilledBitmap;
using test::Old;
using test::PixelOf;
using test::Rgb;
using test::SetPixelOf;

// One base colour per glyph cell, which each pixel offsets by its column, so a drawn pixel shows
// both the cell and the column it was taken from.
const TColor CellColors[] = {Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200)};

// Three 10×10 glyph cells at (0, 40) of the master, each solid with a key pixel at (1, 1).
test::TestSkin GlyphSkin() {
  // The lambda paints the master bitmap; the three cells sit side by side along the row band
  // 40..49, which is the rectangle the masks below are given.
  return test::TestSkin(40, 60, [](TBitmap* m) {
    for (int c = 0; c < 3; ++c) {
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) SetPixelOf(m, 10 * c + x, 40 + y, CellColors[c] + x);
      // The fuchsia pixel at (1, 1) of each cell is the key colour; the tests expect the
      // background to show through there.
      SetPixelOf(m, 10 * c + 1, 41, clFuchsia);
    }
  });
}

TEST(DrawSkinGlyph, StatesPastTheStripDrawTheLastCellAndKeyPixelsKeepTheBackground) {
  test::TestSkin skin = GlyphSkin();
  // The mask covers all three cells as a strip of three images, so state N picks the cell at 10 *
  // N.
  const TsMaskData& glyph = skin.Manager()->Masks[skin.AddMask("GLOBALINFO", "CHECK", {0, 40, 30, 50}, 3, 0)];
  // State 7 is past the three cells and state 2 is the last cell; both must give the same picture.
  // Drawn at (4, 5): (4, 5) is cell pixel (0, 0), (13, 14) is (9, 9), (5, 6) is the key pixel, and
  // (14, 15) lies outside the 10×10 cell.
  for (int state : {7, 2}) {
    auto bmp = FilledBitmap(20, 20, Old);
    DrawSkinGlyph(bmp.get(), {4, 5}, state, 1, glyph);
    EXPECT_EQ(PixelOf(bmp.get(), 4, 5), CellColors[2]);
    EXPECT_EQ(PixelOf(bmp.get(), 13, 14), CellColors[2] + 9);
    EXPECT_EQ(PixelOf(bmp.get(), 5, 6), Old);
    EXPECT_EQ(PixelOf(bmp.get(), 14, 15), Old);
  }
}

TEST(DrawSkinGlyph, ALeftCutDropsTheFirstColumns) {
  test::TestSkin skin = GlyphSkin();
  const TsMaskData& glyph = skin.Manager()->Masks[skin.AddMask("GLOBALINFO", "CHECK", {0, 40, 30, 50}, 3, 0)];
  auto bmp = FilledBitmap(20, 20, Old);
  // Drawn at x = -3, bitmap column x shows cell column x + 3, so columns 0..6 get the cell's
  // columns 3..9 and column 7 is past the cell.
  DrawSkinGlyph(bmp.get(), {-3, 0}, 0, 1, glyph);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(PixelOf(bmp.get(), x, 0), CellColors[0] + x + 3);
  EXPECT_EQ(PixelOf(bmp.get(), 7, 0), Old);
}

TEST(DrawSkinGlyph, OtherModesDrawHalfTheGlyphOverHalfTheBackground) {
  test::TestSkin skin = GlyphSkin();
  const TsMaskData& glyph = skin.Manager()->Masks[skin.AddMask("GLOBALINFO", "CHECK", {0, 40, 30, 50}, 3, 0)];
  auto bmp = FilledBitmap(20, 20, Rgb(100, 50, 0));
  // Mode 0, the fourth argument, averages each glyph pixel with the background. The key pixel at
  // (1, 1) still leaves the background alone.
  DrawSkinGlyph(bmp.get(), {0, 0}, 0, 0, glyph);
  EXPECT_EQ(PixelOf(bmp.get(), 0, 0), Rgb(150, 25, 0));  // (200 + 100) / 2, (0 + 50) / 2
  EXPECT_EQ(PixelOf(bmp.get(), 1, 1), Rgb(100, 50, 0));
}

TEST(DrawSkinGlyph, AlphaGlyphsAreLighterUnlessOpaqueAndDamagedOnesDrawNothing) {
  test::TestSkin skin = GlyphSkin();
  // The strip's top four rows are light and its bottom four rows are black; the mask is built with
  // 2 images and 1 as its last argument.
  std::shared_ptr<TBitmap> strip = FilledBitmap(8, 8, Rgb(0, 0, 0));  // two 4×4 cells, alpha 0 below
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) SetPixelOf(strip.get(), x, y, Rgb(240, 240, 240));
  const TsMaskData& glyph = skin.Manager()->Masks[skin.AddOwnMask("GLOBALINFO", "SMALL", strip, 2, 1)];
  auto bmp = FilledBitmap(10, 10, 0);
  DrawSkinGlyph(bmp.get(), {0, 0}, 1, 1, glyph);
  DrawSkinGlyph(bmp.get(), {5, 0}, 1, 0, glyph);
  EXPECT_EQ(PixelOf(bmp.get(), 0, 0), Rgb(240, 240, 240));
  // In mode 0 the pixel is the AlphaMix of 100, 0 and 240. In mode 1 it is the full 240.
  const int lighter = AlphaMix(100, 0, 240);
  EXPECT_EQ(PixelOf(bmp.get(), 5, 0), Rgb(lighter, lighter, lighter));
  // A copy of the mask with no images draws nothing, so the pixel at (0, 5) stays at the
  // background's 0.
  TsMaskData broken = glyph;
  broken.ImageCount = 0;
  DrawSkinGlyph(bmp.get(), {0, 5}, 0, 1, broken);
  EXPECT_EQ(PixelOf(bmp.get(), 0, 5), 0);
}

TEST(DrawGlyphBitmap, TheBottomLeftColourIsTransparentAndGreyKeepsIt) {
  // A key colour that greying would change: turned grey with the rest, it would no longer be
  // the key and the glyph's background would show as a grey box.
  auto glyph = FilledBitmap(4, 4, clFuchsia);
  // Every pixel but (1, 1) has the bottom-left colour, so only (1, 1) is drawn. Placed at (2, 2),
  // bitmap (3, 3) is that pixel and (2, 2) is a key pixel.
  SetPixelOf(glyph.get(), 1, 1, Rgb(200, 0, 0));
  for (bool enabled : {true, false}) {
    auto bmp = FilledBitmap(10, 10, Old);
    DrawGlyphBitmap(glyph.get(), bmp.get(), {2, 2, 6, 6}, 0, false, TsDisabledGlyphKind{dgGrayed}, false, enabled, 1);
    EXPECT_EQ(PixelOf(bmp.get(), 2, 2), Old) << enabled;
    EXPECT_EQ(PixelOf(bmp.get(), 3, 3), enabled ? Rgb(200, 0, 0) : Rgb(66, 66, 66)) << enabled;
  }
  auto bmp = FilledBitmap(10, 10, Rgb(0, 0, 100));
  // With 50 as the fifth argument the red glyph pixel is averaged with the blue background: (200 +
  // 0) / 2 = 100 red and (0 + 100) / 2 = 50 blue.
  DrawGlyphBitmap(glyph.get(), bmp.get(), {0, 0, 4, 4}, 50, false, {}, false, true, 1);
  EXPECT_EQ(PixelOf(bmp.get(), 1, 1), Rgb(100, 0, 50));
  // This call on an empty 0×0 glyph has no expectation; the test only needs it to return.
  DrawGlyphBitmap(NewBitmap24(0, 0).get(), bmp.get(), {0, 0, 4, 4}, 0, true, {}, false, true, 1);
}

TEST(DrawGlyphBitmap, TwoGlyphsDrawTheEnabledOrTheDisabledHalf) {
  // An 8×4 bitmap with a count of 2 is two 4×4 glyphs. The enabled one is the left half, with red
  // at (1, 1). The disabled one is the right half, with blue at its own (1, 1).
  auto glyph = FilledBitmap(8, 4, 0xFFFFFF);
  SetPixelOf(glyph.get(), 1, 1, Rgb(200, 0, 0));
  SetPixelOf(glyph.get(), 5, 1, Rgb(0, 0, 200));
  for (bool enabled : {true, false}) {
    auto bmp = FilledBitmap(10, 10, Old);
    DrawGlyphBitmap(glyph.get(), bmp.get(), {0, 0, 4, 4}, 0, true, {}, false, enabled, 2);
    EXPECT_EQ(PixelOf(bmp.get(), 1, 1), enabled ? Rgb(200, 0, 0) : Rgb(0, 0, 200));
    // White is the bottom-left colour, so it stays transparent. (5, 1) lies outside the 4×4
    // target, so nothing is drawn there.
    EXPECT_EQ(PixelOf(bmp.get(), 0, 0), Old);
    EXPECT_EQ(PixelOf(bmp.get(), 5, 1), Old);
  }
}

// The colours found in a bitmap.
std::set<TColor> Colours(TBitmap* bmp) {
  std::set<TColor> found;
  for (int y = 0; y < bmp->Height(); ++y)
    for (int x = 0; x < bmp->Width(); ++x) found.insert(PixelOf(bmp, x, y));
  return found;
}

TEST(WriteSectionText, ContoursAreDrawnOnTheirSidesAndMissingOnesAreLeftOut) {
  test::TestSkin skin = GlyphSkin();
  TsGeneralData gd;
  gd.Name = "LABEL";
  gd.FontColor = Rgb(0, 0, 0);
  // -1 leaves the left contour out. The top, right and bottom contours each get a colour of their
  // own, so each can be found in the bitmap.
  gd.TCLeft = -1;
  gd.TCTop = Rgb(255, 0, 0);
  gd.TCRight = Rgb(0, 255, 0);
  gd.TCBottom = Rgb(0, 0, 255);
  gd.HotFontColor = Rgb(10, 20, 30);
  const int index = skin.AddSection(gd);
  auto bmp = FilledBitmap(120, 40, 0xFFFFFF);
  bmp->Canvas()->Font()->SetHeight(-16);
  TRect r{0, 0, 120, 40};
  WriteSectionText(bmp->Canvas(), "HIH", true, r, DT_LEFT | DT_SINGLELINE, index, false, skin.Manager());
  const std::set<TColor> seen = Colours(bmp.get());
  EXPECT_TRUE(seen.count(Rgb(0, 0, 0)));
  EXPECT_TRUE(seen.count(Rgb(255, 0, 0)));
  EXPECT_TRUE(seen.count(Rgb(0, 255, 0)));
  EXPECT_TRUE(seen.count(Rgb(0, 0, 255)));
  // The text's rectangle, centred vertically at the left, grown by 1.
  const SIZE size = bmp->Canvas()->TextExtent("HIH");
  EXPECT_EQ(r.left, -1);
  EXPECT_EQ(r.right, size.cx + 1);
  // Vertical centring moves the top by (size.cy - 40) / 2, which truncates toward zero. For a
  // 19-pixel-high text that is -21 / 2 = -10, so top = -1 + 10 = 9.
  EXPECT_EQ(r.top, -1 - (size.cy - 40) / 2);
  // Each contour lies one pixel toward its side: the lowest of the drawn colours is the bottom
  // one's, the highest the top one's, the rightmost the right one's.
  const std::set<TColor> drawn{Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
  // The scan starts with extremes that any drawn pixel replaces: top begins below the bitmap, and
  // bottom and right begin before it.
  int top = 40, bottom = -1, right = -1;
  TColor topColour = 0, bottomColour = 0, rightColour = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const TColor c = PixelOf(bmp.get(), x, y);
      if (!drawn.count(c)) continue;
      if (y < top) top = y, topColour = c;
      if (y > bottom) bottom = y, bottomColour = c;
      if (x > right) right = x, rightColour = c;
    }
  EXPECT_EQ(topColour, Rgb(255, 0, 0));
  EXPECT_EQ(bottomColour, Rgb(0, 0, 255));
  EXPECT_EQ(rightColour, Rgb(0, 255, 0));

  auto hot = FilledBitmap(120, 40, 0xFFFFFF);
  TRect hr{0, 0, 120, 40};
  // Hot text draws in HotFontColor.
  WriteSectionText(hot->Canvas(), "HIH", true, hr, DT_CENTER | DT_SINGLELINE, index, true, skin.Manager());
  const std::set<TColor> hotSeen = Colours(hot.get());
  EXPECT_TRUE(hotSeen.count(Rgb(10, 20, 30)));
  EXPECT_FALSE(hotSeen.count(Rgb(255, 0, 0)));  // the hot contours are all -1

  auto disabled = FilledBitmap(120, 40, 0xFFFFFF);
  TRect dr{0, 0, 120, 40};
  // Disabled text is drawn in clBtnShadow instead of the section's font colour.
  WriteSectionText(disabled->Canvas(), "HIH", false, dr, DT_LEFT | DT_SINGLELINE, index, false, skin.Manager());
  EXPECT_TRUE(Colours(disabled.get()).count(ColorToRGB(clBtnShadow)));
  EXPECT_FALSE(Colours(disabled.get()).count(Rgb(0, 0, 0)));
}

TEST(WriteSectionText, NothingIsDrawnForAnInvalidSection) {
  test::TestSkin skin = GlyphSkin();
  auto bmp = FilledBitmap(60, 20, 0xFFFFFF);
  TRect r{0, 0, 60, 20};
  // Section index 3 is invalid for this skin. The bitmap keeps its single colour and the rectangle
  // keeps its right edge of 60.
  WriteSectionText(bmp->Canvas(), "HIH", true, r, DT_LEFT, 3, false, skin.Manager());
  EXPECT_EQ(Colours(bmp.get()).size(), 1u);
  EXPECT_EQ(r.right, 60);
}

TEST(CutTextToWidth, ShortensWithAnEllipsisToTheCanvasWidth) {
  auto bmp = FilledBitmap(10, 10, 0);
  TCanvas* canvas = bmp->Canvas();
  // A width of 0 gives an empty string. The text's own width keeps it whole. The width of "Rec..."
  // cuts it there, and one pixel less drops one more letter. A width of 1, too narrow for any
  // letter with the ellipsis, gives an empty string.
  EXPECT_EQ(CutTextToWidth(canvas, "Recovery", 0), "");
  EXPECT_EQ(CutTextToWidth(canvas, "Recovery", canvas->TextWidth("Recovery")), "Recovery");
  const int width = canvas->TextWidth("Rec...");
  EXPECT_EQ(CutTextToWidth(canvas, "Recovery", width), "Rec...");
  EXPECT_EQ(CutTextToWidth(canvas, "Recovery", width - 1), "Re...");
  EXPECT_EQ(CutTextToWidth(canvas, "Recovery", 1), "");
  // A text that fits whole is not shortened because the ellipsis would not fit beside it.
  EXPECT_EQ(CutTextToWidth(canvas, "ab", canvas->TextWidth("ab")), "ab");

  // GetTextExtentFont measures with the font handle alone and must agree with the canvas's own
  // width.
  const SIZE measured = GetTextExtentFont(canvas->Font()->Handle(), "Recovery");
  EXPECT_EQ(measured.cx, canvas->TextWidth("Recovery"));
  EXPECT_GT(measured.cy, 0);
}

TEST(FrameHelpers, DrawFrame3DDrawsItsRingsAndShrinksTheRectangle) {
  auto bmp = FilledBitmap(12, 12, 0xFFFFFF);
  TRect r{0, 0, 10, 10};
  int width = 2;
  // A width of 2 draws two rings: red on the left and top, blue on the right and bottom. Each ring
  // moves every side of the rectangle in by one, so {0, 0, 10, 10} becomes {2, 2, 8, 8}, and the
  // width is counted down to 0.
  DrawFrame3D(bmp->Canvas()->Handle(), r, Rgb(255, 0, 0), Rgb(0, 0, 255), width);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(r, (TRect{2, 2, 8, 8}));
  EXPECT_EQ(PixelOf(bmp.get(), 0, 5), Rgb(255, 0, 0));
  EXPECT_EQ(PixelOf(bmp.get(), 1, 5), Rgb(255, 0, 0));
  EXPECT_EQ(PixelOf(bmp.get(), 9, 5), Rgb(0, 0, 255));
  EXPECT_EQ(PixelOf(bmp.get(), 8, 5), Rgb(0, 0, 255));
  EXPECT_EQ(PixelOf(bmp.get(), 5, 9), Rgb(0, 0, 255));
  EXPECT_EQ(PixelOf(bmp.get(), 5, 5), 0xFFFFFF);
  // Column 10 is past the rectangle's right edge, so it stays white.
  EXPECT_EQ(PixelOf(bmp.get(), 10, 5), 0xFFFFFF);
}

TEST(FrameHelpers, DottedRectAndFillAndFrameCopy) {
  auto bmp = FilledBitmap(12, 12, Old);
  // The expectations fix the pattern: (2, 2) and (5, 9) are black, (3, 2) keeps the old colour
  // between dots, and (4, 1), in the row above the top edge, is white.
  DrawDottedRect(bmp->Canvas(), {2, 2, 9, 9});
  EXPECT_EQ(PixelOf(bmp.get(), 2, 2), 0);
  EXPECT_EQ(PixelOf(bmp.get(), 5, 9), 0);
  EXPECT_EQ(PixelOf(bmp.get(), 4, 1), 0xFFFFFF);
  EXPECT_EQ(PixelOf(bmp.get(), 3, 2), Old);

  FillDCRect(bmp->Canvas()->Handle(), {0, 0, 12, 12}, Rgb(1, 2, 3));
  EXPECT_EQ(PixelOf(bmp.get(), 11, 11), Rgb(1, 2, 3));
  auto src = FilledBitmap(12, 12, Rgb(9, 9, 9));
  // The last argument, 2, copies only a two-pixel border. The fill shows through inside it, as at
  // (6, 6).
  BitBltFrame(bmp->Canvas()->Handle(), 0, 0, 12, 12, src->Canvas()->Handle(), 0, 0, 2);
  for (auto [x, y] : {std::pair{0, 6}, {6, 0}, {11, 6}, {6, 11}, {1, 1}, {10, 10}})
    EXPECT_EQ(PixelOf(bmp.get(), x, y), Rgb(9, 9, 9)) << x << "," << y;
  EXPECT_EQ(PixelOf(bmp.get(), 6, 6), Rgb(1, 2, 3));
}

TEST(FrameHelpers, AFrameCopyPlacesItsRightAndBottomStripsAtAbsolutePositions) {
  // Every source pixel tells where it came from.
  auto src = FilledBitmap(24, 24, 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) SetPixelOf(src.get(), x, y, Rgb(x * 10, y * 10, 7));
  auto dst = FilledBitmap(24, 24, Old);
  // X 3, Y 2, W 10, H 9 from (5, 4), strips 2 wide: left (3..4, 2..10), top (5..14, 2..3), right
  // (8..17, 4..12) from columns 8.., bottom (5..12, 7..15) from rows 7.., drawn in that order.
  BitBltFrame(dst->Canvas()->Handle(), 3, 2, 10, 9, src->Canvas()->Handle(), 5, 4, 2);
  struct Case {
    int x, y;
    TColor pixel;
  };
  const Case cases[] = {
      {3, 5, Rgb(50, 70, 7)},    // left: offset by the source point
      {6, 2, Rgb(80, 40, 7)},    // top
      {16, 5, Rgb(160, 70, 7)},  // right: the same column in both, rows from SrcY + T
      {14, 10, Rgb(140, 120, 7)},
      {6, 10, Rgb(80, 100, 7)},  // bottom: columns from SrcX + T, the same row in both
      {12, 14, Rgb(140, 140, 7)},
      {2, 5, Old},               // outside every strip
      {6, 5, Old},
      {20, 20, Old},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelOf(dst.get(), c.x, c.y), c.pixel) << c.x << "," << c.y;
}

}  // namespace
}  // namespace kw
