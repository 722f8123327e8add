#pragma once
// What a popup menu shows while it is up, read by a timer inside the menu's own loop, and a
// choice made in it as a user makes it: a click on the item (SendInput), or Escape.
#include <windows.h>

#include <algorithm>
#include <string>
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

  bool Shows(UINT id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  bool Grayed(UINT id) const {
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it != ids.end() && (states[it - ids.begin()] & MF_GRAYED) != 0;
  }
};

namespace menu_probe_detail {
inline MenuProbe* probe = nullptr;
inline UINT choice = 0;
inline std::string screenshot;
inline HWND screenshot_of = nullptr;
inline UINT_PTR timer = 0;

inline void CALLBACK Look(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = FindWindowA("#32768", nullptr);
  if (!popup || !IsWindowVisible(popup) || !probe) return;  // not up yet
  KillTimer(nullptr, id);
  timer = 0;
  MenuProbe& p = *probe;
  p.seen = true;
  GetWindowRect(popup, &p.rect);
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
    if (choice && info.wID == choice) chosen = i;
  }
  if (!screenshot.empty()) SaveScreenshot(screenshot_of ? screenshot_of : popup, screenshot);
  RECT item;
  if (chosen >= 0 && GetMenuItemRect(nullptr, menu, chosen, &item)) {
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
  if (menu_probe_detail::timer) KillTimer(nullptr, menu_probe_detail::timer);
  menu_probe_detail::probe = &probe;
  menu_probe_detail::choice = choice;
  menu_probe_detail::screenshot = screenshot;
  menu_probe_detail::screenshot_of = screenshotOf;
  menu_probe_detail::timer = SetTimer(nullptr, 0, 150, menu_probe_detail::Look);
}

}  // namespace kwtest
