// The message chain of a control: WindowProc -> WndProc -> Dispatch -> handler -> DefaultHandler,
// hooks on WindowProc, the first messages of superclassed standard windows, and reflection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestControls.h"
#include "gui/Form.h"

namespace {

using kwtest::StandardControl;

// A private number from the WM_APP range, so no standard handler acts on it and the trace holds
// only the chain's own stages.
constexpr UINT kProbe = WM_APP + 0x0234;
std::vector<std::string> g_trace;

// Logs each stage that kProbe passes through and leaves every other message to the base class.
class Chain : public kw::TCustomControl {
 public:
  using kw::TCustomControl::TCustomControl;

 protected:
  void WndProc(kw::TMessage& m) override {
    if (m.Msg == kProbe) g_trace.push_back("WndProc");
    kw::TCustomControl::WndProc(m);
  }
  void Dispatch(kw::TMessage& m) override {
    if (m.Msg != kProbe) return kw::TCustomControl::Dispatch(m);
    g_trace.push_back("Dispatch");
    ProbeHandler(m);
  }
  void ProbeHandler(kw::TMessage& m) {
    g_trace.push_back("handler");
    // The inherited Dispatch finds no handler for kProbe and falls through to DefaultHandler,
    // which sets 41. The increment then gives 42, showing that the handler wrapped the default.
    kw::TCustomControl::Dispatch(m);  // inherited
    m.Result += 1;
  }
  void DefaultHandler(kw::TMessage& m) override {
    if (m.Msg == kProbe) {
      g_trace.push_back("DefaultHandler");
      m.Result = 41;
      return;
    }
    kw::TCustomControl::DefaultHandler(m);
  }
};

// A hook as the skin installs one: saves WindowProc, puts its own, calls the saved one.
struct Hook {
  // A hook chains by saving whatever WindowProc is current, so several hooks can stack. Install
  // must read saved before replacing it, or the hook would call itself.
  explicit Hook(kw::TControl* c) : control(c) {}
  kw::TControl* control;
  kw::TWndMethod saved;
  std::vector<UINT> seen;
  void Install() {
    saved = control->WindowProc;
    control->WindowProc = kw::TWndMethod(this, &Hook::NewWndProc);
  }
  // Hooks must be restored in the reverse order of installation to get the original WindowProc
  // back.
  void Restore() { control->WindowProc = saved; }
  void NewWndProc(kw::TMessage& m) {
    seen.push_back(m.Msg);
    if (m.Msg == kProbe) g_trace.push_back("hook");
    saved(m);
  }
};

// The form owns every control a test creates and is freed when the test ends.
class Dispatch : public ::testing::Test {
 protected:
  kw::TOwned<kw::TForm> form = kw::CreateOwned<kw::TForm>(nullptr);
};

TEST_F(Dispatch, RunsWindowProcWndProcDispatchHandlerDefaultHandlerInOrder) {
  auto* chain = kw::Create<Chain>(form.get());
  chain->SetParent(form.get());
  Hook hook(chain);
  hook.Install();
  // The same chain is checked twice: first through Perform before any window exists, then through
  // SendMessage once HandleNeeded has created one.
  for (bool withWindow : {false, true}) {
    if (withWindow) chain->HandleNeeded();
    g_trace.clear();
    const LRESULT result = withWindow ? SendMessageA(chain->Handle(), kProbe, 0, 0) : chain->Perform(kProbe);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"hook", "WndProc", "Dispatch", "handler", "DefaultHandler"}))
        << (withWindow ? "through the window" : "through Perform");
    EXPECT_EQ(result, 42);
  }
  hook.Restore();
}

TEST_F(Dispatch, HookOnAControlNotYetCreatedSeesItsFirstMessages) {
  auto* chain = kw::Create<Chain>(form.get());
  chain->SetParent(form.get());
  Hook hook(chain);
  hook.Install();
  // Installed while no window exists, the hook is already in place for WM_NCCREATE, so the control
  // routes its very first messages through WindowProc.
  ASSERT_FALSE(chain->HandleAllocated());
  chain->HandleNeeded();
  ASSERT_FALSE(hook.seen.empty());
  EXPECT_EQ(hook.seen.front(), static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(kwtest::Only(hook.seen, {WM_NCCREATE, WM_CREATE}), (kwtest::MessageLog{WM_NCCREATE, WM_CREATE}));
  hook.Restore();
}

TEST_F(Dispatch, HookReplacedAndRestoredOnALiveControl) {
  auto* chain = kw::Create<Chain>(form.get());
  chain->SetParent(form.get());
  const kw::TWndMethod original = chain->WindowProc;
  Hook outer(chain), inner(chain);
  inner.Install();
  outer.Install();  // a second hook on top of the first
  g_trace.clear();
  EXPECT_EQ(SendMessageA(chain->Handle(), kProbe, 0, 0), 42);
  // outer saved inner's procedure, which is why "hook" appears twice before WndProc.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"hook", "hook", "WndProc", "Dispatch", "handler", "DefaultHandler"}));
  // In reverse order, outer puts back inner's procedure and inner puts back the original.
  outer.Restore();
  inner.Restore();
  EXPECT_TRUE(chain->WindowProc == original);
  g_trace.clear();
  outer.seen.clear();
  EXPECT_EQ(chain->Perform(kProbe), 42);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"WndProc", "Dispatch", "handler", "DefaultHandler"}));
  EXPECT_TRUE(outer.seen.empty());
}

TEST_F(Dispatch, SuperclassedStandardWindowsSeeTheirFirstMessage) {
  for (const char* base : {"BUTTON", "EDIT", "STATIC", "SysListView32", "SysTreeView32", "SysTabControl32",
                           "msctls_progress32", "msctls_updown32"}) {
    // Each standard class is superclassed by the test control. The first message received must be
    // WM_NCCREATE, the default procedure must be the class's own, and FindControl must map the
    // handle back to the control.
    auto* control = kw::Create<StandardControl>(form.get(), base);
    control->SetParent(form.get());
    control->SetBounds(0, 0, 120, 60);
    control->received.clear();  // what came before the window (CM_PARENTCOLORCHANGED ...)
    HWND wnd = control->Handle();
    ASSERT_NE(wnd, nullptr) << base;
    ASSERT_FALSE(control->received.empty()) << base;
    EXPECT_EQ(control->received.front(), static_cast<UINT>(WM_NCCREATE)) << base;
    EXPECT_EQ(kwtest::Only(control->received, {WM_CREATE}).size(), 1u) << base;
    WNDCLASSEXA standard{};
    standard.cbSize = sizeof standard;
    ASSERT_TRUE(GetClassInfoExA(nullptr, base, &standard)) << base;
    EXPECT_EQ(control->DefWndProc(), standard.lpfnWndProc) << base << ": the standard procedure handles the rest";
    EXPECT_EQ(kw::FindControl(wnd), control) << base;
  }
}

TEST_F(Dispatch, ListViewSeesTheParentNotifyOfItsHeader) {
  // Inserting a column in report style is expected to bring the header's WM_PARENTNOTIFY to the
  // list.
  auto* list = kw::Create<StandardControl>(form.get(), "SysListView32", LVS_REPORT);
  list->SetParent(form.get());
  list->SetBounds(0, 0, 200, 100);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 80;
  column.pszText = const_cast<char*>("Name");
  SendMessageA(list->Handle(), LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  EXPECT_FALSE(kwtest::Only(list->received, {WM_PARENTNOTIFY}).empty());
}

TEST_F(Dispatch, NotificationsAreReflectedToTheChildThatSentThem) {
  auto* button = kw::Create<StandardControl>(form.get(), "BUTTON", BS_PUSHBUTTON);
  button->SetParent(form.get());
  button->SetBounds(0, 0, 80, 24);
  HWND wnd = button->Handle();
  HWND parent = form->Handle();
  const auto child = reinterpret_cast<LPARAM>(wnd);
  NMHDR header{wnd, 1, NM_CLICK};
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_BUTTON;
  draw.hwndItem = wnd;

  // Each message is sent to the parent naming the button, through lParam, the NMHDR or the
  // DRAWITEMSTRUCT, and must come back to the button once as CN_BASE + msg.
  struct Case {
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
  } reflected[] = {
      {WM_COMMAND, BN_CLICKED, child},   {WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)},
      {WM_HSCROLL, SB_LINEUP, child},    {WM_VSCROLL, SB_LINEDOWN, child},
      {WM_CTLCOLORBTN, 0, child},        {WM_CTLCOLORSTATIC, 0, child},
      {WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&draw)},
  };
  for (const Case& c : reflected) {
    button->received.clear();
    SendMessageA(parent, c.msg, c.wparam, c.lparam);
    EXPECT_EQ(kwtest::Only(button->received, {kw::CN_BASE + c.msg}).size(), 1u) << std::hex << c.msg;
  }
  for (UINT msg : {0x4Du, 0xB3u, 0xB4u}) {  // these numbers are never reflected
    button->received.clear();
    SendMessageA(parent, msg, 0, child);
    EXPECT_TRUE(kwtest::Only(button->received, {kw::CN_BASE + msg}).empty()) << std::hex << msg;
  }

  button->received.clear();
  // BM_CLICK makes the button send WM_COMMAND to its parent, which reflects it back to the button.
  SendMessageA(wnd, BM_CLICK, 0, 0);
  EXPECT_EQ(kwtest::Only(button->received, {kw::CN_COMMAND}).size(), 1u) << "a real click comes back as CN_COMMAND";
}

// The CN_ values are CN_BASE 0xBC00 plus the standard message number; for example, 0xBC00 +
// WM_COMMAND 0x111 = 0xBD11.
TEST(MessageNumbers, KeepTheClassLibrarysValues) {
  struct Case {
    UINT value, expected;
  } cases[] = {
      {kw::CM_DIALOGKEY, 0xB005},        {kw::CM_DIALOGCHAR, 0xB006},      {kw::CM_FOCUSCHANGED, 0xB007},
      {kw::CM_VISIBLECHANGED, 0xB00B},   {kw::CM_ENABLEDCHANGED, 0xB00C},  {kw::CM_COLORCHANGED, 0xB00D},
      {kw::CM_FONTCHANGED, 0xB00E},      {kw::CM_TEXTCHANGED, 0xB012},     {kw::CM_MOUSEENTER, 0xB013},
      {kw::CM_MOUSELEAVE, 0xB014},       {kw::CM_MENUCHANGED, 0xB015},     {kw::CM_SHOWINGCHANGED, 0xB019},
      {kw::CM_ENTER, 0xB01A},            {kw::CM_EXIT, 0xB01B},            {kw::CM_UIACTIVATE, 0xB029},
      {kw::CM_CONTROLLISTCHANGE, 0xB02C}, {kw::CM_HINTSHOW, 0xB030},       {kw::CM_RECREATEWND, 0xB033},
      {kw::CM_CHANGED, 0xB037},          {kw::CM_BIDIMODECHANGED, 0xB03C}, {kw::CM_ACTIONUPDATE, 0xB03F},
      {kw::CM_MOUSEWHEEL, 0xB043},       {kw::CN_COMMAND, 0xBD11},         {kw::CN_NOTIFY, 0xBC4E},
      {kw::CN_KEYDOWN, 0xBD00},          {kw::CN_KEYUP, 0xBD01},           {kw::CN_CTLCOLORBTN, 0xBD35},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << std::hex << c.expected;
}

}  // namespace
