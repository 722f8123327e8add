#pragma once
// TCustomControl: a windowed control of the program's own that paints itself on a canvas.
#include "gui/ControlCanvas.h"
#include "gui/WinControl.h"

namespace kw {

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  TCanvas* Canvas() { return &canvas_; }

 protected:
  void Dispatch(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  // The canvas as a control's canvas, to bind it to a DC of the control's choosing.
  TControlCanvas* ControlCanvas() { return &canvas_; }
  // Draws the control on Canvas; the base paints nothing.
  virtual void Paint() {}

 private:
  TControlCanvas canvas_{this};
};

}  // namespace kw
