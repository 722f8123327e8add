// What the skinned controls share besides their skin state: the skin commands every control
// answers alike (core's sSkinCommands), hints held off during a press, a look property that
// repaints when it changes, and the bound label that follows its control.
#pragma once

#include "gui/Control.h"
#include "gui/Messages.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sSkinCommands.h"

namespace kw {

// Application.ShowHint turned off during a left press, and given back exactly once.
class THintSuspension {
 public:
  ~THintSuspension() { Restore(); }
  void Suspend();
  void Restore();
  bool Active() const { return active_; }

 private:
  bool active_ = false;
  bool saved_show_hint_ = true;  // the application's setting when the press began
};

// Stores a changed property of the look and has the control repainted from the skin.
template <class T>
void SetLookProperty(T& field, T value, TsCommonData* state) {
  if (field == value) return;
  field = value;
  state->Invalidate();
}

// SKC_PARENTUPDATED for a control still waiting for its parent's picture: the wait is over and
// it repaints. False when it was not waiting.
bool EndUpdatingAndRepaint(TsCommonData* state, TControl* control);

// The control's bounds do not lie wholly inside its parent's client area.
bool PartlyOutsideParent(TControl* control);

// A bound label follows its control's moves, sizes, visibility, enabling and reading order.
void FollowWithBoundLabel(TsBoundLabel* boundLabel, TControl* control, const TMessage& message);

}  // namespace kw
