// The raw volume reader over image files mapped to a drive letter, counting device reads
// through the seam; and once through a volume the Wine session made with the volume tools.
#include "engine/DiskBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/UndeleteErr.h"
#include "support/MappedImage.h"
#include "sys/Drives.h"
#include "sys/File.h"

namespace kw {
namespace {

constexpr char ImageLetter = test::kFatImageLetter;
constexpr char MissingLetter = 'Q';  // never mapped

uint8_t PatternByte(int64_t Offset) { return static_cast<uint8_t>(Offset * 131 + (Offset >> 9) * 7); }

std::vector<uint8_t> Expected(int64_t Offset, uint32_t Count) {
  std::vector<uint8_t> bytes(Count);
  for (uint32_t i = 0; i < Count; ++i) bytes[i] = PatternByte(Offset + i);
  return bytes;
}

// An image of Size pattern bytes mapped to ImageLetter for the test's lifetime.
class DiskBufferImage : public ::testing::Test {
 protected:
  // False where the image cannot be mapped.
  bool MakeImage(int64_t Size) {
    Mapping.reset();
    // ctest runs each test in a process of its own, at the same time as the others.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Path = (test::ScratchDir("diskbuffer-" + test) / "volume.img").string();
    std::vector<uint8_t> bytes = Expected(0, static_cast<uint32_t>(Size));
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), Size);
    Mapping = std::make_unique<test::MappedImage>(ImageLetter, Path);
    TakeEngineError();
    return Mapping->Mapped();
  }
  // Reads Count bytes at Offset; checks them against the pattern for what came back.
  uint32_t ReadAt(TDiskBuffer& Disk, int64_t Offset, uint32_t Count) {
    EXPECT_EQ(Disk.Seek(Offset), ERR_NO_ERROR);
    std::vector<uint8_t> buffer(Count, 0xEE);
    const uint32_t got = Disk.Read(buffer.data(), Count);
    buffer.resize(got);
    EXPECT_EQ(buffer, Expected(Offset, got)) << "at " << Offset;
    return got;
  }
  uint64_t DeviceReads() const { return sys::DeviceReadCount(); }

  std::string Path;
  std::unique_ptr<test::MappedImage> Mapping;
};

#define MAKE_IMAGE(size) \
  if (!MakeImage(size)) FAIL() << test::kNotMapped

TEST_F(DiskBufferImage, FillsWholeSlotsFromTheSectorBelow) {
  MAKE_IMAGE(4 * 65536);
  TDiskBuffer disk(GetDevicePath(ImageLetter));
  ASSERT_TRUE(disk.IsOpen());
  const uint64_t start = DeviceReads();

  EXPECT_EQ(ReadAt(disk, 1000, 10), 10u);
  EXPECT_EQ(DeviceReads() - start, 1u) << "the first read always misses";
  EXPECT_EQ(disk.Position(), 512) << "a miss leaves the position at the filled slot";

  EXPECT_EQ(ReadAt(disk, 512, 1), 1u);
  EXPECT_EQ(ReadAt(disk, 512 + 65535, 1), 1u);
  EXPECT_EQ(DeviceReads() - start, 1u) << "the slot holds 512 .. 512 + 65536";

  EXPECT_EQ(ReadAt(disk, 511, 1), 1u);
  EXPECT_EQ(DeviceReads() - start, 2u);
}

TEST_F(DiskBufferImage, AReadAcrossTheSlotEndRefillsAndContinues) {
  MAKE_IMAGE(4 * 65536);
  TDiskBuffer disk(GetDevicePath(ImageLetter));
  const uint64_t start = DeviceReads();
  EXPECT_EQ(ReadAt(disk, 512, 1), 1u);               // the slot now starts at 512
  EXPECT_EQ(ReadAt(disk, 512 + 65500, 100), 100u);  // 36 bytes from it, 64 from the refill
  EXPECT_EQ(DeviceReads() - start, 2u);
  EXPECT_EQ(ReadAt(disk, 300, 3 * 65536), 3u * 65536) << "a read longer than a slot";
}

TEST_F(DiskBufferImage, AlternatingBetweenTwoFarOffsetsCostsTwoDeviceReads) {
  MAKE_IMAGE(4 * 65536);
  TDiskBuffer disk(GetDevicePath(ImageLetter));
  const uint64_t start = DeviceReads();
  for (int round = 0; round < 5; ++round) {
    ReadAt(disk, 4096, 512);
    ReadAt(disk, 3 * 65536 + 100, 512);
  }
  EXPECT_EQ(DeviceReads() - start, 2u);
}

TEST_F(DiskBufferImage, ReadsNearTheEndGiveShortCountsWithError6) {
  // 1000 bytes: the last sector is cut short.
  MAKE_IMAGE(1000);
  TDiskBuffer disk(GetDevicePath(ImageLetter));
  struct Case {
    int64_t Offset;
    uint32_t Count, Got;
    int32_t Error;
  } cases[] = {
      {0, 1000, 1000, ERR_NO_ERROR},
      {990, 20, 10, ERR_COULD_NOT_READ_DISK},  // the continuation finds nothing
      {600, 1000, 400, ERR_COULD_NOT_READ_DISK},
      {1010, 4, 0, ERR_COULD_NOT_READ_DISK},   // inside the last sector, past the data
      {4096, 4, 0, ERR_NO_ERROR},              // a whole empty fill: the end of the volume
  };
  for (const Case& c : cases) {
    TakeEngineError();
    TDiskBuffer fresh(GetDevicePath(ImageLetter));
    EXPECT_EQ(ReadAt(fresh, c.Offset, c.Count), c.Got) << c.Offset;
    EXPECT_EQ(TakeEngineError(), c.Error) << c.Offset;
    // The same through a reader whose slots already hold the start of the volume.
    EXPECT_EQ(ReadAt(disk, c.Offset, c.Count), c.Got) << c.Offset;
    EXPECT_EQ(TakeEngineError(), c.Error) << c.Offset;
  }
}

#ifndef _WIN32  // the sector rules are the POSIX seam's
// A raw volume refuses a read that runs past its end or is not aligned to its own sectors: the
// reader asks again for the least that covers the wanted bytes.
TEST_F(DiskBufferImage, ARefusedFillIsRetriedWithASmallerAlignedRead) {
  struct Case {
    const char* what;
    uint32_t sector;
    int64_t size, offset;
    uint32_t count;
    uint64_t deviceReads;  // the refused ones included
  };
  const Case cases[] = {
      {"the last bytes, 512-byte sectors", 512, 2 * 65536 + 1536, 2 * 65536 + 1526, 10, 3},
      {"the last bytes, 4 KiB sectors", 4096, 2 * 65536 + 4096, 2 * 65536 + 4000, 96, 2},
      {"4 KiB sectors, a slot from a 512-byte boundary", 4096, 4 * 65536, 1000, 100, 2},
      {"a read across the end of a slot", 4096, 2 * 65536 + 12288, 65536 + 500, 65536 + 8000, 3},
      {"a continuation from a 512-byte boundary", 512, 74240, 612, 70000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MAKE_IMAGE(c.size);
    sys::SetDeviceSectorRule(c.sector);
    TDiskBuffer disk(GetDevicePath(ImageLetter));
    const uint64_t start = DeviceReads();
    EXPECT_EQ(ReadAt(disk, c.offset, c.count), c.count);
    EXPECT_EQ(DeviceReads() - start, c.deviceReads);
    EXPECT_EQ(TakeEngineError(), ERR_NO_ERROR);
    sys::SetDeviceSectorRule(0);
  }

  // A direct read the device refuses goes through the slots.
  MAKE_IMAGE(4 * 65536);
  sys::SetDeviceSectorRule(4096);
  TDiskBuffer disk(GetDevicePath(ImageLetter));
  std::vector<uint8_t> buffer(1024);
  EXPECT_EQ(disk.ReadDirect(512, buffer.data(), 1024), 1024u);
  EXPECT_EQ(buffer, Expected(512, 1024));
  sys::SetDeviceSectorRule(0);
}
#endif

#ifndef _WIN32
// The handles of this process, counted in /proc.
size_t OpenHandles() {
  return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(DiskBufferImage, AFailingDeviceIsReopenedWithoutKeepingTheOldHandle) {
  MAKE_IMAGE(65536);
  TDiskBuffer disk(GetDevicePath(ImageLetter));
  const size_t handles = OpenHandles();
  sys::SetDeviceSectorRule(512);
  uint8_t buffer[4];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(disk.ReadAt(2 * 65536, buffer, 4), 0u);  // past the end: refused
  sys::SetDeviceSectorRule(0);
  EXPECT_TRUE(disk.IsOpen());
  EXPECT_EQ(OpenHandles(), handles);
  EXPECT_EQ(ReadAt(disk, 100, 4), 4u);
}
#endif

TEST_F(DiskBufferImage, AFailedSeekLeavesTheReaderUnpositioned) {
  MAKE_IMAGE(65536);
  TDiskBuffer disk(GetDevicePath(ImageLetter));
  EXPECT_EQ(ReadAt(disk, 100, 4), 4u);

  EXPECT_EQ(disk.Seek(-512), ERR_COULD_NOT_SEEK);
  EXPECT_EQ(TakeEngineError(), ERR_NO_ERROR) << "a seek does not store its failure";
  uint8_t buffer[4];
  EXPECT_EQ(disk.Read(buffer, 4), 0u) << "no data from the old position";
  EXPECT_EQ(TakeEngineError(), ERR_COULD_NOT_READ_DISK);

  EXPECT_EQ(ReadAt(disk, 200, 4), 4u) << "a good seek positions it again";
  EXPECT_EQ(disk.ReadAt(-1, buffer, 4), 0u);
  EXPECT_EQ(TakeEngineError(), ERR_COULD_NOT_READ_DISK);
  EXPECT_EQ(disk.ReadAt(300, buffer, 4), 4u);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), Expected(300, 4));
}

TEST(DiskBuffer, AFailedOpenGivesError4AndEveryReadError7) {
  TakeEngineError();
  TDiskBuffer disk(GetDevicePath(MissingLetter));
  EXPECT_FALSE(disk.IsOpen());
  EXPECT_EQ(TakeEngineError(), ERR_COULD_NOT_OPEN_DISK);
  uint8_t buffer[16];
  for (int i = 0; i < 2; ++i) {
    disk.Seek(0);
    EXPECT_EQ(disk.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(TakeEngineError(), ERR_INVALID_HANDLE);
  }
}

TEST(DiskBuffer, NamesDevicesAndRoots) {
  EXPECT_EQ(GetDevicePath('E'), "\\\\.\\E:");
  EXPECT_EQ(GetDriveRoot('e'), "e:\\");
}

TEST(DiskBuffer, TheSerialOfAMissingDriveIsError8) {
  TakeEngineError();
  EXPECT_EQ(GetVolumeSerial(MissingLetter), static_cast<uint32_t>(ERR_DISK_NOT_ACCESSIBLE));
  EXPECT_EQ(TakeEngineError(), ERR_DISK_NOT_ACCESSIBLE);
}

#ifdef _WIN32
// The Wine session maps E: to a FAT16 image.
TEST(DiskBufferDevice, ReadsTheMappedFatVolumeRaw) {
  TakeEngineError();
  TDiskBuffer disk(GetDevicePath('E'));
  ASSERT_TRUE(disk.IsOpen()) << "E: is not mapped";
  uint8_t boot[512] = {};
  ASSERT_EQ(disk.Seek(0), ERR_NO_ERROR);
  ASSERT_EQ(disk.Read(boot, sizeof boot), 512u);
  EXPECT_EQ(boot[510], 0x55);
  EXPECT_EQ(boot[511], 0xAA);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(boot) + 0x36, 8), "FAT16   ");

  // An unaligned read across a slot boundary matches two aligned reads.
  std::vector<uint8_t> across(200), first(512), second(512);
  ASSERT_EQ(disk.Seek(65536 - 100), ERR_NO_ERROR);
  ASSERT_EQ(disk.Read(across.data(), 200), 200u);
  TDiskBuffer other(GetDevicePath('E'));
  ASSERT_EQ(other.Seek(65536 - 512), ERR_NO_ERROR);
  ASSERT_EQ(other.Read(first.data(), 512), 512u);
  ASSERT_EQ(other.Seek(65536), ERR_NO_ERROR);
  ASSERT_EQ(other.Read(second.data(), 512), 512u);
  EXPECT_TRUE(std::equal(across.begin(), across.begin() + 100, first.begin() + 412));
  EXPECT_TRUE(std::equal(across.begin() + 100, across.end(), second.begin()));

  // The serial number matches the boot sector's (offset 39 on FAT12/16).
  const uint32_t bootSerial = boot[39] | boot[40] << 8 | boot[41] << 16 | static_cast<uint32_t>(boot[42]) << 24;
  EXPECT_EQ(GetVolumeSerial('E'), bootSerial);
  EXPECT_EQ(TakeEngineError(), ERR_NO_ERROR);
}
#endif

}  // namespace
}  // namespace kw
