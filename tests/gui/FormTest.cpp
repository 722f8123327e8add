// A test form with windowed and graphic children: alignment, loading, focus, exceptions, painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestControls.h"
#include "gui/Application.h"
#include "gui/Bitmap.h"
#include "gui/Form.h"
#include "support/Screenshot.h"

namespace {

using kwtest::Dot;
using kwtest::PaintedBox;
using kwtest::StandardControl;

// RECT is a plain Win32 struct with no equality operator, so the tests compare all four edges here
// against their expected bounds.
bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Every control the tests make is created with this form as its owner, and most are parented to it
// or to one of its children.
class FormTest : public ::testing::Test {
 protected:
  // Application is one object shared by all tests, so its terminated state is reset before each
  // test pumps messages or runs a modal loop.
  void SetUp() override { kw::Application->ResetTerminated(); }
  kw::TOwned<kw::TForm> form = kw::CreateOwned<kw::TForm>(nullptr);
};

// The client is 300 x 200. Top keeps its height, giving {0,0,300,40}. Bottom keeps its height of
// 30 at 200 - 30 = 170. Left fills the rows between them at width 50. Client takes the rest,
// {50,40,300,170}. Corner is 10 from the right and 40 from the bottom, and it keeps those
// distances when the client grows to 400 x 260.
TEST_F(FormTest, AlignsChildrenAndFollowsAnchorsWhenResized) {
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  // Bounds are set before parent and alignment, so the size on the axis alignment does not stretch
  // (top's 40, left's 50) is the one kept; client's 1 x 1 is replaced entirely.
  auto add = [&](kw::TAlign align, RECT bounds) {
    auto* box = kw::Create<PaintedBox>(form.get());
    box->SetBoundsRect(bounds);
    box->SetParent(form.get());
    box->SetAlign(align);
    return box;
  };
  auto* top = add(kw::alTop, {0, 0, 10, 40});
  auto* bottom = add(kw::alBottom, {0, 0, 10, 30});
  auto* left = add(kw::alLeft, {0, 0, 50, 10});
  auto* client = add(kw::alClient, {0, 0, 1, 1});
  auto* corner = add(kw::alNone, {250, 150, 290, 160});
  // Anchors are set after the bounds, so the distances kept are those to the 300 x 200 client: 300
  // - 290 = 10 and 200 - 160 = 40, giving {350,210,390,220} at 400 x 260.
  corner->SetAnchors({kw::akRight, kw::akBottom});

  EXPECT_TRUE(SameRect(top->BoundsRect(), {0, 0, 300, 40}));
  EXPECT_TRUE(SameRect(bottom->BoundsRect(), {0, 170, 300, 200}));
  EXPECT_TRUE(SameRect(left->BoundsRect(), {0, 40, 50, 170}));
  EXPECT_TRUE(SameRect(client->BoundsRect(), {50, 40, 300, 170}));

  form->SetClientWidth(400);
  form->SetClientHeight(260);
  EXPECT_TRUE(SameRect(bottom->BoundsRect(), {0, 230, 400, 260}));
  EXPECT_TRUE(SameRect(client->BoundsRect(), {50, 40, 400, 230}));
  EXPECT_TRUE(SameRect(corner->BoundsRect(), {350, 210, 390, 220}));
}

TEST_F(FormTest, AChildMovedLeavesItsParentsErasingToThePaint) {
  // Erasing the parent inside each move would repaint the parent and all it holds once for every
  // child a layout moves: the uncovered part is erased with the next paint instead.
  form->SetBounds(60, 60, 320, 240);
  // A STATIC window stands in as the windowed parent, because a StandardControl logs what it
  // receives in `received`.
  auto* parent = kw::Create<StandardControl>(form.get(), "STATIC");
  parent->SetParent(form.get());
  parent->SetBounds(10, 10, 280, 180);
  auto* child = kw::Create<PaintedBox>(form.get());
  child->SetParent(parent);
  child->SetBounds(10, 10, 100, 60);
  form->Show();
  // The test waits until the child has painted once and then drains the queue before clearing the
  // log, so only messages caused by the move and hide below are counted.
  ASSERT_TRUE(kwtest::PumpUntil([&] { return child->paints > 0; }));
  kw::Application->ProcessMessages();
  parent->received.clear();

  child->SetBounds(120, 80, 100, 60);
  child->SetVisible(false);
  // Only filters the log down to the listed messages; an empty result means no erase reached the
  // parent synchronously while SetBounds and SetVisible ran.
  EXPECT_TRUE(kwtest::Only(parent->received, {WM_ERASEBKGND}).empty()) << "erased inside the move";
  EXPECT_TRUE(kwtest::PumpUntil([&] { return !kwtest::Only(parent->received, {WM_ERASEBKGND}).empty(); }))
      << "the uncovered part is never erased";
}

// BeginLoading and EndLoading bracket creation: alignment set in between is held back, and the
// panel is marked as reading until the form finishes.
TEST_F(FormTest, LoadingDefersAlignmentUntilLoaded) {
  form->SetClientWidth(200);
  form->SetClientHeight(100);
  form->BeginLoading();
  auto* panel = kw::Create<PaintedBox>(form.get());
  panel->SetBounds(0, 0, 20, 30);
  panel->SetParent(form.get());
  panel->SetAlign(kw::alTop);
  // Its own 20 x 30 bounds still hold; alTop would otherwise stretch it to the 200-wide client.
  EXPECT_EQ(panel->Width(), 20) << "nothing is aligned while the form loads";
  EXPECT_TRUE(panel->ControlState().Contains(kw::csReadingState));
  form->EndLoading();
  // EndLoading applies the deferred alTop, so the width becomes the client width of 200.
  EXPECT_EQ(panel->Width(), 200);
  EXPECT_FALSE(panel->IsLoading());
}

TEST_F(FormTest, FocusMovesWithEnterExitAndTheFocusChangedBroadcast) {
  // Observer records the LParam of each CM_FOCUSCHANGED, the newly focused control, and then
  // passes the message on so PaintedBox still handles it. It sits inside a panel so that the
  // broadcast has to reach a grandchild of the form.
  struct Observer : PaintedBox {
    using PaintedBox::PaintedBox;
    std::vector<kw::TControl*> told;
    void WndProc(kw::TMessage& m) override {
      if (m.Msg == kw::CM_FOCUSCHANGED) told.push_back(reinterpret_cast<kw::TControl*>(m.LParam));
      PaintedBox::WndProc(m);
    }
  };
  auto* panel = kw::Create<PaintedBox>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 200, 100);
  auto* observer = kw::Create<Observer>(form.get());
  observer->SetParent(panel);
  auto* first = kw::Create<StandardControl>(form.get(), "EDIT", WS_BORDER);
  auto* second = kw::Create<StandardControl>(form.get(), "EDIT", WS_BORDER);
  for (auto* edit : {first, second}) {
    edit->SetParent(form.get());
    edit->SetTabStop(true);
  }
  first->SetBounds(10, 110, 80, 22);
  second->SetBounds(100, 110, 80, 22);
  form->Show();
  // Show is expected to focus the first tab stop; the log is cleared afterwards so that only the
  // switch below is counted.
  ASSERT_TRUE(kwtest::PumpUntil([&] { return first->Focused(); })) << "the form focuses its first tab stop";
  first->received.clear();

  second->SetFocus();
  EXPECT_TRUE(second->Focused());
  // Filtered to enter and exit, each edit gets exactly one message: CM_EXIT for the one losing
  // focus, CM_ENTER for the one gaining it.
  EXPECT_EQ(kwtest::Only(first->received, {kw::CM_ENTER, kw::CM_EXIT}), (kwtest::MessageLog{kw::CM_EXIT}));
  EXPECT_EQ(kwtest::Only(second->received, {kw::CM_ENTER, kw::CM_EXIT}), (kwtest::MessageLog{kw::CM_ENTER}));
  ASSERT_FALSE(observer->told.empty());
  EXPECT_EQ(observer->told.back(), second) << "CM_FOCUSCHANGED reaches nested controls with the new one";
  EXPECT_EQ(form->ActiveControl(), second);

  // Tab is a dialog key: the message loop offers it to the control first, and the form moves on.
  PostMessageA(second->Handle(), WM_KEYDOWN, VK_TAB, 0);
  // The key is posted rather than sent so it travels the message loop; with two tab stops, Tab
  // from the second wraps back to the first.
  EXPECT_TRUE(kwtest::PumpUntil([&] { return first->Focused(); }));
}

// A window control that goes while on its parent (a page control's tab arrows come and go with
// its width) leaves the tab order and the focus with it; Tab then walks the controls still there.
TEST_F(FormTest, AWindowControlFreedOnItsParentLeavesTheTabOrderAndTheFocus) {
  // The three edits share one panel with tab orders 0, 1 and 2; the middle one is focused and then
  // freed.
  auto* panel = kw::Create<PaintedBox>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 300, 60);
  std::vector<StandardControl*> edits;
  for (int i = 0; i < 3; ++i) {
    auto* edit = kw::Create<StandardControl>(form.get(), "EDIT", WS_BORDER);
    edit->SetParent(panel);
    edit->SetTabStop(true);
    edit->SetBounds(10 + 90 * i, 10, 80, 22);
    edits.push_back(edit);
  }
  form->Show();
  edits[1]->SetFocus();
  ASSERT_EQ(form->ActiveControl(), edits[1]);

  // The address is kept only for comparison after the free and is never dereferenced.
  const auto* gone = edits[1];
  kw::Free(edits[1]);
  EXPECT_NE(form->ActiveControl(), gone);
  // With the middle edit gone, the last edit moves up from tab order 2 to 1.
  ASSERT_EQ(edits[2]->TabOrder(), 1) << "the freed control left its parent's tab order";

  edits[0]->SetFocus();
  std::vector<kw::TWinControl*> reached;
  // Two Tabs from the first edit are expected to reach the third and then wrap to the first. A
  // freed control left in the order would appear in `reached` or stop the focus from moving.
  for (int i = 0; i < 2; ++i) {
    PostMessageA(form->ActiveControl()->Handle(), WM_KEYDOWN, VK_TAB, 0);
    // The posted key has not been handled yet, so this is still the control that had focus before
    // Tab.
    kw::TWinControl* before = form->ActiveControl();
    ASSERT_TRUE(kwtest::PumpUntil([&] { return form->ActiveControl() != before; }));
    reached.push_back(form->ActiveControl());
  }
  EXPECT_EQ(reached, (std::vector<kw::TWinControl*>{edits[2], edits[0]}));
}

// Three kinds of throw are tried: a library exception, a standard exception, and a non-exception
// int. Each should reach OnException with the box as sender; the int arrives with the text
// "Unknown exception".
TEST_F(FormTest, ExceptionsInHandlersReachOnException) {
  struct Raised {
    kw::TObject* sender = nullptr;
    std::string message;
  } raised;
  kw::Application->OnException = kw::TExceptionEvent([&](kw::TObject* s, const kw::Exception& e) {
    raised = {s, e.Message()};
  });
  auto* box = kw::Create<PaintedBox>(form.get());
  box->SetParent(form.get());
  box->SetBounds(0, 0, 50, 50);
  struct Case {
    std::function<void()> raise;
    const char* expected;
  } cases[] = {
      {[] { throw kw::EConvertError("not a number"); }, "not a number"},
      {[] { throw std::runtime_error("plain error"); }, "plain error"},
      {[] { throw 7; }, "Unknown exception"},
  };
  for (const Case& c : cases) {
    // The record is reset per case so that each check sees only what its own throw produced.
    raised = {};
    // The handler is rebound each iteration and captures this iteration's case by reference, which
    // lives until the checks below have run.
    box->OnMouseDown = kw::TMouseEvent([&](kw::TObject*, kw::TMouseButton, kw::TShiftState, int, int) { c.raise(); });
    // SendMessageA returns only after the window procedure ran, so OnMouseDown has thrown and
    // OnException has recorded it before the checks.
    SendMessageA(box->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(raised.message, c.expected);
    EXPECT_EQ(raised.sender, box);
  }
  // The handler captures this test's locals, so it is cleared before they go out of scope.
  kw::Application->OnException = nullptr;
}

TEST_F(FormTest, ShowsWindowedAndGraphicChildrenAsAUserSeesThem) {
  form->SetCaption("Core controls");
  // Zero size here: only the position is taken, and the client setters below decide the size.
  form->SetBounds(80, 80, 0, 0);
  form->SetClientWidth(360);
  form->SetClientHeight(200);
  auto* header = kw::Create<PaintedBox>(form.get());
  header->SetParent(form.get());
  header->SetHeight(36);
  header->SetAlign(kw::alTop);
  header->SetColor(kw::clSkyBlue);
  header->SetCaption("A custom-painted header");
  auto* side = kw::Create<PaintedBox>(form.get());
  side->SetParent(form.get());
  side->SetWidth(90);
  side->SetAlign(kw::alLeft);
  side->SetColor(kw::clCream);
  auto* button = kw::Create<StandardControl>(form.get(), "BUTTON", BS_PUSHBUTTON);
  button->SetParent(form.get());
  button->SetCaption("Button");
  button->SetBounds(110, 60, 90, 26);
  auto* edit = kw::Create<StandardControl>(form.get(), "EDIT", WS_BORDER);
  edit->SetParent(form.get());
  edit->SetCaption("An edit");
  edit->SetBounds(110, 100, 140, 22);
  auto* dot = kw::Create<Dot>(form.get());
  dot->SetParent(form.get());
  dot->SetColor(kw::clRed);
  dot->SetBounds(280, 60, 50, 50);
  auto* inner = kw::Create<Dot>(form.get());
  inner->SetParent(side);
  inner->SetColor(kw::clLime);
  inner->SetBounds(20, 30, 40, 40);

  form->Show();
  // The test waits for the first header paint, and Update then flushes any pending paints before
  // pixels are read from the screen.
  kwtest::PumpUntil([&] { return header->paints > 0; });
  form->Update();
  kwtest::PumpMessages(100);

  EXPECT_EQ(button->Text(), "Button");
  EXPECT_EQ(edit->Text(), "An edit");
  // Dot is a graphic child with no window of its own. (305,85) is the centre of the red dot's
  // 280..330 x 60..110 box in form client coordinates, read through the form's own DC. (5,86) lies
  // inside the side panel, which starts below the 36-high header.
  HDC dc = GetDC(form->Handle());
  EXPECT_EQ(GetPixel(dc, 305, 85), kw::ColorToRGB(kw::clRed)) << "the graphic child is painted by its parent";
  EXPECT_EQ(GetPixel(dc, 5, 36 + 50), kw::ColorToRGB(kw::clCream)) << "the left panel fills its colour";
  ReleaseDC(form->Handle(), dc);
  // Side is windowed, so its contents are read through its own DC; (40,50) is the centre of the
  // inner dot at 20..60 x 30..70.
  HDC sideDc = GetDC(side->Handle());
  EXPECT_EQ(GetPixel(sideDc, 40, 50), kw::ColorToRGB(kw::clLime)) << "a graphic child of a windowed child";
  ReleaseDC(side->Handle(), sideDc);
  EXPECT_FALSE(kwtest::SaveScreenshot(form->Handle(), "gui-core-form").empty());

  // The same picture printed into a bitmap, as fades and skins take it.
  kw::TBitmap picture(side->Width(), side->Height(), kw::pf24bit);
  // PaintTo draws side and its graphic children into the bitmap's DC at the origin. (40,50) is the
  // inner dot, and (5,5) is the panel's own fill.
  side->PaintTo(picture.Canvas()->Handle(), 0, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(picture.Canvas()->Pixel(40, 50)), kw::ColorToRGB(kw::clLime));
  EXPECT_EQ(static_cast<std::uint32_t>(picture.Canvas()->Pixel(5, 5)), kw::ColorToRGB(kw::clCream));
}

// The cases run in order. A refused close query skips OnClose and the form stays up. An allowed
// close with caNone calls OnClose once and the form still stays up. An allowed close with caHide
// hides the form.
TEST_F(FormTest, CloseRunsCloseQueryThenOnCloseAndHides) {
  struct Case {
    bool canClose;
    kw::TCloseAction action;
    bool visibleAfter;
  } cases[] = {{false, kw::caHide, true}, {true, kw::caNone, true}, {true, kw::caHide, false}};
  for (const Case& c : cases) {
    // The form is shown again each round because an earlier case may have hidden it.
    form->Show();
    int closes = 0;
    // Both handlers are reassigned per case so they capture that case and its own zeroed counter.
    form->OnCloseQuery = kw::TCloseQueryEvent([&](kw::TObject*, bool& can) { can = c.canClose; });
    form->OnClose = kw::TCloseEvent([&](kw::TObject*, kw::TCloseAction& a) {
      ++closes;
      a = c.action;
    });
    // WM_CLOSE is sent synchronously, so both handlers have run before the counts and visibility
    // are checked.
    SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, c.canClose ? 1 : 0);
    EXPECT_EQ(form->Visible(), c.visibleAfter);
    EXPECT_EQ(IsWindowVisible(form->Handle()) != FALSE, c.visibleAfter);
  }
}

// Two edits start out following the form's font; giving one a name of its own unlinks it, so only
// the other should pick up the form's later changes.
TEST_F(FormTest, FontChangesReachTheChildrenThatFollowTheirParent) {
  auto* follower = kw::Create<StandardControl>(form.get(), "EDIT");
  auto* own = kw::Create<StandardControl>(form.get(), "EDIT");
  for (auto* edit : {follower, own}) {
    edit->SetParent(form.get());
    // Windows are created now so WM_GETFONT can show which HFONT the follower's window actually
    // uses.
    edit->HandleNeeded();
  }
  own->Font()->SetName("Courier New");  // a font of its own: no longer the parent's
  follower->received.clear();
  own->received.clear();
  form->Font()->SetName("Tahoma");
  form->Font()->SetStyle({kw::fsBold});
  EXPECT_EQ(follower->Font()->Name(), "Tahoma");
  EXPECT_TRUE(follower->Font()->Style().Contains(kw::fsBold));
  EXPECT_FALSE(kwtest::Only(follower->received, {kw::CM_FONTCHANGED}).empty());
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(follower->Handle(), WM_GETFONT, 0, 0)), follower->Font()->Handle())
      << "the window draws with the new font";
  EXPECT_EQ(own->Font()->Name(), "Courier New");
  EXPECT_TRUE(kwtest::Only(own->received, {kw::CM_FONTCHANGED}).empty());
}

// The previous main form is saved and restored at the end because Application is shared by every
// test.
TEST_F(FormTest, MdiChildrenLiveInTheFramesClientWindow) {
  kw::TCustomForm* before = kw::Application->MainForm();
  form->SetFormStyle(kw::fsMDIForm);
  form->SetBounds(60, 60, 400, 300);
  kw::Application->SetMainForm(form.get());
  form->Show();
  // After Show, an fsMDIForm is expected to own an MDI client window, which becomes the parent of
  // its children.
  ASSERT_NE(form->ClientHandle(), nullptr);
  auto* child = kw::Create<kw::TForm>(form.get());
  child->SetCaption("Child");
  child->SetBounds(10, 10, 200, 120);
  // The child becomes MDI only after its caption and bounds are set, and it is expected to be
  // visible at once inside the frame's client window.
  child->SetFormStyle(kw::fsMDIChild);
  EXPECT_TRUE(child->Showing()) << "an MDI child shows as soon as it is made";
  EXPECT_EQ(GetParent(child->Handle()), form->ClientHandle());
  EXPECT_EQ(form->MDIChildCount(), 1);
  EXPECT_EQ(form->ActiveMDIChild(), child);
  child->SetWindowState(kw::wsMaximized);
  EXPECT_TRUE(IsZoomed(child->Handle()));
  kwtest::PumpMessages(50);
  kwtest::SaveScreenshot(form->Handle(), "gui-core-mdi");

  // A weak reference observes the child without keeping it alive, so the test can wait for caFree
  // to destroy it.
  kw::TWeakRef<kw::TForm> ref(child);
  child->OnClose = kw::TCloseEvent([](kw::TObject*, kw::TCloseAction& action) { action = kw::caFree; });
  SendMessageA(child->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(kwtest::PumpUntil([&] { return !ref; })) << "caFree frees the child once its messages are done";
  EXPECT_EQ(form->MDIChildCount(), 0);
  kw::Application->SetMainForm(before);
}

// The client is 200 x 120. The first box fits, so no bar appears. A box reaching to y = 330 needs
// a vertical bar only, since nothing extends past x = 200.
TEST_F(FormTest, AutoScrollShowsBarsWhileControlsReachPastTheClientAndScrollsThem) {
  form->SetClientWidth(200);
  form->SetClientHeight(120);
  auto* inside = kw::Create<PaintedBox>(form.get());
  inside->SetBoundsRect({10, 10, 60, 40});
  inside->SetParent(form.get());
  form->SetAutoScroll(true);
  form->Show();
  kwtest::PumpMessages(50);
  auto style = [&] { return GetWindowLongA(form->Handle(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
  EXPECT_EQ(style(), 0) << "everything fits";

  auto* below = kw::Create<PaintedBox>(form.get());
  below->SetBoundsRect({10, 300, 60, 330});
  below->SetParent(form.get());
  // The scroll range is recomputed explicitly after the new control is added.
  form->UpdateScrollRange();
  EXPECT_EQ(style(), WS_VSCROLL);
  RECT client{};
  GetClientRect(form->Handle(), &client);
  // A page down moves every control up by the client height; the end stops at the last control.
  SendMessageA(form->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  // One page equals the client height; with a height of 120, the box at 10 moves to -110 and the
  // position becomes 120.
  EXPECT_EQ(inside->Top(), 10 - client.bottom);
  EXPECT_EQ(form->ScrollPos().y, client.bottom);
  SendMessageA(form->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  // At the end of the range, the bottom of the lowest control lines up with the bottom of the
  // client.
  EXPECT_EQ(below->Top() + below->Height(), client.bottom);
  EXPECT_EQ(GetScrollPos(form->Handle(), SB_VERT), form->ScrollPos().y);
  SendMessageA(form->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), 0);
  // A thumb at 5 sets the position directly: 10 - 5 = 5.
  EXPECT_EQ(inside->Top(), 5);
  SendMessageA(form->Handle(), WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(inside->Top(), 10);

  // Made tall enough, the form needs no bar, and scrolled controls come back to their places.
  SendMessageA(form->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  // At a height of 400 every control fits, so the bar goes and the scroll offset is undone,
  // putting `below` back at 300.
  form->SetClientHeight(400);
  EXPECT_EQ(style(), 0);
  EXPECT_EQ(below->Top(), 300);
}

TEST_F(FormTest, ShowModalEndsWithTheModalResultAndHides) {
  // OnShow sets the result while ShowModal's loop is starting; the posted WM_NULL gives that loop
  // a queued message to handle once it runs, so it can see the result.
  form->OnShow = kw::TNotifyEvent([&](kw::TObject*) {
    PostMessageA(form->Handle(), WM_NULL, 0, 0);
    form->SetModalResult(kw::mrOk);
  });
  EXPECT_EQ(form->ShowModal(), kw::mrOk);
  EXPECT_FALSE(form->Visible());
  // After ShowModal returns, the form is hidden and no longer marked modal.
  EXPECT_FALSE(form->FormState().Contains(kw::fsModal));
}

}  // namespace
