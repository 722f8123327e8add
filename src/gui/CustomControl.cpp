/*
 * Paints a custom control: csCustomPaint is set for the whole WM_PAINT dispatch, and Paint runs on
 * the canvas bound to the paint DC.
 */
#include "gui/CustomControl.h"

namespace kw {

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

void TCustomControl::Dispatch(TMessage& message) {
  if (message.Msg != WM_PAINT) return TWinControl::Dispatch(message);
  TStateScope painting(ControlState(), csCustomPaint);
  TWinControl::Dispatch(message);
}

void TCustomControl::PaintWindow(HDC dc) {
  canvas_.PaintOn(dc, [this] { Paint(); });
}

}  // namespace kw
