/*
 * The POSIX side of the file seam. OsFile wraps a file descriptor, and a volume device path is
 * sent to the image file that the drive table maps to its letter. Every call sets LastError with
 * Win32 numbers. Device reads are counted and, while a sector size is set, must keep a raw
 * volume's alignment. Writes to ordinary files pass through the write quota first. Attributes come
 * down to directory, archive and read-only, the last taken from the owner's write bit. DirSearch
 * lists a folder with readdir, filters names by a Windows-style mask and stats each match.
 */
#include "sys/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>

#include "sys/LastError.h"
#include "sys/posix/Posix.h"

namespace kw::sys {

namespace {

std::atomic<std::uint64_t> deviceReads{0};
std::atomic<std::uint64_t> deviceOpens{0};
std::atomic<std::uint32_t> deviceSectorRule{0};

// Whether a raw volume with the sector rule would refuse a read of count bytes at offset.
bool BreaksSectorRule(int fd, off_t at, std::uint32_t count) {
  // A sector size of 0 means there is no rule, so every read passes.
  const std::uint32_t sector = deviceSectorRule.load();
  if (sector == 0) return false;
  struct stat st;
  // If the position or the image size cannot be known, the read is refused.
  if (at < 0 || fstat(fd, &st) != 0) return true;
  // With 512-byte sectors on a 1536-byte image, 512 bytes at offset 1024 pass, but 1024 bytes
  // there run past the end and are refused.
  return at % sector != 0 || count % sector != 0 || at + off_t(count) > st.st_size;
}

bool Succeed() {
  SetLastError(kErrorSuccess);
  return true;
}

TFileTime ToFileTime(const timespec& t) {
  // Moments before 1601 clamp to file time 0.
  const std::int64_t ticks = (t.tv_sec + kEpochDifference) * kTicksPerSecond + t.tv_nsec / 100;
  return ticks < 0 ? 0 : static_cast<TFileTime>(ticks);
}

timespec ToTimespec(TFileTime value) {
  const auto ticks = static_cast<std::int64_t>(value);
  timespec t;
  t.tv_sec = static_cast<time_t>(ticks / kTicksPerSecond - kEpochDifference);
  // The remaining ticks times 100 give nanoseconds; for example, 15 ticks become 1500 ns.
  t.tv_nsec = static_cast<long>(ticks % kTicksPerSecond * 100);
  return t;
}

std::uint32_t AttributesOf(const struct stat& st) {
  // Every non-folder gets the archive bit; the normal bit 0x80 is never reported.
  std::uint32_t attributes = S_ISDIR(st.st_mode) ? 0x10 : 0x20;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= 0x01;
  return attributes;
}

// "*" and "?" against a name, ignoring ASCII case as Windows does; "*.*" matches every name.
bool Matches(const char* mask, const char* name) {
  // This is checked first because the general loop would demand a '.', so names without a dot
  // would fail to match "*.*".
  if (mask[0] == '*' && mask[1] == '.' && mask[2] == '*' && mask[3] == 0) return true;
  const char* starMask = nullptr;
  const char* starName = nullptr;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // starMask and starName remember the last '*'. On a mismatch, the star takes one more character
  // of the name and matching retries. For "a*c" against "abc", the 'b' fails against 'c', the star
  // absorbs it, and then 'c' matches.
  while (*name) {
    if (*mask == '*') {
      starMask = ++mask;
      starName = name;
    } else if (*mask == '?' || (*mask && lower(*mask) == lower(*name))) {
      ++mask;
      ++name;
    } else if (starMask) {
      mask = starMask;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == 0;
}

}  // namespace

// Only backslashes change; a drive prefix such as "C:" stays as written.
std::string NativePath(const std::string& path) {
  std::string native = path;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

// The share mode is ignored because POSIX open has no sharing modes.
bool OsFile::Open(const std::string& path, FileAccess access, FileShare) {
  Close();
  const std::string image = DeviceImagePath(path);
  // Any "\\.\" prefix counts as a device. One that is not exactly "\\.\X:" for a mapped letter
  // fails with kErrorFileNotFound.
  const bool device = path.rfind("\\\\.\\", 0) == 0;
  if (device && image.empty()) {
    SetLastError(kErrorFileNotFound);
    return false;
  }
  const int flags = access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
  // O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = ::open(device ? image.c_str() : NativePath(path).c_str(), flags | O_CLOEXEC);
  if (fd < 0) return FailForPath(path);
  struct stat st;
  // open can succeed on a folder, so fstat rejects folders here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(kErrorAccessDenied);  // Windows refuses to open a folder as a file
    return false;
  }
  handle_ = fd;
  device_ = device;
  // A device open is counted only once it has succeeded.
  if (device) ++deviceOpens;
  return Succeed();
}

bool OsFile::Create(const std::string& path, FileShare share) { return MakeFile(path, share, true); }

bool OsFile::CreateNew(const std::string& path, FileShare share) { return MakeFile(path, share, false); }

// The share mode is ignored here as well.
bool OsFile::MakeFile(const std::string& path, FileShare, bool truncateExisting) {
  Close();
  // O_EXCL makes the existence test and the creation one step, so CreateNew never takes over a
  // file that another process makes meanwhile. The mode 0666 is reduced by the umask.
  const int fd = ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | (truncateExisting ? O_TRUNC : O_EXCL) | O_CLOEXEC,
                        0666);
  if (fd < 0 && errno == EEXIST) {
    SetLastError(kErrorFileExists);  // as Windows reports a file that is there already
    return false;
  }
  if (fd < 0) return FailForPath(path);
  handle_ = fd;
  device_ = false;
  return Succeed();
}

void OsFile::Close() {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

bool OsFile::Read(void* buffer, std::uint32_t count, std::uint32_t& done) {
  done = 0;
  if (handle_ == kClosed) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (device_) {
    ++deviceReads;
    // The rule is checked against the current position. A refused read is still counted.
    if (BreaksSectorRule(static_cast<int>(handle_), ::lseek(static_cast<int>(handle_), 0, SEEK_CUR), count)) {
      SetLastError(kErrorInvalidParameter);
      return false;
    }
  }
  auto* bytes = static_cast<char*>(buffer);
  // read may return fewer bytes than asked, so this loops until count bytes arrive or the file
  // ends. On an error, done keeps what was read before it.
  while (done < count) {
    // count can exceed INT_MAX, so each call asks for at most that much.
    const ssize_t n = ::read(static_cast<int>(handle_), bytes + done, std::min<std::uint32_t>(count - done, INT_MAX));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWithErrno();
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return Succeed();
}

bool OsFile::ReadAt(std::int64_t offset, void* buffer, std::uint32_t count, std::uint32_t& done) {
  done = 0;
  if (handle_ == kClosed) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (offset < 0) {
    SetLastError(kErrorNegativeSeek);
    return false;
  }
  if (device_) {
    ++deviceReads;
    if (BreaksSectorRule(static_cast<int>(handle_), static_cast<off_t>(offset), count)) {
      SetLastError(kErrorInvalidParameter);
      return false;
    }
  }
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    // pread leaves the file pointer as it is; offset + done moves each retry past the bytes
    // already read.
    const ssize_t n = ::pread(static_cast<int>(handle_), bytes + done, std::min<std::uint32_t>(count - done, INT_MAX),
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWithErrno();
    if (n == 0) break;
    done += static_cast<std::uint32_t>(n);
  }
  return Succeed();
}

bool OsFile::Write(const void* buffer, std::uint32_t count, std::uint32_t& done) {
  done = 0;
  if (handle_ == kClosed) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  // The quota is taken before writing. With 60 bytes left, a 100-byte write writes 60, sets done
  // to 60 and fails with kErrorDiskFull. Device writes bypass the quota.
  const std::uint32_t allowed = device_ ? count : TakeWriteQuota(count);
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < allowed) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes + done, std::min<std::uint32_t>(allowed - done, INT_MAX));
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a failure, so the loop cannot spin.
    if (n <= 0) return FailWithErrno();
    done += static_cast<std::uint32_t>(n);
  }
  if (allowed < count) {
    SetLastError(kErrorDiskFull);
    return false;
  }
  return Succeed();
}

std::int64_t OsFile::Seek(std::int64_t offset, SeekOrigin origin) {
  if (handle_ == kClosed) {
    SetLastError(kErrorInvalidHandle);
    return -1;
  }
  const int fd = static_cast<int>(handle_);
  std::int64_t base = 0;
  if (origin == SeekOrigin::Current) base = ::lseek(fd, 0, SEEK_CUR);
  // The End origin measures from Size(), which sets LastError and returns -1 on failure.
  if (origin == SeekOrigin::End) base = Size();
  if (base < 0) {
    FailWithErrno();
    return -1;
  }
  // This refuses a target before 0 (base 10 with offset -11) and a sum past INT64_MAX, before
  // lseek sees either.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) {
    SetLastError(kErrorNegativeSeek);
    return -1;
  }
  // The seek goes to the absolute target from the start, so the checks above cover it.
  const off_t position = ::lseek(fd, static_cast<off_t>(base + offset), SEEK_SET);
  if (position < 0) {
    FailWithErrno();
    return -1;
  }
  Succeed();
  return position;
}

std::int64_t OsFile::Size() {
  struct stat st;
  if (handle_ == kClosed || fstat(static_cast<int>(handle_), &st) != 0) {
    SetLastError(kErrorInvalidHandle);
    return -1;
  }
  Succeed();
  return st.st_size;
}

bool OsFile::SetEndOfFile() {
  // The file is cut or extended at the current position; a closed handle and a failing lseek both
  // report kErrorInvalidHandle.
  const off_t position = handle_ == kClosed ? -1 : ::lseek(static_cast<int>(handle_), 0, SEEK_CUR);
  if (position < 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (::ftruncate(static_cast<int>(handle_), position) != 0) return FailWithErrno();
  return Succeed();
}

bool OsFile::SetTimes(const TFileTime*, const TFileTime* lastAccess, const TFileTime* lastWrite) {
  if (handle_ == kClosed) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  timespec times[2];
  // UTIME_OMIT in tv_nsec leaves that time untouched, so only the times given change.
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  if (lastAccess) times[0] = ToTimespec(*lastAccess);
  if (lastWrite) times[1] = ToTimespec(*lastWrite);
  if (::futimens(static_cast<int>(handle_), times) != 0) return FailWithErrno();
  return Succeed();
}

namespace {

// The mode that keeps only the read-only bit of the attributes, as the owner's write permission.
mode_t ModeFor(mode_t current, std::uint32_t attributes) {
  const mode_t mode = current & 07777;
  // Setting read-only clears write permission for owner, group and others; clearing it restores
  // only the owner's. For example, 0644 becomes 0444, and 0444 becomes 0644.
  return (attributes & 0x01) ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
}

}  // namespace

bool OsFile::SetAttributes(std::uint32_t attributes) {
  struct stat st;
  if (handle_ == kClosed) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (::fstat(static_cast<int>(handle_), &st) != 0) return FailWithErrno();
  const mode_t mode = ModeFor(st.st_mode, attributes);
  // fchmod is skipped when the mode would not change.
  if (mode != (st.st_mode & 07777) && ::fchmod(static_cast<int>(handle_), mode) != 0) return FailWithErrno();
  return Succeed();
}

std::uint32_t FileAttrs(const std::string& path) {
  struct stat st;
  if (::stat(NativePath(path).c_str(), &st) != 0) {
    FailForPath(path);
    return kNoFileAttributes;
  }
  Succeed();
  return AttributesOf(st);
}

bool SetFileAttrs(const std::string& path, std::uint32_t attributes) {
  const std::string native = NativePath(path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return FailForPath(path);
  if (::chmod(native.c_str(), ModeFor(st.st_mode, attributes)) != 0) return FailWithErrno();
  return Succeed();
}

bool RemoveFile(const std::string& path) {
  const std::string native = NativePath(path);
  struct stat st;
  // lstat makes a symbolic link to a folder get unlinked as a link. A real folder is refused with
  // kErrorAccessDenied.
  if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(kErrorAccessDenied);
    return false;
  }
  if (::unlink(native.c_str()) != 0) return FailForPath(path);
  return Succeed();
}

bool MoveFileReplacing(const std::string& path, const std::string& newPath) {
  // rename replaces a file at newPath in one step when both lie on one filesystem.
  if (::rename(NativePath(path).c_str(), NativePath(newPath).c_str()) != 0) return FailForPath(path);
  return Succeed();
}

void MoveNamedStreams(const std::string& path, const std::string& newPath, const std::vector<std::string>& names) {
  // Failures are ignored, so a stream file that is not there is no error.
  for (const std::string& name : names) ::rename(NativePath(path + ":" + name).c_str(), NativePath(newPath + ":" + name).c_str());
}

void RemoveNamedStreams(const std::string& path, const std::vector<std::string>& names) {
  for (const std::string& name : names) ::unlink(NativePath(path + ":" + name).c_str());
}

bool MakeDir(const std::string& path) {
  if (::mkdir(NativePath(path).c_str(), 0777) != 0) return FailForPath(path);
  return Succeed();
}

bool RemoveDir(const std::string& path) {
  if (::rmdir(NativePath(path).c_str()) != 0) return FailForPath(path);
  return Succeed();
}

std::string ModulePath() {
  char path[PATH_MAX];
  // readlink writes no terminator, so the length it returns bounds the string. If the link cannot
  // be read, the result is empty.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, static_cast<size_t>(n));
}

struct DirSearch::State {
  DIR* dir = nullptr;
  std::string folder;
  std::string mask;
  ~State() {
    if (dir) ::closedir(dir);
  }
};

DirSearch::DirSearch() = default;
DirSearch::~DirSearch() = default;

void DirSearch::Close() { state_.reset(); }

bool DirSearch::First(const std::string& pattern, FindData& found) {
  Close();
  const std::string native = NativePath(pattern);
  const size_t slash = native.rfind('/');
  auto state = std::make_unique<State>();
  // The folder keeps its trailing slash.
  state->folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
  state->mask = slash == std::string::npos ? native : native.substr(slash + 1);
  state->dir = ::opendir(state->folder.c_str());
  if (!state->dir) {
    // A missing or non-folder path reports kErrorPathNotFound; other errno values are translated.
    SetLastError(errno == ENOENT || errno == ENOTDIR ? kErrorPathNotFound : ErrorFromErrno(errno));
    return false;
  }
  state_ = std::move(state);
  // First returns the first match through Next. If nothing matches, the search is closed and the
  // result is kErrorFileNotFound.
  if (Next(found)) return true;
  Close();
  SetLastError(kErrorFileNotFound);
  return false;
}

bool DirSearch::Next(FindData& found) {
  if (!state_) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  while (const dirent* entry = ::readdir(state_->dir)) {
    if (!Matches(state_->mask.c_str(), entry->d_name)) continue;
    struct stat st;
    if (::stat((state_->folder + entry->d_name).c_str(), &st) != 0) continue;  // vanished meanwhile
    found.Name = entry->d_name;
    found.Attributes = AttributesOf(st);
    // Folders report size 0.
    found.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    // POSIX stat has no creation time here, so the modification time stands in for it.
    found.CreationTime = ToFileTime(st.st_mtim);
    found.LastAccessTime = ToFileTime(st.st_atim);
    found.LastWriteTime = ToFileTime(st.st_mtim);
    return Succeed();
  }
  SetLastError(kErrorNoMoreFiles);
  return false;
}

std::uint64_t DeviceReadCount() { return deviceReads.load(); }

std::uint64_t DeviceOpenCount() { return deviceOpens.load(); }

// The rule applies to device reads made after this call.
void SetDeviceSectorRule(std::uint32_t sectorSize) { deviceSectorRule = sectorSize; }

}  // namespace kw::sys
