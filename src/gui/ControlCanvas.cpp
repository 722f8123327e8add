/*
 * Takes and gives back the DC a control's canvas uses outside painting; CreateHandle calls
 * FreeHandle first, so at most one such DC is held at a time.
 */
#include "gui/ControlCanvas.h"

#include "gui/WinControl.h"

namespace kw {

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::FreeHandle() {
  if (!own_dc_) return;
  if (CurrentHandle() == own_dc_) SetHandle(nullptr);
  ReleaseDC(dc_window_, own_dc_);
  own_dc_ = nullptr;
  dc_window_ = nullptr;
  HoldingOwnDC(false);
}

void TControlCanvas::CreateHandle() {
  FreeHandle();
  if (auto* windowed = dynamic_cast<TWinControl*>(control_)) {
    dc_window_ = windowed->Handle();
    own_dc_ = GetDCEx(dc_window_, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  } else if (TWinControl* parent = control_->Parent()) {
    dc_window_ = parent->Handle();
    own_dc_ = GetDCEx(dc_window_, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    // The negative origin makes canvas point (0,0) the control's top-left: for Left 10, Top 5,
    // drawing at (0,0) lands at parent (10,5).
    SetWindowOrgEx(own_dc_, -control_->Left(), -control_->Top(), nullptr);
    IntersectClipRect(own_dc_, 0, 0, control_->Width(), control_->Height());
  }
  if (!own_dc_) return;
  SetHandle(own_dc_);
  HoldingOwnDC(true);
}

}  // namespace kw
