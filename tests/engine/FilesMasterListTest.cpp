// The master list: growth, typed data records, membership checks, removals and full paths.
#include "engine/FilesMasterList.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include <thread>

#include "engine/UndeleteClasses.h"
#include "engine/UndeleteErr.h"
#include "support/TestScanHost.h"

namespace kw {
namespace {

// A scanner that never scans and notes each entry it is asked to release, with what the list
// still held of the entry at that moment.
class NotingScanner : public TScanner {
 public:
  // One release as the scanner saw it. The defaulted == compares all three fields, so a case's
  // expected list must match name, membership and record flag in the order the releases happened.
  struct Freed {
    std::string Name;
    bool Listed = false;   // the entry was still one of the list's
    bool HadData = false;  // its DATA_FAT_FILE record was still there
    bool operator==(const Freed&) const = default;
  };

  // Every NotingScanner shares the one host from Host(). It is a function-local static, so it is
  // built on first use, before the namespace-scope scanners below are constructed from it.
  explicit NotingScanner(char letter) : TScanner(letter, Host()) {}
  int32_t Scan() override { return ERR_NO_ERROR; }
  int32_t SecondPass() override { return ERR_NO_ERROR; }
  // Notes nothing until a test points Watched at its list. The record is looked up only when the
  // entry is still listed, so HadData is false both for an entry the list no longer holds and for
  // one with no DATA_FAT_FILE record.
  void FreeEntry(PFileInfo entry) override {
    if (!Watched) return;
    const bool listed = Watched->CheckEntry(entry) == entry;
    FreedEntries.push_back({entry->Name, listed, listed && Watched->GetData<int>(entry, DATA_FAT_FILE)});
  }

  // The list this scanner checks releases against. Each test sets it and resets it to nullptr,
  // because the list it points at is a local of that test.
  TFilesMasterList* Watched = nullptr;
  std::vector<Freed> FreedEntries;

 private:
  static test::TestScanHost& Host() {
    static test::TestScanHost host;
    return host;
  }
};

// Namespace-scope scanners that live across all tests. Each test that watches them clears
// FreedEntries itself before it looks.
NotingScanner ScannerAObject('A'), ScannerBObject('B');
TScanner* const ScannerA = &ScannerAObject;
TScanner* const ScannerB = &ScannerBObject;

// Defaults to a parentless file owned by ScannerA, so most entries belong to ScannerA unless a
// test passes another scanner or nullptr.
TFileInfo Info(const std::string& Name, PFileInfo Parent = nullptr, bool IsFolder = false,
               TScanner* Scanner = ScannerA) {
  TFileInfo info;
  info.Name = Name;
  info.Parent = Parent;
  info.IsFolder = IsFolder;
  info.Scanner = Scanner;
  return info;
}

// A data record that counts its own destruction.
struct Counted {
  explicit Counted(int& Destroyed, int Tag = 0) : Destroyed(Destroyed), Tag(Tag) {}
  ~Counted() { ++Destroyed; }
  int& Destroyed;
  int Tag;
};

// Capacity grows from 0 as 2 * old + 1: 0 to 1 on the first add, 1 to 3 on the second, 3 to 7 on
// the fourth, 7 to 15 on the eighth. Adds that still fit leave it unchanged.
TEST(FilesMasterList, GrowsToTwiceTheCapacityPlusOne) {
  TFilesMasterList list;
  std::vector<int32_t> capacities;
  for (int i = 0; i < 8; ++i) {
    list.AddEntry(Info(std::to_string(i)));
    capacities.push_back(list.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 3, 3, 7, 7, 7, 7, 15}));
  EXPECT_EQ(list.Count(), 8);
}

TEST(FilesMasterList, FindsRecordsByKindAndTypeAfterRemovals) {
  TFilesMasterList list;
  PFileInfo a = list.AddEntry(Info("a"));
  PFileInfo b = list.AddEntry(Info("b"));
  int destroyed = 0;
  int treeNode = 42;
  // Interleaved, so the table is out of entry order until a lookup sorts it.
  EXPECT_EQ(list.AddData(a, DATA_FAT_FILE, std::make_unique<Counted>(destroyed, 1)), 0);
  EXPECT_EQ(list.AddData(b, DATA_NTFS_FILE, std::make_unique<Counted>(destroyed, 2)), 0);
  EXPECT_EQ(list.AddData(a, DATA_FAT_FOLDER, std::make_unique<Counted>(destroyed, 3)), 0);
  EXPECT_EQ(list.AddData(b, DATA_TREE_NODE, &treeNode), 0);
  EXPECT_EQ(list.AddData(a, DATA_TREE_NODE, &treeNode), 0);
  // Adding only appends to the record table; it is not kept sorted.
  EXPECT_FALSE(list.DataSorted());

  // The first lookup sorts the table by entry before searching, which DataSorted then reports.
  EXPECT_EQ(list.GetData<Counted>(a, DATA_FAT_FOLDER)->Tag, 3);
  EXPECT_TRUE(list.DataSorted());
  EXPECT_EQ(list.GetData<Counted>(b, DATA_FAT_FILE), nullptr) << "no such kind";
  // b's DATA_TREE_NODE record holds an int*, so a lookup typed as Counted finds nothing, even
  // though the kind matches.
  EXPECT_EQ(list.GetData<Counted>(b, DATA_TREE_NODE), nullptr) << "another type";
  EXPECT_EQ(list.IndexOfData(nullptr), -1);

  // Removing a destroys the two Counted records it owned (tags 1 and 3). The &treeNode record was
  // handed in as a plain pointer, so it is dropped without being destroyed.
  list.RemoveEntry(a);
  EXPECT_EQ(destroyed, 2) << "a's own records are freed, the kept one is not";
  EXPECT_EQ(list.DataCount(), 2);
  EXPECT_EQ(list.GetData<Counted>(b, DATA_NTFS_FILE)->Tag, 2);
  EXPECT_EQ(list.GetData<int>(b, DATA_TREE_NODE), &treeNode);
  // With a's records gone and the table sorted, b's records come first, at index 0.
  EXPECT_EQ(list.IndexOfData(b), 0);
}

TEST(FilesMasterList, RefusesRecordsForEntriesItDoesNotHold) {
  TFilesMasterList list, other;
  PFileInfo foreign = other.AddEntry(Info("x"));
  int destroyed = 0;
  TakeEngineError();
  // The refused record still passes through the unique_ptr, so it is destroyed at once (destroyed
  // becomes 1) and nothing is stored.
  EXPECT_EQ(list.AddData(foreign, DATA_FAT_FILE, std::make_unique<Counted>(destroyed)), ERR_INVALID_PARAMETER);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list.DataCount(), 0);
}

TEST(FilesMasterList, ChecksEntriesByMembership) {
  TFilesMasterList list, other;
  PFileInfo live = list.AddEntry(Info("live"));
  PFileInfo gone = list.AddEntry(Info("gone"));
  list.RemoveEntry(gone);
  PFileInfo foreign = other.AddEntry(Info("foreign"));

  // A pointer into a live block, not at its start, is no entry either.
  const auto inside = reinterpret_cast<PFileInfo>(reinterpret_cast<char*>(live) + 8);

  EXPECT_EQ(list.CheckEntry(live), live);
  for (PFileInfo bad : {static_cast<PFileInfo>(nullptr), ENTRY_ADD_FAILED, gone, foreign, inside}) {
    EXPECT_EQ(list.CheckEntry(bad), nullptr);
    EXPECT_EQ(list.SlotOf(bad), SIZE_MAX);
  }
  // Only two entries were ever added, so a live entry's slot is 0 or 1.
  EXPECT_LT(list.SlotOf(live), 2u);
  EXPECT_EQ(list.EntryAt(list.SlotOf(live)), live);
  // Slot 1 held the removed entry and slot 2 was never used. Far-out slots and SIZE_MAX must give
  // nullptr rather than read out of range.
  for (size_t slot : {size_t{1}, size_t{2}, size_t{1} << 20, SIZE_MAX}) EXPECT_EQ(list.EntryAt(slot), nullptr) << slot;
  EXPECT_EQ(list.GetEntry(0), live);
  EXPECT_EQ(list.GetEntry(1), nullptr);
  EXPECT_EQ(list.GetEntry(-1), nullptr);
}

TEST(FilesMasterList, HoldsAMillionEntriesWithTheirRecordsAndRows) {
  // What a large volume gives, also in the 32-bit program.
  constexpr int32_t kEntries = 1000000;
  TFilesMasterList list;
  PFileInfo folder = list.AddEntry(Info("C:", nullptr, true));
  // One flag per possible slot. A slot marked twice would mean two live entries share storage.
  std::vector<bool> slots(kEntries + 1);
  slots[list.SlotOf(folder)] = true;
  for (int32_t i = 1; i < kEntries; ++i) {
    const PFileInfo entry = list.AddEntry(Info("file" + std::to_string(i) + ".bin", folder));
    ASSERT_NE(entry, ENTRY_ADD_FAILED) << i;
    ASSERT_EQ(list.AddData(entry, DATA_FAT_FILE, std::make_unique<int64_t>(i)), ERR_NO_ERROR) << i;
    ASSERT_TRUE(list.ListFilter().AddIfMatches(entry)) << i;
    const size_t slot = list.SlotOf(entry);
    ASSERT_LT(slot, slots.size());
    ASSERT_FALSE(slots[slot]) << "two live entries share slot " << slot;
    slots[slot] = true;
  }
  EXPECT_EQ(list.Count(), kEntries);
  // The folder was never offered to the filter, so the rows number one fewer than the entries.
  EXPECT_EQ(list.ListFilter().Count(), kEntries - 1);
  const PFileInfo last = list.GetEntry(kEntries - 1);
  EXPECT_EQ(list.CheckEntry(last), last);
  // The record stored for entry i is i, and the last entry is i = 999999.
  EXPECT_EQ(*list.GetData<int64_t>(last, DATA_FAT_FILE), kEntries - 1);
  EXPECT_EQ(GetEntryFullPath(last), "C:\\file999999.bin");
  // Every entry here was made with the default ScannerA, so this one call empties the entries, the
  // records and the rows.
  list.RemoveScannerEntries(ScannerA);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.DataCount(), 0);
  EXPECT_EQ(list.ListFilter().Count(), 0);
}

TEST(FilesMasterList, CountsFilesButNotFoldersAndNeverBelowZero) {
  TFilesMasterList list;
  PFileInfo root = list.AddEntry(Info("C:", nullptr, true));
  PFileInfo a = list.AddEntry(Info("a.txt", root));
  list.AddEntry(Info("b.txt", root, false, ScannerB));
  EXPECT_EQ(list.FileCount(), 2);

  // ResetFileCount zeroes only the counter. a.txt, b.txt and the folder stay listed, so Count
  // stays 3.
  list.ResetFileCount();  // a new scan: the other volume's entries stay
  EXPECT_EQ(list.Count(), 3);
  PFileInfo c = list.AddEntry(Info("c.txt", root));
  EXPECT_EQ(list.FileCount(), 1);
  list.RemoveEntry(c);
  // The counter is already 0 after c goes, and removing a must not take it to -1. Removing the
  // root folder changes nothing, because folders are not counted.
  list.RemoveEntry(a);
  list.RemoveEntry(root);
  EXPECT_EQ(list.FileCount(), 0);
  EXPECT_EQ(list.Count(), 1);
}

TEST(FilesMasterList, RemovesAScannersEntriesWithTheirRowsAndRecords) {
  TFilesMasterList list;
  int destroyed = 0;
  PFileInfo rootA = list.AddEntry(Info("C:", nullptr, true, ScannerA));
  PFileInfo rootB = list.AddEntry(Info("D:", nullptr, true, ScannerB));
  for (int i = 0; i < 1000; ++i) {
    const bool onA = i % 2 == 0;
    PFileInfo entry = list.AddEntry(Info(std::to_string(i), onA ? rootA : rootB, false, onA ? ScannerA : ScannerB));
    list.AddData(entry, DATA_FAT_FILE, std::make_unique<Counted>(destroyed, i));
    list.ListFilter().AddIfMatches(entry);
  }
  list.RemoveScannerEntries(ScannerA);

  // What remains is rootB plus the 500 odd-numbered files on ScannerB. Only those files were rows
  // and had records, which gives 500 each.
  EXPECT_EQ(list.Count(), 501);
  EXPECT_EQ(list.DataCount(), 500);
  EXPECT_EQ(destroyed, 500);
  EXPECT_EQ(list.FileCount(), 500);
  ASSERT_EQ(list.ListFilter().Count(), 500);
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetEntry(i)->Scanner, ScannerB);
  // Survivors keep their order: the first row and the entry after rootB are both file "1".
  EXPECT_EQ(list.ListFilter().GetRow(0)->Name, "1");
  EXPECT_EQ(list.GetData<Counted>(list.GetEntry(1), DATA_FAT_FILE)->Tag, 1);
}

// Each way an entry leaves the list first lets its own scanner release what it keeps for it,
// while the entry and its records are still there; an entry without a scanner just goes.
TEST(FilesMasterList, AnEntryGoesAfterItsScannerReleasedIt) {
  using Freed = NotingScanner::Freed;
  struct Case {
    const char* how;
    std::function<void(TFilesMasterList&, const std::vector<PFileInfo>&)> remove;
    std::vector<Freed> freedByA, freedByB;
  };
  const Case cases[] = {
      {"one entry", [](auto& list, auto& e) { list.RemoveEntry(e[1]); }, {{"a.txt", true, true}}, {}},
      {"a batch", [](auto& list, auto& e) { list.RemoveEntries(std::vector<PFileInfo>{e[2], e[3], e[4]}); },
       {{"b.txt", true, true}}, {{"c.txt", true, true}}},
      {"one scanner's of two", [](auto& list, auto&) { list.RemoveScannerEntries(ScannerB); }, {},
       {{"c.txt", true, true}}},
      {"every entry of the one scanner",
       [](auto& list, auto& e) {
         // c.txt (ScannerB) and the scannerless d.txt go first, so only ScannerA's entries are
         // left. B's notes from that batch are cleared, so the expected list for B is empty.
         list.RemoveEntries(std::vector<PFileInfo>{e[3], e[4]});
         ScannerBObject.FreedEntries.clear();
         list.RemoveScannerEntries(ScannerA);
       },
       {{"C:", true, false}, {"a.txt", true, true}, {"b.txt", true, true}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TFilesMasterList list;
    const PFileInfo root = list.AddEntry(Info("C:", nullptr, true));
    std::vector<PFileInfo> entries = {root, list.AddEntry(Info("a.txt", root)), list.AddEntry(Info("b.txt", root)),
                                      list.AddEntry(Info("c.txt", root, false, ScannerB)),
                                      list.AddEntry(Info("d.txt", root, false, nullptr))};
    // Folders get no record, so a folder's release shows HadData false.
    for (PFileInfo entry : entries)
      if (!entry->IsFolder) list.AddData(entry, DATA_FAT_FILE, std::make_unique<int>(1));
    // Points both scanners at this case's list and drops the notes left by the previous case.
    for (NotingScanner* scanner : {&ScannerAObject, &ScannerBObject}) {
      scanner->Watched = &list;
      scanner->FreedEntries.clear();
    }
    c.remove(list, entries);
    EXPECT_EQ(ScannerAObject.FreedEntries, c.freedByA);
    EXPECT_EQ(ScannerBObject.FreedEntries, c.freedByB);
    // The list is destroyed when the iteration ends, so Watched must not keep pointing at it.
    for (NotingScanner* scanner : {&ScannerAObject, &ScannerBObject}) scanner->Watched = nullptr;
  }
}

TEST(FilesMasterList, AnEntryWhoseFolderGoesMovesUpToTheNearestAncestor) {
  TFilesMasterList list;
  PFileInfo root = list.AddEntry(Info("C:", nullptr, true));
  PFileInfo docs = list.AddEntry(Info("docs", root, true));
  PFileInfo old = list.AddEntry(Info("old", docs, true));
  PFileInfo file = list.AddEntry(Info("a.txt", old));
  // The batch removes both intermediate folders at once. The file must skip past both to reach
  // root.
  const PFileInfo gone[] = {docs, old};
  list.RemoveEntries(gone);
  EXPECT_EQ(file->Parent, root);
  EXPECT_EQ(GetEntryFullPath(file), "C:\\a.txt");
}

TEST(GetEntryFullPath, JoinsTheNamesFromTheRootDown) {
  TFilesMasterList list;
  PFileInfo root = list.AddEntry(Info("C:", nullptr, true));
  PFileInfo docs = list.AddEntry(Info("docs", root, true));
  PFileInfo file = list.AddEntry(Info("a.txt", docs));
  EXPECT_EQ(GetEntryFullPath(root), "C:");
  EXPECT_EQ(GetEntryFullPath(file), "C:\\docs\\a.txt");
  // A null entry has no path and gives an empty string rather than failing.
  EXPECT_EQ(GetEntryFullPath(nullptr), "");
  // The names themselves keep a "\" a name may hold.
  PFileInfo odd = list.AddEntry(Info("a\\b", docs));
  EXPECT_EQ(GetEntryPathNames(odd), (std::vector<std::string>{"C:", "docs", "a\\b"}));
  EXPECT_EQ(GetEntryPathNames(nullptr), std::vector<std::string>{});
}

TEST(GetEntryFullPath, EndsAtACycleOrAfter4096Levels) {
  TFileInfo x = Info("x"), y = Info("y");
  x.Parent = &y;
  y.Parent = &x;
  // The walk starts at x, goes up to y, and stops when it would revisit x. The names it collected
  // are then joined root-down, which gives "y\x".
  EXPECT_EQ(GetEntryFullPath(&x), "y\\x");

  std::vector<TFileInfo> chain(5000, Info("d"));
  for (size_t i = 1; i < chain.size(); ++i) chain[i].Parent = &chain[i - 1];
  const std::string path = GetEntryFullPath(&chain.back());
  // The 5000-level chain is cut to 4096 names, joined by 4095 separators.
  EXPECT_EQ(std::count(path.begin(), path.end(), '\\'), 4095);

  // A path is complete while it still reaches its root.
  EXPECT_TRUE(IsPathComplete(&chain[MaxPathDepth - 1]));
  // chain[MaxPathDepth] sits one level deeper than chain[MaxPathDepth - 1], just past the limit,
  // so its root is out of reach.
  EXPECT_FALSE(IsPathComplete(&chain[MaxPathDepth]));
  EXPECT_FALSE(IsPathComplete(&x));  // a cycle has no root
  EXPECT_FALSE(IsPathComplete(nullptr));
}

TEST(FileTimeToText, ShowsLocalTimeAndIsEmptyForATimeThatCannotBeConverted) {
  // An all-ones time cannot be turned into a date, so the text is empty.
  EXPECT_EQ(FileTimeToText(0xFFFFFFFFFFFFFFFFull), "");
  // 2022-06-15 10:30:15 UTC; the local time it shows is worked out by the C library.
  const std::time_t unixTime = 1655289015;
  // A file time counts 100-ns ticks from 1601. Adding the 11644473600 seconds between the 1601 and
  // 1970 epochs and multiplying by 10^7 converts the Unix seconds.
  const TFileTime fileTime = (uint64_t(unixTime) + 11644473600ull) * 10000000ull;
  std::tm local{};
#ifdef _WIN32
  ASSERT_EQ(localtime_s(&local, &unixTime), 0);
#else
  ASSERT_TRUE(localtime_r(&unixTime, &local));
#endif
  // The expected text is built from the C library's local calendar fields, so the check holds in
  // any time zone.
  const TDateTime expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                             EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
  EXPECT_EQ(FileTimeToText(fileTime), DateTimeToStr(expected));
}

// A scanner thread adds entries and records while the GUI thread reads rows, records and paths.
TEST(FilesMasterList, ReadersAndAWriterShareTheListUnderTheEngineLock) {
  TFilesMasterList list;
  PFileInfo root = list.AddEntry(Info("C:", nullptr, true));
  std::atomic<bool> done{false};
  // The writer adds each record before its row. Any row the reader can see therefore already has
  // its record.
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      PFileInfo entry = list.AddEntry(Info(std::to_string(i), root));
      list.AddData(entry, DATA_FAT_FILE, std::make_unique<int>(i));
      list.ListFilter().AddIfMatches(entry);
    }
    done = true;
  });
  while (!done) {
    {
      // The reader holds the engine lock across the row count, the row, its record and its path.
      // All four then come from one state of the list, while the writer takes no guard in this
      // body.
      TEngineGuard guard(EngineLock());
      const int32_t rows = list.ListFilter().Count();
      if (rows > 0) {
        PFileInfo last = list.ListFilter().GetRow(rows - 1);
        // Entry i is named to_string(i) and carries record i, so the two must agree.
        EXPECT_EQ(*list.GetData<int>(last, DATA_FAT_FILE), std::stoi(last->Name));
        EXPECT_EQ(GetEntryFullPath(last), "C:\\" + last->Name);
      }
    }
    std::this_thread::yield();
  }
  writer.join();
  ASSERT_EQ(list.ListFilter().Count(), 2000);
  // Rows keep insertion order, so row i carries record i.
  for (int32_t i = 0; i < 2000; ++i) EXPECT_EQ(*list.GetData<int>(list.ListFilter().GetRow(i), DATA_FAT_FILE), i);
}

}  // namespace
}  // namespace kw
