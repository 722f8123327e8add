// The "debug.log" path in the program's folder. A copy left by an earlier run is deleted at
// start-up; the window saves the log there when the box that ends a recovery cannot list every
// error line, unless the folder lies on a drive being recovered from.
#pragma once

#include <string>

namespace kw {

// Builds the path and deletes an existing file of that name. The program entry calls it once,
// before the engine is used.
void InitDebugLog();
// Clears the path.
void DoneDebugLog();
std::string DebugLogPath();

}  // namespace kw
