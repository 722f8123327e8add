#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace kwtest {

void PumpMessages(unsigned ms) {
  const DWORD end = GetTickCount() + ms;
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

namespace {

void DispatchWaiting() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool NothingQueued() { return HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0; }

}  // namespace

void PumpUntilIdle(unsigned ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    DispatchWaiting();
    // A wait, even of no time, is when Wine puts what the thread painted on the screen; what a
    // paint posted or sent meanwhile is seen after it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
    if (NothingQueued()) return;
    if (GetTickCount() - start > ms) {
      ADD_FAILURE() << "the thread still had messages to handle after " << ms << " ms";
      return;
    }
  }
}

std::string SaveScreenshot(HWND wnd, const std::string& name) {
  RECT r{};
  GetWindowRect(wnd, &r);
  // A maximised window's frame lies off the screen: only what is on it can be copied.
  const RECT screenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&r, &r, &screenRect);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return {};
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;  // bottom-up, as a BMP file stores it
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  GdiFlush();

  const int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + stride * h;
  CreateDirectoryA(KW_BINARY_DIR "/screenshots", nullptr);
  const std::string path = std::string(KW_BINARY_DIR) + "/screenshots/" + name + ".bmp";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    std::fwrite(bits, 1, static_cast<size_t>(stride) * h, f);
    std::fclose(f);
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return path;
}

}  // namespace kwtest
