// The test session maps E: to a FAT16 image (F: FAT32, G: FAT12): raw reads through "\\.\E:"
// must see its boot sector, and the volume must report its FAT file-system name, label and space.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

TEST(MappedDrive, ReadsTheBootSectorRaw) {
  HANDLE dev = CreateFileA("\\\\.\\E:", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
  ASSERT_NE(dev, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  unsigned char sector[512] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(dev, sector, sizeof sector, &got, nullptr));
  CloseHandle(dev);
  EXPECT_EQ(got, 512u);
  EXPECT_EQ(sector[510], 0x55);
  EXPECT_EQ(sector[511], 0xAA);
  EXPECT_EQ(std::memcmp(sector + 0x36, "FAT16   ", 8), 0);
}

TEST(MappedDrive, ReportsFatWithItsLabel) {
  char label[MAX_PATH] = {}, fs[MAX_PATH] = {};
  DWORD serial = 0;
  ASSERT_TRUE(GetVolumeInformationA("E:\\", label, sizeof label, &serial, nullptr, nullptr, fs, sizeof fs));
  EXPECT_STREQ(fs, "FAT");
  EXPECT_STREQ(label, "KWFAT16");
  EXPECT_EQ(GetDriveTypeA("E:\\"), static_cast<UINT>(DRIVE_FIXED));
}

namespace {

unsigned Le16(const unsigned char* p) { return p[0] | p[1] << 8; }
unsigned Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }

struct VolumeBytes {
  std::uint64_t total = 0, free = 0;
};

// The data area and the free clusters of the FAT volume on a drive, from its boot sector and
// first FAT read raw.
VolumeBytes FatVolumeBytes(char letter) {
  const std::string device = std::string("\\\\.\\") + letter + ":";
  HANDLE dev = CreateFileA(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
  if (dev == INVALID_HANDLE_VALUE) return {};
  std::vector<unsigned char> boot(512);
  DWORD got = 0;
  ReadFile(dev, boot.data(), 512, &got, nullptr);
  const unsigned bps = Le16(&boot[11]), spc = boot[13], reserved = Le16(&boot[14]), fats = boot[16];
  const unsigned rootSectors = (Le16(&boot[17]) * 32 + bps - 1) / bps;
  const std::uint64_t totalSectors = Le16(&boot[19]) ? Le16(&boot[19]) : Le32(&boot[32]);
  const std::uint64_t fatSectors = Le16(&boot[22]) ? Le16(&boot[22]) : Le32(&boot[36]);
  const std::uint64_t clusters = (totalSectors - reserved - fats * fatSectors - rootSectors) / spc;
  std::vector<unsigned char> head((reserved + fatSectors) * bps);
  SetFilePointer(dev, 0, nullptr, FILE_BEGIN);
  ReadFile(dev, head.data(), static_cast<DWORD>(head.size()), &got, nullptr);
  CloseHandle(dev);
  const unsigned char* fat = &head[reserved * bps];
  std::uint64_t freeClusters = 0;
  for (std::uint64_t n = 2; n < clusters + 2; ++n) {
    unsigned value = clusters < 4085    ? (n & 1 ? Le16(fat + n * 3 / 2) >> 4 : Le16(fat + n * 3 / 2) & 0xFFF)
                     : clusters < 65525 ? Le16(fat + n * 2)
                                        : Le32(fat + n * 4) & 0x0FFFFFFF;
    freeClusters += value == 0;
  }
  return {clusters * bps * spc, freeClusters * bps * spc};
}

std::uint64_t TotalBytes(const std::string& folder) {
  ULARGE_INTEGER toCaller{}, total{}, free{};
  return GetDiskFreeSpaceExA(folder.c_str(), &toCaller, &total, &free) ? total.QuadPart : 0;
}

}  // namespace

// A drive mapped to an image reports the image volume's own space behind the FUSE drive folder,
// and without it (KW_NO_FUSE=1, or no FUSE here) the space of the host file system that holds
// the image, as the README says.
TEST(MappedDrive, ReportsTheImageVolumesSpaceOrWithoutFuseTheHosts) {
  const char* folders = std::getenv("KW_DRIVE_FOLDERS");
  if (!folders || std::string(folders) != "fuse") {
    const std::string host = std::string("Z:") + KW_BINARY_DIR + "/volumes/";
    ASSERT_GT(TotalBytes(host), 0u) << host;
    for (const char letter : {'E', 'F', 'G'}) {
      EXPECT_EQ(TotalBytes(std::string(1, letter) + ":\\"), TotalBytes(host)) << letter;
      EXPECT_NE(TotalBytes(std::string(1, letter) + ":\\"), FatVolumeBytes(letter).total) << letter;
    }
    return;
  }
  // Wine counts space in units of up to 4 KiB, rounding down.
  const auto roundedDown = [](std::uint64_t reported, std::uint64_t bytes) { return reported <= bytes && bytes - reported < 4096; };
  for (const char letter : {'E', 'F', 'G'}) {
    const VolumeBytes image = FatVolumeBytes(letter);
    ASSERT_GT(image.total, 0u) << letter;
    ULARGE_INTEGER toCaller{}, total{}, free{};
    const std::string root = std::string(1, letter) + ":\\";
    ASSERT_TRUE(GetDiskFreeSpaceExA(root.c_str(), &toCaller, &total, &free)) << letter;
    EXPECT_PRED2(roundedDown, total.QuadPart, image.total) << letter;
    EXPECT_PRED2(roundedDown, free.QuadPart, image.free) << letter;
    EXPECT_LT(free.QuadPart, total.QuadPart) << letter << ": the image holds files";
  }
}
