#include "gui/Graphic.h"

namespace kw {

void TGraphic::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Changed();
}

void TGraphic::Changed() { Fire(OnChange, this); }

}  // namespace kw
