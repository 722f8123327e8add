// This process's own memory figures, from /proc/self/status (getrusage's peak is the parent's
// when the parent was larger).
#pragma once

#include <charconv>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>

namespace kw::bench {

// The KiB of a "Field:   1234 kB" line of a status text (VmHWM, the peak resident set; VmRSS,
// the resident set now); 0 when the field is missing or holds no number.
inline long StatusKb(std::istream& Status, std::string_view Field) {
  for (std::string line; std::getline(Status, line);) {
    if (!line.starts_with(Field) || line.size() <= Field.size() || line[Field.size()] != ':') continue;
    const size_t digits = line.find_first_not_of(" \t", Field.size() + 1);
    long kb = 0;
    if (digits != std::string::npos) std::from_chars(line.data() + digits, line.data() + line.size(), kb);
    return kb;
  }
  return 0;
}

inline long OwnStatusKb(std::string_view Field) {
  std::ifstream status("/proc/self/status");
  return StatusKb(status, Field);
}

}  // namespace kw::bench
