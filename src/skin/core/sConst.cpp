#include "skin/core/sConst.h"

#include "sys/SystemScheme.h"

namespace kw {

TColor TransparentColor = clNoColor;
const TsCacheSource EmptyCacheSource{};
int HScrollArrowWidth = 16;

void InitSkinConst() {
  TransparentColor = clNoColor;
  HScrollArrowWidth = sys::HScrollArrowWidth();
}

}  // namespace kw
