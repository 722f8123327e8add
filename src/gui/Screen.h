#pragma once
// TScreen: the screen the program runs on: its size and work area, the monitors, the forms and
// which of them is active, the system fonts and the cursors.
#include <windows.h>

#include <vector>

#include "gui/Component.h"
#include "gui/Control.h"
#include "gui/GlobalInstance.h"
#include "gui/GraphicsObjects.h"

namespace kw {

class TCustomForm;
class TWinControl;

class TMonitor {
 public:
  explicit TMonitor(HMONITOR handle) : handle_(handle) {}
  HMONITOR Handle() const { return handle_; }
  RECT BoundsRect() const;
  RECT WorkareaRect() const;
  bool Primary() const;

 private:
  HMONITOR handle_;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* owner);

  int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
  int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
  RECT WorkAreaRect() const;
  int WorkAreaWidth() const;
  int WorkAreaHeight() const;
  int PixelsPerInch() const { return ScreenPixelsPerInch(); }

  int MonitorCount();
  TMonitor* Monitors(int index);
  TMonitor* MonitorFromWindow(HWND wnd);
  TMonitor* MonitorFromPoint(POINT p);

  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const { return forms_.at(index); }
  TCustomForm* ActiveForm() const { return active_form_; }
  TWinControl* ActiveControl() const;

  TFont* MenuFont() { return &menu_font_; }
  TFont* IconFont() { return &icon_font_; }
  // Re-reads the system fonts (after WM_SETTINGCHANGE).
  void ReadSystemFonts();

  // The cursor for a cursor number; crDefault is the arrow. Cursor overrides every control's.
  HCURSOR Cursors(TCursor cursor) const;
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  TNotifyEvent OnActiveFormChange;

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form) { forms_.push_back(form); }
  void RemoveForm(TCustomForm* form);
  void SetActiveForm(TCustomForm* form);
  void CollectMonitors();

  std::vector<TCustomForm*> forms_;
  TCustomForm* active_form_ = nullptr;
  std::vector<TMonitor> monitors_;
  TFont menu_font_;
  TFont icon_font_;
  TCursor cursor_ = crDefault;
};

// The program's screen.
template <>
TScreen* TGlobalInstance<TScreen>::Get() const;
inline constexpr TGlobalInstance<TScreen> Screen;

}  // namespace kw
