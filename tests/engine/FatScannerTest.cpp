// The FAT scanner and recovery stream on hand-made volumes: the damaged and unusual layouts
// that mkfs.fat and mtools never write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include "base/Format.h"
#include "engine/FatUndelete.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "engine/UndeleteErr.h"
#include "support/FatImageWriter.h"
#include "support/JournalScope.h"
#include "support/MappedImage.h"
#include "support/TestScanHost.h"
#include "sys/Text.h"

namespace kw {
namespace {

using test::FatEntrySpec;
using test::FatImageSpec;
using test::FatImageWriter;

constexpr char kLetter = test::kFatImageLetter;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) { return test::PatternBytes(size, seed); }

// A deleted file of Size bytes at Cluster, its data written there.
void DeletedFile(FatImageWriter& image, FatImageWriter::Dir& dir, const std::string& name83, uint32_t cluster,
                 uint32_t size, uint8_t seed = 1) {
  dir.Entry({.Name83 = name83, .FirstCluster = cluster, .Size = size, .Deleted = true});
  image.WriteData(cluster, Pattern(size, seed));
}

class FatScannerTest : public ::testing::Test {
 protected:
  // Saves the image (cut to keepBytes when given), maps it to M: and makes a scanner for it;
  // false where images cannot be mapped.
  bool Use(const FatImageWriter& image, uint64_t keepBytes = 0) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scanner_.reset();  // the old scanner and mapping go before the letter is mapped again
    mapping_.reset();
    const std::string path = (test::ScratchDir(std::string("fat-") + info->name()) / "volume.img").string();
    image.Save(path);
    if (keepBytes) std::filesystem::resize_file(path, keepBytes);
    mapping_ = std::make_unique<test::MappedImage>(kLetter, path);
    if (!mapping_->Mapped()) return false;
    scanner_ = std::make_unique<TFatScanner>(kLetter, host_);
    return true;
  }

  std::set<std::string> Found() const { return {host_.Found.begin(), host_.Found.end()}; }

  // Full paths of every entry in the list, folders marked with a trailing "\".
  std::set<std::string> Entries() {
    std::set<std::string> paths;
    for (int32_t i = 0; i < host_.List.Count(); ++i) {
      const PFileInfo entry = host_.List.GetEntry(i);
      paths.insert(GetEntryFullPath(entry) + (entry->IsFolder ? "\\" : ""));
    }
    return paths;
  }

  PFileInfo Entry(const std::string& path) {
    for (int32_t i = 0; i < host_.List.Count(); ++i) {
      if (GetEntryFullPath(host_.List.GetEntry(i)) == path) return host_.List.GetEntry(i);
    }
    return nullptr;
  }

  std::vector<uint8_t> Recover(PFileInfo entry) {
    std::unique_ptr<TRecoveryStream> stream = GetStreamClass(entry)(*scanner_, entry, nullptr);
    std::vector<uint8_t> data, block(65536);
    for (int32_t got; (got = stream->Read(block.data(), int32_t(block.size()))) > 0;) {
      data.insert(data.end(), block.begin(), block.begin() + got);
    }
    return data;
  }

  test::TestScanHost host_;
  std::unique_ptr<test::MappedImage> mapping_;
  std::unique_ptr<TFatScanner> scanner_;
};

#define USE_IMAGE(image) \
  if (!Use(image)) FAIL() << test::kNotMapped

TEST_F(FatScannerTest, ReadsAFat12EntryAcrossTwoTableSectors) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  image.SetFat(340, 0xABC);
  image.SetFat(341, 0x345);  // bytes 511 and 512 of the table
  image.SetFat(342, 0x123);
  USE_IMAGE(image);
  ASSERT_EQ(scanner_->OpenVolume(), ERR_NO_ERROR);
  EXPECT_EQ(scanner_->FsType(), FS_FAT12);
  EXPECT_EQ(scanner_->ReadFatEntry(340), 0xABCu);
  EXPECT_EQ(scanner_->ReadFatEntry(341), 0x345u);
  EXPECT_EQ(scanner_->ReadFatEntry(342), 0x123u);
}

TEST_F(FatScannerTest, EveryFolderChainEnds) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "LOOP       ", .Attributes = 0x10, .FirstCluster = 5});
  root.Entry({.Name83 = "OUT        ", .Attributes = 0x10, .FirstCluster = 7});
  root.Entry({.Name83 = "END        ", .Attributes = 0x10, .FirstCluster = 9});
  image.SetFat(5, 6);
  image.SetFat(6, 5);      // a cycle
  image.SetFat(7, 5000);   // past the last cluster
  image.SetFat(9, 0xFF9);  // a FAT12 end mark other than 0xFFF
  FatImageWriter::Dir loop1 = image.Folder({5}), loop2 = image.Folder({6}), out = image.Folder({7}),
                      end = image.Folder({9}), after = image.Folder({10});
  DeletedFile(image, loop1, "ALPHA   TXT", 100, 10);
  DeletedFile(image, loop2, "BETA    TXT", 101, 10);
  DeletedFile(image, out, "GAMMA   TXT", 102, 10);
  DeletedFile(image, end, "DELTA   TXT", 103, 10);
  DeletedFile(image, after, "EPSILON TXT", 104, 10);
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(Found(), (std::set<std::string>{"M:\\LOOP\\$LPHA.TXT", "M:\\LOOP\\$ETA.TXT", "M:\\OUT\\$AMMA.TXT",
                                             "M:\\END\\$ELTA.TXT"}));
  EXPECT_EQ(host_.Found.size(), 4u);
}

TEST_F(FatScannerTest, FolderChainRunsThroughTheHighestDataClusters) {
  // With the most clusters a FAT12 or FAT16 volume can have, the values just below the bad
  // mark are data clusters, not ends.
  struct Case { int bits; uint32_t clusters; uint32_t high1, high2; };
  for (const Case& c : {Case{12, 4084, 0xFF0, 0xFF5}, Case{16, 65524, 0xFFF0, 0xFFF5}}) {
    FatImageWriter image({.FatBits = c.bits, .ClusterCount = c.clusters});
    image.Root().Entry({.Name83 = "HIGH       ", .Attributes = 0x10, .FirstCluster = 10});
    image.Chain({10, c.high1, c.high2});
    FatImageWriter::Dir dir = image.Folder({10, c.high1, c.high2});
    const size_t perCluster = image.BytesPerCluster() / 32;
    DeletedFile(image, dir, "ONE     TXT", 100, 10);
    dir.Skip(perCluster - 1);
    DeletedFile(image, dir, "TWO     TXT", 101, 10);
    dir.Skip(perCluster - 1);
    DeletedFile(image, dir, "THREE   TXT", 102, 10);
    USE_IMAGE(image);
    ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR) << c.bits;
    EXPECT_EQ(Found(), (std::set<std::string>{"M:\\HIGH\\$NE.TXT", "M:\\HIGH\\$WO.TXT", "M:\\HIGH\\$HREE.TXT"}))
        << c.bits;
    host_.Found.clear();
  }
}

TEST_F(FatScannerTest, DeletedFolderIsWalkedThroughItsFirstClusterOnly) {
  FatImageWriter image({.FatBits = 16, .ClusterCount = 5000});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "OLD        ", .Attributes = 0x10, .FirstCluster = 20, .Deleted = true});
  FatImageWriter::Dir first = image.Folder({20}), next = image.Folder({21});
  DeletedFile(image, first, "FIRST   TXT", 300, 10);
  first.Entry({.Name83 = "SELF       ", .Attributes = 0x10, .FirstCluster = 20, .Deleted = true});  // loops to itself
  first.Entry({.Name83 = "UP         ", .Attributes = 0x10, .FirstCluster = 0, .Deleted = true});   // the root
  DeletedFile(image, next, "SECOND  TXT", 301, 10);
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(Entries(), (std::set<std::string>{"M:\\", "M:\\$LD\\", "M:\\$LD\\$IRST.TXT"}));
}

TEST_F(FatScannerTest, Fat16RootEndsAtItsLastEntryNotAtTheClusterEnd) {
  // 16 root entries fill 512 bytes; a 2048-byte cluster window would run into cluster 2.
  FatImageWriter image({.FatBits = 16, .SectorsPerCluster = 4, .RootEntries = 16, .ClusterCount = 5000});
  FatImageWriter::Dir root = image.Root();
  for (int i = 0; i < 15; ++i) root.Entry({.Name83 = "LIVE" + std::to_string(10 + i) + "  TXT"});
  DeletedFile(image, root, "LASTROOTTXT", 30, 10);
  FatImageWriter::Dir data = image.Folder({2});
  DeletedFile(image, data, "BEYOND  TXT", 31, 10);
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(Found(), (std::set<std::string>{"M:\\$ASTROOT.TXT"}));
}

TEST_F(FatScannerTest, LongNameGroupAcrossTwoClustersOfAFolder) {
  FatImageWriter image({.FatBits = 16, .ClusterCount = 5000});
  image.Root().Entry({.Name83 = "SPAN       ", .Attributes = 0x10, .FirstCluster = 30});
  image.Chain({30, 40});
  FatImageWriter::Dir span = image.Folder({30, 40});
  for (int i = 0; i < 14; ++i) span.Entry({.Name83 = "LIVE" + std::to_string(10 + i) + "  TXT"});
  const std::u16string name = u"A long name across two clusters.txt";  // 3 parts: 2 slots here, 1 there
  span.File(name, {.Name83 = "ALONGN~1TXT", .FirstCluster = 50, .Size = 100, .Deleted = true});
  image.WriteData(50, Pattern(100, 3));
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(Found(), (std::set<std::string>{"M:\\SPAN\\$ long name across two clusters.txt"}));
}

TEST_F(FatScannerTest, EscapedE5FirstByteIsALiveName) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "\x05" "LIVE   TXT", .FirstCluster = 40, .Size = 10});
  root.Entry({.Name83 = "\x05" "DIR       ", .Attributes = 0x10, .FirstCluster = 41});
  FatImageWriter::Dir dir = image.Folder({41});
  DeletedFile(image, dir, "GONE    TXT", 42, 10);
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  // 0xE5 in the OEM code page is a sigma.
  EXPECT_EQ(Found(), (std::set<std::string>{"M:\\" + sys::WideToAnsi(u"\u03C3DIR") + "\\$ONE.TXT"}));
}

TEST_F(FatScannerTest, ShortNamesAreReadInTheOemCodePage) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  image.Root().Entry({.Name83 = "CAF\x90       ", .Attributes = 0x10, .FirstCluster = 10});  // CAFÉ
  FatImageWriter::Dir cafe = image.Folder({10});
  DeletedFile(image, cafe, "\x90T\x90     TXT", 100, 10);  // ÉTÉ.TXT, deleted
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(host_.Found, std::vector<std::string>{"M:\\" + sys::WideToAnsi(u"CAF\u00C9") + "\\" +
                                                  sys::WideToAnsi(u"$T\u00C9.TXT")});
}

TEST_F(FatScannerTest, TimesOfInvalidDosDatesStayZero) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "GOOD    TXT", .FirstCluster = 40, .Size = 1, .Deleted = true});
  root.Entry({.Name83 = "MONTH13 TXT", .FirstCluster = 41, .Size = 1, .Deleted = true, .Date = 0x5DA1});
  root.Entry({.Name83 = "ZERO    TXT", .FirstCluster = 42, .Size = 1, .Deleted = true, .Time = 0, .Date = 0});
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_NE(Entry("M:\\$OOD.TXT")->CreationTime, 0);
  EXPECT_NE(Entry("M:\\$OOD.TXT")->LastWriteTime, 0);
  EXPECT_EQ(Entry("M:\\$ONTH13.TXT")->CreationTime, 0);
  EXPECT_EQ(Entry("M:\\$ERO.TXT")->LastWriteTime, 0);
}

TEST_F(FatScannerTest, BadGeometryStartsNoScan) {
  struct Case { const char* what; size_t offset; uint32_t value; int32_t code; };
  for (const Case& c : {Case{"sector size", 11, 1000, ERR_INITIALIZATION_ERROR},
                        {"no table", 16, 0, ERR_INITIALIZATION_ERROR},
                        {"table too small", 22, 1, ERR_INITIALIZATION_ERROR},
                        {"FAT32 root outside the data area", 44, 80000, ERR_INITIALIZATION_ERROR}}) {
    FatImageWriter image(c.offset == 44 ? FatImageSpec{.FatBits = 32, .ReservedSectors = 32, .ClusterCount = 70000}
                                        : FatImageSpec{.FatBits = 16, .ClusterCount = 5000});
    if (c.offset == 16) image.Put8(c.offset, uint8_t(c.value));
    else if (c.offset == 44) image.Put32(c.offset, c.value);
    else image.Put16(c.offset, uint16_t(c.value));
    USE_IMAGE(image);
    EXPECT_EQ(host_.RunPass(*scanner_), c.code) << c.what;
    EXPECT_EQ(host_.Finished, 0) << c.what;
    EXPECT_EQ(host_.List.Count(), 0) << c.what;
  }
}

TEST_F(FatScannerTest, UnreadableBootSector) {
  const std::string path = (test::ScratchDir("fat-unreadable") / "short.img").string();
  FatImageWriter({.FatBits = 12, .ClusterCount = 10}).Save(path);
  std::filesystem::resize_file(path, 60);
  test::MappedImage mapping(kLetter, path);
  if (!mapping.Mapped()) FAIL() << test::kNotMapped;
  TFatScanner scanner(kLetter, host_);
  EXPECT_EQ(host_.RunPass(scanner), ERR_COULD_NOT_READ_DISK);
  EXPECT_EQ(scanner.FsType(), FS_UNKNOWN);
  EXPECT_EQ(host_.Finished, 0);
}

TEST_F(FatScannerTest, DeletedChainIsCutAtTheVolumeEnd) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
  FatImageWriter::Dir root = image.Root();
  // Clusters 100 and 101 are the last two; three more would lie past the volume.
  root.Entry({.Name83 = "TAIL    BIN", .FirstCluster = 100, .Size = 5 * 512, .Deleted = true});
  image.WriteData(100, Pattern(1024, 9));
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  const PFileInfo tail = Entry("M:\\$AIL.BIN");
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->Condition, 40);  // 2 free of 5
  EXPECT_EQ(Recover(tail), Pattern(1024, 9));
}

TEST_F(FatScannerTest, Fat32ConditionReadsTheActiveTable) {
  struct Case { uint16_t flags; int32_t condition; };
  for (const Case& c : {Case{0x0000, 0}, {0x0081, 100}}) {
    FatImageWriter image({.FatBits = 32, .ReservedSectors = 32, .ClusterCount = 70000});
    image.Put16(40, c.flags);
    image.Root().Entry({.Name83 = "ACTIVE  BIN", .FirstCluster = 50, .Size = 1024, .Deleted = true});
    image.SetFatIn(0, 50, 0x0FFFFFFF);  // taken in table 0, free in table 1
    image.SetFatIn(0, 51, 0x0FFFFFFF);
    USE_IMAGE(image);
    ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
    ASSERT_TRUE(Entry("M:\\$CTIVE.BIN")) << c.flags;
    EXPECT_EQ(Entry("M:\\$CTIVE.BIN")->Condition, c.condition) << c.flags;
  }
}

TEST_F(FatScannerTest, CrossLinkedFoldersStopTheWalkWithAWarning) {
  TLogJournal journal;
  test::JournalScope scope(journal);
  // Every level holds 16 folders that all point to the next level: 80 folders on a volume of
  // 64 clusters.
  FatImageWriter image({.FatBits = 12, .ClusterCount = 64});
  for (uint32_t level = 0; level < 5; ++level) {
    FatImageWriter::Dir dir = level == 0 ? image.Root() : image.Folder({9 + level});
    for (int i = 0; i < 16; ++i)
      dir.Entry({.Name83 = "F" + std::to_string(10 + i) + "        ", .Attributes = 0x10, .FirstCluster = 10 + level});
  }
  USE_IMAGE(image);
  EXPECT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(Entries(), (std::set<std::string>{"M:\\"}));
  ASSERT_GE(journal.LineCount(), 1);
  EXPECT_NE(journal.Lines().back().find("too many folders"), std::string::npos);
}

TEST_F(FatScannerTest, CrossLinkedFolderEntriesMakeOneFolderEach) {
  TLogJournal journal;
  test::JournalScope scope(journal);
  // Every level holds two folders that both point to the next level (2^20 paths down) and a
  // deleted file. The entries of a level are read once per folder above, but each makes one
  // folder: two per level, each level's file listed under both.
  constexpr uint32_t kLevels = 20;
  FatImageWriter image({.FatBits = 12, .ClusterCount = 64});
  for (uint32_t level = 0; level < kLevels; ++level) {
    FatImageWriter::Dir dir = level == 0 ? image.Root() : image.Folder({9 + level});
    dir.Entry({.Name83 = "LEFT       ", .Attributes = 0x10, .FirstCluster = 10 + level});
    dir.Entry({.Name83 = "RIGHT      ", .Attributes = 0x10, .FirstCluster = 10 + level});
    if (level > 0) DeletedFile(image, dir, "GONE    TXT", 40, 10);
  }
  USE_IMAGE(image);
  EXPECT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(host_.Found.size(), 2 * (kLevels - 1));
  EXPECT_TRUE(Entry("M:\\LEFT\\$ONE.TXT") && Entry("M:\\RIGHT\\$ONE.TXT"));
  EXPECT_TRUE(Entry("M:\\LEFT\\LEFT\\$ONE.TXT") && Entry("M:\\LEFT\\RIGHT\\$ONE.TXT"));
  EXPECT_FALSE(Entry("M:\\RIGHT\\LEFT\\$ONE.TXT"));  // the same entries, taken under LEFT
  EXPECT_EQ(journal.LineCount(), 0);
}

TEST_F(FatScannerTest, StopPrunesTheFoldersNotWalked) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  FatImageWriter::Dir root = image.Root();
  for (uint32_t i = 0; i < 5; ++i) {
    root.Entry({.Name83 = "F" + std::to_string(i) + "         ", .Attributes = 0x10, .FirstCluster = 10 + i});
    FatImageWriter::Dir dir = image.Folder({10 + i});
    DeletedFile(image, dir, "GONE    TXT", 100 + i, 10);
  }
  USE_IMAGE(image);
  // The stop lands while the worker takes the first file, as a click does while a scan runs.
  host_.Filter = [this](const TFileInfo&) {
    scanner_->Stopped = true;
    return true;
  };
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(Entries(), (std::set<std::string>{"M:\\", "M:\\F0\\", "M:\\F0\\$ONE.TXT"}));
  EXPECT_EQ(Found(), (std::set<std::string>{"M:\\F0\\$ONE.TXT"}));
}

// Folders F00..F59 of 100 deleted files each: more files than the batches in flight hold.
FatImageWriter ManyDeletedFiles() {
  FatImageWriter image({.FatBits = 16, .SectorsPerCluster = 8, .RootEntries = 512, .ClusterCount = 5000});
  FatImageWriter::Dir root = image.Root();
  for (uint32_t f = 0; f < 60; ++f) {
    char folder[12], file[12];
    std::snprintf(folder, sizeof folder, "F%02u        ", f);
    root.Entry({.Name83 = folder, .Attributes = 0x10, .FirstCluster = 10 + f});
    FatImageWriter::Dir dir = image.Folder({10 + f});
    for (uint32_t i = 0; i < 100; ++i) {
      std::snprintf(file, sizeof file, "G%02u%05uBIN", f, i);
      dir.Entry({.Name83 = file, .Deleted = true});
    }
  }
  return image;
}

TEST_F(FatScannerTest, FoundFilesReachTheGuiThreadInOrderAndTheScanWaitsForAGuiThatFallsBehind) {
  USE_IMAGE(ManyDeletedFiles());
  size_t mostAhead = 0;
  host_.OnFound = [&](const std::string&) {
    if (host_.Found.size() == 1) {
      // A window busy painting its scan step: the scan goes on meanwhile, up to 4 096 files
      // ahead of it, or less where it reaches its bound of batches in flight first. Waited for
      // until it gets there or stands still for 2 s, held by its bound: a slow build on a
      // loaded machine may take long, but it does not stop.
      auto lastChange = std::chrono::steady_clock::now();
      for (int32_t seen = host_.List.Count(); size_t(seen) < 4096 + host_.Found.size();) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = std::chrono::steady_clock::now();
        if (host_.List.Count() != seen) {
          seen = host_.List.Count();
          lastChange = now;
        } else if (now - lastChange > std::chrono::seconds(2)) {
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const size_t added = size_t(host_.List.Count());
    mostAhead = std::max(mostAhead, added - host_.Found.size());
  };
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  // Every file was delivered before the pass handed over, in the order the list holds them.
  EXPECT_EQ(host_.FoundAtHandOver.load(), 6000u);
  std::vector<std::string> files;
  for (int32_t i = 0; i < host_.List.Count(); ++i) {
    if (!host_.List.GetEntry(i)->IsFolder) files.push_back(GetEntryFullPath(host_.List.GetEntry(i)));
  }
  EXPECT_EQ(host_.Found, files);
  // The worker ran ahead by the batches in flight and the one it fills, plus the folders. How
  // full those batches are depends on the machine's pace (a batch also leaves when it is
  // FoundBatchMs old), so the lower bound says only that the scan went on past one batch.
  EXPECT_LE(mostAhead, (TScanner::MaxBatchesInFlight + 1) * TScanner::FoundBatchSize + 61);
  EXPECT_GT(mostAhead, TScanner::FoundBatchSize);
}

// A filter set while the scan runs ahead of the window: the list holds files whose batches have
// not reached the view yet. One pass runs whole while they are held back, a second in pieces
// between the batches; each file is still one row, and "Invert Selection" over the rows ticks
// every file.
TEST_F(FatScannerTest, AFilterSetWhileFoundFilesAreHeldBackListsEachFileOnce) {
  USE_IMAGE(ManyDeletedFiles());
  TListFilter& view = host_.List.ListFilter();
  TFileFilter byName;
  byName.Flags = FILTER_NAME;
  byName.Masks = ".*[.]bin";
  bool secondPassRunning = false;
  int32_t heldBack = 0;
  host_.OnFound = [&](const std::string&) {
    if (host_.Found.size() == 1) {
      // The window busy elsewhere while the scan goes on to its bound of batches in flight.
      constexpr int32_t bound = (TScanner::MaxBatchesInFlight + 1) * TScanner::FoundBatchSize;
      auto lastChange = std::chrono::steady_clock::now();
      for (int32_t seen = host_.List.FileCount(); seen < bound;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (host_.List.FileCount() != seen) {
          seen = host_.List.FileCount();
          lastChange = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastChange > std::chrono::seconds(2)) {
          break;
        }
      }
      heldBack = host_.List.FileCount() - view.Count();  // files the view has not been told of
      view.SetFilter(byName);  // "Set Filter": the whole pass at once
    } else if (host_.Found.size() == 2000) {
      secondPassRunning = view.BeginFilter(TFileFilter{});  // "List View", in pieces
    }
    if (secondPassRunning) secondPassRunning = !view.ContinueFilter(64);
  };
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  // A loaded machine posts batches by their age, fewer files each, before they fill.
  ASSERT_GT(heldBack, int32_t(TScanner::FoundBatchSize)) << "the first pass ran while batches were held back";
  ASSERT_FALSE(view.FilterPending());
  ASSERT_EQ(view.Filter().Flags, 0u) << "the second pass ended during the scan";

  TEngineGuard guard(EngineLock());
  std::set<PFileInfo> rows;
  for (int32_t i = 0; i < view.Count(); ++i) {
    const PFileInfo entry = view.GetRow(i);
    rows.insert(entry);
    entry->Tick ^= 1;  // "Invert Selection" over the visible rows
  }
  EXPECT_EQ(view.Count(), 6000);
  EXPECT_EQ(rows.size(), 6000u);
  int32_t ticked = 0;
  for (int32_t i = 0; i < host_.List.Count(); ++i) ticked += host_.List.GetEntry(i)->Tick;
  EXPECT_EQ(ticked, 6000);
}

TEST_F(FatScannerTest, AScannerFreedMidScanLeavesNoCallBehind) {
  USE_IMAGE(ManyDeletedFiles());
  host_.OnFound = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  ASSERT_EQ(scanner_->Start({}, OP_SCAN), ERR_NO_ERROR);
  while (host_.Found.empty()) CheckSynchronize(10);
  scanner_.reset();  // serves the worker's calls while it waits, as FreeEngine does
  const size_t reported = host_.Found.size();
  EXPECT_LT(reported, 6000u);
  while (CheckSynchronize(0)) {
  }
  EXPECT_EQ(host_.Found.size(), reported);  // nothing of the freed scanner ran after it
  EXPECT_EQ(host_.Finished, 0);
}

TEST_F(FatScannerTest, StopOfTheSessionBeforeThePassStartsIsKept) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  FatImageWriter::Dir root = image.Root();
  DeletedFile(image, root, "GONE    TXT", 100, 10);
  USE_IMAGE(image);
  host_.StopAll = true;
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_TRUE(host_.Found.empty());
  EXPECT_EQ(host_.Finished, 1);
}

TEST_F(FatScannerTest, FoldersNestedTooDeepForAPathAreLeftOutWithAWarning) {
  TLogJournal journal;
  test::JournalScope scope(journal);
  // Folder n (n = 1 ..) at cluster 10 + n: a chain 4100 deep. A file in folder 4094 has a path
  // of 4096 names, the most a path holds; one in folder 4095 has one more.
  FatImageWriter image({.FatBits = 16, .ClusterCount = 5000});
  for (uint32_t level = 0; level < 4100; ++level) {
    FatImageWriter::Dir dir = level == 0 ? image.Root() : image.Folder({10 + level});
    dir.Entry({.Name83 = "D          ", .Attributes = 0x10, .FirstCluster = 11 + level});
    if (level == 4094) DeletedFile(image, dir, "EDGE    TXT", 4500, 10);
    if (level == 4095) DeletedFile(image, dir, "DEEP    TXT", 4501, 10);
  }
  USE_IMAGE(image);
  TStringList roots;
  roots.Add("M:\\");
  TScanMask mask;
  mask.Folders = &roots;
  ASSERT_EQ(host_.RunPass(*scanner_, mask), ERR_NO_ERROR);
  ASSERT_EQ(host_.Found.size(), 1u);
  EXPECT_TRUE(host_.Found[0].ends_with("\\D\\$DGE.TXT"));
  EXPECT_EQ(GetEntryPathNames(Entry(host_.Found[0])).size(), 4096u);
  ASSERT_GE(journal.LineCount(), 1);
  EXPECT_NE(journal.Lines().back().find("1 folder(s) nested deeper than 4096 levels were not searched"),
            std::string::npos);
}

TEST_F(FatScannerTest, APassThatThrowsHandsOverWithItsError) {
  struct Case { std::function<void()> fail; int32_t code; };
  const Case cases[] = {{[] { throw std::bad_alloc(); }, ERR_COULD_NOT_ALLOCATE_MEMORY},
                        {[] { throw std::runtime_error("damaged"); }, ERR_ACCESS_VIOLATION}};
  for (const Case& c : cases) {
    struct FailingScanner : TFatScanner {
      FailingScanner(char letter, TScannerHost& host, std::function<void()> fail)
          : TFatScanner(letter, host), Fail(std::move(fail)) {}
      int32_t Scan() override { Fail(); return ERR_NO_ERROR; }
      std::function<void()> Fail;
    };
    FatImageWriter image({.FatBits = 12, .ClusterCount = 100});
    USE_IMAGE(image);
    FailingScanner scanner(kLetter, host_, c.fail);
    const int before = host_.Finished;
    ASSERT_EQ(scanner.Start({}, OP_SCAN_AND_SECOND_PASS), ERR_NO_ERROR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host_.Finished == before && std::chrono::steady_clock::now() < deadline) CheckSynchronize(10);
    EXPECT_EQ(host_.Finished, before + 1) << "the session goes on with the next volume";
    EXPECT_EQ(scanner.LastError(), c.code);
    EXPECT_TRUE(scanner.Stopped);
  }
}

TEST_F(FatScannerTest, LiveChainsEndAtACycleOrAtTheLargestFolder) {
  FatImageWriter image({.FatBits = 16, .ClusterCount = 60000});
  image.Chain({10, 11, 12, 13});
  image.SetFat(13, 11);  // 10, then 11 -> 12 -> 13 -> 11 ...
  std::vector<uint32_t> longChain;
  for (uint32_t c = 100; c < 50000; ++c) longChain.push_back(c);
  image.Chain(longChain);
  USE_IMAGE(image);
  ASSERT_EQ(scanner_->OpenVolume(), ERR_NO_ERROR);
  TClusChain chain;
  scanner_->BuildChain({.FirstCluster = 10}, chain, 0);
  const TFatGeometry& g = *scanner_->Geometry();
  EXPECT_EQ(chain, (TClusChain{int64_t(g.ClusterOffset(10)), int64_t(g.ClusterOffset(11)),
                               int64_t(g.ClusterOffset(12)), int64_t(g.ClusterOffset(13))}));
  // A folder holds at most 65536 entries of 32 bytes: 4096 clusters of 512 bytes.
  scanner_->BuildChain({.FirstCluster = 100}, chain, 0);
  ASSERT_EQ(chain.size(), 4096u);
  EXPECT_EQ(chain.back(), int64_t(g.ClusterOffset(100 + 4095)));
}

TEST_F(FatScannerTest, KillJoinsTheWorkerWithoutHandingOver) {
  FatImageWriter image({.FatBits = 16, .RootEntries = 512, .ClusterCount = 5000});
  FatImageWriter::Dir root = image.Root();
  for (uint32_t i = 0; i < 400; ++i) {
    root.Entry({.Name83 = "F" + std::to_string(1000 + i) + "      ", .Attributes = 0x10, .FirstCluster = 10 + i});
    FatImageWriter::Dir dir = image.Folder({10 + i});
    DeletedFile(image, dir, "GONE    TXT", 1000 + i, 10);
  }
  USE_IMAGE(image);
  ASSERT_EQ(scanner_->Start({}, OP_SCAN), ERR_NO_ERROR);
  scanner_->Kill();  // serves the worker's marshalled calls while it waits
  EXPECT_TRUE(scanner_->Stopped);
  EXPECT_EQ(host_.Finished, 0);
  EXPECT_LT(host_.Found.size(), 400u);
}

TEST_F(FatScannerTest, UnreadableFolderClusterIsSkipped) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  image.Root().Entry({.Name83 = "HALF       ", .Attributes = 0x10, .FirstCluster = 999});
  image.Chain({999, 10});  // its first cluster lies past the end of the shortened image
  FatImageWriter::Dir readable = image.Folder({10});
  DeletedFile(image, readable, "FOUND   TXT", 100, 10);
  if (!Use(image, image.ClusterOffset(900))) FAIL() << test::kNotMapped;
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(Found(), (std::set<std::string>{"M:\\HALF\\$OUND.TXT"}));
}

TEST_F(FatScannerTest, AVolumeCutShortIsAnErrorAndSoIsEveryFolderClusterNotRead) {
  test::ErrorLineLog log;
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "DOCS       ", .Attributes = 0x10, .FirstCluster = 10});
  root.Entry({.Name83 = "GONE       ", .Attributes = 0x10, .FirstCluster = 950});
  root.Entry({.Name83 = "OLD        ", .Attributes = 0x10, .FirstCluster = 960, .Deleted = true});
  image.SetFat(10, image.EndOfChain());
  image.SetFat(950, image.EndOfChain());
  FatImageWriter::Dir docs = image.Folder({10});
  DeletedFile(image, docs, "FOUND   TXT", 100, 10);

  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(scanner_->ReadErrors().Count, 0) << "the whole volume reads";
  EXPECT_EQ(log.lines, std::vector<std::string>{});

  const uint64_t kept = image.ClusterOffset(900);
  if (!Use(image, kept)) GTEST_SKIP() << "this volume image cannot be mapped to a letter here";
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(Found(), (std::set<std::string>{"M:\\DOCS\\$OUND.TXT"})) << "what could be read is still found";
  const std::vector<std::string> expected{
      "Disk [-M-]: the volume is cut short: its boot sector gives " + std::to_string(image.VolumeBytes()) +
          " bytes, the disk holds " + std::to_string(kept),
      Format("Disk [-M-]: the folder M:\\GONE\\ could not be read at offset $%.16x", image.ClusterOffset(950)),
      Format("Disk [-M-]: the folder M:\\$LD\\ could not be read at offset $%.16x", image.ClusterOffset(960)),
  };
  const TVolumeReadErrors errors = scanner_->ReadErrors();
  EXPECT_EQ(errors.DriveLetter, kLetter);
  EXPECT_EQ(errors.Count, 3);
  EXPECT_EQ(errors.Lines, expected);
  EXPECT_EQ(errors.FilesFound, 1);
  EXPECT_EQ(log.lines, expected) << "each is an error line of the log";
}

TEST_F(FatScannerTest, ReadErrorsBeyondTheLoggedOnesAreCountedInOneLine) {
  test::ErrorLineLog log;
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  FatImageWriter::Dir root = image.Root();
  constexpr int kGone = TScanner::MaxLoggedReadErrors + 5;
  for (int i = 0; i < kGone; ++i)
    root.Entry({.Name83 = "GONE" + std::to_string(10 + i) + "     ", .Attributes = 0x10,
                .FirstCluster = uint32_t(950 + i), .Deleted = true});
  if (!Use(image, image.ClusterOffset(900))) GTEST_SKIP() << "this volume image cannot be mapped to a letter here";
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  const TVolumeReadErrors errors = scanner_->ReadErrors();
  EXPECT_EQ(errors.Count, kGone + 1) << "the volume's end and every folder";
  ASSERT_EQ(errors.Lines.size(), size_t(TScanner::MaxLoggedReadErrors + 1));
  EXPECT_EQ(errors.Lines.back(), "Disk [-M-]: 6 more part(s) of the volume could not be read");
  EXPECT_EQ(log.lines, errors.Lines);
}

TEST_F(FatScannerTest, ScanRootsLimitTheFilesFoundIgnoringCase) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  FatImageWriter::Dir root = image.Root();
  root.Entry({.Name83 = "DOCS       ", .Attributes = 0x10, .FirstCluster = 10});
  root.Entry({.Name83 = "OTHER      ", .Attributes = 0x10, .FirstCluster = 11});
  DeletedFile(image, root, "ROOT    TXT", 100, 10);
  FatImageWriter::Dir docs = image.Folder({10}), other = image.Folder({11});
  DeletedFile(image, docs, "MINE    TXT", 101, 10);
  DeletedFile(image, other, "THEIRS  TXT", 102, 10);
  USE_IMAGE(image);
  TStringList roots;
  roots.Add("m:\\docs\\");
  TScanMask mask;
  mask.Folders = &roots;
  ASSERT_EQ(host_.RunPass(*scanner_, mask), ERR_NO_ERROR);
  EXPECT_EQ(Entries(), (std::set<std::string>{"M:\\", "M:\\DOCS\\", "M:\\DOCS\\$INE.TXT"}));
}

TEST_F(FatScannerTest, FoldersAreNeitherShownNorReported) {
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  image.Root().Entry({.Name83 = "OLD        ", .Attributes = 0x10, .FirstCluster = 10, .Deleted = true});
  FatImageWriter::Dir old = image.Folder({10});
  DeletedFile(image, old, "GONE    TXT", 100, 10);
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  EXPECT_EQ(host_.Found, (std::vector<std::string>{"M:\\$LD\\$ONE.TXT"}));
  ASSERT_EQ(host_.List.ListFilter().Count(), 1);
  EXPECT_EQ(host_.List.ListFilter().GetRow(0)->Name, "$ONE.TXT");
  EXPECT_EQ(host_.Started.size(), 1u);
}

TEST_F(FatScannerTest, RecoveryStreamReadsAndSeeksWithinTheFileSize) {
  FatImageWriter image({.FatBits = 16, .SectorsPerCluster = 8, .ClusterCount = 5000});
  FatImageWriter::Dir root = image.Root();
  DeletedFile(image, root, "FIVEK   BIN", 10, 5000, 5);
  root.Entry({.Name83 = "NOTHING BIN", .Deleted = true});  // size 0, no cluster
  USE_IMAGE(image);
  ASSERT_EQ(host_.RunPass(*scanner_), ERR_NO_ERROR);
  const PFileInfo file = Entry("M:\\$IVEK.BIN");
  ASSERT_TRUE(file);
  TFatRecoveryStream stream(*scanner_, file);
  EXPECT_EQ(stream.Size(), 5000);
  std::vector<uint8_t> buffer(10000);
  EXPECT_EQ(stream.Read(buffer.data(), 10000), 5000);  // 4096 from the first cluster, 904 from the next
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 5000), Pattern(5000, 5));
  EXPECT_EQ(stream.Read(buffer.data(), 10000), 0);
  EXPECT_EQ(stream.Seek(4, soEnd), 4996);
  EXPECT_EQ(stream.Read(buffer.data(), 10), 4);
  EXPECT_EQ(stream.Seek(0, soEnd), 5000);
  EXPECT_EQ(stream.Seek(-5, soBeginning), 0);
  EXPECT_EQ(stream.Seek(6000, soBeginning), 5000);
  EXPECT_EQ(stream.Seek(-100, soCurrent), 4900);
  EXPECT_EQ(stream.Write(buffer.data(), 1), 0);
  EXPECT_EQ(TakeEngineError(), ERR_NOT_IMPLEMENTED);

  TFatRecoveryStream empty(*scanner_, Entry("M:\\$OTHING.BIN"));
  EXPECT_EQ(empty.Read(buffer.data(), 10), 0);
  TFatRecoveryStream unknown(*scanner_, reinterpret_cast<PFileInfo>(&buffer));
  EXPECT_EQ(unknown.Size(), 0);
  EXPECT_EQ(unknown.Read(buffer.data(), 10), 0);
  EXPECT_EQ(unknown.Seek(10, soBeginning), 0);
}

}  // namespace
}  // namespace kw
