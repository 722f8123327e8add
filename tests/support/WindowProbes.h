#pragma once
// What tests of windows do and read: the message loop run until something holds or for a
// while, input as a user makes it (SendInput: the test holds the screen), and what a list
// window shows.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "gui/Application.h"
#include "gui/Control.h"
#include "gui/ListView.h"

namespace kwtest {

// Runs the application's message loop until done() holds; false when ms pass first.
template <class F>
bool RunUntil(F&& done, DWORD ms = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    kw::Application->ProcessMessages();
    Sleep(2);
  }
  return true;
}

// Whether a rectangle of the screen lies whole inside the work area, where a window can be seen
// and reached.
inline bool InWorkArea(const RECT& rect) {
  RECT work{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return false;
  return rect.left >= work.left && rect.top >= work.top && rect.right <= work.right && rect.bottom <= work.bottom;
}

// Like RunUntil, but tests done() after every message: for a state that a burst of messages
// would run past, such as a scan still running while its found files keep arriving.
template <class F>
bool RunUntilEachMessage(F&& done, DWORD ms = 20000) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    if (kw::Application->ProcessMessage(msg)) continue;
    kw::Application->ProcessMessages();  // the queued calls
    Sleep(2);
  }
  return true;
}

// Runs the message loop for a while, so late or doubled events would arrive.
inline void Settle(unsigned ms = 150) {
  RunUntil([] { return false; }, ms);
}

// The mouse moved to a point of the screen, with the button flags (MOUSEEVENTF_LEFTDOWN ...).
inline void SendMouse(DWORD flags, POINT screen) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof input);
}

// A left click (or double click) at a point of the screen.
inline void ClickAt(POINT screen, bool twice = false) {
  SendMouse(0, screen);
  Settle(30);
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    SendMouse(MOUSEEVENTF_LEFTDOWN, screen);
    SendMouse(MOUSEEVENTF_LEFTUP, screen);
  }
}

// A click at a client point of a control.
inline void ClickOn(kw::TControl* control, POINT client) { ClickAt(control->ClientToScreen(client)); }

inline void ClickCenter(kw::TControl* control) { ClickOn(control, {control->Width() / 2, control->Height() / 2}); }

// A key pressed and released.
inline void PressKey(WORD vk) {
  INPUT keys[2]{};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = vk;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof keys[0]);
}

// Text typed on the keyboard, key by key, with Shift held where the character needs it.
inline void TypeText(const std::string& text) {
  auto shift = [](DWORD flags) {
    INPUT key{};
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_SHIFT;
    key.ki.dwFlags = flags;
    SendInput(1, &key, sizeof key);
  };
  for (char c : text) {
    const SHORT key = VkKeyScanA(c);
    const bool shifted = (key & 0x100) != 0;
    if (shifted) shift(0);
    PressKey(static_cast<WORD>(key & 0xFF));
    if (shifted) shift(KEYEVENTF_KEYUP);
  }
}

// A key pressed and released while Alt is held: Alt+Space, Alt+F4, a menu's letter.
inline void PressWithAlt(WORD vk) {
  INPUT keys[4]{};
  for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[3].ki.wVk = VK_MENU;
  keys[1].ki.wVk = keys[2].ki.wVk = vk;
  keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, keys, sizeof keys[0]);
}

// The text the list window shows in a cell (for an owner-data list: what its OnData served).
inline std::string ListCell(kw::TCustomListView* list, int row, int column) {
  char text[256] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list->Handle(), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

inline int ListRows(kw::TCustomListView* list) {
  return static_cast<int>(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0));
}

// The tick the list window shows in a row's check box.
inline bool ListTicked(kw::TCustomListView* list, int row) {
  const auto state = SendMessageA(list->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
  return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

}  // namespace kwtest
