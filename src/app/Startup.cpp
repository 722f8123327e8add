/*
 * Carries out the program's start and end. RunProgram starts the units in table order, then needs
 * CheckRawAccess to hold a read handle on the program's own drive before it builds the main window
 * and runs the message loop; afterwards it frees the window, the engine and the handle before
 * stopping the units in reverse. Every call the check makes to the system goes through one
 * TStartupSystem, built on first use and replaceable by tests. RunShowingFailures wraps a whole
 * run and turns an exception that escapes it into an error box and exit code 1.
 */
#include "app/Startup.h"

#include <shellapi.h>

#include <exception>
#include <new>

#include "base/FileUtils.h"
#include "engine/DebugLog.h"
#include "engine/UndeleteCore.h"
#include "gui/Application.h"
#include "gui/MessageText.h"
#include "skin/controls/acResourceGlyphs.h"
#include "skin/controls/acShellCtrls.h"
#include "app/IconList.h"
#include "app/skMainForm.h"

namespace kw {

namespace {

constexpr const char* kAdministratorMessage =
    "The program require Administrator's rights. Please run it as Administrator.";
constexpr const char* kProgramName = "Kestrowin 2.5";

// Held from a successful CheckRawAccess until ReleaseRawAccess; INVALID_HANDLE_VALUE whenever none
// is held.
HANDLE RawAccessHandle = INVALID_HANDLE_VALUE;

// Every byte up to and including the space counts as blank, tabs and control characters too; the
// cast keeps bytes above 127 from reading as negative and so as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The command line after the program's name (quoted or not) and the blanks that follow it.
std::string CommandLineTail() {
  const std::string line = GetCommandLineA();
  size_t i = 0;
  // A quoted program name ends at its closing quote, or at the end of the line when there is none.
  // For "\"C:\\A B\\k.exe\" -2nd x" the index lands after the quote, the first loop finds no name
  // left, the second skips the space, and the tail is "-2nd x".
  if (!line.empty() && line[0] == '"') {
    const size_t close = line.find('"', 1);
    i = close == std::string::npos ? line.size() : close + 1;
  }
  while (i < line.size() && !IsBlank(line[i])) ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return line.substr(i);
}

TStartupSystem RealStartupSystem() {
  TStartupSystem system;
  system.ProgramPath = [] { return ApplicationExeName(); };
  system.Arguments = [] { return CommandLineTail(); };
  system.OpenDevice = [](const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
  };
  system.RunElevated = [](const std::string& file, const std::string& parameters, const std::string& folder) {
    ShellExecuteA(nullptr, "runas", file.c_str(), parameters.c_str(), folder.c_str(), SW_SHOW);
  };
  system.ShowMessage = [](const std::string& text, const std::string& caption, UINT flags) {
    MessageBoxA(nullptr, FitMessageText(text).c_str(), caption.c_str(), flags);
  };
  return system;
}

TStartupSystem& CurrentSystem() {
  // Built on first use, so StartupSystem and CheckRawAccess share one object, and a member a test
  // replaces stays replaced until ResetStartupSystem.
  static TStartupSystem system = RealStartupSystem();
  return system;
}

// The order of the units: the engine's first, the skin's next, the icon cache last.
constexpr TUnitSteps kUnits[] = {
    {InitDebugLog, DoneDebugLog},
    {InitShellCtrls, DoneShellCtrls},
    {InitResourceGlyphs, DoneResourceGlyphs},
    {InitIconList, DoneIconList},
};

}  // namespace

TStartupSystem& StartupSystem() { return CurrentSystem(); }

void ResetStartupSystem() { CurrentSystem() = RealStartupSystem(); }

std::string FirstArgument(const std::string& arguments) {
  size_t i = 0;
  while (i < arguments.size() && IsBlank(arguments[i])) ++i;
  std::string first;
  bool quoted = false;
  // A quote flips quoting and is dropped, so blanks inside quotes stay in the argument: for "  \"a
  // b\"c d" the result is "a bc".
  for (; i < arguments.size() && (quoted || !IsBlank(arguments[i])); ++i) {
    if (arguments[i] == '"')
      quoted = !quoted;
    else
      first += arguments[i];
  }
  return first;
}

bool CheckRawAccess() {
  TStartupSystem& system = CurrentSystem();
  const std::string program = system.ProgramPath();
  // For a program at "C:\\Tools\\k.exe" the device opened is \\.\C:.
  const std::string device = std::string("\\\\.\\") + program.substr(0, 1) + ":";
  if (HANDLE handle = system.OpenDevice(device); handle != INVALID_HANDLE_VALUE) {
    // Any earlier handle is closed before the new one is kept, so a second successful check does
    // not leave the first open.
    ReleaseRawAccess();
    RawAccessHandle = handle;
    return true;
  }
  const std::string arguments = system.Arguments();
  // The elevated copy starts with the marker first, so when it too cannot open the drive it shows
  // the message rather than relaunching yet again.
  if (FirstArgument(arguments) != kSecondStartMarker) {
    std::string parameters = kSecondStartMarker;
    if (!arguments.empty()) parameters += " " + arguments;
    // This process still answers false, and RunProgram then only stops its units and ends.
    system.RunElevated(program, parameters, ExtractFilePath(program));
  } else {
    system.ShowMessage(kAdministratorMessage, kProgramName, MB_ICONWARNING);
  }
  return false;
}

void ReleaseRawAccess() {
  if (RawAccessHandle != INVALID_HANDLE_VALUE) CloseHandle(RawAccessHandle);
  RawAccessHandle = INVALID_HANDLE_VALUE;
}

void StartUnits(std::span<const TUnitSteps> units) {
  for (const TUnitSteps& unit : units) unit.Init();
}

void StopUnits(std::span<const TUnitSteps> units) {
  for (auto unit = units.rbegin(); unit != units.rend(); ++unit) unit->Done();
}

void StartUnits() { StartUnits(kUnits); }

void StopUnits() { StopUnits(kUnits); }

int RunProgram() {
  StartUnits();
  if (CheckRawAccess()) {
    Application->Initialize();
    frmMainFormSk = Application->CreateForm<TfrmMainFormSk>();
    Application->Run();
    Application->SetTitle(kProgramTitle);
    // The window goes (and with it the engine) while every unit still stands.
    FreeAndNil(frmMainFormSk);
    FreeEngine();
    ReleaseRawAccess();
  }
  StopUnits();
  return 0;
}

// std::bad_alloc gets its own text, other standard exceptions show what(), anything else a fixed
// text; the box goes through CurrentSystem's ShowMessage, so a test can catch it.
int RunShowingFailures(const std::function<int()>& run) {
  std::string reason;
  try {
    return run();
  } catch (const std::bad_alloc&) {
    reason = "There is not enough memory.";
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "An unknown error occurred.";
  }
  CurrentSystem().ShowMessage(std::string(kProgramName) + " has to close because of an error:\n\n" + reason,
                              kProgramName, MB_ICONERROR);
  return 1;
}

}  // namespace kw
