// Bitmap buttons and images: where glyph and caption go, the glyph on the screen, one click per
// press, and pictures placed as they are, centred or stretched.
#include <memory>

#include "ControlsTestSupport.h"
#include "gui/BitBtn.h"
#include "gui/Image.h"
#include "support/Screenshot.h"

namespace {

using kwtest::FormTest;

// Compares field by field, because RECT has no operator==.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Client 100 by 40, glyph 16 by 16, text 40 by 12. Vertically, (40 - 16 + 1) / 2 = 12 for the
// glyph and (40 - 12 + 1) / 2 = 14 for the text. With the glyph on the right, the text starts at
// 20 and the glyph at 20 + 40 + 4 = 64. With margin 0 the glyph touches the edge and the text
// starts at 16 + 7 = 23. With margin 2 and the glyph at the bottom, the glyph is at 40 - 2 - 16 =
// 22 and the text at 22 - 4 - 12 = 6.
TEST(ButtonLayout, PlacesGlyphAndCaptionByLayoutMarginAndSpacing) {
  const RECT client{0, 0, 100, 40};
  const SIZE glyph{16, 16}, text{40, 12};
  struct Case {
    kw::TButtonLayout layout;
    int margin, spacing;
    POINT glyph;
    RECT text;
  };
  const Case cases[] = {
      // Centred together: (100 - (16 + 4 + 40) + 1) / 2 = 20 from the left.
      {kw::blGlyphLeft, -1, 4, {20, 12}, {40, 14, 80, 26}},
      {kw::blGlyphRight, -1, 4, {64, 12}, {20, 14, 60, 26}},
      {kw::blGlyphLeft, 0, 7, {0, 12}, {23, 14, 63, 26}},
      // Glyph on top: (40 - (16 + 4 + 12) + 1) / 2 = 4 from the top.
      {kw::blGlyphTop, -1, 4, {42, 4}, {30, 24, 70, 36}},
      {kw::blGlyphBottom, 2, 4, {42, 22}, {30, 6, 70, 18}},
      // Even spread: margin and spacing both (100 - 56) / 3 = 14.
      {kw::blGlyphLeft, -1, -1, {14, 12}, {44, 14, 84, 26}},
  };
  for (const Case& c : cases) {
    const kw::TButtonLayoutResult r = kw::CalcButtonLayout(client, glyph, text, c.layout, c.margin, c.spacing);
    EXPECT_EQ(r.glyph.x, c.glyph.x) << static_cast<int>(c.layout) << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(r.glyph.y, c.glyph.y) << static_cast<int>(c.layout) << " " << c.margin << " " << c.spacing;
    EXPECT_TRUE(Same(r.text, c.text)) << static_cast<int>(c.layout) << " " << c.margin << " " << c.spacing;
  }
  // With no glyph the text alone is centred: (100 - 40 + 1) / 2 = 30.
  EXPECT_EQ(kw::CalcButtonLayout(client, {0, 0}, text, kw::blGlyphLeft, -1, 4).text.left, 30)
      << "no glyph: no spacing";
}

// A glyph of `w` x 16 on fuchsia (the transparent colour) with a red square in each cell.
std::unique_ptr<kw::TBitmap> MakeGlyph(int w) {
  auto glyph = std::make_unique<kw::TBitmap>(w, 16);
  kw::TCanvas* canvas = glyph->Canvas();
  canvas->Brush()->SetColor(kw::clFuchsia);
  canvas->FillRect({0, 0, w, 16});
  canvas->Brush()->SetColor(kw::clRed);
  // One 8 by 8 red square, at 4 to 12, in each 16-pixel cell, so a 32-wide glyph has two cells.
  for (int x = 0; x < w; x += 16) canvas->FillRect({x + 4, 4, x + 12, 12});
  return glyph;
}

TEST_F(FormTest, BitButtonDrawsItsGlyphAndClicksOncePerPress) {
  auto* button = kw::Create<kw::TBitBtn>(form.get());
  button->SetParent(form.get());
  button->SetBounds(20, 20, 140, 40);
  button->SetCaption("Start Scan");
  button->SetGlyph(*MakeGlyph(16));
  button->SetLayout(kw::blGlyphLeft);
  button->SetMargin(8);
  int clicks = 0;
  button->OnClick = kw::TNotifyEvent([&](kw::TObject*) { ++clicks; });
  form->Show();
  kwtest::Settle(80);

  // The button's face is inset 3 pixels: its frame, then 2 pixels of border.
  HDC dc = GetDC(button->Handle());
  // The face is 40 - 6 = 34 high, so the glyph top is 3 + (34 - 16 + 1) / 2 = 12. The x of 3 + 8 +
  // 8 is the inset plus the margin plus 8 into the glyph, which lands inside the red square.
  const int glyph_top = 3 + (40 - 6 - 16 + 1) / 2;
  EXPECT_EQ(GetPixel(dc, 3 + 8 + 8, glyph_top + 8), RGB(255, 0, 0)) << "the glyph's red square";
  // Glyph pixel (1, 1) is fuchsia, so the button face must show through it.
  EXPECT_EQ(GetPixel(dc, 3 + 8 + 1, glyph_top + 1), GetSysColor(COLOR_BTNFACE)) << "fuchsia is see-through";
  ReleaseDC(button->Handle(), dc);
  kwtest::SaveScreenshot(button->Handle(), "bit_button");

  kwtest::ClickCenter(button);
  kwtest::RunUntil([&] { return clicks > 0; });
  kwtest::Settle();
  EXPECT_EQ(clicks, 1);

  // A 32 by 16 glyph splits into two 16-pixel square cells.
  button->SetGlyph(*MakeGlyph(32));
  EXPECT_EQ(button->NumGlyphs(), 2) << "two square cells: up and disabled";
}

// The image is 100 by 60 and holds a 40 by 20 blue picture, built in a local bitmap during SetUp.
class Images : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    image->SetParent(form.get());
    image->SetBounds(10, 10, 100, 60);
    kw::TBitmap picture(40, 20);
    picture.Canvas()->Brush()->SetColor(kw::clBlue);
    picture.Canvas()->FillRect({0, 0, 40, 20});
    image->Picture()->SetGraphic(&picture);
  }
  kw::TImage* image = kw::Create<kw::TImage>(form.get());
};

TEST_F(Images, PlaceThePictureAsAskedAndClick) {
  struct Case {
    bool center, stretch, proportional;
    RECT dest;
  };
  // Centred: (100 - 40) / 2 = 30 and (60 - 20) / 2 = 20. Stretched: the whole 100 by 60.
  // Proportional scales by min(100 / 40, 60 / 20) = 2.5, giving 100 by 50 at the top, or top 5
  // when centred. Proportional without stretch leaves the small picture at 40 by 20.
  const Case cases[] = {
      {false, false, false, {0, 0, 40, 20}},  {true, false, false, {30, 20, 70, 40}},
      {false, true, false, {0, 0, 100, 60}},  {false, true, true, {0, 0, 100, 50}},
      {true, true, true, {0, 5, 100, 55}},    {true, false, true, {30, 20, 70, 40}},
  };
  for (const Case& c : cases) {
    image->SetCenter(c.center);
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    EXPECT_TRUE(Same(image->DestRect(), c.dest)) << c.center << c.stretch << c.proportional;
  }
  int clicks = 0;
  image->OnClick = kw::TNotifyEvent([&](kw::TObject*) { ++clicks; });
  form->Show();
  kwtest::Settle(50);
  HDC dc = GetDC(form->Handle());
  // The last case leaves the picture centred at 30 to 70 by 20 to 40, so (50, 30) falls inside it
  // and (2, 2) falls outside. Both are read through the form's DC.
  EXPECT_EQ(GetPixel(dc, 10 + 50, 10 + 30), RGB(0, 0, 255)) << "the centred picture, drawn by the form";
  EXPECT_NE(GetPixel(dc, 10 + 2, 10 + 2), RGB(0, 0, 255));
  ReleaseDC(form->Handle(), dc);
  kwtest::ClickOn(image, {50, 30});
  kwtest::RunUntil([&] { return clicks > 0; });
  kwtest::Settle();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
