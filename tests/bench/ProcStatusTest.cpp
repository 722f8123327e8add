// The benchmark's memory figures come from the process's own status lines.
#include "ProcStatus.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace kw::bench {
namespace {

// Lines as the kernel writes them; the peak stands before the resident set now.
constexpr const char* kStatus =
    "Name:\tengine_bench\n"
    "VmPeak:\t  220548 kB\n"
    "VmHWMX:\t       7 kB\n"
    "VmHWM:\t    6960 kB\n"
    "VmRSS:\t    3692 kB\n"
    "RssAnon:\t    1204 kB\n";

TEST(ProcStatus, ReadsTheNamedFieldInKib) {
  const struct {
    const char* field;
    long kb;
  } cases[] = {
      {"VmHWM", 6960},  // not VmHWMX, nor the peak of the address space
      {"VmRSS", 3692},
      {"VmPeak", 220548},
      {"VmSwap", 0},  // missing
      {"Vm", 0},
  };
  for (const auto& c : cases) {
    std::istringstream status(kStatus);
    EXPECT_EQ(StatusKb(status, c.field), c.kb) << c.field;
  }
  std::istringstream blank("VmHWM:\n");
  EXPECT_EQ(StatusKb(blank, "VmHWM"), 0);
}

TEST(ProcStatus, TheProcessPeakIsAtLeastItsResidentSetNow) {
  EXPECT_GT(OwnStatusKb("VmHWM"), 0);
  // Within one reading of the status text: between two readings the resident set may grow.
  std::ifstream file("/proc/self/status");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream peak(text), now(text);
  EXPECT_GE(StatusKb(peak, "VmHWM"), StatusKb(now, "VmRSS"));
}

TEST(ProcStatus, ThePeakStartsAnewFromTheResidentSet) {
  {
    // 16 MiB touched and given back: the peak stays above the resident set.
    const size_t size = 16 << 20;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    std::memset(block, 1, size);
    munmap(block, size);
  }
  ASSERT_GT(OwnStatusKb("VmHWM"), OwnStatusKb("VmRSS") + 8 * 1024);
  ASSERT_TRUE(ResetPeak());
  EXPECT_LT(OwnStatusKb("VmHWM"), OwnStatusKb("VmRSS") + 8 * 1024);
}

TEST(ProcStatus, CodePagedInIsWhollyResident) {
  PageInCode();
  // Every read-only mapping of a file with code (this program, its libraries) is resident
  // whole: running code not yet run pages in nothing.
  std::ifstream smaps("/proc/self/smaps");
  std::string line, mapping;
  bool readOnly = false;
  long sizeKb = 0;
  int checked = 0;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first, second;
    fields >> first >> second;
    if (first.find('-') != std::string::npos && second.size() == 4) {
      std::string offset, device, inode, path;
      fields >> offset >> device >> inode >> path;
      readOnly = second[0] == 'r' && second[1] != 'w' && path.ends_with(".so.6");  // libc, libstdc++, libm
      mapping = line;
    } else if (first == "Size:") {
      sizeKb = std::stol(second);
    } else if (first == "Rss:" && readOnly) {
      EXPECT_EQ(std::stol(second), sizeKb) << mapping;
      ++checked;
    }
  }
  EXPECT_GT(checked, 2);
}

}  // namespace
}  // namespace kw::bench
