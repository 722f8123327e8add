// The benchmark's memory figures come from the process's own status lines.
#include "ProcStatus.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kw::bench
