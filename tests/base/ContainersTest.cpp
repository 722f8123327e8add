// TList, TStringList and TCollection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Collection.h"
#include "base/Exceptions.h"
#include "base/List.h"
#include "base/StringList.h"
#include "support/StringLines.h"

namespace kw {
namespace {

using test::Lines;

TEST(TList, KeepsPointersInOrderAndChecksIndexes) {
  int a = 1, b = 2, c = 3;
  TList list;
  list.Add(&a);
  list.Add(&c);
  list.Insert(1, &b);
  list.Add(nullptr);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Item<int>(1), &b);
  EXPECT_EQ(list.IndexOf(&c), 2);
  // Pack drops the null entry, so a, b, c, null becomes a, b, c. Move(0, 2) then takes a to the
  // end, giving b, c, a.
  list.Pack();
  EXPECT_EQ(list.Count(), 3);
  list.Move(0, 2);
  EXPECT_EQ(list.First(), &b);
  EXPECT_EQ(list.Last(), &a);
  // Remove returns the index it removed from, here 1, and returns -1 once c is gone.
  EXPECT_EQ(list.Remove(&c), 1);
  EXPECT_EQ(list.Remove(&c), -1);
  // The compare returns the difference of the two ints, so the sort is ascending and leaves a, b.
  list.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  EXPECT_EQ(list[0], &a);
  // With two items left, -1 and 2 are both outside the list, and 3 is past the end for Insert.
  for (int bad : {-1, 2}) EXPECT_THROW(list.Get(bad), EListError) << bad;
  EXPECT_THROW(list.Insert(3, &a), EListError);
  EXPECT_THROW(list.Delete(2), EListError);
}

TEST(TStringList, AddInsertDeleteAndObjects) {
  TStringList list;
  TStringList marker;  // any TObject
  list.Add("b");
  list.Insert(0, "a");
  list.AddObject("c", &marker);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.Objects(2), &marker);
  EXPECT_EQ(list.IndexOfObject(&marker), 2);
  EXPECT_EQ(list.IndexOf("B"), 1);  // ignores case by default
  list.Delete(1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "c"}));
  EXPECT_THROW(list.Get(2), EStringListError);
  EXPECT_THROW(list.Delete(-1), EStringListError);
  EXPECT_THROW(list.Insert(3, "x"), EStringListError);
}

TEST(TStringList, SortedListsWithDuplicatesAndCase) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"pear", "Apple", "banana", "apple"}) list.Add(s);
  // A sorted list ignores a duplicate by default, and with the case-blind compare "apple" counts
  // as "Apple".
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"Apple", "banana", "pear"}));  // "apple" ignored
  int index = -1;
  EXPECT_TRUE(list.Find("BANANA", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find("cherry", index));
  // When Find misses, index is where the string would go: cherry comes before pear, at 2.
  EXPECT_EQ(index, 2);
  // Insert at a position is refused on a sorted list.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);

  list.SetCaseSensitive(true);
  list.SetDuplicates(dupAccept);
  list.Add("apple");
  list.Add("pear");
  // Once the list is case-sensitive and accepts duplicates, "apple" sorts ahead of "Apple" and the
  // second "pear" is kept.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"apple", "Apple", "banana", "pear", "pear"}));
  EXPECT_EQ(list.IndexOf("Apple"), 1);
  list.SetDuplicates(dupError);
  // With dupError, adding a string already present throws instead of being ignored.
  EXPECT_THROW(list.Add("banana"), EStringListError);

  TStringList unsorted;
  for (const char* s : {"b", "C", "a"}) unsorted.Add(s);
  // Find needs a sorted list and throws on an unsorted one.
  EXPECT_THROW(unsorted.Find("a", index), EStringListError);
  unsorted.Sort();
  EXPECT_EQ(Lines(unsorted), (std::vector<std::string>{"a", "b", "C"}));
  // The compare returns l[j] against l[i], which reverses byte order. Uppercase letters have lower
  // codes, so the result is b, a, C.
  unsorted.CustomSort([](const TStringList& l, int i, int j) { return l[j].compare(l[i]); });
  EXPECT_EQ(Lines(unsorted), (std::vector<std::string>{"b", "a", "C"}));
}

TEST(TStringList, TextSplitsEveryLineBreakAndJoinsWithCrLf) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // CR LF, LF or CR each end a line. A single break at the end adds no empty line, but a doubled
  // one does: a\n\nb\r\r gives a, "", b, "".
  const Case cases[] = {{"", {}},
                        {"one", {"one"}},
                        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                        {"a\r\n", {"a"}},
                        {"a\n\nb\r\r", {"a", "", "b", ""}},
                        {"\r\n", {""}}};
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }
  TStringList list;
  list.SetText("x\ny");
  // Text ends every line with CR LF, the last one included.
  EXPECT_EQ(list.Text(), "x\r\ny\r\n");
}

TEST(TStringList, NameValuePairsAndAssign) {
  TStringList list;
  // Values and IndexOfName match names without regard to case. The value is everything after the
  // first =, and a line with no = has an empty name.
  list.SetText("Key=1\nother\nEMPTY=\nk2=a=b");
  EXPECT_EQ(list.Values("key"), "1");
  EXPECT_EQ(list.Values("k2"), "a=b");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.IndexOfName("empty"), 2);
  list.SetValue("k3", "z");
  list.SetValue("Key", "");  // an empty value removes the line
  // SetValue appends a name that is not present yet, so k3=z goes at the end.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"other", "EMPTY=", "k2=a=b", "k3=z"}));

  TStringList copy;
  copy.Add("old");
  copy.Assign(list);
  EXPECT_TRUE(copy.Equals(list));
  TCollectionOf<TCollectionItem> notStrings;
  // Assigning from a source that is not a string list throws EConvertError.
  EXPECT_THROW(copy.Assign(notStrings), EConvertError);
}

class NamedItem : public TCollectionItem {
 public:
  std::string name;
  // Copies the name from another NamedItem and hands any other source to the base Assign, so
  // copying a collection carries the names.
  void Assign(const TPersistent& source) override {
    if (const auto* other = dynamic_cast<const NamedItem*>(&source)) {
      name = other->name;
      return;
    }
    TCollectionItem::Assign(source);
  }
};

class Owner : public TPersistent {};

TEST(TCollection, OwnsItemsThatKnowTheirIndexAndOwner) {
  Owner owner;
  TCollectionOf<NamedItem> items(&owner);
  items.Add()->name = "a";
  items.Add()->name = "c";
  items.Insert(1)->name = "b";
  EXPECT_EQ(items.Owner(), &owner);
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(items.Items(1)->name, "b");
  EXPECT_EQ(items.Items(2)->Index(), 2);
  EXPECT_EQ(items.Items(0)->Collection(), &items);
  EXPECT_EQ(items.FindItemID(items.Items(2)->ID()), items.Items(2));
  // SetIndex(0) moves c to the front, giving c, a, b. Delete(0) then leaves a, b, so index 2 is
  // out of range.
  items.Items(2)->SetIndex(0);
  EXPECT_EQ(items.Items(0)->name, "c");
  items.Delete(0);
  EXPECT_EQ(items.Items(0)->name, "a");
  EXPECT_THROW(items.Items(2), EListError);
  // GetDisplayName falls back to the item's class name when nothing overrides it.
  EXPECT_EQ(items.Items(0)->GetDisplayName(), "NamedItem");

  TCollectionOf<NamedItem> copy;
  copy.Assign(items);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(1)->name, "b");
  // The copy's items are new items owned by copy, not the source's.
  EXPECT_EQ(copy.Items(1)->Collection(), &copy);
}

}  // namespace
}  // namespace kw
