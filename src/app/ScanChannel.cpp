#include "app/ScanChannel.h"

#include <utility>
#include <vector>

#include "gui/ExceptionGuard.h"
#include "gui/UtilityWindow.h"

namespace kw {

namespace {

constexpr UINT WM_SCAN_CHANNEL = WM_APP + 0x0113;
constexpr UINT_PTR kDeferTimer = 1;
// The wake-up that runs the calls whatever waits: they waited MaxDeferMs already.
constexpr WPARAM kRunNow = 1;

// The channels of the GUI thread, which its message hook looks at.
std::vector<TScanChannel*>& Channels() {
  static std::vector<TScanChannel*> channels;
  return channels;
}

}  // namespace

TScanChannel::TScanChannel() {
  Window_ = AllocateHWnd(TWndMethod(this, &TScanChannel::WndProc));
  Channels().push_back(this);
  hook_ = SetWindowsHookExA(WH_GETMESSAGE, &TScanChannel::MessageTaken, nullptr, GetCurrentThreadId());
}

TScanChannel::~TScanChannel() {
  if (hook_) UnhookWindowsHookEx(hook_);
  std::erase(Channels(), this);
  DeallocateHWnd(Window_);
}

LRESULT CALLBACK TScanChannel::MessageTaken(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && wparam == PM_REMOVE) {
    for (TScanChannel* channel : Channels()) {
      std::lock_guard guard(channel->Lock_);
      if (channel->Deferred_ && !channel->RunNowPosted_ && GetTickCount() - channel->DeferredAt_ >= MaxDeferMs)
        channel->RunNowPosted_ = PostMessageA(channel->Window_, WM_SCAN_CHANNEL, kRunNow, 0) != FALSE;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

TScanChannel::TSession TScanChannel::BeginSession() {
  std::lock_guard guard(Lock_);
  Open_ = true;
  return ++Current_;
}

void TScanChannel::EndSession() {
  std::lock_guard guard(Lock_);
  Open_ = false;
}

TScanChannel::TSession TScanChannel::Session() const {
  std::lock_guard guard(Lock_);
  return Current_;
}

bool TScanChannel::SessionOpen(TSession Session) const {
  std::lock_guard guard(Lock_);
  return Open_ && Session == Current_;
}

void TScanChannel::Post(TSession Session, std::function<void()> Call) {
  std::lock_guard guard(Lock_);
  Queue_.push_back({Session, std::move(Call)});
  if (WakePosted_) return;
  WakePosted_ = PostMessageA(Window_, WM_SCAN_CHANNEL, 0, 0) != FALSE;
}

size_t TScanChannel::Pending() const {
  std::lock_guard guard(Lock_);
  return Queue_.size();
}

void TScanChannel::Deliver() {
  size_t budget = 0;
  {
    std::lock_guard guard(Lock_);
    // The calls posted from here on wake the window again, behind what waits by then.
    WakePosted_ = false;
    Deferred_ = false;
    RunNowPosted_ = false;
    budget = Queue_.size();
  }
  for (; budget > 0; --budget) {
    TPosted posted;
    {
      std::lock_guard guard(Lock_);
      if (Queue_.empty()) return;
      posted = std::move(Queue_.front());
      Queue_.pop_front();
      if (!Open_ || posted.Session != Current_) continue;
    }
    // A call may show a modal box whose loop delivers the calls behind it.
    Guarded(nullptr, posted.Call);
  }
}

void TScanChannel::WndProc(TMessage& message) {
  if (message.Msg == WM_SCAN_CHANNEL) {
    // Posted messages come before input and painting: the calls wait for a timer behind them.
    if (message.WParam != kRunNow && HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT)) != 0) {
      {
        std::lock_guard guard(Lock_);
        if (!Deferred_) DeferredAt_ = GetTickCount();
        Deferred_ = true;
      }
      SetTimer(Window_, kDeferTimer, USER_TIMER_MINIMUM, nullptr);
      return;
    }
    KillTimer(Window_, kDeferTimer);
    Deliver();
    return;
  }
  if (message.Msg == WM_TIMER && message.WParam == kDeferTimer) {
    KillTimer(Window_, kDeferTimer);
    Deliver();
    return;
  }
  message.Result = DefWindowProcA(Window_, message.Msg, message.WParam, message.LParam);
}

}  // namespace kw
