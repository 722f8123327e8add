#include "skin/core/sConst.h"

namespace kw {

TColor TransparentColor = clNoColor;
const TsCacheSource EmptyCacheSource{};
int HScrollArrowWidth = 16;

void InitSkinConst() {
  TransparentColor = clNoColor;
#if defined(_WIN32)
  HScrollArrowWidth = GetSystemMetrics(SM_CXHSCROLL);
#endif
}

}  // namespace kw
