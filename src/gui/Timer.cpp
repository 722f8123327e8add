/*
 * Fires OnTimer from WM_TIMER messages sent to a hidden window that each timer allocates.
 * UpdateTimer kills timer id 1 and sets it again whenever Enabled, Interval or the handler
 * changes. The timer is armed only when it is enabled, the interval is above zero and a handler is
 * set.
 */
#include "gui/Timer.h"

#include "gui/ExceptionGuard.h"
#include "gui/UtilityWindow.h"

namespace kw {

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  window_ = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
}

TTimer::~TTimer() {
  // Clearing enabled_ first makes UpdateTimer only kill the timer before the window is freed.
  enabled_ = false;
  UpdateTimer();
  DeallocateHWnd(window_);
}

void TTimer::UpdateTimer() {
  KillTimer(window_, 1);
  if (enabled_ && interval_ > 0 && on_timer_) SetTimer(window_, 1, interval_, nullptr);
}

void TTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  UpdateTimer();
}

void TTimer::SetOnTimer(const TNotifyEvent& event) {
  on_timer_ = event;
  UpdateTimer();
}

void TTimer::Timer() { Fire(on_timer_, this); }

void TTimer::WndProc(TMessage& message) {
  if (message.Msg == WM_TIMER) {
    Guarded(this, [this] { Timer(); });
    return;
  }
  // Every other message goes to the default window procedure.
  message.Result = DefWindowProcA(window_, message.Msg, message.WParam, message.LParam);
}

}  // namespace kw
