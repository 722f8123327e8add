// Message hooks that come and go in any order: on a control's WindowProc (the menu bar's hook
// among them) and on the procedure of any window, the layer's own or a foreign one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestControls.h"
#include "gui/Form.h"
#include "gui/Menus.h"
#include "gui/MessageHook.h"

namespace {

constexpr UINT kProbe = WM_APP + 0x0321;

// A hook that counts the probe messages it sees and passes everything on.
struct Probe {
  kw::TMessageHook hook;
  int seen = 0;
  void Handle(kw::TMessage& m) {
    if (m.Msg == kProbe) ++seen;
    hook.CallPrevious(m);
  }
  kw::TWndMethod Method() { return kw::TWndMethod(this, &Probe::Handle); }
};

class Hooks : public ::testing::Test {
 protected:
  kw::TOwned<kw::TForm> form = kw::CreateOwned<kw::TForm>(nullptr);
};

// The menu bar hooks its form; a second hook goes on before or after it; the menu is freed in
// between, and every step ends with messages through the window and through Perform.
TEST_F(Hooks, MenuBarHookAndAnotherComeOffInEitherOrderWithTheMenuFreedBetween) {
  for (bool menuFirst : {true, false}) {
    SCOPED_TRACE(menuFirst ? "menu hooked first" : "menu hooked last");
    form->HandleNeeded();
    const kw::TWndMethod original = form->WindowProc;
    Probe probe;
    auto* menu = kw::Create<kw::TMainMenu>(form.get());
    auto* item = kw::Create<kw::TMenuItem>(form.get());
    item->SetCaption("&File");
    menu->Items()->Add(item);
    int clicks = 0;
    item->OnClick = kw::TNotifyEvent([&](kw::TObject*) { ++clicks; });
    if (!menuFirst) probe.hook.Hook(form.get(), probe.Method());
    menu->SetForm(form.get());
    if (menuFirst) probe.hook.Hook(form.get(), probe.Method());

    SendMessageA(form->Handle(), WM_COMMAND, item->Command(), 0);
    EXPECT_EQ(clicks, 1) << "the menu hook routes its commands";
    EXPECT_EQ(SendMessageA(form->Handle(), kProbe, 0, 0), 0);
    EXPECT_EQ(probe.seen, 1);

    kw::Free(item);
    kw::Free(menu);  // its hook comes off (or stays as a pass-through under the probe)
    EXPECT_EQ(kw::MainMenuOf(form.get()), nullptr);
    SendMessageA(form->Handle(), kProbe, 0, 0);
    form->Perform(kProbe);
    SendMessageA(form->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after the menu"));
    EXPECT_EQ(probe.seen, 3);
    EXPECT_EQ(form->Text(), "after the menu");

    probe.hook.Remove();
    EXPECT_TRUE(form->WindowProc == original) << "no pass-through is left once the hooks above it go";
    SendMessageA(form->Handle(), kProbe, 0, 0);
    EXPECT_EQ(probe.seen, 3);
  }
}

// Three hooks; the middle one is removed first, then the top, then the bottom.
TEST_F(Hooks, AHookRemovedFromTheMiddleForwardsUntilTheOneAboveGoes) {
  auto* box = kw::Create<kwtest::PaintedBox>(form.get());
  box->SetParent(form.get());
  const kw::TWndMethod original = box->WindowProc;
  std::vector<std::string> order;
  kw::TMessageHook bottom, middle, top;
  auto tracing = [&](const char* name, kw::TMessageHook& hook) {
    return kw::TWndMethod([&order, name, &hook](kw::TMessage& m) {
      if (m.Msg == kProbe) order.push_back(name);
      hook.CallPrevious(m);
    });
  };
  bottom.Hook(box, tracing("bottom", bottom));
  middle.Hook(box, tracing("middle", middle));
  top.Hook(box, tracing("top", top));
  box->Perform(kProbe);
  EXPECT_EQ(order, (std::vector<std::string>{"top", "middle", "bottom"}));

  middle.Remove();
  EXPECT_FALSE(middle.Installed());
  order.clear();
  SendMessageA(box->Handle(), kProbe, 0, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"top", "bottom"}));

  top.Remove();
  order.clear();
  box->Perform(kProbe);
  EXPECT_EQ(order, (std::vector<std::string>{"bottom"}));
  bottom.Remove();
  EXPECT_TRUE(box->WindowProc == original);
}

// A hook freed with its control does nothing when removed afterwards.
TEST_F(Hooks, HookOutlivingItsControlIsHarmless) {
  auto* box = kw::Create<kwtest::PaintedBox>(form.get());
  box->SetParent(form.get());
  Probe probe;
  probe.hook.Hook(box, probe.Method());
  box->HandleNeeded();
  kw::Free(box);
  EXPECT_FALSE(probe.hook.Installed());
  probe.hook.Remove();
}

// A window the layer did not make: an edit control made straight with CreateWindowExA.
class ForeignWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    wnd = CreateWindowExA(0, "EDIT", "start", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, GetModuleHandleA(nullptr),
                          nullptr);
    ASSERT_NE(wnd, nullptr);
    native = GetWindowLongPtrA(wnd, GWLP_WNDPROC);
  }
  void TearDown() override {
    if (IsWindow(wnd)) DestroyWindow(wnd);
    EXPECT_EQ(kw::SubclassedWindowCount(), 0) << "every subclass record goes with its window";
  }
  std::string Text() {
    char text[64] = {};
    GetWindowTextA(wnd, text, sizeof text);
    return text;
  }
  HWND wnd = nullptr;
  LONG_PTR native = 0;
};

TEST_F(ForeignWindow, TwoSubclassesComeOffInEitherOrder) {
  for (bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "removed in the order made" : "removed in reverse");
    Probe first, second;
    first.hook.Subclass(wnd, first.Method());
    second.hook.Subclass(wnd, second.Method());
    EXPECT_EQ(first.hook.Window(), wnd);
    SendMessageA(wnd, kProbe, 0, 0);
    EXPECT_EQ(first.seen + second.seen, 2);

    Probe& gone = firstGoesFirst ? first : second;
    Probe& kept = firstGoesFirst ? second : first;
    gone.hook.Remove();
    SendMessageA(wnd, kProbe, 0, 0);
    SetWindowTextA(wnd, firstGoesFirst ? "one" : "two");
    EXPECT_EQ(Text(), firstGoesFirst ? "one" : "two") << "the window's own procedure still answers";
    EXPECT_EQ(gone.seen, 1);
    EXPECT_EQ(kept.seen, 2);

    kept.hook.Remove();
    EXPECT_EQ(GetWindowLongPtrA(wnd, GWLP_WNDPROC), native) << "the original procedure is back";
    EXPECT_EQ(kw::SubclassedWindowCount(), 0);
  }
}

// Someone else subclasses the window after us: our procedure stays under theirs as a
// pass-through, and the record goes with the window.
LONG_PTR g_saved_by_other = 0;
int g_other_seen = 0;
LRESULT CALLBACK OtherSubclass(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == kProbe) ++g_other_seen;
  return CallWindowProcA(reinterpret_cast<WNDPROC>(g_saved_by_other), wnd, msg, wparam, lparam);
}

TEST_F(ForeignWindow, OursUnderSomeoneElsesStaysAsAPassThrough) {
  Probe ours;
  ours.hook.Subclass(wnd, ours.Method());
  g_saved_by_other = SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OtherSubclass));
  g_other_seen = 0;
  ours.hook.Remove();
  EXPECT_EQ(GetWindowLongPtrA(wnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OtherSubclass)) << "theirs stays";
  SendMessageA(wnd, kProbe, 0, 0);
  SetWindowTextA(wnd, "through");
  EXPECT_EQ(g_other_seen, 1);
  EXPECT_EQ(ours.seen, 0);
  EXPECT_EQ(Text(), "through");
  EXPECT_EQ(kw::SubclassedWindowCount(), 1);
  DestroyWindow(wnd);
}

// A subclass on a window of the layer's own sits under the control's WindowProc chain.
TEST_F(Hooks, SubclassOnALibraryWindowSeesWhatTheWindowGets) {
  auto* box = kw::Create<kwtest::PaintedBox>(form.get());
  box->SetParent(form.get());
  Probe onWindow, onControl;
  onWindow.hook.Subclass(box->Handle(), onWindow.Method());
  onControl.hook.Hook(box, onControl.Method());
  SendMessageA(box->Handle(), kProbe, 0, 0);
  box->Perform(kProbe);  // straight into WindowProc: the window procedure is not involved
  EXPECT_EQ(onWindow.seen, 1);
  EXPECT_EQ(onControl.seen, 2);
  onWindow.hook.Remove();
  onControl.hook.Remove();
  kw::Free(box);
  EXPECT_EQ(kw::SubclassedWindowCount(), 0);
}


// A form built as the program's windows are: the loading pass, its client size, then its
// components, one of which hooks the form as it is made.
class FormHooker : public kw::TComponent {
 public:
  explicit FormHooker(kw::TComponent* owner) : kw::TComponent(owner) {
    windowBefore = static_cast<kw::TWinControl*>(owner)->HandleAllocated();
    hook.Hook(static_cast<kw::TControl*>(owner), kw::TWndMethod(this, &FormHooker::Handle));
  }
  kw::TMessageHook hook;
  kwtest::MessageLog seen;
  bool windowBefore = true;

 private:
  void Handle(kw::TMessage& m) {
    seen.push_back(m.Msg);
    hook.CallPrevious(m);
  }
};

class LoadedForm : public kw::TForm {
 public:
  explicit LoadedForm(kw::TComponent* owner) : kw::TForm(owner) {
    BeginLoading();
    SetClientWidth(300);
    SetClientHeight(200);
    hooker = kw::Create<FormHooker>(this);
    corner = kw::Create<kwtest::PaintedBox>(this);
    corner->SetBounds(250, 170, 40, 20);
    corner->SetAnchors({kw::akRight, kw::akBottom});
    corner->SetParent(this);
    EndLoading();
  }
  FormHooker* hooker;
  kwtest::PaintedBox* corner;
};

TEST(FormMadeAfterItsComponents, AHookMadeWithThemSeesTheWindowsFirstMessages) {
  auto form = kw::CreateOwned<LoadedForm>(nullptr);
  EXPECT_FALSE(form->hooker->windowBefore) << "setting the client size made no window";
  form->HandleNeeded();
  const kwtest::MessageLog& seen = form->hooker->seen;
  const auto at = [&](UINT msg) { return std::find(seen.begin(), seen.end(), msg) - seen.begin(); };
  ASSERT_LT(at(WM_NCCREATE), static_cast<long>(seen.size()));
  EXPECT_LT(at(WM_NCCREATE), at(WM_NCCALCSIZE));
  EXPECT_LT(at(WM_NCCALCSIZE), at(WM_CREATE)) << "the first frame calculation went through the hook";
  EXPECT_EQ(form->ClientWidth(), 300);
  EXPECT_EQ(form->ClientHeight(), 200);
  EXPECT_EQ(form->corner->Left(), 250) << "anchors were taken against the stored client size";
  EXPECT_EQ(form->corner->Top(), 170);
}

}  // namespace
