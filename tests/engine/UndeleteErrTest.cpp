/*
 * Checks the engine's error helpers: EngineErrorName writes a name only for codes 0 to 14 other
 * than 5, IsFatalError sorts the codes, and Set/TakeEngineError hand a stored code out once.
 */
#include "engine/UndeleteErr.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(UndeleteErr, NamesEveryCodeButSeek) {
  const char* expected[] = {"ERR_NO_ERROR",          "ERR_COULD_NOT_ALLOCATE_MEMORY", "ERR_FREEMEM_FAILURE",
                            "ERR_NOT_IMPLEMENTED",   "ERR_COULD_NOT_OPEN_DISK",       nullptr,
                            "ERR_COULD_NOT_READ_DISK", "ERR_INVALID_HANDLE",          "ERR_DISK_NOT_ACCESSIBLE",
                            "ERR_ALREADY_SCANNING",  "ERR_ACCESS_VIOLATION",          "ERR_USER_ABORT",
                            "ERR_INVALID_PARAMETER", "ERR_FILEIO_ERROR",              "ERR_INITIALIZATION_ERROR"};
  // expected is indexed by code. Its nullptr at 5 means the name must stay "unchanged".
  for (int32_t code = 0; code < 15; ++code) {
    std::string name = "unchanged";
    EngineErrorName(code, name);
    EXPECT_EQ(name, expected[code] ? expected[code] : "unchanged") << code;
  }
  for (int32_t code : {-1, 15, 99}) {
    std::string name = "unchanged";
    EngineErrorName(code, name);
    EXPECT_EQ(name, "unchanged") << code;
  }
}

TEST(UndeleteErr, FatalIsEverythingButNoErrorFreeMemSeekAccessAndUserStop) {
  for (int32_t code = -1; code <= 100; ++code) {
    // Only codes 0, 2, 5, 8 and 11 are harmless: no error, free-memory failure, code 5, disk not
    // accessible and user abort. Every other code from -1 to 100 is fatal, unnamed ones included.
    const bool harmless = code == 0 || code == 2 || code == 5 || code == 8 || code == 11;
    EXPECT_EQ(IsFatalError(code), !harmless) << code;
  }
}

TEST(UndeleteErr, TakeReturnsTheCodeOnceThenNoError) {
  // SetEngineError returns the code it stores, and taking the code clears it.
  EXPECT_EQ(SetEngineError(ERR_COULD_NOT_READ_DISK), ERR_COULD_NOT_READ_DISK);
  EXPECT_EQ(TakeEngineError(), ERR_COULD_NOT_READ_DISK);
  EXPECT_EQ(TakeEngineError(), ERR_NO_ERROR);
}

}  // namespace
}  // namespace kw
