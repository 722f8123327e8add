// The program's start and end: the units' start-up steps in their fixed order (and their
// shut-down steps in reverse), the raw-access check that relaunches the program elevated once
// when it cannot read its own drive raw, the main window and the message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string>

namespace kw {

// The window's caption, and the application's title once the message loop has ended.
inline constexpr const char* kProgramTitle = "Kestrowin 2.5 [FAT Only]";
// The argument that marks the elevated second start.
inline constexpr const char* kSecondStartMarker = "-2nd";

// What the raw-access check asks of the system. The program uses the real calls; tests answer
// in their place (there is no elevation prompt to answer under Wine).
struct TStartupSystem {
  // The program's own file path (ParamStr(0)).
  std::function<std::string()> ProgramPath;
  // The command line after the program's name, as it was typed.
  std::function<std::string()> Arguments;
  // Opens a device for reading, sharing reads and writes; INVALID_HANDLE_VALUE on failure.
  std::function<HANDLE(const std::string& Path)> OpenDevice;
  // Starts a program through the shell's "runas" verb (an elevation prompt on Windows).
  std::function<void(const std::string& File, const std::string& Parameters, const std::string& Folder)> RunElevated;
  // A message box without owner.
  std::function<void(const std::string& Text, const std::string& Caption, UINT Flags)> ShowMessage;
};

// The system calls in use; tests replace members and put the real ones back with
// ResetStartupSystem.
TStartupSystem& StartupSystem();
void ResetStartupSystem();

// The first argument of a command-line tail ("" when there is none), with quotes removed.
std::string FirstArgument(const std::string& arguments);

// Opens "\\.\" + the first character of the program's path + ":" for reading. True when it
// opened; the handle stays open until ReleaseRawAccess. When it does not open: without the
// marker as first argument, the program is started again elevated with the marker followed by
// the original arguments; with the marker, the administrator message is shown. False then.
bool CheckRawAccess();
// Closes the handle CheckRawAccess kept open.
void ReleaseRawAccess();

// A unit's start-up step and its shut-down step.
struct TUnitSteps {
  void (*Init)();
  void (*Done)();
};
// Runs the units' start-up steps in table order; StopUnits their shut-down steps in reverse.
void StartUnits(std::span<const TUnitSteps> units);
void StopUnits(std::span<const TUnitSteps> units);

// The program's units (the engine's first, the icon cache's last), started and stopped so.
void StartUnits();
void StopUnits();

// The whole run of the program: the units, the check, the main window and its message loop,
// then the ordered shut-down. The process's exit code.
int RunProgram();

// Runs `run` and answers its exit code. An exception that reaches this far would end the
// program without a word: it is shown in an error box, and the exit code is 1.
int RunShowingFailures(const std::function<int()>& run);

}  // namespace kw
