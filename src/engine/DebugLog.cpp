/*
 * Keeps the debug log path behind a mutex so it can be set, cleared and read from different
 * threads; DebugLogPath returns a copy, which is empty once cleared.
 */
#include "engine/DebugLog.h"

#include <mutex>

#include "base/FileUtils.h"

namespace kw {

namespace {
std::mutex PathLock;
std::string Path;
}  // namespace

void InitDebugLog() {
  std::string path = ExtractFilePath(ApplicationExeName()) + "debug.log";
  if (FileExists(path)) DeleteFile(path);
  std::lock_guard guard(PathLock);
  Path = std::move(path);
}

void DoneDebugLog() {
  std::lock_guard guard(PathLock);
  Path.clear();
}

std::string DebugLogPath() {
  std::lock_guard guard(PathLock);
  return Path;
}

}  // namespace kw
