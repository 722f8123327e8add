/*
 * Moves or sizes the window with its own frame instead of letting the system draw one.
 * ArmDragFrame captures the mouse. StartDragFrame takes the desktop DC, records the window
 * rectangle and draws it in R2_NOT mode. Each WMMouseMove calls MoveDragFrame, which draws the
 * frame again at its old place to erase it and then draws it at the new place. EndDragFrame erases
 * the frame, releases the DC and the capture, and moves the window once. All state lives in
 * shared_.drag and drag_hit_code_.
 */
#include "skin/forms/sSkinProvider.h"

#include <algorithm>

// The own move and size frame (rmBorder): a XOR rectangle on the desktop that follows the
// mouse, the window moved or sized once at the end.

namespace kw {

// Armed by a button down on the caption or a border (or by the move and size commands); shown
// from the first position on.
void TsSkinProvider::ArmDragFrame(bool moving) {
  // The capture keeps mouse messages arriving while the cursor is outside the window.
  SetCapture(form_->Handle());
  shared_.drag.armed = true;
  shared_.drag.noMoveYet = true;
  shared_.drag.moving = moving;
}

void TsSkinProvider::GrabDragFrame(int hitCode, POINT screen) {
  drag_hit_code_ = hitCode;
  // Any hit code that is not a sizing code, such as the caption, starts a move.
  ArmDragFrame(!IsSizingCode(hitCode));
  StartDragFrame(screen.x, screen.y);
}

bool TsSkinProvider::DragFrameArmed() const { return shared_.drag.armed; }
bool TsSkinProvider::DragFrameShown() const { return shared_.drag.active && shared_.drag.armed; }

void TsSkinProvider::WMMouseMove(TMessage& message) {
  OldWndProc(message);
  if (resize_mode_ != rmBorder || !DragFrameArmed()) return;
  // The mouse position arrives in client coordinates; the frame works in screen coordinates.
  POINT p = form_->ClientToScreen(PointOf(message.LParam));
  MoveDragFrame(p);
}

void TsSkinProvider::StartDragFrame(int x, int y) {
  // In any other resize mode no frame or DC is taken, but the armed flags stay set.
  if (resize_mode_ != rmBorder) return;
  shared_.drag.active = true;
  shared_.drag.dc.emplace(GetDesktopWindow());
  // The DC state is saved before SetROP2 changes it and is restored when saved is reset in
  // EndDragFrame.
  shared_.drag.saved.emplace(shared_.drag.dc->Get());
  shared_.drag.left = form_->Left();
  shared_.drag.top = form_->Top();
  shared_.drag.right = shared_.drag.left + form_->Width();
  shared_.drag.bottom = shared_.drag.top + form_->Height();
  // With R2_NOT, drawing the same lines twice gives back the original pixels, and the erase in
  // MoveDragFrame relies on this.
  SetROP2(shared_.drag.dc->Get(), R2_NOT);
  if (shared_.drag.moving) {
    shared_.drag.lastX = x;
    shared_.drag.lastY = y;
  } else {
    shared_.drag.minWidth = form_->Constraints().MinWidth;
    shared_.drag.minHeight = form_->Constraints().MinHeight;
  }
  DrawDragFrame();
}

TRect TsSkinProvider::DragFrameRect() const {
  TRect r{shared_.drag.left, shared_.drag.top, shared_.drag.right, shared_.drag.bottom};
  // An MDI child's place is given in its parent's client window.
  if (form_ && IsMDIChild() && form_->HandleAllocated()) {
    POINT origin{0, 0};
    // Example: if the parent's client area starts at screen (100, 50), the rectangle is moved 100
    // right and 50 down.
    ClientToScreen(GetParent(form_->Handle()), &origin);
    OffsetRect(&r, origin.x, origin.y);
  }
  return r;
}

void TsSkinProvider::DrawDragFrame() {
  if (!shared_.drag.dc) return;
  const TRect r = DragFrameRect();
  // Five points close the rectangle, because the last point repeats the first.
  const POINT points[5] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
  Polyline(shared_.drag.dc->Get(), points, 5);
}

void TsSkinProvider::MoveDragFrame(POINT p) {
  // When sizing, the anchor is the first mouse position after the button press; when moving, the
  // anchor was already set in StartDragFrame.
  if (shared_.drag.noMoveYet) {
    shared_.drag.noMoveYet = false;
    if (!shared_.drag.moving) {
      shared_.drag.lastX = p.x;
      shared_.drag.lastY = p.y;
    }
  }
  if (!shared_.drag.active) return;
  DrawDragFrame();  // erases the frame at its old place
  if (shared_.drag.moving) {
    // Example: lastX 300 and p.x 310 give dx 10, so the whole frame moves 10 pixels right.
    const int dx = p.x - shared_.drag.lastX, dy = p.y - shared_.drag.lastY;
    shared_.drag.left += dx, shared_.drag.right += dx, shared_.drag.top += dy, shared_.drag.bottom += dy;
    shared_.drag.lastX = p.x;
    shared_.drag.lastY = p.y;
  } else {
    const int code = drag_hit_code_;
    const bool left = code == HTLEFT || code == HTTOPLEFT || code == HTBOTTOMLEFT;
    const bool right = code == HTRIGHT || code == HTTOPRIGHT || code == HTBOTTOMRIGHT;
    const bool top = code == HTTOP || code == HTTOPLEFT || code == HTTOPRIGHT;
    const bool bottom = code == HTBOTTOM || code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT;
    // The edge is the form's own edge plus the mouse's offset from the anchor, kept at least
    // minWidth from the other edge. Example: Left 100, anchor 102 and p.x 92 give 90. With right
    // at 400 and minWidth 200, a result of 348 is held at 200.
    if (left) shared_.drag.left = std::min<int>(p.x + form_->Left() - shared_.drag.lastX, shared_.drag.right - shared_.drag.minWidth);
    if (right) shared_.drag.right = std::max<int>(p.x + form_->Left() + form_->Width() - shared_.drag.lastX, shared_.drag.left + shared_.drag.minWidth);
    if (top) shared_.drag.top = std::min<int>(p.y + form_->Top() - shared_.drag.lastY, shared_.drag.bottom - shared_.drag.minHeight);
    if (bottom) shared_.drag.bottom = std::max<int>(p.y + form_->Top() + form_->Height() - shared_.drag.lastY, shared_.drag.top + shared_.drag.minHeight);
  }
  DrawDragFrame();
}

void TsSkinProvider::EndDragFrame() {
  // This must be read before the flag is cleared at the end.
  const bool moved = !shared_.drag.noMoveYet;
  if (shared_.drag.active) {
    DrawDragFrame();  // the last frame off the screen
    shared_.drag.active = false;
    shared_.drag.saved.reset();  // restored before the DC goes back
    shared_.drag.dc.reset();
  }
  shared_.drag.armed = false;
  drag_hit_code_ = 0;
  if (form_ && form_->HandleAllocated()) {
    if (GetCapture() == form_->Handle()) ReleaseCapture();
    // A move always puts the window where the frame is. A resize happens only if the mouse moved;
    // otherwise the window keeps its size.
    if (shared_.drag.moving)
      MoveWindow(form_->Handle(), shared_.drag.left, shared_.drag.top, form_->Width(), form_->Height(), TRUE);
    else if (moved)
      MoveWindow(form_->Handle(), shared_.drag.left, shared_.drag.top, shared_.drag.right - shared_.drag.left, shared_.drag.bottom - shared_.drag.top, TRUE);
  }
  shared_.drag.noMoveYet = false;
}

}  // namespace kw
