// Drives and raw volume reads. Natively, letters map to small hand-made images whose boot
// sectors say what each volume is; under Wine, the test session's E: is a FAT16 image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sys/Drives.h"
#include "sys/File.h"
#include "sys/LastError.h"
#include "support/TempDir.h"

namespace kw::sys {
namespace {

#ifndef _WIN32
// The POSIX drive table maps images to letters; under Windows the letters are the system's.
struct Image {
  std::vector<std::uint8_t> bytes;
  void Put8(size_t at, std::uint8_t v) { bytes.at(at) = v; }
  void Put16(size_t at, std::uint16_t v) { Put8(at, v & 0xFF), Put8(at + 1, v >> 8); }
  void Put32(size_t at, std::uint32_t v) { Put16(at, v & 0xFFFF), Put16(at + 2, v >> 16); }
  void Put64(size_t at, std::uint64_t v) { Put32(at, v & 0xFFFFFFFF), Put32(at + 4, v >> 32); }
  void PutText(size_t at, const char* text) { std::memcpy(bytes.data() + at, text, std::strlen(text)); }
};

// A FAT boot sector (and a first allocation table whose first `used` clusters are taken).
Image Fat(int bits, std::uint16_t spc, std::uint16_t reserved, std::uint16_t rootEntries, std::uint32_t sectors,
          std::uint32_t fatSectors, std::uint32_t serial, const char* label, std::uint32_t used) {
  Image image;
  image.bytes.assign((reserved + fatSectors) * 512, 0);
  image.PutText(3, "MSWIN4.1");
  image.Put16(0x0B, 512);
  image.Put8(0x0D, static_cast<std::uint8_t>(spc));
  image.Put16(0x0E, reserved);
  image.Put8(0x10, 2);
  image.Put16(0x11, rootEntries);
  if (sectors < 0x10000 && bits != 32)
    image.Put16(0x13, static_cast<std::uint16_t>(sectors));
  else
    image.Put32(0x20, sectors);
  const size_t ext = bits == 32 ? 0x40 : 0x24;
  if (bits == 32)
    image.Put32(0x24, fatSectors);
  else
    image.Put16(0x16, static_cast<std::uint16_t>(fatSectors));
  image.Put8(ext + 2, 0x29);
  image.Put32(ext + 3, serial);
  image.PutText(ext + 7, label);
  image.Put16(510, 0xAA55);
  const size_t fat = reserved * 512u;
  for (std::uint32_t cluster = 0; cluster < used + 2; ++cluster) {
    const std::uint32_t end = 0x0FFFFFFF;  // any non-zero entry counts as used
    if (bits == 12) {
      const size_t at = fat + cluster * 3 / 2;
      image.Put16(at, static_cast<std::uint16_t>(cluster % 2 ? (image.bytes[at] | (end & 0xFFF) << 4)
                                                               : ((image.bytes[at + 1] & 0xF0) << 8 | (end & 0xFFF))));
    } else if (bits == 16) {
      image.Put16(fat + cluster * 2, 0xFFFF);
    } else {
      image.Put32(fat + cluster * 4, end);
    }
  }
  return image;
}

Image Ntfs(std::uint64_t sectors, std::uint64_t serial) {
  Image image;
  image.bytes.assign(4096, 0);
  image.PutText(3, "NTFS    ");
  image.Put16(0x0B, 512);
  image.Put8(0x0D, 8);
  image.Put64(0x28, sectors);
  image.Put64(0x48, serial);
  image.Put16(510, 0xAA55);
  return image;
}

std::string Write(const test::TempDir& dir, const std::string& name, const Image& image) {
  const std::string path = dir.Path(name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()), image.bytes.size());
  return path;
}

class MappedVolumes : public ::testing::Test {
 protected:
  void TearDown() override {
    for (char letter = 'K'; letter <= 'P'; ++letter) UnmapDrive(letter);
  }
  test::TempDir dir_;
};

TEST_F(MappedVolumes, VolumeFactsComeFromTheBootSector) {
  struct Case {
    char letter;
    Image image;
    const char* fileSystem;
    const char* label;
    std::uint32_t serial;
    std::uint32_t sectorsPerCluster, totalClusters, freeClusters;
  };
  const Case cases[] = {
      // 1.44 MB floppy: 2847 clusters, so FAT12.
      {'K', Fat(12, 1, 1, 224, 2880, 9, 0x1234ABCD, "FLOPPY     ", 3), "FAT", "FLOPPY", 0x1234ABCD, 1, 2847, 2844},
      // 4981 clusters: FAT16. "NO NAME" means no label.
      {'L', Fat(16, 4, 1, 512, 20000, 20, 0xCAFE0001, "NO NAME    ", 10), "FAT", "", 0xCAFE0001, 4, 4981, 4971},
      // 68888 clusters: FAT32.
      {'M', Fat(32, 1, 32, 0, 70000, 540, 0x0BADF00D, "KWFAT32    ", 1), "FAT32", "KWFAT32", 0x0BADF00D, 1, 68888,
       68887},
      // 59497 clusters, a table of five windows whose used clusters run past the first: FAT16.
      {'O', Fat(16, 1, 1, 512, 60000, 235, 0xCAFE0002, "NO NAME    ", 13000), "FAT", "", 0xCAFE0002, 1, 59497, 46497},
      // NTFS keeps label and free space in files this seam does not read.
      {'N', Ntfs(16384, 0x1122334455667788ull), "NTFS", "", 0x55667788, 8, 2048, 0},
  };
  std::uint32_t expectedDrives = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(MapDriveImage(c.letter, Write(dir_, std::string(1, c.letter) + ".img", c.image)));
    expectedDrives |= 1u << (c.letter - 'A');
    const std::string root = std::string(1, c.letter) + ":\\";
    VolumeInfo info;
    ASSERT_TRUE(QueryVolume(root, info)) << root;
    EXPECT_EQ(info.FileSystemName, c.fileSystem) << root;
    EXPECT_EQ(info.Label, c.label) << root;
    EXPECT_EQ(info.Serial, c.serial) << root;
    ClusterGeometry geometry;
    ASSERT_TRUE(QueryClusters(root, geometry)) << root;
    EXPECT_EQ(geometry.BytesPerSector, 512u) << root;
    EXPECT_EQ(geometry.SectorsPerCluster, c.sectorsPerCluster) << root;
    EXPECT_EQ(geometry.TotalClusters, c.totalClusters) << root;
    EXPECT_EQ(geometry.FreeClusters, c.freeClusters) << root;
    DiskSizes sizes;
    ASSERT_TRUE(QueryDiskSizes(root, sizes));
    EXPECT_EQ(sizes.Total, std::uint64_t{c.totalClusters} * c.sectorsPerCluster * 512) << root;
    EXPECT_EQ(sizes.TotalFree, std::uint64_t{c.freeClusters} * c.sectorsPerCluster * 512) << root;
    EXPECT_EQ(DriveKindOf(root), DriveKind::Fixed);
  }
  EXPECT_EQ(LogicalDrives(), expectedDrives);
  // The FAT32 and FAT16 tables above are 270 and 118 KiB: counting reads them a window at a time.
  EXPECT_GT(LargestTableRead(), 0u);
  EXPECT_LE(LargestTableRead(), 24u * 1024);
  ASSERT_TRUE(MapDriveImage('o', dir_.Path("K.img"), DriveKind::Removable));  // lower case works too
  EXPECT_EQ(DriveKindOf("O:\\"), DriveKind::Removable);
  UnmapDrive('O');
  EXPECT_EQ(DriveKindOf("O:\\"), DriveKind::NoRootDir);
}

TEST_F(MappedVolumes, DamagedOrMissingVolumesFail) {
  Image garbage;
  garbage.bytes.assign(1024, 0xF6);
  ASSERT_TRUE(MapDriveImage('K', Write(dir_, "garbage.img", garbage)));
  Image tiny;
  tiny.bytes.assign(100, 0);
  ASSERT_TRUE(MapDriveImage('L', Write(dir_, "tiny.img", tiny)));
  Image zeroCluster = Fat(16, 4, 1, 512, 20000, 20, 1, "X", 0);
  zeroCluster.Put8(0x0D, 0);  // no sectors per cluster
  ASSERT_TRUE(MapDriveImage('M', Write(dir_, "zero.img", zeroCluster)));
  Image truncatedFat = Fat(16, 4, 1, 512, 20000, 20, 1, "X", 0);
  truncatedFat.bytes.resize(1024);  // the table ends early: what is missing is not free
  ASSERT_TRUE(MapDriveImage('N', Write(dir_, "cut.img", truncatedFat)));
  ASSERT_TRUE(MapDriveImage('P', dir_.Path("not-there.img")));
  Image hugeFat = Fat(32, 1, 32, 0, 0xFFFFFFF0u, 4, 1, "X", 0);
  hugeFat.Put32(0x24, 0x3FFFFFFF);  // a table of 512 GiB on a 18 KiB image
  ASSERT_TRUE(MapDriveImage('Q', Write(dir_, "huge-fat.img", hugeFat)));

  VolumeInfo info;
  ClusterGeometry geometry;
  EXPECT_FALSE(QueryVolume("K:\\", info));
  EXPECT_EQ(LastError(), kErrorUnrecognizedVolume);
  EXPECT_FALSE(QueryVolume("L:\\", info));
  EXPECT_EQ(LastError(), kErrorNotReady);
  EXPECT_FALSE(QueryClusters("M:\\", geometry));
  ASSERT_TRUE(QueryClusters("N:\\", geometry));
  EXPECT_EQ(geometry.FreeClusters, 512u / 2 - 2);
  ASSERT_TRUE(QueryClusters("Q:\\", geometry));  // reads only what the image holds
  EXPECT_EQ(geometry.FreeClusters, 2048u / 4 - 2);
  EXPECT_FALSE(QueryVolume("P:\\", info));
  EXPECT_FALSE(QueryVolume("Z:\\", info));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  OsFile device;
  EXPECT_FALSE(device.Open("\\\\.\\P:", FileAccess::Read, FileShare::ReadWrite));
}

TEST_F(MappedVolumes, DevicePathsReadTheImageRaw) {
  Image image = Fat(12, 1, 1, 224, 2880, 9, 7, "RAW", 0);
  image.bytes.resize(3000);
  image.Put8(2999, 0x5A);
  ASSERT_TRUE(MapDriveImage('K', Write(dir_, "raw.img", image)));
  OsFile device;
  ASSERT_TRUE(device.Open("\\\\.\\K:", FileAccess::Read, FileShare::ReadWrite));
  const std::uint64_t readsBefore = DeviceReadCount();
  std::uint8_t sector[512];
  std::uint32_t done = 0;
  ASSERT_TRUE(device.Read(sector, 512, done));
  EXPECT_EQ(done, 512u);
  EXPECT_EQ(sector[510], 0x55);
  EXPECT_EQ(device.Seek(2560, SeekOrigin::Begin), 2560);
  ASSERT_TRUE(device.Read(sector, 512, done));  // a read across the end is short
  EXPECT_EQ(done, 440u);
  EXPECT_EQ(sector[439], 0x5A);
  EXPECT_EQ(DeviceReadCount() - readsBefore, 2u);
  OsFile file;  // "\\.\K:\x" is a path on the drive, not the device
  EXPECT_FALSE(file.Open("\\\\.\\K:\\x", FileAccess::Read, FileShare::ReadWrite));
}

#else
// The test session maps E: to the FAT16 test volume.
TEST(SystemDrives, TheSessionsFatVolume) {
  ASSERT_NE(LogicalDrives() & (1u << ('E' - 'A')), 0u) << "no drive E: (run the test in scripts/wine-session)";
  VolumeInfo info;
  ASSERT_TRUE(QueryVolume("E:\\", info));
  ASSERT_EQ(info.FileSystemName, "FAT") << "E: is not the FAT16 test volume";
  EXPECT_EQ(info.Label, "KWFAT16");
  ClusterGeometry geometry;
  ASSERT_TRUE(QueryClusters("E:\\", geometry));
  EXPECT_GT(geometry.TotalClusters, 4084u);
  EXPECT_LE(geometry.FreeClusters, geometry.TotalClusters);
  {
    CriticalErrorsOff quiet;
    EXPECT_EQ(DriveKindOf("E:\\"), DriveKind::Fixed);
  }
  OsFile device;
  ASSERT_TRUE(device.Open("\\\\.\\E:", FileAccess::Read, FileShare::ReadWrite)) << LastError();
  std::uint8_t sector[512];
  std::uint32_t done = 0;
  ASSERT_TRUE(device.Read(sector, 512, done));
  EXPECT_EQ(done, 512u);
  EXPECT_EQ(std::memcmp(sector + 0x36, "FAT16   ", 8), 0);
}
#endif

}  // namespace
}  // namespace kw::sys
