// The test session's slot drives, M: and N:, take the volume images that tests make and show
// them raw through "\\.\M:", whatever the session's drive folders are (a FUSE mount or plain
// folders); behind FUSE the drives of the session's own images refuse writes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/MappedImage.h"

namespace {

// Every byte of a raw read through "\\.\X:" from the start, `size` bytes; empty when the device
// cannot be opened.
std::vector<unsigned char> ReadRaw(char letter, std::size_t size) {
  const std::string device = std::string("\\\\.\\") + letter + ":";
  HANDLE dev = CreateFileA(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
  if (dev == INVALID_HANDLE_VALUE) return {};
  std::vector<unsigned char> bytes(size);
  DWORD got = 0;
  const BOOL read = ReadFile(dev, bytes.data(), static_cast<DWORD>(size), &got, nullptr);
  CloseHandle(dev);
  bytes.resize(read ? got : 0);
  return bytes;
}

// 64 KiB no two sectors of which are alike, ending its first sector as a boot sector does.
std::vector<unsigned char> PatternImage(char letter) {
  std::vector<unsigned char> bytes(64 * 1024);
  std::uint32_t state = 0x9E3779B9u ^ static_cast<unsigned char>(letter);
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(state >> 24);
  }
  bytes[510] = 0x55;
  bytes[511] = 0xAA;
  return bytes;
}

// True when a program of the session can open the path for writing.
bool OpensForWriting(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

TEST(SlotDrive, TakesAnImageWrittenThroughTheDriveAndShowsItRaw) {
  for (const char letter : {kw::test::kFatImageLetter, kw::test::kNtfsImageLetter}) {
    SCOPED_TRACE(std::string("drive ") + letter);
    const std::vector<unsigned char> image = PatternImage(letter);
    const auto path = kw::test::ScratchDir(std::string("slot-") + letter) / "volume.img";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    kw::test::MappedImage mapping(letter, path.string());
    ASSERT_TRUE(mapping.Mapped()) << "the session has no writable slot " << letter
                                  << " (scripts/wine-session --slot " << letter << ")";
    EXPECT_TRUE(ReadRaw(letter, image.size()) == image) << "a raw read does not see the image written";
  }
}

// Behind the drive file system or, without it, a read-only bind of the image in the plain folder.
TEST(SlotDrive, TheSessionsOwnImagesRefuseWrites) {
  const char* images = std::getenv("KW_DRIVE_IMAGES");
  if (images && std::string(images) == "writable")
    GTEST_SKIP() << "this machine allows neither FUSE nor a read-only bind mount: the images' permissions alone "
                    "guard them";
  for (const std::string path : {"\\\\.\\E:", "E:\\volume.img"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(OpensForWriting(path));
  }
}
