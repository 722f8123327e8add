// Volume images behind drive letters for engine tests, and a scratch folder per test.
// Natively the mapping goes into the POSIX drive table. Under Windows (the Wine test session) the
// letters are the system's: the session makes each slot letter a plain folder holding an image
// file of its own (scripts/wine-session --slot), and a mapping writes the test's image into that
// file, seen at "X:\volume.img", holding a lock named after the letter so that test processes
// running at the same time take turns. Other letters cannot be mapped there: Mapped() is false.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "sys/Drives.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kw::test {

// The letters the Wine session keeps for images that tests write: FAT images and raw reads on
// M:, NTFS images on N:.
inline constexpr char kFatImageLetter = 'M';
inline constexpr char kNtfsImageLetter = 'N';

// Why a test stops when its image could not be put behind its letter.
inline constexpr const char* kNotMapped =
    "the volume image could not be mapped to its drive letter (under Wine: no writable slot from scripts/wine-session)";

class MappedImage {
 public:
  MappedImage(char letter, const std::string& imagePath) : letter_(letter) {
#ifdef _WIN32
    mapped_ = MapSlot(imagePath);
#else
    mapped_ = sys::MapDriveImage(letter, imagePath);
#endif
  }
  ~MappedImage() {
#ifdef _WIN32
    if (mapped_) std::ofstream(SlotPath(), std::ios::binary | std::ios::trunc);  // empty for the next one
    if (lock_) {
      ReleaseMutex(lock_);
      CloseHandle(lock_);
    }
#else
    if (mapped_) sys::UnmapDrive(letter_);
#endif
  }
  MappedImage(const MappedImage&) = delete;
  MappedImage& operator=(const MappedImage&) = delete;

  bool Mapped() const { return mapped_; }

 private:
#ifdef _WIN32
  std::string SlotPath() const { return std::string(1, letter_) + ":\\volume.img"; }

  bool MapSlot(const std::string& imagePath) {
    if (letter_ != kFatImageLetter && letter_ != kNtfsImageLetter) return false;
    if (GetFileAttributesA(SlotPath().c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    lock_ = CreateMutexA(nullptr, FALSE, (std::string("kestrowin-test-drive-") + letter_).c_str());
    if (!lock_) return false;
    const DWORD waited = WaitForSingleObject(lock_, INFINITE);  // an abandoned lock is taken over
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      CloseHandle(lock_);
      lock_ = nullptr;
      return false;
    }
    // Written in place: the session's drive points at this very file.
    std::ifstream in(imagePath, std::ios::binary);
    std::ofstream out(SlotPath(), std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in.good() && out.good();
  }
  HANDLE lock_ = nullptr;
#endif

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
