// Size texts and drive facts. The Wine session maps E: to a FAT16 image labelled "KWFAT16";
// a letter with no drive behind it stands for a drive without medium.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/DiskUtils.h"

namespace {

// The expected text with "." standing for the user's decimal separator.
std::string WithUserSeparator(std::string text) {
  char separator[8] = {};
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
  for (char& c : text)
    if (c == '.') c = separator[0];
  return text;
}

char LetterWithoutDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Y'; letter > 'D'; --letter)
    if (!(drives & (1u << (letter - 'A')))) return letter;
  return 0;
}

}  // namespace

TEST(SizeToText, PicksTheUnitByTheFirstRuleThatHolds) {
  constexpr std::int64_t kKb = 1024, kMb = kKb * 1024, kGb = kMb * 1024, kTb = kGb * 1024;
  const struct {
    std::int64_t size;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.00 Kb"},
      {1536, "1.50 Kb"},
      {kMb - 1, "1024.00 Kb"},  // rounded within the Kb form
      {kMb, "1.00 Mb"},
      {kGb - 1, "1024.00 Mb"},
      {kGb, "1.00 Gb"},
      {5 * kGb + kGb / 4, "5.25 Gb"},  // past 32 bits
      {kTb - 1, "1024.00 Gb"},
      {kTb, "1.00 Tb"},
      {std::numeric_limits<std::int64_t>::max(), "8388608.00 Tb"},
      {-5, "-5 bytes"},
      {-2 * kMb, "-2097152 bytes"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(kw::SizeToText(c.size), WithUserSeparator(c.text)) << c.size;
}

// Run a second time by ctest under a German locale, which names the separator it expects.
TEST(SizeToText, WritesTheUserDecimalSeparator) {
  char separator[8] = {};
  ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator), 1);
  if (const char* expected = std::getenv("KW_EXPECTED_DECIMAL_SEPARATOR")) {
    ASSERT_STREQ(separator, expected);
  }
  EXPECT_EQ(kw::SizeToText(1048575), std::string("1024") + separator + "00 Kb");
}

TEST(DriveFacts, MappedFatImageReportsItsFileSystemAndLabel) {
  for (char drive : {'E', 'e'}) {
    EXPECT_EQ(kw::GetFileSystemName(drive), "FAT") << drive;
    EXPECT_EQ(kw::GetVolumeLabel(drive), "KWFAT16") << drive;
  }
}

// C: is a folder of the host's disk: its sizes need 64-bit counts.
TEST(DriveFacts, HostDriveSizesAreTheVolumeTotals) {
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters));
  const std::int64_t total = kw::GetDiskTotal('c');
  const std::int64_t free = kw::GetDiskFree('c');
  EXPECT_GT(total, std::int64_t{0xFFFFFFFF}) << "a 64-bit count is expected of the host volume";
  EXPECT_EQ(total / (std::int64_t{sectorsPerCluster} * bytesPerSector), std::int64_t{totalClusters});
  EXPECT_GT(free, 0);
  EXPECT_LE(free, total);
}

TEST(DriveFacts, LetterWithoutDriveGivesEmptyAnswers) {
  const char letter = LetterWithoutDrive();
  ASSERT_NE(letter, 0) << "every letter is mapped";
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
  EXPECT_EQ(kw::GetFileSystemName(letter), "Unknown");
  EXPECT_EQ(kw::GetVolumeLabel(letter), "");
  EXPECT_EQ(kw::GetDiskFree(letter), 0);
  EXPECT_EQ(kw::GetDiskTotal(letter), 0);
  SetErrorMode(previous);
}
