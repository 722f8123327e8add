#pragma once
// Counts the timer messages the calling thread takes from its queue while the counter lives:
// a quiet window takes none.
#include <windows.h>

#include "support/ThreadHook.h"

namespace kwtest {

class TTimerMessageCount {
 public:
  TTimerMessageCount() { count_ = 0; }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Seen(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && wparam == PM_REMOVE && reinterpret_cast<MSG*>(lparam)->message == WM_TIMER) ++count_;
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static inline int count_ = 0;
  TThreadHook hook_{WH_GETMESSAGE, &Seen};
};

}  // namespace kwtest
