/*
 * Links actions to their list and routes their commands. SetActionList keeps the list's actions_
 * vector and the free-notification link in step. Execute and Update offer the action to the list's
 * OnExecute/OnUpdate handler first and fall back to the base class. Each property setter calls
 * Change only when the value really differs. A checked action with a GroupIndex above 0 unchecks
 * the other checked actions of its group in the same list.
 */
#include "gui/ActnList.h"

#include <algorithm>

#include "gui/ImgList.h"

namespace kw {

// ---- TContainedAction --------------------------------------------------------------------------

TContainedAction::~TContainedAction() { SetActionList(nullptr); }

void TContainedAction::SetActionList(TCustomActionList* list) {
  // Setting the current list again returns here, so an action is never pushed twice into actions_.
  if (action_list_ == list) return;
  if (action_list_) {
    // The old list drops the action before the new one takes it, so an action sits in at most one
    // list's vector.
    std::erase(action_list_->actions_, this);
    action_list_->RemoveFreeNotification(this);
  }
  action_list_ = list;
  if (action_list_) {
    action_list_->actions_.push_back(this);
    action_list_->FreeNotification(this);
  }
}

int TContainedAction::Index() const { return action_list_ ? action_list_->IndexOf(this) : -1; }

void TContainedAction::SetCategory(const std::string& category) {
  if (category_ == category) return;
  category_ = category;
  Change();
}

bool TContainedAction::Execute() {
  if (action_list_ && action_list_->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

bool TContainedAction::Update() {
  if (action_list_ && action_list_->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

// ---- TCustomAction -----------------------------------------------------------------------------

void TCustomAction::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  Change();
}

void TCustomAction::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  // Group peers are unchecked before this action's Change fires, so listeners see the group
  // already settled.
  if (checked_ && group_index_ > 0) UncheckGroup();
  Change();
}

void TCustomAction::UncheckGroup() {
  if (!ActionList()) return;
  for (int i = 0; i < ActionList()->ActionCount(); ++i) {
    auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
    // Peers are changed directly rather than through SetChecked, so UncheckGroup does not recurse;
    // each peer still reports its own Change.
    if (other && other != this && other->group_index_ == group_index_ && other->checked_) {
      other->checked_ = false;
      other->Change();
    }
  }
}

void TCustomAction::SetGroupIndex(int index) {
  if (group_index_ == index) return;
  group_index_ = index;
  if (checked_ && group_index_ > 0) UncheckGroup();
  Change();
}

void TCustomAction::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Change();
}

void TCustomAction::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Change();
}

void TCustomAction::SetHint(const std::string& hint) {
  if (hint_ == hint) return;
  hint_ = hint;
  Change();
}

void TCustomAction::SetImageIndex(int index) {
  if (image_index_ == index) return;
  image_index_ = index;
  Change();
}

void TCustomAction::SetShortCut(TShortCut shortcut) {
  if (shortcut_ == shortcut) return;
  shortcut_ = shortcut;
  Change();
}

bool TCustomAction::Execute() {
  // Update runs first so an OnUpdate handler can disable the action before the enabled check.
  Update();
  if (!enabled_) return false;
  // A checked radio action stays checked when chosen again.
  if (auto_check_ && !(checked_ && group_index_ > 0)) SetChecked(!checked_);
  return TContainedAction::Execute();
}

// ---- TCustomActionList -------------------------------------------------------------------------

TCustomActionList::~TCustomActionList() {
  // Iterates a copy because each SetActionList(nullptr) erases that action from actions_.
  for (TContainedAction* action : std::vector<TContainedAction*>(actions_)) action->SetActionList(nullptr);
}

int TCustomActionList::IndexOf(const TContainedAction* action) const {
  const auto it = std::find(actions_.begin(), actions_.end(), action);
  return it == actions_.end() ? -1 : static_cast<int>(it - actions_.begin());
}

void TCustomActionList::SetImages(TCustomImageList* images) {
  if (images_ == images) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
}

bool TCustomActionList::ExecuteAction(TBasicAction* action) {
  bool handled = false;
  if (OnExecute) OnExecute(action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action) {
  bool handled = false;
  if (OnUpdate) OnUpdate(action, handled);
  return handled;
}

void TCustomActionList::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Clearing images_ when the image list is freed keeps the list from pointing at a destroyed
  // component.
  if (operation == opRemove && component == images_) images_ = nullptr;
}

}  // namespace kw
