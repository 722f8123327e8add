#include "app/ScanChannel.h"

#include <utility>

#include "gui/ExceptionGuard.h"
#include "gui/UtilityWindow.h"

namespace kw {

namespace {

constexpr UINT WM_SCAN_CHANNEL = WM_APP + 0x0113;

}  // namespace

TScanChannel::TScanChannel() { Window_ = AllocateHWnd(TWndMethod(this, &TScanChannel::WndProc)); }

TScanChannel::~TScanChannel() { DeallocateHWnd(Window_); }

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

void TScanChannel::Deliver() {
  for (;;) {
    TPosted posted;
    {
      std::lock_guard guard(Lock_);
      WakePosted_ = false;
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
    Deliver();
    return;
  }
  message.Result = DefWindowProcA(Window_, message.Msg, message.WParam, message.LParam);
}

}  // namespace kw
