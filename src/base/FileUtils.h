// Paths, files and folders. Paths are Windows paths; "\", "/" and the drive colon all end a
// folder part. On POSIX, "\" is read as "/" when the file system is asked.
//
// DeleteFile is a macro (DeleteFileA) once <windows.h> is included: this header undefines it, and
// kw::DeleteFileA forwards to kw::DeleteFile, so kw::DeleteFile works whichever header comes
// first. Win32 code that wants the API calls ::DeleteFileA by its explicit name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/DateTime.h"

#ifdef DeleteFile
#undef DeleteFile
#endif

namespace kw {

// File attribute bits (the values of the Win32 attributes they stand for).
inline constexpr std::uint32_t faReadOnly = 0x01;
inline constexpr std::uint32_t faHidden = 0x02;
inline constexpr std::uint32_t faSysFile = 0x04;
inline constexpr std::uint32_t faVolumeID = 0x08;
inline constexpr std::uint32_t faDirectory = 0x10;
inline constexpr std::uint32_t faArchive = 0x20;
inline constexpr std::uint32_t faNormal = 0x80;
inline constexpr std::uint32_t faAnyFile = 0x3F;

// "C:\dir\a.txt" -> "C:\dir\"; "a.txt" -> "".
std::string ExtractFilePath(std::string_view fileName);
// "C:\dir\a.txt" -> "a.txt".
std::string ExtractFileName(std::string_view fileName);
// "C:\dir\a.tar.gz" -> ".gz"; "C:\d.x\file" -> "".
std::string ExtractFileExt(std::string_view fileName);
// "C:\dir\a.txt" -> "C:".
std::string ExtractFileDrive(std::string_view fileName);
// Replaces (or adds, or with "" removes) the extension of the name part.
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
// Adds a "\" unless the path already ends in one.
std::string IncludeTrailingBackslash(std::string_view path);
std::string ExcludeTrailingBackslash(std::string_view path);

bool FileExists(const std::string& fileName);       // an existing file, not a folder
bool DirectoryExists(const std::string& directory);  // an existing folder
bool DeleteFile(const std::string& fileName);
inline bool DeleteFileA(const std::string& fileName) { return DeleteFile(fileName); }
bool CreateDir(const std::string& directory);
// Creates the folder and every missing folder above it. Raises EInOutError for an empty path;
// false when a folder cannot be created.
bool ForceDirectories(const std::string& directory);

// The program's executable path (ParamStr(0)).
std::string ApplicationExeName();

// One entry of a FindFirst/FindNext listing.
struct TSearchRec {
  std::string Name;
  std::uint32_t Attr = 0;
  std::int64_t Size = 0;
  TFileTime LastWriteTime = 0;
  std::uint32_t ExcludeAttr = 0;
  std::shared_ptr<void> FindHandle;  // the open listing; FindClose releases it
};

// Lists the entries of path (a folder and a wildcard pattern, "C:\dir\*.*") whose attributes
// fit attr: hidden, system and folder entries are listed only when attr asks for them.
// 0 when an entry was found, else the OS error code (the listing is then closed).
int FindFirst(const std::string& path, std::uint32_t attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

}  // namespace kw
