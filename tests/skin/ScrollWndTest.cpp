// Skinned scroll bars by subclassing, on a shown test form with the program's skin: a memo, a
// report list view, a tree view and a probe window with a range that does not start at 0. The
// mouse is moved and pressed as a user does (SendInput); a second subclasser records what the
// window's own procedure gets.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "gui/CustomControl.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/GraphicControl.h"
#include "gui/ListView.h"
#include "gui/MessageHook.h"
#include "gui/TreeView.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/acListViewWnd.h"
#include "skin/core/win32/acSBPaint.h"
#include "skin/core/win32/acScrollWnds.h"
#include "skin/core/win32/sFade.h"
#include "skin/SkinnedFormTest.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using namespace kw;
using test::SourcePath;

// A multi-line edit with both bars.
class TMemo : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;

 protected:
  // Adds multi-line, automatic scrolling and both scroll bar styles on top of the plain edit's
  // parameters.
  void CreateParams(TCreateParams& params) override {
    TCustomEdit::CreateParams(params);
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL;
  }
};

// A window with a vertical bar of its own range that moves its position as scroll codes ask.
class TScrollProbe : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  void SetRange(int min, int max, int page, int pos) {
    // Aggregate order: cbSize, fMask, nMin, nMax, nPage, nPos, nTrackPos. SIF_DISABLENOSCROLL
    // keeps the bar shown, disabled, when the range leaves nothing to scroll.
    SCROLLINFO si{sizeof si, SIF_ALL | SIF_DISABLENOSCROLL, min, max, static_cast<UINT>(page), pos, 0};
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.Style |= WS_VSCROLL;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void WndProc(TMessage& m) override {
    // WM_VSCROLL is handled here and never passed to the base class. Every code not listed,
    // SB_ENDSCROLL included, leaves nPos as read.
    if (m.Msg == WM_VSCROLL) {
      SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
      GetScrollInfo(Handle(), SB_VERT, &si);
      switch (m.WParamLo()) {
        case SB_LINEDOWN: si.nPos += 1; break;
        case SB_LINEUP: si.nPos -= 1; break;
        case SB_PAGEDOWN: si.nPos += static_cast<int>(si.nPage); break;
        case SB_PAGEUP: si.nPos -= static_cast<int>(si.nPage); break;
        case SB_THUMBTRACK:
        // For the thumb codes the high word of WPARAM carries the 16-bit position.
        case SB_THUMBPOSITION: si.nPos = m.WParamHi(); break;
      }
      si.fMask = SIF_POS;
      // Only the position is written back. Win32 clamps it to nMin..nMax − nPage + 1, so a page
      // down from 95 in the range 10..109 with a page of 10 lands on 100.
      SetScrollInfo(Handle(), SB_VERT, &si, FALSE);
      return;
    }
    TCustomControl::WndProc(m);
  }
};

// What reaches the window's own procedure, beneath the scroll hook.
struct TRecorder {
  // One recorded message: the scroll code or skin command code, the thumb position (0 for
  // commands) and the tick count when it arrived.
  struct TEntry {
    UINT msg;
    int code;
    int pos;
    DWORD at;
  };
  std::vector<TEntry> seen;
  TMessageHook hook;

  void Attach(HWND wnd) {
    // Subclasses the window and records scroll messages together with the redraw-off and redraw-on
    // skin commands, then passes every message on. It sits beneath the scroll hook only if
    // attached before NewScrollWnd, as the tests do.
    hook.Subclass(wnd, [this](TMessage& m) {
      if (m.Msg == WM_VSCROLL || m.Msg == WM_HSCROLL) seen.push_back({m.Msg, m.WParamLo(), m.WParamHi(), GetTickCount()});
      if (m.Msg == SM_ALPHACMD && (SkinCmdCode(m) == SKC_REDRAWOFF || SkinCmdCode(m) == SKC_REDRAWON))
        seen.push_back({m.Msg, SkinCmdCode(m), 0, GetTickCount()});
      hook.CallPrevious(m);
    });
  }
  // Returns only the WM_VSCROLL and WM_HSCROLL entries, in arrival order.
  std::vector<TEntry> Scrolls() const {
    std::vector<TEntry> s;
    for (const TEntry& e : seen)
      if (e.msg != SM_ALPHACMD) s.push_back(e);
    return s;
  }
};

class ScrollWndTest : public test::SkinnedFormTest {
 protected:
  void SetUp() override {
    SkinnedFormTest::SetUp();
    // Every test starts from a 520 x 300 form; the grip test places its memo against that corner.
    PlaceForm("Skinned scroll bars", 520, 300);
  }

  // A memo of `lines` numbered lines, each "Line N" and `tail`.
  TMemo* AddMemo(int left, int top, int width, int height, int lines, const std::string& tail) {
    TMemo* memo = Add<TMemo>(left, top, width, height);
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "Line " + std::to_string(i) + tail + "\r\n";
    memo->SetText(text);
    return memo;
  }

  // The memo shown and its window hooked as a skinned edit.
  std::unique_ptr<TacEditWnd> ShowSkinnedEdit(TWinControl* control) {
    Show();
    // The returned object owns the hook: destroying it takes the hook off the window, as the last
    // part of HooksComeOffInEitherOrder shows.
    auto wnd = NewScrollWnd<TacEditWnd>(control->Handle(), SkinOf(control, "EDIT"), manager.get(), true);
    kwtest::PumpUntilIdle();
    return wnd;
  }

  // A skin state for a plain control, drawn from a section of the skin.
  TsCommonData* SkinOf(TControl* control, const std::string& section) {
    // The states live in the fixture for its whole life because the scroll windows are given raw
    // pointers to them.
    states.push_back(std::make_unique<TsCommonData>(control, true));
    states.back()->SetSkinSection(section);
    return states.back().get();
  }

  void Show() {
    form->Show();
    kwtest::PumpUntilIdle();
  }

  static POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // A press held at a screen point for `ms`, then released.
  static void Hold(POINT at, unsigned ms) {
    // The pointer is moved onto the point before the press, so the window sees the mouse arrive
    // there first.
    kwtest::SendMouse(0, at);
    kwtest::Settle(60);
    kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    kwtest::Settle(ms);
    kwtest::SendMouse(MOUSEEVENTF_LEFTUP, at);
    kwtest::Settle(60);
  }

  std::vector<std::unique_ptr<TsCommonData>> states;
};

// The along-bar geometry, with a bar that is no window's.
TEST(ScrollBarGeometry, ThumbAndPortionsFollowRangePageAndPosition) {
  // A bar with no window: its ScrollInfo is set by hand, and the least thumb size is 6.
  TacScrollBar bar(nullptr, SB_VERT);
  bar.MinThumbSize = 6;
  struct Case {
    int min, max, page, pos, length;
    TacThumb thumb;
  };
  // A length of 216 with 16-pixel arrows leaves a 184-pixel track. In the fourth case the thumb is
  // 184 × 10 / 100 = 18 long, and position 90, the last one (99 − 10 + 1), puts it at 16 + 184 −
  // 18 = 182.
  const Case cases[] = {
      {0, 99, 0, 0, 216, {16, 16}},      // no page: a thumb as long as an arrow
      {5, 5, 1, 5, 216, {16, 184}},      // one position fills the track, at offset 0
      {0, 999, 1, 0, 216, {16, 6}},      // a thumb shorter than the least is drawn at the least
      {0, 99, 10, 90, 216, {182, 18}},   // the last position puts the thumb at the track's end
      {10, 109, 10, 10, 216, {16, 18}},  // a range not starting at 0
  };
  for (const Case& c : cases) {
    bar.ScrollInfo.nMin = c.min, bar.ScrollInfo.nMax = c.max, bar.ScrollInfo.nPage = c.page, bar.ScrollInfo.nPos = c.pos;
    const TacThumb thumb = ThumbOf(&bar, c.length);
    EXPECT_EQ(thumb.Start, c.thumb.Start) << c.min << ".." << c.max << " page " << c.page;
    EXPECT_EQ(thumb.Length, c.thumb.Length) << c.min << ".." << c.max << " page " << c.page;
  }

  bar.ScrollInfo.nMin = 0, bar.ScrollInfo.nMax = 99, bar.ScrollInfo.nPage = 10, bar.ScrollInfo.nPos = 0;
  // Arrows 16 long; thumb at 16..34.
  EXPECT_EQ(PortionAt(&bar, 0, 216, 0), spArrowLow);
  EXPECT_EQ(PortionAt(&bar, 0, 216, 215), spArrowHigh);
  EXPECT_EQ(PortionAt(&bar, 0, 216, 20), spThumb);
  EXPECT_EQ(PortionAt(&bar, 0, 216, 100), spPageHigh);
  bar.ScrollInfo.nPos = 50;
  // At position 50 the thumb has moved down, so 20 now lies in the track above it.
  EXPECT_EQ(PortionAt(&bar, 0, 216, 20), spPageLow);
  // A bar no longer than two arrows: two half arrows, never a thumb.
  for (int p = 0; p < 30; ++p) EXPECT_NE(PortionAt(&bar, 0, 30, p), spThumb) << p;
  // With a length of 30, each arrow takes 15 pixels: 0..14 is the low arrow and 15..29 the high
  // one.
  EXPECT_EQ(PortionAt(&bar, 0, 30, 14), spArrowLow);
  EXPECT_EQ(PortionAt(&bar, 0, 30, 15), spArrowHigh);
}

TEST(ScrollBarGeometry, TheLeastThumbIsSixPixelsOnTheNTFamilyFromVersionFiveAndEightBefore) {
  const struct {
    bool nt;
    unsigned major;
    int least;
  } cases[] = {{true, 4, 8}, {true, 5, 6}, {true, 10, 6}, {false, 4, 8}};
  for (const auto& c : cases) EXPECT_EQ(DefaultMinThumbSize(c.nt, c.major), c.least) << c.nt << " " << c.major;
}

TEST(ScrollBarGeometry, DragPositionsAddTheMinimumAndStayInTheRange) {
  // The range is 10..109 with a page of 10 and position 10. The last argument is the current
  // position, which is returned only when the thumb cannot move.
  SCROLLINFO si{sizeof si, SIF_ALL, 10, 109, 10, 10, 0};
  // Track of 184 with a thumb of 18: 166 pixels for 91 positions.
  EXPECT_EQ(DragPosition(si, 16, 16, 184, 18, 77), 10);
  // The offset 83 is half of the 166 free pixels, which gives half of the 90 steps (45); adding
  // nMin 10 gives 55.
  EXPECT_EQ(DragPosition(si, 16 + 83, 16, 184, 18, 77), 55);
  EXPECT_EQ(DragPosition(si, 16 + 166, 16, 184, 18, 77), 100);
  EXPECT_EQ(DragPosition(si, 16 + 500, 16, 184, 18, 77), 100) << "never past nMax - nPage + 1";
  EXPECT_EQ(DragPosition(si, -50, 16, 184, 18, 77), 10) << "never before nMin";
  // A thumb that fills the track has no room to move: the position stays.
  EXPECT_EQ(DragPosition(si, 16, 16, 184, 184, 42), 42);
  // A page larger than the range: only nMin.
  SCROLLINFO big{sizeof big, SIF_ALL, 3, 8, 50, 3, 0};
  // With a page of 50 over the range 3..8, only position 3 exists, whatever the offset.
  EXPECT_EQ(DragPosition(big, 40, 16, 184, 30, 3), 3);
}

TEST_F(ScrollWndTest, AMemoGetsSkinnedBarsItsArrowsRepeatOnHoldAndTheCaptureEndsWithThePress) {
  TMemo* memo = AddMemo(10, 10, 240, 200, 100, " of a memo long enough for a bar");
  Show();
  RECT before{};
  // The client rectangle is taken before the hook goes on, to compare afterwards.
  GetClientRect(memo->Handle(), &before);
  TRecorder recorder;
  recorder.Attach(memo->Handle());
  // The recorder was attached first, so it lies beneath the scroll hook and sees what the hook
  // lets through.
  auto wnd = NewScrollWnd<TacEditWnd>(memo->Handle(), SkinOf(memo, "EDIT"), manager.get(), true);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(GetScrollWnd(memo->Handle()), wnd.get());
  ASSERT_TRUE(wnd->VertBar->Visible);
  ASSERT_TRUE(wnd->HorzBar->Visible);
  RECT after{};
  GetClientRect(memo->Handle(), &after);
  EXPECT_EQ(after.right, before.right) << "the bars keep the space the system gave them";

  const RECT down = wnd->BarRect(wnd->VertBar.get());
  // BarRect is in screen coordinates, as WM_NCHITTEST and SendMouse need. Five pixels above the
  // bar's bottom is inside the down arrow.
  const POINT arrow{(down.left + down.right) / 2, down.bottom - 5};
  LRESULT hit = SendMessageA(memo->Handle(), WM_NCHITTEST, 0, MAKELPARAM(arrow.x, arrow.y));
  EXPECT_EQ(hit, HTVSCROLL);
  kwtest::SaveScreenshot(form->Handle(), "skin-scroll-memo");

  // A 700 ms hold gives a first SB_LINEDOWN, repeats after a delay of at least 250 ms, and
  // SB_ENDSCROLL on release.
  Hold(arrow, 700);
  const auto scrolls = recorder.Scrolls();
  ASSERT_GE(scrolls.size(), 4u);
  EXPECT_EQ(scrolls[0].code, SB_LINEDOWN);
  EXPECT_GE(scrolls[1].at - scrolls[0].at, 250u) << "the first repeat waits";
  EXPECT_EQ(scrolls.back().code, SB_ENDSCROLL);
  EXPECT_GT(SendMessageA(memo->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 3);
  EXPECT_EQ(GetCapture(), nullptr) << "the press gave the mouse back";
  // Every scroll message is wrapped in the redraw lock's commands.
  ASSERT_GE(recorder.seen.size(), 3u);
  // seen[1] is the first scroll message, between the redraw-off command before it and the
  // redraw-on command after it.
  EXPECT_EQ(recorder.seen[0].code, SKC_REDRAWOFF);
  EXPECT_EQ(recorder.seen[2].code, SKC_REDRAWON);

  // A press whose capture another window takes ends there: no repeats after it.
  recorder.seen.clear();
  kwtest::SendMouse(0, arrow);
  kwtest::Settle(60);
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, arrow);
  kwtest::Settle(50);
  EXPECT_EQ(GetCapture(), memo->Handle());
  // The test takes the capture away from the memo in the middle of the press.
  SetCapture(form->Handle());
  // The count is taken right after the capture is lost; 500 ms later it must be unchanged.
  const size_t count = recorder.Scrolls().size();
  kwtest::Settle(500);
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, arrow);
  // The test's own capture is released so later input reaches the windows normally.
  ReleaseCapture();
  kwtest::Settle(60);
  ASSERT_GE(count, 2u);
  EXPECT_EQ(recorder.Scrolls().size(), count) << "nothing repeats once the press lost the mouse";
  EXPECT_EQ(recorder.Scrolls().back().code, SB_ENDSCROLL);
}

TEST_F(ScrollWndTest, AThumbDragOfARangeFromTenStaysInTheRangeAndEndsWithItsLastPosition) {
  TScrollProbe* probe = Add<TScrollProbe>(10, 10, 120, 240);
  Show();
  // With the range 10..109 and a page of 10, the last position is 100.
  probe->SetRange(10, 109, 10, 10);
  TRecorder recorder;
  recorder.Attach(probe->Handle());
  auto wnd = NewScrollWnd<TacScrollWnd>(probe->Handle(), SkinOf(probe, "EDIT"), manager.get(), true);
  // RDW_FRAME makes the non-client area repaint, which is where the hook draws the bars.
  RedrawWindow(probe->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-scroll-plain-window");
  const RECT bar = wnd->BarRect(wnd->VertBar.get());
  {
    // After the window's own frame painting, what shows is the skinned bar.
    RECT window{};
    GetWindowRect(probe->Handle(), &window);
    auto skinned = NewBitmap24(window.right - window.left, window.bottom - window.top);
    // Paints the skinned bars into a bitmap the size of the window. Coordinates are then made
    // window-relative by subtracting window.left and window.top.
    PaintScrollBars(wnd.get(), probe->Handle(), skinned->Canvas()->Handle(), -1, 0);
    HDC screen = GetWindowDC(probe->Handle());
    const int x = (bar.left + bar.right) / 2 - window.left;
    int same = 0, probes = 0;
    // Samples a column through the bar's middle every 9 pixels, skipping 2 pixels at each end.
    for (int y = bar.top - window.top + 2; y < bar.bottom - window.top - 2; y += 9, ++probes)
      if (GetPixel(screen, x, y) == GetPixel(skinned->Canvas()->Handle(), x, y)) ++same;
    ReleaseDC(probe->Handle(), screen);
    EXPECT_EQ(same, probes);
  }
  // Refreshes the bar's ScrollInfo from the window so the thumb is computed for the current range.
  wnd->VertBar->ReadInfo();
  const TacThumb thumb = ThumbOf(wnd->VertBar.get(), bar.bottom - bar.top);
  const POINT grip{(bar.left + bar.right) / 2, bar.top + thumb.Start + thumb.Length / 2};
  ASSERT_EQ(SendMessageA(probe->Handle(), WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTVSCROLL);

  kwtest::SendMouse(0, grip);
  kwtest::Settle(60);
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, grip);
  kwtest::Settle(60);
  // Drags 400 pixels down in 40-pixel steps, far past the track's end, to test clamping.
  for (int dy = 20; dy <= 400; dy += 40) {
    kwtest::SendMouse(0, {grip.x, grip.y + dy});
    kwtest::Settle(30);
  }
  kwtest::SaveScreenshot(form->Handle(), "skin-scroll-thumb-drag");
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, {grip.x, grip.y + 400});
  kwtest::Settle(80);
  const auto scrolls = recorder.Scrolls();
  ASSERT_GE(scrolls.size(), 3u);
  for (const auto& s : scrolls)
    if (s.code == SB_THUMBTRACK) {
      EXPECT_GE(s.pos, 10);
      EXPECT_LE(s.pos, 100);
    }
  // The last two messages are the final SB_THUMBPOSITION, clamped to 100, followed by
  // SB_ENDSCROLL.
  EXPECT_EQ(scrolls[scrolls.size() - 2].code, SB_THUMBPOSITION);
  EXPECT_EQ(scrolls[scrolls.size() - 2].pos, 100) << "dragged past the end: nMax - nPage + 1";
  EXPECT_EQ(scrolls.back().code, SB_ENDSCROLL);
  // The probe's own WndProc applied the final position to the window.
  EXPECT_EQ(GetScrollPos(probe->Handle(), SB_VERT), 100);
  EXPECT_EQ(GetCapture(), nullptr);

  // A page as large as the range leaves nothing to scroll: the bar is no target, and a press
  // there neither scrolls nor holds the mouse.
  probe->SetRange(10, 19, 10, 10);
  // Re-reads the bars so the hit test sees the new range 10..19, which has the single position 10.
  RefreshScrolls(wnd.get(), true);
  const POINT middle{grip.x, (bar.top + bar.bottom) / 2};
  EXPECT_EQ(SendMessageA(probe->Handle(), WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)), HTNOWHERE);
  recorder.seen.clear();
  kwtest::ClickAt({grip.x, (bar.top + bar.bottom) / 2});
  kwtest::Settle(80);
  EXPECT_TRUE(recorder.Scrolls().empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollWndTest, ListAndTreeViewsScrollByPagesAndTheListsThumbByWholeItems) {
  TListView* list = Add<TListView>(10, 10, 240, 200);
  list->SetViewStyle(TViewStyle::vsReport);
  list->Columns()->Add()->SetCaption("Name");
  list->Columns()->Add()->SetCaption("Size");
  for (int i = 0; i < 200; ++i) list->Items()->Add()->SetCaption("Item " + std::to_string(i));
  TTreeView* tree = Add<TTreeView>(260, 10, 240, 200);
  for (int i = 0; i < 100; ++i) tree->Items()->Add(nullptr, "Node " + std::to_string(i));
  Show();
  // The list is 200 rows long and the tree 100 nodes, enough for both to need a vertical bar.
  auto listWnd = NewScrollWnd<TacListViewWnd>(list->Handle(), SkinOf(list, "EDIT"), manager.get(), true);
  auto treeWnd = NewScrollWnd<TacTreeViewWnd>(tree->Handle(), SkinOf(tree, "EDIT"), manager.get(), true);
  kwtest::PumpUntilIdle();
  EXPECT_NE(listWnd->HeaderHandle, nullptr) << "the column header is hooked too";
  // Applying the skin's parameters gives the tree the EDIT section's HotColor as its background.
  treeWnd->SetSkinParams();
  // states.back() is the tree's state, because SkinOf was called for the tree last.
  const TsGeneralData* edit = states.back()->Section();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(static_cast<TColor>(SendMessageA(tree->Handle(), TVM_GETBKCOLOR, 0, 0)), ColorToRGB(edit->HotColor));

  // A click in the track below the thumb: one page down.
  const RECT treeBar = treeWnd->BarRect(treeWnd->VertBar.get());
  // Thirty pixels above the bar's bottom lies clear of the 16-pixel down arrow, in the track below
  // the thumb.
  kwtest::ClickAt({(treeBar.left + treeBar.right) / 2, treeBar.bottom - 30});
  kwtest::Settle(100);
  const HTREEITEM top = reinterpret_cast<HTREEITEM>(SendMessageA(tree->Handle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  EXPECT_NE(top, reinterpret_cast<HTREEITEM>(SendMessageA(tree->Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0)));

  // The list's thumb dragged down: the top row moves by whole rows.
  const RECT listBar = listWnd->BarRect(listWnd->VertBar.get());
  listWnd->VertBar->ReadInfo();
  const TacThumb thumb = ThumbOf(listWnd->VertBar.get(), listBar.bottom - listBar.top);
  const POINT grip{(listBar.left + listBar.right) / 2, listBar.top + thumb.Start + thumb.Length / 2};
  kwtest::SendMouse(0, grip);
  kwtest::Settle(60);
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, grip);
  kwtest::Settle(40);
  // The thumb is dragged 40 pixels and held, so the top index is read while the drag is still
  // going on.
  kwtest::SendMouse(0, {grip.x, grip.y + 40});
  kwtest::Settle(80);
  const int topIndex = static_cast<int>(SendMessageA(list->Handle(), LVM_GETTOPINDEX, 0, 0));
  EXPECT_GT(topIndex, 5);
  kwtest::SaveScreenshot(form->Handle(), "skin-scroll-list-tree");
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, {grip.x, grip.y + 40});
  kwtest::Settle(80);
  EXPECT_EQ(GetCapture(), nullptr);
  // Releasing the button must not move the list back above where the drag left it.
  EXPECT_GE(static_cast<int>(SendMessageA(list->Handle(), LVM_GETTOPINDEX, 0, 0)), topIndex);
}

TEST_F(ScrollWndTest, HooksComeOffInEitherOrderBesideASecondSubclasser) {
  TMemo* memo = Add<TMemo>(10, 10, 240, 200);
  Show();
  const HWND wnd = memo->Handle();
  // The count of subclassed windows before the loop; every pass must restore it.
  const int subclassed = SubclassedWindowCount();
  for (bool scrollFirst : {true, false}) {
    SCOPED_TRACE(scrollFirst ? "scroll hook beneath" : "scroll hook above");
    TMessageHook other;
    int seen = 0;
    auto install = [&] {
      other.Subclass(wnd, [&](TMessage& m) {
        if (m.Msg == WM_USER + 7) ++seen;
        other.CallPrevious(m);
      });
    };
    std::unique_ptr<TacScrollWnd> scroll;
    // In one order the other hook goes on first and lies beneath the scroll hook; in the other it
    // goes on last and lies above it.
    if (!scrollFirst) install();
    scroll = NewScrollWnd<TacEditWnd>(wnd, SkinOf(memo, "EDIT"), manager.get(), true);
    if (scrollFirst) install();
    // The scroll hook goes first: with the other above it, it stays only as a pass-through.
    RemoveScrollHook(wnd, true, true, scroll);
    EXPECT_EQ(GetScrollWnd(wnd), nullptr);
    SendMessageA(wnd, WM_USER + 7, 0, 0);
    EXPECT_EQ(seen, 1) << "the other subclasser still gets the window's messages";
    EXPECT_EQ(SendMessageA(wnd, SM_ALPHACMD, SkinCmdWParam(SKC_QUERYSKINNED), 0), 0) << "no skin answers any more";
    // With the other hook removed, a further message goes uncounted, and the subclass count
    // returning to its start shows that no pass-through is left either.
    other.Remove();
    SendMessageA(wnd, WM_USER + 7, 0, 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(SubclassedWindowCount(), subclassed);
  }

  // A property that binds another object is left to it.
  auto first = NewScrollWnd<TacScrollWnd>(wnd, SkinOf(memo, "EDIT"), manager.get(), false);
  auto second = NewScrollWnd<TacScrollWnd>(wnd, SkinOf(memo, "EDIT"), manager.get(), false);
  first.reset();
  EXPECT_EQ(GetScrollWnd(wnd), second.get());
  second.reset();
  EXPECT_EQ(GetScrollWnd(wnd), nullptr);
  EXPECT_EQ(SubclassedWindowCount(), subclassed);
}

TEST_F(ScrollWndTest, TheGripShowsOnlyInTheParentsCorner) {
  // The memo is placed so its bottom-right corner is at (520, 300), the size given to PlaceForm.
  TMemo* memo = AddMemo(520 - 200, 300 - 150, 200, 150, 60, ", a line wide enough to need the horizontal bar");
  auto wnd = ShowSkinnedEdit(memo);
  ASSERT_TRUE(wnd->HorzBar->Visible && wnd->VertBar->Visible);
  const POINT corner = Centre(wnd->CornerRect());
  // At the parent's corner, the square between the bars answers as a bottom-right size grip.
  EXPECT_EQ(SendMessageA(memo->Handle(), WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
  kwtest::SaveScreenshot(form->Handle(), "skin-scroll-grip");
  // Moved away from the corner, the same square must stop acting as a grip.
  memo->SetBounds(10, 10, 200, 150);
  kwtest::PumpUntilIdle();
  const POINT moved = Centre(wnd->CornerRect());
  EXPECT_NE(SendMessageA(memo->Handle(), WM_NCHITTEST, 0, MAKELPARAM(moved.x, moved.y)), HTBOTTOMRIGHT)
      << "away from the parent's corner there is no grip";
}

TEST_F(ScrollWndTest, AReportListsHeaderIsSkinnedAndMarksThePressedColumnButNotADivider) {
  // Two columns 100 wide each: x = 150 lies in the second column and x = 100 on the divider
  // between them.
  TListView* list = Add<TListView>(10, 10, 300, 200);
  list->SetViewStyle(TViewStyle::vsReport);
  for (const char* caption : {"Name", "Size"}) {
    TListColumn* column = list->Columns()->Add();
    column->SetCaption(caption);
    column->SetWidth(100);
  }
  for (int i = 0; i < 5; ++i) list->Items()->Add()->SetCaption("Item " + std::to_string(i));
  Show();
  auto wnd = NewScrollWnd<TacListViewWnd>(list->Handle(), SkinOf(list, "EDIT"), manager.get(), true);
  kwtest::PumpUntilIdle();
  ASSERT_NE(wnd->HeaderHandle, nullptr);
  RedrawWindow(wnd->HeaderHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(wnd->HeaderHeight, 0) << "the header was painted by the skin";

  // Converts the header's client point to screen coordinates and leaves the button down; the
  // caller releases it.
  auto press = [&](int x) {
    POINT at{x, wnd->HeaderHeight / 2};
    ClientToScreen(wnd->HeaderHandle, &at);
    kwtest::SendMouse(0, at);
    kwtest::Settle(40);
    kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    kwtest::Settle(80);
    return at;
  };
  const POINT second = press(150);
  EXPECT_EQ(wnd->HotColumn, 1);
  kwtest::SaveScreenshot(form->Handle(), "skin-scroll-list-header-pressed");
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, second);
  kwtest::Settle(80);
  EXPECT_EQ(wnd->HotColumn, -1) << "the release ends the pressed look";

  const POINT divider = press(100);
  EXPECT_EQ(wnd->HotColumn, -1) << "a press on a divider marks no column";
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, divider);
  kwtest::Settle(80);
}

TEST_F(ScrollWndTest, APrintedMemoShowsTheSkinnedBarsAsTheScreenDoes) {
  TMemo* memo = AddMemo(10, 10, 240, 200, 60, " of the printed memo, wide enough for a bar");
  auto wnd = ShowSkinnedEdit(memo);
  RECT window{};
  GetWindowRect(memo->Handle(), &window);
  RECT bar = wnd->BarRect(wnd->VertBar.get());
  // The bar is made window-relative so it matches both the printed bitmap and the window DC.
  OffsetRect(&bar, -window.left, -window.top);
  auto print = NewBitmap24(window.right - window.left, window.bottom - window.top);
  // PRF_NONCLIENT is passed so the hooked frame and bars are printed along with the client.
  SendMessageA(memo->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(print->Canvas()->Handle()),
               PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  HDC screen = GetWindowDC(memo->Handle());
  int same = 0, probes = 0;
  for (int y = bar.top + 2; y < bar.bottom - 2; y += 7, ++probes)
    if (GetPixel(screen, (bar.left + bar.right) / 2, y) ==
        GetPixel(print->Canvas()->Handle(), (bar.left + bar.right) / 2, y))
      ++same;
  // Pixel (0, 0) of the window is on its border, so it compares the printed border with the one on
  // screen.
  const COLORREF cornerOnScreen = GetPixel(screen, 0, 0);
  ReleaseDC(memo->Handle(), screen);
  EXPECT_EQ(same, probes) << "the printed bar is the skinned bar";
  EXPECT_EQ(GetPixel(print->Canvas()->Handle(), 0, 0), cornerOnScreen) << "and so is the border";
}

TEST_F(ScrollWndTest, TheArrowUnderTheMouseLightsUpUntilTheMouseLeavesTheBar) {
  TMemo* memo = AddMemo(10, 10, 240, 200, 60, "");
  auto wnd = ShowSkinnedEdit(memo);
  RECT window{};
  GetWindowRect(memo->Handle(), &window);
  const RECT bar = wnd->BarRect(wnd->VertBar.get());
  // The arrow's length is taken from the skin's metric rather than from the system's.
  const int arrow = GetScrollMetric(wnd->VertBar.get(), false, true);
  // The arrow's face, a few pixels in from its corner (its glyph sits in the middle).
  auto face = [&] {
    HDC dc = GetWindowDC(memo->Handle());
    // Reads a point three pixels in from the top-left of the down arrow, away from the glyph in
    // its middle.
    const COLORREF c = GetPixel(dc, bar.left - window.left + 3, bar.bottom - window.top - arrow + 3);
    ReleaseDC(memo->Handle(), dc);
    return c;
  };
  // The pointer is parked far away first so the arrow's normal look is read without any hover.
  kwtest::SendMouse(0, {600, 600});
  kwtest::Settle(100);
  const COLORREF normal = face();
  kwtest::SendMouse(0, {(bar.left + bar.right) / 2, bar.bottom - arrow / 2});
  kwtest::Settle(150);
  const COLORREF hot = face();
  kwtest::SaveScreenshot(form->Handle(), "skin-scroll-hover");
  EXPECT_NE(hot, normal) << "the arrow under the mouse is painted hot";
  // The pointer is moved above and to the left of the window, leaving the bar.
  kwtest::SendMouse(0, {window.left - 30, window.top - 30});
  kwtest::Settle(150);
  EXPECT_EQ(face(), normal) << "leaving the bar ends the hover";
}

TEST_F(ScrollWndTest, AHorizontalBarsArrowIsOneCellOfTheSkinsArrowImage) {
  // Three lines of 80 x's are wider than the memo, so the horizontal bar appears.
  TMemo* memo = AddMemo(10, 10, 240, 200, 3, std::string(80, 'x'));
  auto wnd = ShowSkinnedEdit(memo);
  ASSERT_TRUE(wnd->HorzBar->Visible);
  RECT window{};
  GetWindowRect(memo->Handle(), &window);
  const RECT bar = wnd->BarRect(wnd->HorzBar.get());
  const int y = (bar.top + bar.bottom) / 2 - window.top;
  // One row through the bar, as it shows on the screen.
  auto row = [&] {
    std::vector<COLORREF> pixels;
    HDC dc = GetWindowDC(memo->Handle());
    for (int x = bar.left - window.left; x < bar.right - window.left; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(memo->Handle(), dc);
    return pixels;
  };
  kwtest::SendMouse(0, {600, 600});
  kwtest::Settle(100);
  const std::vector<COLORREF> normal = row();
  // Three pixels into the left arrow, halfway across the bar.
  kwtest::SendMouse(0, {bar.left + 3, (bar.top + bar.bottom) / 2});
  kwtest::Settle(150);
  const std::vector<COLORREF> hot = row();
  // The pointer is moved away again so the hover does not carry over into later tests.
  kwtest::SendMouse(0, {600, 600});
  // The arrow under the mouse is painted hot: the columns that changed are the arrow's.
  int first = -1, last = -1;
  // The first and last columns that changed, counted from the bar's left edge, mark out the hot
  // arrow.
  for (int x = 0; x < static_cast<int>(normal.size()); ++x)
    if (normal[x] != hot[x]) {
      if (first < 0) first = x;
      last = x;
    }
  // The program's skin draws its arrows from a strip of three 16-pixel cells, whatever the
  // system's own arrow measures.
  const int mask = manager->CachedIndexes.ScrollBtnLeftMask;
  ASSERT_GE(mask, 0);
  const TsMaskData& image = manager->Masks[mask];
  EXPECT_EQ(first, 0);
  // A cell's width is the mask rectangle's width divided by its image count.
  EXPECT_EQ(last + 1, (image.R.right - image.R.left) / image.ImageCount);
  EXPECT_EQ(last + 1, 16);
}

TEST_F(ScrollWndTest, ASkinArrowWithABitmapOfItsOwnIsMeasuredOnThatBitmap) {
  TMemo* memo = AddMemo(10, 10, 240, 200, 60, " of a memo long enough for a bar");
  auto wnd = ShowSkinnedEdit(memo);
  const TsCachedIndexes& c = manager->CachedIndexes;
  for (const bool horizontal : {false, true}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const int index = horizontal ? c.ScrollBtnLeftMask : c.ScrollBtnTopMask;
    ASSERT_TRUE(manager->IsValidMaskIndex(index));
    TsMaskData& mask = manager->Masks[index];
    // The skin's own bitmap is kept and put back after each pass, so the manager is left as it
    // was.
    const std::shared_ptr<TBitmap> saved = mask.Bmp;
    // One cell 37 pixels along the bar, whatever the master rectangle says.
    const int cell = 37;
    mask.Bmp = NewBitmap24(horizontal ? cell * mask.ImageCount : 20, horizontal ? 20 : cell * (1 + mask.MaskType));
    EXPECT_EQ(GetScrollMetric(horizontal ? wnd->HorzBar.get() : wnd->VertBar.get(), false, true), cell);
    mask.Bmp = saved;
  }
}

// A control without a window that, painted into a picture, has a window erase its background
// into the same picture.
class TEraseProbe : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  HWND target = nullptr;

 protected:
  // On WM_PAINT the probe first sends WM_ERASEBKGND to the target with the same WParam, the
  // picture's DC, and then paints normally.
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_PAINT && target) SendMessageA(target, WM_ERASEBKGND, message.WParam, 0);
    TGraphicControl::WndProc(message);
  }
};

TEST_F(ScrollWndTest, AnUpdatingEditEatsItsEraseExceptWhileAFadeCapturesIt) {
  TMemo* memo = AddMemo(10, 10, 240, 200, 3, "");
  Show();
  int erases = 0;
  TMessageHook below;
  // Installed before the scroll hook, this counter sees only the erases that reach the memo's own
  // procedure.
  below.Subclass(memo->Handle(), [&](TMessage& m) {
    if (m.Msg == WM_ERASEBKGND) ++erases;
    below.CallPrevious(m);
  });
  auto wnd = NewScrollWnd<TacEditWnd>(memo->Handle(), SkinOf(memo, "EDIT"), manager.get(), true);
  kwtest::PumpUntilIdle();
  auto picture = NewBitmap24(memo->Width(), memo->Height());
  // Updating makes the skin hold painting back. It is set by hand here and cleared at the end.
  wnd->SkinData->Updating = true;
  erases = 0;
  SendMessageA(memo->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(picture->Canvas()->Handle()), 0);
  EXPECT_EQ(erases, 0) << "eaten while the skin holds painting back";
  TEraseProbe probe(nullptr);
  probe.SetBounds(0, 0, memo->Width(), memo->Height());
  probe.target = memo->Handle();
  // Painting the probe into the picture makes it forward an erase into that picture's DC, which is
  // passed through once even while Updating is set.
  PaintControlToBmp(picture.get(), &probe);
  EXPECT_EQ(erases, 1) << "passed on while a fade captures";
  EXPECT_TRUE(wnd->SkinData->Updating);
  // Updating is cleared and the counter removed so painting resumes normally for the rest of the
  // fixture.
  wnd->SkinData->Updating = false;
  below.Remove();
}

TEST_F(ScrollWndTest, ALeftScrollBarStyleMovesTheVerticalBarToTheLeft) {
  TMemo* memo = Add<TMemo>(10, 10, 240, 200);
  Show();
  auto wnd = NewScrollWnd<TacEditWnd>(memo->Handle(), SkinOf(memo, "EDIT"), manager.get(), true);
  kwtest::PumpUntilIdle();
  ASSERT_FALSE(wnd->LeftScrollBar);
  SetWindowLongA(memo->Handle(), GWL_EXSTYLE, GetWindowLongA(memo->Handle(), GWL_EXSTYLE) | WS_EX_LEFTSCROLLBAR);
  // SWP_FRAMECHANGED makes the window recompute its frame after the style change, which is when
  // the hook picks up the left-side layout.
  SetWindowPos(memo->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(wnd->LeftScrollBar);
  RECT window{}, client{};
  GetWindowRect(memo->Handle(), &window);
  GetClientRect(memo->Handle(), &client);
  POINT origin{0, 0};
  ClientToScreen(memo->Handle(), &origin);
  const RECT bar = wnd->BarRect(wnd->VertBar.get());
  // The bar starts LeftEdge pixels in from the window's left, and the client area begins where the
  // bar ends.
  EXPECT_EQ(bar.left, window.left + wnd->LeftEdge);
  EXPECT_EQ(origin.x, bar.right) << "the client starts right of the bar";
  kwtest::SaveScreenshot(form->Handle(), "skin-scroll-left-bar");
}

TEST_F(ScrollWndTest, ASkinnedListKeepsAnEditScrollWindowOnlyWhileSkinned) {
  TListView* list = Add<TListView>(10, 10, 240, 200);
  Show();
  TsCommonData* state = SkinOf(list, "EDIT");
  std::unique_ptr<TacScrollWnd> wnd;
  // Creates an edit scroll window, since the state is skinned and none exists yet.
  UpdateEditScrollWnd(state, wnd);
  ASSERT_NE(dynamic_cast<TacEditWnd*>(wnd.get()), nullptr);
  EXPECT_EQ(GetScrollWnd(list->Handle()), wnd.get());
  TacScrollWnd* first = wnd.get();
  UpdateEditScrollWnd(state, wnd);
  EXPECT_EQ(wnd.get(), first) << "a live hook is kept";
  state->SetSkinSection("NO SUCH SECTION");
  // A section the skin does not have leaves the control unskinned, so the scroll window is
  // destroyed and the window unhooked.
  UpdateEditScrollWnd(state, wnd);
  EXPECT_EQ(wnd, nullptr);
  EXPECT_EQ(GetScrollWnd(list->Handle()), nullptr);
}

}  // namespace
