// The skinned list view: an owner-data report list of 100 000 rows with check boxes and
// custom-draw colours, its header painted from the skin over the list's picture (hot, pressed,
// the empty rest), and its rows scrolled by the skinned scroll bar.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "gui/Panel.h"
#include "skin/SkinControlsSupport.h"
#include "skin/controls/sListView.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/sVclUtils.h"
#include "skin/core/win32/acSBUtils.h"
#include "support/SentMessageCount.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

class SkinnedListView : public kwtest::SkinnedForm {
 protected:
  void SetUp() override {
    SkinnedForm::SetUp();
    form->SetBounds(40, 40, 620, 420);
    list = Create<TsListView>(form.get());
    list->SetParent(form.get());
    list->SetBounds(10, 10, 580, 360);
    list->SetViewStyle(vsReport);
    list->SetCheckboxes(true);
    list->SetRowSelect(true);
    list->SetOwnerData(true);
    for (const char* caption : {"Name", "Size", "Condition"}) {
      TListColumn* column = list->Columns()->Add();
      column->SetCaption(caption);
      column->SetWidth(150);
    }
    list->OnData = TLVOwnerDataEvent([](TObject*, TListItem* item) {
      item->SetCaption("File " + std::to_string(item->Index()) + ".dat");
      item->SubItems()->Add(std::to_string(item->Index() * 512));
      item->SubItems()->Add(std::to_string(item->Index() % 101) + "%");
      item->SetChecked(item->Index() % 3 == 0);
    });
    list->OnAdvancedCustomDrawItem =
        TLVAdvancedCustomDrawItemEvent([](TCustomListView* sender, TListItem* item, TCustomDrawState, TCustomDrawStage,
                                          bool&) {
          if (item->Index() % 2) sender->Canvas()->Font()->SetColor(clRed);
        });
    list->Items()->SetCount(100000);
    ShowForm();
  }
  // A pixel of the header as the screen shows it.
  TColor HeaderPixel(int x, int y) {
    HWND header = list->HeaderHandle();
    UpdateWindow(header);
    HDC dc = GetDC(header);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(header, dc);
    return c;
  }
  void HeaderMouse(UINT msg, int x) {
    SendMessageA(list->HeaderHandle(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, 5));
  }
  TsListView* list = nullptr;
};

TEST_F(SkinnedListView, HeaderItemsPaintFromTheSkinWithPressedAndHotColumns) {
  ASSERT_TRUE(list->SkinData()->Skinned(true));
  ASSERT_NE(list->HeaderHandle(), nullptr) << "the header is subclassed";
  ASSERT_NE(list->ScrollWnd(), nullptr);
  kwtest::SaveScreenshot(form->Handle(), "skinned-list-view");
  const int mask = manager->GetMaskIndex(manager->GetSkinIndex("COLHEADER"), "COLHEADER", "BORDERSMASK");
  ASSERT_GE(mask, 0);
  // The first column and the empty rest right of the last one, both in the normal look.
  EXPECT_TRUE(kwtest::Near(HeaderPixel(8, 1), kwtest::CellPixel(manager.get(), mask, 0, 8, 1)));
  EXPECT_TRUE(kwtest::Near(HeaderPixel(460, 1), kwtest::CellPixel(manager.get(), mask, 0, 8, 1)));
  // Right of the last column the rows' area shows the list's own colour.
  HDC dc = GetDC(list->Handle());
  const COLORREF rest = GetPixel(dc, 500, 200);
  ReleaseDC(list->Handle(), dc);
  EXPECT_EQ(rest, ColorToRGB(list->Color()));

  HeaderMouse(WM_LBUTTONDOWN, 40);
  EXPECT_EQ(list->PressedColumn(), 0);
  EXPECT_TRUE(kwtest::Near(HeaderPixel(8, 1), kwtest::CellPixel(manager.get(), mask, 2, 8, 1)));
  HeaderMouse(WM_LBUTTONUP, 40);
  EXPECT_EQ(list->PressedColumn(), -1);
  kwtest::PumpUntilIdle();

  // A press on the divider between two columns shows none pressed.
  HeaderMouse(WM_LBUTTONDOWN, 150);
  EXPECT_EQ(list->PressedColumn(), -1);
  HeaderMouse(WM_LBUTTONUP, 150);
  kwtest::PumpUntilIdle();

  // The column under the mouse is hot only with HighlightHeaders.
  const POINT over = list->ClientToScreen({200, 5});
  SendMessageA(list->HeaderHandle(), WM_NCHITTEST, 0, MAKELPARAM(over.x, over.y));
  EXPECT_EQ(list->HotColumn(), 1);
  SendMessageA(list->Handle(), WM_NCHITTEST, 0, MAKELPARAM(over.x, over.y + 100));
  EXPECT_EQ(list->HotColumn(), -2) << "the list itself resets it";
  list->SetHighlightHeaders(false);
  SendMessageA(list->HeaderHandle(), WM_NCHITTEST, 0, MAKELPARAM(over.x, over.y));
  EXPECT_EQ(list->HotColumn(), -2);
}

// Without a horizontal bar the header's items stand over the list's own picture: where the
// header's image is see-through (here its top-left pixel, made so for the test), the list's
// picture shows.
TEST_F(SkinnedListView, HeaderItemsStandOverTheListsPicture) {
  ASSERT_NE(list->ScrollWnd(), nullptr);
  ASSERT_FALSE(list->ScrollWnd()->HorzBar->Visible) << "the columns fit";
  EXPECT_EQ(list->TotalColumnWidth(), 3 * 150);
  const int mask = manager->GetMaskIndex(manager->GetSkinIndex("COLHEADER"), "COLHEADER", "BORDERSMASK");
  ASSERT_GE(mask, 0);
  const TsMaskData& image = manager->Masks[mask];
  ASSERT_EQ(image.MaskType, 0) << "key-coloured pixels are its see-through ones";
  TCanvas* source = (image.Bmp ? image.Bmp.get() : manager->MasterBitmap())->Canvas();
  const TColor corner = source->Pixel(image.R.left, image.R.top);
  source->SetPixel(image.R.left, image.R.top, clFuchsia);
  RedrawWindow(list->HeaderHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const TColor under = PixelAt(list->SkinData()->CacheBmp(), 0, 0);
  const TColor shown = HeaderPixel(0, 0);
  source->SetPixel(image.R.left, image.R.top, corner);
  ASSERT_FALSE(kwtest::Near(under, ColorToRGB(manager->Sections[manager->GetSkinIndex("COLHEADER")].Color), 8))
      << "the list's picture differs from the header's own colour there";
  EXPECT_TRUE(kwtest::Near(shown, under)) << std::hex << shown << " " << under;
  EXPECT_TRUE(kwtest::Near(HeaderPixel(1, 1), kwtest::CellPixel(manager.get(), mask, 0, 1, 1)))
      << "the rest of the image as it is";
}

TEST_F(SkinnedListView, TheSkinnedScrollBarPagesThroughTheRows) {
  TacScrollWnd* wnd = list->ScrollWnd();
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(wnd->VertBar->Visible);
  const int top = ListView_GetTopIndex(list->Handle());
  // A click in the bar's track below the thumb pages down.
  const RECT bar = wnd->BarRect(wnd->VertBar.get());
  kwtest::ClickAt({(bar.left + bar.right) / 2, bar.bottom - 40});
  ASSERT_TRUE(kwtest::RunUntil([&] { return ListView_GetTopIndex(list->Handle()) > top; }, 3000));
  kwtest::Settle(100);
  EXPECT_GT(ListView_GetTopIndex(list->Handle()), top + 5);
  kwtest::SaveScreenshot(form->Handle(), "skinned-list-view-paged");
  // The end of the list.
  list->Items()->Item(99999)->MakeVisible(false);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(kwtest::ListCell(list, 99999, 0), "File 99999.dat");
}

TEST_F(SkinnedListView, DraggingTheThumbShowsTheRowsOfThePlaceItIsDraggedTo) {
  TacScrollWnd* wnd = list->ScrollWnd();
  ASSERT_NE(wnd, nullptr);
  TacScrollBar* bar = wnd->VertBar.get();
  const RECT r = wnd->BarRect(bar);
  bar->ReadInfo();
  const TacThumb thumb = ThumbOf(bar, r.bottom - r.top);
  const int arrow = GetScrollMetric(bar, false, false);
  const int trackStart = r.top + arrow, trackLength = r.bottom - r.top - 2 * arrow;
  const POINT grip{(r.left + r.right) / 2, r.top + thumb.Start + thumb.Length / 2};
  // The row a thumb whose start lies `along` pixels into the track stands for.
  auto rowAt = [&](int along) {
    return DragPosition(bar->ScrollInfo, trackStart + along, trackStart, trackLength, thumb.Length, 0);
  };
  kwtest::SendMouse(0, grip);
  kwtest::Settle(40);
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, grip);
  kwtest::Settle(40);
  // Halfway down the track, then to its end (past row 65535: the rows beyond 16 bits).
  const int half = (trackLength - thumb.Length) / 2;
  for (const int along : {half, trackLength - thumb.Length}) {
    kwtest::SendMouse(0, {grip.x, grip.y + along - (thumb.Start - arrow)});
    kwtest::Settle(80);
    const int top = ListView_GetTopIndex(list->Handle());
    EXPECT_EQ(top, rowAt(along)) << "thumb " << along << " pixels into the track";
    EXPECT_EQ(GetScrollPos(list->Handle(), SB_VERT), top);
    EXPECT_EQ(kwtest::ListCell(list, top, 0), "File " + std::to_string(top) + ".dat");
    if (along == half) kwtest::SaveScreenshot(form->Handle(), "skinned-list-view-thumb-half");
  }
  EXPECT_GT(ListView_GetTopIndex(list->Handle()), 99900);
  kwtest::SaveScreenshot(form->Handle(), "skinned-list-view-thumb-end");
  const int last = ListView_GetTopIndex(list->Handle());
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, {grip.x, r.bottom});
  kwtest::Settle(80);
  EXPECT_EQ(ListView_GetTopIndex(list->Handle()), last) << "the release keeps the rows the drag showed";
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SkinnedListView, APartRepaintedAloneShowsWhatTheWholePaintShowed) {
  UpdateWindow(list->Handle());
  RECT client{};
  GetClientRect(list->Handle(), &client);
  auto shot = [&] {
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(list->Handle());
    for (int y = 0; y < client.bottom; y += 3)
      for (int x = 0; x < client.right; x += 5) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(list->Handle(), dc);
    return pixels;
  };
  const std::vector<COLORREF> whole = shot();
  // Parts that start inside rows and columns, with and without the background's erase.
  for (const RECT part : {RECT{37, 101, 301, 163}, RECT{0, 200, client.right, client.bottom}}) {
    for (const BOOL erase : {TRUE, FALSE}) {
      // The screen's old pixels there go first, so only the repaint can bring them back.
      HDC dc = GetDC(list->Handle());
      FillRect(dc, &part, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      ReleaseDC(list->Handle(), dc);
      InvalidateRect(list->Handle(), &part, erase);
      UpdateWindow(list->Handle());
      EXPECT_TRUE(shot() == whole) << "part " << part.left << "," << part.top << " erase " << erase;
    }
  }
}

TEST_F(SkinnedListView, SkinRemovalGivesTheWindowColoursBackUnlessCustom) {
  const TsGeneralData& edit = manager->Sections.at(list->SkinData()->SkinIndex);
  EXPECT_EQ(ColorToRGB(list->Color()), edit.Color);
  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(list->Color(), clWindow);
  EXPECT_EQ(list->ScrollWnd(), nullptr);
  list->SkinData()->SetCustomColor(true);
  list->SetColor(clYellow);
  manager->SetActive(true);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(list->Color(), clYellow) << "a custom colour survives the skin's return";
}

// Header captions break between words, from the top of their item down, as the list's own header
// lays them out: a long one never runs past its item's text room.
TEST_F(SkinnedListView, HeaderCaptionsBreakBetweenWordsFromTheTop) {
  list->Columns()->Items(2)->SetCaption("Expected Condition");
  list->Columns()->Items(2)->SetWidth(90);
  kwtest::PumpUntilIdle();
  const TColor ink = manager->Sections.at(manager->GetSkinIndex("COLHEADER")).FontColor;
  auto inkBox = [&](int column) {
    RECT item{};
    SendMessageA(list->HeaderHandle(), HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item));
    RECT box{item.right, item.bottom, item.left, item.top};
    for (int y = item.top; y < item.bottom; ++y)
      for (int x = item.left; x < item.right; ++x)
        if (kwtest::Near(HeaderPixel(x, y), ink, 24))
          box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                 std::max<LONG>(box.bottom, y + 1)};
    OffsetRect(&box, -item.left, 0);
    return std::pair{box, item};
  };
  const auto [name, nameItem] = inkBox(0);
  ASSERT_LT(name.left, name.right);
  const auto [wrapped, wrappedItem] = inkBox(2);
  ASSERT_LT(wrapped.left, wrapped.right);
  EXPECT_EQ(wrapped.top, name.top) << "the first line stands where a one-word caption does";
  // Only the first word stands on the line; the second goes below it, not cut off at the side.
  auto measure = NewBitmap24(1, 1);
  measure->Canvas()->SetFont(*list->Font());
  EXPECT_LE(wrapped.right, 4 + measure->Canvas()->TextWidth("Expected") + 2);
  kwtest::SaveScreenshot(form->Handle(), "skinned-list-view-header-captions");
}

// Printed (as a fade takes its picture), the list shows its skinned header through the header's
// own window procedure, inside the border, and never over the scroll bars, even with columns
// wider than the list.
TEST_F(SkinnedListView, APrintedListShowsItsHeaderInsideTheScrollBars) {
  for (int i = 0; i < 3; ++i) list->Columns()->Items(i)->SetWidth(300);
  kwtest::PumpUntilIdle();
  TacScrollWnd* wnd = list->ScrollWnd();
  ASSERT_NE(wnd, nullptr);
  ASSERT_TRUE(wnd->VertBar->Visible);
  ASSERT_TRUE(wnd->HorzBar->Visible);
  auto picture = NewBitmap24(list->Width(), list->Height());
  SendMessageA(list->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(picture->Canvas()->Handle()),
               PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  const int b = wnd->LeftEdge, bar = GetScrollMetric(wnd->VertBar.get(), true, false);
  RECT header{};
  GetClientRect(list->HeaderHandle(), &header);
  // The header's first column (face and caption) as the screen shows it.
  for (int y = 1; y < header.bottom - 1; ++y)
    for (int x = 2; x < 60; x += 3)
      EXPECT_TRUE(kwtest::Near(PixelAt(picture.get(), b + x, b + y), HeaderPixel(x, y))) << x << "," << y;
  // Beside it the vertical bar, not the header's face.
  const int barX = list->Width() - b - bar / 2;
  for (int y = 1; y < header.bottom - 1; y += 4)
    EXPECT_NE(PixelAt(picture.get(), barX, b + y), HeaderPixel(barX - b, y)) << y;
}

// A list printed while its parent is being painted again still erases its background into the
// picture: only the erase of the screen waits for the parent.
TEST_F(SkinnedListView, APrintWhileUpdatingErasesIntoThePicture) {
  // Never shown yet, so no skinned frame prints it: the list prints itself.
  auto* panel = Create<TPanel>(form.get());
  panel->SetVisible(false);
  panel->SetParent(form.get());
  auto* hidden = Create<TsListView>(form.get());
  hidden->SetParent(panel);
  hidden->SetBounds(0, 0, 200, 120);
  hidden->HandleNeeded();
  ASSERT_EQ(hidden->ScrollWnd(), nullptr);
  ASSERT_TRUE(hidden->SkinData()->Skinned(true));
  hidden->SkinData()->Updating = true;
  auto picture = NewBitmap24(hidden->Width(), hidden->Height());
  constexpr TColor mark = 0x00FF00;
  FillDCRect(picture->Canvas()->Handle(), {0, 0, hidden->Width(), hidden->Height()}, mark);
  SendMessageA(hidden->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(picture->Canvas()->Handle()), PRF_ERASEBKGND);
  hidden->SkinData()->Updating = false;
  EXPECT_EQ(PixelAt(picture.get(), 100, 60), ColorToRGB(hidden->Color()));
}

// The list's border is painted once more after a move or a resize over a textured background,
// whose picture under the border has changed; over a plain one once is enough.
class TexturedPanel : public TPanel {
 public:
  using TPanel::TPanel;
  bool textured = false;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == SM_ALPHACMD && SkinCmdCode(m) == SKC_QUERYTEXTURED) {
      m.LParam = m.Result = textured ? 1 : 0;
      return;
    }
    TPanel::WndProc(m);
  }
};

TEST_F(SkinnedListView, ABorderOverATexturedBackgroundIsPaintedAgainAfterAMoveOrResize) {
  auto* panel = Create<TexturedPanel>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 600, 380);
  list->SetParent(panel);
  kwtest::PumpUntilIdle();
  auto paintsFor = [&](UINT msg, bool textured) {
    panel->textured = textured;
    const LPARAM lparam = msg == WM_MOVE ? MAKELPARAM(list->Left(), list->Top())
                                         : MAKELPARAM(list->ClientWidth(), list->ClientHeight());
    kwtest::TSentMessageCount count(list->Handle(), WM_NCPAINT);
    list->Perform(msg, 0, lparam);
    return count.Count();
  };
  for (const UINT msg : {WM_MOVE, WM_SIZE}) {
    EXPECT_EQ(paintsFor(msg, false), 1) << "message " << msg;
    EXPECT_EQ(paintsFor(msg, true), 2) << "message " << msg;
  }
}

// Only a wheel turned without keys is a scroll that repaints a textured background; one with a
// key held leaves the list as it is.
TEST_F(SkinnedListView, OnlyAWheelWithoutKeysRepaintsATexturedBackground) {
  auto* panel = Create<TexturedPanel>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 600, 380);
  panel->textured = true;
  list->SetParent(panel);
  SendMessageA(list->Handle(), LVM_ENSUREVISIBLE, 50000, FALSE);
  kwtest::PumpUntilIdle();
  const POINT centre = list->ClientToScreen({list->ClientWidth() / 2, list->ClientHeight() / 2});
  struct Case {
    WORD keys;
    bool repainted;
  };
  for (const Case c : {Case{0, true}, Case{MK_CONTROL, false}, Case{MK_SHIFT, false}}) {
    kwtest::PumpUntilIdle();
    ValidateRect(list->Handle(), nullptr);
    list->Perform(WM_MOUSEWHEEL, MAKEWPARAM(c.keys, 0), MAKELPARAM(centre.x, centre.y));
    RECT update{};
    EXPECT_EQ(GetUpdateRect(list->Handle(), &update, FALSE) != FALSE, c.repainted) << "keys " << c.keys;
  }
}

// The skin's removal leaves the list in a window of its own making, with its columns and rows;
// the skin's return skins that window again.
TEST_F(SkinnedListView, SkinRemovalMakesTheWindowAnewWithItsRows) {
  const HWND before = list->Handle();
  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  ASSERT_TRUE(list->HandleAllocated());
  EXPECT_NE(list->Handle(), before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0), 100000);
  ASSERT_NE(list->HeaderHandle(), nullptr);
  EXPECT_EQ(SendMessageA(list->HeaderHandle(), HDM_GETITEMCOUNT, 0, 0), 3);
  kwtest::SaveScreenshot(form->Handle(), "list-view-skin-removed");
  manager->SetActive(true);
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(list->SkinData()->Skinned(true));
  EXPECT_NE(list->ScrollWnd(), nullptr);
  kwtest::SaveScreenshot(form->Handle(), "list-view-skin-back");
}

}  // namespace
