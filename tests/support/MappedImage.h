// Volume images behind drive letters for engine tests, and a scratch folder per test. The
// mapping works natively (the POSIX drive table); under Windows the letters are the system's,
// so Mapped() is false and a test that needs its own image skips.
#pragma once

#include <filesystem>
#include <string>

#include "sys/Drives.h"

namespace kw::test {

class MappedImage {
 public:
  MappedImage(char letter, const std::string& imagePath) : letter_(letter) {
#ifndef _WIN32
    mapped_ = sys::MapDriveImage(letter, imagePath);
#endif
  }
  ~MappedImage() {
    if (mapped_) sys::UnmapDrive(letter_);
  }
  MappedImage(const MappedImage&) = delete;
  MappedImage& operator=(const MappedImage&) = delete;

  bool Mapped() const { return mapped_; }

 private:
  char letter_;
  bool mapped_ = false;
};

// An empty folder under the build tree for one test's files.
inline std::filesystem::path ScratchDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(KW_BINARY_DIR) / "test-scratch" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace kw::test
