// Main of the GUI tests that run under Wine: a watchdog ends a test that hangs
// (a dialog nobody answers) with exit code 124 and a line that names the test.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestProcessExit.h"

namespace {

std::atomic<const char*> g_current_test{"(none)"};

class CurrentTestListener : public ::testing::EmptyTestEventListener {
  std::string name_;
  void OnTestStart(const ::testing::TestInfo& info) override {
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    g_current_test = name_.c_str();
  }
};

// Ends the process with 124 when the run outlasts its time. It is stopped and joined before the
// process exits (see TestProcessExit.h for why no thread may be left waiting then).
class Watchdog {
 public:
  explicit Watchdog(DWORD ms)
      : ms_(ms), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_(stop_ ? CreateThread(nullptr, 0, Run, this, 0, nullptr) : nullptr) {}
  ~Watchdog() {
    if (thread_) {
      SetEvent(stop_);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
    }
    if (stop_) CloseHandle(stop_);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<Watchdog*>(param);
    if (WaitForSingleObject(self->stop_, self->ms_) != WAIT_TIMEOUT) return 0;
    std::fprintf(stderr, "watchdog: %s still running after %lu ms, aborting\n",
                 g_current_test.load(), static_cast<unsigned long>(self->ms_));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 124);
    return 0;
  }

  DWORD ms_;
  HANDLE stop_;
  HANDLE thread_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new CurrentTestListener);
  const char* env = std::getenv("GUI_TEST_TIMEOUT_MS");
  int code = 0;
  {
    const Watchdog watchdog(static_cast<DWORD>(env ? std::atoi(env) : 60000));
    code = RUN_ALL_TESTS();
  }
  return FinishTestProcess(code);
}
