#pragma once
// Hidden windows whose messages go to a method: the application window, timers and other
// components that need a window but are no control.
#include <windows.h>

#include "gui/Messages.h"

namespace kw {

// Creates a hidden top-level window; every message goes to `method`, whose Result is returned.
// Messages the method leaves with Result untouched still get no default handling: call
// DefWindowProcA in the method where that matters.
HWND AllocateHWnd(const TWndMethod& method, const char* caption = "", DWORD style = WS_POPUP);
void DeallocateHWnd(HWND wnd);

}  // namespace kw
