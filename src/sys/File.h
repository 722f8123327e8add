// Files, folders and raw volume devices.
// On Windows these are the kernel's file calls. On POSIX a path may use "\" as its separator
// (it is read as "/"), and a volume device path "\\.\X:" opens the image file that the drive
// table (sys/Drives.h) maps to X.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sys/FileTime.h"

namespace kw::sys {

enum class FileAccess : std::uint8_t { Read, Write, ReadWrite };
// Which access other openers keep while this handle is open (Win32's FILE_SHARE_* bits).
enum class FileShare : std::uint8_t { None = 0, Read = 1, Write = 2, ReadWrite = 3 };
enum class SeekOrigin : std::uint8_t { Begin = 0, Current = 1, End = 2 };

// An open file or device; closes itself. Failures return false (or -1) and set LastError().
class OsFile {
 public:
  OsFile() = default;
  ~OsFile();
  OsFile(OsFile&& other) noexcept;
  OsFile& operator=(OsFile&& other) noexcept;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  // Opens an existing file, or a volume device ("\\.\X:").
  bool Open(const std::string& path, FileAccess access, FileShare share);
  // Creates a file for reading and writing; an existing file is truncated.
  bool Create(const std::string& path, FileShare share = FileShare::None);
  // Creates a file for reading and writing that does not exist yet; where path exists it fails
  // with kErrorFileExists and the file there stays as it is.
  bool CreateNew(const std::string& path, FileShare share = FileShare::None);
  bool IsOpen() const { return handle_ != kClosed; }
  void Close();

  // Reads up to count bytes; done is the number read (0 at the end of the file, with success).
  bool Read(void* buffer, std::uint32_t count, std::uint32_t& done);
  // Reads up to count bytes at offset (from the start), in one call; where the file pointer
  // stands afterwards is not to be relied on.
  bool ReadAt(std::int64_t offset, void* buffer, std::uint32_t count, std::uint32_t& done);
  bool Write(const void* buffer, std::uint32_t count, std::uint32_t& done);
  // Moves the file pointer and returns the new position, or -1 (LastError() set).
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
  // The file's size in bytes, or -1.
  std::int64_t Size();
  // Cuts or extends the file at the current position.
  bool SetEndOfFile();
  // Sets the times that are given (nullptr leaves one as it is). POSIX has no creation time
  // to set: it is ignored there.
  bool SetTimes(const TFileTime* creation, const TFileTime* lastAccess, const TFileTime* lastWrite);
  // Gives the open file the attribute bits, as SetFileAttrs does by name.
  bool SetAttributes(std::uint32_t attributes);

 private:
  // Creates the file for reading and writing: truncating one that exists, or failing there.
  bool MakeFile(const std::string& path, FileShare share, bool truncateExisting);

  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;
  bool device_ = false;
};

// Attribute bits are Win32's (read-only 0x01, hidden 0x02, system 0x04, directory 0x10,
// archive 0x20, normal 0x80). kNoFileAttributes means the path does not exist.
inline constexpr std::uint32_t kNoFileAttributes = 0xFFFFFFFF;
inline constexpr std::uint32_t kDirectoryAttribute = 0x10;
std::uint32_t FileAttrs(const std::string& path);
// POSIX keeps only the read-only bit (as the owner's write permission).
bool SetFileAttrs(const std::string& path, std::uint32_t attributes);

bool RemoveFile(const std::string& path);
// Moves a file to newPath in one step, replacing a file there (MoveFileEx with replace): newPath
// is the old file or the moved one, never neither. Both lie on one volume.
bool MoveFileReplacing(const std::string& path, const std::string& newPath);
// A file's named streams ("file:name"). On NTFS they are part of their file and move and go
// with it; on POSIX, and in a Unix folder under Wine, each is a file of its own, and these make
// the ones named follow their file: moved beside it from path to newPath (replacing streams of
// those names there), or removed. Both do what they can; a stream that is not there (it went
// with its file) is no failure.
void MoveNamedStreams(const std::string& path, const std::string& newPath, const std::vector<std::string>& names);
void RemoveNamedStreams(const std::string& path, const std::vector<std::string>& names);
// The names of the streams kept as files of their own beside the file at path (POSIX, a Unix
// folder under Wine): the files of its folder whose names are the file's name, ":" and more.
// None on NTFS, where a folder lists no name with a ":".
std::vector<std::string> NamedStreamFiles(const std::string& path);
bool MakeDir(const std::string& path);
bool RemoveDir(const std::string& path);

// The program's own executable path.
std::string ModulePath();

// One entry of a folder listing.
struct FindData {
  std::string Name;
  std::uint32_t Attributes = 0;
  std::uint64_t Size = 0;
  TFileTime CreationTime = 0;
  TFileTime LastAccessTime = 0;
  TFileTime LastWriteTime = 0;
};

// Lists the entries of a folder that match a pattern ("C:\dir\*.txt"; "*" and "?" in the
// last part only), "." and ".." included as the system gives them.
class DirSearch {
 public:
  DirSearch();
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  // False (LastError() kErrorFileNotFound / kErrorPathNotFound ...) when nothing matches.
  bool First(const std::string& pattern, FindData& found);
  // False with kErrorNoMoreFiles at the end.
  bool Next(FindData& found);
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Reads served from volume devices since the process started (tests count cache misses).
std::uint64_t DeviceReadCount();
// Volume devices opened since the process started (tests count readers).
std::uint64_t DeviceOpenCount();
// For tests of the POSIX seam: device reads then keep a raw volume's rules, and a read whose
// offset or length is no multiple of sectorSize, or that runs past the device's end, fails
// whole (kErrorInvalidParameter). 0 lifts the rules. Windows devices keep their own.
void SetDeviceSectorRule(std::uint32_t sectorSize);

// For tests of full disks: from now on, writes to files (not to devices) fail with
// kErrorDiskFull once `bytes` bytes were written in all; kNoWriteQuota lifts the limit.
inline constexpr std::uint64_t kNoWriteQuota = UINT64_MAX;
void SetWriteQuota(std::uint64_t bytes);
// The part of a write of count bytes that the quota lets through, taken off the quota.
std::uint32_t TakeWriteQuota(std::uint32_t count);

}  // namespace kw::sys
