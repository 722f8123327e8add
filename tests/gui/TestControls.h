#pragma once
// Small controls the GUI tests build their forms from: a wrapper over a standard window class,
// a painted windowed control and a painted graphic control, each keeping a log of what reached it.
#include <string>
#include <vector>

#include "gui/CustomControl.h"
#include "gui/GraphicControl.h"
#include "gui/Application.h"
#include "gui/WinControl.h"

namespace kwtest {

using MessageLog = std::vector<UINT>;

// A control over a standard window class (BUTTON, EDIT, SysListView32 ...).
class StandardControl : public kw::TWinControl {
 public:
  StandardControl(kw::TComponent* owner, const char* baseClass, DWORD style = 0)
      : kw::TWinControl(owner), base_class_(baseClass), style_(style) {}
  MessageLog received;  // every message WndProc saw, in order

 protected:
  void CreateParams(kw::TCreateParams& params) override;
  void WndProc(kw::TMessage& message) override;

 private:
  const char* base_class_;
  DWORD style_;
};

// A windowed control that fills itself with its colour and frames itself.
class PaintedBox : public kw::TCustomControl {
 public:
  using kw::TCustomControl::TCustomControl;
  int paints = 0;

 protected:
  void Paint() override;
};

// A graphic control that draws a filled ellipse in its colour.
class Dot : public kw::TGraphicControl {
 public:
  using kw::TGraphicControl::TGraphicControl;
  MessageLog received;

 protected:
  void WndProc(kw::TMessage& message) override;
  void Paint() override;
};

// Keeps only the messages of `log` that are in `wanted`.
MessageLog Only(const MessageLog& log, std::initializer_list<UINT> wanted);

}  // namespace kwtest

namespace kwtest {

// Runs the application's message loop until `done` holds or `ms` milliseconds passed; returns done().
template <class F>
bool PumpUntil(F&& done, unsigned ms = 2000) {
  const DWORD end = GetTickCount() + ms;
  while (!done()) {
    if (static_cast<int>(end - GetTickCount()) <= 0) return false;
    kw::Application->ProcessMessages();
    Sleep(5);
  }
  return true;
}

}  // namespace kwtest
