#pragma once
// TComponent: ownership by an Owner that frees what it owns, names, Tag, the component state,
// the loading pass that stands in for a form resource, insert/remove notifications, message
// dispatch by number, and weak references that see a destroyed component.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Object.h"
#include "gui/Messages.h"
#include "base/Set.h"

namespace kw {

enum class TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning, csUpdating };
using TComponentState = TSet<TComponentStateItem>;
using enum TComponentStateItem;

enum class TOperation { opInsert, opRemove };
using enum TOperation;

class TComponent : public TPersistent {
 public:
  // The owner frees the component; a component created while its owner is loading starts loading.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  // Run after the whole constructor chain (by Create<T>) and before the destructors (by Free).
  virtual void AfterConstruction() {}
  virtual void BeforeDestruction();

  // Message dispatch by number: a class overrides Dispatch with a switch over the messages it
  // answers and hands every other one to its base class's Dispatch; the end of the chain is
  // DefaultHandler.
  virtual void Dispatch(TMessage& message) { DefaultHandler(message); }
  virtual void DefaultHandler(TMessage& message) {}

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  int ComponentIndex() const;
  TComponent* FindComponent(const std::string& name) const;

  TComponentState ComponentState() const { return state_; }
  bool IsLoading() const { return state_.Contains(csLoading); }
  bool IsDestroying() const { return state_.Contains(csDestroying); }

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Marks this component and all it owns as being destroyed.
  void Destroying();

  // The loading pass of a form built in code: BeginLoading sets csLoading and csReading; the
  // components created meanwhile load with it; EndLoading clears csReading and calls Loaded on
  // this component and then on every owned one in creation order.
  void BeginLoading();
  void EndLoading();

  // A token that lives as long as the component; TWeakRef watches it.
  const std::shared_ptr<TComponent*>& LifeToken();

  // Told about every component inserted into or removed from the owner, and about the end of
  // a component this one asked FreeNotification of.
  virtual void Notification(TComponent* component, TOperation operation);

 protected:
  // Called after all properties are set; the base ends the loading state.
  virtual void Loaded();
  void SetState(TComponentStateItem item, bool on);
  // Frees every owned component, newest first.
  void DestroyComponents();

 private:
  void CollectForLoading(std::vector<TComponent*>& into);
  void NotifyFreeNotifies();

  TComponent* owner_ = nullptr;
  std::string name_;
  std::intptr_t tag_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> free_notifies_;
  std::shared_ptr<TComponent*> life_;
};

// Frees an object the way the class library does: a component's BeforeDestruction (its owned
// components go first, while it is still whole), then the destructor.
void Free(TObject* object);
template <class T>
void FreeAndNil(T*& object) {
  T* doomed = std::exchange(object, nullptr);
  Free(doomed);
}
struct TObjectDeleter {
  void operator()(TObject* object) const { Free(object); }
};
template <class T>
using TOwned = std::unique_ptr<T, TObjectDeleter>;

// A reference that turns null when its component is destroyed ("is the control gone after
// Click?").
template <class T>
class TWeakRef {
 public:
  TWeakRef() = default;
  TWeakRef(T* component) : token_(component ? component->LifeToken() : nullptr) {}
  T* Get() const {
    auto token = token_.lock();
    return token && *token ? static_cast<T*>(*token) : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }

 private:
  std::weak_ptr<TComponent*> token_;
};

// Creates a component that its owner frees: the constructor, then the insert notification to
// the owner's components (now that the object is whole), then AfterConstruction.
template <class T, class... A>
T* Create(TComponent* owner, A&&... args) {
  TOwned<T> made(new T(owner, std::forward<A>(args)...));
  if (owner) owner->Notification(made.get(), opInsert);
  made->AfterConstruction();
  return owner ? made.release() : throw std::logic_error("Create needs an owner; use CreateOwned");
}

// Creates an object nobody owns; the returned handle frees it.
template <class T, class... A>
TOwned<T> CreateOwned(A&&... args) {
  TOwned<T> made(new T(std::forward<A>(args)...));
  if constexpr (std::is_base_of_v<TComponent, T>) made->AfterConstruction();
  return made;
}

}  // namespace kw
