#pragma once
// Saves what a window shows into a PNG-convertible BMP under the build folder, so a person
// can look at what the test saw.
#include <windows.h>

#include <string>

namespace kwtest {

// Writes the window's screen rectangle to KW_BINARY_DIR/screenshots/NAME.bmp; returns the path.
std::string SaveScreenshot(HWND wnd, const std::string& name);

// Runs the message loop for `ms` milliseconds: only for a test that checks that nothing happens
// during a time. Every other test waits for what it needs (PumpUntilIdle, RunUntil).
void PumpMessages(unsigned ms = 50);

// Runs the message loop until the thread has nothing left to do: no message or input queued,
// no window waiting for its paint, no timer due; what was painted is then on the screen. A
// timer that is not due yet is not waited for. Fails the test when the thread is still busy
// after `ms` milliseconds (a window that never stops asking for paints).
void PumpUntilIdle(unsigned ms = 10000);

}  // namespace kwtest
