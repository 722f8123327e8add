// Main of the GUI tests that run under Wine: a watchdog ends a test that hangs
// (a dialog nobody answers) with exit code 124 and a line that names the test.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<const char*> g_current_test{"(none)"};

class CurrentTestListener : public ::testing::EmptyTestEventListener {
  std::string name_;
  void OnTestStart(const ::testing::TestInfo& info) override {
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    g_current_test = name_.c_str();
  }
};

DWORD WINAPI Watchdog(void* param) {
  const DWORD ms = static_cast<DWORD>(reinterpret_cast<INT_PTR>(param));
  Sleep(ms);
  std::fprintf(stderr, "watchdog: %s still running after %lu ms, aborting\n", g_current_test.load(),
               static_cast<unsigned long>(ms));
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 124);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new CurrentTestListener);
  const char* env = std::getenv("GUI_TEST_TIMEOUT_MS");
  const INT_PTR ms = env ? std::atoi(env) : 60000;
  HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, reinterpret_cast<void*>(ms), 0, nullptr);
  if (watchdog) CloseHandle(watchdog);
  return RUN_ALL_TESTS();
}
