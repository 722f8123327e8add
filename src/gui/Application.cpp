#include "gui/Application.h"

#include <cstdio>

#include "base/Thread.h"
#include "gui/BasicAction.h"
#include "gui/Canvas.h"
#include "gui/ExceptionGuard.h"
#include "gui/MessageText.h"
#include "gui/Screen.h"
#include "gui/UtilityWindow.h"

namespace kw {

namespace {

// The application whose thread the message hook watches.
TApplication* hookedApplication = nullptr;

}  // namespace

template <>
TApplication* TGlobalInstance<TApplication>::Get() const {
  static bool ended = false;
  static struct Holder {
    TOwned<TApplication> application{CreateOwned<TApplication>(nullptr)};
    ~Holder() {
      ended = true;
      application.reset();
    }
  } holder;
  return ended ? nullptr : holder.application.get();
}

void HandleCurrentException(TObject* sender) noexcept {
  try {
    if (TApplication* app = Application.Get()) {
      app->HandleException(sender);
      return;
    }
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unhandled exception: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "unhandled exception\n");
  }
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  (void)Screen.Get();  // the screen outlives the application and its forms
  std::string title = ExeName();
  if (const auto slash = title.find_last_of("\\/"); slash != std::string::npos) title.erase(0, slash + 1);
  if (const auto dot = title.rfind('.'); dot != std::string::npos) title.erase(dot);
  handle_ = AllocateHWnd(TWndMethod(this, &TApplication::WndProc), title.c_str(),
                         WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX);
  icon_.OnChange = TNotifyEvent([this](TObject*) {
    SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_.Handle()));
    for (int i = 0; i < Screen->FormCount(); ++i) Screen->Forms(i)->Perform(CM_ICONCHANGED);
  });
  // A program's own icon is its main icon resource, when it has one.
  if (HMODULE module = GetModuleHandleA(nullptr); FindResourceA(module, "MAINICON", RT_GROUP_ICON))
    icon_.LoadFromResourceName(module, "MAINICON");
  HWND wnd = handle_;
  SetWakeMainThread([wnd, pending = wake_pending_] {
    if (!pending->exchange(true)) PostMessageA(wnd, WM_KW_WAKEUP, 0, 0);
  });
  hookedApplication = this;
  message_hook_ = SetWindowsHookExA(WH_GETMESSAGE, &TApplication::MessageTaken, nullptr, GetCurrentThreadId());
}

namespace {

// The timer that runs queued calls behind waiting input and painting.
constexpr UINT_PTR kWakeTimer = 0x4B57;
// The longest queued calls wait behind input and painting: a stream of either, such as a window
// resized without pause, would otherwise hold them back for as long as it lasts, and with them
// a scan that waits for the window.
constexpr DWORD kLongestCallWaitMs = 50;
// The wake-up's WParam that runs the calls whatever waits.
constexpr WPARAM kRunNow = 1;

}  // namespace

LRESULT CALLBACK TApplication::MessageTaken(int code, WPARAM wparam, LPARAM lparam) {
  TApplication* app = hookedApplication;
  if (code == HC_ACTION && wparam == PM_REMOVE && app && app->calls_deferred_ && !app->run_now_posted_ &&
      GetTickCount() - app->deferred_at_ >= kLongestCallWaitMs) {
    app->run_now_posted_ = true;
    PostMessageA(app->handle_, WM_KW_WAKEUP, kRunNow, 0);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

void TApplication::DeferQueuedCalls() {
  if (!calls_deferred_) deferred_at_ = GetTickCount();
  calls_deferred_ = true;
  SetTimer(handle_, kWakeTimer, USER_TIMER_MINIMUM, nullptr);
}

bool TApplication::RunQueuedCalls() {
  calls_deferred_ = false;
  run_now_posted_ = false;
  wake_pending_->store(false);  // calls queued from here on wake the thread again
  try {
    return CheckSynchronize();
  } catch (...) {
    wake_pending_->store(true);
    PostMessageA(handle_, WM_KW_WAKEUP, 0, 0);  // the calls after the failed one still wait
    throw;
  }
}

TApplication::~TApplication() {
  if (message_hook_) UnhookWindowsHookEx(message_hook_);
  hookedApplication = nullptr;
  SetWakeMainThread(nullptr);
  DestroyComponents();  // the forms go while the window that owns theirs still stands
  DeallocateHWnd(handle_);
}

void TApplication::WndProc(TMessage& message) {
  for (const TWindowHook& hook : std::vector<TWindowHook>(hooks_))
    if (hook(message)) return;
  switch (message.Msg) {
    case WM_KW_WAKEUP:
      // Posted messages come before input and painting: a thread that keeps queueing calls
      // would hold the clicks and the repaints back until it is done. While they wait, the
      // calls run from a timer, whose message comes after them, or at the latest
      // kLongestCallWaitMs later from a wake-up that runs them whatever waits (MessageTaken).
      if (message.WParam != kRunNow && HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT)) != 0) {
        DeferQueuedCalls();
        return;
      }
      RunQueuedCalls();
      return;
    case WM_TIMER:
      if (message.WParam != kWakeTimer) break;
      KillTimer(handle_, kWakeTimer);
      RunQueuedCalls();
      return;
    case WM_CLOSE:
      if (main_form_) main_form_->Close();
      return;
    case WM_QUERYENDSESSION: message.Result = 1; return;
    default: break;
  }
  message.Result = DefWindowProcA(handle_, message.Msg, message.WParam, message.LParam);
}

void TApplication::HookMainWindow(const TWindowHook& hook) { hooks_.push_back(hook); }

void TApplication::UnhookMainWindow(const TWindowHook& hook) {
  for (auto it = hooks_.begin(); it != hooks_.end(); ++it) {
    if (*it == hook) {
      hooks_.erase(it);
      return;
    }
  }
}

bool TApplication::IsKeyMsg(const MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  TWinControl* control = FindControlOrAncestor(msg.hwnd);
  if (!control || !control->HandleAllocated()) return false;
  return SendMessageA(control->Handle(), CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

bool TApplication::ProcessMessage(MSG& msg) {
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (!IsKeyMsg(msg)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

namespace {

// Lets every action linked to a control of a visible form update itself, and tells the control.
void UpdateActions(TControl* control) {
  if (TBasicAction* action = control->Action()) {
    action->Update();
    control->Perform(CM_ACTIONUPDATE, 0, reinterpret_cast<LPARAM>(action));
  }
  if (auto* parent = dynamic_cast<TWinControl*>(control))
    for (int i = 0; i < parent->ControlCount(); ++i) UpdateActions(parent->Controls(i));
}

}  // namespace

void TApplication::Idle() {
  bool ran = false;
  try {
    // Run here the calls a wake-up left for the timer behind painting, the flag reset with them:
    // else the calls queued next would wait for that timer (10 ms) to wake the thread.
    ran = RunQueuedCalls();
    std::vector<TWeakRef<TCustomForm>> forms;
    for (int i = 0; i < Screen->FormCount(); ++i) forms.emplace_back(Screen->Forms(i));
    for (const auto& form : forms)
      if (form && form->Visible()) UpdateActions(form.Get());
    Fire(OnIdle, this);
    FreeDeviceContexts();
  } catch (...) {
    HandleException(this);
  }
  if (!ran) WaitMessage();
}

void TApplication::HandleMessage() {
  MSG msg;
  if (!ProcessMessage(msg)) Idle();
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (ProcessMessage(msg)) {
  }
  try {
    RunQueuedCalls();
  } catch (...) {
    HandleException(this);
  }
}

void TApplication::Run() {
  if (main_form_ && show_main_form_) {
    if (main_form_->WindowState() == wsMinimized)
      Minimize();
    else
      main_form_->Show();
  }
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

void TApplication::Minimize() {
  if (main_form_) main_form_->SetWindowState(wsMinimized);
}

void TApplication::Restore() {
  if (main_form_) main_form_->SetWindowState(wsNormal);
}

std::string TApplication::Title() const {
  char text[512] = {};
  GetWindowTextA(handle_, text, sizeof text);
  return text;
}

void TApplication::SetTitle(const std::string& title) { SetWindowTextA(handle_, title.c_str()); }

std::string TApplication::ExeName() const {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

void TApplication::HandleException(TObject* sender) {
  auto report = [&](const Exception& e) {
    if (OnException)
      OnException(sender, e);
    else
      ShowException(e);
  };
  try {
    throw;
  } catch (const Exception& e) {
    report(e);
  } catch (const std::exception& e) {
    report(Exception(e.what()));
  } catch (...) {
    report(Exception("Unknown exception"));
  }
}

void TApplication::ShowException(const Exception& e) {
  std::string text = e.Message();
  if (!text.empty() && text.back() != '.') text += '.';
  MessageBox(text, Title(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, UINT flags) {
  if (MessageBoxHook) return MessageBoxHook(text, caption, flags);
  HWND owner = nullptr;
  if (TCustomForm* form = Screen->ActiveForm(); form && form->HandleAllocated() && IsWindowVisible(form->Handle()))
    owner = form->Handle();
  else if (main_form_ && main_form_->HandleAllocated() && IsWindowVisible(main_form_->Handle()))
    owner = main_form_->Handle();
  return ::MessageBoxA(owner, FitMessageText(text).c_str(), caption.c_str(), flags);
}

bool TApplication::HelpContext(int context, const std::string& helpFile) {
  bool callHelp = true;
  bool shown = false;
  if (OnHelp) shown = OnHelp(HELP_CONTEXT, context, callHelp);
  if (!callHelp) return shown;
  const std::string& file = helpFile.empty() ? help_file_ : helpFile;
  if (file.empty()) return shown;
  return ::WinHelpA(handle_, file.c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(context)) != 0;
}

void TApplication::FormDestroyed(TCustomForm* form) {
  if (main_form_ == form) main_form_ = nullptr;
}

}  // namespace kw
