/*
 * Splits Windows-style paths by scanning the text alone, and answers file and folder questions
 * through the sys layer. The path helpers share NameStart, so the path, name and extension results
 * agree on where the name part begins. ForceDirectories builds on ExcludeTrailingBackslash,
 * ExtractFilePath and DirectoryExists, recursing upward until it reaches a folder that exists.
 * FindFirst opens a sys::DirSearch and keeps it in the record's FindHandle; FindNext reads on from
 * it, skipping entries whose attributes hit ExcludeAttr, and FindClose, or a failing FindFirst,
 * drops the handle.
 */
#include "base/FileUtils.h"

#include "base/Exceptions.h"
#include "sys/File.h"
#include "sys/LastError.h"

namespace kw {

namespace {

constexpr std::string_view kDelimiters = "\\/:";

// Index just after the last folder delimiter (0 when there is none).
size_t NameStart(std::string_view fileName) {
  // In "C:\dir\a.txt" the last backslash is at 6, so the name starts at 7; in "C:a.txt" the colon
  // at 1 gives a start of 2.
  const size_t last = fileName.find_last_of(kDelimiters);
  return last == std::string_view::npos ? 0 : last + 1;
}

// Only slashes count here, not the colon, so IncludeTrailingBackslash turns "C:" into "C:\", and
// ExcludeTrailingBackslash leaves "C:" whole.
bool EndsWithDelimiter(std::string_view path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

}  // namespace

std::string ExtractFilePath(std::string_view fileName) { return std::string(fileName.substr(0, NameStart(fileName))); }

std::string ExtractFileName(std::string_view fileName) { return std::string(fileName.substr(NameStart(fileName))); }

std::string ExtractFileExt(std::string_view fileName) {
  const size_t start = NameStart(fileName);
  // A dot before the name start belongs to a folder. In "C:\d.x\file" the dot is at 4 and the name
  // starts at 7, so the result is empty.
  const size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos || dot < start ? std::string() : std::string(fileName.substr(dot));
}

std::string ExtractFileDrive(std::string_view fileName) {
  if (fileName.size() >= 2 && fileName[1] == ':') return std::string(fileName.substr(0, 2));
  // "\\server\share"
  if (fileName.size() >= 2 && fileName[0] == '\\' && fileName[1] == '\\') {
    // For "\\srv\share\dir" the backslash after the server is at 5 and the next one is at 11,
    // which gives "\\srv\share". With no backslash after the share, substr runs to the end.
    const size_t server = fileName.find('\\', 2);
    if (server == std::string_view::npos) return std::string(fileName);
    const size_t share = fileName.find('\\', server + 1);
    return std::string(fileName.substr(0, share));
  }
  return {};
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
  const size_t start = NameStart(fileName);
  size_t dot = fileName.rfind('.');
  // With no extension the new one is appended, so "a" with ".txt" becomes "a.txt".
  if (dot == std::string_view::npos || dot < start) dot = fileName.size();
  return std::string(fileName.substr(0, dot)) + std::string(extension);
}

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (!EndsWithDelimiter(path)) result += '\\';
  return result;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
  if (EndsWithDelimiter(path)) path.remove_suffix(1);
  return std::string(path);
}

bool FileExists(const std::string& fileName) {
  const std::uint32_t attributes = sys::FileAttrs(fileName);
  // kNoFileAttributes marks a failed lookup, so a missing path is neither a file nor a folder.
  return attributes != sys::kNoFileAttributes && (attributes & faDirectory) == 0;
}

bool DirectoryExists(const std::string& directory) {
  const std::uint32_t attributes = sys::FileAttrs(directory);
  return attributes != sys::kNoFileAttributes && (attributes & faDirectory) != 0;
}

bool DeleteFile(const std::string& fileName) { return sys::RemoveFile(fileName); }

bool CreateDir(const std::string& directory) { return sys::MakeDir(directory); }

bool ForceDirectories(const std::string& directory) {
  if (directory.empty()) throw EInOutError("Unable to create directory");
  const std::string path = ExcludeTrailingBackslash(directory);
  // Only slashes are stripped, so a bare "\" becomes empty here and counts as done.
  if (path.empty() || DirectoryExists(path)) return true;
  // A bare drive ("C:") or a root that does not exist cannot be made.
  const std::string parent = ExtractFilePath(path);
  // When ExtractFilePath returns the whole path, as it does for "C:", there is no shorter parent
  // to recurse into. Returning false here is what stops the recursion.
  if (parent.size() == path.size() || (path.size() == 2 && path[1] == ':')) return false;
  if (!parent.empty() && !ForceDirectories(parent)) return false;
  // A failed CreateDir still counts as success when the folder exists afterwards, for example when
  // it was created concurrently.
  return CreateDir(path) || DirectoryExists(path);
}

std::string ApplicationExeName() { return sys::ModulePath(); }

namespace {

// Hidden, system and folder entries show only when asked for; the rest always do.
bool Wanted(std::uint32_t entryAttributes, std::uint32_t excluded) { return (entryAttributes & excluded) == 0; }

void Fill(TSearchRec& rec, const sys::FindData& data) {
  rec.Name = data.Name;
  rec.Attr = data.Attributes;
  rec.Size = static_cast<std::int64_t>(data.Size);
  rec.LastWriteTime = data.LastWriteTime;
}

int FindMatching(TSearchRec& rec) {
  auto* search = static_cast<sys::DirSearch*>(rec.FindHandle.get());
  sys::FindData data;
  while (search->Next(data)) {
    if (!Wanted(data.Attributes, rec.ExcludeAttr)) continue;
    Fill(rec, data);
    return 0;
  }
  // When Next runs out, the result is whatever sys::LastError reports, and FindFirst and FindNext
  // pass that on.
  return static_cast<int>(sys::LastError());
}

}  // namespace

int FindFirst(const std::string& path, std::uint32_t attr, TSearchRec& rec) {
  // Only these four bits can be excluded. An attr of faAnyFile contains all of them, so
  // ExcludeAttr is 0; an attr of 0 excludes hidden, system, volume and folder entries.
  rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  auto search = std::make_shared<sys::DirSearch>();
  sys::FindData data;
  if (!search->First(path, data)) {
    rec.FindHandle.reset();
    return static_cast<int>(sys::LastError());
  }
  rec.FindHandle = search;
  // The first entry is filtered like the others. If it is unwanted, the search moves on; on
  // failure the handle is released, so the caller need not call FindClose.
  if (Wanted(data.Attributes, rec.ExcludeAttr)) {
    Fill(rec, data);
    return 0;
  }
  const int result = FindMatching(rec);
  if (result != 0) FindClose(rec);
  return result;
}

int FindNext(TSearchRec& rec) {
  // A closed or never-opened record reports an invalid-handle code instead of reading through an
  // empty FindHandle.
  if (!rec.FindHandle) return static_cast<int>(sys::kErrorInvalidHandle);
  return FindMatching(rec);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

}  // namespace kw
