/*
 * Keeps a per-thread error code in the Win32 numbering and translates POSIX errno values into it.
 * Each thread sees only the code it set itself, because the store is thread_local. FailWithErrno
 * and FailForPath are the usual exits of a failing call: they translate errno, store the result
 * and return false, so a caller can write return FailWithErrno(). SysErrorMessage has fixed text
 * for every code the translation can produce, plus a few more.
 */
#include "sys/LastError.h"

#include "sys/posix/Posix.h"

#include <sys/stat.h>

namespace kw::sys {

namespace {
// Starts at kErrorSuccess in every new thread.
thread_local std::uint32_t lastError = kErrorSuccess;
}

std::uint32_t LastError() { return lastError; }
void SetLastError(std::uint32_t code) { lastError = code; }

// A code missing from the table falls to the default and comes back as its number, so an unlisted
// code N gives "System error N".
std::string SysErrorMessage(std::uint32_t code) {
  switch (code) {
    case kErrorSuccess: return "The operation completed successfully";
    case kErrorFileNotFound: return "The system cannot find the file specified";
    case kErrorPathNotFound: return "The system cannot find the path specified";
    case kErrorTooManyOpenFiles: return "The system cannot open the file";
    case kErrorAccessDenied: return "Access is denied";
    case kErrorInvalidHandle: return "The handle is invalid";
    case kErrorNotEnoughMemory: return "Not enough memory resources are available to process this command";
    case kErrorInvalidDrive: return "The system cannot find the drive specified";
    case kErrorNoMoreFiles: return "There are no more files";
    case kErrorNotReady: return "The device is not ready";
    case kErrorSeek: return "The drive cannot locate a specific area or track on the disk";
    case kErrorReadFault: return "The system cannot read from the specified device";
    case kErrorSharingViolation: return "The process cannot access the file because it is being used by another process";
    case kErrorHandleEof: return "Reached the end of the file";
    case kErrorNotSupported: return "The request is not supported";
    case kErrorFileExists: return "The file exists";
    case kErrorInvalidParameter: return "The parameter is incorrect";
    case kErrorDiskFull: return "There is not enough space on the disk";
    case kErrorInvalidName: return "The filename, directory name, or volume label syntax is incorrect";
    case kErrorNegativeSeek: return "An attempt was made to move the file pointer before the beginning of the file";
    case kErrorDirNotEmpty: return "The directory is not empty";
    case kErrorAlreadyExists: return "Cannot create a file when that file already exists";
    default: return "System error " + std::to_string(code);
  }
}

// Several errno values share one code, and EISDIR counts as access denied. Any errno not listed
// also becomes kErrorAccessDenied, so the result is always one of the codes named here.
std::uint32_t ErrorFromErrno(int error) {
  switch (error) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrorAccessDenied;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EEXIST: return kErrorAlreadyExists;
    case EINVAL: return kErrorInvalidParameter;
    case ENOSPC: return kErrorDiskFull;
    case ENAMETOOLONG: return kErrorInvalidName;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case EBUSY: return kErrorSharingViolation;
    case EIO: return kErrorReadFault;
    default: return kErrorAccessDenied;
  }
}

bool FailWithErrno() {
  SetLastError(ErrorFromErrno(errno));
  return false;
}

bool FailForPath(const std::string& path) {
  // errno is saved first, because NativePath and stat below may overwrite it.
  const int error = errno;
  // Only ENOENT needs the parent checked, since errno does not say which part of the path is
  // missing.
  if (error == ENOENT) {
    const std::string native = NativePath(path);
    const size_t slash = native.find_last_of('/');
    struct stat st;
    // No slash means a name in the current folder, and slash 0 means a child of the root; both
    // parents count as present. Otherwise the text before the last slash must stat as a directory.
    // For example, a\b\c.txt checks a/b: a folder there gives kErrorFileNotFound, while a missing
    // entry or a plain file gives kErrorPathNotFound.
    const bool folderThere = slash == std::string::npos || slash == 0 ||
                             (::stat(native.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    SetLastError(folderThere ? kErrorFileNotFound : kErrorPathNotFound);
    return false;
  }
  SetLastError(ErrorFromErrno(error));
  return false;
}

}  // namespace kw::sys
