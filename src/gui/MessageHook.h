#pragma once
// Message hooks that may come and go in any order: on a control's WindowProc, or on the window
// procedure of any window (the layer's own or a foreign one: a list view's header, the MDI
// client, a tooltip, a popup menu, a standard dialog).
//
// A hook handler sees each message first and passes it on with CallPrevious. A hook removed
// while another sits above it stays in the chain as a pass-through that forwards, and is dropped
// once nothing above it refers to it any more; so removing hooks out of order never leaves a
// dangling procedure behind. The procedure a hook passes on to is kept by the hook (and, for a
// window, in a table of the layer's own), never in the window's user data.
#include <windows.h>

#include <memory>
#include <vector>

#include "gui/Messages.h"

namespace kw {

class TControl;
struct THookLink;

// The replaceable procedure of one control or one subclassed window, and the hooks on it.
struct THookPoint {
  explicit THookPoint(TWndMethod* proc) : proc(proc) {}
  THookPoint(const THookPoint&) = delete;
  THookPoint& operator=(const THookPoint&) = delete;
  ~THookPoint();  // the hooks still on it turn into no-ops

  TWndMethod* proc;
  std::vector<std::shared_ptr<THookLink>> links;
};

class TMessageHook {
 public:
  TMessageHook() = default;
  TMessageHook(const TMessageHook&) = delete;
  TMessageHook& operator=(const TMessageHook&) = delete;
  ~TMessageHook() { Remove(); }

  // Hooks a control's WindowProc: `handler` sees every message the control gets, its window's
  // first messages included when the hook comes before the window.
  void Hook(TControl* control, TWndMethod handler);
  // Subclasses any window: `handler` sees every message the window's procedure gets.
  void Subclass(HWND wnd, TWndMethod handler);
  // Takes the hook off (or leaves a pass-through where another hook sits above it).
  void Remove();
  // Whether the hook is on a control or a window that still exists.
  bool Installed() const;
  // The subclassed window, or nullptr.
  HWND Window() const;

  // Passes a message on to the procedure below this hook.
  void CallPrevious(TMessage& message) const;
  LRESULT CallPrevious(UINT msg, WPARAM wparam, LPARAM lparam) const;

 private:
  std::shared_ptr<THookLink> link_;
};

// How many windows the layer has subclassed now (for tests: a removed subclass leaves none).
int SubclassedWindowCount();

}  // namespace kw
