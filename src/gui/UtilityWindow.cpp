/*
 * Provides hidden top-level windows whose messages go to a stored TWndMethod rather than to a
 * control. AllocateHWnd registers the window class once and makes the window, then stores a heap
 * copy of the method in the window's user data. UtilityWndProc finds that copy and runs it through
 * Guarded, returning the message's Result. DeallocateHWnd clears the user data before destroying
 * the window and frees the copy.
 */
#include "gui/UtilityWindow.h"

#include <memory>

#include "gui/ExceptionGuard.h"

namespace kw {
namespace {

constexpr const char* kClassName = "TKwUtilityWindow";

LRESULT CALLBACK UtilityWndProc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* method = reinterpret_cast<TWndMethod*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
  // Messages sent during CreateWindowExA, before the user data is set, and after DeallocateHWnd
  // clears it, get default handling.
  if (!method) return DefWindowProcA(wnd, msg, wparam, lparam);
  TMessage message{msg, wparam, lparam, 0};
  Guarded(nullptr, [&] { (*method)(message); });
  return message.Result;
}

void RegisterOnce() {
  // A function-local static, so the class is registered once per process even with several
  // callers. The atom is not checked.
  [[maybe_unused]] static const ATOM atom = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = UtilityWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClassExA(&wc);
  }();
}

}  // namespace

HWND AllocateHWnd(const TWndMethod& method, const char* caption, DWORD style) {
  RegisterOnce();
  HWND wnd = CreateWindowExA(WS_EX_TOOLWINDOW, kClassName, caption, style, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  // The window owns this heap copy until DeallocateHWnd. If creation fails, nothing is allocated.
  if (wnd) SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TWndMethod(method)));
  return wnd;
}

void DeallocateHWnd(HWND wnd) {
  if (!wnd) return;
  // The unique_ptr frees the copy when the function returns, after DestroyWindow.
  std::unique_ptr<TWndMethod> method(reinterpret_cast<TWndMethod*>(GetWindowLongPtrA(wnd, GWLP_USERDATA)));
  // Cleared first, so messages sent while the window is destroyed find no method and take the
  // default path.
  SetWindowLongPtrA(wnd, GWLP_USERDATA, 0);
  DestroyWindow(wnd);
}

}  // namespace kw
