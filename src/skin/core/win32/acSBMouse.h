// The mouse over the skinned scroll bars: which bar is hot, the press on a bar (arrow and page
// repeats, thumb drag) and the scroll messages a press sends. One bar is hot and one is pressed
// at a time over all subclassed windows, so one TacScrollMouse serves them all; the skin manager
// owns it (see ScrollMouseOf). A press holds the mouse capture and ends when the button is
// released or the capture is lost. GUI thread only; a handler may be re-entered from the scroll
// messages it sends and checks afterwards that its window is still there.
#pragma once

#include <windows.h>

#include <memory>

#include "gui/Messages.h"
#include "skin/core/win32/acSBGeometry.h"

namespace kw {

class TacScrollWnd;

// Timers on subclassed windows: hover, the first repeat of a held press, the repeats after it.
inline constexpr UINT_PTR HoverTimerId = 0xFFF2, FirstRepeatTimerId = 0xFFFD, RepeatTimerId = 0xFFFE;
inline constexpr UINT HoverTimerMs = 20, FirstRepeatMs = 300, RepeatMs = 55;

class TacScrollMouse {
 public:
  // What painting asks: whether the mouse is over a bar of the window, the portion hot on its
  // bar of `kind` (spNone when none), the portion shown pressed there (spNone when none).
  bool HotIn(HWND wnd) const { return hot_wnd_ == wnd; }
  int HotPortionOn(HWND wnd, int kind) const { return HotIn(wnd) && hot_bar_ == kind ? hot_portion_ : spNone; }
  int ShownPortionOn(HWND wnd, int kind) const {
    return pressed_wnd_ == wnd && pressed_bar_ == kind ? shown_portion_ : spNone;
  }
  bool PressedIn(HWND wnd) const { return pressed_wnd_ == wnd; }
  // While a thumb drag sends SB_THUMBTRACK: the position it sent before, and the whole position
  // it sends now (the message carries only its low 16 bits).
  int LastPos() const { return last_pos_; }
  int TrackPos() const { return track_pos_; }

  // The window's handlers.
  void NcMouseMove(TacScrollWnd& wnd, TMessage& message);
  void ButtonDown(TacScrollWnd& wnd, TMessage& message);
  void MouseMove(TacScrollWnd& wnd, TMessage& message);
  void ButtonUp(TacScrollWnd& wnd, TMessage& message);
  void CaptureChanged(TacScrollWnd& wnd, TMessage& message);
  void Timer(TacScrollWnd& wnd, TMessage& message);
  // The window goes: its timers stop, and it is neither hot nor pressed any more.
  void Forget(HWND wnd);

 private:
  void PressPortion(TacScrollWnd& wnd, TacScrollBar* bar);
  void PressThumb(TacScrollWnd& wnd, TacScrollBar* bar, const RECT& barRect, POINT p);
  void NoPress();
  void NotHot();
  void ShowPressedPortion(TacScrollWnd& wnd);
  void DragThumb(TacScrollWnd& wnd, POINT screen);
  // Ends a press: its timers, a drag with its last position, the end of the scroll.
  void EndPress(TacScrollWnd& wnd, bool releaseCapture);
  void Hover(TacScrollWnd& wnd);
  void Repeat(TacScrollWnd& wnd);
  // Sends the window its own scroll message between the redraw lock's commands.
  void SendScroll(TacScrollWnd& wnd, int code, int pos);

  HWND hot_wnd_ = nullptr;
  int hot_bar_ = -1;
  int hot_portion_ = spNone;
  int last_hot_portion_ = spNone;
  RECT hot_bar_rect_{};
  UINT_PTR hover_timer_ = 0;

  HWND pressed_wnd_ = nullptr;
  int pressed_bar_ = -1;
  int pressed_portion_ = spNone;
  int shown_portion_ = spNone;
  UINT scroll_msg_ = 0;
  UINT_PTR repeat_timer_ = 0;

  int thumb_length_ = 0;
  int thumb_start_ = 0;
  RECT drag_bar_rect_{};
  int drag_offset_ = 0;
  int last_pos_ = 0;
  int track_pos_ = 0;  // the whole position being sent; the message's word holds 16 bits of it
};

// The mouse state the window's bars share with every other: the default manager's, else the
// window's own manager's; a fresh one (nothing hot or pressed) when there is no manager. Shared,
// so that a handler keeps it while a scroll message it sends frees the manager.
std::shared_ptr<TacScrollMouse> ScrollMouseOf(const TacScrollWnd* wnd);

// The thumb positions of the default manager's mouse state (0 without a manager).
int LastThumbPos();
int TrackedThumbPos();

}  // namespace kw
