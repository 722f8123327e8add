// CM_MOUSEENTER / CM_MOUSELEAVE on windowed and graphic children, and the mouse held by a graphic
// control through its parent's capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestControls.h"
#include "gui/Form.h"
#include "support/Screenshot.h"

namespace {

using kwtest::Dot;
using kwtest::PaintedBox;

void MoveMouseTo(POINT screen) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetBounds(100, 100, 0, 0);
    form->SetClientWidth(300);
    form->SetClientHeight(120);
    form->SetName("form");
    box->SetName("box");
    box->SetParent(form.get());
    box->SetBounds(10, 10, 100, 60);
    dot->SetName("dot");
    dot->SetParent(form.get());
    dot->SetBounds(150, 10, 50, 50);
    for (kw::TControl* c : {static_cast<kw::TControl*>(form.get()), static_cast<kw::TControl*>(box),
                            static_cast<kw::TControl*>(dot)}) {
      c->OnMouseEnter = kw::TNotifyEvent([this, c](kw::TObject*) { log.push_back("enter " + c->Name()); });
      c->OnMouseLeave = kw::TNotifyEvent([this, c](kw::TObject*) { log.push_back("leave " + c->Name()); });
    }
    // The pointer may still rest where an earlier test left it: off the form before it shows,
    // so no enter or leave of that position arrives late into a test's log.
    MoveMouseTo({5, 5});
    kwtest::PumpUntilIdle();
    form->Show();
    kwtest::PumpUntilIdle();
  }
  // Moves the pointer to a client point of the form and waits for the log to reach `count`.
  bool MoveTo(POINT client, size_t count) {
    MoveMouseTo(form->ClientToScreen(client));
    return kwtest::PumpUntil([&] { return log.size() >= count; });
  }

  kw::TOwned<kw::TForm> form = kw::CreateOwned<kw::TForm>(nullptr);
  PaintedBox* box = kw::Create<PaintedBox>(form.get());
  Dot* dot = kw::Create<Dot>(form.get());
  std::vector<std::string> log;
};

TEST_F(Mouse, EnterAndLeaveFollowThePointerOverBothKindsOfChild) {
  MoveMouseTo({5, 5});  // start off the form
  kwtest::PumpUntilIdle();
  log.clear();
  ASSERT_TRUE(MoveTo({250, 100}, 1));
  ASSERT_TRUE(MoveTo({175, 35}, 3));   // onto the graphic child
  ASSERT_TRUE(MoveTo({50, 40}, 5));    // onto the windowed child
  ASSERT_TRUE(MoveTo({250, 100}, 7));  // back to the form
  MoveMouseTo({5, 5});                 // off the window altogether
  kwtest::PumpUntil([&] { return log.size() >= 8; });
  EXPECT_EQ(log, (std::vector<std::string>{"enter form", "leave form", "enter dot", "leave dot", "enter box",
                                           "leave box", "enter form", "leave form"}));
}

TEST_F(Mouse, GraphicControlHoldsTheMouseUntilRelease) {
  struct Case {
    POINT up;  // where the button comes up, in the form's client area
    int clicks;
  } cases[] = {{{170, 30}, 1}, {{260, 100}, 0}};
  for (const Case& c : cases) {
    int clicks = 0;
    dot->OnClick = kw::TNotifyEvent([&](kw::TObject*) { ++clicks; });
    dot->received.clear();
    HWND wnd = form->Handle();
    SendMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(160, 20));
    EXPECT_TRUE(dot->MouseCapture());
    EXPECT_EQ(GetCapture(), wnd) << "the parent's window holds the capture for it";
    SendMessageA(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(280, 110));  // outside the dot
    SendMessageA(wnd, WM_LBUTTONUP, 0, MAKELPARAM(c.up.x, c.up.y));
    EXPECT_EQ(kwtest::Only(dot->received, {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}),
              (kwtest::MessageLog{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(dot->MouseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

}  // namespace
