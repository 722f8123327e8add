// What the skinned controls share besides their skin state: the skin commands every control
// answers alike (core's sSkinCommands), hints held off during a press, a look property that
// repaints when it changes, the bound label that follows its control, and small scope guards.
#pragma once

#include "gui/Control.h"
#include "gui/GdiHandle.h"
#include "gui/Messages.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinCommands.h"

namespace kw {

class TsBoundLabel;

// Sets a flag for as long as it lives.
class TStateGuard {
 public:
  explicit TStateGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TStateGuard() { flag_ = false; }
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;

 private:
  bool& flag_;
};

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

// SKC_HALTFADE and SKC_REBUILDCACHE for a control with a fade and a cache picture; true when
// handled whole.
template <class Control>
bool AnswerFadeAndCacheCmd(TMessage& message, Control* control) {
  switch (SkinCmdCode(message)) {
    case SKC_HALTFADE: FreeFadeTimer(control->FadeTimer); return true;
    case SKC_REBUILDCACHE: control->PrepareCache(); return false;
    default: return false;
  }
}

// SKC_SETEXTFLAG and SKC_QUERYREPAINT as a skinned container answers them; true when handled.
template <class Control>
bool AnswerContainerCmd(TMessage& message, TsCommonData* state, Control* control) {
  switch (SkinCmdCode(message)) {
    case SKC_SETEXTFLAG:
      CommonWndProc(message, state);
      if (state->ExtFlag) control->PrepareCache();
      return true;
    case SKC_QUERYREPAINT:
      AnswerInResult(message, state->BGChanged || state->Updating);
      return true;
    default: return false;
  }
}

// SKC_PARENTUPDATED for a control still waiting for its parent's picture: the wait is over and
// it repaints. False when it was not waiting.
bool EndUpdatingAndRepaint(TsCommonData* state, TControl* control);

// The control's bounds do not lie wholly inside its parent's client area.
bool PartlyOutsideParent(TControl* control);

// A bound label follows its control's moves, sizes, visibility, enabling and reading order.
void FollowWithBoundLabel(TsBoundLabel* boundLabel, TControl* control, const TMessage& message);

}  // namespace kw
