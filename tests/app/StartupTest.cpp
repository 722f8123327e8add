// The start-up decision, answered through the start-up seams: whether the program runs, relaunches
// itself elevated (and how), or shows the administrator message; and the units' start and end.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/IconList.h"
#include "app/Startup.h"
#include "base/Exceptions.h"
#include "base/FileUtils.h"
#include "engine/DebugLog.h"

namespace {

// What the fake system was asked.
struct Asked {
  // Each vector gets one entry per call, in call order, so a test checks both what was asked and
  // how often.
  std::vector<std::string> opened;
  std::vector<std::string> launches;  // file | parameters | folder
  std::vector<std::string> messages;  // text | caption | flags
};

class StartupCheck : public ::testing::Test {
 protected:
  // Releases any device a check kept and resets the startup seams that Check and the tests
  // replace, including lambdas that capture this fixture.
  void TearDown() override {
    kw::ReleaseRawAccess();
    kw::ResetStartupSystem();
  }

  // Answers the check's calls: the device opens or not; the program sits at `path` and was
  // started with `arguments`.
  bool Check(const std::string& path, const std::string& arguments, bool deviceOpens) {
    // Replaces ProgramPath, Arguments, OpenDevice, RunElevated and ShowMessage with fakes that
    // record into asked. It then runs CheckRawAccess, whose result says whether the program goes
    // on running.
    kw::TStartupSystem& system = kw::StartupSystem();
    system.ProgramPath = [path] { return path; };
    system.Arguments = [arguments] { return arguments; };
    system.OpenDevice = [this, deviceOpens](const std::string& device) {
      asked.opened.push_back(device);
      // A real handle, so the check can keep it and close it.
      return deviceOpens ? CreateEventA(nullptr, FALSE, FALSE, nullptr) : INVALID_HANDLE_VALUE;
    };
    system.RunElevated = [this](const std::string& file, const std::string& parameters, const std::string& folder) {
      asked.launches.push_back(file + "|" + parameters + "|" + folder);
    };
    system.ShowMessage = [this](const std::string& text, const std::string& caption, UINT flags) {
      asked.messages.push_back(text + "|" + caption + "|" + std::to_string(flags));
    };
    return kw::CheckRawAccess();
  }

  Asked asked;
};

constexpr const char* kProgram = "C:\\Kestrowin\\kestrowin.exe";
// A recorded message: text, caption and flags joined by |, in the form the ShowMessage fake
// builds.
const std::string kMessage =
    "The program require Administrator's rights. Please run it as Administrator.|Kestrowin 2.5|48";

TEST_F(StartupCheck, RunsRelaunchesOrShowsTheAdministratorMessage) {
  struct Case {
    const char* path;
    const char* arguments;
    bool deviceOpens;
    bool runs;
    const char* device;
    std::string launch;  // "" for none
    bool message;
  };
  // When the device opens, the program runs. When it does not and the first argument is not
  // exactly -2nd, the program relaunches with -2nd put in front of the arguments and with the
  // folder keeping its trailing backslash: /x "a b" becomes -2nd /x "a b". Otherwise the message
  // shows.
  const Case cases[] = {
      {kProgram, "", true, true, "\\\\.\\C:", "", false},
      {kProgram, "-2nd", true, true, "\\\\.\\C:", "", false},
      {kProgram, "", false, false, "\\\\.\\C:", "C:\\Kestrowin\\kestrowin.exe|-2nd|C:\\Kestrowin\\", false},
      {kProgram, "-2nd", false, false, "\\\\.\\C:", "", true},
      // Only the exact marker counts: anything else relaunches, passing the arguments on.
      {kProgram, "-2ND", false, false, "\\\\.\\C:", "C:\\Kestrowin\\kestrowin.exe|-2nd -2ND|C:\\Kestrowin\\", false},
      {kProgram, "/x \"a b\"", false, false, "\\\\.\\C:",
       "C:\\Kestrowin\\kestrowin.exe|-2nd /x \"a b\"|C:\\Kestrowin\\", false},
      {kProgram, "\"-2nd\" more", false, false, "\\\\.\\C:", "", true},
      // From a network path the device name has no drive letter and never opens.
      {"\\\\server\\tools\\kestrowin.exe", "", false, false, "\\\\.\\\\:",
       "\\\\server\\tools\\kestrowin.exe|-2nd|\\\\server\\tools\\", false},
      {"\\\\server\\tools\\kestrowin.exe", "-2nd", false, false, "\\\\.\\\\:", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " [" + c.arguments + "] opens=" + std::to_string(c.deviceOpens));
    // asked is cleared each round, so each case's checks see only its own calls.
    asked = {};
    EXPECT_EQ(Check(c.path, c.arguments, c.deviceOpens), c.runs);
    EXPECT_EQ(asked.opened, std::vector<std::string>{c.device});
    EXPECT_EQ(asked.launches, c.launch.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.launch});
    EXPECT_EQ(asked.messages, c.message ? std::vector<std::string>{kMessage} : std::vector<std::string>{});
    // Each round releases its device, so a device kept by a running case is closed before the next
    // case.
    kw::ReleaseRawAccess();
  }
}

TEST_F(StartupCheck, KeepsTheDeviceOpenUntilReleased) {
  HANDLE kept = nullptr;
  kw::StartupSystem().OpenDevice = [&kept](const std::string&) {
    kept = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return kept;
  };
  kw::StartupSystem().ProgramPath = [] { return std::string(kProgram); };
  ASSERT_TRUE(kw::CheckRawAccess());
  DWORD flags = 0;
  // GetHandleInformation succeeds only on an open handle, so it shows whether the check still
  // holds the device.
  EXPECT_TRUE(GetHandleInformation(kept, &flags)) << "open while the program runs";
  kw::ReleaseRawAccess();
  EXPECT_FALSE(GetHandleInformation(kept, &flags)) << "closed at shut-down";
}

// The real device of the program's drive, here a readable volume of the test session: opened
// for reading only.
TEST_F(StartupCheck, OpensTheProgramsOwnDriveForReading) {
  // 'E' - 'A' is 4, the bit of drive E: in the GetLogicalDrives mask.
  ASSERT_TRUE(GetLogicalDrives() & (1u << ('E' - 'A'))) << "runs in the test session with its volumes";
  kw::StartupSystem().ProgramPath = [] { return std::string("E:\\kestrowin.exe"); };
  std::string device;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // The real OpenDevice is wrapped, so the test sees the path it gets and also keeps the real
  // handle.
  auto real = kw::StartupSystem().OpenDevice;
  kw::StartupSystem().OpenDevice = [&](const std::string& path) {
    device = path;
    return handle = real(path);
  };
  // No-op fakes keep a failed open from relaunching or showing a box during the test.
  kw::StartupSystem().RunElevated = [](const std::string&, const std::string&, const std::string&) {};
  kw::StartupSystem().ShowMessage = [](const std::string&, const std::string&, UINT) {};
  ASSERT_TRUE(kw::CheckRawAccess());
  EXPECT_EQ(device, "\\\\.\\E:");
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  char boot[512] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(handle, boot, sizeof boot, &got, nullptr) && got == sizeof boot) << "the volume reads";
  char byte = 0;
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(handle, &byte, 1, &written, nullptr)) << "no write access to the volume";
}

TEST_F(StartupCheck, AFailureThatReachesTheEntryIsShownInAnErrorBox) {
  std::vector<std::string> shown;
  kw::StartupSystem().ShowMessage = [&shown](const std::string& text, const std::string& caption, UINT flags) {
    shown.push_back(text + "|" + caption + "|" + std::to_string(flags));
  };
  const std::string box = "Kestrowin 2.5 has to close because of an error:\n\n";
  const std::string tail = "|Kestrowin 2.5|" + std::to_string(MB_ICONERROR);
  struct Case {
    std::function<int()> run;
    int exitCode;
    std::string shown;  // "" for no box
  };
  // A run that returns gives back its own code with no box. A throw gives 1 and one error box.
  // std::bad_alloc, a kw exception's message and any other thrown value each have their own text
  // after the shared heading.
  const Case cases[] = {
      {[] { return 0; }, 0, ""},
      {[] { return 3; }, 3, ""},
      {[]() -> int { throw std::bad_alloc(); }, 1, box + "There is not enough memory." + tail},
      {[]() -> int { throw kw::EConvertError("'x' is not a valid integer value"); }, 1,
       box + "'x' is not a valid integer value" + tail},
      {[]() -> int { throw 42; }, 1, box + "An unknown error occurred." + tail},
  };
  for (const Case& c : cases) {
    shown.clear();
    EXPECT_EQ(kw::RunShowingFailures(c.run), c.exitCode);
    EXPECT_EQ(shown, c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
  }
}

TEST(FirstArgument, TakesTheFirstWordWithoutQuotes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"-2nd", "-2nd"}, {"  -2nd  x", "-2nd"}, {"\"-2nd\"", "-2nd"}, {"\"a b\" c", "a b"}, {"-2nd\tx", "-2nd"},
  };
  // Leading blanks are skipped, the word ends at a space or tab, and double quotes group and are
  // dropped: "a b" c gives a b.
  for (auto [arguments, first] : cases) EXPECT_EQ(kw::FirstArgument(arguments), first) << arguments;
}

// The lambdas below capture nothing and record into this file-level log.
std::vector<std::string> unitSteps;

TEST(Units, StartInOrderAndStopInReverse) {
  const kw::TUnitSteps units[] = {
      {[] { unitSteps.push_back("start engine"); }, [] { unitSteps.push_back("stop engine"); }},
      {[] { unitSteps.push_back("start skin"); }, [] { unitSteps.push_back("stop skin"); }},
      {[] { unitSteps.push_back("start icons"); }, [] { unitSteps.push_back("stop icons"); }},
  };
  kw::StartUnits(units);
  kw::StopUnits(units);
  EXPECT_EQ(unitSteps, (std::vector<std::string>{"start engine", "start skin", "start icons", "stop icons",
                                                 "stop skin", "stop engine"}));
}

TEST(Units, TheProgramsUnitsSetUpAndClearTheirState) {
  const std::string leftover = kw::ExtractFilePath(kw::ApplicationExeName()) + "debug.log";
  // The log file is written first, so its deletion by StartUnits can be observed.
  std::ofstream(leftover) << "from an earlier run";
  // Without arguments, StartUnits and StopUnits run the program's own units, which set the debug
  // log path and Shell32Path and then empty both.
  kw::StartUnits();
  EXPECT_FALSE(kw::FileExists(leftover)) << "the debug log of an earlier run is deleted";
  EXPECT_EQ(kw::DebugLogPath(), leftover);
  EXPECT_NE(kw::Shell32Path.find("shell32.dll"), std::string::npos);
  kw::StopUnits();
  EXPECT_EQ(kw::DebugLogPath(), "");
  EXPECT_EQ(kw::Shell32Path, "");
}

}  // namespace
