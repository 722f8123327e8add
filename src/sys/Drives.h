// Drive letters and the volumes behind them.
// Roots are written as Win32 writes them: "E:\". Failures return false and set LastError().
// On POSIX the drives are the letters that MapDriveImage has mapped to image files, and the
// volume facts come from the image's boot sector.
#pragma once

#include <cstdint>
#include <string>

namespace kw::sys {

// Win32's drive types, with the same numbers.
enum class DriveKind : std::uint32_t { Unknown = 0, NoRootDir = 1, Removable = 2, Fixed = 3, Remote = 4, CdRom = 5, RamDisk = 6 };

// Bit 0 is A:, bit 25 is Z:.
std::uint32_t LogicalDrives();
DriveKind DriveKindOf(const std::string& root);

struct VolumeInfo {
  std::string Label;
  std::uint32_t Serial = 0;
  std::uint32_t MaxComponentLength = 0;
  std::uint32_t Flags = 0;
  std::string FileSystemName;  // "FAT", "FAT32", "NTFS", ...
};
bool QueryVolume(const std::string& root, VolumeInfo& info);

struct ClusterGeometry {
  std::uint32_t SectorsPerCluster = 0;
  std::uint32_t BytesPerSector = 0;
  std::uint32_t FreeClusters = 0;
  std::uint32_t TotalClusters = 0;
};
bool QueryClusters(const std::string& root, ClusterGeometry& geometry);

struct DiskSizes {
  std::uint64_t FreeToCaller = 0;
  std::uint64_t Total = 0;
  std::uint64_t TotalFree = 0;
};
bool QueryDiskSizes(const std::string& root, DiskSizes& sizes);

// The POSIX drive table: tests and benchmarks map a letter to a volume image. On Windows the
// letters are the system's, MapDriveImage returns false and UnmapDrive does nothing.
bool MapDriveImage(char letter, const std::string& imagePath, DriveKind kind = DriveKind::Fixed);
void UnmapDrive(char letter);
// The most bytes of an allocation table that one read asked for while counting free clusters
// of a mapped image, since the process started (tests check the table is read in windows).
// 0 on Windows, where the system counts.
std::uint64_t LargestTableRead();

// The process's critical-error mode (Win32 SetErrorMode); POSIX only remembers it.
inline constexpr std::uint32_t kFailCriticalErrors = 0x0001;
std::uint32_t SetErrorModeFlags(std::uint32_t mode);  // returns the previous mode

// Suppresses the system's "insert a disk" boxes for its lifetime.
class CriticalErrorsOff {
 public:
  CriticalErrorsOff() : previous_(SetErrorModeFlags(kFailCriticalErrors)) {}
  ~CriticalErrorsOff() { SetErrorModeFlags(previous_); }
  CriticalErrorsOff(const CriticalErrorsOff&) = delete;
  CriticalErrorsOff& operator=(const CriticalErrorsOff&) = delete;

 private:
  std::uint32_t previous_;
};

}  // namespace kw::sys
