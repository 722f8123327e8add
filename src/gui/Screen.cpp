/*
 * Holds the screen object. TMonitor asks the system for its rectangles and flags on each call.
 * TScreen keeps a monitor list rebuilt by enumeration, the forms and active form that TCustomForm
 * maintains through friend access, the menu and icon fonts, and the current cursor. The Get
 * specialization at the end builds one TScreen on first use and hands it out until static
 * destruction, after which it returns null.
 */
#include "gui/Screen.h"

#include <algorithm>

#include "gui/Form.h"

namespace kw {

// Each call queries the monitor again, so a changed layout is reported with current values.
RECT TMonitor::BoundsRect() const {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(handle_, &info);
  return info.rcMonitor;
}

RECT TMonitor::WorkareaRect() const {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(handle_, &info);
  return info.rcWork;
}

bool TMonitor::Primary() const {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(handle_, &info);
  return (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

TScreen::TScreen(TComponent* owner) : TComponent(owner) { ReadSystemFonts(); }

RECT TScreen::WorkAreaRect() const {
  // r is seeded with the full screen size as the fallback result for the SPI_GETWORKAREA query.
  RECT r{0, 0, Width(), Height()};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

int TScreen::WorkAreaWidth() const {
  const RECT r = WorkAreaRect();
  return r.right - r.left;
}

int TScreen::WorkAreaHeight() const {
  const RECT r = WorkAreaRect();
  return r.bottom - r.top;
}

namespace {

// This is the enumeration callback. It appends each monitor to the vector passed through the
// LPARAM, and returning TRUE keeps the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<TMonitor>*>(list)->emplace_back(monitor);
  return TRUE;
}

}  // namespace

// The list is cleared and refilled. A TMonitor pointer returned earlier is not to be kept across
// any call that collects again.
void TScreen::CollectMonitors() {
  monitors_.clear();
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors_));
}

// Monitors are re-enumerated on every call, so a monitor added or removed is counted.
int TScreen::MonitorCount() {
  CollectMonitors();
  return static_cast<int>(monitors_.size());
}

TMonitor* TScreen::Monitors(int index) {
  // Monitors are only collected when the list is empty, so the last collection is reused. at()
  // throws std::out_of_range for a bad index.
  if (monitors_.empty()) CollectMonitors();
  return &monitors_.at(index);
}

TMonitor* TScreen::MonitorFromWindow(HWND wnd) {
  // MONITOR_DEFAULTTONEAREST yields a handle even for an off-screen window. The front of the list
  // answers when that handle is not in the fresh list, and null only when nothing was enumerated.
  HMONITOR h = ::MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST);
  CollectMonitors();
  for (TMonitor& m : monitors_)
    if (m.Handle() == h) return &m;
  return monitors_.empty() ? nullptr : &monitors_.front();
}

TMonitor* TScreen::MonitorFromPoint(POINT p) {
  HMONITOR h = ::MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
  CollectMonitors();
  for (TMonitor& m : monitors_)
    if (m.Handle() == h) return &m;
  return monitors_.empty() ? nullptr : &monitors_.front();
}

// This delegates to the active form and gives null when no form is active.
TWinControl* TScreen::ActiveControl() const { return active_form_ ? active_form_->ActiveControl() : nullptr; }

void TScreen::ReadSystemFonts() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  // Each font is replaced only when its query succeeds, so a failed query keeps the previous font.
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    menu_font_.AssignLogFont(metrics.lfMenuFont);
  LOGFONTA icon{};
  if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0)) icon_font_.AssignLogFont(icon);
}

HCURSOR TScreen::Cursors(TCursor cursor) const {
  const char* id = IDC_ARROW;
  // Cursor numbers not listed, including crDefault, fall through to the arrow. The split cursors
  // reuse the sizing arrows: crVSplit maps to IDC_SIZENS and crHSplit to IDC_SIZEWE. crNone
  // returns null, which SetCursor turns into a hidden cursor.
  switch (cursor) {
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: break;
  }
  return LoadCursorA(nullptr, id);
}

void TScreen::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  // crDefault only records the choice and leaves the shown cursor to whatever controls set.
  if (cursor != crDefault) ::SetCursor(Cursors(cursor));
}

void TScreen::RemoveForm(TCustomForm* form) {
  // std::erase removes every occurrence of the form. The active form is cleared too, so ActiveForm
  // stops returning a form that was removed.
  std::erase(forms_, form);
  if (active_form_ == form) active_form_ = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* form) {
  // The early return means OnActiveFormChange fires only when the form really changes.
  if (form == active_form_) return;
  active_form_ = form;
  Fire(OnActiveFormChange, this);
}

}  // namespace kw

namespace kw {

template <>
TScreen* TGlobalInstance<TScreen>::Get() const {
  // ended is set by the holder's destructor during static destruction. A Get after that returns
  // null instead of touching the destroyed screen, and the holder itself is built on the first
  // call.
  static bool ended = false;
  static struct Holder {
    TOwned<TScreen> screen{CreateOwned<TScreen>(nullptr)};
    ~Holder() {
      ended = true;
      screen.reset();
    }
  } holder;
  return ended ? nullptr : holder.screen.get();
}

}  // namespace kw
