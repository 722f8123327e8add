#include "sys/File.h"

#include <windows.h>

#include <atomic>

#include "sys/LastError.h"
#include "sys/win32/Win32.h"

namespace kw::sys {

namespace {

// Counts read attempts on device handles, failed ones included, because the count is raised before
// ReadFile runs. It is atomic so any thread may add to it.
std::atomic<std::uint64_t> deviceReads{0};
std::atomic<std::uint64_t> deviceOpens{0};

HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Clears the thread's last error so a stale code from an earlier failure is not read after a
// success. It returns true so it can end a ternary.
bool Succeed() {
  ::SetLastError(ERROR_SUCCESS);
  return true;
}

// Bit 0 grants read sharing and bit 1 grants write sharing; other bits are ignored. A value of 3
// gives both, and 0 gives an exclusive open.
DWORD ShareBits(FileShare share) {
  return (static_cast<unsigned>(share) & 1 ? FILE_SHARE_READ : 0) | (static_cast<unsigned>(share) & 2 ? FILE_SHARE_WRITE : 0);
}

// rfind at position 0 tests only the prefix, so "\\.\E:" is a device path and "C:\x" is not.
bool IsDevicePath(const std::string& path) { return path.rfind("\\\\.\\", 0) == 0; }

}  // namespace

bool OsFile::Open(const std::string& path, FileAccess access, FileShare share) {
  // Closing first keeps a reused OsFile from leaking its old handle, and a failed open leaves it
  // closed.
  Close();
  // Any access other than Read or Write asks for both.
  const DWORD desired = access == FileAccess::Read    ? GENERIC_READ
                        : access == FileAccess::Write ? GENERIC_WRITE
                                                      : GENERIC_READ | GENERIC_WRITE;
  const bool device = IsDevicePath(path);
  // OPEN_EXISTING means Open never creates a file; a missing file fails with the error Windows
  // sets.
  HANDLE file = CreateFileA(path.c_str(), desired, ShareBits(share), nullptr, OPEN_EXISTING,
                            device ? 0 : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(file);
  device_ = device;
  if (device) ++deviceOpens;
  return Succeed();
}

bool OsFile::Create(const std::string& path, FileShare share) { return MakeFile(path, share, true); }

bool OsFile::CreateNew(const std::string& path, FileShare share) { return MakeFile(path, share, false); }

// CREATE_ALWAYS truncates an existing file or makes a new one, while CREATE_NEW fails if the file
// exists. Both open for reading and writing, and neither is treated as a device.
bool OsFile::MakeFile(const std::string& path, FileShare share, bool truncateExisting) {
  Close();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareBits(share), nullptr,
                            truncateExisting ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<std::intptr_t>(file);
  device_ = false;
  return Succeed();
}

// Safe to call repeatedly, since the handle is reset to kClosed after the first close.
void OsFile::Close() {
  if (handle_ != kClosed) CloseHandle(H(handle_));
  handle_ = kClosed;
}

// Reads at the current file pointer, and done gets the byte count even on failure. A success with
// zero bytes marks the end of the file.
bool OsFile::Read(void* buffer, std::uint32_t count, std::uint32_t& done) {
  DWORD got = 0;
  if (device_) ++deviceReads;
  const BOOL ok = ReadFile(H(handle_), buffer, count, &got, nullptr);
  done = got;
  return ok ? Succeed() : false;
}

bool OsFile::ReadAt(std::int64_t offset, void* buffer, std::uint32_t count, std::uint32_t& done) {
  // On a handle opened for synchronous use the read starts at the offset given and waits.
  OVERLAPPED at{};
  // The offset is split into 32-bit halves, so 0x100000200 gives Offset 0x200 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD got = 0;
  if (device_) ++deviceReads;
  const BOOL ok = ReadFile(H(handle_), buffer, count, &got, &at);
  done = got;
  // A read at or past the end fails with ERROR_HANDLE_EOF; it is reported as a success with done
  // 0, the same way Read reports the end.
  if (!ok && GetLastError() == ERROR_HANDLE_EOF) return Succeed();
  return ok ? Succeed() : false;
}

bool OsFile::Write(const void* buffer, std::uint32_t count, std::uint32_t& done) {
  // Non-device writes are cut to what TakeWriteQuota allows. If count is 4096 and 1000 is allowed,
  // 1000 bytes are written, done is 1000, and the call fails with ERROR_DISK_FULL.
  const std::uint32_t allowed = device_ ? count : TakeWriteQuota(count);
  DWORD wrote = 0;
  const BOOL ok = WriteFile(H(handle_), buffer, allowed, &wrote, nullptr);
  done = wrote;
  if (ok && allowed < count) {
    ::SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return ok ? Succeed() : false;
}

// Returns the new absolute position, or -1 on failure; any origin other than Begin or Current
// seeks from the end.
std::int64_t OsFile::Seek(std::int64_t offset, SeekOrigin origin) {
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  const DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
  if (!SetFilePointerEx(H(handle_), distance, &position, method)) return -1;
  Succeed();
  return position.QuadPart;
}

std::int64_t OsFile::Size() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(H(handle_), &size)) return -1;
  Succeed();
  return size.QuadPart;
}

bool OsFile::SetEndOfFile() { return ::SetEndOfFile(H(handle_)) ? Succeed() : false; }

// A null pointer leaves that time unchanged, because null is passed through to SetFileTime; c, a
// and w are filled only when used.
bool OsFile::SetTimes(const TFileTime* creation, const TFileTime* lastAccess, const TFileTime* lastWrite) {
  FILETIME c, a, w;
  if (creation) c = ToFileTime(*creation);
  if (lastAccess) a = ToFileTime(*lastAccess);
  if (lastWrite) w = ToFileTime(*lastWrite);
  return SetFileTime(H(handle_), creation ? &c : nullptr, lastAccess ? &a : nullptr, lastWrite ? &w : nullptr) ? Succeed()
                                                                                                             : false;
}

bool OsFile::SetAttributes(std::uint32_t attributes) {
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = attributes;
  return SetFileInformationByHandle(H(handle_), FileBasicInfo, &info, sizeof info) ? Succeed() : false;
}

// On failure this returns INVALID_FILE_ATTRIBUTES with the Windows error left in place.
std::uint32_t FileAttrs(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) Succeed();
  return attributes;
}

bool SetFileAttrs(const std::string& path, std::uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes) ? Succeed() : false;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) ? Succeed() : false; }
bool MoveFileReplacing(const std::string& path, const std::string& newPath) {
  return MoveFileExA(path.c_str(), newPath.c_str(), MOVEFILE_REPLACE_EXISTING) ? Succeed() : false;
}
// On NTFS the streams went with their file, and these find nothing left to do; a folder that
// keeps them as files of their own (a Unix folder under Wine) gets them moved or removed.
void MoveNamedStreams(const std::string& path, const std::string& newPath, const std::vector<std::string>& names) {
  // Each name moves path:name to newPath:name, replacing any target. Failures are ignored, so a
  // stream already gone is no error.
  for (const std::string& name : names)
    MoveFileExA((path + ":" + name).c_str(), (newPath + ":" + name).c_str(), MOVEFILE_REPLACE_EXISTING);
}
void RemoveNamedStreams(const std::string& path, const std::vector<std::string>& names) {
  for (const std::string& name : names) DeleteFileA((path + ":" + name).c_str());
}
bool MakeDir(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) ? Succeed() : false; }
bool RemoveDir(const std::string& path) { return RemoveDirectoryA(path.c_str()) ? Succeed() : false; }

// A null module names the running executable. n counts the characters copied, so a failure gives
// an empty string.
std::string ModulePath() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, n);
}

struct DirSearch::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  ~State() {
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
};

DirSearch::DirSearch() = default;
DirSearch::~DirSearch() = default;

void DirSearch::Close() { state_.reset(); }

namespace {

// The size joins the two 32-bit halves, so high 1 and low 5 give 4294967301.
void Fill(const WIN32_FIND_DATAA& data, FindData& found) {
  found.Name = data.cFileName;
  found.Attributes = data.dwFileAttributes;
  found.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  found.CreationTime = FromFileTime(data.ftCreationTime);
  found.LastAccessTime = FromFileTime(data.ftLastAccessTime);
  found.LastWriteTime = FromFileTime(data.ftLastWriteTime);
}

}  // namespace

// If nothing matches, state_ stays empty and the error from FindFirstFileA stands; a later Next
// then reports ERROR_INVALID_HANDLE.
bool DirSearch::First(const std::string& pattern, FindData& found) {
  Close();
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  state_ = std::make_unique<State>();
  state_->find = find;
  Fill(data, found);
  return Succeed();
}

bool DirSearch::Next(FindData& found) {
  if (!state_) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  WIN32_FIND_DATAA data;
  // At the end of the listing, FindNextFileA fails with ERROR_NO_MORE_FILES, which is left for the
  // caller. The handle stays open until Close or the next First.
  if (!FindNextFileA(state_->find, &data)) return false;
  Fill(data, found);
  return Succeed();
}

std::uint64_t DeviceReadCount() { return deviceReads.load(); }

std::uint64_t DeviceOpenCount() { return deviceOpens.load(); }

void SetDeviceSectorRule(std::uint32_t) {}

}  // namespace kw::sys
