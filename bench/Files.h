// What a benchmark finds on disk after its work.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kw::bench {

// The bytes of every file below Dir.
inline uint64_t BytesBelow(const std::filesystem::path& Dir) {
  uint64_t total = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(Dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file()) total += it->file_size();
  return total;
}

}  // namespace kw::bench
