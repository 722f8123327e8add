/*
 * Owns an ordered list of items that point back to their collection and carry IDs from a counter.
 * Insert, Delete, Clear and moves report through Changed, which calls Update(nullptr) only while
 * no BeginUpdate is pending. A BeginUpdate/EndUpdate pair therefore turns many edits into one
 * notification, and Assign relies on this.
 */
#include "base/Collection.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/Format.h"

namespace kw {

TCollectionItem::~TCollectionItem() = default;

// A linear search of the owning list, so the cost grows with Count(); a detached item gives -1.
int TCollectionItem::Index() const {
  if (!collection_) return -1;
  const auto& items = collection_->items_;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == this) return static_cast<int>(i);
  return -1;
}

void TCollectionItem::SetIndex(int index) {
  if (collection_) collection_->MoveItem(this, index);
}

std::string TCollectionItem::GetDisplayName() const { return ClassName(); }

TCollection::TCollection(ItemFactory makeItem, TPersistent* owner) : make_item_(std::move(makeItem)), owner_(owner) {}

TCollection::~TCollection() {
  ++update_count_;  // no change notifications while going
  items_.clear();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
  return items_[index].get();
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", index));
  std::unique_ptr<TCollectionItem> item = make_item_();
  item->collection_ = this;
  // IDs come from a counter that only grows, so an item added after deleting ID 3 gets a fresh ID
  // and FindItemID never confuses the two.
  item->id_ = next_id_++;
  TCollectionItem* raw = item.get();
  items_.insert(items_.begin() + index, std::move(item));
  Changed();
  return raw;
}

void TCollection::Delete(int index) {
  Items(index);  // range check
  items_.erase(items_.begin() + index);
  Changed();
}

void TCollection::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (const auto& item : items_)
    if (item->id_ == id) return item.get();
  return nullptr;
}

void TCollection::BeginUpdate() { ++update_count_; }

void TCollection::EndUpdate() {
  // An unmatched EndUpdate leaves the count at zero and sends nothing.
  if (update_count_ > 0 && --update_count_ == 0) Changed();
}

void TCollection::Changed() {
  if (update_count_ == 0) Update(nullptr);
}

void TCollection::MoveItem(TCollectionItem* item, int index) {
  const int current = item->Index();
  if (current < 0 || index == current) return;
  // After the erase the list is one shorter, so clamping to Count() - 1 keeps the insert in range:
  // with 5 items a target of 9 becomes 4, the end.
  index = std::clamp(index, 0, Count() - 1);
  std::unique_ptr<TCollectionItem> owned = std::move(items_[current]);
  items_.erase(items_.begin() + current);
  items_.insert(items_.begin() + index, std::move(owned));
  Changed();
}

void TCollection::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TCollection*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Clearing first would destroy the source's own items, so self-assignment stops here.
  if (other == this) return;
  BeginUpdate();
  items_.clear();
  for (const auto& item : other->items_) Add()->Assign(*item);
  EndUpdate();
}

}  // namespace kw
