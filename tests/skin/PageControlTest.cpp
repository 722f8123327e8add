// The skinned page control: tabs on every side in their normal, hot and active looks, a strip
// with more tabs than fit scrolled by the own skinned up-down, and tabs that come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gui/HintWindow.h"
#include "gui/ImgList.h"
#include "gui/Label.h"
#include "skin/SkinControlsSupport.h"
#include "skin/controls/sPageControl.h"
#include "skin/controls/sPanel.h"
#include "skin/controls/sUpDown.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "support/SentMessageCount.h"
#include "support/ThreadHook.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

class SkinnedPageControl : public kwtest::SkinnedForm {
 protected:
  TsPageControl* AddPages(int left, int top, int width, int height, int count, TTabPosition position) {
    TsPageControl* pages = Add<TsPageControl>(left, top, width, height);
    pages->SetTabPosition(position);
    for (int i = 0; i < count; ++i) {
      auto* sheet = Create<TsTabSheet>(form.get());
      sheet->SetPageControl(pages);
      sheet->SetCaption("Page " + std::to_string(i + 1));
      if (i == 0) {
        auto* label = Create<TLabel>(form.get());
        label->SetParent(sheet);
        label->SetBounds(10, 10, 120, 16);
        label->SetCaption("The first page");
      }
    }
    pages->SetActivePageIndex(0);
    return pages;
  }

  struct TEverySide {
    TsPageControl *top, *bottom, *left, *right;
  };
  // Three pages with their tabs on each side, one control in each quarter of a larger form.
  TEverySide AddPagesOnEverySide() {
    form->SetBounds(40, 40, 760, 560);
    return {AddPages(10, 10, 360, 240, 3, tpTop), AddPages(380, 10, 360, 240, 3, tpBottom),
            AddPages(10, 260, 360, 240, 3, tpLeft), AddPages(380, 260, 360, 240, 3, tpRight)};
  }

  // A pixel of the control's window as the screen shows it.
  static TColor ScreenPixel(TWinControl* control, POINT p) {
    UpdateWindow(control->Handle());
    HDC dc = GetDC(control->Handle());
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(control->Handle(), dc);
    return c;
  }
  // The bounds of the pixels in a colour within a rectangle of the control, as the screen shows
  // them; empty when there are none.
  static RECT InkBox(TWinControl* control, const RECT& r, TColor color) {
    UpdateWindow(control->Handle());
    HDC dc = GetDC(control->Handle());
    RECT box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (kwtest::Near(GetPixel(dc, x, y), color, 40)) {
          box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                 std::max<LONG>(box.bottom, y + 1)};
        }
    ReleaseDC(control->Handle(), dc);
    return box.left < box.right ? box : RECT{};
  }
  // A point of a tab's face, off its caption, in the part of the tab in view.
  static POINT FacePoint(TsPageControl* pages, int page, bool active) {
    RECT r = pages->SkinTabRect(page, active);
    const RECT strip = pages->TabsRect();
    IntersectRect(&r, &r, &strip);
    return {r.left + 4, r.top + 4};
  }
};

TEST_F(SkinnedPageControl, TabsOnEverySideInTheirLooks) {
  const auto [top, bottom, left, right] = AddPagesOnEverySide();
  for (TsPageControl* pages : {top, bottom, left, right}) pages->SetHotTrack(true);
  ShowForm();
  ASSERT_TRUE(top->SkinData()->Skinned(true));
  // The program's skin has one page body, which every side uses.
  for (TsPageControl* pages : {top, bottom, left, right}) EXPECT_EQ(pages->PageSection(), "PAGECONTROL");

  // On every side: tab 1 normal, hot under the mouse and normal again once the mouse goes on to
  // the active tab 0 or leaves the strip; each look from its own cell of the tab image.
  for (TsPageControl* pages : {top, bottom, left, right}) {
    const std::string where = std::to_string(pages->Left()) + "," + std::to_string(pages->Top());
    const POINT hotPoint = FacePoint(pages, 1, false), activePoint = FacePoint(pages, 0, true);
    const TColor normalPixel = ScreenPixel(pages, hotPoint);
    EXPECT_TRUE(kwtest::Near(normalPixel, PixelAt(pages->SkinData()->CacheBmp(), hotPoint.x, hotPoint.y))) << where;
    pages->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(hotPoint.x, hotPoint.y));
    EXPECT_EQ(pages->HotTab(), 1) << where;
    const TColor hotPixel = ScreenPixel(pages, hotPoint);
    EXPECT_FALSE(kwtest::Near(hotPixel, normalPixel)) << where;
    EXPECT_FALSE(kwtest::Near(ScreenPixel(pages, activePoint), normalPixel)) << where;
    // The active tab is never hot; the tab left for it shows its normal look again.
    pages->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(activePoint.x, activePoint.y));
    EXPECT_EQ(pages->HotTab(), -1) << where;
    EXPECT_TRUE(kwtest::Near(ScreenPixel(pages, hotPoint), normalPixel)) << where;
    pages->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(hotPoint.x, hotPoint.y));
    EXPECT_TRUE(kwtest::Near(ScreenPixel(pages, hotPoint), hotPixel)) << where;
    if (pages == bottom) kwtest::SaveScreenshot(form->Handle(), "skinned-page-controls-hot");
    // Leaving the strip ends the hot look, and it stays ended.
    const RECT body = pages->PageRect();
    pages->Perform(WM_MOUSEMOVE, 0, MAKELPARAM((body.left + body.right) / 2, (body.top + body.bottom) / 2));
    EXPECT_EQ(pages->HotTab(), -1) << where;
    kwtest::Settle(200);
    EXPECT_TRUE(kwtest::Near(ScreenPixel(pages, hotPoint), normalPixel)) << where;
  }
  top->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(FacePoint(top, 1, false).x, FacePoint(top, 1, false).y));
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-controls");

  // Every side's active tab stands out from its neighbour.
  for (TsPageControl* pages : {bottom, left, right}) {
    const RECT a = pages->SkinTabRect(0, true), n = pages->SkinTabRect(1, false);
    EXPECT_FALSE(IsRectEmpty(&a));
    EXPECT_FALSE(IsRectEmpty(&n));
    EXPECT_EQ(pages->UpDown(), nullptr) << "side and short strips have no arrows";
  }
  // Every caption stands whole in its tab (a right-hand one 2 pixels left and 1 up), clear of
  // the page's frame, in the tab section's font colour; side captions turned a quarter (taller
  // than wide). It is centred in the whole tab, except a top one: centred there it would reach
  // under the frame, so it is centred in the part of the tab in view.
  const std::pair<TsPageControl*, int> sections[] = {{top, manager->CachedIndexes.TabTop},
                                                     {bottom, manager->CachedIndexes.TabBottom},
                                                     {left, manager->CachedIndexes.TabLeft},
                                                     {right, manager->CachedIndexes.TabRight}};
  for (auto [pages, section] : sections) {
    ASSERT_GE(section, 0);
    const std::string where = std::to_string(pages->Left()) + "," + std::to_string(pages->Top());
    const RECT cell = pages->SkinTabRect(2, false), strip = pages->TabsRect();
    const RECT ink = InkBox(pages, cell, manager->Sections[section].FontColor);
    ASSERT_FALSE(IsRectEmpty(&ink)) << where;
    const bool side = pages == left || pages == right;
    EXPECT_EQ(side, ink.bottom - ink.top > ink.right - ink.left) << where;
    RECT shown = cell, inside = strip, both{};
    if (pages == top) IntersectRect(&shown, &cell, &strip);
    if (pages == right) OffsetRect(&shown, -2, -1);
    EXPECT_NEAR(ink.left + ink.right, shown.left + shown.right, 3) << where;
    EXPECT_NEAR(ink.top + ink.bottom, shown.top + shown.bottom, 3) << where;
    InflateRect(&inside, -1, -1);
    EXPECT_TRUE(IntersectRect(&both, &ink, &inside) && EqualRect(&both, &ink)) << where;
  }
  // Each sheet shows the page control's picture around its label, nothing of another place.
  for (TsPageControl* pages : {top, bottom, left, right}) {
    TTabSheet* sheet = pages->ActivePage();
    for (POINT p : {POINT{20, 6}, POINT{6, 16}, POINT{20, 30}})
      EXPECT_TRUE(kwtest::Near(ScreenPixel(sheet, p),
                               PixelAt(pages->SkinData()->CacheBmp(), sheet->Left() + p.x, sheet->Top() + p.y)))
          << pages->Left() << "," << pages->Top() << " at " << p.x << "," << p.y;
  }
  // The sheet shows the page control's picture under the label.
  TTabSheet* sheet = top->ActivePage();
  const POINT inSheet{sheet->Width() - 10, sheet->Height() - 10};
  EXPECT_TRUE(kwtest::Near(ScreenPixel(sheet, inSheet),
                           PixelAt(top->SkinData()->CacheBmp(), sheet->Left() + inSheet.x, sheet->Top() + inSheet.y)));
}

TEST_F(SkinnedPageControl, MoreTabsThanFitScrollByTheOwnUpDown) {
  TsPageControl* pages = AddPages(10, 10, 300, 200, 12, tpTop);
  ShowForm();
  ASSERT_GT(pages->HiddenTabs(), 0);
  TsUpDown* updown = pages->UpDown();
  ASSERT_NE(updown, nullptr);
  EXPECT_EQ(updown->Left(), pages->Width() - updown->Width());
  EXPECT_EQ(updown->Top(), 0);
  EXPECT_EQ(updown->Orientation(), udHorizontal);
  EXPECT_FALSE(updown->ShowInaccessibility());
  // Its window takes the shape of its buttons (whole here: their corners show the strip's picture).
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(updown->Handle(), region), ERROR);
  EXPECT_TRUE(PtInRegion(region, updown->Width() / 4, updown->Height() / 2));
  EXPECT_TRUE(PtInRegion(region, updown->Width() * 3 / 4, updown->Height() / 2));
  DeleteObject(region);
  // The system's own arrows are hidden, not gone: they come back with the skin's removal.
  HWND native = nullptr;
  for (HWND child = FindWindowExA(pages->Handle(), nullptr, "msctls_updown32", nullptr); child;
       child = FindWindowExA(pages->Handle(), child, "msctls_updown32", nullptr))
    if (child != updown->Handle()) native = child;
  ASSERT_NE(native, nullptr);
  EXPECT_FALSE(IsWindowVisible(native));
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-control-scroller");
  // Each arrow moves the strip one tab, up to the tabs that were out of view and back.
  auto firstShown = [&] {
    for (int i = 0; i < pages->PageCount(); ++i)
      if (pages->PageTabRect(i).left > 0) return i;
    return -1;
  };
  auto click = [&](bool right) {
    kwtest::ClickOn(updown, {right ? updown->Width() * 3 / 4 : updown->Width() / 4, updown->Height() / 2});
    kwtest::Settle(100);
  };
  const int hidden = updown->Max();
  ASSERT_EQ(firstShown(), 0);
  for (int i = 1; i <= hidden + 1; ++i) {
    click(true);
    EXPECT_EQ(firstShown(), std::min(i, hidden)) << "right arrow, click " << i;
  }
  EXPECT_EQ(updown->Position(), hidden);
  const RECT last = pages->PageTabRect(pages->PageCount() - 1);
  EXPECT_LT(last.left, updown->Left()) << "the last tab is in view";
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-control-scrolled");
  for (int i = 1; i <= hidden + 1; ++i) {
    click(false);
    EXPECT_EQ(firstShown(), std::max(hidden - i, 0)) << "left arrow, click " << i;
  }
  EXPECT_EQ(updown->Position(), 0);

  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(pages->UpDown(), nullptr);
  EXPECT_TRUE(IsWindowVisible(native));
  manager->SetActive(true);
  kwtest::PumpUntilIdle();
  EXPECT_NE(pages->UpDown(), nullptr);
}

TEST_F(SkinnedPageControl, SideAndMultiLineStripsNeverGetTheUpDown) {
  TsPageControl* side = AddPages(10, 10, 200, 120, 12, tpLeft);
  TsPageControl* multi = AddPages(220, 10, 200, 200, 12, tpTop);
  multi->SetMultiLine(true);
  ShowForm();
  EXPECT_EQ(side->HiddenTabs(), 0);
  EXPECT_EQ(side->UpDown(), nullptr);
  EXPECT_EQ(multi->UpDown(), nullptr);
  EXPECT_GT(multi->RowCount(), 1);
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-control-rows");
}

TEST_F(SkinnedPageControl, HidingATabRepaintsTheWholeControl) {
  TsPageControl* pages = AddPages(10, 10, 360, 240, 3, tpTop);
  ShowForm();
  const RECT gone = pages->SkinTabRect(2, false);
  const POINT middle{(gone.left + gone.right) / 2, (gone.top + gone.bottom) / 2};
  ASSERT_NE(ScreenPixel(pages, middle), ColorToRGB(form->Color()));
  // A mark on the page's frame, which only a paint of the whole control covers again.
  const RECT body = pages->PageRect();
  const POINT frame{body.left + 1, (body.top + body.bottom) / 2};
  constexpr TColor mark = 0x00FF00;
  const TColor framePixel = ScreenPixel(pages, frame);
  ASSERT_NE(framePixel, mark);
  HDC dc = GetDC(pages->Handle());
  SetPixel(dc, frame.x, frame.y, mark);
  ReleaseDC(pages->Handle(), dc);
  pages->Pages(2)->SetTabVisible(false);
  // At once, not at some later paint of the window.
  dc = GetDC(pages->Handle());
  EXPECT_EQ(GetPixel(dc, frame.x, frame.y), framePixel);
  ReleaseDC(pages->Handle(), dc);
  kwtest::PumpUntilIdle();
  const RECT now = pages->PageTabRect(2);
  EXPECT_TRUE(IsRectEmpty(&now));
  // The strip was painted again: where the tab stood the parent shows.
  EXPECT_TRUE(kwtest::Near(ScreenPixel(pages, middle), ColorToRGB(form->Color())));
}

// An owner-drawn tab gets no caption of the skin's: its OnDrawTab draws over the tab's picture,
// and what it draws shows, on the active tab and on a hot one.
TEST_F(SkinnedPageControl, OwnerDrawnTabsShowWhatOnDrawTabDraws) {
  TsPageControl* pages = AddPages(10, 10, 360, 240, 3, tpTop);
  pages->SetHotTrack(true);
  pages->SetOwnerDraw(true);
  constexpr TColor mark = 0x00FF00;
  std::vector<std::pair<int, bool>> drawn;
  pages->OnDrawTab = TDrawTabEvent([&](TCustomTabControl* control, int index, const RECT& r, bool active) {
    drawn.emplace_back(index, active);
    auto* windowed = static_cast<TWinControl*>(control);
    HDC dc = GetDC(windowed->Handle());
    RECT inner = r;
    InflateRect(&inner, -6, -6);
    HBRUSH brush = CreateSolidBrush(mark);
    FillRect(dc, &inner, brush);
    DeleteObject(brush);
    ReleaseDC(windowed->Handle(), dc);
  });
  ShowForm();
  auto middle = [&](int page, bool active) {
    const RECT r = pages->SkinTabRect(page, active);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  EXPECT_EQ(ScreenPixel(pages, middle(0, true)), mark);
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::pair{0, true}), drawn.end());
  const POINT hot = middle(1, false);
  pages->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(hot.x, hot.y));
  ASSERT_EQ(pages->HotTab(), 1);
  EXPECT_EQ(ScreenPixel(pages, hot), mark);
  // The skin writes no caption of its own on an owner-drawn tab.
  const RECT cell = pages->SkinTabRect(2, false);
  const RECT caption = InkBox(pages, cell, manager->Sections[manager->CachedIndexes.TabTop].FontColor);
  EXPECT_TRUE(IsRectEmpty(&caption));
}

// A page change fades over the page control: a window with the old picture stands exactly over
// it while the page changes, and is gone afterwards; without the page-change effect none comes.
class ShownWindows {
 public:
  ShownWindows() { shown_.clear(); }
  // The screen rectangles of the windows with this caption when they were shown.
  static std::vector<RECT> Of(const char* caption) {
    std::vector<RECT> found;
    for (const auto& [text, r] : shown_)
      if (text == caption) found.push_back(r);
    return found;
  }

 private:
  static LRESULT CALLBACK Seen(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->message == WM_SHOWWINDOW && call->wParam) {
      char text[64] = {};
      GetWindowTextA(call->hwnd, text, sizeof text);
      RECT r{};
      GetWindowRect(call->hwnd, &r);
      shown_.emplace_back(text, r);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static inline std::vector<std::pair<std::string, RECT>> shown_;
  kwtest::TThreadHook hook_{WH_CALLWNDPROC, &Seen};
};

TEST_F(SkinnedPageControl, APageChangeFadesOverThePageControl) {
  TsPageControl* pages = AddPages(10, 10, 360, 240, 3, tpTop);
  ShowForm();
  TacPageChange* effect = manager->AnimEffects()->PageChange();
  effect->SetTime(40);
  RECT placed{};
  GetWindowRect(pages->Handle(), &placed);
  for (const bool active : {true, false}) {
    effect->SetActive(active);
    const int next = pages->ActivePageIndex() == 1 ? 2 : 1;
    ShownWindows shown;
    const RECT tab = pages->SkinTabRect(next, false);
    kwtest::ClickOn(pages, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
    ASSERT_TRUE(kwtest::RunUntil([&] { return pages->ActivePageIndex() == next; }, 3000)) << active;
    const std::vector<RECT> fades = ShownWindows::Of("acOutputWindow");
    ASSERT_EQ(fades.size(), active ? 1u : 0u) << active;
    if (active) {
      EXPECT_TRUE(EqualRect(&fades[0], &placed));
    }
    EXPECT_FALSE(OutputWindowExists());
    EXPECT_TRUE(IsWindowVisible(pages->Handle())) << "it draws again";
    // The new page shows the page control's picture.
    TTabSheet* sheet = pages->ActivePage();
    const POINT p{sheet->Width() - 10, sheet->Height() - 10};
    EXPECT_TRUE(kwtest::Near(ScreenPixel(sheet, p),
                             PixelAt(pages->SkinData()->CacheBmp(), sheet->Left() + p.x, sheet->Top() + p.y)));
  }
}

// On a focused control the active side tab's focus frame surrounds its caption, also when an
// image stands beside the caption and moves it along the tab.
TEST_F(SkinnedPageControl, ASideTabsFocusFrameSurroundsItsCaptionBesideAnImage) {
  form->SetBounds(40, 40, 760, 300);
  auto images = CreateOwned<TImageList>(nullptr);
  images->SetWidth(16);
  images->SetHeight(16);
  auto picture = NewBitmap24(16, 16);
  picture->Canvas()->Brush()->SetColor(clRed);
  picture->Canvas()->FillRect({0, 0, 16, 16});
  images->Add(picture.get(), nullptr);
  TsPageControl* left = AddPages(10, 10, 360, 240, 3, tpLeft);
  TsPageControl* right = AddPages(380, 10, 360, 240, 3, tpRight);
  ShowForm();
  for (TsPageControl* pages : {left, right}) {
    for (const bool withImage : {false, true}) {
      pages->SetImages(withImage ? images.get() : nullptr);
      pages->Pages(0)->SetImageIndex(withImage ? 0 : -1);
      pages->SetFocus();
      ASSERT_TRUE(kwtest::RunUntil([&] { return pages->Focused(); }, 3000));
      pages->Invalidate();
      const RECT tab = pages->SkinTabRect(0, true);
      const std::string where = std::string(pages == left ? "left" : "right") + (withImage ? " with an image" : "");
      const TColor ink = manager->Sections[pages == left ? manager->CachedIndexes.TabLeft
                                                         : manager->CachedIndexes.TabRight].HotFontColor;
      const RECT caption = InkBox(pages, tab, ink), frame = InkBox(pages, tab, clBlack);
      ASSERT_FALSE(IsRectEmpty(&caption)) << where;
      ASSERT_FALSE(IsRectEmpty(&frame)) << where;
      EXPECT_NEAR(frame.top + frame.bottom, caption.top + caption.bottom, 4) << where;
    }
  }
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-controls-side-focus");
}

// A tab shows its page's hint beside the cursor; elsewhere the control's own hint shows as ever.
TEST_F(SkinnedPageControl, TabsShowTheirPagesHints) {
  TsPageControl* pages = AddPages(10, 10, 360, 240, 3, tpTop);
  pages->SetHint("The pages");
  pages->SetShowHint(true);
  pages->Pages(1)->SetHint("The second page");
  ShowForm();
  const RECT tab = pages->SkinTabRect(1, false);
  const POINT overTab = pages->ClientToScreen({(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
  const RECT last = pages->SkinTabRect(2, false);
  const POINT overStrip = pages->ClientToScreen({last.right + 40, (last.top + last.bottom) / 2});
  THintWindow* window = Hints()->Window();
  ASSERT_TRUE(Hints()->ActivateHint(pages, overTab));
  EXPECT_EQ(window->Caption(), "The second page");
  RECT shown{};
  GetWindowRect(window->Handle(), &shown);
  EXPECT_EQ(shown.left, overTab.x + GetSystemMetrics(SM_CXCURSOR) / 2);
  EXPECT_EQ(shown.top, overTab.y + GetSystemMetrics(SM_CYCURSOR) / 2);
  Hints()->CancelHint();
  ASSERT_TRUE(Hints()->ActivateHint(pages, overStrip));
  EXPECT_EQ(window->Caption(), "The pages");
  Hints()->CancelHint();
}

// Panels on the sheets (as on the main window's wizard pages) show their own face once the page
// control's picture is built, and after a page change the new page shows nothing of the old one.
TEST_F(SkinnedPageControl, ARefusedTabClickLeavesTheControlAsItWas) {
  TsPageControl* pages = AddPages(10, 10, 420, 300, 3, tpTop);
  pages->OnChanging = TTabChangingEvent([](TObject*, bool& allow) { allow = false; });
  ShowForm();
  ASSERT_TRUE(pages->SkinData()->Skinned(true));
  ASSERT_TRUE(pages->SkinData()->GetSkinManager()->AnimEffects()->PageChange()->Active()) << "page changes fade";
  const int children = form->ControlCount();
  RECT tab{};
  TabCtrl_GetItemRect(pages->Handle(), 2, &tab);
  const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  SendMessageA(pages->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(pages->Handle(), WM_LBUTTONUP, 0, at);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(pages->ActivePageIndex(), 0);
  EXPECT_TRUE(IsWindowVisible(pages->Handle())) << "its drawing is not left switched off";
  EXPECT_EQ(form->ControlCount(), children) << "no picture of the fade is left over it";
}

TEST_F(SkinnedPageControl, PanelsOnSheetsShowTheirFaceBeforeAndAfterAPageChange) {
  TsPageControl* pages = AddPages(10, 10, 420, 300, 2, tpTop);
  auto addPanel = [&](TTabSheet* sheet, const RECT& r) {
    auto* panel = Create<TsPanel>(form.get());
    panel->SetParent(sheet);
    panel->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption("");
    return panel;
  };
  TsPanel* first = addPanel(pages->Pages(0), {20, 40, 220, 160});
  TsPanel* second = addPanel(pages->Pages(1), {200, 120, 380, 240});
  ShowForm();
  ASSERT_TRUE(first->SkinData()->Skinned(true));
  const TsGeneralData* section = first->SkinData()->Section();
  ASSERT_NE(section, nullptr);
  const TColor face = ColorToRGB(section->Color);
  ASSERT_NE(face, 0) << "the face must be told from black";
  EXPECT_EQ(ScreenPixel(first, {150, 100}), face);
  // A plain page body is not textured: panels on its sheets need not repaint when they move.
  const TsGeneralData* body = pages->SkinData()->Section();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->GradientPercent + body->ImagePercent, 0);
  EXPECT_FALSE(first->SkinData()->ParentIsTextured());
  // The sheet around its panel shows the page control's picture everywhere, also where the
  // panel's place would lie if taken in the page control's coordinates instead of the sheet's.
  auto showsPagesPicture = [&](TsPanel* panel) {
    TTabSheet* sheet = pages->ActivePage();
    const POINT p{panel->Left() - sheet->Left() + 5, panel->Top() - sheet->Top() + 5};
    const RECT placed = panel->BoundsRect();
    EXPECT_FALSE(PtInRect(&placed, p));
    return kwtest::Near(ScreenPixel(sheet, p),
                        PixelAt(pages->SkinData()->CacheBmp(), sheet->Left() + p.x, sheet->Top() + p.y));
  };
  EXPECT_TRUE(showsPagesPicture(first));
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-control-panel");

  pages->SetActivePageIndex(1);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(ScreenPixel(second, {150, 100}), face);
  EXPECT_TRUE(showsPagesPicture(second));
  // Where the first page's panel stood, the second page shows the page control's picture.
  TTabSheet* sheet = pages->Pages(1);
  const POINT where{60, 60};
  EXPECT_TRUE(kwtest::Near(ScreenPixel(sheet, where),
                           PixelAt(pages->SkinData()->CacheBmp(), sheet->Left() + where.x, sheet->Top() + where.y)));
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-control-panel-page2");
}

// The control's own step after the active page changed, reached here without a click.
class TStripPages : public TsPageControl {
 public:
  using TsPageControl::TsPageControl;
  void ActivePageChanged() { UpdateActivePage(); }
};

// Marks a few pixels of a window on the screen, as a stale picture would show there, without
// asking it for a paint.
void MarkOnScreen(TWinControl* control, POINT p, TColor color) {
  HDC dc = GetDC(control->Handle());
  FillDCRect(dc, {p.x - 2, p.y - 2, p.x + 3, p.y + 3}, color);
  ReleaseDC(control->Handle(), dc);
}

constexpr TColor Marker = 0x00FF00;  // a colour the skin has nowhere

// Another page behind the same tabs repaints the strip, the active tab and the page, and drops a
// rebuild of the body asked for before (tabs that came or went repaint the whole control): the
// page shows the picture the control keeps, and the strip is drawn anew.
TEST_F(SkinnedPageControl, APageChangeWithTheSameTabsDropsAPendingBodyRebuild) {
  auto* pages = Add<TStripPages>(10, 10, 360, 240);
  for (int i = 0; i < 3; ++i) {
    auto* sheet = Create<TsTabSheet>(form.get());
    sheet->SetPageControl(pages);
    sheet->SetCaption("Page " + std::to_string(i + 1));
  }
  pages->SetActivePageIndex(0);
  ShowForm();
  TTabSheet* sheet = pages->ActivePage();
  TBitmap* picture = pages->SkinData()->CacheBmp();
  // The kept picture, marked where the page stands; the screen, marked in the strip right of the
  // tabs.
  const POINT inSheet{sheet->Width() / 2, sheet->Height() / 2};
  FillDCRect(picture->Canvas()->Handle(),
             {sheet->Left() + inSheet.x - 2, sheet->Top() + inSheet.y - 2, sheet->Left() + inSheet.x + 3,
              sheet->Top() + inSheet.y + 3},
             Marker);
  const POINT inStrip{pages->Width() - 30, 6};
  ASSERT_FALSE(kwtest::Near(PixelAt(picture, inStrip.x, inStrip.y), Marker, 8));
  MarkOnScreen(pages, inStrip, Marker);
  ASSERT_EQ(ScreenPixel(pages, inStrip), Marker);

  pages->SkinData()->BGChanged = true;
  pages->ActivePageChanged();
  kwtest::PumpUntilIdle();
  EXPECT_EQ(ScreenPixel(sheet, inSheet), Marker) << "the page shows the kept picture";
  EXPECT_TRUE(kwtest::Near(ScreenPixel(pages, inStrip), PixelAt(picture, inStrip.x, inStrip.y)))
      << "the strip is drawn anew";
  // The rebuild asked for before is gone: the next paint of the whole control keeps the picture.
  RedrawWindow(pages->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(ScreenPixel(sheet, inSheet), Marker) << "not a rebuilt one";
}

// The body's own paint paints the active page too, which shows its piece of the new picture:
// a paint of the page control alone reaches the page.
TEST_F(SkinnedPageControl, TheBodysPaintPaintsTheActivePage) {
  TsPageControl* pages = AddPages(10, 10, 360, 240, 3, tpTop);
  ShowForm();
  TTabSheet* sheet = pages->ActivePage();
  ASSERT_FALSE(pages->SkinData()->BGChanged);
  const POINT inSheet{sheet->Width() - 10, sheet->Height() - 10};
  MarkOnScreen(sheet, inSheet, Marker);
  ASSERT_EQ(ScreenPixel(sheet, inSheet), Marker);
  kwtest::TSentMessageCount paints(sheet->Handle(), WM_PAINT);
  RedrawWindow(pages->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(paints.Count(), 1);
  EXPECT_TRUE(kwtest::Near(ScreenPixel(sheet, inSheet),
                           PixelAt(pages->SkinData()->CacheBmp(), sheet->Left() + inSheet.x, sheet->Top() + inSheet.y)))
      << "the page is painted over its stale pixels";
}

// A caption of a tab above or below is written as lines: its line break ends the line in view.
TEST_F(SkinnedPageControl, ALevelCaptionEndsItsLineAtALineBreak) {
  TsPageControl* pages = AddPages(10, 10, 360, 240, 3, tpBottom);
  pages->Pages(1)->SetCaption("Ab");
  pages->Pages(2)->SetCaption("Ab\r\nCd");
  ShowForm();
  const TColor ink = manager->Sections[manager->CachedIndexes.TabBottom].FontColor;
  const RECT one = InkBox(pages, pages->SkinTabRect(1, false), ink);
  const RECT two = InkBox(pages, pages->SkinTabRect(2, false), ink);
  ASSERT_FALSE(IsRectEmpty(&one));
  ASSERT_FALSE(IsRectEmpty(&two));
  EXPECT_NEAR(two.right - two.left, one.right - one.left, 1);
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-control-line-break");
}

// The program's skin has one page body. A control whose tabs stand below or at a side paints
// that body and stays skinned; left without a body its picture would keep nothing in the frame.
TEST_F(SkinnedPageControl, ASideWithoutABodyOfItsOwnPaintsTheOneBody) {
  const auto [top, bottom, left, right] = AddPagesOnEverySide();
  ShowForm();
  ASSERT_LT(manager->GetSkinIndex("PAGECONTROLBOTTOM"), 0);
  const RECT topBody = top->PageRect();
  const TColor frame = ScreenPixel(top, {topBody.left, (topBody.top + topBody.bottom) / 2});
  for (TsPageControl* pages : {bottom, left, right}) {
    const std::string where = std::to_string(pages->Left()) + "," + std::to_string(pages->Top());
    pages->Invalidate();
    kwtest::PumpUntilIdle();
    EXPECT_TRUE(pages->SkinData()->Skinned(true)) << where;
    EXPECT_EQ(pages->SkinData()->SkinIndex, manager->GetSkinIndex("PAGECONTROL")) << where;
    const RECT body = pages->PageRect();
    EXPECT_TRUE(kwtest::Near(ScreenPixel(pages, {body.right - 1, (body.top + body.bottom) / 2}),
                             ScreenPixel(top, {topBody.right - 1, (topBody.top + topBody.bottom) / 2})))
        << where;
    if (pages != left) {
      EXPECT_TRUE(kwtest::Near(ScreenPixel(pages, {body.left, (body.top + body.bottom) / 2}), frame)) << where;
    }
  }
  kwtest::SaveScreenshot(form->Handle(), "skinned-page-controls-one-body");
}

}  // namespace
