// The skinned check box and radio button on a test form under the program's own skin: glyphs
// from the skin's GLOBALINFO cells by state, mouse and space toggles (one each), ReadOnly, a
// press that leaves, radio siblings, sizes, and the state handed back when the skin goes.
#include <gtest/gtest.h>

#include "gui/Edit.h"
#include "skin/SkinControlsSupport.h"
#include "skin/controls/sCheckBox.h"
#include "skin/controls/sRadioButton.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

class SkinnedCheck : public kwtest::SkinnedForm {
 protected:
  void SetUp() override {
    SkinnedForm::SetUp();
    box = Add<TsCheckBox>(20, 20, 200, 22, "Keep folders structure");
    box->OnClick = TNotifyEvent([this](TObject*) { ++clicks; });
    edit = Add<TEdit>(20, 200, 100, 22);
    first = Add<TsRadioButton>(20, 60, 100, 22, "Rename");
    second = Add<TsRadioButton>(130, 60, 100, 22, "Skip");
    first->SetChecked(true);
    ShowForm();
    edit->SetFocus();
    kwtest::PumpUntilIdle();
  }
  int Mask(const char* name) {
    return manager->GetMaskIndex(manager->CachedIndexes.GlobalInfo, "GLOBALINFO", name);
  }
  // The glyph's middle pixel in the control's cache, and in the skin's cell for a state.
  template <class C>
  TColor GlyphMiddle(C* control) {
    const RECT r = control->CheckRect();
    return PixelAt(control->SkinData()->CacheBmp(), (r.left + r.right) / 2, (r.top + r.bottom) / 2 + 2);
  }
  TColor CellMiddle(const char* name, int state) {
    const TsMaskData& m = manager->Masks.at(Mask(name));
    const int w = (m.R.right - m.R.left) / m.ImageCount, h = (m.R.bottom - m.R.top) / 2;
    return kwtest::CellPixel(manager.get(), Mask(name), state, w / 2, h / 2 + 2);
  }
  void Space(bool down) {
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_SPACE;
    key.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &key, sizeof key);
    kwtest::Settle(60);
  }

  TsCheckBox* box = nullptr;
  TEdit* edit = nullptr;
  TsRadioButton* first = nullptr;
  TsRadioButton* second = nullptr;
  int clicks = 0;
};

TEST_F(SkinnedCheck, GlyphsComeFromTheSkinsCellsByStateAndLook) {
  ASSERT_TRUE(box->SkinData()->Skinned(true));
  EXPECT_EQ(box->SkinData()->SkinSection(), "CHECKBOX");
  EXPECT_EQ(first->SkinData()->SkinSection(), "RADIOBUTTON");
  ASSERT_GE(Mask("BOXCHECKED"), 0);
  ASSERT_NE(CellMiddle("BOXCHECKED", 0), CellMiddle("BOXUNCHECKED", 0));
  struct Case {
    TCheckBoxState state;
    const char* cell;
  };
  for (const Case& c : {Case{cbUnchecked, "BOXUNCHECKED"}, Case{cbChecked, "BOXCHECKED"}, Case{cbGrayed, "BOXGRAYED"}}) {
    box->SetState(c.state);
    kwtest::PumpUntilIdle();
    EXPECT_EQ(GlyphMiddle(box), CellMiddle(c.cell, 0)) << c.cell;
  }
  box->SetState(cbChecked);
  box->Perform(CM_MOUSEENTER);
  box->Repaint();
  EXPECT_EQ(GlyphMiddle(box), CellMiddle("BOXCHECKED", 1)) << "hot";
  box->Perform(CM_MOUSELEAVE);
  box->Repaint();
  EXPECT_EQ(GlyphMiddle(box), CellMiddle("BOXCHECKED", 0));
  EXPECT_EQ(GlyphMiddle(first), CellMiddle("RADIOCHECKED", 0));
  EXPECT_EQ(GlyphMiddle(second), CellMiddle("RADIOUNCHECKED", 0));
  kwtest::Settle(200);  // the fades play out
  kwtest::SaveScreenshot(form->Handle(), "skinned-check-and-radio");
}

TEST_F(SkinnedCheck, AClickTogglesOnceAndFocusesWithoutASecondClick) {
  ASSERT_FALSE(box->Focused());
  kwtest::ClickCenter(box);
  ASSERT_TRUE(kwtest::RunUntil([&] { return clicks > 0; }, 3000));
  kwtest::Settle(150);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box->Checked());
  EXPECT_TRUE(box->Focused());
  kwtest::ClickCenter(box);
  ASSERT_TRUE(kwtest::RunUntil([&] { return clicks > 1; }, 3000));
  kwtest::Settle(100);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box->Checked());
}

TEST_F(SkinnedCheck, OnlyTheReleaseOfItsOwnSpacePressToggles) {
  box->SetFocus();
  kwtest::PumpUntilIdle();
  Space(true);
  EXPECT_TRUE(box->Pressed);
  EXPECT_EQ(box->GlyphState(), 2);
  Space(false);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);

  // Space goes down here, the focus moves away, the key comes up: nothing toggles.
  Space(true);
  edit->SetFocus();
  kwtest::PumpUntilIdle();
  EXPECT_FALSE(box->Pressed);
  box->SetFocus();
  kwtest::PumpUntilIdle();
  Space(false);
  EXPECT_TRUE(box->Checked());
  // A mouse press then another key's release: no toggle either.
  box->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  box->Perform(WM_KEYUP, VK_RETURN, 0);
  box->Perform(WM_KEYUP, VK_SPACE, 0);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(SkinnedCheck, AReadOnlyBoxRefusesTheUserButNotTheCode) {
  box->SetReadOnly(true);
  kwtest::ClickCenter(box);
  kwtest::ClickAt(box->ClientToScreen({10, 10}), true);
  kwtest::Settle(150);
  box->SetFocus();
  Space(true);
  Space(false);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 0);
  box->SetChecked(true);
  EXPECT_TRUE(box->Checked());

  // Plain, the system button's click is refused as well.
  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  const int before = clicks;
  kwtest::ClickCenter(box);
  kwtest::Settle(150);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, before);
  box->SetReadOnly(false);
  kwtest::ClickCenter(box);
  ASSERT_TRUE(kwtest::RunUntil([&] { return !box->Checked(); }, 3000)) << "and taken once ReadOnly is off";
}

TEST_F(SkinnedCheck, APressThatLeavesTheBoxTogglesNothing) {
  const POINT inside = box->ClientToScreen({10, 10}), outside = box->ClientToScreen({10, 120});
  kwtest::SendMouse(0, inside);
  kwtest::Settle(40);
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, inside);
  ASSERT_TRUE(kwtest::RunUntil([&] { return box->Pressed; }, 3000));
  kwtest::SendMouse(0, outside);
  ASSERT_TRUE(kwtest::RunUntil([&] { return !box->Pressed; }, 3000));
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, outside);
  kwtest::Settle(100);
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(clicks, 0);
}

TEST_F(SkinnedCheck, ChoosingARadioButtonTurnsItsSiblingsOff) {
  kwtest::ClickCenter(second);
  ASSERT_TRUE(kwtest::RunUntil([&] { return second->Checked(); }, 3000));
  kwtest::Settle(80);
  EXPECT_FALSE(first->Checked());
  EXPECT_EQ(GlyphMiddle(second), CellMiddle("RADIOCHECKED", second->SkinData()->ControlIsActive() ? 1 : 0));
  EXPECT_EQ(GlyphMiddle(first), CellMiddle("RADIOUNCHECKED", 0));
}

TEST_F(SkinnedCheck, SizesFollowTheGlyphCaptionAndMargin) {
  const TsMaskData& m = manager->Masks.at(Mask("BOXCHECKED"));
  const int gw = (m.R.right - m.R.left) / m.ImageCount, gh = (m.R.bottom - m.R.top) / 2;
  auto* empty = Add<TsCheckBox>(20, 120, 100, 40);
  empty->SetAutoSize(false);
  empty->SetAutoSize(true);
  EXPECT_EQ(empty->Width(), gw + 2 * empty->Margin());
  EXPECT_EQ(empty->Height(), std::max(gh, 2 * empty->Margin()) + 2);
  const RECT r = box->CheckRect();
  EXPECT_EQ(r.left, box->Margin());
  EXPECT_EQ(r.right - r.left, gw);
  EXPECT_GT(box->Width(), gw + 2 * box->Margin() + 8) << "the caption widens it";

  // A skin without check images: a 16 x 16 glyph place at the corner.
  for (TsMaskData& mask : manager->Masks)
    if (mask.PropertyName == "BOXCHECKED") mask.PropertyName = "GONE";
  EXPECT_EQ(box->CheckRect().left, 0);
  EXPECT_EQ(box->CheckRect().right, 16);
}

TEST_F(SkinnedCheck, TheStateIsHandedBackWhenTheSkinGoes) {
  box->SetChecked(true);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(SendMessageA(box->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED) << "the skin keeps it to itself";
  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(SendMessageA(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(first->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  kwtest::SaveScreenshot(form->Handle(), "skinned-check-removed");
  // Plain, the user still toggles it once per click.
  kwtest::ClickCenter(box);
  ASSERT_TRUE(kwtest::RunUntil([&] { return !box->Checked(); }, 3000));
  kwtest::Settle(80);
  EXPECT_EQ(clicks, 2);
  manager->SetActive(true);
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(box->SkinData()->Skinned(true));
  EXPECT_EQ(GlyphMiddle(box), CellMiddle("BOXUNCHECKED", box->SkinData()->ControlIsActive() ? 1 : 0));
}

// The focus frame stands around the caption's line, 1 pixel above it and 2 below, on both kinds;
// the check box's caption (written 1 pixel higher) does not lift its frame.
TEST_F(SkinnedCheck, TheFocusFrameSurroundsTheCaptionsLine) {
  auto expectFrame = [&](auto* control, int raised) {
    control->SetFocus();
    ASSERT_TRUE(kwtest::RunUntil([&] { return control->Focused(); }, 3000));
    control->Repaint();
    TBitmap* cache = control->SkinData()->CacheBmp();
    cache->Canvas()->SetFont(*control->Font());
    const SIZE text = cache->Canvas()->TextExtent(control->Caption());
    const int m = control->Margin();
    const RECT check = control->CheckRect();
    const int x0 = check.right - check.left + control->TextIndent() + 3 + m + (raised ? 1 : 0);
    // The caption's line as it is written: centred in its rectangle, its bottom raised while written.
    const int top = m, bottom = control->Height() - m - raised;
    const int dy = (text.cy - (bottom - top)) / 2;
    const int frameTop = top - dy - 1, frameBottom = bottom + dy + raised;
    const int left = x0 - 2, right = x0 + text.cx + 2;
    for (int x = left; x < right; x += 3) {
      EXPECT_EQ(PixelAt(cache, x, frameTop), clBlack) << control->Caption() << " top at " << x;
      EXPECT_EQ(PixelAt(cache, x, frameBottom), clBlack) << control->Caption() << " bottom at " << x;
    }
  };
  expectFrame(box, 2);
  expectFrame(first, 0);
}

// A check set in code drops a fade still on its way, and lets one at its last step finish.
TEST_F(SkinnedCheck, ACheckSetInCodeKeepsAFadeAtItsLastStep) {
  struct Case {
    int step;
    bool kept;
  };
  for (const Case c : {Case{1, false}, Case{4, false}, Case{5, true}}) {
    box->FadeTimer = CreateOwned<TsFadeTimer>(nullptr);
    box->FadeTimer->Iterations = 5;
    box->FadeTimer->CurrentStep = c.step;
    box->Perform(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(box->FadeTimer != nullptr, c.kept) << "step " << c.step;
    EXPECT_FALSE(box->Checked()) << "the skinned box takes no check from the system's message";
  }
}

}  // namespace
