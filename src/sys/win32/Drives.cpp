/*
 * Asks Windows about drives and volumes through the ANSI calls and copies the answers into the
 * program's own structs. Each query clears the thread's last error on success and leaves the error
 * Windows set on failure. Mapping an image to a drive letter is refused here, and its companion
 * calls do nothing.
 */
#include "sys/Drives.h"

#include <windows.h>

#include "sys/LastError.h"

namespace kw::sys {

std::uint32_t LogicalDrives() { return GetLogicalDrives(); }

// The GetDriveTypeA value is cast unchanged, so DriveKind takes that numbering.
DriveKind DriveKindOf(const std::string& root) { return static_cast<DriveKind>(GetDriveTypeA(root.c_str())); }

bool QueryVolume(const std::string& root, VolumeInfo& info) {
  // Both buffers are zeroed and one longer than MAX_PATH, so the label and file system name copied
  // below always end in a terminator.
  char label[MAX_PATH + 1] = {}, fileSystem[MAX_PATH + 1] = {};
  DWORD serial = 0, maxComponent = 0, flags = 0;
  if (!GetVolumeInformationA(root.c_str(), label, sizeof label, &serial, &maxComponent, &flags, fileSystem,
                             sizeof fileSystem))
    return false;
  info.Label = label;
  info.Serial = serial;
  info.MaxComponentLength = maxComponent;
  info.Flags = flags;
  info.FileSystemName = fileSystem;
  ::SetLastError(ERROR_SUCCESS);
  return true;
}

bool QueryClusters(const std::string& root, ClusterGeometry& geometry) {
  DWORD spc = 0, bps = 0, free = 0, total = 0;
  // The cluster counts here are 32-bit; QueryDiskSizes gives 64-bit byte totals.
  if (!GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &free, &total)) return false;
  geometry.SectorsPerCluster = spc;
  geometry.BytesPerSector = bps;
  geometry.FreeClusters = free;
  geometry.TotalClusters = total;
  ::SetLastError(ERROR_SUCCESS);
  return true;
}

bool QueryDiskSizes(const std::string& root, DiskSizes& sizes) {
  ULARGE_INTEGER toCaller, total, totalFree;
  if (!GetDiskFreeSpaceExA(root.c_str(), &toCaller, &total, &totalFree)) return false;
  sizes.FreeToCaller = toCaller.QuadPart;
  sizes.Total = total.QuadPart;
  sizes.TotalFree = totalFree.QuadPart;
  ::SetLastError(ERROR_SUCCESS);
  return true;
}

// Fails with ERROR_NOT_SUPPORTED whatever the arguments.
bool MapDriveImage(char, const std::string&, DriveKind) {
  ::SetLastError(ERROR_NOT_SUPPORTED);  // the system's own letters serve
  return false;
}

void UnmapDrive(char) {}

std::uint64_t LargestTableRead() { return 0; }

// Returns the mode that was in force before the call.
std::uint32_t SetErrorModeFlags(std::uint32_t mode) { return SetErrorMode(mode); }

}  // namespace kw::sys
