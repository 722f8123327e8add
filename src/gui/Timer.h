#pragma once
// TTimer: OnTimer every Interval milliseconds while Enabled, on the GUI thread, through a hidden
// window's WM_TIMER.
#include <windows.h>

#include "gui/Component.h"

namespace kw {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  // The event; setting it starts the timer when it is enabled.
  void SetOnTimer(const TNotifyEvent& event);
  const TNotifyEvent& OnTimer() const { return on_timer_; }

 protected:
  // Runs OnTimer; subclasses add to it.
  virtual void Timer();

 private:
  void UpdateTimer();
  void WndProc(TMessage& message);

  bool enabled_ = true;
  unsigned interval_ = 1000;
  TNotifyEvent on_timer_;
  HWND window_ = nullptr;
};

}  // namespace kw
