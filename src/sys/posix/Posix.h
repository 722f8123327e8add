// Helpers shared by the POSIX side of the seam.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

namespace kw::sys {

// File times count 100 ns ticks from 1601; Unix times count seconds from 1970.
inline constexpr std::int64_t kTicksPerSecond = 10000000;
inline constexpr std::int64_t kEpochDifference = 11644473600;  // seconds from 1601 to 1970

// The Win32 error code closest to an errno value.
std::uint32_t ErrorFromErrno(int error);
// Sets LastError() from errno and returns false.
bool FailWithErrno();
// The same for a call on path: a missing folder on the way is kErrorPathNotFound, as Windows
// reports it, and only a missing last part is kErrorFileNotFound.
bool FailForPath(const std::string& path);

// A Windows path as the POSIX file system reads it: "\" becomes "/".
std::string NativePath(const std::string& path);

// The image file a volume device path ("\\.\E:") maps to; "" when path is no such device
// or its letter is not mapped.
std::string DeviceImagePath(const std::string& path);

}  // namespace kw::sys
