/*
 * Helpers for skinned controls: turning the application's hint display off and back on, ending a
 * wait for the parent's picture, testing whether a control lies partly outside its parent, and
 * keeping a bound label in step with its control.
 */
#include "skin/controls/sControlShared.h"

#include "gui/Application.h"
#include "gui/ControlTypes.h"
#include "skin/controls/sLabel.h"
#include "skin/core/sVclUtils.h"

namespace kw {

void THintSuspension::Suspend() {
  TApplication* app = Application;
  // A second Suspend does nothing, so the saved setting cannot be overwritten.
  if (!app || active_) return;
  saved_show_hint_ = app->ShowHint();
  app->SetShowHint(false);
  active_ = true;
}

void THintSuspension::Restore() {
  if (!active_) return;
  // Cleared first, so the setting is given back only once, including from the destructor.
  active_ = false;
  if (TApplication* app = Application) app->SetShowHint(saved_show_hint_);
}

bool EndUpdatingAndRepaint(TsCommonData* state, TControl* control) {
  if (!state->Updating) return false;
  state->Updating = false;
  control->Repaint();
  return true;
}

bool PartlyOutsideParent(TControl* control) {
  TWinControl* parent = control->Parent();
  if (!parent) return false;
  return !RectInRect(parent->ClientRect(), control->BoundsRect());
}

void FollowWithBoundLabel(TsBoundLabel* boundLabel, TControl* control, const TMessage& message) {
  TsEditLabel* label = boundLabel ? boundLabel->Label() : nullptr;
  if (!label) return;
  switch (message.Msg) {
    case WM_MOVE:
    case WM_SIZE:
    // Moves and sizes only realign the label.
    case WM_WINDOWPOSCHANGED: break;
    case CM_VISIBLECHANGED: label->SetVisible(control->Visible()); break;
    case CM_ENABLEDCHANGED: label->SetEnabled(control->Enabled()); break;
    case CM_BIDIMODECHANGED: label->SetBiDiMode(control->BiDiMode()); break;
    // Other messages leave the label untouched.
    default: return;
  }
  boundLabel->AlignLabel();
}

}  // namespace kw
