#pragma once
// A hook on the calling thread's messages for as long as the object lives.
#include <windows.h>

namespace kwtest {

class TThreadHook {
 public:
  TThreadHook(int kind, HOOKPROC proc) : hook_(SetWindowsHookExA(kind, proc, nullptr, GetCurrentThreadId())) {}
  ~TThreadHook() { UnhookWindowsHookEx(hook_); }
  TThreadHook(const TThreadHook&) = delete;
  TThreadHook& operator=(const TThreadHook&) = delete;

 private:
  HHOOK hook_;
};

}  // namespace kwtest
