// Program entry.
#include <windows.h>

#include "app/Startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // An exception that reaches this far ends the run without showing anything.
  try {
    return kw::RunProgram();
  } catch (...) {
    return 1;
  }
}
