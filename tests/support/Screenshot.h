#pragma once
// Saves what a window shows into a PNG-convertible BMP under the build folder, so a person
// can look at what the test saw.
#include <windows.h>

#include <string>

namespace kwtest {

// Writes the window's screen rectangle to KW_BINARY_DIR/screenshots/NAME.bmp; returns the path.
std::string SaveScreenshot(HWND wnd, const std::string& name);

// Runs the message loop until the queue is empty, at most `ms` milliseconds.
void PumpMessages(unsigned ms = 50);

}  // namespace kwtest
