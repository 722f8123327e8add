#pragma once
// Hints: the small window that shows a control's Hint when the mouse rests on it. Before a hint
// shows, its control gets CM_HINTSHOW with the THintInfo in LParam and may change the text or
// the place, or answer non-zero to show none.
#include <string>

#include "gui/CustomControl.h"

namespace kw {

class TTimer;

struct THintInfo {
  TControl* HintControl = nullptr;
  POINT HintPos{};       // the hint window's top-left corner, in screen coordinates
  int HintMaxWidth = 0;  // wider text wraps
  TColor HintColor = clInfoBk;
  RECT CursorRect{};  // the hint stays while the cursor is in it (client coordinates)
  POINT CursorPos{};  // the cursor, in the control's client coordinates
  int ReshowTimeout = 0;
  int HideTimeout = 2500;
  std::string HintStr;
  void* HintData = nullptr;
};

class THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* owner);

  // Shows `hint` in a window of `rect` (screen coordinates), above every other window.
  void ActivateHint(RECT rect, const std::string& hint);
  void ReleaseHandle();
  // The rectangle (at 0, 0) the text needs, wrapped at max_width.
  RECT CalcHintRect(int maxWidth, const std::string& hint);
  bool Active() const { return active_; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;

 private:
  bool active_ = false;
};

// Shows the hint of the control under the mouse once it rested there for HintPause, and takes
// it away when the mouse leaves the control, a button is pressed or HintHidePause has passed.
class THintManager : public TComponent {
 public:
  explicit THintManager(TComponent* owner);

  unsigned HintPause() const { return hint_pause_; }
  void SetHintPause(unsigned ms) { hint_pause_ = ms; }
  unsigned HintHidePause() const { return hide_pause_; }
  void SetHintHidePause(unsigned ms) { hide_pause_ = ms; }

  // Shows `control`'s hint now for a cursor at `cursor` (screen coordinates); false when the
  // control has none, hints are off, or CM_HINTSHOW refused it.
  bool ActivateHint(TControl* control, POINT cursor);
  void CancelHint();
  THintWindow* Window() const { return window_; }
  TControl* HintControl() const { return hint_control_.Get(); }

 private:
  void Tick(TObject* sender);
  static bool WantsHint(TControl* control);

  THintWindow* window_ = nullptr;
  TTimer* timer_ = nullptr;
  TWeakRef<TControl> watched_;
  TWeakRef<TControl> hint_control_;
  unsigned waited_ = 0;
  unsigned shown_for_ = 0;
  unsigned hint_pause_ = 500;
  unsigned hide_pause_ = 2500;
};

// The program's hint manager, made on first use.
THintManager* Hints();

}  // namespace kw
