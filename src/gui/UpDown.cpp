/*
 * Wraps the common up-down control so that its settings live in fields and reach the window
 * whenever one exists. Range and increment are sent to a live window at once. The style bits
 * (alignment, arrow keys, thousands, wrap, orientation) are read only in CreateParams, so they
 * take effect when the window is made. CreateWnd replays the buddy, range, acceleration and
 * position, in that order, onto each new window. A user's change arrives twice: first as a
 * reflected UDN_DELTAPOS notification, which asks CanChange and may veto it, then as a scroll
 * message, which stores the new position and fires Click. last_position_ is shared by SetPosition,
 * CreateWnd and CNScroll, so a change made in code never counts as a click.
 */
#include "gui/UpDown.h"

#include <algorithm>

namespace kw {

// Clicks are reported only through Click(TUDBtnType) from CNScroll, so the generic click and
// double-click handling is switched off. The default 17x25 is taller than wide, which matches the
// vertical default orientation.
TCustomUpDown::TCustomUpDown(TComponent* owner) : TWinControl(owner) {
  ControlStyle().Exclude(csDoubleClicks);
  ControlStyle().Exclude(csClickEvents);
  SetBounds(0, 0, 17, 25);
}

// Undoes the FreeNotification registration that SetAssociate made, and detaches the buddy if the
// window still exists.
TCustomUpDown::~TCustomUpDown() { SetAssociate(nullptr); }

void TCustomUpDown::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, UPDOWN_CLASSA);
  // Always set: the control writes its position into the buddy as text and reads it back from
  // there. CNScroll depends on this.
  params.Style |= UDS_SETBUDDYINT;
  if (align_button_ == udRight) params.Style |= UDS_ALIGNRIGHT;
  if (align_button_ == udLeft) params.Style |= UDS_ALIGNLEFT;
  if (orientation_ == udHorizontal) params.Style |= UDS_HORZ;
  if (arrow_keys_) params.Style |= UDS_ARROWKEYS;
  // Thousands on means the flag is left off, so the buddy shows separators.
  if (!thousands_) params.Style |= UDS_NOTHOUSANDS;
  if (wrap_) params.Style |= UDS_WRAP;
}

// Order matters: the base class makes the window, then buddy, range, acceleration and position
// follow. last_position_ is synced so the first user step is compared against the position just
// set.
void TCustomUpDown::CreateWnd() {
  TWinControl::CreateWnd();
  // The buddy first: setting the position then writes it into the buddy.
  if (associate_) SendMessageA(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(associate_->Handle()), 0);
  ApplyRange();
  // A single acceleration step that applies from zero seconds, so every step moves by increment_.
  // For example, Increment 5 moves 0, 5, 10.
  UDACCEL accel{0, static_cast<UINT>(increment_)};
  SendMessageA(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  SendMessageA(Handle(), UDM_SETPOS32, 0, position_);
  last_position_ = position_;
}

void TCustomUpDown::ApplyRange() {
  // Without a window only the fields change, and CreateWnd sends them later. Min and max go to the
  // control exactly as given, even when min_ is above max_.
  if (HandleAllocated()) SendMessageA(Handle(), UDM_SETRANGE32, min_, max_);
}

void TCustomUpDown::SetMin(int value) {
  if (min_ == value) return;
  min_ = value;
  ApplyRange();
}

void TCustomUpDown::SetMax(int value) {
  if (max_ == value) return;
  max_ = value;
  ApplyRange();
}

int TCustomUpDown::Position() {
  if (HandleAllocated()) {
    BOOL error = FALSE;
    // The control sets error when it cannot produce a position; the cached position_ is then kept.
    const int pos = static_cast<int>(SendMessageA(Handle(), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
    if (!error) position_ = pos;
  }
  return position_;
}

void TCustomUpDown::SetPosition(int value) {
  // The bounds are ordered before clamping because std::clamp needs low <= high, so a reversed
  // range still works. For example, Min 10, Max 0 and a value of 15 give 10.
  position_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  // Updated so the next scroll message does not take this change in code for a user's click.
  last_position_ = position_;
  if (HandleAllocated()) SendMessageA(Handle(), UDM_SETPOS32, 0, position_);
}

void TCustomUpDown::SetIncrement(int value) {
  if (increment_ == value) return;
  increment_ = value;
  if (!HandleAllocated()) return;
  UDACCEL accel{0, static_cast<UINT>(value)};
  SendMessageA(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
}

void TCustomUpDown::SetOrientation(TUDOrientation orientation) {
  if (orientation_ == orientation) return;
  orientation_ = orientation;
  // Swaps width and height when the new orientation disagrees with the current shape. For example,
  // a 17x25 control turned horizontal: true != (17 > 25) is true, so it becomes 25x17.
  if ((orientation == udHorizontal) != (Width() > Height())) SetBounds(Left(), Top(), Height(), Width());
  // UDS_HORZ is read only in CreateParams, so the window must be made again.
  RecreateWnd();
}

void TCustomUpDown::SetAlignButton(TUDAlignButton align) { SetWindowParam(align_button_, align); }

// The free notification lets Notification clear associate_ if the associate is freed first. A zero
// buddy detaches the window from any previous one.
void TCustomUpDown::SetAssociate(TWinControl* control) {
  if (associate_ == control) return;
  if (associate_) associate_->RemoveFreeNotification(this);
  associate_ = control;
  if (associate_) associate_->FreeNotification(this);
  if (HandleAllocated())
    SendMessageA(Handle(), UDM_SETBUDDY, associate_ ? reinterpret_cast<WPARAM>(associate_->Handle()) : 0, 0);
}

void TCustomUpDown::SetArrowKeys(bool value) { SetWindowParam(arrow_keys_, value); }

void TCustomUpDown::SetThousands(bool value) { SetWindowParam(thousands_, value); }

void TCustomUpDown::SetWrap(bool value) { SetWindowParam(wrap_, value); }

void TCustomUpDown::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // The pointer is only cleared here; no buddy message goes to the window.
  if (operation == opRemove && component == associate_) associate_ = nullptr;
}

bool TCustomUpDown::CanChange(int newValue, TUpDownDirection direction) {
  bool allow = true;
  // OnChanging is asked first. OnChangingEx is asked only while the change is still allowed, so
  // either one can veto.
  if (OnChanging) OnChanging(this, allow);
  if (allow && OnChangingEx) OnChangingEx(this, allow, newValue, direction);
  return allow;
}

void TCustomUpDown::Click(TUDBtnType button) { Fire(OnClick, this, button); }

void TCustomUpDown::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: return CNNotify(message);
    case CN_HSCROLL:
    case CN_VSCROLL: return CNScroll(message);
    default: return TWinControl::Dispatch(message);
  }
}

void TCustomUpDown::CNNotify(TMessage& message) {
  // UDN_DELTAPOS comes before the position moves. Every other notification gets the default
  // handling.
  if (NotifyHeader(message)->code != UDN_DELTAPOS) return TWinControl::Dispatch(message);
  auto* delta = message.LParamAs<NMUPDOWN>();
  // iPos + iDelta is the proposed value. For example, iPos 4 and iDelta 1 give newValue 5 with
  // updUp; a zero delta gives updNone.
  const TUpDownDirection direction = delta->iDelta > 0 ? updUp : delta->iDelta < 0 ? updDown : updNone;
  // A nonzero result for UDN_DELTAPOS makes the control discard the change.
  message.Result = CanChange(delta->iPos + delta->iDelta, direction) ? FALSE : TRUE;
}

// The position moved (the control tells its parent with a scroll message).
void TCustomUpDown::CNScroll(TMessage& message) {
  // Only the final thumb position counts; SB_ENDSCROLL and the other codes are ignored.
  if (LOWORD(message.WParam) != SB_THUMBPOSITION) return;
  // The message carries the new position. Without a buddy the control reports none when asked
  // (UDS_SETBUDDYINT makes it read the buddy first), so this value stands unless it can.
  position_ = static_cast<short>(HIWORD(message.WParam));
  // Position() replaces position_ with the control's own value whenever it can read one.
  const int position = Position();
  // Nothing fires when the position did not move, for example after SetPosition has already
  // recorded it.
  if (position == last_position_) return;
  // The direction comes from comparing against the last known position. For example, last 5 and
  // now 6 give btNext.
  const TUDBtnType button = position > last_position_ ? btNext : btPrev;
  last_position_ = position;
  Click(button);
}

}  // namespace kw
