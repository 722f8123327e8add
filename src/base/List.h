// TList: a list of untyped pointers it does not own. Indexes out of range raise EListError.
#pragma once

#include <functional>
#include <vector>

namespace kw {

class TList {
 public:
  using TListSortCompare = std::function<int(void* a, void* b)>;

  TList() = default;
  virtual ~TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  void* Get(int index) const;
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  int Remove(void* item);    // the removed index, -1 when absent
  void* Extract(void* item);  // removes and returns item, nullptr when absent
  void Clear();
  int IndexOf(void* item) const;
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void Pack();  // removes the nullptr entries
  void Sort(const TListSortCompare& compare);
  void Assign(const TList& source);

  int Capacity() const { return static_cast<int>(items_.capacity()); }
  void SetCapacity(int capacity);

  // Typed access for lists that hold one kind of pointer.
  template <class T>
  T* Item(int index) const {
    return static_cast<T*>(Get(index));
  }

 private:
  void CheckIndex(int index, int limit) const;
  std::vector<void*> items_;
};

}  // namespace kw
