#pragma once
// Counts the messages of one kind that one window receives through its procedure while the
// counter lives, sent on the calling thread; a filter may keep only some of them.
#include <windows.h>

#include "support/ThreadHook.h"

namespace kwtest {

class TSentMessageCount {
 public:
  using Filter = bool (*)(const CWPSTRUCT& call);
  TSentMessageCount(HWND wnd, UINT message, Filter filter = nullptr) {
    wnd_ = wnd;
    message_ = message;
    filter_ = filter;
    count_ = 0;
  }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Seen(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->hwnd == wnd_ && call->message == message_ && (!filter_ || filter_(*call)))
      ++count_;
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static inline HWND wnd_ = nullptr;
  static inline UINT message_ = 0;
  static inline Filter filter_ = nullptr;
  static inline int count_ = 0;
  TThreadHook hook_{WH_CALLWNDPROC, &Seen};
};

}  // namespace kwtest
