/*
 * Keeps one process-wide engine error code in an atomic. SetEngineError stores a code and returns
 * it, so a caller can record and return a failure in one statement. TakeEngineError reads and
 * clears the code together, and the name table and IsFatalError interpret a code.
 */
#include "engine/UndeleteErr.h"

#include <array>

namespace kw {

std::atomic<int32_t> LastEngineError{ERR_NO_ERROR};

namespace {

// Indexed by code; ERR_COULD_NOT_SEEK has no name text.
constexpr std::array<const char*, 15> ErrorNames = {
    "ERR_NO_ERROR",
    "ERR_COULD_NOT_ALLOCATE_MEMORY",
    "ERR_FREEMEM_FAILURE",
    "ERR_NOT_IMPLEMENTED",
    "ERR_COULD_NOT_OPEN_DISK",
    nullptr,
    "ERR_COULD_NOT_READ_DISK",
    "ERR_INVALID_HANDLE",
    "ERR_DISK_NOT_ACCESSIBLE",
    "ERR_ALREADY_SCANNING",
    "ERR_ACCESS_VIOLATION",
    "ERR_USER_ABORT",
    "ERR_INVALID_PARAMETER",
    "ERR_FILEIO_ERROR",
    "ERR_INITIALIZATION_ERROR",
};

}  // namespace

int32_t SetEngineError(int32_t code) {
  LastEngineError.store(code);
  return code;
}

// The exchange reads and resets in one atomic step, so two callers never both take the same code.
int32_t TakeEngineError() { return LastEngineError.exchange(ERR_NO_ERROR); }

void EngineErrorName(int32_t code, std::string& name) {
  // Negative and too-large codes leave `name` untouched; the null slot checked on the next line
  // does the same for ERR_COULD_NOT_SEEK.
  if (code < 0 || code >= static_cast<int32_t>(ErrorNames.size())) return;
  if (const char* text = ErrorNames[code]) name = text;
}

bool IsFatalError(int32_t code) {
  switch (code) {
    case ERR_NO_ERROR:
    case ERR_FREEMEM_FAILURE:
    case ERR_COULD_NOT_SEEK:
    case ERR_DISK_NOT_ACCESSIBLE:
    case ERR_USER_ABORT:
      return false;
    default:
      return true;
  }
}

}  // namespace kw
