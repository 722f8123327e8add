/*
 * Registers the stub's window class unless this instance already has it, then creates a 640 x 480
 * overlapped window with the program caption. Destroying the window posts the quit message that
 * ends the message loop.
 */
#include "app/MainWindowStub.h"

namespace kw {
namespace {

constexpr const char* kClassName = "KestrowinMainStub";

LRESULT CALLBACK StubProc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(wnd, msg, wparam, lparam);
}

}  // namespace

HWND CreateMainWindowStub(HINSTANCE instance) {
  WNDCLASSA cls{};
  // If the class is already registered it is reused, so a second call does not fail on
  // RegisterClassA.
  if (!GetClassInfoA(instance, kClassName, &cls)) {
    cls.lpfnWndProc = StubProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = kClassName;
    if (!RegisterClassA(&cls)) return nullptr;
  }
  return CreateWindowExA(0, kClassName, kMainCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                         nullptr, nullptr, instance, nullptr);
}

}  // namespace kw
