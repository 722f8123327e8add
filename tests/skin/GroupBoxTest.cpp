// The skinned group box's caption and the skinned splitter's drag, on a test form under the
// program's skin.
#include <gtest/gtest.h>

#include "gui/Application.h"
#include "gui/Panel.h"
#include "skin/SkinControlsSupport.h"
#include "skin/controls/acProgressBar.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sSplitter.h"
#include "support/SentMessageCount.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

class SkinnedGroupBox : public kwtest::SkinnedForm {};

TEST_F(SkinnedGroupBox, CaptionRectangleByLayoutWidthAndOffset) {
  TsGroupBox* box = Add<TsGroupBox>(20, 20, 300, 120, "Recovery progress");
  ShowForm();
  TCanvas* canvas = box->SkinData()->CacheBmp()->Canvas();
  canvas->Font()->Assign(*box->Font());
  const int tw = canvas->TextWidth(box->Caption()), h = std::max(4, canvas->TextHeight("W")) + 2;
  struct Case {
    TsGroupCaptionLayout layout;
    int left;
  } cases[] = {{clTopLeft, 6}, {clTopCenter, (300 - tw - 10) / 2}, {clTopRight, 300 - tw - 14}};
  for (const Case& c : cases) {
    box->SetCaptionLayout(c.layout);
    const RECT r = box->CaptionRect();
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right, c.left + tw + 8);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, h);
  }
  // A caption longer than the box ends at its right edge.
  box->SetCaptionLayout(clTopLeft);
  box->SetCaption(std::string(80, 'W'));
  EXPECT_EQ(box->CaptionRect().right, 300);
  // A negative offset lifts the caption.
  box->SetCaptionYOffset(-4);
  EXPECT_EQ(box->CaptionRect().top, -4);
  EXPECT_EQ(box->CaptionRect().bottom, h - 4);
}

TEST_F(SkinnedGroupBox, PaintsItsFrameAndCaptionOverTheParent) {
  TsGroupBox* box = Add<TsGroupBox>(20, 20, 300, 120, "Recovery progress");
  TsGroupBox* empty = Add<TsGroupBox>(20, 160, 300, 100);
  ShowForm();
  kwtest::SaveScreenshot(form->Handle(), "skinned-group-box");
  ASSERT_TRUE(box->SkinData()->Skinned(true));
  EXPECT_EQ(box->SkinData()->SkinSection(), "GROUPBOX");
  TBitmap* cache = box->SkinData()->CacheBmp();
  ASSERT_EQ(cache->Width(), 300);
  // Above the frame, right of the caption, the parent shows; the caption's text is drawn in
  // the caption rectangle.
  const TColor parent = ColorToRGB(form->Color());
  EXPECT_TRUE(kwtest::Near(PixelAt(cache, 290, 1), parent)) << std::hex << PixelAt(cache, 290, 1);
  const RECT caption = box->CaptionRect();
  int text = 0;
  for (int x = caption.left; x < caption.right; ++x)
    for (int y = caption.top; y < caption.bottom; ++y)
      if (!kwtest::Near(PixelAt(cache, x, y), parent, 24)) ++text;
  EXPECT_GT(text, 20) << "caption text";
  // No caption: nothing but the parent in the strip, and a new layout is stored without a
  // rebuild or a paint; a box with a caption is painted again with it.
  TBitmap* emptyCache = empty->SkinData()->CacheBmp();
  EXPECT_TRUE(kwtest::Near(PixelAt(emptyCache, 12, 1), parent));
  auto changeLayout = [](TsGroupBox* group) {
    kwtest::PumpUntilIdle();
    group->SkinData()->BGChanged = false;
    kwtest::TSentMessageCount paints(group->Handle(), WM_PAINT);
    group->SetCaptionLayout(clTopRight);
    EXPECT_EQ(group->CaptionLayout(), clTopRight);
    RECT update{};
    return group->SkinData()->BGChanged || paints.Count() > 0 || GetUpdateRect(group->Handle(), &update, FALSE);
  };
  EXPECT_FALSE(changeLayout(empty));
  EXPECT_TRUE(changeLayout(box));
}


// A skinned bar in a group box (as in the main window's recovery progress) paints itself: the
// box's answer to "wait, I repaint" is no once its picture is made.
TEST_F(SkinnedGroupBox, ASkinnedBarInsideItPaintsItsOwnPicture) {
  TsGroupBox* box = Add<TsGroupBox>(20, 20, 340, 120, "Recovery progress");
  auto* bar = Create<TsProgressBar>(form.get());
  bar->SetParent(box);
  bar->SetBounds(20, 50, 280, 20);
  bar->SetPosition(50);
  ShowForm();
  ASSERT_TRUE(bar->SkinData()->Skinned(true));
  EXPECT_FALSE(QuerySkinCmd(box, SKC_QUERYREPAINT));
  TBitmap* cache = bar->SkinData()->CacheBmp();
  ASSERT_TRUE(cache);
  ASSERT_EQ(cache->Width(), bar->Width()) << "the bar built its picture";
  UpdateWindow(bar->Handle());
  HDC dc = GetDC(bar->Handle());
  for (POINT p : {POINT{40, 10}, POINT{220, 10}})
    EXPECT_EQ(GetPixel(dc, p.x, p.y), PixelAt(cache, p.x, p.y)) << p.x << "," << p.y;
  ReleaseDC(bar->Handle(), dc);
}

class SkinnedSplitter : public kwtest::SkinnedForm {
 protected:
  void SetUp() override {
    SkinnedForm::SetUp();
    left = Create<TPanel>(form.get());
    left->SetParent(form.get());
    left->SetAlign(alLeft);
    left->SetWidth(120);
    splitter = Create<TsSplitter>(form.get());
    splitter->SetParent(form.get());
    splitter->SetAlign(alLeft);
    splitter->SetLeft(120);
    splitter->SetResizeStyle(rsUpdate);
    right = Create<TPanel>(form.get());
    right->SetParent(form.get());
    right->SetAlign(alClient);
    ShowForm();
  }
  TPanel* left = nullptr;
  TsSplitter* splitter = nullptr;
  TPanel* right = nullptr;
};

TEST_F(SkinnedSplitter, DragResizesItsNeighbourShowingThePressedLook) {
  ASSERT_TRUE(splitter->SkinData()->Skinned(true));
  EXPECT_EQ(splitter->SkinData()->SkinSection(), "SPLITTER");
  EXPECT_EQ(splitter->Width(), 6);
  EXPECT_EQ(splitter->Left(), 120);
  Application->SetShowHint(true);
  const POINT start = splitter->ClientToScreen({3, 100});
  kwtest::SendMouse(0, start);
  kwtest::Settle(50);
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, start);
  ASSERT_TRUE(kwtest::RunUntil([&] { return splitter->Moving(); }, 3000));
  EXPECT_EQ(splitter->CurrentState(), 2);
  EXPECT_FALSE(Application->ShowHint()) << "no hints during a drag";
  for (int dx = 10; dx <= 60; dx += 10) {
    kwtest::SendMouse(0, {start.x + dx, start.y});
    kwtest::Settle(30);
  }
  kwtest::SaveScreenshot(form->Handle(), "skinned-splitter-drag");
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, {start.x + 60, start.y});
  ASSERT_TRUE(kwtest::RunUntil([&] { return !splitter->Moving(); }, 3000));
  kwtest::Settle(50);
  EXPECT_EQ(left->Width(), 180);
  EXPECT_EQ(left->Left(), 0) << "the neighbour stays ahead of the splitter";
  EXPECT_EQ(splitter->Left(), 180);
  EXPECT_EQ(right->Left(), 186);
  EXPECT_TRUE(Application->ShowHint());
  EXPECT_NE(splitter->CurrentState(), 2);
}

TEST_F(SkinnedSplitter, OtherResizeStylesKeepTheNormalLookDuringADrag) {
  splitter->SetResizeStyle(rsPattern);
  const POINT start = splitter->ClientToScreen({3, 100});
  kwtest::SendMouse(0, start);
  kwtest::Settle(50);
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, start);
  ASSERT_TRUE(kwtest::RunUntil([&] { return splitter->Moving(); }, 3000));
  EXPECT_NE(splitter->CurrentState(), 2);
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, start);
  ASSERT_TRUE(kwtest::RunUntil([&] { return !splitter->Moving(); }, 3000));
}

// A handler of OnPaint draws over the bar, skinned or not: what it draws is what shows.
TEST_F(SkinnedSplitter, OnPaintDrawsOverTheBarSkinnedOrNot) {
  constexpr TColor mark = 0x0000FF;
  splitter->OnPaint = TNotifyEvent([&](TObject*) {
    splitter->Canvas()->Brush()->SetColor(mark);
    splitter->Canvas()->FillRect({1, 40, 5, 60});
  });
  for (const bool skinned : {true, false}) {
    manager->SetActive(skinned);
    ASSERT_EQ(splitter->SkinData()->Skinned(true), skinned);
    splitter->Invalidate();
    EXPECT_TRUE(kwtest::RunUntil([&] {
      HDC dc = GetDC(form->Handle());
      const COLORREF shown = GetPixel(dc, splitter->Left() + 3, 50);
      ReleaseDC(form->Handle(), dc);
      return shown == mark;
    }, 3000)) << (skinned ? "skinned" : "unskinned");
  }
}

}  // namespace
