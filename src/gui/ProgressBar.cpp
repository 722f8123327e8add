/*
 * Wraps the common progress-bar control. Range, position, step, smoothness and orientation are
 * kept in fields, so they can be set before the window exists, and CreateWnd sends them to the new
 * window. Each setter writes its field and, when a handle exists, sends the matching message at
 * once. Smooth and orientation are window styles, so CreateParams turns them into style bits.
 */
#include "gui/ProgressBar.h"

#include <algorithm>

namespace kw {

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  ControlStyle().Exclude(csClickEvents);
  // The bar starts 150 by 16 pixels.
  SetBounds(0, 0, 150, 16);
}

void TProgressBar::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, PROGRESS_CLASSA);
  if (smooth_) params.Style |= PBS_SMOOTH;
  if (orientation_ == pbVertical) params.Style |= PBS_VERTICAL;
}

void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  // The range is sent before the position, so PBM_SETPOS is applied against this bar's own
  // Min..Max rather than the control's default range.
  ApplyRange();
  SendMessageA(Handle(), PBM_SETSTEP, static_cast<WPARAM>(step_), 0);
  SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::ApplyRange() {
  if (HandleAllocated()) SendMessageA(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

void TProgressBar::SetMin(int value) {
  if (min_ == value) return;
  min_ = value;
  ApplyRange();
}

void TProgressBar::SetMax(int value) {
  if (max_ == value) return;
  max_ = value;
  ApplyRange();
}

int TProgressBar::Position() {
  // PBM_STEPIT moves the position inside the window, so the cached value is refreshed from it
  // whenever a handle exists.
  if (HandleAllocated()) position_ = static_cast<int>(SendMessageA(Handle(), PBM_GETPOS, 0, 0));
  return position_;
}

void TProgressBar::SetPosition(int value) {
  // The bounds are ordered before clamping, so a range set backwards still works. For example,
  // with Min 100 and Max 0, a value of 150 clamps to 100 instead of passing std::clamp a low above
  // its high.
  position_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
  if (HandleAllocated()) SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetStep(int value) {
  step_ = value;
  if (HandleAllocated()) SendMessageA(Handle(), PBM_SETSTEP, static_cast<WPARAM>(value), 0);
}

// With a window, the control advances itself by its step. Without one, the cached position moves
// by step_ and is clamped by SetPosition.
void TProgressBar::StepIt() {
  if (HandleAllocated())
    SendMessageA(Handle(), PBM_STEPIT, 0, 0);
  else
    SetPosition(position_ + step_);
}

void TProgressBar::SetSmooth(bool value) { SetWindowParam(smooth_, value); }

void TProgressBar::SetOrientation(TProgressBarOrientation orientation) { SetWindowParam(orientation_, orientation); }

}  // namespace kw
