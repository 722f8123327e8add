// The parts of the file seam that are the same on every system.
#include "sys/File.h"

#include <algorithm>
#include <atomic>

namespace kw::sys {

namespace {
std::atomic<std::uint64_t> writeQuota{kNoWriteQuota};
}  // namespace

void SetWriteQuota(std::uint64_t bytes) { writeQuota = bytes; }

std::uint32_t TakeWriteQuota(std::uint32_t count) {
  std::uint64_t left = writeQuota.load();
  if (left == kNoWriteQuota) return count;
  std::uint32_t granted = 0;
  do {
    granted = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, count));
  } while (!writeQuota.compare_exchange_weak(left, left - granted) && left != kNoWriteQuota);
  return left == kNoWriteQuota ? count : granted;
}

OsFile::~OsFile() { Close(); }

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
