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
  window_ = AllocateHWnd(TWndMethod(this, &TScanChannel::WndProc));
  Channels().push_back(this);
  hook_ = SetWindowsHookExA(WH_GETMESSAGE, &TScanChannel::MessageTaken, nullptr, GetCurrentThreadId());
}

TScanChannel::~TScanChannel() {
  if (hook_) UnhookWindowsHookEx(hook_);
  std::erase(Channels(), this);
  DeallocateHWnd(window_);
}

LRESULT CALLBACK TScanChannel::MessageTaken(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && wparam == PM_REMOVE) {
    for (TScanChannel* channel : Channels()) {
      std::lock_guard guard(channel->lock_);
      if (channel->deferred_ && !channel->run_now_posted_ && GetTickCount() - channel->deferred_at_ >= MaxDeferMs)
        channel->run_now_posted_ = PostMessageA(channel->window_, WM_SCAN_CHANNEL, kRunNow, 0) != FALSE;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

TScanChannel::TSession TScanChannel::BeginSession() {
  std::lock_guard guard(lock_);
  open_ = true;
  return ++current_;
}

void TScanChannel::EndSession() {
  std::lock_guard guard(lock_);
  open_ = false;
}

TScanChannel::TSession TScanChannel::Session() const {
  std::lock_guard guard(lock_);
  return current_;
}

bool TScanChannel::SessionOpen(TSession session) const {
  std::lock_guard guard(lock_);
  return open_ && session == current_;
}

void TScanChannel::Post(TSession session, std::function<void()> call) {
  std::lock_guard guard(lock_);
  queue_.push_back({session, std::move(call)});
  if (wake_posted_) return;
  wake_posted_ = PostMessageA(window_, WM_SCAN_CHANNEL, 0, 0) != FALSE;
}

size_t TScanChannel::Pending() const {
  std::lock_guard guard(lock_);
  return queue_.size();
}

void TScanChannel::Deliver() {
  size_t budget = 0;
  {
    std::lock_guard guard(lock_);
    // The calls posted from here on wake the window again, behind what waits by then.
    wake_posted_ = false;
    deferred_ = false;
    run_now_posted_ = false;
    budget = queue_.size();
  }
  for (; budget > 0; --budget) {
    TPosted posted;
    {
      std::lock_guard guard(lock_);
      if (queue_.empty()) return;
      posted = std::move(queue_.front());
      queue_.pop_front();
      if (!open_ || posted.Session != current_) continue;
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
        std::lock_guard guard(lock_);
        if (!deferred_) deferred_at_ = GetTickCount();
        deferred_ = true;
      }
      SetTimer(window_, kDeferTimer, USER_TIMER_MINIMUM, nullptr);
      return;
    }
    KillTimer(window_, kDeferTimer);
    Deliver();
    return;
  }
  if (message.Msg == WM_TIMER && message.WParam == kDeferTimer) {
    KillTimer(window_, kDeferTimer);
    Deliver();
    return;
  }
  message.Result = DefWindowProcA(window_, message.Msg, message.WParam, message.LParam);
}

}  // namespace kw
