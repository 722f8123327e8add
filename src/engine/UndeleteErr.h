// Engine error codes: every engine operation reports failure through one process-wide code.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace kw {

enum : int32_t {
  ERR_NO_ERROR = 0,
  ERR_COULD_NOT_ALLOCATE_MEMORY = 1,
  ERR_FREEMEM_FAILURE = 2,
  ERR_NOT_IMPLEMENTED = 3,
  ERR_COULD_NOT_OPEN_DISK = 4,
  ERR_COULD_NOT_SEEK = 5,
  ERR_COULD_NOT_READ_DISK = 6,
  ERR_INVALID_HANDLE = 7,
  ERR_DISK_NOT_ACCESSIBLE = 8,
  ERR_ALREADY_SCANNING = 9,
  ERR_ACCESS_VIOLATION = 10,
  ERR_USER_ABORT = 11,
  ERR_INVALID_PARAMETER = 12,
  ERR_FILEIO_ERROR = 13,
  ERR_INITIALIZATION_ERROR = 14,
};

// The last code set by any thread; a code set by one thread can be taken by another.
extern std::atomic<int32_t> LastEngineError;

// Stores `code` as the last error and returns it.
int32_t SetEngineError(int32_t code);
// Returns the last error and resets it to ERR_NO_ERROR.
int32_t TakeEngineError();
// Assigns the code's name text; leaves `name` as it was for ERR_COULD_NOT_SEEK and unknown codes.
void EngineErrorName(int32_t code, std::string& name);
// Whether the code means the operation failed (a user stop, a seek result or an
// inaccessible drive does not).
bool IsFatalError(int32_t code);

}  // namespace kw
