// The skinned up-down and the skinned tree view on a test form under the program's skin.
#include <gtest/gtest.h>

#include "gui/ImgList.h"
#include "skin/SkinControlsSupport.h"
#include "skin/controls/sTreeView.h"
#include "skin/controls/sUpDown.h"
#include "skin/core/win32/acSBUtils.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

class SkinnedUpDown : public kwtest::SkinnedForm {
 protected:
  // The hot state a mouse over the client point gives.
  int HotAt(TsUpDown* updown, POINT client) {
    const POINT screen = updown->ClientToScreen(client);
    updown->Perform(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    return updown->ButtonState();
  }
};

TEST_F(SkinnedUpDown, AButtonAtItsLimitIsNeverHotInEitherOrientation) {
  TsUpDown* vertical = Add<TsUpDown>(20, 20, 18, 41);
  vertical->SetMax(10);
  vertical->SetPosition(10);
  TsUpDown* horizontal = Add<TsUpDown>(60, 20, 40, 18);
  horizontal->SetOrientation(udHorizontal);
  horizontal->SetMax(10);
  horizontal->SetPosition(0);
  ShowForm();
  kwtest::SaveScreenshot(form->Handle(), "skinned-up-down");

  // Vertical at Max: the top button is spent, the bottom one is not.
  EXPECT_EQ(HotAt(vertical, {9, 5}), 0);
  EXPECT_EQ(HotAt(vertical, {9, 35}), 2);
  vertical->SetShowInaccessibility(false);
  EXPECT_EQ(HotAt(vertical, {9, 5}), 1);

  // Horizontal at Min: the left button is spent, the right one is not, and a press on the
  // right one shows it pressed.
  EXPECT_EQ(HotAt(horizontal, {5, 9}), 0);
  EXPECT_EQ(HotAt(horizontal, {35, 9}), 2);
  horizontal->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(35, 9));
  EXPECT_EQ(horizontal->ButtonState(), 4);
  horizontal->Perform(WM_LBUTTONUP, 0, MAKELPARAM(35, 9));
  EXPECT_FALSE(horizontal->Pressed());
  horizontal->SetPosition(10);
  EXPECT_EQ(HotAt(horizontal, {35, 9}), 0) << "right spent at Max";
  EXPECT_EQ(HotAt(horizontal, {5, 9}), 1);
}

// A press shows the first button pressed below Max and the second above Min, whatever the
// orientation; the release hands the hot look back to the first button unless Max was reached,
// and from any other state to the second unless Min was.
TEST_F(SkinnedUpDown, PressAndReleaseStatesFollowMaxAndMin) {
  TsUpDown* horizontal = Add<TsUpDown>(60, 20, 40, 18);
  horizontal->SetOrientation(udHorizontal);
  horizontal->SetMax(10);
  ShowForm();
  struct Case {
    int position;
    POINT at;
    int hot, pressed, released;
  } cases[] = {
      // The press moves the position first: the left button takes it down, the right one up.
      {1, {5, 9}, 1, 3, 1},   // the left button reaches Min, still below Max
      {9, {35, 9}, 2, 4, 2},  // the right button reaches Max, still above Min
      {5, {5, 9}, 1, 3, 1},
  };
  for (const Case& c : cases) {
    horizontal->SetPosition(c.position);
    ASSERT_EQ(HotAt(horizontal, c.at), c.hot) << c.position << "," << c.at.x;
    horizontal->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(horizontal->ButtonState(), c.pressed) << c.position << "," << c.at.x;
    horizontal->Perform(WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(horizontal->ButtonState(), c.released) << c.position << "," << c.at.x;
    horizontal->Perform(CM_MOUSELEAVE);
  }
}

// Every hit test over a button that is not spent paints the buttons again; over a spent one the
// picture stays.
TEST_F(SkinnedUpDown, AHitTestRepaintsTheButtonsUnlessTheButtonIsSpent) {
  TsUpDown* vertical = Add<TsUpDown>(20, 20, 18, 41);
  vertical->SetMax(10);
  vertical->SetPosition(5);
  ShowForm();
  constexpr TColor mark = 0x00FF00;
  auto markThenHit = [&](POINT p) {
    HotAt(vertical, p);
    HDC dc = GetDC(vertical->Handle());
    SetPixel(dc, 9, 30, mark);
    ReleaseDC(vertical->Handle(), dc);
    HotAt(vertical, p);  // the state it sets is there already
    dc = GetDC(vertical->Handle());
    const TColor c = GetPixel(dc, 9, 30);
    ReleaseDC(vertical->Handle(), dc);
    return c != mark;
  };
  EXPECT_TRUE(markThenHit({9, 35}));
  EXPECT_TRUE(markThenHit({9, 5}));
  vertical->SetPosition(10);
  kwtest::PumpUntilIdle();
  EXPECT_FALSE(markThenHit({9, 5})) << "the top button is spent at Max";
}

TEST_F(SkinnedUpDown, ButtonsPaintFromTheScrollButtonSectionsAndAnOddHeightGoesToTheSecond) {
  TsUpDown* updown = Add<TsUpDown>(20, 20, 18, 41);
  updown->SetPosition(50);
  ShowForm();
  std::unique_ptr<TBitmap> bmp = NewBitmap24(18, 41 / 2);
  updown->PaintButton(bmp.get(), 2);
  EXPECT_EQ(bmp->Height(), 21);
  // The top button's face is the SCROLLBTNTOP image's (both buttons are enabled here).
  std::unique_ptr<TBitmap> top = NewBitmap24(18, 20);
  updown->PaintButton(top.get(), 0);
  const int mask = manager->CachedIndexes.ScrollBtnTopMask;
  ASSERT_GE(mask, 0);
  EXPECT_TRUE(kwtest::Near(PixelAt(top.get(), 9, 1), kwtest::CellPixel(manager.get(), mask, 0, 9, 1)));
  // At its limit the button blends toward the parent.
  updown->SetPosition(updown->Max());
  std::unique_ptr<TBitmap> spent = NewBitmap24(18, 20);
  updown->PaintButton(spent.get(), 0);
  EXPECT_NE(PixelAt(spent.get(), 9, 1), PixelAt(top.get(), 9, 1));
}

class SkinnedTreeView : public kwtest::SkinnedForm {};

TEST_F(SkinnedTreeView, TakesTheSectionsColoursAndGivesThemBackWithTheSkin) {
  TsTreeView* tree = Create<TsTreeView>(form.get());
  tree->SetParent(form.get());
  tree->SetBounds(20, 20, 200, 220);
  auto images = CreateOwned<TImageList>(nullptr);
  images->SetWidth(16);
  images->SetHeight(16);
  for (TColor c : {clRed, clGreen, clBlue}) {
    auto bmp = NewBitmap24(16, 16);
    bmp->Canvas()->Brush()->SetColor(c);
    bmp->Canvas()->FillRect({2, 2, 14, 14});
    images->Add(bmp.get(), nullptr);
  }
  tree->SetImages(images.get());
  tree->SetStateImages(images.get());
  TTreeNode* root = tree->Items()->Add(nullptr, "C:\\");
  root->SetImageIndex(0);
  root->SetStateIndex(1);
  for (int i = 0; i < 30; ++i) {
    TTreeNode* child = tree->Items()->AddChild(root, "Folder " + std::to_string(i));
    child->SetImageIndex(1);
    child->SetStateIndex(2);
  }
  root->Expand(false);
  TsTreeView* named = Create<TsTreeView>(form.get());
  named->SkinData()->SetSkinSection("PANEL");
  named->SetParent(form.get());
  named->SetBounds(240, 20, 100, 100);
  ShowForm();
  kwtest::SaveScreenshot(form->Handle(), "skinned-tree-view");

  EXPECT_EQ(tree->SkinData()->SkinSection(), "EDIT");
  EXPECT_EQ(named->SkinData()->SkinSection(), "PANEL");
  const TsGeneralData& edit = manager->Sections.at(tree->SkinData()->SkinIndex);
  EXPECT_EQ(ColorToRGB(tree->Color()), edit.Color);
  ASSERT_NE(tree->ScrollWnd(), nullptr);
  EXPECT_EQ(GetPropA(tree->Handle(), ScrollWndProp), tree->ScrollWnd());

  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(tree->ScrollWnd(), nullptr);
  EXPECT_EQ(GetPropA(tree->Handle(), ScrollWndProp), nullptr);
  EXPECT_EQ(tree->Color(), clWindow);
  EXPECT_EQ(tree->Font()->Color(), clWindowText);
  manager->SetActive(true);
  kwtest::PumpUntilIdle();
  EXPECT_NE(tree->ScrollWnd(), nullptr);
  // The named section outlives the skin's removal and return; a new tree starts with "EDIT".
  EXPECT_EQ(named->SkinData()->SkinSection(), "PANEL");
  EXPECT_EQ(Create<TsTreeView>(form.get())->SkinData()->SkinSection(), "EDIT");
}

}  // namespace
