// The real program, started as a user starts it: from a drive whose raw device opens it shows
// its window and ends with exit code 0 when closed; from a drive it cannot read raw, started as
// the elevated second start, it shows the administrator message and ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/Screenshot.h"

namespace {

const std::string kBuiltProgram = std::string(KW_BINARY_DIR) + "/kestrowin.exe";

struct Process {
  PROCESS_INFORMATION info{};
  explicit Process(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      info = {};
  }
  ~Process() {
    if (!info.hProcess) return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
  // The exit code once the process has ended, or -1 when it is still running after `ms`.
  long ExitCode(DWORD ms) {
    if (WaitForSingleObject(info.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    return static_cast<long>(code);
  }
};

struct Found {
  DWORD process;
  const char* caption;
  HWND window = nullptr;
};

BOOL CALLBACK FindWindowOf(HWND wnd, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(wnd, &process);
  char caption[128] = {};
  GetWindowTextA(wnd, caption, sizeof caption);
  if (process != found->process || !IsWindowVisible(wnd) || std::string(caption) != found->caption) return TRUE;
  found->window = wnd;
  return FALSE;
}

// The process's visible top-level window with that caption, waited for up to 20 s.
HWND WaitForWindow(const Process& process, const char* caption) {
  for (int i = 0; i < 400; ++i) {
    Found found{process.info.dwProcessId, caption};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&found));
    if (found.window) return found.window;
    Sleep(50);
  }
  return nullptr;
}

std::string DialogText(HWND dialog) {
  char text[256] = {};
  GetDlgItemTextA(dialog, 0xFFFF, text, sizeof text);
  return text;
}

TEST(Program, StartsOnADriveItReadsRawAndClosesCleanly) {
  // E: is a volume image: its raw device opens, and its folder takes the program.
  const std::string program = "E:\\kestrowin-e2e.exe";
  ASSERT_TRUE(CopyFileA(kBuiltProgram.c_str(), program.c_str(), FALSE)) << kBuiltProgram;
  {
    Process run("\"" + program + "\"");
    ASSERT_NE(run.info.hProcess, nullptr);
    HWND window = WaitForWindow(run, "Kestrowin 2.5 [FAT Only]");
    ASSERT_NE(window, nullptr) << "the main window shows";
    Sleep(300);
    kwtest::SaveScreenshot(window, "program-started");
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(20000), 0);
  }
  DeleteFileA(program.c_str());
}

TEST(Program, ShowsTheAdministratorMessageWhenTheSecondStartCannotReadRaw) {
  // The build folder is on a drive without a raw device.
  char full[MAX_PATH] = {};
  GetFullPathNameA(kBuiltProgram.c_str(), MAX_PATH, full, nullptr);
  HANDLE device = CreateFileA((std::string("\\\\.\\") + full[0] + ":").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device != INVALID_HANDLE_VALUE) {
    CloseHandle(device);
    GTEST_SKIP() << "the build folder's drive reads raw here";
  }
  Process run("\"" + std::string(full) + "\" -2nd");
  ASSERT_NE(run.info.hProcess, nullptr);
  HWND box = WaitForWindow(run, "Kestrowin 2.5");
  ASSERT_NE(box, nullptr) << "the administrator message shows";
  EXPECT_EQ(DialogText(box), "The program require Administrator's rights. Please run it as Administrator.");
  Sleep(300);  // the box paints its text after it shows
  kwtest::SaveScreenshot(box, "program-administrator-message");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(run.ExitCode(20000), 0);
}

}  // namespace
