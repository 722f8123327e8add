#pragma once
// The canvas of a control. While the control paints, it is bound to the paint DC; asked for a
// DC at any other time, it takes the control's window DC (a graphic control's parent's, moved
// to the control's origin and clipped to it) until FreeHandle or the next paint.
#include "gui/Canvas.h"

namespace kw {

class TControl;

class TControlCanvas : public TCanvas {
 public:
  explicit TControlCanvas(TControl* control) : control_(control) {}
  ~TControlCanvas() override;
  TControl* Control() const { return control_; }
  // Gives back a DC the canvas took for itself.
  void FreeHandle();

  // Binds the canvas to a paint DC while `paint` runs, and lets go of it afterwards.
  template <class F>
  void PaintOn(HDC dc, F&& paint) {
    struct Binding {
      TControlCanvas& canvas;
      Binding(TControlCanvas& c, HDC dc) : canvas(c) {
        canvas.Lock();
        canvas.FreeHandle();
        canvas.SetHandle(dc);
      }
      ~Binding() {
        canvas.SetHandle(nullptr);
        canvas.Unlock();
      }
    } binding(*this, dc);
    paint();
  }

 protected:
  void CreateHandle() override;
  void FreeOwnDC() override { FreeHandle(); }

 private:
  TControl* control_;
  HWND dc_window_ = nullptr;
  HDC own_dc_ = nullptr;
};

}  // namespace kw
