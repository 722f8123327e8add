/*
 * Mouse handling for skinned bars, kept in one state shared by all windows. NcMouseMove makes a
 * bar hot and starts the hover timer, which follows the hot portion. ButtonDown classifies a
 * press. A thumb press starts a drag that MouseMove carries on. An arrow or page press scrolls at
 * once, then repeats from the timers. The press ends in EndPress on button up or capture loss, and
 * SendScroll wraps each scroll message in redraw-lock commands. Forget drops a departing window's
 * state without sending anything.
 */
#include "skin/core/win32/acSBMouse.h"

#include <algorithm>

#include "skin/core/win32/acSBPaint.h"
#include "skin/core/win32/acSBUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

POINT MessagePoint() {
  const DWORD pos = GetMessagePos();
  // Screen coordinates of the current message, each word signed so points on monitors left of or
  // above the primary one come out negative.
  return {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
}

bool IsBarHit(WPARAM hitTest) { return hitTest == HTHSCROLL || hitTest == HTVSCROLL; }
int BarKindOf(WPARAM hitTest) { return hitTest == HTHSCROLL ? SB_HORZ : SB_VERT; }

}  // namespace

std::shared_ptr<TacScrollMouse> ScrollMouseOf(const TacScrollWnd* wnd) {
  TsSkinManager* manager = DefaultManager ? DefaultManager : wnd ? wnd->Manager() : nullptr;
  // The fresh state belongs to no manager, so whatever a caller changes in it is lost when it is
  // released.
  return manager ? manager->ScrollMouse() : std::make_shared<TacScrollMouse>();
}

int LastThumbPos() { return ScrollMouseOf(nullptr)->LastPos(); }
int TrackedThumbPos() { return ScrollMouseOf(nullptr)->TrackPos(); }

void TacScrollMouse::NcMouseMove(TacScrollWnd& wnd, TMessage& message) {
  if (IsBarHit(message.WParam)) {
    const int kind = BarKindOf(message.WParam);
    // Work is done only when the hot window or bar changes; moves within the same bar are left to
    // the hover timer.
    if (!(hot_wnd_ == wnd.Handle && hot_bar_ == kind)) {
      // The bar hot before (of another window) stops hovering without a repaint.
      if (hot_wnd_ && hot_wnd_ != wnd.Handle && hover_timer_) KillTimer(hot_wnd_, hover_timer_);
      hot_wnd_ = wnd.Handle;
      last_hot_portion_ = hot_portion_ = spNone;
      // The bar rectangle is cached so the hover timer can test the cursor against it without
      // asking the window again.
      hot_bar_rect_ = wnd.BarRect(wnd.Bar(kind));
      hot_bar_ = kind;
      hover_timer_ = SetTimer(wnd.Handle, HoverTimerId, HoverTimerMs, nullptr);
      PaintScrollBars(&wnd, wnd.Handle, nullptr, -1, 0);
    }
  }
  // The message still goes to the window's own procedure, whether or not the bar changed.
  wnd.CallOldProc(message);
}

void TacScrollMouse::ButtonDown(TacScrollWnd& wnd, TMessage& message) {
  const int kind = BarKindOf(message.WParam);
  TacScrollBar* bar = wnd.Bar(kind);
  hot_wnd_ = wnd.Handle;
  scroll_msg_ = kind == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  pressed_bar_ = kind;
  pressed_wnd_ = wnd.Handle;
  // The values are read fresh, so the thumb hit-test matches the window's current position.
  bar->ReadInfo();
  const RECT r = wnd.BarRect(bar);
  const POINT p = LParamPoint(message.LParam);
  pressed_portion_ = PortionAtPoint(bar, r, p);
  if (pressed_portion_ == spNone) {
    NoPress();
    // A click on no portion is not a press, and the window's procedure gets it.
    wnd.CallOldProc(message);
    return;
  }
  if (!wnd.BarActive(bar)) {
    // On an inactive bar the press is dropped, but the message is still answered here and not
    // passed on.
    pressed_portion_ = spNone;
  } else if (pressed_portion_ == spThumb) {
    PressThumb(wnd, bar, r, p);
  } else {
    const TacLifeCheck life(wnd);
    PressPortion(wnd, bar);
    // The first scroll can destroy the window; the repeat timer is started only if it survives.
    if (life.Lost()) return;
    repeat_timer_ = SetTimer(wnd.Handle, FirstRepeatTimerId, FirstRepeatMs, nullptr);
  }
  if (pressed_portion_ == spNone) NoPress();
  message.Result = 0;
}

// An arrow or a page: shown pressed, and its first scroll sent at once.
void TacScrollMouse::PressPortion(TacScrollWnd& wnd, TacScrollBar* bar) {
  shown_portion_ = pressed_portion_;
  RepaintBar(&wnd, bar);
  SetCapture(wnd.Handle);
  SendScroll(wnd, pressed_portion_, 0);
}

void TacScrollMouse::PressThumb(TacScrollWnd& wnd, TacScrollBar* bar, const RECT& barRect, POINT p) {
  const TacThumb thumb = ThumbOf(bar, AlongLength(bar, barRect));
  drag_bar_rect_ = barRect;
  thumb_length_ = thumb.Length;
  thumb_start_ = AlongStart(bar, barRect) + thumb.Start;
  wnd.ThumbTracking = true;
  // Tracking starts at the current position, so a drag that never moves sends SB_THUMBPOSITION
  // with that position.
  bar->ScrollInfo.nTrackPos = bar->ScrollInfo.nPos;
  // The offset keeps the point where the thumb was grabbed under the cursor while dragging.
  drag_offset_ = AlongOf(bar, p) - thumb_start_;
  last_pos_ = track_pos_ = bar->ScrollInfo.nPos;
  shown_portion_ = spThumb;
  RepaintBar(&wnd, bar, thumb.Start);
  SetCapture(wnd.Handle);
}

void TacScrollMouse::NoPress() {
  pressed_bar_ = -1;
  pressed_wnd_ = nullptr;
}

void TacScrollMouse::NotHot() {
  hot_bar_ = -1;
  hot_portion_ = last_hot_portion_ = spNone;
}

void TacScrollMouse::DragThumb(TacScrollWnd& wnd, POINT screen) {
  TacScrollBar* bar = wnd.Bar(pressed_bar_);
  if (!bar) return;
  const int arrow = GetScrollMetric(bar, false, false);
  const int barStart = AlongStart(bar, drag_bar_rect_);
  const int trackStart = barStart + arrow;
  const int trackEnd = barStart + AlongLength(bar, drag_bar_rect_) - arrow;
  // The start is clamped to the track: with a track from 116 to 316, a 20-pixel thumb and a grab
  // offset of 4, a cursor at 230 gives 226, and DragPosition gives MulDiv(110, 90, 180) = 55 for
  // range 0..99 with page 10.
  const int start = std::max(trackStart, std::min(AlongOf(bar, screen) - drag_offset_, trackEnd - thumb_length_));
  // The thumb is redrawn at every move, even when the position stays the same.
  RepaintBar(&wnd, bar, start - barStart);
  const int pos = DragPosition(bar->ScrollInfo, start, trackStart, trackEnd - trackStart, thumb_length_, last_pos_);
  if (pos == last_pos_) return;
  bar->ScrollInfo.nTrackPos = pos;
  track_pos_ = pos;
  const TacLifeCheck life(wnd);
  // SB_THUMBTRACK carries only 16 bits of pos in the high word; TrackPos keeps the whole value.
  SendScroll(wnd, SB_THUMBTRACK, pos);
  if (!life.Freed()) last_pos_ = pos;
}

void TacScrollMouse::MouseMove(TacScrollWnd& wnd, TMessage& message) {
  if (pressed_wnd_ != wnd.Handle || pressed_bar_ == -1) {
    wnd.CallOldProc(message);
    return;
  }
  // A drag reads the last message's screen point, because the drag's bar rectangle is in screen
  // coordinates.
  if (wnd.ThumbTracking) DragThumb(wnd, MessagePoint());
  else ShowPressedPortion(wnd);
  message.Result = 0;
}

// A held arrow or page looks pressed only while the cursor is over it.
void TacScrollMouse::ShowPressedPortion(TacScrollWnd& wnd) {
  TacScrollBar* bar = wnd.Bar(pressed_bar_);
  POINT p{};
  GetCursorPos(&p);
  const RECT r = wnd.BarRect(bar);
  // Off the bar's thickness, nothing is shown pressed, even when the position along the bar still
  // lies within the portion.
  const bool across = Horizontal(bar) ? (p.y >= r.top && p.y < r.bottom) : (p.x >= r.left && p.x < r.right);
  const int portion = across ? PortionAtPoint(bar, r, p) : spNone;
  const int shown = portion == pressed_portion_ ? portion : spNone;
  if (shown == shown_portion_) return;
  shown_portion_ = shown;
  RepaintBar(&wnd, bar);
}

void TacScrollMouse::EndPress(TacScrollWnd& wnd, bool releaseCapture) {
  const TacLifeCheck life(wnd);
  const int portion = pressed_portion_;
  TacScrollBar* bar = wnd.Bar(pressed_bar_);
  // Cleared first: the messages sent below must not find the press still held.
  if (repeat_timer_) KillTimer(wnd.Handle, repeat_timer_);
  repeat_timer_ = 0;
  pressed_wnd_ = nullptr;
  pressed_portion_ = shown_portion_ = spNone;
  pressed_bar_ = -1;
  if (releaseCapture && GetCapture() == wnd.Handle) ReleaseCapture();
  if (life.Lost()) return;
  if (wnd.ThumbTracking) {
    wnd.ThumbTracking = false;
    // The drag ends by sending the last position it reached; SB_ENDSCROLL follows, because a thumb
    // press has the portion spThumb.
    SendScroll(wnd, SB_THUMBPOSITION, last_pos_);
    if (life.Lost()) return;
  }
  if (portion != spNone) {
    SendScroll(wnd, SB_ENDSCROLL, 0);
    if (life.Lost()) return;
  }
  // scroll_msg_ is cleared only here, because SendScroll reads it for the messages above.
  scroll_msg_ = 0;
  if (bar) RepaintBar(&wnd, bar);
}

void TacScrollMouse::ButtonUp(TacScrollWnd& wnd, TMessage& message) {
  if (pressed_wnd_ == wnd.Handle && pressed_bar_ != -1) {
    const TacLifeCheck life(wnd);
    EndPress(wnd, true);
    if (life.Lost()) return;
  }
  // Whether or not a press ended, the release still goes to the window's procedure.
  wnd.CallOldProc(message);
}

void TacScrollMouse::CaptureChanged(TacScrollWnd& wnd, TMessage& message) {
  // A press ends when another window takes the mouse.
  if (pressed_wnd_ == wnd.Handle && reinterpret_cast<HWND>(message.LParam) != wnd.Handle) EndPress(wnd, false);
}

void TacScrollMouse::Timer(TacScrollWnd& wnd, TMessage& message) {
  const UINT_PTR id = message.WParam;
  const bool repeatId = id == FirstRepeatTimerId || id == RepeatTimerId;
  const bool ours = (id == HoverTimerId && hot_wnd_ == wnd.Handle && hover_timer_) ||
                    (repeatId && pressed_wnd_ == wnd.Handle && repeat_timer_);
  if (!ours) {
    // A timer of ours left over from a hover or press that has ended elsewhere.
    if (id == HoverTimerId || repeatId) KillTimer(wnd.Handle, id);
    else wnd.CallOldProc(message);
    return;
  }
  switch (id) {
    case HoverTimerId: return Hover(wnd);
    case FirstRepeatTimerId:
      // The first repeat waits 300 ms, and every repeat after it comes each 55 ms.
      KillTimer(wnd.Handle, repeat_timer_);
      repeat_timer_ = SetTimer(wnd.Handle, RepeatTimerId, RepeatMs, nullptr);
      return;
    case RepeatTimerId: return Repeat(wnd);
  }
}

// The hot portion follows the cursor; off the bar, the bar stops being hot (the window stays
// the one last hovered).
void TacScrollMouse::Hover(TacScrollWnd& wnd) {
  // During a drag the hot portion is left as it is.
  if (wnd.ThumbTracking) return;
  POINT p{};
  GetCursorPos(&p);
  TacScrollBar* bar = wnd.Bar(hot_bar_);
  if (bar && InRect(hot_bar_rect_, p)) {
    hot_portion_ = PortionAtPoint(bar, hot_bar_rect_, p);
    if (hot_portion_ != last_hot_portion_) RepaintBar(&wnd, bar);
    last_hot_portion_ = hot_portion_;
    return;
  }
  // Only the hot bar and portion are cleared; hot_wnd_ keeps the window last hovered.
  KillTimer(wnd.Handle, HoverTimerId);
  hover_timer_ = 0;
  NotHot();
  PaintScrollBars(&wnd, wnd.Handle, nullptr, -1, 0);
}

void TacScrollMouse::Repeat(TacScrollWnd& wnd) {
  const TacLifeCheck life(wnd);
  TMessage move{WM_MOUSEMOVE, 0, 0, 0};
  // A mouse move made here refreshes shown_portion_ from the cursor, so a repeat scrolls only
  // while the cursor stays on the pressed portion.
  MouseMove(wnd, move);
  if (life.Lost()) return;
  // A portion's code is its scroll code, so it can be sent as the message's code.
  if (shown_portion_ != spNone) SendScroll(wnd, shown_portion_, 0);
}

void TacScrollMouse::Forget(HWND wnd) {
  // The same clearing as EndPress, but with no scroll messages or repaint, for a window that is
  // going away.
  if (pressed_wnd_ == wnd) {
    if (repeat_timer_) KillTimer(wnd, repeat_timer_);
    repeat_timer_ = 0;
    pressed_wnd_ = nullptr;
    pressed_bar_ = -1;
    pressed_portion_ = shown_portion_ = spNone;
    if (GetCapture() == wnd) ReleaseCapture();
  }
  if (hot_wnd_ == wnd) {
    if (hover_timer_) KillTimer(wnd, hover_timer_);
    hover_timer_ = 0;
    hot_wnd_ = nullptr;
    NotHot();
  }
}

void TacScrollMouse::SendScroll(TacScrollWnd& wnd, int code, int pos) {
  const TacLifeCheck life(wnd);
  const HWND handle = wnd.Handle;
  // The handle and message are taken first, because the redraw-off command can change the shared
  // state.
  const UINT msg = scroll_msg_;
  SendSkinCmdToWnd(handle, SKC_REDRAWOFF);
  if (life.Freed()) return;
  wnd.SendingScroll = true;
  SendMessageA(handle, msg, MAKEWPARAM(code, pos), 0);
  if (life.Freed()) return;
  wnd.SendingScroll = false;
  // The redraw-on command carries the scroll code in its low word and the message in its high
  // word; it is skipped when the window was freed.
  SendSkinCmdToWnd(handle, SKC_REDRAWON, MAKELPARAM(code, msg));
}

}  // namespace kw
