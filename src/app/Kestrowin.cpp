// Program entry.
#include <windows.h>

#include "app/MainWindowStub.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  HWND main = kw::CreateMainWindowStub(instance);
  if (!main) return 1;
  ShowWindow(main, show);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
