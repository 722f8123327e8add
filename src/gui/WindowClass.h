#pragma once
// Window classes of the layer's controls. Each control class registers a class of its own whose
// window procedure is the layer's, so the control sees every message from the window's first on.
// A control over a standard window (BUTTON, EDIT, SysListView32 ...) superclasses it: the class
// copies the standard one and the standard procedure becomes the control's default handler.
#include <windows.h>

#include <string>

namespace kw {

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  HMENU Menu = nullptr;  // the child id of a child window, the menu of a top-level one
  void* Param = nullptr;
  WNDCLASSEXA WindowClass{};  // style, cursor, background ... of the class to register
  std::string WinClassName;   // the class registered for the control
  std::string BaseClassName;  // the standard class it superclasses; empty for none
};

// Copies the standard class `baseClass` into params: its class settings and procedure.
void CreateSubClass(TCreateParams& params, const char* baseClass);

// Registers params.WinClassName (once per name) with `wndProc` as its procedure; returns the
// procedure unhandled messages go to: the superclassed standard procedure, else DefWindowProcA.
// A name already taken by a class over another base gets the base's name appended.
WNDPROC RegisterControlClass(TCreateParams& params, WNDPROC wndProc);

// Makes the common controls' classes available (once).
void InitCommonControlClasses();

}  // namespace kw
