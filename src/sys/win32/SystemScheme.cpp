/*
 * Passes system colour and horizontal scroll-arrow width queries straight to Win32.
 */
#include "sys/SystemScheme.h"

#include <windows.h>

namespace kw::sys {

std::uint32_t SystemColorRGB(int index) { return GetSysColor(index); }

int HScrollArrowWidth() { return GetSystemMetrics(SM_CXHSCROLL); }

}  // namespace kw::sys
