// The engine as the window drives it: CreateEngine, RefreshDisks, scans of a queue of volumes,
// recoveries with the target-name queries, stops, FreeEngine. The volumes are made by mkfs.fat
// and mtools, and by mkntfs and ntfs-3g (scripts/make-test-volumes): I: holds the FAT scanner's
// cases (FAT16, 2 KiB clusters, the originals of its deleted files beside it), F: the demo tree
// (FAT32), H: the NTFS test tree. The Wine test session maps these letters; natively the tests
// map them to the same images.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "base/TextUtils.h"
#include "base/Thread.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "engine/UndeleteErr.h"
#include "engine/MftRecord.h"
#include "support/FatImageWriter.h"
#include "support/MappedImage.h"
#include "sys/File.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

// A file that cannot be sized, such as one never created, gives an empty vector, so "no file"
// compares equal to an expected empty byte list.
std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return {};
  std::vector<uint8_t> bytes(size);
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
  return bytes;
}

// The deleted files of the two volumes, and the originals holding their bytes.
const std::map<std::string, std::string> kCasesFiles = {
    {"I:\\$uarterly report 2026.doc", "report"}, {"I:\\$af\xE9 men\xFC long name.txt", "menu"},
    {"I:\\$EADME.TXT", "readme"},                {"I:\\$mpty file.txt", "empty"},
    {"I:\\$EUSED.BIN", "filler"},                {"I:\\Documents\\Old Letters\\$etter to Anna.txt", "letter"},
    {"I:\\$rash\\$nner file.bin", "inner"},      {"I:\\$rash\\$EEPER\\$EEP.TXT", "deep"},
};
// Five deleted files on F:; with the eight of kCasesFiles a scan of both volumes finds 5 + 8 = 13,
// the count the completion log line states.
const std::set<std::string> kDemoFiles = {
    "F:\\Documents\\$uarterly report 2026.doc", "F:\\Documents\\Old Letters\\$etter to Anna.txt",
    "F:\\Pictures from the holiday\\$each at sunset.jpg", "F:\\$EADME.TXT", "F:\\$mpty file.txt"};

// Each test builds a fresh engine whose callbacks feed the fields below, then drives it as the
// window would and serves its marshalled calls itself; the mapped volumes are static and shared by
// every test of the process.
class EngineEndToEnd : public ::testing::Test {
 protected:
  // Runs once per process before any test, so every test here sees the same volumes and letter
  // mappings.
  static void SetUpTestSuite() {
#ifdef _WIN32
    // Under Wine the volumes are taken as already made, and the session itself maps their letters.
    volumes_ = fs::path(KW_BINARY_DIR) / "volumes";
#else
    // The Wine session's volumes, made once for every test process (they run in parallel).
    volumes_ = fs::path(KW_BINARY_DIR) / "test-volumes" / "session";
    // Making the folder also makes its parent, where the lock file beside it is created.
    fs::create_directories(volumes_);
    // flock lets only one process at a time run the script on this folder; its output is
    // discarded, so only the exit status reports a failure.
    const std::string command = "flock \"" + volumes_.string() + ".lock\" \"" KW_SOURCE_DIR
                                "/scripts/make-test-volumes\" \"" + volumes_.string() + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The mappings are kept in static pointers so they last until TearDownTestSuite, across every
    // test of the suite.
    cases_ = std::make_unique<test::MappedImage>('I', (volumes_ / "fatcases.img").string());
    demo_ = std::make_unique<test::MappedImage>('F', (volumes_ / "fat32.img").string());
    large_ = std::make_unique<test::MappedImage>('J', (volumes_ / "large.img").string());
    // Kept so a test can compare the raw image bytes before and after a recovery.
    casesImage_ = (volumes_ / "fatcases.img").string();
#endif
    // Holds the original bytes of each deleted file, under the names given as the values of
    // kCasesFiles.
    originals_ = volumes_ / "fatcases.orig";
  }
  // Dropping the pointers removes the letter mappings; under Wine they were never set, and
  // resetting an empty pointer does nothing.
  static void TearDownTestSuite() {
    cases_.reset();
    demo_.reset();
    large_.reset();
  }

  // The scratch folder is named after the test, so tests running at once in separate processes
  // never share a destination.
  void SetUp() override {
    dest_ = test::ScratchDir(std::string("engine-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateEngine();
    // The engine must exist before RefreshDisks, and the drive list must be read before any scan
    // names a letter.
    ASSERT_EQ(UndeleteMaster->RefreshDisks(), ERR_NO_ERROR);
    UndeleteMaster->SetOnScanComplete([this](int32_t n) {
      // The count is stored before the done flag, so a reader that sees scanDone_ true also sees
      // this scan's count.
      filesFound_ = n;
      scanDone_ = true;
    });
    UndeleteMaster->SetOnFileFound([this](const std::string& path, PFileInfo) { found_.push_back(path); });
    UndeleteMaster->OnScanStart = [this](TScanner& scanner) { started_.push_back(scanner.DriveLetter()); };
    UndeleteMaster->OnRecoveryDone = [this] { ++recoveries_; };
    UndeleteMaster->OnOverallProgress = [this](int32_t p) { overall_ = p; };
    // Every query is recorded under lock_, which Stages also takes; the name query is answered
    // with TargetFor's path, and the exists query is handed to onExists_ when a test has set one.
    UndeleteMaster->OnRecoveryQuery = [this](TRecoveryQuery stage, std::string& name) {
      {
        std::lock_guard guard(lock_);
        queries_.push_back({stage, name});
      }
      if (stage == rqTargetName) name = TargetFor(name);
      if (stage == rqTargetExists && onExists_) onExists_(name);
    };
  }
  // Each test frees its engine, so the next test starts from CreateEngine again.
  void TearDown() override { FreeEngine(); }

  // Serves the marshalled calls until Done, as the window's message loop does.
  template <class Pred>
  void PumpUntil(Pred Done) {
    // The loop serves marshalled calls in waits of up to 10 ms and fails the test if the engine
    // runs for more than two minutes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!Done()) {
      CheckSynchronize(10);
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the engine did not finish";
    }
  }

  // The results are cleared before the start so they hold only this scan's; roots stays alive
  // because the function does not return until the scan completes.
  int32_t Scan(const std::vector<std::string>& Roots, const TFileFilter& Filter = {}) {
    TStringList roots;
    for (const std::string& root : Roots) roots.Add(root);
    TScanMask mask;
    mask.Filter = Filter;
    mask.Folders = &roots;
    scanDone_ = false;
    found_.clear();
    started_.clear();
    EXPECT_EQ(UndeleteMaster->StartScan(mask, OP_SCAN), ERR_NO_ERROR);
    PumpUntil([this] { return scanDone_.load(); });
    return filesFound_;
  }

  // One recovery request fires OnRecoveryDone once, however many entries it holds, so waiting for
  // the counter to pass its old value waits for the whole run.
  void Recover(const std::vector<PFileInfo>& Entries) {
    const int before = recoveries_;
    ASSERT_EQ(UndeleteMaster->RecoverFiles(Entries), ERR_NO_ERROR);
    PumpUntil([&] { return recoveries_ > before; });
  }

  // A linear search of the master list under the engine lock; it returns null when no entry has
  // that full path, which callers check with ASSERT.
  static PFileInfo Find(const std::string& FullPath) {
    TEngineGuard guard(EngineLock());
    for (int32_t i = 0; i < MasterList->Count(); ++i)
      if (GetEntryFullPath(MasterList->GetEntry(i)) == FullPath) return MasterList->GetEntry(i);
    return nullptr;
  }

  // "I:\a\b.txt" -> dest/I/a/b.txt, its folders made: the window's "Keep folders structure".
  std::string TargetFor(const std::string& FullPath) const {
    std::string relative = FullPath;
    relative.erase(1, 1);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path target = dest_ / relative;
    fs::create_directories(target.parent_path());
    return target.string();
  }

  // Copies the stages under the lock, so a query arriving during the read cannot change the list
  // being walked.
  std::vector<TRecoveryQuery> Stages() {
    std::lock_guard guard(lock_);
    std::vector<TRecoveryQuery> stages;
    for (const auto& q : queries_) stages.push_back(q.first);
    return stages;
  }

  // A substring match against each journal line, so a test can name just part of a message.
  static bool Logged(const std::string& Text) {
    for (const std::string& line : LogJournal->Lines())
      if (line.find(Text) != std::string::npos) return true;
    return false;
  }

  // Shared by every test of the process and set only in SetUpTestSuite.
  static inline fs::path volumes_, originals_;
  static inline std::string casesImage_;
  static inline std::unique_ptr<test::MappedImage> cases_, demo_, large_;

  fs::path dest_;
  // Written by the engine's callbacks and polled by PumpUntil, so kept atomic.
  std::atomic<bool> scanDone_{false};
  std::atomic<int32_t> filesFound_{-1};
  std::atomic<int> recoveries_{0};
  std::atomic<int32_t> overall_{-1};
  std::vector<std::string> found_;  // GUI thread only
  std::string started_;             // GUI thread only
  // Guards queries_, which OnRecoveryQuery appends to and Stages and the tests read.
  std::mutex lock_;
  std::vector<std::pair<TRecoveryQuery, std::string>> queries_;
  // Left empty, the exists query returns the name unchanged.
  std::function<void(std::string&)> onExists_;
};

// q: is never mapped; the engine logs the attempt and the failure but starts no scanner for it, so
// started_ holds only F and I.
TEST_F(EngineEndToEnd, ScansTheQueueInOrderAndSkipsAMissingDrive) {
  TStringList roots;
  for (const char* root : {"F:\\", "q:\\", "I:\\"}) roots.Add(root);
  TScanMask mask;
  mask.Folders = &roots;
  ASSERT_EQ(UndeleteMaster->StartScan(mask, OP_SCAN), ERR_NO_ERROR);
  // F:'s worker waits for its first found file to be served: the scan is running.
  EXPECT_TRUE(UndeleteMaster->Scanning());
  // While the scan runs, a second scan, a drive refresh and a recovery are each refused with the
  // same error.
  EXPECT_EQ(UndeleteMaster->StartScan(mask, OP_SCAN), ERR_ALREADY_SCANNING);
  EXPECT_EQ(UndeleteMaster->RefreshDisks(), ERR_ALREADY_SCANNING);
  EXPECT_EQ(UndeleteMaster->RecoverFiles(std::vector<PFileInfo>{nullptr}), ERR_ALREADY_SCANNING);
  PumpUntil([this] { return scanDone_.load(); });

  EXPECT_EQ(started_, "FI");
  // 5 demo files plus 8 case files gives 13.
  EXPECT_EQ(filesFound_, int32_t(kDemoFiles.size() + kCasesFiles.size()));
  std::set<std::string> expected(kDemoFiles);
  for (const auto& [path, original] : kCasesFiles) expected.insert(path);
  EXPECT_EQ(std::set<std::string>(found_.begin(), found_.end()), expected);
  // Comparing sizes as well as sets catches a file reported twice.
  EXPECT_EQ(found_.size(), expected.size());

  std::vector<std::string> order;
  for (const std::string& line : LogJournal->Lines())
    for (const char* text : {"Scanning disk [-f-]", "Scanning disk [-q-]", "Disk [-q-] not found or can't be scanned",
                             "Scanning disk [-i-]", "Scan completed, 13 file(s) found"})
      if (line.find(text) != std::string::npos) order.push_back(text);
  // The log names drives in lower case whatever case the roots were given in.
  EXPECT_EQ(order, (std::vector<std::string>{"Scanning disk [-f-]", "Scanning disk [-q-]",
                                             "Disk [-q-] not found or can't be scanned", "Scanning disk [-i-]",
                                             "Scan completed, 13 file(s) found"}));
}

// Cutting the file at cluster 900 keeps DOCS (cluster 10) and FOUND.TXT's cluster 100, and leaves
// GONE's cluster 950 past the end.
TEST_F(EngineEndToEnd, AVolumeNotReadWholeIsNamedWithItsErrorsAndTheFilesStillFound) {
  // A FAT12 volume cut short: DOCS and its deleted file lie before the cut, GONE after it.
  test::FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  test::FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "DOCS       ", .Attributes = 0x10, .FirstCluster = 10});
  root.Entry({.Name83 = "GONE       ", .Attributes = 0x10, .FirstCluster = 950});
  image.SetFat(10, image.EndOfChain());
  image.SetFat(950, image.EndOfChain());
  test::FatImageWriter::Dir docs = image.Folder({10});
  docs.Entry({.Name83 = "FOUND   TXT", .FirstCluster = 100, .Size = 10, .Deleted = true});
  const std::string path = (test::ScratchDir("engine-cut-volume") / "volume.img").string();
  image.Save(path);
  fs::resize_file(path, image.ClusterOffset(900));
  test::MappedImage cut(test::kFatImageLetter, path);
  // Without a mapped letter there is no volume to scan, so the test is skipped rather than failed.
  if (!cut.Mapped()) GTEST_SKIP() << "this volume image cannot be mapped to a letter here";
  // SetUp read the drive list before this image was mapped, so it is read again.
  ASSERT_EQ(UndeleteMaster->RefreshDisks(), ERR_NO_ERROR);

  // The five demo files plus FOUND.TXT makes six.
  EXPECT_EQ(Scan({"F:\\", "M:\\"}), int32_t(kDemoFiles.size()) + 1);
  const std::vector<TVolumeReadErrors> unread = UndeleteMaster->ScanReadErrors();
  ASSERT_EQ(unread.size(), 1u) << "F: reads whole";
  EXPECT_EQ(unread[0].DriveLetter, 'M');
  EXPECT_EQ(unread[0].Count, 2) << "the volume's end and GONE's cluster";
  ASSERT_EQ(unread[0].Lines.size(), 2u);
  EXPECT_NE(unread[0].Lines[0].find("the volume is cut short"), std::string::npos) << unread[0].Lines[0];
  EXPECT_NE(unread[0].Lines[1].find("M:\\GONE\\ could not be read"), std::string::npos) << unread[0].Lines[1];
  EXPECT_EQ(unread[0].FilesFound, 1);
  for (const std::string& line : unread[0].Lines) EXPECT_TRUE(Logged(line)) << line;

  // A scan with no unreadable volume must leave the list empty, which shows the earlier scan's
  // errors are not kept.
  Scan({"F:\\"});
  EXPECT_EQ(UndeleteMaster->ScanReadErrors().size(), 0u) << "each scan tells its own";
}

TEST_F(EngineEndToEnd, NestedRootsScanTheDriveOnceAndFolderRootsNarrowIt) {
  // The folder root and the repeated drive root in either case collapse into one scan of I:, which
  // finds all eight files.
  EXPECT_EQ(Scan({"i:\\documents\\", "I:\\", "i:\\"}), int32_t(kCasesFiles.size()));
  EXPECT_EQ(started_, "I");
  // A folder root keeps only files under that folder, here just the letter.
  EXPECT_EQ(Scan({"I:\\Documents\\"}), 1);
  EXPECT_EQ(found_, std::vector<std::string>{"I:\\Documents\\Old Letters\\$etter to Anna.txt"});
}

TEST_F(EngineEndToEnd, ScanFiltersChooseTheFilesKept) {
  struct Case {
    const char* what;
    uint32_t flags;
    const char* masks;
    int32_t minCondition;
    int64_t size;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {"name anywhere", FILTER_NAME, "report", 0, 0, {"$uarterly report 2026.doc"}},
      {"two masks", FILTER_NAME, "*.doc;*nner*", 0, 0, {"$uarterly report 2026.doc", "$nner file.bin"}},
      {"condition above 0", FILTER_CONDITION, "", 0, 0,
       {"$uarterly report 2026.doc", "$af\xE9 men\xFC long name.txt", "$EADME.TXT", "$etter to Anna.txt",
        "$nner file.bin", "$EEP.TXT"}},
      {"size below 1000", FILTER_SIZE | FILTER_SIZE_BELOW, "", 0, 1000,
       {"$mpty file.txt", "$etter to Anna.txt", "$EEP.TXT"}},
  };
  // Each case scans I: again with its own filter; names are compared by their last path part,
  // after the final backslash.
  for (const Case& c : cases) {
    TFileFilter filter;
    filter.Flags = c.flags;
    filter.Masks = c.masks;
    filter.MinCondition = c.minCondition;
    filter.SizeFrom = c.size;
    EXPECT_EQ(Scan({"I:\\"}, filter), int32_t(c.names.size())) << c.what;
    std::set<std::string> names;
    for (const std::string& path : found_) names.insert(path.substr(path.rfind('\\') + 1));
    EXPECT_EQ(names, c.names) << c.what;
  }
}

// The stop is asked for inside the first found-file callback, while F: is still being scanned.
TEST_F(EngineEndToEnd, StopMidScanEndsTheQueue) {
  UndeleteMaster->SetOnFileFound([this](const std::string& path, PFileInfo) {
    found_.push_back(path);
    if (found_.size() == 1) UndeleteMaster->StopScan();
  });
  Scan({"F:\\", "I:\\"});
  // The worker runs ahead of the window by a few batches, so the stop ends the queue: the
  // volume after F: is never started.
  EXPECT_EQ(started_, "F");
  EXPECT_GE(found_.size(), 1u);
  for (const std::string& path : found_) EXPECT_TRUE(kDemoFiles.contains(path)) << path;
  EXPECT_FALSE(UndeleteMaster->Scanning());
  EXPECT_TRUE(Logged("Scan terminated by user"));
}

// The root folder J: is chosen along with every file, so each file is reachable twice; the checks
// below show each is asked about, and so written, only once.
TEST_F(EngineEndToEnd, ALargeRunRecoversEveryFileOnceThoughItsFolderIsChosenToo) {
  // J: holds 10 000 deleted files in 200 folders: the run hands over more entries than it keeps.
  const int32_t files = Scan({"J:\\"});
  ASSERT_GT(files, 2048);
  std::vector<PFileInfo> chosen{Find("J:")};
  {
    TEngineGuard guard(EngineLock());
    for (int32_t i = 0; i < MasterList->Count(); ++i)
      if (!MasterList->GetEntry(i)->IsFolder) chosen.push_back(MasterList->GetEntry(i));
  }
  ASSERT_TRUE(chosen.front());
  // The device-open counter is read before the run, so the difference counts only the recovery's
  // own opens.
  const uint64_t opensBefore = sys::DeviceOpenCount();
  Recover(chosen);
  // The whole run reads J: through one reader, not one per file.
  EXPECT_EQ(sys::DeviceOpenCount() - opensBefore, 1u);
  std::set<std::string> asked;
  // queries_ is read here after Recover has waited for the whole run.
  for (const auto& [stage, name] : queries_) {
    EXPECT_EQ(stage, rqTargetName) << name;
    EXPECT_TRUE(asked.insert(name).second) << name << " was asked about twice";
  }
  // One name query per found file: no file skipped and none repeated.
  EXPECT_EQ(asked.size(), size_t(files));
  EXPECT_EQ(overall_, 100);
}

// $rash is chosen with its own file $nner file.bin, so that file must be recovered only once;
// $rash also brings in $EEPER\$EEP.TXT.
TEST_F(EngineEndToEnd, RecoversFoldersAndFilesEachOnceWithTimesAndAttributes) {
  Scan({"I:\\"});
  const PFileInfo trash = Find("I:\\$rash");
  const PFileInfo inner = Find("I:\\$rash\\$nner file.bin");
  const PFileInfo report = Find("I:\\$uarterly report 2026.doc");
  ASSERT_TRUE(trash && inner && report);
  ASSERT_TRUE(trash->IsFolder);
  // Bit 0 of 0x21 is read-only, which the recovered copy is expected to carry.
  report->Attributes = 0x21;  // read-only and archive, as if the volume had them

  Recover({inner, trash, report});

  const std::vector<std::string> files = {"I:\\$rash\\$nner file.bin", "I:\\$uarterly report 2026.doc",
                                          "I:\\$rash\\$EEPER\\$EEP.TXT"};
  // Three files and three name queries: no folder is asked about, and no file twice.
  EXPECT_EQ(Stages(), std::vector<TRecoveryQuery>(files.size(), rqTargetName));
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const PFileInfo entry = Find(path);
    const std::string target = TargetFor(path);
    EXPECT_EQ(FileBytes(target), FileBytes(originals_ / kCasesFiles.at(path)));
    sys::DirSearch search;
    sys::FindData data;
    ASSERT_TRUE(search.First(target, data));
    EXPECT_EQ(data.LastWriteTime, entry->LastWriteTime);
    EXPECT_EQ(sys::FileAttrs(target) & 1u, entry->Attributes & 1u);
  }
  EXPECT_EQ(overall_, 100);
  EXPECT_EQ(recoveries_, 1);
  // Resets the copy's attributes to 0x80, dropping the read-only bit the recovery gave it.
  sys::SetFileAttrs(TargetFor("I:\\$uarterly report 2026.doc"), 0x80);
}

// A file of 100000 'x' bytes is written at the target first, so each recovery meets an existing
// target and asks the exists query; the answer decides between rename, overwrite and skip.
TEST_F(EngineEndToEnd, TargetQueriesRenameOverwriteOrSkip) {
  Scan({"I:\\"});
  const PFileInfo report = Find("I:\\$uarterly report 2026.doc");
  ASSERT_TRUE(report);
  const std::vector<uint8_t> recovered = FileBytes(originals_ / "report");
  const std::string target = TargetFor("I:\\$uarterly report 2026.doc");
  const std::string renamed = dest_.string() + "/I/$uarterly report 2026_1.doc";
  const std::vector<uint8_t> old(100000, 'x');

  struct Case {
    const char* what;
    std::function<void(std::string&)> answer;
    std::vector<uint8_t> atTarget;
    std::vector<uint8_t> atRenamed;
  };
  const Case cases[] = {
      {"rename", [&](std::string& name) { name = renamed; }, old, recovered},
      {"overwrite in another letter case", [&](std::string& name) { name = AnsiUpperCase(name); }, recovered, {}},
      {"skip", [&](std::string& name) { name.clear(); }, old, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed before each case so a copy from the rename case cannot satisfy a later case's check.
    fs::remove(renamed);
    std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
    onExists_ = c.answer;
    {
      std::lock_guard guard(lock_);
      queries_.clear();
    }
    // The renamed path is expected to hold nothing in the overwrite and skip cases, and FileBytes
    // gives an empty vector for a missing file.
    Recover({report});
    EXPECT_EQ(Stages(), (std::vector<TRecoveryQuery>{rqTargetName, rqTargetExists}));
    EXPECT_EQ(FileBytes(target), c.atTarget);
    EXPECT_EQ(FileBytes(renamed), c.atRenamed);
  }
  EXPECT_TRUE(Logged("was overwritten"));

  // An empty answer to the name query creates nothing at all.
  UndeleteMaster->OnRecoveryQuery = [](TRecoveryQuery, std::string& name) { name.clear(); };
  // The earlier TargetFor calls made dest/I; with it removed, finding no folder afterwards shows
  // the empty answer created no folders.
  fs::remove_all(dest_ / "I");
  Recover({report});
  EXPECT_FALSE(fs::exists(dest_ / "I"));
}

// The report's 70000 bytes need two copy blocks, so stopping after the first leaves a partial file
// for the engine to delete.
TEST_F(EngineEndToEnd, StopMidCopyDeletesThePartialFileAndDropsTheRest) {
  Scan({"I:\\"});
  const PFileInfo report = Find("I:\\$uarterly report 2026.doc");  // 70000 bytes: two blocks
  const PFileInfo readme = Find("I:\\$EADME.TXT");
  ASSERT_TRUE(report && readme);
  std::atomic<int> blocks{0};
  UndeleteMaster->OnFileProgress = [&](int32_t) {
    if (++blocks == 1) UndeleteMaster->StopRecovery();
  };
  Recover({report, readme});
  // One block only: the stop took effect before the second block of the report and before README
  // was started.
  EXPECT_EQ(blocks, 1);
  EXPECT_FALSE(fs::exists(TargetFor("I:\\$uarterly report 2026.doc")));
  EXPECT_FALSE(fs::exists(TargetFor("I:\\$EADME.TXT")));
  EXPECT_TRUE(Logged("Recovery terminated by user"));
  EXPECT_TRUE(Logged("was deleted"));

  // The thread takes the next request as usual.
  UndeleteMaster->OnFileProgress = nullptr;
  // After the stop, the same recovery thread serves a new request from the start.
  Recover({readme});
  EXPECT_EQ(FileBytes(TargetFor("I:\\$EADME.TXT")), FileBytes(originals_ / "readme"));
}

TEST_F(EngineEndToEnd, TargetsThatCannotBeCreatedAreReportedAndSkipped) {
  Scan({"I:\\"});
  const PFileInfo readme = Find("I:\\$EADME.TXT");
  const PFileInfo letter = Find("I:\\Documents\\Old Letters\\$etter to Anna.txt");
  const PFileInfo deep = Find("I:\\$rash\\$EEPER\\$EEP.TXT");
  ASSERT_TRUE(readme && letter && deep);
  // The folder "no such folder" is never made, so creating this target fails.
  const std::string missingFolder = (dest_ / "no such folder" / "readme.txt").string();
  // "inside/../.." resolves to dest's parent, outside the destination; the check below makes sure
  // nothing was written there.
  const std::string escaping = (dest_ / "inside" / ".." / ".." / "escaped.txt").string();
  std::vector<std::string> failed;
  UndeleteMaster->OnRecoveryQuery = [&](TRecoveryQuery stage, std::string& name) {
    if (stage == rqCreateFailed) failed.push_back(name);
    if (stage != rqTargetName) return;
    if (name == "I:\\$EADME.TXT") name = missingFolder;
    else if (name == "I:\\$rash\\$EEPER\\$EEP.TXT") name = escaping;
    else name = TargetFor(name);
  };
  Recover({readme, deep, letter});
  // The failures are reported in request order, and the letter after them is still recovered.
  EXPECT_EQ(failed, (std::vector<std::string>{missingFolder, escaping}));
  EXPECT_FALSE(fs::exists(dest_.parent_path() / "escaped.txt"));
  EXPECT_EQ(FileBytes(TargetFor("I:\\Documents\\Old Letters\\$etter to Anna.txt")), FileBytes(originals_ / "letter"));
}

#ifndef _WIN32  // checked on the image file
// With no query handler no target name is ever given, so the destination stays empty and the
// image's bytes are unchanged.
TEST_F(EngineEndToEnd, WithoutATargetQueryNothingIsWritten) {
  Scan({"I:\\"});
  const std::vector<uint8_t> before = FileBytes(casesImage_);
  UndeleteMaster->OnRecoveryQuery = nullptr;
  Recover({Find("I:\\$EADME.TXT"), Find("I:\\$rash")});
  EXPECT_TRUE(FileBytes(casesImage_) == before);
  EXPECT_TRUE(fs::is_empty(dest_));
}
#endif

TEST_F(EngineEndToEnd, FreeEngineStopsARunningScanAndRecovery) {
  TStringList roots;
  roots.Add("F:\\");
  roots.Add("I:\\");
  TScanMask mask;
  mask.Folders = &roots;
  ASSERT_EQ(UndeleteMaster->StartScan(mask, OP_SCAN), ERR_NO_ERROR);
  // The engine is freed while the scan runs; its worker waits inside a marshalled call.
  FreeEngine();  // F:'s worker waits inside a marshalled call: the join serves it

  CreateEngine();
  // The new engine has none of SetUp's callbacks, so this test sets the ones it needs itself.
  ASSERT_EQ(UndeleteMaster->RefreshDisks(), ERR_NO_ERROR);
  UndeleteMaster->SetOnScanComplete([this](int32_t) { scanDone_ = true; });
  UndeleteMaster->OnRecoveryQuery = [this](TRecoveryQuery stage, std::string& name) {
    if (stage == rqTargetName) name = TargetFor(name);
  };
  Scan({"I:\\"});
  std::vector<PFileInfo> all;
  for (int32_t i = 0; i < MasterList->Count(); ++i) all.push_back(MasterList->GetEntry(i));
  ASSERT_EQ(UndeleteMaster->RecoverFiles(all), ERR_NO_ERROR);
  // Freed while the recovery just requested is still in progress.
  FreeEngine();
}

// NTFS: the test tree made by mkntfs and ntfs-3g (scripts/lib/ntfs-volumes.sh) at H:.
class NtfsEndToEnd : public EngineEndToEnd {
 protected:
  // The skip comes before the base SetUp, so a skipped test never creates an engine; H: is mapped
  // before it, so RefreshDisks sees the letter.
  void SetUp() override {
    // H: is there only where ntfs-3g could mount when the volumes were made.
    if (!fs::exists(volumes_ / "ntfs.img")) GTEST_SKIP() << "no NTFS test volume (no FUSE mount for ntfs-3g)";
    ntfsOriginals_ = volumes_ / "ntfs.orig";
#ifndef _WIN32
    mapping_ = std::make_unique<test::MappedImage>('H', (volumes_ / "ntfs.img").string());
    ASSERT_TRUE(mapping_->Mapped());
#endif
    EngineEndToEnd::SetUp();
  }

  fs::path ntfsOriginals_;
  std::unique_ptr<test::MappedImage> mapping_;
};

TEST_F(NtfsEndToEnd, RecoversFoldersNamedStreamsAndEncryptedFilesRaw) {
  // At least 13 entries are expected from the NTFS tree.
  ASSERT_GE(Scan({"H:\\"}), 13);
  const PFileInfo docs = Find("H:\\Docs");
  const PFileInfo streams = Find("H:\\streams.txt");
  const PFileInfo report = Find("H:\\Docs\\report.doc");
  ASSERT_TRUE(docs && streams && report);
  {
    // As if the volume had stored it encrypted: its data are exported as they lie.
    TEngineGuard guard(EngineLock());
    // The flag is set under the engine lock, as the other master list accesses are.
    MasterList->GetData<TNtfsFileInfo>(report, DATA_NTFS_FILE)->Encrypted = true;
  }
  Recover({docs, streams});

  EXPECT_EQ(FileBytes(TargetFor("H:\\streams.txt")), FileBytes(ntfsOriginals_ / "streams.txt"));
  EXPECT_EQ(FileBytes(TargetFor("H:\\Docs\\Old\\letter.txt")), FileBytes(ntfsOriginals_ / "Docs" / "Old" / "letter.txt"));
  EXPECT_FALSE(fs::exists(TargetFor("H:\\Docs\\report.doc")));
  // The raw export keeps its last 512-byte block whole: 70000 bytes become 70144.
  const std::vector<uint8_t> raw = FileBytes(TargetFor("H:\\Docs\\report.doc") + ".efs");
  const std::vector<uint8_t> original = FileBytes(ntfsOriginals_ / "Docs" / "report.doc");
  // 70000 bytes rounded up to whole 512-byte blocks: 137 × 512 = 70144; the first 70000 must be
  // the original's bytes.
  ASSERT_EQ(raw.size(), 70144u);
  EXPECT_TRUE(std::equal(original.begin(), original.end(), raw.begin()));
#ifndef _WIN32
  // Named streams beside their file as "name:stream" (a Unix folder under Wine has none).
  for (const char* name : {"alt", "big"})
    EXPECT_EQ(FileBytes(TargetFor("H:\\streams.txt") + ":" + name),
              FileBytes(ntfsOriginals_ / (std::string("streams.txt;") + name)))
        << name;
#endif
}

}  // namespace
}  // namespace kw
