/*
 * Keeps a vector of untyped pointers behind int indices. Every indexed access goes through
 * CheckIndex, which throws EListError naming the bad index. Items are only stored: no method frees
 * them.
 */
#include "base/List.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/Format.h"

namespace kw {

void TList::CheckIndex(int index, int limit) const {
  // The limit is Count() for access and Count() + 1 for Insert, which allows inserting at the end.
  if (index < 0 || index >= limit) throw EListError(Format("List index out of bounds (%d)", index));
}

void* TList::Get(int index) const {
  CheckIndex(index, Count());
  return items_[index];
}

void TList::Put(int index, void* item) {
  CheckIndex(index, Count());
  items_[index] = item;
}

int TList::Add(void* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  CheckIndex(index, Count() + 1);
  items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
  CheckIndex(index, Count());
  items_.erase(items_.begin() + index);
}

int TList::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

// The item comes back only if it was found and removed; otherwise the result is nullptr.
void* TList::Extract(void* item) { return Remove(item) >= 0 ? item : nullptr; }

void TList::Clear() {
  items_.clear();
  // shrink_to_fit also gives back the capacity, not just the elements.
  items_.shrink_to_fit();
}

int TList::IndexOf(void* item) const {
  const auto found = std::find(items_.begin(), items_.end(), item);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1, Count());
  CheckIndex(index2, Count());
  std::swap(items_[index1], items_[index2]);
}

void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(newIndex, Count());
  void* item = Get(curIndex);
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, item);
}

// Drops every null pointer and keeps the remaining items in order.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(const TListSortCompare& compare) {
  // compare returns a negative number for "less than", and stable_sort keeps equal items in their
  // earlier order.
  std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::Assign(const TList& source) {
  if (&source != this) items_ = source.items_;
}

void TList::SetCapacity(int capacity) {
  // A capacity below Count is rejected. reserve never shrinks, so a smaller valid capacity leaves
  // the storage unchanged.
  if (capacity < Count()) throw EListError(Format("List capacity out of bounds (%d)", capacity));
  items_.reserve(capacity);
}

}  // namespace kw
