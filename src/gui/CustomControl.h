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
  // Draws the control on Canvas; the base paints nothing.
  virtual void Paint() {}

 private:
  TControlCanvas canvas_{this};
};

}  // namespace kw
