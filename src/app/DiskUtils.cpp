/*
 * Turns byte counts into text and asks the system about drives by letter. Each drive routine
 * builds the root "X:\" with DriveRoot, queries it once, and gives a neutral value when the query
 * fails: "Unknown" for the file-system name, "" for the label and 0 for sizes.
 */
#include "app/DiskUtils.h"

#include <windows.h>
#include <shellapi.h>

#include "base/Format.h"
#include "gui/Icon.h"
#include "sys/Drives.h"

namespace kw {

namespace {

// For example, 'e' gives "e:\".
std::string DriveRoot(char drive) { return std::string(1, drive) + ":\\"; }

}  // namespace

std::string SizeToText(std::int64_t size) {
  // The units are powers of 1024. For example, 1536 is not below kKb but is below kMb, so it
  // prints as 1536 / 1024 = "1.50 Kb". Negative sizes are below kKb and print in bytes.
  constexpr std::int64_t kKb = std::int64_t{1} << 10, kMb = kKb << 10, kGb = kMb << 10, kTb = kGb << 10;
  const double value = static_cast<double>(size);
  if (size < kKb) return Format("%d bytes", size);
  if (size < kMb) return Format("%.2f Kb", value / kKb);
  if (size < kGb) return Format("%.2f Mb", value / kMb);
  if (size < kTb) return Format("%.2f Gb", value / kGb);
  return Format("%.2f Tb", value / kTb);
}

std::unique_ptr<TIcon> GetPathIcon(const std::string& path) {
  // The call writes the icon's file back into its path argument: it gets a buffer of its own.
  char buffer[MAX_PATH] = {};
  // At most MAX_PATH - 1 characters are copied into the zeroed buffer, so it stays terminated; a
  // longer path is cut short.
  path.copy(buffer, sizeof buffer - 1);
  WORD index = 0;
  auto icon = std::make_unique<TIcon>();
  icon->SetHandle(ExtractAssociatedIconA(GetModuleHandleA(nullptr), buffer, &index));
  return icon;
}

std::string GetFileSystemName(char drive) {
  sys::VolumeInfo info;
  // A query that succeeds but names no file system counts as a failure.
  if (!sys::QueryVolume(DriveRoot(drive), info) || info.FileSystemName.empty()) return "Unknown";
  return info.FileSystemName;
}

std::string GetVolumeLabel(char drive) {
  sys::VolumeInfo info;
  return sys::QueryVolume(DriveRoot(drive), info) ? info.Label : std::string();
}

std::int64_t GetDiskFree(char drive) {
  sys::DiskSizes sizes;
  return sys::QueryDiskSizes(DriveRoot(drive), sizes) ? static_cast<std::int64_t>(sizes.TotalFree) : 0;
}

std::int64_t GetDiskTotal(char drive) {
  sys::DiskSizes sizes;
  return sys::QueryDiskSizes(DriveRoot(drive), sizes) ? static_cast<std::int64_t>(sizes.Total) : 0;
}

}  // namespace kw
