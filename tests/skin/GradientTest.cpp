// Gradient texts parsed into steps and painted into rows; hue and saturation of colours.
#include "skin/core/sGradient.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "skin/core/sVclUtils.h"
#include "skin/PixelPicture.h"

namespace kw {
namespace {

using test::PixelPicture;

// Every five words make one step; words left over after the last full five are dropped, and empty
// words between semicolons are skipped, so ";;16777215;;0;100;0;0;" still yields the five words of
// one step.
TEST(GradientText, FiveWordsMakeAStep) {
  struct Case {
    const char* Text;
    size_t Steps;
  };
  const Case cases[] = {{"", 0},
                        {" ", 0},
                        {"16777215;0;100;0", 0},
                        {"16777215;0;100;0;0", 1},
                        {"16777215;0;100;0;0;1;2;3;4", 1},
                        {"1;2;30;1;0;3;4;70;2;0", 2},
                        {";;16777215;;0;100;0;0;", 1},
                        {"1;2;25;0;0;3;4;25;0;0;5;6;25;0;0;7;8;25;0;0;9;9;9", 4}};
  for (const Case& c : cases) {
    // The array starts with three entries, so each expected count also shows that parsing replaces
    // what the array held rather than appending to it.
    TsGradArray data(3);
    ParseGradient(c.Text, data);
    EXPECT_EQ(data.size(), c.Steps) << c.Text;
  }
  TsGradArray data;
  ParseGradient("16777215;0;100;0;0", data);
  ASSERT_EQ(data.size(), 1u);
  // The words map in order to Color1, Color2, Percent and Mode; 16777215 is the decimal form of
  // 0xFFFFFF.
  EXPECT_EQ(data[0].Color1, 0xFFFFFF);
  EXPECT_EQ(data[0].Color2, 0);
  EXPECT_EQ(data[0].Percent, 100);
  EXPECT_EQ(data[0].Mode, 0);
  // Parsed into the array that already holds one step, the result has two steps, and the second
  // step's words 3, 4, 70 and 2 land in index 1.
  ParseGradient("1;2;30;1;9;3;4;70;2;9", data);
  EXPECT_EQ(data[1].Color1, 3);
  EXPECT_EQ(data[1].Percent, 70);
  EXPECT_EQ(data[1].Mode, 2);
}

// Percent is clamped to 0..100 (150 becomes 100, -5 becomes 0), a "0x" word is read as hexadecimal
// (0x20 is 32), and a word that is not a number raises EConvertError.
TEST(GradientText, PercentIsClampedAndBadWordsRaise) {
  TsGradArray data;
  ParseGradient("0;0;150;0;0;0;0;-5;0;0;0;0;0x20;0;0", data);
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].Percent, 100);
  EXPECT_EQ(data[1].Percent, 0);
  EXPECT_EQ(data[2].Percent, 32);
  EXPECT_THROW(ParseGradient("0;red;50;0;0", data), EConvertError);
}

class GradientPaint : public ::testing::TestWithParam<bool> {
 protected:
  // Each picture is filled with 0x123456 so that pixels no step touched stay recognisable; the
  // parameter picks bottom-up rows.
  PixelPicture Picture(int w, int h) { return PixelPicture(w, h, GetParam(), 0x123456); }
};

INSTANTIATE_TEST_SUITE_P(Rows, GradientPaint, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BottomUp" : "TopDown"; });

TEST_P(GradientPaint, VerticalStepsShareTheirLastRow) {
  auto p = Picture(3, 11);
  const TsGradArray data = {{RGBColor(0, 0, 250), RGBColor(0, 0, 0), 50, 0}, {RGBColor(200, 0, 0), RGBColor(0, 0, 0), 50, 0}};
  PaintGradient(p.Rows(), MakeRect(0, 0, 3, 11), data);
  // Step one: rows 0 to 5 from blue 250 down (row 5 is painted again by step two).
  for (int y = 0; y < 5; ++y) EXPECT_EQ(p.Get(2, y), RGBColor(0, 0, 250 - 50 * y)) << y;
  // Step two runs from red 200 at row 5 to 0 at row 10, 200 / 5 = 40 per row, so a step reaches
  // Color2 exactly on its last row, as step one reaches 0 at row 5 by 50 per row.
  for (int y = 5; y <= 10; ++y) EXPECT_EQ(p.Get(0, y), RGBColor(200 - 40 * (y - 5), 0, 0)) << y;
  EXPECT_TRUE(p.PaddingIntact());
}

TEST_P(GradientPaint, HorizontalStepsRunLeftToRightInEveryRow) {
  auto p = Picture(11, 3);
  const TsGradArray data = {{RGBColor(0, 100, 0), RGBColor(0, 200, 0), 100, 1}};
  // The rectangle's right and bottom are exclusive here: columns 0 to 10 and rows 1 and 2 are
  // painted while row 0 keeps the fill, and green climbs 100 / 10 = 10 per column from 100 to 200.
  PaintGradient(p.Rows(), MakeRect(0, 1, 11, 3), data);
  for (int x = 0; x <= 10; ++x) {
    EXPECT_EQ(p.Get(x, 1), RGBColor(0, 100 + 10 * x, 0)) << x;
    EXPECT_EQ(p.Get(x, 2), RGBColor(0, 100 + 10 * x, 0)) << x;
    EXPECT_EQ(p.Get(x, 0), 0x123456);
  }
  // Two steps: the first ends at round(40 % of 11) = 4 and the second starts there.
  const TsGradArray two = {{RGBColor(0, 0, 0), RGBColor(0, 0, 80), 40, 1}, {RGBColor(60, 0, 0), RGBColor(0, 0, 0), 60, 1}};
  PaintGradient(p.Rows(), MakeRect(0, 0, 11, 1), two);
  // Step one climbs blue 0 to 80 over columns 0 to 4, 20 per column, so column 3 holds 60; step
  // two falls red 60 to 0 over columns 4 to 10, 10 per column.
  EXPECT_EQ(p.Get(3, 0), RGBColor(0, 0, 60));
  EXPECT_EQ(p.Get(4, 0), RGBColor(60, 0, 0));
  EXPECT_EQ(p.Get(10, 0), RGBColor(0, 0, 0));
}

TEST_P(GradientPaint, NothingForEmptyDataOrAnUnknownModeAndClampedRectangles) {
  auto p = Picture(5, 4);
  PaintGradient(p.Rows(), MakeRect(0, 0, 5, 4), {});
  // Mode 3 paints nothing, just as empty data does.
  PaintGradient(p.Rows(), MakeRect(0, 0, 5, 4), {{0, 0, 100, 3}});
  PaintGradient(p.Rows(), MakeRect(0, 0, 5, 4), {{0, 0, 100, 2}});  // triangles need a device context
  EXPECT_EQ(p.Get(2, 2), 0x123456);
  // A rectangle reaching past the bitmap on every side is cut to it.
  PaintGradient(p.Rows(), MakeRect(-4, -4, 40, 40), {{0xFFFFFF, 0xFFFFFF, 100, 0}});
  PaintGradient(p.Rows(), MakeRect(-4, -4, 40, 40), {{0xFFFFFF, 0xFFFFFF, 100, 1}});
  EXPECT_EQ(p.Get(0, 0), 0xFFFFFF);
  EXPECT_EQ(p.Get(4, 3), 0xFFFFFF);
  EXPECT_TRUE(p.PaddingIntact());
}

// Offsets are in degrees: 120 takes red to green, 360 and -120 wrap round the circle, (200, 100,
// 100) turned by 60 keeps its highest and lowest channel values, and greys, black and white stay
// as they are whatever the offset.
TEST(ColourAdjust, HueTurnsColoursAndLeavesGreys) {
  struct Case {
    int Offset;
    TColor In, Out;
  };
  const Case cases[] = {
      {120, RGBColor(255, 0, 0), RGBColor(0, 255, 0)},
      {240, RGBColor(255, 0, 0), RGBColor(0, 0, 255)},
      {360, RGBColor(255, 0, 0), RGBColor(255, 0, 0)},
      {-120, RGBColor(255, 0, 0), RGBColor(0, 0, 255)},  // backwards round the circle
      {60, RGBColor(200, 100, 100), RGBColor(200, 200, 100)},
      {77, 0x808080, 0x808080},
      {77, 0, 0},
      {77, 0xFFFFFF, 0xFFFFFF},
      {0, static_cast<TColor>(0x7F0000FF), 0x0000FF},  // the top byte is cleared
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeColorHue(c.Offset, c.In), c.Out) << c.Offset << " " << c.In;
}

// Amount 100 pulls every channel to their mean (255 / 3 = 85); 50 goes halfway, 255 to 170 and 0
// to 42.5, rounded to 43; -100 pushes as far away from the mean of 133.3, 200 to 266.7 clamped to
// 255 and 100 to 66.7, rounded to 67. Amount 0 returns the colour untouched, top byte included.
TEST(ColourAdjust, SaturationPullsTowardGreyOrPushesAway) {
  struct Case {
    int Amount;
    TColor In, Out;
  };
  const Case cases[] = {
      {100, RGBColor(255, 0, 0), RGBColor(85, 85, 85)},
      {50, RGBColor(255, 0, 0), RGBColor(170, 43, 43)},
      {-100, RGBColor(200, 100, 100), RGBColor(255, 67, 67)},
      {0, static_cast<TColor>(0x7F123456), static_cast<TColor>(0x7F123456)},
      {100, 0x808080, 0x808080},
      {-60, 0x404040, 0x404040},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeColorSaturation(c.In, c.Amount), c.Out) << c.Amount << " " << c.In;
}

TEST(ColourAdjust, PixelBytesAreBlueFirst) {
  TsColorBytes b;
  ColorToPixelBytes(RGBColor(1, 2, 3), b);
  // RGBColor(1, 2, 3) has red 1 and blue 3; each byte lands under its own channel's name.
  EXPECT_EQ(b.B, 3);
  EXPECT_EQ(b.G, 2);
  EXPECT_EQ(b.R, 1);
}

}  // namespace
}  // namespace kw
