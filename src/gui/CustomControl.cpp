#include "gui/CustomControl.h"

namespace kw {

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

void TCustomControl::Dispatch(TMessage& m) {
  if (m.Msg != WM_PAINT) return TWinControl::Dispatch(m);
  TStateScope painting(ControlState(), csCustomPaint);
  TWinControl::Dispatch(m);
}

void TCustomControl::PaintWindow(HDC dc) {
  canvas_.PaintOn(dc, [this] { Paint(); });
}

}  // namespace kw
