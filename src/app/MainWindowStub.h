#pragma once
// A bare main window that stands until the wizard window exists.
#include <windows.h>

namespace kw {

inline constexpr const char* kMainCaption = "Kestrowin 2.5 [FAT Only]";

// Registers the class once and creates the (hidden) main window.
HWND CreateMainWindowStub(HINSTANCE instance);

}  // namespace kw
