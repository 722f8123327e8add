// The test session maps E: to a FAT16 image: raw reads through "\\.\E:" must see its boot
// sector, and the volume must report its FAT file-system name and label.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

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
