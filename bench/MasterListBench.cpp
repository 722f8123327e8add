// The master list at the scale of a large volume: adding entries with their records, looking
// records up, filtering the view, and removing one volume's entries.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/FilesMasterList.h"
#include "engine/UndeleteClasses.h"
#include "engine/UndeleteErr.h"
#include "Timing.h"

namespace {

// Two volumes' scanners that never scan: the list asks each to release its entries as they go.
class IdleScanner : private kw::TScannerHost, public kw::TScanner {
 public:
  // Both instances pass the letter 'A' and act as their own host, so only the pointer tells them
  // apart; entries carry that pointer and RemoveScannerEntries selects by it.
  explicit IdleScanner(kw::TFilesMasterList& list) : TScanner('A', *this), list_(list) {}
  int32_t Scan() override { return kw::ERR_NO_ERROR; }
  int32_t SecondPass() override { return kw::ERR_NO_ERROR; }
  // There is nothing to release: each record given to AddData arrives as a unique_ptr, so the list
  // holds it.
  void FreeEntry(kw::PFileInfo) override {}

 private:
  // Every callback the scanner makes about its list reaches the list given at construction.
  kw::TFilesMasterList& ScanList() override { return list_; }
  // No entry is filtered out, so all 400 000 are kept.
  bool ScanFilterTest(const kw::TFileInfo&) override { return true; }
  void ScanNextDisk(kw::TScanner*) override {}
  void DoScanProgress(int64_t, int64_t) override {}
  void ScanStarted(kw::TScanner&) override {}
  void FileFound(const std::string&, kw::PFileInfo) override {}
  bool ScanStopRequested() override { return false; }

  kw::TFilesMasterList& list_;
};

}  // namespace

int main() {
  using namespace kw;
  using bench::Time;
  constexpr int Entries = 400000;
  TFilesMasterList list;
  IdleScanner idleA(list), idleB(list);
  TScanner* scannerA = &idleA;
  TScanner* scannerB = &idleB;
  std::vector<PFileInfo> added;
  added.reserve(Entries);

  Time("add entries with a record each", [&] {
    for (int i = 0; i < Entries; ++i) {
      TFileInfo info;
      // Indices divisible by 3 get ".doc": 0, 3, ..., 399 999 make 133 334 of the 400 000 names.
      info.Name = "file" + std::to_string(i) + (i % 3 ? ".txt" : ".doc");
      info.Size = i;
      // Odd indices go to scanner A and even ones to B, 200 000 each, so removing A's entries
      // later leaves 200 000.
      info.Scanner = i % 2 ? scannerA : scannerB;
      PFileInfo entry = list.AddEntry(info);
      list.AddData(entry, DATA_FAT_FILE, std::make_unique<int>(i));
      // Rows of the view are added as each entry arrives, so the filter step below starts from a
      // full view.
      list.ListFilter().AddIfMatches(entry);
      added.push_back(entry);
    }
  });
  Time("look up every record", [&] {
    long sum = 0;
    for (PFileInfo entry : added) sum += *list.GetData<int>(entry, DATA_FAT_FILE);
    // The sum of 0..399 999 is never zero; the check only gives the result a use, so the lookups
    // count.
    if (sum == 0) std::printf("?\n");
  });
  Time("filter the view by a name mask", [&] {
    TFileFilter filter;
    filter.Flags = FILTER_NAME;
    filter.Masks = ".*[.]doc";
    list.ListFilter().SetFilter(filter);
  });
  // This removes the odd-indexed half; the line below shows what is left in the list and in the
  // filtered view.
  Time("remove one volume's entries", [&] { list.RemoveScannerEntries(scannerA); });
  std::printf("%d entries left, %d rows\n", list.Count(), list.ListFilter().Count());
  return 0;
}
