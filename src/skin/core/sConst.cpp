#include "skin/core/sConst.h"

namespace kw {

const TsCacheSource EmptyCacheSource{};

int HScrollArrowWidth() {
#if defined(_WIN32)
  return GetSystemMetrics(SM_CXHSCROLL);
#else
  return 16;
#endif
}

}  // namespace kw
