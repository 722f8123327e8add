/*
 * Implements TStrings' list operations through the few storage methods a subclass supplies, and
 * TStringList's storage as a vector of text and object pairs. Multi-step edits are wrapped in
 * BeginUpdate and EndUpdate, so a subclass hears only of the outermost one through SetUpdateState.
 * A sorted TStringList keeps its lines in CompareStrings order: Add places each line by binary
 * search under the duplicates setting, while Put and Insert are refused. The file and stream
 * helpers go through Text and SetText.
 */
#include "base/StringList.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/Stream.h"
#include "base/TextUtils.h"

namespace kw {

void TStrings::IndexError(int index) { throw EStringListError(Format("List index out of bounds (%d)", index)); }

// The default Put replaces a line by deleting and reinserting it, keeping the line's object.
void TStrings::Put(int index, const std::string& text) {
  TObject* object = GetObject(index);
  BeginUpdate();
  Delete(index);
  InsertObject(index, text, object);
  EndUpdate();
}

// The base class stores no objects: GetObject gives nullptr and PutObject drops the pointer.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const std::string& text) {
  const int index = Count();
  Insert(index, text);
  return index;
}

int TStrings::AddObject(const std::string& text, TObject* object) {
  // Uses the index Add returns, since a sorted list may place the line anywhere.
  const int index = Add(text);
  PutObject(index, object);
  return index;
}

void TStrings::InsertObject(int index, const std::string& text, TObject* object) {
  Insert(index, text);
  PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
  EndUpdate();
}

int TStrings::CompareStrings(const std::string& a, const std::string& b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), text) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  const std::string text1 = Get(index1);
  TObject* object1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, text1);
  PutObject(index2, object1);
  EndUpdate();
}

void TStrings::Move(int curIndex, int newIndex) {
  // Delete runs before the insert, so newIndex counts positions without the moved line: moving 0
  // to 2 in A,B,C,D gives B,C,A,D.
  if (curIndex == newIndex) return;
  BeginUpdate();
  const std::string text = Get(curIndex);
  TObject* object = GetObject(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, text, object);
  EndUpdate();
}

bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

int TStrings::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string line = Get(i);
    // Only the first '=' splits name from value, so "a=b=c" has name "a" and value "b=c".
    const size_t equals = line.find('=');
    // Names match by CompareStrings, ignoring case in the base class; lines without '=' never
    // match.
    if (equals != std::string::npos && CompareStrings(line.substr(0, equals), std::string(name)) == 0) return i;
  }
  return -1;
}

std::string TStrings::Names(int index) const {
  const std::string line = Get(index);
  const size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

std::string TStrings::ValueFromIndex(int index) const {
  const std::string line = Get(index);
  const size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

std::string TStrings::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValue(std::string_view name, const std::string& value) {
  const int index = IndexOfName(name);
  const std::string line = std::string(name) + "=" + value;
  // An empty value deletes the name's line, e.g. SetValue("x", "") removes "x=1"; for a missing
  // name it changes nothing.
  if (value.empty()) {
    if (index >= 0) Delete(index);
  } else if (index >= 0) {
    Put(index, line);
  } else {
    Add(line);
  }
}

std::string TStrings::Text() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    text += Get(i);
    // The last line also gets CR LF, so {"a","b"} gives "a\r\nb\r\n" and an empty list gives "".
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(std::string_view text) {
  BeginUpdate();
  Clear();
  size_t pos = 0;
  while (pos < text.size()) {
    // Each CR or LF ends a line and a CR LF pair counts once, so "a\r\nb\n\nc" gives a, b, "" and
    // c; a trailing break adds no empty line.
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      Add(std::string(text.substr(pos)));
      break;
    }
    Add(std::string(text.substr(pos, end - pos)));
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  EndUpdate();
}

void TStrings::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TStrings::LoadFromStream(TStream& stream) {
  // Reads from the stream's current position to its end, not from its start.
  const std::int64_t size = stream.Size() - stream.Position();
  std::string text(static_cast<size_t>(std::max<std::int64_t>(size, 0)), '\0');
  stream.ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  const std::string text = Text();
  stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
}

void TStrings::BeginUpdate() {
  // Only the changes from 0 to 1 and back to 0 call SetUpdateState; an EndUpdate at 0 is ignored.
  if (update_count_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
  if (update_count_ > 0 && --update_count_ == 0) SetUpdateState(false);
}

void TStrings::Assign(const TPersistent& source) {
  // Another TStrings is copied line by line with its objects; any other source goes to
  // TPersistent::Assign, which hands it to the source's AssignTo.
  const auto* strings = dynamic_cast<const TStrings*>(&source);
  if (!strings) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning a list to itself returns early, since Clear would empty the source before AddStrings
  // copies it.
  if (strings == this) return;
  BeginUpdate();
  Clear();
  AddStrings(*strings);
  EndUpdate();
}

// TStringList

std::string TStringList::Get(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[index].text;
}

void TStringList::Put(int index, const std::string& text) {
  // Put and Insert throw on a sorted list, so TStrings::Move and InsertObject do too; Add is the
  // way in.
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (index < 0 || index >= Count()) IndexError(index);
  items_[index].text = text;
}

TObject* TStringList::GetObject(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[index].object;
}

void TStringList::PutObject(int index, TObject* object) {
  if (index < 0 || index >= Count()) IndexError(index);
  items_[index].object = object;
}

void TStringList::InsertItem(int index, const std::string& text, TObject* object) {
  items_.insert(items_.begin() + index, Item{text, object});
}

void TStringList::Insert(int index, const std::string& text) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) IndexError(index);
  InsertItem(index, text, nullptr);
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

int TStringList::Add(const std::string& text) {
  if (!sorted_) {
    InsertItem(Count(), text, nullptr);
    return Count() - 1;
  }
  int index = 0;
  // Find gives the first equal line or the insertion point; dupIgnore returns the existing index,
  // dupError throws, and dupAccept inserts before the equal lines.
  if (Find(text, index)) {
    if (duplicates_ == dupIgnore) return index;
    if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(index, text, nullptr);
  return index;
}

int TStringList::IndexOf(const std::string& text) const {
  if (!sorted_) return TStrings::IndexOf(text);
  int index = 0;
  return Find(text, index) ? index : -1;
}

void TStringList::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= Count()) IndexError(index1);
  if (index2 < 0 || index2 >= Count()) IndexError(index2);
  std::swap(items_[index1], items_[index2]);
}

bool TStringList::Find(const std::string& text, int& index) const {
  if (!sorted_) throw EStringListError("Find needs a sorted list");
  // The first of equal lines, so duplicates are found in order.
  int low = 0, high = Count() - 1;
  bool found = false;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int c = CompareStrings(items_[middle].text, text);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      // An equal line also moves high left, so the search heads for the first of a run: looking
      // for b in a,b,b,c ends with low 1.
      if (c == 0) found = true;
    }
  }
  // When not found, low is where text belongs, e.g. 0 before every line and Count after every
  // line.
  index = low;
  return found;
}

void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
}

void TStringList::CustomSort(TStringListSortCompare compare) {
  // The compare function reads lines by index, so sort a permutation and apply it.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // order holds original indexes, so compare always reads the unsorted list; ties keep their
  // earlier order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (int i : order) sorted.push_back(items_[i]);
  items_ = std::move(sorted);
}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !sorted_) {
    sorted_ = true;
    Sort();
  }
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == case_sensitive_) return;
  case_sensitive_ = caseSensitive;
  // A new comparison can change the order, so a sorted list is sorted again to keep Find valid.
  if (sorted_) Sort();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  return case_sensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

}  // namespace kw
