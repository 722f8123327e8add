// TCollection: an owned, ordered list of items of one class; each TCollectionItem knows its
// collection and its index. A collection may have an owner (the object that publishes it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Object.h"

namespace kw {

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  TCollectionItem() = default;
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  int Index() const;
  void SetIndex(int index);
  int ID() const { return id_; }
  virtual std::string GetDisplayName() const;

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TPersistent {
 public:
  using ItemFactory = std::function<std::unique_ptr<TCollectionItem>()>;

  // makeItem creates one item of the collection's class (Add, Insert and Assign use it).
  explicit TCollection(ItemFactory makeItem, TPersistent* owner = nullptr);
  ~TCollection() override;

  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const;  // EListError out of range
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  TPersistent* Owner() const { return owner_; }

  void BeginUpdate();
  void EndUpdate();

  // Copies a collection item by item (each new item's Assign gets the source item).
  void Assign(const TPersistent& source) override;

 protected:
  // Called after a change while no update is pending; item is nullptr for a change of the
  // whole list.
  virtual void Update(TCollectionItem* item) {}
  void Changed();

 private:
  friend class TCollectionItem;
  void MoveItem(TCollectionItem* item, int index);

  ItemFactory make_item_;
  TPersistent* owner_;
  std::vector<std::unique_ptr<TCollectionItem>> items_;
  int next_id_ = 0;
  int update_count_ = 0;
};

// A collection of T (a TCollectionItem subclass made by default construction).
template <class T>
class TCollectionOf : public TCollection {
 public:
  explicit TCollectionOf(TPersistent* owner = nullptr)
      : TCollection([] { return std::make_unique<T>(); }, owner) {}
  T* Items(int index) const { return static_cast<T*>(TCollection::Items(index)); }
  T* Add() { return static_cast<T*>(TCollection::Add()); }
  T* Insert(int index) { return static_cast<T*>(TCollection::Insert(index)); }
};

}  // namespace kw
