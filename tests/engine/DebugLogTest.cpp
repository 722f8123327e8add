/*
 * Checks that InitDebugLog deletes a debug.log left beside the executable and reports that path,
 * and that DoneDebugLog then clears the reported path.
 */
#include "engine/DebugLog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/FileUtils.h"

namespace kw {
namespace {

TEST(DebugLog, DeletesALeftoverFileBesideTheProgram) {
  const std::string path = ExtractFilePath(ApplicationExeName()) + "debug.log";
  std::ofstream(path) << "left from an earlier run";
  ASSERT_TRUE(FileExists(path));

  InitDebugLog();
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(DebugLogPath(), path);

  DoneDebugLog();
  EXPECT_EQ(DebugLogPath(), "");
}

}  // namespace
}  // namespace kw
