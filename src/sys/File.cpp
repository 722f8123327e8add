// The parts of the file seam that are the same on every system.
#include "sys/File.h"

#include <algorithm>
#include <atomic>

#include "sys/Text.h"

namespace kw::sys {

namespace {
// Starts at kNoWriteQuota, which means writes are not limited.
std::atomic<std::uint64_t> writeQuota{kNoWriteQuota};
}  // namespace

void SetWriteQuota(std::uint64_t bytes) { writeQuota = bytes; }

// Grants up to count bytes and lowers the quota by that amount in one atomic step. The loop
// retries with the fresh value whenever another thread changed it first. With 100 left and 300
// asked, 100 is granted and 0 remains, so later calls get 0. If the quota becomes unlimited during
// the loop, the full count is granted.
std::uint32_t TakeWriteQuota(std::uint32_t count) {
  std::uint64_t left = writeQuota.load();
  if (left == kNoWriteQuota) return count;
  std::uint32_t granted = 0;
  do {
    granted = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, count));
  } while (!writeQuota.compare_exchange_weak(left, left - granted) && left != kNoWriteQuota);
  return left == kNoWriteQuota ? count : granted;
}

std::vector<std::string> NamedStreamFiles(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  // The file's base name plus ':', so "C:\dir\a.txt" gives "a.txt:".
  const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ":";
  std::vector<std::string> names;
  DirSearch search;
  FindData found;
  for (bool more = search.First(path + ":*", found); more; more = search.Next(found)) {
    // The pattern is the system's to match: only the file's own name followed by ":" counts.
    if (found.Attributes & kDirectoryAttribute || found.Name.size() <= prefix.size() ||
        !SameAnsi(std::string_view(found.Name).substr(0, prefix.size()), prefix, true))
      continue;
    // Keeps only what follows the prefix: "a.txt:extra" gives "extra".
    names.push_back(found.Name.substr(prefix.size()));
  }
  return names;
}

OsFile::~OsFile() { Close(); }

// The source is marked closed so that its destructor leaves the handle alone.
OsFile::OsFile(OsFile&& other) noexcept : handle_(other.handle_), device_(other.device_) { other.handle_ = kClosed; }

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    device_ = other.device_;
    other.handle_ = kClosed;
  }
  return *this;
}

}  // namespace kw::sys
