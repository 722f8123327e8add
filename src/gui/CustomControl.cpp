#include "gui/CustomControl.h"

namespace kw {

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

void TCustomControl::Dispatch(TMessage& m) {
  if (m.Msg != WM_PAINT) return TWinControl::Dispatch(m);
  ControlState().Include(csCustomPaint);
  TWinControl::Dispatch(m);
  ControlState().Exclude(csCustomPaint);
}

void TCustomControl::PaintWindow(HDC dc) {
  canvas_.PaintOn(dc, [this] { Paint(); });
}

}  // namespace kw
