// File-system detection and the scanner and stream kinds it leads to.
#include <gtest/gtest.h>

#include "engine/FatUndelete.h"
#include "engine/UndeleteCore.h"
#include "engine/UndeleteErr.h"
#include "support/FatImageWriter.h"
#include "support/JournalScope.h"
#include "support/MappedImage.h"

namespace kw {
namespace {

using test::FatImageSpec;
using test::FatImageWriter;

// The cluster count alone chooses among the FAT types: 4084 is still FAT12, 4085 to 65524 are
// FAT16, and 65525 is FAT32. Each case may then patch one boot-sector field: width is its size in
// bits (0 means no patch) and patchAt is its byte offset. Zeroing bytes per sector (11) or sectors
// per cluster (13) gives Unknown. Reserved sectors (14) set to 60000 put the overhead past the
// volume's end. Zeroing the byte at 16 drops the FAT fields, and the sector then reads as NTFS.
TEST(DetectFileSystem, FromTheBootSector) {
  struct Case { const char* what; FatImageSpec spec; size_t patchAt; int width; uint32_t value; uint8_t type; };
  const Case cases[] = {
      {"4084 clusters", {.FatBits = 12, .ClusterCount = 4084}, 0, 0, 0, FS_FAT12},
      {"4085 clusters", {.FatBits = 16, .ClusterCount = 4085}, 0, 0, 0, FS_FAT16},
      {"65524 clusters", {.FatBits = 16, .ClusterCount = 65524}, 0, 0, 0, FS_FAT16},
      {"65525 clusters", {.FatBits = 32, .ReservedSectors = 32, .ClusterCount = 65525}, 0, 0, 0, FS_FAT32},
      {"zero bytes per sector", {.FatBits = 16, .ClusterCount = 5000}, 11, 16, 0, FS_UNKNOWN},
      {"zero sectors per cluster", {.FatBits = 16, .ClusterCount = 5000}, 13, 8, 0, FS_UNKNOWN},
      {"overhead past the end", {.FatBits = 16, .ClusterCount = 5000}, 14, 16, 60000, FS_UNKNOWN},
      {"no FAT fields: NTFS", {.FatBits = 32, .ReservedSectors = 32, .ClusterCount = 70000}, 16, 8, 0, FS_NTFS},
  };
  for (const Case& c : cases) {
    FatImageWriter image(c.spec);
    if (c.width == 8) image.Put8(c.patchAt, uint8_t(c.value));
    if (c.width == 16) image.Put16(c.patchAt, uint16_t(c.value));
    // Only the first 512 bytes are passed in, so the verdict rests on the boot sector alone.
    std::vector<uint8_t> boot(image.Bytes().begin(), image.Bytes().begin() + 512);
    EXPECT_EQ(DetectFileSystemType(ByteView(boot)), c.type) << c.what;

    // The same image, saved and mapped under the test letter, must give the same answer through
    // the drive path. Where mapping is not possible, that half is skipped without failing.
    const std::string path = (test::ScratchDir("detect") / "boot.img").string();
    image.Save(path);
    test::MappedImage mapping(test::kFatImageLetter, path);
    if (mapping.Mapped()) {
      EXPECT_EQ(DetectFileSystem(test::kFatImageLetter), c.type) << c.what;
    }
  }
}

TEST(DetectFileSystem, UnreadableVolumes) {
  TLogJournal journal;
  test::JournalScope scope(journal);
  // A letter with nothing mapped gives Unknown without needing a readable sector.
  EXPECT_EQ(DetectFileSystem('Q'), FS_UNKNOWN);  // nothing behind the letter
  const std::string path = (test::ScratchDir("detect-short") / "short.img").string();
  FatImageWriter({.FatBits = 12, .ClusterCount = 10}).Save(path);
  // Cut to 100 bytes, the image no longer holds a whole 512-byte boot sector, so the read itself
  // fails.
  std::filesystem::resize_file(path, 100);
  test::MappedImage mapping(test::kFatImageLetter, path);
  if (mapping.Mapped()) {
    EXPECT_EQ(DetectFileSystem(test::kFatImageLetter), FS_UNKNOWN);
    // A failed read leaves the read error to be taken, and logs exactly one line that names offset
    // zero.
    EXPECT_EQ(TakeEngineError(), ERR_COULD_NOT_READ_DISK);
    ASSERT_EQ(journal.LineCount(), 1);
    EXPECT_NE(journal.Lines()[0].find("Couldn't read disk [-M-] at offset $0000000000000000"), std::string::npos);
  }
}

// The FAT16 image maps to the FAT scanner's factory and an empty letter to nullptr. A null
// argument to GetStreamClass gives nullptr and leaves ERR_INVALID_PARAMETER behind.
// FileSystemNames is indexed by the FS_ constants.
TEST(ScannerClasses, FollowTheFileSystem) {
  const std::string path = (test::ScratchDir("classes") / "fat.img").string();
  FatImageWriter({.FatBits = 16, .ClusterCount = 5000}).Save(path);
  test::MappedImage mapping(test::kFatImageLetter, path);
  // Unlike the detection tests, this one needs the mapping and fails outright without it.
  if (!mapping.Mapped()) FAIL() << test::kNotMapped;
  EXPECT_EQ(GetScannerClass(test::kFatImageLetter), &TFatScanner::Create);
  EXPECT_EQ(GetScannerClass('Q'), nullptr);
  EXPECT_EQ(GetStreamClass(nullptr), nullptr);
  EXPECT_EQ(TakeEngineError(), ERR_INVALID_PARAMETER);
  EXPECT_STREQ(FileSystemNames[FS_FAT32], "Fat32");
  EXPECT_STREQ(FileSystemNames[FS_UNKNOWN], "Unknown");
}

}  // namespace
}  // namespace kw
