// Records passed between the engine and the window: found entries, filters and column kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"

namespace kw {

class TScanner;  // the per-volume scanner that found an entry (UndeleteClasses)
class TStrings;  // a scan request's roots (base/StringList)

// One found file or folder. The master list owns the block; it does not move until removed.
// The fields are laid out widest first: a list holds a million of them.
struct TFileInfo {
  std::string Name;           // a volume's root entry: the drive letter and ":"
  int64_t Size = 0;           // a FAT root entry: the volume's total size
  TFileTime CreationTime = 0;   // UTC
  TFileTime LastWriteTime = 0;  // UTC
  TFileInfo* Parent = nullptr;
  TScanner* Scanner = nullptr;
  uint32_t Attributes = 0;    // file attribute bits as stored on the volume
  int16_t Condition = 0;      // expected condition, percent (0..100)
  bool IsFolder = false;
  uint8_t Tick = 0;           // the window's tick flag; the engine never reads it
};
using PFileInfo = TFileInfo*;

// The value an entry add returns when it failed.
inline const PFileInfo ENTRY_ADD_FAILED = reinterpret_cast<PFileInfo>(static_cast<intptr_t>(-1));

// The name masks of a filter. A filter counts as changed whenever masks are assigned, even the
// same text again; copying a filter record keeps them the same.
class TFilterMasks {
 public:
  TFilterMasks() = default;
  TFilterMasks(std::string text) { Assign(std::move(text)); }
  TFilterMasks& operator=(std::string text) {
    Assign(std::move(text));
    return *this;
  }
  const std::string& Text() const { return text_; }
  operator const std::string&() const { return text_; }
  bool SameAssignment(const TFilterMasks& other) const { return generation_ == other.generation_; }

 private:
  void Assign(std::string text);
  std::string text_;
  uint64_t generation_ = 0;  // 0 until masks are first assigned
};

// Filter flag bits.
enum : uint32_t {
  FILTER_NAME = 1,
  FILTER_DATE = 2,
  FILTER_SIZE = 4,
  FILTER_ATTRIBUTES = 8,
  FILTER_CONDITION = 16,
  FILTER_FOLDER = 32,
  FILTER_SIZE_EQUAL = 64,
  FILTER_SIZE_ABOVE = 128,
  FILTER_SIZE_BELOW = 256,
  FILTER_SIZE_BETWEEN = 512,
  FILTER_SIZE_NOT = 1024,
  FILTER_DATE_BETWEEN = 2048,
  FILTER_DATE_BEFORE = 4096,
  FILTER_DATE_AFTER = 8192,
};

// A filter over found entries: the list filter's and (read differently) the scan filter's.
struct TFileFilter {
  TFilterMasks Masks;     // name patterns separated by ";"
  int64_t SizeFrom = 0;
  int64_t SizeTo = 0;
  TDateTime DateFrom = 0;  // local time
  TDateTime DateTo = 0;
  uint32_t Attributes = 0;
  int32_t MinCondition = 0;
  uint32_t Flags = 0;
  PFileInfo Folder = nullptr;

  bool operator==(const TFileFilter& other) const;
};

// A scan request: the scan filter and the roots to scan (drive roots "c:\" and folders
// "c:\docs\"). Without a folder list the request is refused.
struct TScanMask {
  TFileFilter Filter;
  TStrings* Folders = nullptr;  // not owned
};

// Column kinds of the found-files list.
enum TCdfItem : uint8_t {
  dffFileName = 0,
  dffFileSize = 1,
  dffFileType = 2,
  dffCondition = 3,
  dffCreationTime = 4,
  dffLastWriteTime = 5,
  dffFilePath = 6,
};
// One column kind per list column, in column order.
using TCustiomDataFormat = std::vector<TCdfItem>;

}  // namespace kw
