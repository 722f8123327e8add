// NTFS volumes for engine tests: the volumes made with mkntfs and ntfs-3g at test time
// (scripts/make-ntfs-test-volume), and hand-made images behind a drive letter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace kw::test {

#ifndef _WIN32
// The folder holding VARIANT.img and VARIANT.orig (the originals of its deleted files). Empty
// when NTFS volumes cannot be made on this machine (no FUSE): the reason goes to Why.
inline std::filesystem::path MakeNtfsTestVolume(const std::string& variant, std::string& why) {
  const std::filesystem::path dir = std::filesystem::path(KW_BINARY_DIR) / "test-volumes" / "ntfs";
  const std::string command = std::string(KW_SOURCE_DIR) + "/scripts/make-ntfs-test-volume \"" + dir.string() +
                              "\" " + variant;
  const int status = std::system(command.c_str());
  if (status == 0) return dir;
  why = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 77
            ? "NTFS volumes cannot be made here (no FUSE mount for ntfs-3g)"
            : "failed: " + command;
  return {};
}
#endif

inline std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kw::test
