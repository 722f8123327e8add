// TStrings (the abstract list of text lines with an object per line) and TStringList.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Object.h"

namespace kw {

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
 public:
  // Storage: the lines and their objects, by index.
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& text);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  virtual void Insert(int index, const std::string& text) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  std::string operator[](int index) const { return Get(index); }
  std::string Strings(int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }

  // Returns the index the line got (a sorted list puts it in order).
  virtual int Add(const std::string& text);
  int AddObject(const std::string& text, TObject* object);
  void Append(const std::string& text) { Add(text); }
  void InsertObject(int index, const std::string& text, TObject* object);
  void AddStrings(const TStrings& strings);
  virtual int IndexOf(const std::string& text) const;
  int IndexOfObject(const TObject* object) const;
  virtual void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  bool Equals(const TStrings& other) const;

  // "name=value" lines.
  int IndexOfName(std::string_view name) const;
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, const std::string& value);

  // Every line followed by CR LF. Setting it splits at CR, LF or CR LF.
  std::string Text() const;
  virtual void SetText(std::string_view text);

  // Raise EFOpenError / EFCreateError / EReadError / EWriteError.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

  // Batches changes; subclasses see the outermost begin and end through SetUpdateState.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return update_count_; }

  void Assign(const TPersistent& source) override;

 protected:
  virtual void SetUpdateState(bool updating) {}
  // Text comparison of IndexOf and IndexOfName: the locale order ignoring case (AnsiCompareText).
  virtual int CompareStrings(const std::string& a, const std::string& b) const;
  [[noreturn]] static void IndexError(int index);

 private:
  int update_count_ = 0;
};

class TStringList : public TStrings {
 public:
  using TStringListSortCompare = int (*)(const TStringList& list, int index1, int index2);

  TStringList() = default;

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& text) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const std::string& text) override;
  void Delete(int index) override;
  void Clear() override;
  int Add(const std::string& text) override;
  int IndexOf(const std::string& text) const override;
  void Exchange(int index1, int index2) override;

  // Binary search of a sorted list: true and the index when found, else false and the index
  // where text belongs. Raises EStringListError on an unsorted list.
  bool Find(const std::string& text, int& index) const;
  virtual void Sort();
  void CustomSort(TStringListSortCompare compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  // Comparisons follow the user's locale (AnsiCompareStr / AnsiCompareText); false by default.
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool caseSensitive);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }

 protected:
  int CompareStrings(const std::string& a, const std::string& b) const override;

 private:
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  void InsertItem(int index, const std::string& text, TObject* object);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool case_sensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

}  // namespace kw
