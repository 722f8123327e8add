/*
 * A windowless control paints when its parent passes WM_PAINT with a DC in WParam, running Paint
 * on its canvas bound to that DC.
 */
#include "gui/GraphicControl.h"

namespace kw {

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

void TGraphicControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: return WMPaint(message);
    default: return TControl::Dispatch(message);
  }
}

void TGraphicControl::WMPaint(TMessage& message) {
  // Nothing is painted without a DC or while the control is being destroyed.
  if (!message.WParam || IsDestroying()) return;
  canvas_.PaintOn(reinterpret_cast<HDC>(message.WParam), [this] { Paint(); });
}

}  // namespace kw
