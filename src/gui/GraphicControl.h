#pragma once
// TGraphicControl: a control without a window. Its parent paints it (WM_PAINT performed with the
// parent's DC, origin moved to the control) and routes the mouse to it.
#include "gui/Control.h"
#include "gui/ControlCanvas.h"

namespace kw {

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  TCanvas* Canvas() { return &canvas_; }

 protected:
  void Dispatch(TMessage& message) override;
  // Draws the control on Canvas; the base paints nothing.
  virtual void Paint() {}
  void WMPaint(TMessage& message);

 private:
  TControlCanvas canvas_{this};
};

}  // namespace kw
