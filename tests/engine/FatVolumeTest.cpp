// The FAT scanner and recovery stream on volumes made by mkfs.fat and mtools at test time
// (scripts/lib/volumes.sh, kw_fill_fat_cases): FAT12, FAT16 and FAT32 with several cluster
// sizes. Every deleted file is found under its folder path and read back byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "engine/FatUndelete.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteErr.h"
#include "support/MappedImage.h"
#include "support/TestScanHost.h"

namespace kw {
namespace {

// Where each deleted file of the cases is found, the file holding the bytes it must read
// back, and its expected condition. Lower-case names that fit 8.3 ("deep.txt") get no long
// name from mtools, so they show as their stored upper-case short names.
struct Expected {
  const char* path;
  const char* contents;
  int32_t condition;
};
const Expected kExpected[] = {
    {"K:\\$uarterly report 2026.doc", "report", 100},
    {"K:\\$af\xE9 men\xFC long name.txt", "menu", 100},
    {"K:\\$EADME.TXT", "readme", 100},
    {"K:\\$mpty file.txt", "empty", 0},                // no cluster to count
    {"K:\\$EUSED.BIN", "filler", 0},                   // filler.bin took every cluster it had
    {"K:\\Documents\\Old Letters\\$etter to Anna.txt", "letter", 100},
    {"K:\\$rash\\$nner file.bin", "inner", 100},      // inside a folder deleted with mdeltree
    {"K:\\$rash\\$EEPER\\$EEP.TXT", "deep", 100},
};

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


// Scans the cases volume behind K: (or another letter) and checks every entry against the
// originals in the folder `originals`.
void CheckCasesVolume(TFatScanner& scanner, test::TestScanHost& host, const std::filesystem::path& originals) {
  ASSERT_EQ(host.RunPass(scanner), ERR_NO_ERROR);
  std::map<std::string, PFileInfo> files;
  std::set<std::string> folders;
  for (int32_t i = 0; i < host.List.Count(); ++i) {
    const PFileInfo entry = host.List.GetEntry(i);
    // The table's paths are written for K:.
    const std::string path = "K" + GetEntryFullPath(entry).substr(1);
    if (entry->IsFolder) folders.insert(path);
    else files[path] = entry;
  }
  // The live folder with nothing deleted under it is pruned; the others lead to deleted files.
  EXPECT_EQ(folders, (std::set<std::string>{"K:", "K:\\Documents", "K:\\Documents\\Old Letters", "K:\\$rash",
                                            "K:\\$rash\\$EEPER"}));
  EXPECT_EQ(host.Found.size(), std::size(kExpected));
  ASSERT_EQ(files.size(), std::size(kExpected));

  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.path);
    ASSERT_TRUE(files.count(e.path));
    const PFileInfo entry = files.at(e.path);
    const std::vector<uint8_t> original = FileBytes(originals / e.contents);
    ASSERT_FALSE(original.empty() && e.contents != std::string("empty")) << "no original in " << originals;
    EXPECT_EQ(entry->Size, int64_t(original.size()));
    EXPECT_EQ(entry->Condition, e.condition);
    std::unique_ptr<TRecoveryStream> stream = GetStreamClass(entry)(scanner, entry, nullptr);
    std::vector<uint8_t> recovered, block(65536);
    for (int32_t got; (got = stream->Read(block.data(), int32_t(block.size()))) > 0;) {
      recovered.insert(recovered.end(), block.begin(), block.begin() + got);
    }
    EXPECT_TRUE(recovered == original) << "recovered " << recovered.size() << " bytes";
  }
}

#ifndef _WIN32
// The volumes are made by the volume tools at test time, natively.
struct ToolVolume {
  const char* name;
  int fatBits;
  int sizeKiB;
  const char* mkfsOptions;
};

std::ostream& operator<<(std::ostream& out, const ToolVolume& v) { return out << v.name; }

class FatVolumeTest : public ::testing::TestWithParam<ToolVolume> {
 protected:
  void SetUp() override {
    const ToolVolume& v = GetParam();
    dir_ = test::ScratchDir(std::string("fat-tools-") + v.name);
    const std::string image = (dir_ / "volume.img").string();
    const std::string command = "bash -c 'set -e; source \"" KW_SOURCE_DIR "/scripts/lib/volumes.sh\"; kw_fat_volume \"" +
                                image + "\" " + std::to_string(v.fatBits) + " " + std::to_string(v.sizeKiB) + " CASES " +
                                v.mkfsOptions + "; kw_fill_fat_cases \"" + image + "\" \"" + (dir_ / "files").string() +
                                "\"' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    mapping_ = std::make_unique<test::MappedImage>('K', image);
    ASSERT_TRUE(mapping_->Mapped());
    scanner_ = std::make_unique<TFatScanner>('K', host_);
  }

  std::filesystem::path dir_;
  test::TestScanHost host_;
  std::unique_ptr<test::MappedImage> mapping_;
  std::unique_ptr<TFatScanner> scanner_;
};

TEST_P(FatVolumeTest, FindsEveryDeletedFileAndReadsItBack) {
  CheckCasesVolume(*scanner_, host_, dir_ / "files");
  EXPECT_EQ(scanner_->FsType(), GetParam().fatBits == 12 ? FS_FAT12 : GetParam().fatBits == 16 ? FS_FAT16 : FS_FAT32);
}

INSTANTIATE_TEST_SUITE_P(Tools, FatVolumeTest,
                         ::testing::Values(ToolVolume{"Fat12Floppy", 12, 1440, ""},
                                           ToolVolume{"Fat16Clusters2K", 16, 16384, "-s 4"},
                                           ToolVolume{"Fat16Clusters32K", 16, 131072, "-s 64"},
                                           ToolVolume{"Fat32Clusters512", 32, 34816, "-s 1"},
                                           ToolVolume{"Fat32Clusters4K", 32, 270336, "-s 8"}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// The test session maps I: to the cases volume that make-test-volumes made (FAT16, 2 KiB
// clusters): the same scan and recovery through a real device path.
#ifdef _WIN32
TEST(FatSessionVolume, FindsEveryDeletedFileAndReadsItBack) {
  test::TestScanHost host;
  TFatScanner scanner('I', host);
  CheckCasesVolume(scanner, host, std::filesystem::path(KW_BINARY_DIR) / "volumes" / "fatcases.orig");
  EXPECT_EQ(scanner.FsType(), FS_FAT16);
}
#endif

}  // namespace
}  // namespace kw
