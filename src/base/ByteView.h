// The bounded reader of on-disk bytes every parser goes through (sys/ByteView.h), under the
// runtime's own name.
#pragma once

#include "sys/ByteView.h"

namespace kw {

using sys::ByteView;

}  // namespace kw
