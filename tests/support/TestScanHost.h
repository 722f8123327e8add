// A scanner host for engine tests: a master list of its own, a scan filter that takes
// everything unless a test gives one, and a record of what the scanner reported. It serves a
// threaded pass on the test's (main) thread the way the window does: the marshalled calls run
// while the test waits for the pass to end.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "base/Thread.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteClasses.h"
#include "engine/UndeleteErr.h"

namespace kw::test {

class TestScanHost : public TScannerHost {
 public:
  TFilesMasterList List;
  std::function<bool(const TFileInfo&)> Filter;
  std::vector<std::string> Found;         // full paths reported as found, in order
  std::vector<TScanner*> Started;         // scanners whose scan start was reported
  std::atomic<int> Finished{0};           // passes handed over
  std::atomic<size_t> FoundAtHandOver{0};  // files reported when the last pass handed over
  std::atomic<int> ProgressReports{0};
  std::atomic<bool> StopAll{false};
  std::function<void(const std::string&)> OnFound;  // runs on the main thread after recording

  TFilesMasterList& ScanList() override { return List; }
  bool ScanFilterTest(const TFileInfo& Entry) override { return !Filter || Filter(Entry); }
  void ScanNextDisk(TScanner*) override {
    FoundAtHandOver = Found.size();
    ++Finished;
  }
  void DoScanProgress(int64_t, int64_t) override { ++ProgressReports; }
  void ScanStarted(TScanner& Scanner) override { Started.push_back(&Scanner); }
  void FileFound(const std::string& FullPath, PFileInfo) override {
    Found.push_back(FullPath);
    if (OnFound) OnFound(FullPath);
  }
  bool ScanStopRequested() override { return StopAll; }

  // Starts a pass and serves its marshalled calls until it has handed over; the start's code.
  int32_t RunPass(TScanner& Scanner, const TScanMask& Mask = {}, uint8_t Op = OP_SCAN) {
    const int before = Finished;
    const int32_t code = Scanner.Start(Mask, Op);
    if (IsFatalError(code)) return code;
    while (Finished == before) CheckSynchronize(10);
    return code;
  }
};

}  // namespace kw::test
