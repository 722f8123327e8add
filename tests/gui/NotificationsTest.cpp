// The notifications a hook on a control hears (menu, invalidation, system colours, text,
// enabling from outside, fonts), the window's own painting passing through WindowProc, and a
// Paint that throws.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "TestControls.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/Menus.h"
#include "gui/MessageHook.h"

namespace {

using kwtest::PaintedBox;

// Counts every message that reaches a control's WindowProc.
struct Listener {
  // The hook goes on in the constructor, so the counts hold only messages sent after the Listener
  // is made; whatever the control got earlier, its window's creation included, is not counted.
  explicit Listener(kw::TControl* control) { hook.Hook(control, kw::TWndMethod(this, &Listener::Handle)); }
  kw::TMessageHook hook;
  // Indexed with operator[], so a message never heard reads as 0 rather than failing.
  std::map<UINT, int> count;
  // Runs before CallPrevious, so it sees the control as it was before the message was handled; the
  // invalidation test depends on this.
  std::function<void(const kw::TMessage&)> onMessage;
  void Handle(kw::TMessage& m) {
    ++count[m.Msg];
    if (onMessage) onMessage(m);
    // Every message is passed on, so the control behaves as it would without the Listener.
    hook.CallPrevious(m);
  }
};

class Notifications : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetBounds(40, 40, 300, 200);
    box->SetParent(form.get());
    box->SetBounds(10, 10, 100, 60);
    form->Show();
    // Every test starts after the box's first paint. PumpUntil gives up after 2000 ms, and its
    // result is not checked here.
    kwtest::PumpUntil([&] { return box->paints > 0; });
  }
  // The throwing-paint test sets a handler that captures locals by reference, so it must not
  // outlive that test.
  void TearDown() override { kw::Application->OnException = nullptr; }
  kw::TOwned<kw::TForm> form = kw::CreateOwned<kw::TForm>(nullptr);
  PaintedBox* box = kw::Create<PaintedBox>(form.get());
};

TEST_F(Notifications, MenuChangesReachTheForm) {
  Listener onForm(form.get());
  auto* menu = kw::Create<kw::TMainMenu>(form.get());
  auto* item = kw::Create<kw::TMenuItem>(form.get());
  menu->Items()->Add(item);
  menu->SetForm(form.get());
  EXPECT_EQ(onForm.count[kw::CM_MENUCHANGED], 1) << "a menu bar put on";
  item->SetCaption("&File");
  EXPECT_EQ(onForm.count[kw::CM_MENUCHANGED], 2) << "an item changed";
  // Two changes under the lock add nothing: the count goes from 2 to 3 only at EndUpdate.
  menu->BeginUpdate();
  item->SetCaption("F&iles");
  item->SetEnabled(false);
  EXPECT_EQ(onForm.count[kw::CM_MENUCHANGED], 2) << "changes under the lock wait";
  menu->EndUpdate();
  EXPECT_EQ(onForm.count[kw::CM_MENUCHANGED], 3) << "told once when the lock ends";
  menu->SetForm(nullptr);
  EXPECT_EQ(onForm.count[kw::CM_MENUCHANGED], 4) << "the menu bar taken off";
}

TEST_F(Notifications, InvalidateIsAnnouncedBeforeTheWindowIsInvalidated) {
  Listener onBox(box);
  // Paints whatever was pending first, so the box starts with an empty update region and a dirty
  // region seen by the callback could only come from Invalidate itself.
  UpdateWindow(box->Handle());
  // Starts true, so a CM_INVALIDATE that never arrives also fails the check below.
  bool dirtyWhenHeard = true;
  onBox.onMessage = [&](const kw::TMessage& m) {
    if (m.Msg == kw::CM_INVALIDATE) dirtyWhenHeard = GetUpdateRect(box->Handle(), nullptr, FALSE) != FALSE;
  };
  box->Invalidate();
  EXPECT_EQ(onBox.count[kw::CM_INVALIDATE], 1);
  EXPECT_FALSE(dirtyWhenHeard);
  EXPECT_TRUE(GetUpdateRect(box->Handle(), nullptr, FALSE));
}

TEST_F(Notifications, SystemColourAndSettingChangesReachEveryControl) {
  Listener onForm(form.get()), onBox(box);
  SendMessageA(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  SendMessageA(form->Handle(), WM_SETTINGCHANGE, 0, 0);
  // Each of the two system messages yields one notification, so 2 on the form and 2 on its child.
  EXPECT_EQ(onForm.count[kw::CM_SYSCOLORCHANGE], 2);
  EXPECT_EQ(onBox.count[kw::CM_SYSCOLORCHANGE], 2) << "broadcast to the children";
}

TEST_F(Notifications, TextChangesAreAnnouncedOnceHoweverTheyCome) {
  auto* edit = kw::Create<kw::TEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 100, 120, 22);
  // The edit's window exists before the Listener hooks it, so its creation is not counted.
  edit->HandleNeeded();
  Listener onEdit(edit), onBox(box);
  struct Case {
    const char* how;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"SetText", [&] { edit->SetText("one"); }},
      {"SetWindowText", [&] { SetWindowTextA(edit->Handle(), "two"); }},
      {"typing", [&] { SendMessageA(edit->Handle(), WM_CHAR, 'x', 0); }},
      {"the same text again", [&] { SetWindowTextA(edit->Handle(), edit->Text().c_str()); }},
  };
  // The first three cases each raise it by one (1, 2, 3); the last sets the same text and must
  // leave it at 3.
  int expected = 0;
  for (const Case& c : cases) {
    c.change();
    if (std::string(c.how) != "the same text again") ++expected;
    EXPECT_EQ(onEdit.count[kw::CM_TEXTCHANGED], expected) << c.how;
  }
  SetWindowTextA(box->Handle(), "box");
  EXPECT_EQ(onBox.count[kw::CM_TEXTCHANGED], 1) << "a control of the layer's own";
}

TEST_F(Notifications, EnablingFromOutsideIsAnnouncedAndLeavesEnabledAlone) {
  Listener onForm(form.get());
  EnableWindow(form->Handle(), FALSE);  // as a modal form or a message box does
  EXPECT_EQ(onForm.count[kw::CM_ENABLEDCHANGED], 1);
  EXPECT_FALSE(IsWindowEnabled(form->Handle())) << "the window stays as the outside left it";
  EXPECT_TRUE(form->Enabled());
  EnableWindow(form->Handle(), TRUE);
  EXPECT_EQ(onForm.count[kw::CM_ENABLEDCHANGED], 2);
  form->SetEnabled(false);
  // 3, not 4: the control's own change is announced once, though the window is disabled too.
  EXPECT_EQ(onForm.count[kw::CM_ENABLEDCHANGED], 3) << "once for the control's own change";
  EXPECT_FALSE(IsWindowEnabled(form->Handle()));
  // Leaves the form enabled for the tests that follow.
  form->SetEnabled(true);
}

TEST_F(Notifications, AColourOnlyFontChangeIsNoFontChange) {
  Listener onForm(form.get()), onBox(box);
  form->Font()->SetColor(kw::clMaroon);
  // Colour alone sends no CM_FONTCHANGED, neither to the form nor to the child that shares its
  // font.
  EXPECT_EQ(onForm.count[kw::CM_FONTCHANGED], 0);
  EXPECT_EQ(onBox.count[kw::CM_FONTCHANGED], 0);
  EXPECT_EQ(box->Font()->Color(), kw::clMaroon) << "the colour still reaches a child with the parent's font";
  form->Font()->SetStyle({kw::fsBold});
  EXPECT_EQ(onForm.count[kw::CM_FONTCHANGED], 1);
  EXPECT_EQ(onBox.count[kw::CM_FONTCHANGED], 1);
  EXPECT_TRUE(box->Font()->Style().Contains(kw::fsBold));
}

// A standard window with a graphic child paints itself through PaintWindow: a hook sees that
// WM_PAINT with its DC, and so it does when the control is printed.
TEST_F(Notifications, TheWindowsOwnPaintingPassesThroughWindowProc) {
  // A STATIC window with a graphic child, so the window's own painting has a child to paint as
  // well.
  auto* label = kw::Create<kwtest::StandardControl>(form.get(), "STATIC");
  label->SetParent(form.get());
  label->SetBounds(120, 10, 100, 60);
  auto* dot = kw::Create<kwtest::Dot>(form.get());
  dot->SetParent(label);
  dot->SetBounds(4, 4, 10, 10);
  label->HandleNeeded();
  Listener onLabel(label);
  int paintsWithDC = 0;
  // Counts only WM_PAINT messages that carry a DC in WParam.
  onLabel.onMessage = [&](const kw::TMessage& m) { paintsWithDC += m.Msg == WM_PAINT && m.WParam != 0; };
  label->Repaint();
  EXPECT_EQ(paintsWithDC, 1);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // The bitmap is the label's size, 100 by 60.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 60);
  HGDIOBJ old = SelectObject(memory, bitmap);
  label->PaintTo(memory, 0, 0);
  // The old bitmap goes back in first, because GDI does not delete a bitmap that is still selected
  // into a DC.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // At least two, since printing may paint more than once.
  EXPECT_GE(paintsWithDC, 2) << "printed";
}

// A Paint that throws: the exception reaches Application.HandleException, the paint still ends
// (the window is valid again) and the painting state is cleared; the next paint is a normal one.
class ThrowingBox : public PaintedBox {
 public:
  using PaintedBox::PaintedBox;
  bool fail = false;

 protected:
  void Paint() override {
    // Throws before any drawing and before PaintedBox::Paint counts the paint, so a failed paint
    // never adds to paints.
    if (fail) throw std::runtime_error("paint failed");
    PaintedBox::Paint();
  }
};

TEST_F(Notifications, APaintThatThrowsStillEndsThePaint) {
  auto* thrower = kw::Create<ThrowingBox>(form.get());
  thrower->SetParent(form.get());
  thrower->SetBounds(120, 10, 100, 60);
  // A colour the last check can find on screen.
  thrower->SetColor(kw::clLime);
  // Failure is armed only after the first normal paint, so the Repaint below is the one that
  // throws.
  kwtest::PumpUntil([&] { return thrower->paints > 0; });
  int raised = 0;
  kw::Application->OnException = kw::TExceptionEvent([&](kw::TObject*, const kw::Exception&) { ++raised; });
  thrower->fail = true;
  thrower->Repaint();
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(GetUpdateRect(thrower->Handle(), nullptr, FALSE)) << "EndPaint ran";
  EXPECT_FALSE(thrower->ControlState().Contains(kw::csCustomPaint));
  // With no DC left held after the throw, the next paint starts fresh.
  EXPECT_FALSE(thrower->Canvas()->HandleAllocated()) << "the canvas let go of the paint DC";

  thrower->fail = false;
  const int before = thrower->paints;
  thrower->Repaint();
  // Still 1: the normal paint raised nothing new.
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(thrower->paints, before + 1);
  HDC dc = GetDC(thrower->Handle());
  // The point lies well inside the 100 by 60 box and away from its frame, so it shows the fill
  // Paint drew in the box's colour.
  EXPECT_EQ(GetPixel(dc, 50, 40), kw::ColorToRGB(kw::clLime));
  ReleaseDC(thrower->Handle(), dc);
}

}  // namespace
