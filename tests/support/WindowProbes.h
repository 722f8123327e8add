#pragma once
// What tests of windows wait for and read: the message loop run until something holds, and
// what a list window shows.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "gui/Application.h"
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
