// The NTFS scanner and recovery stream on hand-made volumes: folder chains, conditions, the
// records the scan steps over, and every way data is stored.
#include "engine/NtfsUndelete.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "base/Format.h"
#include "engine/UndeleteErr.h"
#include "support/JournalScope.h"
#include "support/Lznt1Writer.h"
#include "support/NtfsImageBuilder.h"
#include "support/NtfsScanFixture.h"
#include "support/TempDir.h"
#include "sys/Drives.h"

namespace kw {
namespace {

using test::MftRecordBuilder;
using test::NtfsImageBuilder;
using test::NtfsScanFixture;
using test::RunSpec;

constexpr uint16_t kDirectory = MftRecordBuilder::IsDirectory;  // deleted folder: not in use
constexpr uint64_t kTime = 0x01DA000000000000ull;

// Copies the text without its terminating NUL, so the size equals strlen.
std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// A fixed seed gives the same bytes on every run; each byte keeps the low 8 bits of one mt19937
// output.
std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// Repeats six words picked by the seeded generator until exactly size bytes are reached, cutting
// the last word short. The repetition is what lets LZNT1 shrink these units.
std::vector<uint8_t> Text(size_t size, unsigned seed) {
  static const char* words[] = {"volume ", "cluster ", "record ", "stream ", "folder ", "deleted\n"};
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes;
  while (bytes.size() < size)
    for (const char* c = words[rng() % 6]; *c != 0 && bytes.size() < size; ++c) bytes.push_back(static_cast<uint8_t>(*c));
  return bytes;
}

// A deleted file record: its name, folder and data attributes.
MftRecordBuilder DeletedFile(uint64_t parent, const std::u16string& name, uint32_t attributes = 0x20) {
  // Flags(0) clears InUse, so the record reads as deleted. The last-write time is one tick after
  // creation, so the two times can be told apart.
  MftRecordBuilder record;
  record.Flags(0).StdInfo(kTime, kTime + 1, attributes).FileName(parent, name);
  return record;
}

MftRecordBuilder Folder(uint64_t parent, const std::u16string& name, uint16_t flags = kDirectory) {
  MftRecordBuilder record;
  record.Flags(flags).StdInfo(kTime, kTime, 0x10).FileName(parent, name);
  return record;
}

// Saves the volume and scans it; the fixture is null when the image cannot be mapped here.
class HandMade {
 public:
  // The image must be on disk before the fixture is made, because the fixture maps the saved file.
  explicit HandMade(const NtfsImageBuilder& volume) {
    volume.Save(dir_.Path("volume.img"));
    fixture_ = std::make_unique<NtfsScanFixture>(dir_.Path("volume.img"));
  }
  NtfsScanFixture& operator*() { return *fixture_; }
  NtfsScanFixture* operator->() { return fixture_.get(); }

 private:
  // dir_ is declared before fixture_, so it is destroyed after it: the mapping goes away before
  // the temporary directory is removed.
  test::TempDir dir_;
  std::unique_ptr<NtfsScanFixture> fixture_;
};

// FAIL() returns from the test body, so the macro can only be used in functions that return void,
// which TEST bodies do.
#define SKIP_UNLESS_MAPPED(volume) \
  if (!(volume)->Mapped()) FAIL() << test::kNotMapped

TEST(NtfsScanner, RebuildsTheFolderChainsOfDeletedFiles) {
  NtfsImageBuilder volume;
  const auto hello = Bytes("hello");
  volume.SetRecord(24, Folder(5, u"Docs").Build());
  volume.SetRecord(25, Folder(24, u"Old").Build());
  volume.SetRecord(26, DeletedFile(25, u"letter.txt").ResidentData(hello).Build());
  volume.SetRecord(27, DeletedFile(5, u"top.txt").ResidentData(hello).Build());
  // Record 28 held a folder; a file lives there now.
  volume.SetRecord(28, MftRecordBuilder().StdInfo(kTime, kTime, 0x20).FileName(5, u"new.dat").Build());
  volume.SetRecord(29, DeletedFile(28, u"orphan.txt").ResidentData(hello).Build());
  // Records 30 and 31: two deleted folders, each the other's parent.
  volume.SetRecord(30, Folder(31, u"A").Build());
  volume.SetRecord(31, Folder(30, u"B").Build());
  volume.SetRecord(32, DeletedFile(30, u"loop.txt").ResidentData(hello).Build());
  volume.SetRecord(33, MftRecordBuilder().Flags(0).StdInfo(kTime, kTime, 0x20)
                           .FileName(24, u"SHORT~1.TXT", 2).ResidentData(hello).Build());
  volume.SetRecord(34, MftRecordBuilder().StdInfo(kTime, kTime, 0x20).FileName(5, u"live.txt").Build());
  volume.SetRecord(35, Folder(5, u"Empty").Build());  // a deleted folder with nothing in it
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);

  // Files come out in record order: 26, 27, 29, 32 and 33. The loop between 30 and 31 is broken by
  // hanging B at the root. The live record 28 is replaced by a placeholder folder named after its
  // record number.
  EXPECT_EQ(scan->Host.Found, (std::vector<std::string>{"N:\\Docs\\Old\\letter.txt", "N:\\top.txt",
                                                         "N:\\_Folder_#28\\orphan.txt", "N:\\B\\A\\loop.txt",
                                                         "N:\\Docs\\"}));
  const PFileInfo root = scan->Find("N:");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->IsFolder);
  EXPECT_EQ(root->Parent, nullptr);
  // The root's size is the volume's as the system reports it: the boot sector's natively; Wine
  // reports the disk that holds the image.
  int64_t volumeSize = 512 * 4096;
#ifdef _WIN32
  sys::ClusterGeometry clusters;
  ASSERT_TRUE(sys::QueryClusters("N:\\", clusters));
  volumeSize = int64_t(clusters.SectorsPerCluster) * clusters.BytesPerSector * clusters.TotalClusters;
#endif
  EXPECT_EQ(root->Size, volumeSize);
  const PFileInfo docs = scan->Find("N:\\Docs");
  ASSERT_TRUE(docs);
  EXPECT_TRUE(docs->IsFolder);
  // The file with only a short name is the entry found under the Docs path with an empty name.
  EXPECT_EQ(scan->Find("N:\\Docs\\")->Parent, docs);  // the 8.3-only file: no name, but its folder
  const PFileInfo reused = scan->Find("N:\\_Folder_#28");
  ASSERT_TRUE(reused);
  // The placeholder folder carries the record number of the slot it stands for and is marked
  // deleted.
  EXPECT_TRUE(scan->Info(reused)->Deleted);
  EXPECT_EQ(scan->Info(reused)->RecordNo, 28u);
  // One entry per folder, however many files lie in it; no entry for folders nothing came from.
  const auto paths = scan->Paths();
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "N:\\Docs"), 1);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "N:"), 1);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "N:\\Empty"), 0);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "N:\\live.txt"), 0);
}

TEST(NtfsScanner, RecordFiveIsTheRootEvenWhenItIsNoFolder) {
  NtfsImageBuilder volume;
  // Record 5 is given a plain file; a.txt still hangs at "N:" because record 5 is always taken as
  // the root.
  volume.SetRecord(5, MftRecordBuilder().RecordNumber(5).StdInfo(kTime, kTime, 0x20).FileName(5, u"x").Build());
  volume.SetRecord(40, DeletedFile(5, u"a.txt").ResidentData(Bytes("a")).Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  EXPECT_EQ(scan->Host.Found, std::vector<std::string>{"N:\\a.txt"});
}

// Condition is the percentage of a file's real clusters that $Bitmap still shows as free, rounded
// down. Worked example: three single-cluster fragments with one reused gives 2*100/3 = 66. Sparse
// runs are left out, so 2+2 real clusters with one reused gives 75. Ten clusters at 510 on a
// 512-cluster volume count only clusters 510 and 511, both free, giving 100.
TEST(NtfsScanner, ConditionIsTheShareOfClustersStillFree) {
  NtfsImageBuilder volume;
  const int64_t d = static_cast<int64_t>(volume.FirstDataCluster());
  struct Case {
    const char* name;
    std::vector<RunSpec> runs;  // empty: resident data
    std::vector<std::pair<int64_t, uint64_t>> reused;
    int32_t condition;
  } cases[] = {
      {"resident", {}, {}, 100},
      {"all free", {{4, d}}, {}, 100},
      {"half reused", {{4, d + 10}}, {{d + 10, 2}}, 50},
      {"all reused", {{3, d + 20}}, {{d + 20, 3}}, 0},
      {"sparse runs not counted", {{2, d + 30}, {6, -1}, {2, d + 40}}, {{d + 40, 1}}, 75},
      {"clipped at the volume end", {{10, 510}}, {}, 100},
      {"fragments, a third reused", {{1, d + 50}, {1, d + 60}, {1, d + 70}}, {{d + 60, 1}}, 66},
  };
  // Every case gets its own record from 40 upward and is named after the case, so Find can look
  // each one up below.
  uint64_t n = 40;
  for (const auto& c : cases) {
    auto file = DeletedFile(5, std::u16string(c.name, c.name + std::strlen(c.name)));
    if (c.runs.empty()) file.ResidentData(Bytes("data"));
    else file.NonResidentData(c.runs, 4096);
    volume.SetRecord(n++, file.Build());
    // Marking clusters as used in $Bitmap is what makes them count as reused.
    for (const auto& [lcn, count] : c.reused) volume.MarkUsed(lcn, count);
  }
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  for (const auto& c : cases) {
    const PFileInfo entry = scan->Find(std::string("N:\\") + c.name);
    ASSERT_TRUE(entry) << c.name;
    EXPECT_EQ(entry->Condition, c.condition) << c.name;
  }
}

TEST(NtfsScanner, StepsOneRecordPastABadOneAndStopsAtTheSizeOfMft) {
  NtfsImageBuilder volume(4096, 512, 1024, 64);
  auto bad = DeletedFile(5, u"bad.txt").ResidentData(Bytes("x")).Build();
  // Flipping one bit in the first stride end makes the stride end differ from the sequence number,
  // so the fix-up refuses record 40.
  bad[510] ^= 0x01;  // the fix-up fails
  volume.SetRecord(40, bad);
  volume.SetRecord(41, DeletedFile(5, u"next.txt").ResidentData(Bytes("y")).Build());
  volume.SetRecord(60, DeletedFile(5, u"past the end.txt").ResidentData(Bytes("z")).Build());
  // $MFT holds 64 records' room, but its data ends after 48 records.
  const RunSpec mft[] = {{16, static_cast<int64_t>(NtfsImageBuilder::MftLcn)}};
  // 16 clusters of 4096 bytes is room for 64 records of 1024 bytes. The declared size of 48
  // records stops the scan before record 60, and the bad record 40 costs only itself, so 41 is
  // still found.
  volume.SetRecord(0, MftRecordBuilder().StdInfo(kTime, kTime, 6).NonResidentData(mft, 48 * 1024).Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  EXPECT_EQ(scan->Host.Found, std::vector<std::string>{"N:\\next.txt"});
}

TEST(NtfsScanner, AVolumeCutShortIsAnErrorAndSoAreTheFileRecordsNotRead) {
  test::ErrorLineLog log;
  NtfsImageBuilder volume(4096, 512, 1024, 64);
  volume.SetRecord(40, DeletedFile(5, u"kept.txt").ResidentData(Bytes("x")).Build());
  volume.SetRecord(60, DeletedFile(5, u"lost.txt").ResidentData(Bytes("y")).Build());
  test::TempDir dir;
  const std::string path = dir.Path("volume.img");
  volume.Save(path);
  // $MFT starts at cluster 4: the cut leaves its first 50 records.
  const uint64_t mft = NtfsImageBuilder::MftLcn * 4096, kept = mft + 50 * 1024;
  std::filesystem::resize_file(path, kept);
  NtfsScanFixture scan(path);
  // This test skips rather than fails when mapping is impossible, unlike the tests that use
  // SKIP_UNLESS_MAPPED.
  if (!scan.Mapped()) GTEST_SKIP() << "this volume image cannot be mapped to a letter here";
  scan.Host.RunPass(scan.Scanner());
  EXPECT_EQ(scan.Host.Found, std::vector<std::string>{"N:\\kept.txt"});
  const std::vector<std::string> expected{
      Format("Disk [-N-]: the volume is cut short: its boot sector gives %d bytes, the disk holds %d", 512 * 4096, kept),
      Format("Disk [-N-]: %d bytes of the master file table could not be read at offset $%.16x", 14 * 1024, kept),
  };
  // Both errors are counted and logged in the order they occur: the size check first, then the
  // read of $MFT. The file found before the cut is still reported.
  const TVolumeReadErrors errors = scan.Scanner().ReadErrors();
  EXPECT_EQ(errors.Count, 2);
  EXPECT_EQ(errors.Lines, expected);
  EXPECT_EQ(errors.FilesFound, 1);
  EXPECT_EQ(log.lines, expected);
}

TEST(NtfsScanner, AStopEndsTheScanAndKeepsWhatWasFound) {
  NtfsImageBuilder volume;
  for (uint64_t n = 40; n < 50; ++n)
    volume.SetRecord(n, DeletedFile(5, u"file" + std::u16string(1, static_cast<char16_t>(u'0' + n - 40)))
                            .ResidentData(Bytes("x"))
                            .Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  // Setting Stopped from the found callback ends the pass right after the third file, and the scan
  // returns ERR_USER_ABORT.
  scan->Host.OnFound = [&](const std::string&) {
    if (scan->Host.Found.size() == 3) scan->Scanner().Stopped = true;
  };
  EXPECT_EQ(scan->Scan(), ERR_USER_ABORT);
  EXPECT_EQ(scan->Host.Found.size(), 3u);
  // The files and their root stay; the hidden $Bitmap entry is gone.
  EXPECT_EQ(scan->Host.List.Count(), 4);
}

TEST(NtfsScanner, RefusesVolumesWithoutAnNtfsBootSector) {
  // One pass replaces the 8-byte OEM id at offset 3; the other zeroes the whole first sector. Both
  // must be refused at open.
  for (const char* oem : {static_cast<const char*>("EXFAT   "), static_cast<const char*>(nullptr)}) {
    NtfsImageBuilder volume;
    auto image = volume.Build();
    if (oem) std::copy_n(oem, 8, image.begin() + 3);
    else std::fill(image.begin(), image.begin() + 512, uint8_t{0});
    test::TempDir dir;
    std::ofstream(dir.Path("v.img"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    NtfsScanFixture scan(dir.Path("v.img"));
    if (!scan.Mapped()) FAIL() << test::kNotMapped;
    EXPECT_EQ(scan.Scanner().OpenVolume(), ERR_COULD_NOT_READ_DISK) << (oem ? oem : "zeroed");
    // The open's error is fatal: no pass starts, none is handed over.
    EXPECT_EQ(scan.Host.RunPass(scan.Scanner()), ERR_COULD_NOT_READ_DISK);
    EXPECT_EQ(scan.Host.Finished, 0);
  }
}

// The runs add up to 712 clusters, but at most the volume's 512 are counted. Here those are the
// whole first run, clusters 0..511. Clusters below d are in use, so the expected condition is (512
// - d)*100/512, and the five repeats at d+100 add nothing.
TEST(NtfsScanner, ConditionCountsNoMoreClustersThanTheVolumeHas) {
  // The whole volume, then the same free clusters five times over: only the first volume's
  // worth of clusters is counted.
  NtfsImageBuilder volume;
  const int64_t d = static_cast<int64_t>(volume.FirstDataCluster());
  const RunSpec runs[] = {{512, 0}, {40, d + 100}, {40, d + 100}, {40, d + 100}, {40, d + 100}, {40, d + 100}};
  volume.SetRecord(24, DeletedFile(5, u"again.bin").NonResidentData(runs, 712 * 4096).Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  const PFileInfo entry = scan->Find("N:\\again.bin");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Condition, (512 - d) * 100 / 512);
}

TEST(NtfsScanner, AStopDuringTheConditionCountGivesNoCondition) {
  NtfsImageBuilder volume;
  volume.SetRecord(24, DeletedFile(5, u"a.txt").ResidentData(Bytes("a")).Build());
  const RunSpec runs[] = {{8, static_cast<int64_t>(volume.FirstDataCluster())}};  // free in $Bitmap
  volume.SetRecord(25, DeletedFile(5, u"big.bin").NonResidentData(runs, 8 * 4096).Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  TNtfsScanner& scanner = scan->Scanner();
  int32_t stopped = -1, running = -1;
  // The first file found is served while the pass waits, $Bitmap open: count big.bin then.
  scan->Host.OnFound = [&](const std::string&) {
    bool valid = false;
    // Record 25 is parsed again directly from its offset to get the info that Condition needs.
    const auto info = scanner.Parser()->ParseRecord(0, valid, scanner.Parser()->RecordOffset(25));
    ASSERT_TRUE(info);
    scanner.Stopped = true;
    // With Stopped set, Condition gives 0 rather than a partial count. When running, all 8 free
    // clusters give 100.
    stopped = scanner.Condition(*info);
    scanner.Stopped = false;
    running = scanner.Condition(*info);
    scanner.Stopped = true;  // and the scan ends here
  };
  EXPECT_EQ(scan->Scan(), ERR_USER_ABORT);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(running, 100);
  EXPECT_EQ(scan->Host.Found, std::vector<std::string>{"N:\\a.txt"});
}

TEST(NtfsScanner, DeepFolderChainsHangUnderTheRootWithPathsThatFit) {
  // Folders at records 30 .. 30+4099, each in the one before, the first in the root. "deep.txt"
  // lies in the last; "deeper.txt" one deleted folder further down.
  constexpr uint64_t kFirst = 30, kDepth = 4100;
  // Room for 4200 records holds the 4100 folders from record 30, plus the three records below
  // them.
  NtfsImageBuilder volume(4096, 2048, 1024, 4200);
  // Each folder's parent is the record before it, and the first one's parent is the root record 5,
  // which builds a single chain 4100 deep.
  for (uint64_t k = 0; k < kDepth; ++k) volume.SetRecord(kFirst + k, Folder(k == 0 ? 5 : kFirst + k - 1, u"d").Build());
  const uint64_t last = kFirst + kDepth - 1;
  volume.SetRecord(last + 1, DeletedFile(last, u"deep.txt").ResidentData(Bytes("deep")).Build());
  volume.SetRecord(last + 2, Folder(last, u"below").Build());
  volume.SetRecord(last + 3, DeletedFile(last + 2, u"deeper.txt").ResidentData(Bytes("deeper")).Build());
  TLogJournal journal;
  test::JournalScope scope(journal);
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  TStringList roots;
  roots.Add("N:\\");
  TScanMask mask;
  // The mask limits the pass to folders under "N:\\", so an entry that has no path under the root
  // is not reported.
  mask.Folders = &roots;
  ASSERT_EQ(scan->Host.RunPass(scan->Scanner(), mask), ERR_NO_ERROR);
  ASSERT_EQ(scan->Host.Found.size(), 1u);
  const PFileInfo deep = scan->Find(scan->Host.Found[0]);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->Name, "deep.txt");
  const std::vector<std::string> names = GetEntryPathNames(deep);
  // The path of deep.txt is cut to MaxPathDepth names, counting from "N:". deeper.txt, one folder
  // further down, is not found; it appears only in the journal line checked below.
  EXPECT_EQ(names.size(), size_t(MaxPathDepth));
  EXPECT_EQ(names.front(), "N:");
  // Its folder is as deep as a folder with files can be: what lies below it has no path.
  ASSERT_GE(journal.LineCount(), 1);
  EXPECT_NE(journal.Lines().back().find("1 deleted file(s) lie under more than 4096 folders"), std::string::npos);
}

TEST(NtfsScanner, ADamagedMftRecordZeroIsReadFromTheMirrorOrRefusesTheVolume) {
  constexpr uint64_t kMirror = 100;
  for (bool mirrored : {true, false}) {
    NtfsImageBuilder volume;
    volume.SetRecord(24, DeletedFile(5, u"kept.txt").ResidentData(Bytes("kept")).Build());
    auto image = volume.Build();
    const size_t record0 = NtfsImageBuilder::MftLcn * volume.ClusterSize();
    // Only the mirrored pass copies record 0 to cluster 100. Without the copy, the mirror offers
    // nothing the fix-up accepts, and the volume is refused.
    if (mirrored) std::copy_n(image.begin() + record0, 1024, image.begin() + kMirror * volume.ClusterSize());
    // Bytes 0x38..0x3F of the boot sector hold the LCN of the $MFT mirror, written little-endian;
    // here it is cluster 100.
    for (int i = 0; i < 8; ++i) image[0x38 + i] = i == 0 ? kMirror : 0;
    image[record0 + 510] ^= 0xFF;  // the first sector's end no longer matches the fix-up
    test::TempDir dir;
    std::ofstream(dir.Path("v.img"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    NtfsScanFixture scan(dir.Path("v.img"));
    if (!scan.Mapped()) FAIL() << test::kNotMapped;
    SCOPED_TRACE(mirrored ? "with a mirror" : "without");
    EXPECT_EQ(scan.Scan(), mirrored ? ERR_NO_ERROR : ERR_COULD_NOT_READ_DISK);
    EXPECT_EQ(scan.Host.Found, mirrored ? std::vector<std::string>{"N:\\kept.txt"} : std::vector<std::string>{});
  }
}

// The recovery stream over a file stored unit by unit in every way NTFS stores compressed
// data; 4 KiB clusters, units of 16 clusters (64 KiB).
TEST(NtfsRecoveryStream, ExpandsCompressedUnitsHoweverTheirClustersLie) {
  constexpr size_t kUnit = 65536, kCluster = 4096;
  NtfsImageBuilder volume(kCluster, 1024);
  std::vector<uint8_t> original;
  std::vector<RunSpec> runs;
  uint64_t next = volume.FirstDataCluster();
  // Pads the bytes to whole clusters and writes them into runs of the given sizes, leaving one
  // unused cluster after each run so that no two runs are contiguous. When fewer than 16 clusters
  // are stored, a sparse run fills the unit to 16.
  auto store = [&](const std::vector<uint8_t>& bytes, std::initializer_list<size_t> split) {
    // The stored clusters, cut into runs of the given sizes with a gap of one cluster between.
    std::vector<uint8_t> padded = bytes;
    padded.resize((bytes.size() + kCluster - 1) / kCluster * kCluster, 0);
    size_t at = 0;
    for (size_t clusters : split) {
      volume.WriteClusters(next, std::span(padded).subspan(at * kCluster, clusters * kCluster));
      runs.push_back({clusters, static_cast<int64_t>(next)});
      next += clusters + 1;
      at += clusters;
    }
    if (at < 16) runs.push_back({16 - at, -1});
  };
  // Unit 0: compressed, 5 clusters + 11 sparse... (the text compresses to fewer; it is padded)
  const auto unit0 = Text(kUnit, 1);
  auto packed0 = test::Lznt1Compress(unit0);
  // The compressed text must fit into 5 clusters so that the unit is stored as 5 real clusters
  // followed by 11 sparse ones.
  ASSERT_LE(packed0.size(), 5 * kCluster);
  packed0.resize(5 * kCluster, 0);
  store(packed0, {5});
  original.insert(original.end(), unit0.begin(), unit0.end());
  // Unit 1: incompressible, stored as 16 clusters in two runs.
  const auto unit1 = RandomBytes(kUnit, 2);
  // All 16 clusters are real, with no sparse tail, so the unit is read as stored data that is not
  // compressed.
  store(unit1, {9, 7});
  original.insert(original.end(), unit1.begin(), unit1.end());
  // Unit 2: all zeros, sparse.
  runs.push_back({16, -1});
  original.resize(original.size() + kUnit, 0);
  // Unit 3: compressed, its stored clusters split over two runs, the first chunk stored.
  auto unit3 = RandomBytes(4096, 3);
  const auto text3 = Text(kUnit - 4096, 4);
  unit3.insert(unit3.end(), text3.begin(), text3.end());
  const auto packed3 = test::Lznt1Compress(unit3);
  // Over one cluster and under 12: the second run of {1, clusters3 - 1} is never empty, and the
  // unit still ends in a sparse run.
  ASSERT_GT(packed3.size(), 4 * kCluster / 4);
  ASSERT_LT(packed3.size(), 12 * kCluster);
  const size_t clusters3 = (packed3.size() + kCluster - 1) / kCluster;
  store(packed3, {1, clusters3 - 1});
  original.insert(original.end(), unit3.begin(), unit3.end());
  // Unit 4: the file's last 10000 bytes, compressed.
  const auto unit4 = Text(10000, 5);
  // 10000 bytes ends the file partway through unit 4, so the stream must stop at the declared
  // size.
  store(test::Lznt1Compress(unit4), {1});
  original.insert(original.end(), unit4.begin(), unit4.end());

  // The unit exponent 4 gives units of 16 clusters, which must match the 16 that store() fills
  // each unit to.
  volume.SetRecord(40, DeletedFile(5, u"packed.bin", 0x820).NonResident(0x80, runs, original.size(), u"", 0, 4, 0x0001).Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  const PFileInfo entry = scan->Find("N:\\packed.bin");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Size, static_cast<int64_t>(original.size()));
  // Reads of a whole unit, reads of 1000 bytes that cross unit edges, then single bytes at chosen
  // offsets.
  for (int32_t step : {65536, 1000, 1}) {
    if (step == 1) {  // byte by byte only over the seams of units 0/1 and 3/4
      auto stream = TNtfsRecoveryStream::CreateNamed(scan->Scanner(), "", entry);
      for (size_t at : {kUnit - 2, 3 * kUnit + 5, 4 * kUnit - 1}) {
        uint8_t byte = 0;
        // A new seek before every single-byte read tests positioning inside a unit without reading
        // from its start.
        stream->Seek(static_cast<int64_t>(at), soBeginning);
        ASSERT_EQ(stream->Read(&byte, 1), 1);
        EXPECT_EQ(byte, original[at]) << at;
      }
      continue;
    }
    EXPECT_EQ(scan->Recover(entry, "", step), original) << "reads of " << step;
  }
}

TEST(NtfsRecoveryStream, DeliversMalformedUnitsAsStoredAndSparseFilesAsZeros) {
  NtfsImageBuilder volume;
  const uint64_t d = volume.FirstDataCluster();
  // Compressed by its flags, but the stored clusters hold no valid chunk.
  auto garbage = RandomBytes(2 * 4096, 9);
  const uint8_t backReferenceFirst[] = {0xFF, 0xBF, 0x01, 0x00, 0x10};  // a token before any byte
  std::copy(std::begin(backReferenceFirst), std::end(backReferenceFirst), garbage.begin());
  volume.WriteClusters(d, garbage);
  const RunSpec bad[] = {{2, static_cast<int64_t>(d)}, {14, -1}};
  // Only 2 of 16 clusters are stored, so the unit is compressed by its layout, but its bytes do
  // not decode.
  volume.SetRecord(40, DeletedFile(5, u"bad.bin").NonResident(0x80, bad, 65536, u"", 0, 4, 0x0001).Build());
  // Sparse, not compressed (unit exponent 4 as some writers store it): a cluster mid-unit.
  const auto middle = RandomBytes(4096, 10);
  volume.WriteClusters(d + 5, middle);
  const RunSpec sparse[] = {{3, -1}, {1, static_cast<int64_t>(d + 5)}, {4, -1}};
  // Flags 0x8000 with exponent 4: holes are read as zeros and the real cluster as it is, with
  // nothing decompressed. The declared size, 10 bytes short of 8 clusters, trims the tail.
  volume.SetRecord(41, DeletedFile(5, u"sparse.bin").NonResident(0x80, sparse, 8 * 4096 - 10, u"", 0, 4, 0x8000).Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  // The undecodable unit is returned as its two stored clusters, unchanged, rather than as zeros
  // or an error.
  EXPECT_EQ(scan->Recover(scan->Find("N:\\bad.bin")), garbage);
  std::vector<uint8_t> expected(3 * 4096, 0);
  expected.insert(expected.end(), middle.begin(), middle.end());
  expected.resize(8 * 4096 - 10, 0);
  EXPECT_EQ(scan->Recover(scan->Find("N:\\sparse.bin")), expected);
}

TEST(NtfsRecoveryStream, ServesResidentDataAndSeeksFromEitherEnd) {
  NtfsImageBuilder volume;
  const auto data = Text(700, 11);
  volume.SetRecord(40, DeletedFile(5, u"note.txt").ResidentData(data).Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  const PFileInfo entry = scan->Find("N:\\note.txt");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Condition, 100);
  EXPECT_EQ(scan->Recover(entry), data);
  auto stream = TNtfsRecoveryStream::CreateNamed(scan->Scanner(), "", entry);
  std::vector<uint8_t> tail(1000);
  // Seek returns the new position; a read from 600 returns only the 100 bytes left, not 1000.
  EXPECT_EQ(stream->Seek(600, soBeginning), 600);
  ASSERT_EQ(stream->Read(tail.data(), 1000), 100);
  EXPECT_TRUE(std::equal(data.begin() + 600, data.end(), tail.begin()));
  EXPECT_EQ(stream->Seek(0, soEnd), 700);
  EXPECT_EQ(stream->Read(tail.data(), 1000), 0);
  EXPECT_EQ(stream->Seek(-5, soEnd), 705);
  EXPECT_EQ(stream->Read(tail.data(), 1000), 0);
  // Size stays the resident value's 700 bytes, whatever position a seek left.
  EXPECT_EQ(stream->Size(), 700);
}

TEST(NtfsRecoveryStream, NamedStreamsKeepTheirOwnSize) {
  NtfsImageBuilder volume;
  const uint64_t d = volume.FirstDataCluster();
  const auto big = RandomBytes(20000, 12), main = Bytes("main data");
  volume.WriteClusters(d, big);
  const RunSpec runs[] = {{5, static_cast<int64_t>(d)}};
  // The unnamed stream is resident and "big" is non-resident, 5 clusters in all, holding 20000
  // bytes.
  volume.SetRecord(40, DeletedFile(5, u"two.txt").ResidentData(main).NonResident(0x80, runs, big.size(), u"big").Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  const PFileInfo entry = scan->Find("N:\\two.txt");
  ASSERT_TRUE(entry);
  EXPECT_EQ(scan->Recover(entry), main);
  // The stream name matches regardless of case: "BIG" finds the stream named "big".
  EXPECT_EQ(scan->Recover(entry, "BIG"), big);
  // The named stream's size is its own declared 20000 bytes, not 5 clusters of 4096.
  EXPECT_EQ(TNtfsRecoveryStream::CreateNamed(scan->Scanner(), "big", entry)->Size(), 20000);
  // A name with no stream behind it gives no data.
  EXPECT_TRUE(scan->Recover(entry, "missing").empty());
}

TEST(NtfsRecoveryStream, UnreadableClustersAreNotTurnedIntoZeros) {
  NtfsImageBuilder volume;
  const uint64_t d = volume.FirstDataCluster();
  const auto data = RandomBytes(3 * 4096, 13);
  volume.WriteClusters(d, data);
  // The second run starts at cluster 500, which lies past the end of the truncated image.
  const RunSpec runs[] = {{3, static_cast<int64_t>(d)}, {3, 500}};
  volume.SetRecord(40, DeletedFile(5, u"cut.bin").NonResidentData(runs, 6 * 4096).Build());
  auto image = volume.Build();
  image.resize(499 * 4096);  // the volume says 512 clusters; the image ends before cluster 499
  test::TempDir dir;
  std::ofstream(dir.Path("v.img"), std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  NtfsScanFixture scan(dir.Path("v.img"));
  if (!scan.Mapped()) FAIL() << test::kNotMapped;
  ASSERT_EQ(scan.Scan(), ERR_NO_ERROR);
  // Only the three readable clusters come back; the clusters that could not be read add no zeros.
  EXPECT_EQ(scan.Recover(scan.Find("N:\\cut.bin")), data);
}

TEST(NtfsRecoveryStream, LeavesTheSharedRecordAsItIs) {
  NtfsImageBuilder volume;
  // Attributes 0x4020 include the 0x4000 bit that IsEncrypted is checked against below.
  volume.SetRecord(40, DeletedFile(5, u"secret.efs", 0x4020).ResidentData(Bytes("ciphertext")).Build());
  HandMade scan(volume);
  SKIP_UNLESS_MAPPED(scan);
  ASSERT_EQ(scan->Scan(), ERR_NO_ERROR);
  const PFileInfo entry = scan->Find("N:\\secret.efs");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Attributes & 0x4000u, 0x4000u);
  ASSERT_TRUE(scan->Scanner().IsEncrypted(entry));
  EXPECT_EQ(scan->Recover(entry), Bytes("ciphertext"));
  // The same bytes come back a second time and the file still tests as encrypted, so recovery
  // leaves the record as it was.
  EXPECT_EQ(scan->Recover(entry), Bytes("ciphertext"));
  EXPECT_TRUE(scan->Scanner().IsEncrypted(entry));
  EXPECT_FALSE(scan->Scanner().IsEncrypted(scan->Find("N:")));
  // IsEncrypted takes a null entry and gives false.
  EXPECT_FALSE(scan->Scanner().IsEncrypted(nullptr));
}

}  // namespace
}  // namespace kw
