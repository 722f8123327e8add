// The engine as the window drives it, on small hand-made FAT volumes that show one damage
// each: sizes the volume cannot hold, unreadable data, targets that already exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "engine/FilesMasterList.h"
#include "engine/RecoveryTargets.h"
#include "engine/UndeleteCore.h"
#include "engine/UndeleteErr.h"
#include "support/FatImageWriter.h"
#include "support/MappedImage.h"
#include "support/NtfsImageBuilder.h"
#include "sys/File.h"
#include "sys/LastError.h"

namespace kw {
namespace {

namespace fs = std::filesystem;
using test::FatImageWriter;

constexpr char kLetter = test::kFatImageLetter;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) { return test::PatternBytes(size, seed); }

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HandMadeVolumeEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::ScratchDir(std::string("handmade-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateEngine();
  }
  void TearDown() override {
    FreeEngine();
    mapping_.reset();
  }

  // Saves the image (cut to keepBytes when given), maps it and reads the disk list; false where
  // images cannot be mapped.
  bool Use(const FatImageWriter& image, uint64_t keepBytes = 0) {
    const fs::path path = dir_ / "volume.img";
    image.Save(path.string());
    if (keepBytes) fs::resize_file(path, keepBytes);
    return UseFile(path, kLetter);
  }
  bool Use(const test::NtfsImageBuilder& image) {
    const fs::path path = dir_ / "volume.img";
    image.Save(path.string());
    return UseFile(path, test::kNtfsImageLetter);
  }
  bool UseFile(const fs::path& path, char letter) {
    letter_ = letter;
    mapping_ = std::make_unique<test::MappedImage>(letter, path.string());
    if (!mapping_->Mapped()) return false;
    EXPECT_EQ(UndeleteMaster->RefreshDisks(), ERR_NO_ERROR);
    UndeleteMaster->SetOnScanComplete([this](int32_t) { scanDone_ = true; });
    UndeleteMaster->OnRecoveryDone = [this] { ++recoveries_; };
    UndeleteMaster->OnRecoveryQuery = [this](TRecoveryQuery stage, std::string& name) {
      if (stage == rqTargetName) name = (dir_ / name.substr(name.rfind('\\') + 1)).string();
      if (stage == rqTargetExists) return;  // the same name back: overwrite
    };
    return true;
  }

  template <class Pred>
  void PumpUntil(Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      CheckSynchronize(10);
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the engine did not finish";
    }
  }

  void Scan() {
    TStringList roots;
    roots.Add(std::string(1, letter_) + ":\\");
    TScanMask mask;
    mask.Folders = &roots;
    scanDone_ = false;
    ASSERT_EQ(UndeleteMaster->StartScan(mask, OP_SCAN), ERR_NO_ERROR);
    PumpUntil([this] { return scanDone_.load(); });
  }

  void Recover(PFileInfo entry) { Recover(std::vector<PFileInfo>{entry}); }
  // Recovers the entries and returns how each file ended, in order.
  std::vector<TFileOutcome> Recover(const std::vector<PFileInfo>& entries) {
    std::vector<TFileOutcome> outcomes;
    UndeleteMaster->OnFileDone = [&](TFileOutcome outcome) { outcomes.push_back(outcome); };
    const int before = recoveries_;
    EXPECT_EQ(UndeleteMaster->RecoverFiles(entries), ERR_NO_ERROR);
    PumpUntil([&] { return recoveries_ > before; });
    UndeleteMaster->OnFileDone = nullptr;
    return outcomes;
  }

  // A volume whose root holds "streams.txt": `data` as its data, then its named streams.
  static test::NtfsImageBuilder StreamsVolume(
      const std::vector<uint8_t>& data, const std::vector<std::pair<std::u16string, std::vector<uint8_t>>>& streams) {
    test::MftRecordBuilder record;
    record.Flags(0)
        .StdInfo(0x01DA000000000000ull, 0x01DA000000000001ull, 0x20)
        .FileName(test::kRootRecord, u"streams.txt")
        .ResidentData(data);
    for (const auto& [name, bytes] : streams) record.ResidentData(bytes, name);
    test::NtfsImageBuilder volume;
    volume.SetRecord(24, record.Build());
    return volume;
  }

  static PFileInfo Find(const std::string& name) {
    TEngineGuard guard(EngineLock());
    for (int32_t i = 0; i < MasterList->Count(); ++i)
      if (MasterList->GetEntry(i)->Name == name) return MasterList->GetEntry(i);
    return nullptr;
  }

  // The files in the scratch folder but the volume image.
  std::set<std::string> Written() const {
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(dir_))
      if (file.path().filename() != "volume.img") names.insert(file.path().filename().string());
    return names;
  }

  static bool Logged(const std::string& text) {
    for (const std::string& line : LogJournal->Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  fs::path dir_;
  char letter_ = kLetter;
  std::unique_ptr<test::MappedImage> mapping_;
  std::atomic<bool> scanDone_{false};
  std::atomic<int> recoveries_{0};
};

#define USE_IMAGE(...) \
  if (!Use(__VA_ARGS__)) FAIL() << test::kNotMapped

// A recovered file holds the bytes its chain gave and nothing more: never the claimed size
// when the volume ends first.
TEST_F(HandMadeVolumeEngine, RecoveredFileEndsWithTheBytesRead) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  FatImageWriter::Dir root = image.Root();
  // Clusters 100 and 101 are the volume's last: 1024 of the 2560 claimed bytes exist.
  root.Entry({.Name83 = "TAIL    BIN", .FirstCluster = 100, .Size = 2560, .Deleted = true});
  image.WriteData(100, Pattern(1024, 3));
  // A size field near 4 GiB on a volume of 50 KiB.
  root.Entry({.Name83 = "HUGE    BIN", .FirstCluster = 98, .Size = 0xFFFFF000u, .Deleted = true});
  image.WriteData(98, Pattern(1024, 5));
  USE_IMAGE(image);
  Scan();

  struct Case {
    const char* name;
    std::vector<uint8_t> expected;
    int64_t listedSize;
    int64_t cutBy;
  };
  std::vector<uint8_t> huge = Pattern(1024, 5);
  const std::vector<uint8_t> tail = Pattern(1024, 3);
  huge.insert(huge.end(), tail.begin(), tail.end());  // its chain runs on to the volume's end
  const Case cases[] = {
      {"$AIL.BIN", tail, 2560, 1536},
      {"$UGE.BIN", huge, 0xFFFFF000, 0xFFFFF000 - 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir_ / c.name;
    const PFileInfo entry = Find(c.name);
    ASSERT_TRUE(entry);
    EXPECT_EQ(Recover(std::vector<PFileInfo>{entry}), std::vector<TFileOutcome>{foCut});
    EXPECT_EQ(fs::file_size(target), c.expected.size());
    EXPECT_TRUE(FileBytes(target) == c.expected);
    EXPECT_EQ(entry->Size, c.listedSize) << "the listed size stays the directory's";
    EXPECT_TRUE(Logged("File " + target.string() + " was cut by " + std::to_string(c.cutBy) + " bytes"));
  }
}

// Files written until the destination is full: each that does not fit whole is deleted, and
// the log says the write failed and why, never that the volume's data ran out.
TEST_F(HandMadeVolumeEngine, ATargetWhoseWriteFailsIsDeletedAndTheLogSaysWhy) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  FatImageWriter::Dir root = image.Root();
  const std::pair<const char*, uint32_t> files[] = {
      {"ONE     BIN", 600}, {"TWO     BIN", 1500}, {"THREE   BIN", 300}, {"ZERO    BIN", 0}};
  uint32_t cluster = 10;
  for (const auto& [name, size] : files) {
    root.Entry({.Name83 = name, .FirstCluster = size ? cluster : 0, .Size = size, .Deleted = true});
    image.WriteData(cluster, Pattern(size, uint8_t(cluster)));
    cluster += 4;
  }
  USE_IMAGE(image);
  Scan();
  const std::vector<PFileInfo> entries = {Find("$NE.BIN"), Find("$WO.BIN"), Find("$HREE.BIN"), Find("$ERO.BIN")};
  for (const PFileInfo entry : entries) ASSERT_TRUE(entry);
  const std::string diskFull = sys::SysErrorMessage(sys::kErrorDiskFull);

  // 1000 bytes of room: ONE fits, TWO is cut off after 400 bytes, THREE finds none left, and
  // ZERO needs none.
  sys::SetWriteQuota(1000);
  const std::vector<TFileOutcome> outcomes = Recover(entries);
  sys::SetWriteQuota(sys::kNoWriteQuota);
  EXPECT_EQ(outcomes, (std::vector<TFileOutcome>{foWritten, foNotWritten, foNotWritten, foWritten}));
  EXPECT_EQ(Written(), (std::set<std::string>{"$NE.BIN", "$ERO.BIN"}));
  EXPECT_EQ(fs::file_size(dir_ / "$NE.BIN"), 600u);
  for (const char* name : {"$WO.BIN", "$HREE.BIN"})
    EXPECT_TRUE(Logged("Couldn't write to " + (dir_ / name).string() + ": " + diskFull)) << name;
  EXPECT_FALSE(Logged("was cut by"));
}

// With "overwrite" the recovered file is written beside the existing one, which it replaces
// only once the copy is whole: a stop, data the volume no longer holds or a full disk leave
// the existing file as it was, and nothing beside it.
TEST_F(HandMadeVolumeEngine, AnExistingFileIsReplacedOnlyByAWholeCopy) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "WHOLE   BIN", .FirstCluster = 10, .Size = 1500, .Deleted = true});
  image.WriteData(10, Pattern(1500, 7));
  // Clusters 58 and 59 are the last the image holds: 1024 of the 2560 claimed bytes, and
  // nothing of LOST.
  root.Entry({.Name83 = "TAIL    BIN", .FirstCluster = 58, .Size = 2560, .Deleted = true});
  image.WriteData(58, Pattern(1024, 3));
  root.Entry({.Name83 = "LOST    BIN", .FirstCluster = 90, .Size = 700, .Deleted = true});
  USE_IMAGE(image, image.ClusterOffset(60));
  Scan();

  const std::string old = "the file that was there";
  struct Case {
    const char* what;
    const char* name;
    std::function<void()> arrange;
    TFileOutcome outcome;
    bool replaced;
    std::string logged;
  };
  const Case cases[] = {
      {"a whole copy", "$HOLE.BIN", [] {}, foWritten, true, "was overwritten"},
      {"a copy cut by the volume's end", "$AIL.BIN", [] {}, foCut, false,
       "was kept as it was: only 1024 of 2560 bytes could be read"},
      {"nothing readable", "$OST.BIN", [] {}, foCut, false, "was kept as it was: only 0 of 700 bytes could be read"},
      {"a stop during the copy", "$HOLE.BIN",
       [] { UndeleteMaster->OnFileProgress = [](int32_t) { UndeleteMaster->StopRecovery(); }; }, foStopped, false,
       "was kept as it was"},
      {"a full disk", "$HOLE.BIN", [] { sys::SetWriteQuota(1000); }, foNotWritten, false,
       sys::SysErrorMessage(sys::kErrorDiskFull) + "; the existing file was kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = dir_ / c.name;
    std::ofstream(target, std::ios::binary) << old;
    const PFileInfo entry = Find(c.name);
    ASSERT_TRUE(entry);
    const int32_t lines = LogJournal->LineCount();
    c.arrange();
    const std::vector<TFileOutcome> outcomes = Recover(std::vector<PFileInfo>{entry});
    sys::SetWriteQuota(sys::kNoWriteQuota);
    UndeleteMaster->OnFileProgress = nullptr;
    EXPECT_EQ(outcomes, std::vector<TFileOutcome>{c.outcome});
    const std::vector<uint8_t> bytes = FileBytes(target);
    const std::vector<uint8_t> expected = c.replaced ? Pattern(1500, 7) : std::vector<uint8_t>(old.begin(), old.end());
    EXPECT_TRUE(bytes == expected) << (fs::exists(target) ? std::to_string(bytes.size()) + " bytes there" : "gone");
    EXPECT_EQ(Written(), std::set<std::string>{c.name}) << "nothing is left beside it";
    const std::vector<std::string> all = LogJournal->Lines();
    EXPECT_TRUE(std::any_of(all.begin() + lines, all.end(),
                            [&](const std::string& line) { return line.find(c.logged) != std::string::npos; }))
        << c.logged;
    fs::remove(target);
  }
}

// Two files of one name, DIR1\SAME.TXT and DIR2\SAME.TXT, both sent to one target: the answer to
// an existing target (overwrite, skip, another name) is for the files that were there before
// the run. A target the run wrote itself is never asked about: the later file takes the next
// free numbered name, and both files are kept.
TEST_F(HandMadeVolumeEngine, AFileThisRunWroteIsNeitherOverwrittenNorSkipped) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "DIR1       ", .Attributes = 0x10, .FirstCluster = 10});
  root.Entry({.Name83 = "DIR2       ", .Attributes = 0x10, .FirstCluster = 11});
  image.SetFat(10, image.EndOfChain());
  image.SetFat(11, image.EndOfChain());
  const std::string first = "the first file", second = "the second one";
  const std::pair<uint32_t, const std::string*> files[] = {{10, &first}, {11, &second}};
  for (const auto& [folder, bytes] : files) {
    image.Folder({folder}).Entry(
        {.Name83 = "SAME    TXT", .FirstCluster = folder + 10, .Size = uint32_t(bytes->size()), .Deleted = true});
    image.WriteData(folder + 10, std::vector<uint8_t>(bytes->begin(), bytes->end()));
  }
  USE_IMAGE(image);
  Scan();
  std::vector<PFileInfo> same;
  {
    TEngineGuard guard(EngineLock());
    for (int32_t i = 0; i < MasterList->Count(); ++i)
      if (MasterList->GetEntry(i)->Name == "$AME.TXT") same.push_back(MasterList->GetEntry(i));
  }
  ASSERT_EQ(same.size(), 2u);
  ASSERT_EQ(GetEntryFullPath(same[0]), std::string(1, kLetter) + ":\\DIR1\\$AME.TXT");

  const std::string target = (dir_ / "$AME.TXT").string(), numbered = (dir_ / "$AME_1.TXT").string();
  const auto text = [](const std::string& path) {
    const std::vector<uint8_t> bytes = FileBytes(path);
    return fs::exists(path) ? std::string(bytes.begin(), bytes.end()) : std::string("(none)");
  };
  enum Answer { kOverwrite, kSkip, kRename };
  struct Case {
    const char* what;
    Answer answer;
    bool there;  // a file of the name was in the destination before the run
    std::string atTarget, atNumbered;
    int asked;  // questions about an existing target
  };
  const Case cases[] = {
      {"overwrite", kOverwrite, false, first, second, 0},
      {"skip", kSkip, false, first, second, 0},
      {"rename", kRename, false, first, second, 0},
      {"overwrite, over a file that was there", kOverwrite, true, first, second, 1},
      {"skip, a file that was there", kSkip, true, "old", "(none)", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.there) std::ofstream(target, std::ios::binary) << "old";
    std::atomic<int> asked{0};
    UndeleteMaster->OnRecoveryQuery = [&](TRecoveryQuery stage, std::string& name) {
      if (stage == rqTargetName) name = target;
      if (stage != rqTargetExists) return;
      ++asked;
      if (c.answer == kSkip) name.clear();
      if (c.answer == kRename) name = FirstFreeName(name, TargetNameTaken);
    };
    Recover(same);
    EXPECT_EQ(text(target), c.atTarget);
    EXPECT_EQ(text(numbered), c.atNumbered);
    EXPECT_EQ(asked, c.asked);
    for (const std::string& file : Written()) fs::remove(dir_ / file);
  }
}

// A scan would free entries the recovery thread is working on, and the disk list holds the
// scanners it reads through: both wait for the recovery's end.
TEST_F(HandMadeVolumeEngine, ScansAndRefreshesAreRefusedWhileARecoveryRuns) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  image.Root().Entry({.Name83 = "ONE     TXT", .FirstCluster = 20, .Size = 10, .Deleted = true});
  USE_IMAGE(image);
  Scan();
  const PFileInfo entry = Find("$NE.TXT");
  ASSERT_TRUE(entry);
  std::atomic<bool> asked{false}, answer{false};
  UndeleteMaster->OnRecoveryQuery = [&](TRecoveryQuery stage, std::string& name) {
    if (stage != rqTargetName) return;
    name = (dir_ / "one.txt").string();
    asked = true;
    while (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const int before = recoveries_;
  ASSERT_EQ(UndeleteMaster->RecoverFiles(std::vector<PFileInfo>{entry}), ERR_NO_ERROR);
  PumpUntil([&] { return asked.load(); });

  TStringList roots;
  roots.Add("M:\\");
  TScanMask mask;
  mask.Folders = &roots;
  EXPECT_EQ(UndeleteMaster->StartScan(mask, OP_SCAN), ERR_ALREADY_SCANNING);
  EXPECT_EQ(UndeleteMaster->RefreshDisks(), ERR_ALREADY_SCANNING);
  EXPECT_TRUE(Logged("Couldn't refresh disk list: scan in progress"));
  answer = true;
  PumpUntil([&] { return recoveries_ > before; });
  EXPECT_TRUE(fs::exists(dir_ / "one.txt"));
  EXPECT_EQ(UndeleteMaster->RefreshDisks(), ERR_NO_ERROR) << "taken again once the recovery ended";
}

// A stream name that could not follow a file name (a path, a colon) is not written anywhere;
// the file and its other streams are.
TEST_F(HandMadeVolumeEngine, StreamsWithNamesThatLeaveTheFileAreSkipped) {
  const std::vector<uint8_t> main = {'m', 'a', 'i', 'n'}, good = {'g', 'o', 'o', 'd'}, evil = {'e', 'v', 'i', 'l'};
  USE_IMAGE(StreamsVolume(main, {{u"good", good}, {u"..\\evil", evil}}));
  Scan();
  const PFileInfo entry = Find("streams.txt");
  ASSERT_TRUE(entry);
  Recover(entry);
  EXPECT_EQ(FileBytes(dir_ / "streams.txt"), main);
  EXPECT_TRUE(Logged("Stream ..\\evil of N:\\streams.txt skipped"));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil"));
  EXPECT_FALSE(fs::exists(dir_ / "streams.txt:..\\evil"));
#ifndef _WIN32  // a Unix folder has no streams: natively "name:stream" is a file of its own
  EXPECT_EQ(FileBytes(dir_ / "streams.txt:good"), good);
#endif
}

// A file's data, once whole, are kept and finished, whatever becomes of its named streams: a
// stream that cannot be written, or a stop while streams are copied, costs the stream alone,
// whose own partial target goes. With "overwrite" the whole data replace the existing file, and
// the file then has the recovered file's streams only: none of those the replaced file had
// (one of them named like a new one) is left to read as the recovered file's.
TEST_F(HandMadeVolumeEngine, AFileWhoseStreamFailsOrIsStoppedKeepsItsData) {
  const std::vector<uint8_t> main = {'m', 'a', 'i', 'n'}, good = {'g', 'o', 'o', 'd'}, more = {'m', 'o', 'r', 'e'};
  USE_IMAGE(StreamsVolume(main, {{u"good", good}, {u"more", more}}));
  Scan();
  const PFileInfo entry = Find("streams.txt");
  ASSERT_TRUE(entry);
  const std::string name = (dir_ / "streams.txt").string();
  const std::string diskFull = sys::SysErrorMessage(sys::kErrorDiskFull);
  std::atomic<int> progress{0};
  const auto stopAtTheFirstStream = [&] {
    UndeleteMaster->OnFileProgress = [&](int32_t) {
      if (++progress == 2) UndeleteMaster->StopRecovery();  // the data's block, then the stream's
    };
  };
  struct Case {
    const char* what;
    bool overwrite;
    std::function<void()> arrange;
    TFileOutcome outcome;
    std::set<std::string> streamsLeft;  // natively, where a stream is a file of its own
    std::string logged;
  };
  const Case cases[] = {
      {"every stream written", false, [] {}, foWritten, {"streams.txt:good", "streams.txt:more"}, ""},
      {"overwritten, the streams follow the file", true, [] {}, foWritten, {"streams.txt:good", "streams.txt:more"},
       "File " + name + " was overwritten"},
      {"a stream that cannot be written", false, [] { sys::SetWriteQuota(6); }, foWritten, {},
       name + ":good: " + diskFull + "; the file's data were kept"},
      {"overwritten, a stream that cannot be written", true, [] { sys::SetWriteQuota(6); }, foWritten, {},
       name + ":good: " + diskFull + "; the file's data were kept"},
      {"a stop while the streams are copied", false, stopAtTheFirstStream, foStopped, {},
       "stopped while its streams were copied: " + name + " was kept without the streams not copied yet"},
      {"overwritten, a stop while the streams are copied", true, stopAtTheFirstStream, foStopped, {},
       "stopped while its streams were copied: " + name + " was kept without the streams not copied yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.overwrite) {
      std::ofstream(name, std::ios::binary) << "the file that was there";
      std::ofstream(name + ":good", std::ios::binary) << "its stream";
      std::ofstream(name + ":gone", std::ios::binary) << "a stream the recovered file has not";
    }
    progress = 0;
    const int32_t lines = LogJournal->LineCount();
    c.arrange();
    const std::vector<TFileOutcome> outcomes = Recover(std::vector<PFileInfo>{entry});
    sys::SetWriteQuota(sys::kNoWriteQuota);
    UndeleteMaster->OnFileProgress = nullptr;
    EXPECT_EQ(outcomes, std::vector<TFileOutcome>{c.outcome});
    EXPECT_EQ(FileBytes(name), main) << "the file's data are kept";
    sys::FindData found;
    sys::DirSearch search;
    ASSERT_TRUE(search.First(name, found));
    EXPECT_EQ(found.LastWriteTime, entry->LastWriteTime) << "and finished";
    std::set<std::string> expected = {"streams.txt"};
    const std::set<std::string> written = Written();
    // Natively, and in a Unix folder under Wine, a stream is a file of its own; on NTFS it is
    // part of its file and not listed.
    const bool streamsAreFiles =
        std::any_of(written.begin(), written.end(), [](const std::string& file) { return file.find(':') != std::string::npos; });
#ifdef _WIN32
    if (streamsAreFiles)
#endif
    {
      expected.insert(c.streamsLeft.begin(), c.streamsLeft.end());
      if (c.streamsLeft.contains("streams.txt:good")) {
        EXPECT_EQ(FileBytes(name + ":good"), good);
        EXPECT_EQ(FileBytes(name + ":more"), more);
      }
    }
    EXPECT_EQ(written, expected) << "nothing but the file and its streams" << (streamsAreFiles ? "" : " (streams in it)");
    const std::vector<std::string> all = LogJournal->Lines();
    if (!c.logged.empty()) {
      EXPECT_TRUE(std::any_of(all.begin() + lines, all.end(),
                              [&](const std::string& line) { return line.find(c.logged) != std::string::npos; }))
          << c.logged;
    }
    EXPECT_FALSE(std::any_of(all.begin() + lines, all.end(), [&](const std::string& line) {
      return line.find("Couldn't write to " + name + ": ") != std::string::npos ||
             line.find("partial file") != std::string::npos;
    })) << "the file itself is not said to have failed";
    for (const std::string& file : Written()) fs::remove(dir_ / file);
  }
}

// The copy an overwrite is written into fits wherever the target does: a target whose name is
// as long as a name or path can be is overwritten like any other.
TEST_F(HandMadeVolumeEngine, ATargetAtTheLengthLimitIsOverwritten) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  image.Root().Entry({.Name83 = "WHOLE   BIN", .FirstCluster = 10, .Size = 1500, .Deleted = true});
  image.WriteData(10, Pattern(1500, 7));
  USE_IMAGE(image);
  Scan();
  const PFileInfo entry = Find("$HOLE.BIN");
  ASSERT_TRUE(entry);
#ifdef _WIN32
  const size_t length = std::min<size_t>(255, MAX_PATH - 1 - (dir_ / "").string().size());  // the whole path
#else
  const size_t length = 255;  // one name
#endif
  const std::string longName = std::string(length - 4, 'n') + ".bin";
  const fs::path target = dir_ / longName;
  std::ofstream(target, std::ios::binary) << "the file that was there";
  ASSERT_TRUE(fs::exists(target));
  UndeleteMaster->OnRecoveryQuery = [&](TRecoveryQuery stage, std::string& name) {
    if (stage == rqTargetName) name = target.string();
  };
  EXPECT_EQ(Recover(std::vector<PFileInfo>{entry}),
            std::vector<TFileOutcome>{foWritten});
  EXPECT_TRUE(FileBytes(target) == Pattern(1500, 7));
  EXPECT_EQ(Written(), std::set<std::string>{longName});
  EXPECT_FALSE(Logged("Couldn't create file"));
}

// The copy beside a target lies in the target's folder, is no longer than the target's name, and
// differs from attempt to attempt.
TEST(NameBeside, FitsInTheTargetsFolderAndChangesWithTheAttempt) {
  struct Case {
    std::string target;
    size_t longest;
  };
  const Case cases[] = {
      {"C:\\dest\\a-long-file-name.jpg", 8}, {"C:\\dest\\ab.c", 4}, {"C:\\dest\\x", 1}, {"/tmp/d/yy", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string folder = c.target.substr(0, c.target.find_last_of("\\/") + 1);
    std::set<std::string> names;
    for (uint64_t attempt = 0; attempt < 30; ++attempt) {
      const std::string name = NameBeside(c.target, attempt);
      ASSERT_TRUE(name.starts_with(folder)) << name;
      const std::string own = name.substr(folder.size());
      EXPECT_GE(own.size(), 1u);
      EXPECT_LE(own.size(), c.longest) << own;
      EXPECT_EQ(own.find_first_of("\\/:.* "), std::string::npos) << own;
      names.insert(own);
    }
    EXPECT_EQ(names.size(), 30u) << "every attempt a name of its own";
  }
}

// A copy buffer that cannot be allocated leaves no file and is said as what it is: a file not
// written for want of memory, with its own code, never a file the volume cut short.
TEST_F(HandMadeVolumeEngine, NoCopyBufferIsAFileNotWrittenForWantOfMemory) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  image.Root().Entry({.Name83 = "WHOLE   BIN", .FirstCluster = 10, .Size = 1500, .Deleted = true});
  image.WriteData(10, Pattern(1500, 7));
  USE_IMAGE(image);
  Scan();
  const PFileInfo entry = Find("$HOLE.BIN");
  ASSERT_TRUE(entry);
  std::atomic<int32_t> code{ERR_NO_ERROR};
  UndeleteMaster->OnFileDone = nullptr;
  SetCopyBufferFails(true);
  UndeleteMaster->OnRecoveryDone = [&] {
    code = LastEngineError.load();
    ++recoveries_;
  };
  const std::vector<TFileOutcome> outcomes = Recover(std::vector<PFileInfo>{entry});
  SetCopyBufferFails(false);
  EXPECT_EQ(outcomes, std::vector<TFileOutcome>{foNotWritten});
  EXPECT_EQ(code.load(), ERR_COULD_NOT_ALLOCATE_MEMORY);
  EXPECT_TRUE(Written().empty());
  EXPECT_TRUE(Logged("Couldn't write to " + (dir_ / "$HOLE.BIN").string() + ": not enough memory for the copy"));
  EXPECT_FALSE(Logged("was cut by"));
}

// After a stop, the log says what became of the partial file once it is so: "deleted" only when
// it was, else that it is left incomplete.
TEST_F(HandMadeVolumeEngine, AStopSaysWhatBecameOfThePartialFileAfterItHappened) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  image.Root().Entry({.Name83 = "WHOLE   BIN", .FirstCluster = 10, .Size = 1500, .Deleted = true});
  image.WriteData(10, Pattern(1500, 7));
  USE_IMAGE(image);
  Scan();
  const PFileInfo entry = Find("$HOLE.BIN");
  ASSERT_TRUE(entry);
  const fs::path target = dir_ / "$HOLE.BIN";
  for (const bool deletable : {true, false}) {
    SCOPED_TRACE(deletable ? "the partial file can be deleted" : "it cannot");
    sys::OsFile holder;
    UndeleteMaster->OnFileProgress = [&](int32_t) {
      UndeleteMaster->StopRecovery();
      if (deletable) return;
#ifdef _WIN32  // a handle that does not share deleting
      holder.Open(target.string(), sys::FileAccess::Read, sys::FileShare::ReadWrite);
#else  // a folder where the file was (the copy writes on into the file moved away)
      fs::rename(target, dir_ / "moved-away");
      fs::create_directory(target);
#endif
    };
    const int32_t lines = LogJournal->LineCount();
    const std::vector<TFileOutcome> outcomes = Recover(std::vector<PFileInfo>{entry});
    UndeleteMaster->OnFileProgress = nullptr;
    holder.Close();
    EXPECT_EQ(outcomes, std::vector<TFileOutcome>{deletable ? foStopped : foIncomplete});
    const std::vector<std::string> all = LogJournal->Lines();
    const auto said = [&](const std::string& text) {
      return std::any_of(all.begin() + lines, all.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(said("the partial file " + target.string() + " was deleted"), deletable);
    EXPECT_EQ(said("is incomplete: it could not be deleted"), !deletable);
    std::error_code error;
    fs::remove_all(target, error);
    fs::remove(dir_ / "moved-away", error);
  }
}

// A live folder whose clusters lie outside the volume takes its files with it: the scan says
// so as an error of the volume, as for a volume cut short, and still lists the files found.
TEST_F(HandMadeVolumeEngine, ALiveFolderOutsideTheVolumeIsAnErrorOfTheVolume) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "GONE    TXT", .FirstCluster = 20, .Size = 10, .Deleted = true});
  root.Entry({.Name83 = "DOCS       ", .Attributes = 0x10, .FirstCluster = 150});
  root.Entry({.Name83 = "KEPT       ", .Attributes = 0x10, .FirstCluster = 30});
  image.Folder({30}).Entry({.Name83 = "OLD     TXT", .FirstCluster = 40, .Size = 10, .Deleted = true});
  image.SetFat(30, 160);  // its second cluster is none of the volume's
  USE_IMAGE(image);
  Scan();
  EXPECT_TRUE(Find("$ONE.TXT"));
  EXPECT_TRUE(Find("$LD.TXT"));
  const std::vector<TVolumeReadErrors> unread = UndeleteMaster->ScanReadErrors();
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(unread[0].DriveLetter, kLetter);
  EXPECT_EQ(unread[0].FilesFound, 2);
  const std::string disk = std::string("Disk [-") + kLetter + "-]: the folder " + kLetter + ":\\";
  const std::vector<std::string> lines = {
      disk + "DOCS\\ lies outside the volume: it starts at cluster 150, the volume has 100",
      disk + "KEPT\\ runs outside the volume: its cluster 30 leads to cluster 160, the volume has 100"};
  ASSERT_EQ(unread[0].Lines, lines);
  for (const std::string& line : lines) EXPECT_TRUE(Logged(line)) << line;
}

// A used FAT32 volume: the clusters of its deleted folders were taken since by a file of random
// bytes (a photo). What reads as a folder in them is no folder of the volume: the scan reads the
// volume whole and still lists the deleted file beside them.
TEST_F(HandMadeVolumeEngine, ADeletedFolderTakenByALaterFileLeavesTheVolumeReadWhole) {
  FatImageWriter image({.FatBits = 32, .ReservedSectors = 32, .ClusterCount = 70000});
  const std::vector<uint32_t> rootClusters = {2, 3, 4};
  image.Chain(rootClusters);
  FatImageWriter::Dir root = image.Folder(rootClusters);
  constexpr uint32_t kPhoto = 100, kFolders = 32;
  std::vector<uint8_t> photo(kFolders * image.BytesPerCluster());
  std::mt19937 random(47);  // the same bytes on every platform
  for (uint8_t& byte : photo) byte = uint8_t(random());
  std::vector<uint32_t> photoClusters;
  for (uint32_t i = 0; i < kFolders; ++i) {
    const std::string name = "DIR" + std::to_string(10 + i);
    root.Entry({.Name83 = name + std::string(11 - name.size(), ' '), .Attributes = 0x10, .FirstCluster = kPhoto + i,
                .Deleted = true});
    photoClusters.push_back(kPhoto + i);
  }
  root.Entry({.Name83 = "PHOTO   JPG", .FirstCluster = kPhoto, .Size = uint32_t(photo.size())});
  image.Chain(photoClusters);
  image.WriteData(kPhoto, photo);
  // Among the photo's bytes, what reads as a live folder whose chain leads out of the volume.
  image.Folder({kPhoto}).Entry({.Name83 = "NESTED     ", .Attributes = 0x10, .FirstCluster = 600});
  image.SetFat(600, 80000);
  root.Entry({.Name83 = "GONE    TXT", .FirstCluster = 500, .Size = 10, .Deleted = true});
  USE_IMAGE(image);
  Scan();
  EXPECT_TRUE(Find("$ONE.TXT"));
  EXPECT_TRUE(UndeleteMaster->ScanReadErrors().empty());
  for (const std::string& line : LogJournal->Lines()) EXPECT_EQ(line.find("outside the volume"), std::string::npos) << line;
}

// Run by ctest in a zone with summer time (Central European rules: kw_test's SUMMER_TIME). FAT
// keeps local wall-clock times: a file stored at 04:04:04 on a summer date and one on a winter
// date each take the offset of their own date, whatever the date today. The list, the date
// filter and the recovered file all show 04:04:04.
TEST_F(HandMadeVolumeEngine, ASummerTimeDateKeepsItsWallClockTimeOnTheRecoveredFile) {
  ASSERT_TRUE(std::getenv("TZ")) << "ctest runs this test with the zone in TZ (the .summer_time test)";
  struct Case {
    const char* name83;
    const char* name;
    int month;    // the 15th of it, 2024
    int utcHour;  // of 04:04:04 local time that day
  };
  const Case cases[] = {{"SUMMER  TXT", "$UMMER.TXT", 7, 2}, {"WINTER  TXT", "$INTER.TXT", 1, 3}};
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  FatImageWriter::Dir root = image.Root();
  for (const Case& c : cases) {
    const uint32_t cluster = uint32_t(10 + c.month);
    const uint16_t dosDate = uint16_t((2024 - 1980) << 9 | c.month << 5 | 15), dosTime = 4 << 11 | 4 << 5 | 4 / 2;
    root.Entry({.Name83 = c.name83, .FirstCluster = cluster, .Size = 100, .Deleted = true, .Time = dosTime,
                .Date = dosDate});
    image.WriteData(cluster, Pattern(100, uint8_t(c.month)));
  }
  USE_IMAGE(image);
  Scan();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PFileInfo entry = Find(c.name);
    ASSERT_TRUE(entry);
    TFileTime utc = 0;
    ASSERT_TRUE(SystemTimeToFileTime(TSystemTime{2024, uint16_t(c.month), 0, 15, uint16_t(c.utcHour), 4, 4, 0}, utc));
    EXPECT_EQ(entry->LastWriteTime, utc);
    EXPECT_EQ(entry->CreationTime, utc);
    const TDateTime wallClock = EncodeDate(2024, c.month, 15) + EncodeTime(4, 4, 4, 0);
    EXPECT_EQ(FileTimeToText(entry->LastWriteTime), DateTimeToStr(wallClock)) << "the list's column";

    TFileFilter filter;
    filter.Flags = FILTER_DATE | FILTER_DATE_BETWEEN;
    filter.DateFrom = filter.DateTo = wallClock;
    MasterList->ListFilter().SetFilter(filter);
    ASSERT_EQ(MasterList->ListFilter().Count(), 1) << "the date filter";
    EXPECT_EQ(MasterList->ListFilter().GetRow(0), entry);

    EXPECT_EQ(Recover(std::vector<PFileInfo>{entry}), std::vector<TFileOutcome>{foWritten});
    sys::DirSearch search;
    sys::FindData written;
    ASSERT_TRUE(search.First((dir_ / c.name).string(), written));
    EXPECT_EQ(written.LastWriteTime, utc) << "the recovered file";
  }
}

}  // namespace
}  // namespace kw
