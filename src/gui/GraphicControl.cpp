#include "gui/GraphicControl.h"

namespace kw {

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

void TGraphicControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT: return WMPaint(m);
    default: return TControl::Dispatch(m);
  }
}

void TGraphicControl::WMPaint(TMessage& m) {
  if (!m.WParam || IsDestroying()) return;
  canvas_.PaintOn(reinterpret_cast<HDC>(m.WParam), [this] { Paint(); });
}

}  // namespace kw
