#pragma once
// What a popup menu shows while it is up, read by a timer inside the menu's own loop, and a
// choice made in it as a user makes it: a click on the item (SendInput), keys, or Escape.
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace kwtest {

struct MenuProbe {
  MenuProbe() = default;
  MenuProbe(const MenuProbe&) = delete;
  MenuProbe& operator=(const MenuProbe&) = delete;
  ~MenuProbe();

  bool seen = false;
  RECT rect{};                // the popup window on the screen
  std::vector<UINT> ids;      // its items' command numbers, top to bottom
  std::vector<UINT> states;   // their MF_ state bits (MF_GRAYED ...)
  std::vector<UINT> types;    // their MFT_ type bits (MFT_OWNERDRAW ...)
  std::vector<RECT> itemRects;  // their places on the screen
  std::vector<COLORREF> pixels;  // the popup window as it showed, row by row

  // A pixel of the popup as it showed, at a point of the screen (CLR_INVALID outside it).
  COLORREF PixelAt(POINT screen) const {
    const int width = rect.right - rect.left, x = screen.x - rect.left, y = screen.y - rect.top;
    if (x < 0 || y < 0 || x >= width || y >= rect.bottom - rect.top) return CLR_INVALID;
    return pixels[static_cast<size_t>(y) * width + x];
  }

  bool Shows(UINT id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  bool Grayed(UINT id) const {
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it != ids.end() && (states[it - ids.begin()] & MF_GRAYED) != 0;
  }
};

namespace menu_probe_detail {
inline MenuProbe* probe = nullptr;
inline UINT choice = 0;
inline std::vector<WORD> keys;  // pressed instead of a click when given
inline std::string screenshot;
inline HWND screenshot_of = nullptr;
inline UINT_PTR timer = 0;

// The window's pixels as the screen shows them, row by row.
inline std::vector<COLORREF> WindowPixels(HWND wnd, const RECT& rect) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  std::vector<COLORREF> pixels;
  if (w <= 0 || h <= 0) return pixels;
  HDC dc = GetWindowDC(wnd);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> bgra(static_cast<size_t>(w) * h);
  GetDIBits(mem, bmp, 0, h, bgra.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(wnd, dc);
  for (DWORD p : bgra) pixels.push_back(RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF));
  return pixels;
}

inline void CALLBACK Look(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = FindWindowA("#32768", nullptr);
  if (!popup || !IsWindowVisible(popup) || !probe) return;  // not up yet
  KillTimer(nullptr, id);
  timer = 0;
  MenuProbe& p = *probe;
  p.seen = true;
  GetWindowRect(popup, &p.rect);
  UpdateWindow(popup);
  p.pixels = WindowPixels(popup, p.rect);
  HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
  int chosen = -1;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE;
    GetMenuItemInfoA(menu, i, TRUE, &info);
    p.ids.push_back(info.wID);
    p.states.push_back(info.fState);
    p.types.push_back(info.fType);
    RECT place{};
    GetMenuItemRect(nullptr, menu, i, &place);
    p.itemRects.push_back(place);
    if (choice && info.wID == choice) chosen = i;
  }
  if (!screenshot.empty()) SaveScreenshot(screenshot_of ? screenshot_of : popup, screenshot);
  RECT item;
  if (!keys.empty()) {
    for (WORD key : keys) PressKey(key);
  } else if (chosen >= 0 && GetMenuItemRect(nullptr, menu, chosen, &item)) {
    const POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    SendMouse(0, at);
    SendMouse(MOUSEEVENTF_LEFTDOWN, at);
    SendMouse(MOUSEEVENTF_LEFTUP, at);
  } else {
    PressKey(VK_ESCAPE);
  }
}
}  // namespace menu_probe_detail

// A probe that goes before its menu came up stops looking.
inline MenuProbe::~MenuProbe() {
  if (menu_probe_detail::probe != this) return;
  if (menu_probe_detail::timer) KillTimer(nullptr, menu_probe_detail::timer);
  menu_probe_detail::timer = 0;
  menu_probe_detail::probe = nullptr;
}

// Reads the next popup menu that comes up into `probe`, saves a screenshot of `screenshotOf`
// (the popup itself when null) when named, then clicks the item of command `choice` (0, or an
// item not shown: Escape).
inline void ProbeNextMenu(MenuProbe& probe, UINT choice, const std::string& screenshot = {},
                          HWND screenshotOf = nullptr) {
  probe.seen = false;
  probe.ids.clear();
  probe.states.clear();
  probe.types.clear();
  probe.itemRects.clear();
  probe.pixels.clear();
  if (menu_probe_detail::timer) KillTimer(nullptr, menu_probe_detail::timer);
  menu_probe_detail::probe = &probe;
  menu_probe_detail::choice = choice;
  menu_probe_detail::keys.clear();
  menu_probe_detail::screenshot = screenshot;
  menu_probe_detail::screenshot_of = screenshotOf;
  menu_probe_detail::timer = SetTimer(nullptr, 0, 150, menu_probe_detail::Look);
}

// Like ProbeNextMenu, but the choice is made by pressing `keys` in the menu.
inline void ProbeNextMenuKeys(MenuProbe& probe, std::vector<WORD> keys, const std::string& screenshot = {},
                              HWND screenshotOf = nullptr) {
  ProbeNextMenu(probe, 0, screenshot, screenshotOf);
  menu_probe_detail::keys = std::move(keys);
}

}  // namespace kwtest
