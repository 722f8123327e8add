// Skin sections painted into memory bitmaps: the background layers by weight and transparency,
// over a parent's picture, borders and corner images, a control's face, the parent's colour in
// its border's holes (also after a skin change), and the disabled look.
#include <gtest/gtest.h>

#include <set>

#include "gui/Form.h"
#include "gui/Panel.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGradient.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "TestSkin.h"

namespace kw {
namespace {

using test::FilledBitmap;
using test::Old;
using test::PixelOf;
using test::Rgb;
using test::SetPixelOf;

// The section colour most tests paint with; the gradient test compares it with the painted pixels
// one byte at a time, shifting by 0, 8 and 16.
constexpr TColor Sand = 0x3080C0;

// Master: a 20×10 texture cell at (0, 0) with one colour per column, and a 9×9 framed image at
// (0, 20) whose four corner pixels are key-coloured.
TColor TexturePixel(int x, int y) { return Rgb(x * 10, 40, y * 20); }

// The tests cut their images from two regions of this master: the rectangle {0, 0, 20, 10} gives
// the texture cell and {0, 20, 9, 29} gives the framed image, also in the skin texts given to
// Switch.
void DrawMaster(TBitmap* m) {
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) SetPixelOf(m, x, y, TexturePixel(x, y));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) SetPixelOf(m, x, 20 + y, Rgb(0, 0, 90));
  // Only these four corners carry clFuchsia. The tests expect a pixel painted from one of them to
  // show the parent's picture or colour, and a pixel from the rest of the frame to show the
  // frame's blue.
  for (auto [x, y] : {std::pair{0, 0}, {8, 0}, {0, 8}, {8, 8}}) SetPixelOf(m, x, 20 + y, clFuchsia);
}

// Each test gets a fresh 40 × 40 skin whose master is drawn by DrawMaster, so sections and masks
// added in one test are gone in the next.
class SectionPaint : public ::testing::Test {
 protected:
  // Names the section after how many sections the manager already holds. Two sections added in one
  // test, as in the texture test, therefore get different names. Returns the index AddSection
  // gives.
  int Section(TsGeneralData& gd) {
    gd.Name = "S" + std::to_string(skin.Manager()->Sections.size());
    return skin.AddSection(gd);
  }
  // Checks every pixel of the bitmap: those inside r must equal inside, all others must still be
  // Old. An empty r, as in the border test, thus demands an untouched bitmap. ASSERT_EQ ends only
  // this helper on the first mismatch, not the calling test.
  void ExpectFilled(TBitmap* bmp, const TRect& r, TColor inside) {
    for (int y = 0; y < bmp->Height(); ++y)
      for (int x = 0; x < bmp->Width(); ++x) {
        const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ASSERT_EQ(PixelOf(bmp, x, y), in ? inside : Old) << x << "," << y;
      }
  }
  // The transparency test sets the parent background colour through a free function, and that
  // state outlives the test. Resetting both colours here keeps one test's setting from changing
  // what the next one paints.
  void TearDown() override {
    SetParentBgColor(clNoColor);
    SetMaskFillColor(clNoColor);
  }

  test::TestSkin skin{40, 40, DrawMaster};
};

TEST_F(SectionPaint, APlainSectionFillsItsRectangleWithItsColour) {
  TsGeneralData gd;
  gd.Color = Sand;
  const int index = Section(gd);
  auto bmp = FilledBitmap(30, 20, Old);
  // State 0 with an empty cache source and no offset: the section's own colour is all there is to
  // paint.
  PaintSectionBg(index, gd.Name, EmptyCacheSource, 0, {3, 4, 25, 18}, {0, 0}, bmp.get(), skin.Manager());
  ExpectFilled(bmp.get(), {3, 4, 25, 18}, Sand);
  auto target = FilledBitmap(30, 20, Old);
  PaintSectionToDC(index, gd.Name, EmptyCacheSource, true, 0, {3, 4, 25, 18}, {0, 0}, target->Canvas()->Handle(),
                   skin.Manager());
  // The DC path must give the same pixels as the bitmap path for the same rectangle.
  ExpectFilled(target.get(), {3, 4, 25, 18}, Sand);
}

TEST_F(SectionPaint, AGradientWeightMixesTheGradientWithTheColour) {
  TsGeneralData gd;
  gd.Color = Sand;
  gd.GradientPercent = 40;
  gd.GradientData = "16777215;0;100;0;0";
  // The array is filled before Section copies gd in, so the added section carries the parsed
  // gradient, not just its text.
  ParseGradient(gd.GradientData, gd.GradientArray);
  const int index = Section(gd);
  auto bmp = FilledBitmap(16, 24, Old);
  PaintSectionBg(index, gd.Name, EmptyCacheSource, 0, {0, 0, 16, 24}, {0, 0}, bmp.get(), skin.Manager());
  // 40 % of a white-to-black gradient from the top row to the bottom one, 60 % of the colour,
  // in every column (a pixel or two of rounding between the gradient's steps).
  for (int y = 0; y < 24; ++y) {
    // Row 0 gets 255 and row 23 gets 0. For example, y = 12 gives 255 × 11 / 23 ≈ 122, so each
    // channel should be near 0.4 × 122 plus 0.6 × that channel of Sand.
    const double gradient = 255.0 * (23 - y) / 23;
    for (int x = 0; x < 16; ++x) {
      const TColor got = PixelOf(bmp.get(), x, y);
      for (int shift : {0, 8, 16}) {
        const double expected = gradient * 0.4 + (Sand >> shift & 0xFF) * 0.6;
        ASSERT_NEAR(got >> shift & 0xFF, expected, 3) << x << "," << y << " channel " << shift / 8;
      }
    }
  }
  // Into a part of a larger picture: the same mix up to the rectangle's last column and row,
  // and not a pixel right of or below it.
  auto larger = FilledBitmap(24, 30, Old);
  // The part is 16 × 24, the size of bmp, so the gradient must run from the part's top row to its
  // bottom one. Each pixel must equal bmp's pixel at the same place inside the rectangle, not at
  // the same place in the larger bitmap.
  const TRect part{3, 4, 19, 28};
  PaintSectionBg(index, gd.Name, EmptyCacheSource, 0, part, {0, 0}, larger.get(), skin.Manager());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
      ASSERT_EQ(PixelOf(larger.get(), x, y), inside ? PixelOf(bmp.get(), x - part.left, y - part.top) : Old)
          << x << "," << y;
    }
}

TEST_F(SectionPaint, FullTransparencyShowsTheParentOrItsColour) {
  TsGeneralData gd;
  gd.Color = Sand;
  gd.Transparency = 100;
  const int index = Section(gd);
  auto parent = FilledBitmap(60, 60, 0);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) SetPixelOf(parent.get(), x, y, Rgb(x, y, 7));
  auto bmp = FilledBitmap(20, 20, Old);
  // The parent's pixel (x, y) is Rgb(x, y, 7), so each painted pixel shows which parent pixel was
  // read. Here it is the source origin (10, 5), plus the offset (3, 4), plus the pixel's place
  // inside the rectangle.
  PaintSectionBg(index, gd.Name, {parent.get(), 10, 5, true}, 0, {2, 2, 12, 12}, {3, 4}, bmp.get(), skin.Manager());
  // (2, 2) is the rectangle's first pixel and reads the parent at (10 + 3 + 0, 5 + 4 + 0) = (13,
  // 9). (11, 11) is nine pixels further in and reads (22, 18).
  EXPECT_EQ(PixelOf(bmp.get(), 2, 2), Rgb(13, 9, 7));
  EXPECT_EQ(PixelOf(bmp.get(), 11, 11), Rgb(22, 18, 7));
  // The rectangle's right and bottom edges are exclusive, so (12, 12) keeps its old colour.
  EXPECT_EQ(PixelOf(bmp.get(), 12, 12), Old);

  // With a parent background colour set, the fully transparent section takes that colour
  // everywhere and no longer shows the parent's picture.
  SetParentBgColor(Rgb(1, 2, 3));
  PaintSectionBg(index, gd.Name, {parent.get(), 10, 5, true}, 0, {2, 2, 12, 12}, {3, 4}, bmp.get(), skin.Manager());
  ExpectFilled(bmp.get(), {2, 2, 12, 12}, Rgb(1, 2, 3));

  auto self = FilledBitmap(20, 20, Old);  // a control painting over its own picture: nothing
  PaintSectionBg(index, gd.Name, {self.get(), 0, 0, true}, 0, {0, 0, 20, 20}, {0, 0}, self.get(), skin.Manager());
  EXPECT_EQ(PixelOf(self.get(), 5, 5), Old);
}

TEST_F(SectionPaint, PartialTransparencyBlendsTheSectionOverTheParent) {
  TsGeneralData gd;
  gd.Color = Rgb(200, 100, 0);
  gd.Transparency = 50;
  const int index = Section(gd);
  auto parent = FilledBitmap(30, 30, Rgb(0, 50, 250));
  auto bmp = FilledBitmap(10, 10, Old);
  PaintSectionBg(index, gd.Name, {parent.get(), 0, 0, true}, 0, {0, 0, 10, 10}, {0, 0}, bmp.get(), skin.Manager());
  // alpha = 50 × 255 div 100 = 127 weighs the parent: (s × 128 + d × 127 + 127) shr 8.
  auto mix = [](int s, int d) { return (s * 128 + d * 127 + 127) >> 8; };
  // Worked: mix(200, 0) = 25727 >> 8 = 100, mix(100, 50) = 19277 >> 8 = 75, and mix(0, 250) =
  // 31877 >> 8 = 124.
  EXPECT_EQ(PixelOf(bmp.get(), 4, 4), Rgb(mix(200, 0), mix(100, 50), mix(0, 250)));
}

TEST_F(SectionPaint, TheHotStateTakesItsOwnFieldsAndACustomColourWins) {
  TsGeneralData gd;
  gd.Color = Sand;
  gd.HotColor = Rgb(0, 0, 255);
  const int index = Section(gd);
  auto bmp = FilledBitmap(10, 10, Old);
  // State 1 picks HotColor over Color.
  PaintSectionBg(index, gd.Name, EmptyCacheSource, 1, {0, 0, 10, 10}, {0, 0}, bmp.get(), skin.Manager());
  EXPECT_EQ(PixelOf(bmp.get(), 5, 5), Rgb(0, 0, 255));
  // The two -1 arguments sit where the mode-10 test passes its texture and hot-texture indices, so
  // no texture is given here. The last argument is a custom colour that replaces HotColor, and its
  // low byte lands in Rgb's first channel.
  PaintSectionBg(index, gd.Name, EmptyCacheSource, 1, {0, 0, 10, 10}, {0, 0}, bmp.get(), skin.Manager(), -1, -1,
                 0x0000FF);
  EXPECT_EQ(PixelOf(bmp.get(), 5, 5), Rgb(255, 0, 0));
}

TEST_F(SectionPaint, ATextureLeavesItsRestToTheColourAndAGradientBlendsOverIt) {
  TsGeneralData gd;
  gd.Color = Sand;
  gd.ImagePercent = 100;
  const int index = Section(gd);
  // The last argument, 2, is the mode named by the comment below.
  skin.AddMask(gd.Name, "PATTERN", {0, 0, 20, 10}, 1, 0, 0, 2);
  auto bmp = FilledBitmap(50, 30, Old);
  PaintSectionBg(index, gd.Name, EmptyCacheSource, 0, {0, 0, 50, 30}, {0, 0}, bmp.get(), skin.Manager());
  // 27 − 20 = 7: the cells repeat every 20 columns. Row 10 lies below the 10-row cell, so it keeps
  // the section colour.
  EXPECT_EQ(PixelOf(bmp.get(), 27, 3), TexturePixel(7, 3));  // mode 2: a row of cells along the top
  EXPECT_EQ(PixelOf(bmp.get(), 27, 10), Sand);

  // Texture 60 % and gradient 60 %: the section painter keeps both, the cached one gives the
  // plain colour for weights above 100.
  TsGeneralData both = gd;
  both.ImagePercent = 60;
  both.GradientPercent = 60;
  both.GradientData = "0;0;100;0;0";
  ParseGradient(both.GradientData, both.GradientArray);
  const int bothIndex = Section(both);
  const int bothTexture = skin.AddMask(both.Name, "PATTERN", {0, 0, 20, 10}, 1, 0, 0, 0);
  auto layered = FilledBitmap(20, 10, Old);
  PaintSectionBg(bothIndex, both.Name, EmptyCacheSource, 0, {0, 0, 20, 10}, {0, 0}, layered.get(), skin.Manager());
  // 60 × 255 / 100 = 153.
  const int alpha = 60 * 255 / 100;  // the texture keeps its weight over the black gradient
  const TColor t = TexturePixel(5, 5);
  auto over = [&](int texture) { return (0 * (255 - alpha) + texture * alpha + 127) >> 8; };
  // Worked for TexturePixel(5, 5) = Rgb(50, 40, 100). The black gradient adds nothing, so over(50)
  // = 7777 >> 8 = 30, over(40) = 6247 >> 8 = 24 and over(100) = 15427 >> 8 = 60, giving Rgb(30,
  // 24, 60).
  EXPECT_EQ(PixelOf(layered.get(), 5, 5), Rgb(over(t & 0xFF), over((t >> 8) & 0xFF), over(t >> 16)));
  EXPECT_EQ(PixelOf(layered.get(), 19, 5), TexturePixel(19, 5));  // the last column keeps the texture
  auto cached = FilledBitmap(20, 10, Old);
  // The same section, with its texture index passed directly and no hot texture (-1).
  PaintSectionBgCached(bothIndex, bothTexture, -1, both.Name, EmptyCacheSource, 0, {0, 0, 20, 10}, {0, 0}, cached.get(),
                       skin.Manager());
  ExpectFilled(cached.get(), {0, 0, 20, 10}, Sand);
}

TEST_F(SectionPaint, PaintSectionDrawsTheBorderOnlyInsideTheBitmap) {
  TsGeneralData gd;
  gd.Color = Sand;
  const int index = Section(gd);
  // The framed image from the master becomes the section's BORDERSMASK. Its corner pixels are the
  // key colour.
  skin.AddMask(gd.Name, "BORDERSMASK", {0, 20, 9, 29}, 1, 0, 3, 0);
  auto parent = FilledBitmap(40, 40, Rgb(0, 255, 0));
  auto bmp = FilledBitmap(20, 20, Old);
  PaintSection(index, gd.Name, {parent.get(), 0, 0, true}, true, 0, {0, 0, 20, 20}, {0, 0}, bmp.get(), skin.Manager());
  // The parent is plain green, so any green pixel can only have come from the parent.
  EXPECT_EQ(PixelOf(bmp.get(), 0, 0), Rgb(0, 255, 0));  // a key corner shows the parent
  EXPECT_EQ(PixelOf(bmp.get(), 1, 0), Rgb(0, 0, 90));
  EXPECT_EQ(PixelOf(bmp.get(), 10, 10), Rgb(0, 0, 90));  // the plain image's centre is drawn too

  auto untouched = FilledBitmap(20, 20, Old);
  // Each rectangle leaves nothing drawn: {5, 5, 21, 15} reaches past the 20-pixel width, {-1, 0,
  // 10, 10} starts left of the bitmap, and {5, 5, 5, 9} has no width.
  for (const TRect& r : {TRect{5, 5, 21, 15}, TRect{-1, 0, 10, 10}, TRect{5, 5, 5, 9}})
    PaintSection(index, gd.Name, EmptyCacheSource, true, 0, r, {0, 0}, untouched.get(), skin.Manager());
  // index + 5 names no section added in this test, so it too must leave the bitmap untouched.
  PaintSection(index + 5, gd.Name, EmptyCacheSource, true, 0, {0, 0, 20, 20}, {0, 0}, untouched.get(), skin.Manager());
  ExpectFilled(untouched.get(), {}, Old);
}

TEST_F(SectionPaint, PaintSectionWithMaskPaintsTheGivenBorderOverTheBackground) {
  TsGeneralData gd;
  gd.Color = Sand;
  const int index = Section(gd);
  // The image belongs to another section name. PaintSectionWithMask below takes it by index, so
  // the section being painted does not need to own it.
  const int border = skin.AddMask("ELSEWHERE", "FRAME", {0, 20, 9, 29}, 1, 0, 3, 0);
  auto parent = FilledBitmap(40, 40, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) SetPixelOf(parent.get(), x, y, Rgb(x * 5, y * 5, 9));
  const TsCacheSource source{parent.get(), 1, 2, true};
  auto bmp = FilledBitmap(30, 30, Old);
  PaintSectionWithMask(index, border, -1, -1, gd.Name, source, false, 0, {2, 2, 22, 22}, {3, 4}, bmp.get(),
                       skin.Manager());
  EXPECT_EQ(PixelOf(bmp.get(), 3, 2), Rgb(0, 0, 90)) << "the border";
  EXPECT_EQ(PixelOf(bmp.get(), 12, 12), Sand) << "the section's colour inside, the centre not filled";
  // A key corner shows the parent under it: the source moved by the offset.
  EXPECT_EQ(PixelOf(bmp.get(), 2, 2), Rgb((1 + 3 + 2) * 5, (2 + 4 + 2) * 5, 9));
  // (1, 1) lies outside the rectangle {2, 2, 22, 22} and (22, 22) sits on its exclusive corner, so
  // neither may change.
  EXPECT_EQ(PixelOf(bmp.get(), 1, 1), Old);
  EXPECT_EQ(PixelOf(bmp.get(), 22, 22), Old);

  auto plain = FilledBitmap(30, 30, Old);
  // 999 is an index that no image has in this skin.
  PaintSectionWithMask(index, 999, -1, -1, gd.Name, source, false, 0, {2, 2, 22, 22}, {3, 4}, plain.get(),
                       skin.Manager());
  EXPECT_EQ(PixelOf(plain.get(), 2, 2), Sand) << "no such image: the background alone";
}

TEST_F(SectionPaint, AMaskedTextureOfMode10IsDrawnLastInTheNormalStateOnly) {
  TsGeneralData gd;
  // Both colours are the same, so a texture left undrawn shows Sand whichever state is painted.
  gd.Color = gd.HotColor = Sand;
  const int index = Section(gd);
  // A 10 x 10 cell with its alpha half black below: the picture shows whole.
  auto cells = [&](int stretch, int maskType) {
    // Rows 0–9 hold the picture and rows 10–19 stay black. The 10 × 20 image is thus one 10 × 10
    // cell over its alpha half.
    std::shared_ptr<TBitmap> image = FilledBitmap(10, 20, 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) SetPixelOf(image.get(), x, y, Rgb(x * 20, y * 20, 7));
    const int mask = skin.AddOwnMask(gd.Name, "PATTERN", image, 1, maskType);
    // StretchMode is set after AddOwnMask, directly in the manager's mask list, so the image keeps
    // the mode this case asks for.
    skin.Manager()->Masks[mask].StretchMode = static_cast<std::int16_t>(stretch);
    return mask;
  };
  // mode10 has an alpha half and mode 10. otherMode has the alpha half but mode 0. noAlpha has
  // mode 10 but mask type 0.
  const int mode10 = cells(10, 1), otherMode = cells(0, 1), noAlpha = cells(10, 0);
  auto parent = FilledBitmap(40, 40, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) SetPixelOf(parent.get(), x, y, Rgb(x * 5, y * 5, 9));
  struct Case {
    int state, texture, hotTexture;
    bool drawn;
  };
  // A drawn texture needs state 0. When the texture is -1 or has no alpha half, the hot texture
  // stands in, as the fourth and fifth cases show.
  const Case cases[] = {
      {0, mode10, -1, true},     {1, mode10, mode10, false},  {0, -1, mode10, true},
      {0, otherMode, mode10, false},  // the texture has an alpha half: it alone is asked
      {0, noAlpha, mode10, true},     // it has none: the hot texture is drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.texture << " " << c.hotTexture);
    auto bmp = FilledBitmap(30, 30, Old);
    PaintSectionBg(index, gd.Name, {parent.get(), 1, 2, true}, c.state, {2, 3, 27, 28}, {0, 0}, bmp.get(),
                   skin.Manager(), c.texture, c.hotTexture);
    // The rectangle starts at (2, 3), so (3, 4) is cell pixel (1, 1) = Rgb(20, 20, 7).
    EXPECT_EQ(PixelOf(bmp.get(), 3, 4), c.drawn ? Rgb(20, 20, 7) : Sand);
    // (21, 22) is 19 pixels into the rectangle both ways, the second cell's pixel (9, 9) =
    // Rgb(180, 180, 7).
    EXPECT_EQ(PixelOf(bmp.get(), 21, 22), c.drawn ? Rgb(180, 180, 7) : Sand);
    // Right of and below the whole cells, what lies under the control.
    EXPECT_EQ(PixelOf(bmp.get(), 24, 5), c.drawn ? Rgb((1 + 24) * 5, (2 + 5) * 5, 9) : Sand);
    // Column 27 is the rectangle's exclusive right edge.
    EXPECT_EQ(PixelOf(bmp.get(), 27, 5), Old);
  }
}

// A panel on a form, with the skin state a skinned panel owns.
class ControlFace : public SectionPaint {
 protected:
  void SetUp() override {
    // This form colour is the parent's colour the ControlFace tests expect in border holes.
    form->SetColor(Rgb(10, 200, 30));
    panel->SetParent(form.get());
    // The tests' 20 × 15 bitmaps and cache refills match these bounds' last two values.
    panel->SetBounds(5, 5, 20, 15);
    state.SetSkinManager(skin.Manager());
  }
  // Fields initialise in declaration order: panel needs form, and state needs panel. Reordering
  // these three fields would hand a later one an object not yet made.
  TOwned<TForm> form = CreateOwned<TForm>(nullptr);
  TPanel* panel = Create<TPanel>(form.get());
  TsCommonData state{panel, true};
};

TEST_F(ControlFace, TheFaceTakesTheParentsColourInItsCornersAndCarriesTheCornerImages) {
  TsGeneralData gd;
  gd.Name = "PANEL";
  gd.Color = Sand;
  skin.AddSection(gd);
  // Rows 0–8 hold the image and rows 9–17 stay black.
  std::shared_ptr<TBitmap> border = FilledBitmap(9, 18, 0);  // alpha half black: the image shows
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) SetPixelOf(border.get(), x, y, Rgb(0, 0, 90));
  // Only the top-left corner carries the key colour, so only that corner should take the form's
  // colour.
  SetPixelOf(border.get(), 0, 0, clFuchsia);
  skin.AddOwnMask("PANEL", "BORDERSMASK", border, 1, 1, 3);
  skin.AddMask("PANEL", "IMGBTMRIGHT", {0, 0, 4, 2}, 1, 0);  // a 4×2 corner image from the texture
  state.SetSkinSection("PANEL");
  // SetSkinSection must find the PANEL section's BORDERSMASK for the face to draw a border.
  ASSERT_TRUE(skin.Manager()->IsValidMaskIndex(state.BorderIndex));

  auto bmp = FilledBitmap(20, 15, Old);
  PaintControlFace(&state, EmptyCacheSource, true, 0, {0, 0, 20, 15}, {0, 0}, bmp.get(), true);
  EXPECT_EQ(PixelOf(bmp.get(), 0, 0), Rgb(10, 200, 30));
  EXPECT_EQ(PixelOf(bmp.get(), 1, 0), Rgb(0, 0, 90));
  // The 4 × 2 corner image sits in the bottom-right corner: (20 − 4, 15 − 2) = (16, 13) is its
  // first pixel, and (19, 14) its last, TexturePixel(3, 1).
  EXPECT_EQ(PixelOf(bmp.get(), 16, 13), TexturePixel(0, 0));
  EXPECT_EQ(PixelOf(bmp.get(), 19, 14), TexturePixel(3, 1));
  EXPECT_EQ(ParentBgColor(), clFuchsia);  // both colours are reset after the paint
  EXPECT_EQ(MaskFillColor(), clNoColor);
}

TEST_F(ControlFace, BorderHolesTakeTheParentsColourAndNoStaleMaskAfterASkinChange) {
  skin.Switch("A", "[PANEL]\r\nCOLOR=0\r\nBORDERSMASK=#(0,20,9,29) (1,0,3)\r\n");
  state.SetSkinSection("PANEL");
  // The skin text declares one image, so the panel's border gets index 0.
  ASSERT_EQ(state.BorderIndex, 0);
  state.InitCacheBmp();
  auto refill = [&] {
    state.CacheBmp()->Canvas()->Brush()->SetColor(Old);
    state.CacheBmp()->Canvas()->FillRect({0, 0, 20, 15});
  };
  refill();
  // Only the top-left and bottom-right holes get the form's colour. The other corners and the
  // border's own pixels keep the refill colour.
  PaintSkinBorderSides(&state, 0, SideTopLeft | SideBottomRight);
  TBitmap* cache = state.CacheBmp();
  EXPECT_EQ(PixelOf(cache, 0, 0), Rgb(10, 200, 30));
  EXPECT_EQ(PixelOf(cache, 19, 14), Rgb(10, 200, 30));
  EXPECT_EQ(PixelOf(cache, 19, 0), Old);
  EXPECT_EQ(PixelOf(cache, 1, 0), Old);
  // Painting all sides also fills the remaining corners, (19, 0) and (0, 14).
  PaintSkinBorders(&state, 0);
  EXPECT_EQ(PixelOf(cache, 19, 0), Rgb(10, 200, 30));
  EXPECT_EQ(PixelOf(cache, 0, 14), Rgb(10, 200, 30));

  // The new skin's first image belongs to another section; the panel's section has none.
  skin.Switch("B", "[BUTTON]\r\nBORDERSMASK=#(0,20,9,29) (1,0,3)\r\n[PANEL]\r\nCOLOR=0\r\n");
  TMessage loaded = MakeSkinCmd(SKC_SKINLOADED, reinterpret_cast<LPARAM>(skin.Manager()));
  HandleSkinCmd(loaded, &state);
  // After the skin-loaded command the panel must drop index 0. Otherwise it would fill holes for
  // another section's border.
  EXPECT_EQ(state.BorderIndex, -1);
  state.InitCacheBmp();
  // The cache pointer is read again after InitCacheBmp rather than kept from before the skin
  // change.
  cache = state.CacheBmp();
  refill();
  PaintSkinBorders(&state, 0);
  EXPECT_EQ(PixelOf(cache, 0, 0), Old);
}

TEST_F(ControlFace, TheCacheCopyFillsTheBorderHolesFirstOnlyWhenAsked) {
  skin.Switch("A", "[PANEL]\r\nCOLOR=0\r\nBORDERSMASK=#(0,20,9,29) (1,0,3)\r\n");
  state.SetSkinSection("PANEL");
  state.InitCacheBmp();
  for (bool borders : {false, true}) {
    state.CacheBmp()->Canvas()->Brush()->SetColor(Old);
    state.CacheBmp()->Canvas()->FillRect({0, 0, 20, 15});
    auto target = FilledBitmap(20, 15, 0xFFFFFF);
    CopyCacheToDC(panel, &state, POINT{0, 0}, RECT{0, 0, 20, 15}, target->Canvas()->Handle(), borders);
    // GdiFlush sends the calling thread's batched GDI drawing to the bitmap before its pixels are
    // read.
    GdiFlush();
    EXPECT_EQ(PixelOf(target.get(), 0, 0), borders ? Rgb(10, 200, 30) : Old) << borders;
    EXPECT_EQ(PixelOf(target.get(), 19, 14), borders ? Rgb(10, 200, 30) : Old) << borders;
    EXPECT_EQ(PixelOf(target.get(), 1, 0), Old) << "the border's own pixels stay the cache's";
  }
}

// The colours found in a bitmap.
std::set<TColor> Colours(TBitmap* bmp) {
  std::set<TColor> found;
  for (int y = 0; y < bmp->Height(); ++y)
    for (int x = 0; x < bmp->Width(); ++x) found.insert(PixelOf(bmp, x, y));
  return found;
}

TEST_F(ControlFace, ControlTextTakesTheSectionsColourUnlessTheControlKeepsItsFont) {
  TsGeneralData gd;
  gd.Name = "PANEL";
  gd.FontColor = Rgb(200, 0, 0);
  skin.AddSection(gd);
  state.SetSkinSection("PANEL");
  panel->Font()->SetColor(Rgb(0, 0, 200));
  for (bool customFont : {false, true}) {
    state.SetCustomFont(customFont);
    auto bmp = FilledBitmap(80, 30, 0xFFFFFF);
    TRect r{0, 0, 80, 30};
    // The true argument is the enabled flag; the disabled case below passes false.
    WriteSkinDataText(bmp->Canvas(), "HIH", true, r, DT_LEFT | DT_SINGLELINE, &state, false);
    const std::set<TColor> seen = Colours(bmp.get());
    EXPECT_EQ(seen.count(Rgb(200, 0, 0)), customFont ? 0u : 1u);
    EXPECT_EQ(seen.count(Rgb(0, 0, 200)), customFont ? 1u : 0u);
  }
  state.SetSkinSection("NOSUCH");  // no section: the control's own font colour
  auto plain = FilledBitmap(80, 30, 0xFFFFFF);
  TRect r{0, 0, 80, 30};
  WriteSkinDataText(plain->Canvas(), "HIH", true, r, DT_LEFT | DT_SINGLELINE, &state, false);
  EXPECT_EQ(Colours(plain.get()).count(Rgb(0, 0, 200)), 1u);
  // Disabled, still without a section: the same plain text, not the embossed look of a skin.
  auto disabled = FilledBitmap(80, 30, 0xFFFFFF);
  TRect dr{0, 0, 80, 30};
  WriteSkinDataText(disabled->Canvas(), "HIH", false, dr, DT_LEFT | DT_SINGLELINE, &state, false);
  const std::set<TColor> seen = Colours(disabled.get());
  EXPECT_EQ(seen.count(Rgb(0, 0, 200)), 1u);
  // The embossed disabled look would bring in the button shadow colour, so its absence shows the
  // plain path was taken.
  EXPECT_EQ(seen.count(ColorToRGB(clBtnShadow)), 0u);
}

TEST_F(ControlFace, ADisabledLookBlendsHalfwayToTheParentsColourOrMostlyToItsPicture) {
  auto own = FilledBitmap(6, 6, Rgb(1, 101, 201));
  form->SetColor(0xFFFFFF);
  ApplyDisabledKind(own.get(), TsDisabledKind{dkBlended}, form.get(), {0, 0}, EmptyCacheSource);
  // Blending halfway to the white form: (1 + 255) / 2 = 128, (101 + 255) / 2 = 178 and (201 + 255)
  // / 2 = 228.
  EXPECT_EQ(PixelOf(own.get(), 2, 2), Rgb(128, 178, 228));

  auto parent = FilledBitmap(20, 20, Rgb(200, 200, 200));
  auto control = FilledBitmap(6, 6, Rgb(100, 150, 200));
  // With a parent source the blend reads the parent's picture, here plain Rgb(200, 200, 200),
  // instead of the form's colour.
  ApplyDisabledKind(control.get(), TsDisabledKind{dkGrayed, dkBlended}, form.get(), {2, 3}, {parent.get(), 1, 1, true});
  EXPECT_EQ(PixelOf(control.get(), 3, 3), Rgb(180, 180, 180));  // grey 150, then 40 % of it over 60 % parent
}

}  // namespace
}  // namespace kw
