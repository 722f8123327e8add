// The skinned push button on a test form under the program's own skin: its looks by state
// against the skin's cells, presses by mouse and keyboard (one press, one click), the default
// look, hints held back during a press, hover fades stepped frame by frame (by the effects of
// the control's own manager), the window region, and the skin taken off and put back at run time.
#include <gtest/gtest.h>

#include "gui/Application.h"
#include "gui/Edit.h"
#include "skin/SkinControlsSupport.h"
#include "app/ProgramSkin.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sCheckBox.h"
#include "skin/core/win32/sFade.h"
#include "support/TimerMessageCount.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

class SkinnedButton : public kwtest::SkinnedForm {
 protected:
  void SetUp() override {
    SkinnedForm::SetUp();
    button = Add<TsButton>(20, 20, 120, 34, "Press me");
    button->OnClick = TNotifyEvent([this](TObject*) { ++clicks; });
    other = Add<TsButton>(20, 70, 120, 34, "Other");
    ShowForm();
    other->SetFocus();
    kwtest::PumpUntilIdle();
  }
  TBitmap* Cache() { return button->SkinData()->CacheBmp(); }
  // A pixel of the button's top edge in the cache, where the border image is copied row for row.
  TColor Face() { return PixelAt(Cache(), 8, 2); }
  // The same pixel of the skin's border image for a state.
  TColor SkinFace(int state) { return kwtest::CellPixel(manager.get(), button->SkinData()->BorderIndex, state, 8, 2); }
  void Rebuild() {
    button->SkinData()->BGChanged = true;
    button->Repaint();
  }

  TsButton* button = nullptr;
  TsButton* other = nullptr;
  int clicks = 0;
};

TEST_F(SkinnedButton, EachStateIsPaintedFromItsCellOfTheSkin) {
  ASSERT_TRUE(button->SkinData()->Skinned(true));
  EXPECT_EQ(button->SkinData()->SkinSection(), "BUTTON");
  ASSERT_GT(button->SkinData()->BorderIndex, 0);
  ASSERT_EQ(Cache()->Width(), button->Width());
  ASSERT_NE(SkinFace(0), SkinFace(1));
  ASSERT_NE(SkinFace(1), SkinFace(2));
  EXPECT_EQ(button->CurrentState(), 0);
  EXPECT_TRUE(kwtest::Near(Face(), SkinFace(0))) << std::hex << Face() << " " << SkinFace(0);

  button->SetFocus();
  kwtest::PumpUntilIdle();
  EXPECT_EQ(button->CurrentState(), 1) << "focused";
  EXPECT_TRUE(kwtest::Near(Face(), SkinFace(1))) << std::hex << Face() << " " << SkinFace(1);

  button->SetDown(true);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(button->CurrentState(), 2) << "Down";
  EXPECT_TRUE(kwtest::Near(Face(), SkinFace(2))) << std::hex << Face() << " " << SkinFace(2);
  button->SetDown(false);

  other->SetFocus();
  button->SetEnabled(false);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(button->CurrentState(), 0);
  const TColor face = SkinFace(0), parent = ColorToRGB(form->Color());
  // Disabled over a parent without a picture: half the button's own look, half the parent's colour.
  EXPECT_FALSE(kwtest::Near(Face(), face, 1));
  EXPECT_TRUE(kwtest::Near(Face(), MixColors(face, parent, 0.5), 3)) << std::hex << Face();
  kwtest::SaveScreenshot(form->Handle(), "skinned-button-states");
}

TEST_F(SkinnedButton, OnePressGivesOneClickAndADragOffGivesNone) {
  // The system's own click would come on top of the skin's: one press, one click, however made.
  kwtest::ClickCenter(button);
  ASSERT_TRUE(kwtest::RunUntil([&] { return clicks > 0; }, 3000));
  kwtest::Settle(150);
  EXPECT_EQ(clicks, 1);
  SendMessageA(button->Handle(), BM_CLICK, 0, 0);
  kwtest::Settle(100);
  EXPECT_EQ(clicks, 2) << "BM_CLICK";

  const POINT centre = button->ClientToScreen({button->Width() / 2, button->Height() / 2});
  const POINT away = button->ClientToScreen({button->Width() / 2, button->Height() + 30});
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, centre);
  ASSERT_TRUE(kwtest::RunUntil([&] { return button->Pressed; }, 3000));
  EXPECT_EQ(button->CurrentState(), 2);
  EXPECT_FALSE(Application->ShowHint()) << "no hints while the button is held";
  kwtest::SendMouse(0, away);
  // Dragged off: not pressed (hot only, as the press gave it the focus).
  ASSERT_TRUE(kwtest::RunUntil([&] { return button->CurrentState() == 1; }, 3000));
  kwtest::SendMouse(0, centre);
  ASSERT_TRUE(kwtest::RunUntil([&] { return button->CurrentState() == 2; }, 3000)) << "back: pressed again";
  kwtest::SendMouse(0, away);
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, away);
  ASSERT_TRUE(kwtest::RunUntil([&] { return !button->Pressed; }, 3000));
  kwtest::Settle(100);
  EXPECT_EQ(clicks, 2) << "released outside: no click";
  EXPECT_TRUE(Application->ShowHint());
}

TEST_F(SkinnedButton, SpaceShowsThePressAndItsReleaseClicksOnce) {
  button->SetFocus();
  kwtest::PumpUntilIdle();
  INPUT down{};
  down.type = INPUT_KEYBOARD;
  down.ki.wVk = VK_SPACE;
  SendInput(1, &down, sizeof down);
  ASSERT_TRUE(kwtest::RunUntil([&] { return button->Pressed; }, 3000));
  EXPECT_EQ(button->CurrentState(), 2);
  EXPECT_EQ(clicks, 0);
  INPUT up = down;
  up.ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &up, sizeof up);
  ASSERT_TRUE(kwtest::RunUntil([&] { return clicks > 0; }, 3000));
  kwtest::Settle(100);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->Pressed);
}

TEST_F(SkinnedButton, HintsComeBackWhenAPressEndsWithoutItsRelease) {
  ASSERT_TRUE(Application->ShowHint());
  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_FALSE(Application->ShowHint());
  ReleaseCapture();  // the press is taken away (a dialog, another window)
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(Application->ShowHint()) << "capture lost";

  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_FALSE(Application->ShowHint());
  other->SetFocus();
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(Application->ShowHint()) << "focus lost";

  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  button->SetEnabled(false);  // the release goes to the plain handler now
  button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(Application->ShowHint()) << "a later release";
  button->SetEnabled(true);

  button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  Free(button);
  button = nullptr;
  EXPECT_TRUE(Application->ShowHint()) << "destroyed";
}

TEST_F(SkinnedButton, TheDefaultButtonLooksHotWhileNoOtherButtonHasTheFocus) {
  auto* edit = Add<TEdit>(200, 20, 80, 24, "");
  button->SetDefault(true);
  other->SetFocus();
  kwtest::PumpUntilIdle();
  EXPECT_FALSE(button->IsActive()) << "another button has the focus";
  EXPECT_EQ(button->CurrentState(), 0);
  edit->SetFocus();
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(button->IsActive()) << "the focus is on an edit";
  EXPECT_EQ(button->CurrentState(), 1);
  EXPECT_EQ(Face(), SkinFace(1));
  // A button of the system's own is no skinned button: the default look stays.
  auto* plain = Add<TButton>(200, 60, 80, 24, "Plain");
  plain->SetFocus();
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(button->IsActive()) << "the focus is on a plain button";
  EXPECT_EQ(Face(), SkinFace(1));
}

TEST_F(SkinnedButton, AFadeStepsFrameByFrameToTheNewLook) {
  const TsGeneralData* section = button->SkinData()->Section();
  ASSERT_TRUE(section->FadingEnabled);
  ASSERT_EQ(section->FadingIterations, 5);
  const TColor normal = Face();
  button->Perform(CM_MOUSEENTER);
  ASSERT_NE(button->FadeTimer, nullptr) << "the mouse entering fades";
  TsFadeTimer* timer = button->FadeTimer.get();
  EXPECT_EQ(timer->Iterations, 5);
  EXPECT_EQ(Face(), SkinFace(1)) << "the cache holds the new look at once";
  EXPECT_EQ(PixelAt(&timer->SavedBmp, 8, 2), normal) << "the old look is kept for the blend";
  // Each tick shows the next frame on the window, nearer the new look.
  for (int step = 1; step <= 5; ++step) {
    EXPECT_EQ(timer->CurrentStep, step);
    timer->Timer();
    ASSERT_EQ(button->FadeTimer.get(), timer);
  }
  timer->Timer();  // past the last frame: the fade halts and goes
  EXPECT_EQ(button->FadeTimer, nullptr);
  button->Perform(CM_MOUSELEAVE);
  ASSERT_NE(button->FadeTimer, nullptr);
  button->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_HALTFADE));
  EXPECT_EQ(button->FadeTimer, nullptr);
}

// A control of a second manager fades by that manager's button effects, not by the default
// manager's: here the default one fades nothing when the mouse enters, the second one does.
TEST_F(SkinnedButton, ButtonsAndCheckBoxesFadeByTheEffectsOfTheirOwnManager) {
  auto second = CreateOwned<TsSkinManager>(nullptr);
  AddProgramSkin(*second->InternalSkins());
  second->SetSkinName(kProgramSkinName);
  ASSERT_FALSE(second->IsDefault());
  manager->AnimEffects()->Buttons()->SetEvents(TSet<TacBtnEvent>{beMouseLeave, beMouseDown, beMouseUp});
  auto* box = Add<TsCheckBox>(160, 20, 140, 24, "Check me");
  kwtest::PumpUntilIdle();
  other->Perform(CM_MOUSEENTER);
  EXPECT_EQ(other->FadeTimer, nullptr) << "a button of the default manager does not fade";

  struct Case {
    const char* what;
    TControl* control;
    TsCommonData* skin;
    TsFadeTimerOwner* timer;
  } cases[] = {{"button", button, button->SkinData(), &button->FadeTimer},
               {"check box", box, box->SkinData(), &box->FadeTimer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.skin->SetSkinManager(second.get());
    c.skin->BGChanged = true;
    c.control->Repaint();
    ASSERT_TRUE(c.skin->Skinned(true));
    ASSERT_FALSE(c.skin->BGChanged);
    c.control->Perform(CM_MOUSEENTER);
    EXPECT_NE(*c.timer, nullptr) << "its own manager's effects fade the mouse's entering";
    FreeFadeTimer(*c.timer);
    c.skin->SetSkinManager(nullptr);
  }
}

TEST_F(SkinnedButton, NoTimerRunsOnceTheHoverFadesHavePlayedOut) {
  ASSERT_TRUE(button->SkinData()->Section()->FadingEnabled);
  auto playedOut = [&] { return kwtest::RunUntil([&] { return button->FadeTimer == nullptr; }, 2000); };
  button->Perform(CM_MOUSEENTER);
  ASSERT_NE(button->FadeTimer, nullptr);
  ASSERT_TRUE(playedOut()) << "the fade in ends";
  button->Perform(CM_MOUSELEAVE);
  ASSERT_TRUE(playedOut()) << "the fade out ends";
  // A fade turned around halfway, then left to end.
  button->Perform(CM_MOUSEENTER);
  kwtest::Settle(15);
  button->Perform(CM_MOUSELEAVE);
  ASSERT_TRUE(playedOut()) << "the turned fade ends";
  EXPECT_TRUE(kwtest::Near(Face(), SkinFace(0))) << "the normal look again";
  // Nothing moves now: no timer of any fade wakes the thread.
  kwtest::TTimerMessageCount timers;
  kwtest::Settle(300);
  EXPECT_EQ(timers.Count(), 0);
}

TEST_F(SkinnedButton, ARegionNeverHandedToTheWindowIsDeletedBeforeTheNextIsMade) {
  // The border image's top-left corner pixel becomes the key colour in every cell.
  const TsMaskData& mask = manager->Masks.at(button->SkinData()->BorderIndex);
  const int cell = (mask.R.right - mask.R.left) / mask.ImageCount;
  for (int state = 0; state < mask.ImageCount; ++state)
    manager->MasterBitmap()->Canvas()->SetPixel(mask.R.left + state * cell, mask.R.top, clFuchsia);
  button->SkinData()->BGChanged = true;
  button->RegionChanged = true;
  button->PrepareCache();
  const HRGN first = button->Region();
  ASSERT_NE(first, nullptr);
  button->PrepareCache();  // a fade rebuilds the cache before any paint hands the region over
  EXPECT_EQ(GetObjectType(first), 0u) << "the first region is gone";
  button->Repaint();
  EXPECT_EQ(button->Region(), nullptr) << "handed over";
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(button->Handle(), shape), ERROR);
  // The key-coloured corner is cut out of the window's shape.
  EXPECT_FALSE(PtInRegion(shape, 0, 0));
  EXPECT_TRUE(PtInRegion(shape, 1, 0));
  EXPECT_TRUE(PtInRegion(shape, button->Width() / 2, button->Height() / 2));
  DeleteObject(shape);

  // Many faded presses keep the process's GDI objects level.
  for (int i = 0; i < 5; ++i) SendMessageA(button->Handle(), BM_CLICK, 0, 0);
  kwtest::Settle(100);
  const int before = kwtest::GdiObjects();
  ASSERT_GT(before, 0) << "the system counts the process's GDI objects";
  for (int i = 0; i < 40; ++i) {
    SendMessageA(button->Handle(), BM_CLICK, 0, 0);
    kwtest::PumpUntilIdle();
  }
  kwtest::Settle(200);
  EXPECT_EQ(clicks, 45);
  EXPECT_LE(kwtest::GdiObjects(), before + 2);
}

TEST_F(SkinnedButton, TheSkinTakenOffAndPutBackAtRunTime) {
  kwtest::SaveScreenshot(form->Handle(), "skinned-button-before-removal");
  const int before = kwtest::GdiObjects();
  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  EXPECT_FALSE(button->SkinData()->Skinned(false));
  EXPECT_EQ(button->SkinData()->CacheBmp()->Width(), 0) << "the cache is let go";
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(button->Handle(), shape), ERROR) << "no skin shape on a plain button";
  EXPECT_EQ(button->SkinData()->CacheBmp()->Width(), 0);
  kwtest::SaveScreenshot(form->Handle(), "skinned-button-removed");
  // Plain, the button clicks through the system's own click, still once.
  SendMessageA(button->Handle(), BM_CLICK, 0, 0);
  kwtest::Settle(50);
  EXPECT_EQ(clicks, 1);
  // Asked, it still says it is a skinned control.
  EXPECT_TRUE(QuerySkinCmd(button, SKC_QUERYSKINNED));

  manager->SetActive(true);
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(button->SkinData()->Skinned(true));
  EXPECT_EQ(Face(), SkinFace(button->CurrentState()));
  EXPECT_NE(GetWindowRgn(button->Handle(), shape), ERROR) << "the skin shape is back";
  DeleteObject(shape);
  kwtest::SaveScreenshot(form->Handle(), "skinned-button-reapplied");
  manager->SetActive(false);
  manager->SetActive(true);
  kwtest::PumpUntilIdle();
  EXPECT_LE(kwtest::GdiObjects(), before + 2) << "nothing kept from the removals";
}

TEST_F(SkinnedButton, FocusFrameOnlyAroundACaptionOfASectionThatShowsIt) {
  auto* empty = Add<TsButton>(200, 20, 80, 30, "");
  auto darkPixels = [](TsButton* b) {
    int dark = 0;
    TBitmap* cache = b->SkinData()->CacheBmp();
    for (int y = 6; y < b->Height() - 6; ++y)
      for (int x = 6; x < b->Width() - 6; ++x) dark += PixelAt(cache, x, y) == 0 ? 1 : 0;
    return dark;
  };
  empty->SetFocus();
  kwtest::PumpUntilIdle();
  EXPECT_EQ(darkPixels(empty), 0) << "an empty caption: no focus frame";
  button->SetFocus();
  kwtest::PumpUntilIdle();
  const int focused = darkPixels(button);
  other->SetFocus();
  kwtest::PumpUntilIdle();
  EXPECT_GT(focused, darkPixels(button) + 20) << "the dotted frame's black dots";
}

TEST_F(SkinnedButton, ADisabledButtonTakesNoFocus) {
  button->SetEnabled(false);
  kwtest::PumpUntilIdle();
  SendMessageA(button->Handle(), WM_SETFOCUS, 0, 0);
  EXPECT_FALSE(button->SkinData()->Focused);
  EXPECT_EQ(button->CurrentState(), 0);
  // The system's button never hears of it either: it would mark itself focused and draw its
  // own focus frame over the skin.
  EXPECT_FALSE(SendMessageA(button->Handle(), BM_GETSTATE, 0, 0) & BST_FOCUS);
}

}  // namespace
