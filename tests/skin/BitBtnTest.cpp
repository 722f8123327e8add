// The skinned bit button on a test form under the program's own skin: where glyph and caption
// go by layout, alignment, margin and spacing; the glyph drawn over or under the border; an
// image list's item, none for an index out of range, and the two-cell glyph it leaves when the
// skin goes; the blend clamp; a disabled action; a press and release shown over a stale
// Updating flag.
#include <gtest/gtest.h>

#include "gui/ActnList.h"
#include "skin/SkinControlsSupport.h"
#include "skin/controls/sBitBtn.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

constexpr TColor kGlyphRed = 0x0000E0;

// A 12 x 12 glyph: a red square on the key colour (its bottom-left pixel).
std::unique_ptr<TBitmap> RedGlyph(int size = 12) {
  std::unique_ptr<TBitmap> glyph = NewBitmap24(size, size);
  glyph->Canvas()->Brush()->SetColor(clFuchsia);
  glyph->Canvas()->FillRect({0, 0, size, size});
  glyph->Canvas()->Brush()->SetColor(kGlyphRed);
  glyph->Canvas()->FillRect({2, 2, size - 2, size - 2});
  return glyph;
}

class SkinnedBitBtn : public kwtest::SkinnedForm {
 protected:
  void SetUp() override {
    SkinnedForm::SetUp();
    button = Add<TsBitBtn>(20, 20, 160, 60, "Go");
    button->SetGlyph(*RedGlyph());
    other = Add<TsBitBtn>(20, 200, 100, 30, "Other");
    ShowForm();
    other->SetFocus();
    kwtest::PumpUntilIdle();
  }
  TColor At(POINT p) { return PixelAt(button->SkinData()->CacheBmp(), p.x, p.y); }
  TColor GlyphCentre() {
    const RECT r = button->GlyphRect();
    return At({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  void Rebuild() {
    button->SkinData()->BGChanged = true;
    button->Repaint();
  }

  TsBitBtn* button = nullptr;
  TsBitBtn* other = nullptr;
};

TEST(BitBtnCaption, PlacesTheCaptionByLayoutAlignmentMarginAndSpacing) {
  const RECT client{0, 0, 100, 40};
  const SIZE g{16, 16}, t{30, 13};
  struct Case {
    TButtonLayout layout;
    TAlignment alignment;
    int margin, spacing;
    POINT text;
  };
  const Case cases[] = {
      // Margin -1 with a left block: 2 from the edge, then glyph and spacing.
      {blGlyphLeft, taLeftJustify, -1, 4, {2 + 16 + 4, 14}},
      // Centred block: glyph + 4 + text centred as one.
      {blGlyphLeft, taCenter, -1, 4, {(100 - 30 - 4 - 16) / 2 + 4 + 16, 14}},
      {blGlyphLeft, taRightJustify, 5, 4, {100 - 5 - 30, 14}},
      {blGlyphRight, taLeftJustify, 5, 4, {5, 14}},
      {blGlyphRight, taRightJustify, 5, 4, {100 - 5 - 16 - 4 - 30, 14}},
      // Spacing -1 spreads: a third of what is left before, between and after.
      {blGlyphLeft, taLeftJustify, -1, -1, {(100 - 46) / 3 + 16 + (100 - 46) / 3, 14}},
      {blGlyphTop, taCenter, -1, 2, {35, (40 - 16 - 2 - 13) / 2 + 16 + 2}},
      {blGlyphBottom, taCenter, -1, 2, {35, 40 - 16 - (40 - 16 - 2 - 13) / 2 - 2 - 13}},
  };
  for (const Case& c : cases) {
    const RECT r = CalcBitBtnCaption(client, g, t, c.spacing, c.margin, c.alignment, c.layout, false);
    EXPECT_EQ(r.left, c.text.x) << static_cast<int>(c.layout) << "/" << static_cast<int>(c.alignment);
    EXPECT_EQ(r.top, c.text.y) << static_cast<int>(c.layout) << "/" << static_cast<int>(c.alignment);
    EXPECT_EQ(r.right - r.left, t.cx);
  }
  // Right to left, the glyph's sides swap.
  EXPECT_EQ(CalcBitBtnCaption(client, g, t, 4, 5, taLeftJustify, blGlyphLeft, true).left, 5);
}

TEST_F(SkinnedBitBtn, EachLayoutPutsTheGlyphWhereItsRectangleSays) {
  struct Case {
    TButtonLayout layout;
    TAlignment alignment;
    int margin;
  };
  for (const Case& c : {Case{blGlyphLeft, taLeftJustify, -1}, Case{blGlyphLeft, taCenter, 6},
                        Case{blGlyphRight, taRightJustify, 6}, Case{blGlyphTop, taCenter, -1},
                        Case{blGlyphBottom, taCenter, -1}}) {
    button->SetLayout(c.layout);
    button->SetAlignment(c.alignment);
    button->SetMargin(c.margin);
    Rebuild();
    const RECT r = button->GlyphRect();
    EXPECT_EQ(r.right - r.left, 12);
    EXPECT_EQ(GlyphCentre(), kGlyphRed) << static_cast<int>(c.layout);
    EXPECT_NE(At({r.left, r.top}), kGlyphRed) << "the glyph's key colour shows the face";
    RECT caption{};
    button->CaptionRect(caption);
    RECT overlap{};
    EXPECT_FALSE(IntersectRect(&overlap, &r, &caption)) << "glyph and caption apart";
  }
  // Left, margin -1, spacing 4, left-justified: the glyph at 0 and the caption at 2 + 12 + 4.
  button->SetLayout(blGlyphLeft);
  button->SetAlignment(taLeftJustify);
  button->SetMargin(-1);
  button->SetSpacing(4);
  RECT caption{};
  button->CaptionRect(caption);
  EXPECT_EQ(button->GlyphRect().left, 0);
  EXPECT_EQ(caption.left, 2 + 12 + 4);
  kwtest::SaveScreenshot(form->Handle(), "skinned-bitbtn-layouts");
}

TEST_F(SkinnedBitBtn, TheBorderCoversAGlyphAtTheEdgeOnlyWhenAskedTo) {
  button->SetGlyph(*RedGlyph(60));  // as high as the button: it reaches the border
  button->SetCaption("");
  Rebuild();
  EXPECT_EQ(At({button->GlyphRect().left + 10, 3}), kGlyphRed) << "over the border";
  button->SetDrawOverBorder(false);
  Rebuild();
  EXPECT_NE(At({button->GlyphRect().left + 10, 3}), kGlyphRed) << "under the border";
  EXPECT_EQ(GlyphCentre(), kGlyphRed) << "inside the border";
}

TEST_F(SkinnedBitBtn, AnImageListItemIsDrawnUnlessItsIndexIsOutOfRange) {
  TImageList* list = Create<TImageList>(form.get());
  list->SetSize(12, 12);
  list->AddMasked(RedGlyph().get(), clFuchsia);
  button->SetGlyph(TBitmap());
  button->SetImages(list);
  for (int index : {-1, 1}) {
    button->SetImageIndex(index);
    Rebuild();
    EXPECT_NE(GlyphCentre(), kGlyphRed) << index;
  }
  button->SetImageIndex(0);
  Rebuild();
  EXPECT_EQ(GlyphCentre(), kGlyphRed);
  EXPECT_TRUE(button->Glyph()->Empty()) << "skinned, the list's item is drawn as it is";

  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(button->NumGlyphs(), 2) << "plain: the item and its disabled look";
  EXPECT_EQ(button->Glyph()->Width(), 24);
  kwtest::SaveScreenshot(form->Handle(), "skinned-bitbtn-removed");
  manager->SetActive(true);
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(button->Glyph()->Empty());
}

TEST_F(SkinnedBitBtn, BlendIsClampedAndADisabledActionLooksDisabled) {
  button->SetBlend(150);
  EXPECT_EQ(button->Blend(), 100);
  button->SetBlend(-5);
  EXPECT_EQ(button->Blend(), 0);

  Rebuild();
  ASSERT_EQ(GlyphCentre(), kGlyphRed);
  TAction* action = Create<TAction>(form.get());
  action->SetCaption("Go");
  action->SetEnabled(false);
  button->SetAction(action);
  button->SetGlyph(*RedGlyph());  // the action took the glyph away
  button->SetEnabled(true);
  Rebuild();
  EXPECT_TRUE(button->Enabled());
  EXPECT_NE(GlyphCentre(), kGlyphRed) << "the disabled look";
}

// The red pixels of the button's picture.
int RedPixels(TsBitBtn* button) {
  TBitmap* cache = button->SkinData()->CacheBmp();
  int red = 0;
  for (int y = 0; y < cache->Height(); ++y)
    for (int x = 0; x < cache->Width(); ++x) red += PixelAt(cache, x, y) == kGlyphRed;
  return red;
}

TEST_F(SkinnedBitBtn, AnActionTakesTheGlyphAwayAndTheButtonShowsIt) {
  ASSERT_GT(RedPixels(button), 0);
  TAction* action = Create<TAction>(form.get());
  action->SetCaption("Go");
  button->SetAction(action);
  EXPECT_TRUE(button->Glyph()->Empty());
  kwtest::PumpUntilIdle();
  EXPECT_EQ(RedPixels(button), 0) << "the picture was made again without the glyph";
}

// A paint outside a fade frees a push button's stopped fade timer; a bit button keeps it for the
// next fade.
TEST_F(SkinnedBitBtn, APaintLeavesAStoppedFadeTimerAlone) {
  auto* push = Add<TsButton>(200, 20, 100, 30, "Push");
  kwtest::PumpUntilIdle();
  ASSERT_TRUE(push->SkinData()->Section()->FadingEnabled);
  auto stoppedThenPainted = [](auto* control) {
    control->Perform(CM_MOUSEENTER);
    if (!control->FadeTimer) return false;
    control->FadeTimer->SetEnabled(false);
    control->SkinData()->BGChanged = true;
    control->Repaint();
    return control->FadeTimer != nullptr;
  };
  EXPECT_FALSE(stoppedThenPainted(push));
  ASSERT_TRUE(button->SkinData()->Section()->FadingEnabled);
  EXPECT_TRUE(stoppedThenPainted(button));
}

// A glyph whose caption is not shown keeps the place it has beside the caption: the hidden
// caption is still measured and keeps its room, only the spacing goes.
TEST_F(SkinnedBitBtn, AHiddenCaptionIsStillMeasuredAndKeepsTheGlyphsPlace) {
  button->SetCaption("Recover");
  Rebuild();
  RECT shown{};
  button->CaptionRect(shown);
  button->SetShowCaption(false);
  Rebuild();
  RECT hidden{};
  button->CaptionRect(hidden);
  const int textWidth = hidden.right - hidden.left;
  EXPECT_GT(textWidth, 0);
  EXPECT_EQ(textWidth, shown.right - shown.left);
  EXPECT_EQ(hidden.bottom - hidden.top, shown.bottom - shown.top);
  // Centred together with the caption's room, only the spacing dropped: left of the middle.
  EXPECT_EQ(button->GlyphRect().left, (button->Width() - 12 - textWidth) / 2);
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skinned-bit-button-caption-hidden");
}

TEST_F(SkinnedBitBtn, APressAndItsReleaseShowEvenOverAStaleUpdatingFlag) {
  // A flag left set by an earlier paint would otherwise keep every later paint away.
  const auto lookShown = [&] { return !button->SkinData()->Updating && !button->SkinData()->BGChanged; };
  struct Step {
    UINT message;
    WPARAM keys;
    bool pressed;
  };
  for (const Step step : {Step{WM_LBUTTONDOWN, MK_LBUTTON, true}, Step{WM_LBUTTONUP, 0, false}}) {
    button->SkinData()->Updating = true;
    button->Perform(step.message, step.keys, MAKELPARAM(10, 10));
    EXPECT_FALSE(button->SkinData()->Updating) << step.message;
    EXPECT_TRUE(kwtest::RunUntil(lookShown, 3000)) << step.message;
    EXPECT_EQ(button->Pressed, step.pressed) << step.message;
  }
}

}  // namespace
