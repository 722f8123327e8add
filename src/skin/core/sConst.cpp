/*
 * Defines the empty cache source and forwards the system's scroll-arrow width.
 */
#include "skin/core/sConst.h"

#include "sys/SystemScheme.h"

namespace kw {

const TsCacheSource EmptyCacheSource{};

int HScrollArrowWidth() { return sys::HScrollArrowWidth(); }

}  // namespace kw
