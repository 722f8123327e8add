/*
 * Components belong to an owner that keeps them in creation order and frees them newest first.
 * Free runs BeforeDestruction before the destructor, so owned components go while the owner is
 * whole; the destructor repeats the steps and finds nothing left. FreeNotification links two
 * components both ways, so whichever ends first tells the other through Notification(opRemove).
 * LifeToken is a shared pointer the destructor nulls, which is how TWeakRef sees a destroyed
 * component.
 */
#include "gui/Component.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace kw {

void Free(TObject* object) {
  if (!object) return;
  // Called before delete, while the object's full type still exists, so overrides still run.
  if (auto* component = dynamic_cast<TComponent*>(object)) component->BeforeDestruction();
  delete object;
}

const std::shared_ptr<TComponent*>& TComponent::LifeToken() {
  // Made on first use, so components nobody watches allocate no token.
  if (!life_) life_ = std::make_shared<TComponent*>(this);
  return life_;
}

TComponent::TComponent(TComponent* owner) {
  if (!owner) return;
  // A component born into a loading owner loads with it, so EndLoading's walk reaches it.
  if (owner->IsLoading()) state_ = {csLoading, csReading};
  owner->components_.push_back(this);
  owner_ = owner;
}

TComponent::~TComponent() {
  // Nulled first, so a TWeakRef checked from any notification below already reads null.
  if (life_) *life_ = nullptr;
  Destroying();
  NotifyFreeNotifies();
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  const auto& list = owner_->components_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    // Names match case-insensitively byte by byte: "Button1" finds "BUTTON1".
    if (c->name_.size() == name.size() &&
        std::equal(name.begin(), name.end(), c->name_.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); }))
      return c;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // A component has one owner, so it leaves the old owner's list, with its opRemove, before
  // joining this one.
  if (component->owner_) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->owner_ != this) return;
  Notification(component, opRemove);
  std::erase(components_, component);
  component->owner_ = nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Each list holds a partner at most once, so repeated calls add nothing.
  if (std::find(free_notifies_.begin(), free_notifies_.end(), component) == free_notifies_.end())
    free_notifies_.push_back(component);
  if (std::find(component->free_notifies_.begin(), component->free_notifies_.end(), this) ==
      component->free_notifies_.end())
    component->free_notifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  std::erase(free_notifies_, component);
  std::erase(component->free_notifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // The owner passes every insertion and removal on to all it owns, newest first.
  for (size_t i = components_.size(); i-- > 0;) {
    // Rechecked because a notified component may remove others and shrink the list under the loop.
    if (i < components_.size()) components_[i]->Notification(component, operation);
  }
}

void TComponent::Destroying() {
  if (IsDestroying()) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::BeforeDestruction() {
  Destroying();
  NotifyFreeNotifies();
  DestroyComponents();
}

// Whoever asked to hear about this component's end hears it while the component is still whole.
void TComponent::NotifyFreeNotifies() {
  // Iterates a copy because Notification calls RemoveFreeNotification, which edits free_notifies_.
  for (TComponent* other : std::vector<TComponent*>(free_notifies_)) {
    std::erase(other->free_notifies_, this);
    other->Notification(this, opRemove);
  }
  free_notifies_.clear();
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    // Removed before freeing, so its opRemove goes out while it is whole and its destructor finds
    // no owner.
    TComponent* last = components_.back();
    RemoveComponent(last);
    Free(last);
  }
}

void TComponent::SetState(TComponentStateItem item, bool on) {
  if (on)
    state_.Include(item);
  else
    state_.Exclude(item);
}

void TComponent::BeginLoading() {
  state_.Include(csLoading).Include(csReading);
}

void TComponent::CollectForLoading(std::vector<TComponent*>& into) {
  into.push_back(this);
  for (TComponent* c : components_)
    if (c->IsLoading()) c->CollectForLoading(into);
}

void TComponent::EndLoading() {
  std::vector<TComponent*> loading;
  CollectForLoading(loading);
  for (TComponent* c : loading) c->state_.Exclude(csReading);
  // Loaded may free components, so each is reached through a weak reference and skipped once gone.
  std::vector<TWeakRef<TComponent>> refs(loading.begin(), loading.end());
  for (auto& ref : refs)
    if (TComponent* c = ref.Get()) c->Loaded();
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

}  // namespace kw
