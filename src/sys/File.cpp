// The parts of the file seam that are the same on every system.
#include "sys/File.h"

namespace kw::sys {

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
