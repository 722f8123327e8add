// Free routines the main window uses to describe drives and sizes. They hold no state, and a
// failing system call gives the empty or zero result: nothing is reported.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The folder picker, BrowseForFolder(owner, title): the chosen folder's path, "" when the user
// cancels or picks something that is no folder of the file system.
#include "gui/Dialogs.h"
#include "gui/Icon.h"

namespace kw {

// "1023 bytes", "1.00 Kb", "1024.00 Kb", "1.00 Mb", ... up to "Tb"; negative sizes in bytes.
// The two decimals use the user's decimal separator.
std::string SizeToText(std::int64_t size);

// A new icon holding the path's associated shell icon; it has no handle when there is none.
std::unique_ptr<TIcon> GetPathIcon(const std::string& path);

// The drive routines take a drive letter; the root they ask about is "X:\".
// The file-system name ("FAT", "FAT32", "NTFS", ...), or "Unknown" when there is none.
std::string GetFileSystemName(char drive);
// The volume label; "" when the volume has none or cannot be asked.
std::string GetVolumeLabel(char drive);
// All free bytes of the volume (not only the caller's quota); 0 on failure.
std::int64_t GetDiskFree(char drive);
// The volume's size in bytes; 0 on failure.
std::int64_t GetDiskTotal(char drive);

}  // namespace kw
