// This process's own memory figures, from /proc/self/status (getrusage's peak is the parent's
// when the parent was larger), and what a measure with the code already paged in needs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// The KiB of this process's resident pages of mapped files (code, mostly), counted page by page
// (/proc/self/smaps_rollup): the status text's RssFile is kept from counts that may lag.
inline long OwnFilePagesKb() {
  std::ifstream file("/proc/self/smaps_rollup");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream rss(text), anonymous(text);
  return StatusKb(rss, "Rss") - StatusKb(anonymous, "Anonymous");
}

// Reads every page of the read-only mappings (code and constants) of the program and the
// libraries it runs, so that no page of them is paged in later. Writable and anonymous pages
// are left as they are: whatever is written later is counted. The address sanitizer would
// take reading a whole page of constants for a read past them.
__attribute__((no_sanitize("address"))) inline void PageInCode() {
  struct TMapping {
    uintptr_t Start, End;
    bool Readable, Writable, Executable;
    std::string Path;
  };
  std::vector<TMapping> mappings;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode >> path;
    if (path.empty() || path.front() != '/' || perms.size() < 3) continue;
    const size_t dash = range.find('-');
    mappings.push_back({std::strtoull(range.c_str(), nullptr, 16),
                        std::strtoull(range.c_str() + dash + 1, nullptr, 16), perms[0] == 'r', perms[1] == 'w', perms[2] == 'x', path});
  }
  // Only files mapped with code are loaded programs; another mapped file may be any size.
  auto loaded = [&](const std::string& Path) {
    return std::any_of(mappings.begin(), mappings.end(), [&](const TMapping& m) { return m.Executable && m.Path == Path; });
  };
  const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (const TMapping& m : mappings) {
    if (!m.Readable || m.Writable || !loaded(m.Path)) continue;
    for (uintptr_t page = m.Start; page < m.End; page += pageSize) (void)*reinterpret_cast<const volatile char*>(page);
  }
}

// Starts the peak (VmHWM) anew from the resident set now; false when the kernel would not.
inline bool ResetPeak() {
  {
    std::ofstream refs("/proc/self/clear_refs");
    if (!(refs << "5" << std::flush)) return false;
  }
  std::ifstream file("/proc/self/status");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream peak(text), now(text);
  return StatusKb(peak, "VmHWM") <= StatusKb(now, "VmRSS") + 64;
}

}  // namespace kw::bench
