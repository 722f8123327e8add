/*
 * Keeps one small icon per file type for an image list. GetIconIndex turns a name into a key,
 * hashes it, and binary-searches records_, which is sorted by hash over its first count_ entries.
 * On a miss, AddIcon finds an icon through the registry (LookupIcon, then IconFromSpec, then
 * ExtractSmallIcon), gives it to the image list and re-sorts. Fallbacks read Shell32Path, so
 * InitIconList must run before any look-up.
 */
#include "app/IconList.h"

#include <shellapi.h>

#include <algorithm>
#include <climits>

#include "base/TextUtils.h"
#include "gui/Icon.h"
#include "gui/ImgList.h"
#include "sys/Registry.h"

namespace kw {

std::string Shell32Path;

void InitIconList() {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  // GetSystemDirectoryA returns 0 on failure, and a length at or above the buffer size when the
  // buffer is too small. In both cases the folder is dropped and only "\shell32.dll" remains.
  Shell32Path = std::string(folder, length < sizeof folder ? length : 0) + "\\shell32.dll";
}

void DoneIconList() { Shell32Path.clear(); }

namespace {

constexpr std::string_view kFolderKey = "**FOLDER";
constexpr std::string_view kNoExtensionKey = "**NONE";

// The value of an environment variable, "" when it is missing or longer than a path.
std::string EnvironmentValue(const std::string& name) {
  char value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
  // A missing variable gives 0. One that does not fit gives its needed size, which is at least
  // sizeof value, so both cases end as "".
  return length < sizeof value ? std::string(value, length) : std::string();
}

}  // namespace

std::string IconKey(std::string_view fileName) {
  // "**folder" in any case becomes the one canonical key, so all spellings hash alike.
  if (SameText(fileName, kFolderKey)) return std::string(kFolderKey);
  const size_t dot = fileName.rfind('.');
  std::string key(dot == std::string_view::npos ? kNoExtensionKey : fileName.substr(dot));
  // For example, "a.txt" gives ".txt", 4 characters, which becomes ".txt.txt.txt". A key such as
  // ".document", 9 characters, stays as it is.
  if (key.size() < 9) key = key + key + key;
  return key;
}

std::int64_t IconKeyHash(std::string_view key) {
  std::uint64_t hash = key.size();
  for (size_t i = 0; i < key.size(); ++i) {
    // The hash is each byte times its 1-based position. For ".a" that is 2 + 46×1 + 97×2 = 242.
    // Each product is read as signed 32-bit and sign-extended before it is added. The unsigned sum
    // wraps.
    const std::uint32_t product = static_cast<std::uint32_t>(static_cast<unsigned char>(key[i])) *
                                  static_cast<std::uint32_t>(i + 1);
    hash += static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(product)));
  }
  // This folds the higher bits into the low ones. For 242 both shifts are 0, so the hash stays
  // 242.
  hash ^= (hash >> 10) ^ (hash >> 20);
  return static_cast<std::int64_t>(hash);
}

TFileIcons::TFileIcons(TCustomImageList* imageList) : image_list_(imageList) {}

TFileIcons::~TFileIcons() {
  // Only the first count_ slots hold icons; slots added by resize stay empty.
  for (int i = 0; i < count_; ++i)
    if (records_[i].Icon) DestroyIcon(records_[i].Icon);
}

int TFileIcons::GetIconIndex(std::string_view fileName) {
  const std::string key = IconKey(fileName);
  const int found = FindHash(IconKeyHash(key));
  // Keys are not compared: two keys of one hash share an icon.
  return found >= 0 ? records_[found].ImageIndex : AddIcon(key);
}

int TFileIcons::FindHash(std::int64_t hash) const {
  int low = 0, high = count_ - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    if (records_[middle].Hash == hash) return middle;
    if (records_[middle].Hash < hash)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return -1;
}

int TFileIcons::AddIcon(const std::string& key) {
  // When every slot is used, capacity grows 0, 1, 3, 7, ...
  if (static_cast<int>(records_.size()) <= count_) records_.resize(2 * count_ + 1);
  TIconRecord& record = records_[count_];
  record.Icon = LookupIcon(key);
  record.Hash = IconKeyHash(key);
  TIcon icon;
  icon.SetHandle(record.Icon);
  // Without an image list the type's index is -1. The record still keeps the handle, which the
  // destructor destroys.
  record.ImageIndex = image_list_ ? image_list_->AddIcon(&icon) : -1;
  icon.ReleaseHandle();
  // The index is read before sorting, because the sort moves other records into the slot `record`
  // refers to.
  const int imageIndex = record.ImageIndex;
  // The range is inclusive, so it covers the count_ sorted records plus the new one at slot
  // count_. count_ is raised only afterwards.
  SortRecords(0, count_);
  ++count_;
  return imageIndex;
}

HICON TFileIcons::LookupIcon(const std::string& key) {
  HICON icon = nullptr;
  if (key == kFolderKey) {
    const std::string spec = sys::ClassesRootDefault("Folder\\DefaultIcon");
    if (!spec.empty()) icon = IconFromSpec(spec);
  } else if (const size_t dot = key.rfind('.'); dot != std::string::npos) {
    // A tripled key such as ".txt.txt.txt" still ends with its extension, so rfind recovers
    // ".txt". A "**NONE" key has no dot and falls through to the fallback.
    const std::string type = sys::ClassesRootDefault(key.substr(dot));
    // Types of class "exefile" take shell32's icon 2 instead of a DefaultIcon look-up.
    if (SameText(type, "exefile")) {
      icon = ExtractSmallIcon(Shell32Path, 2);
    } else if (!type.empty()) {
      const std::string spec = sys::ClassesRootDefault(type + "\\DefaultIcon");
      if (!spec.empty()) icon = IconFromSpec(spec);
    }
  }
  // Every failed route ends at shell32's first icon, so each key gets its image at once.
  return icon ? icon : ExtractSmallIcon(Shell32Path, 0);
}

HICON TFileIcons::IconFromSpec(std::string spec) {
  // Only a leading "%NAME%" is expanded, as in "%X%\lib.dll,3", which becomes X's value followed
  // by "\lib.dll,3".
  if (spec.starts_with('%')) {
    if (const size_t close = spec.find('%', 1); close != std::string::npos)
      spec = EnvironmentValue(spec.substr(1, close - 1)) + spec.substr(close + 1);
  }
  const size_t comma = spec.rfind(',');
  if (comma == std::string::npos) return ExtractSmallIcon(Shell32Path, 0);
  std::int32_t index = 0;
  // An index that does not parse gives null, and LookupIcon then falls back to shell32's first
  // icon.
  if (!TryStrToInt(Trim(std::string_view(spec).substr(comma + 1)), index)) return nullptr;
  std::string file = spec.substr(0, comma);
  if (file.starts_with('"')) file.erase(0, 1);
  if (file.ends_with('"')) file.pop_back();
  return ExtractSmallIcon(file, index);
}

HICON TFileIcons::ExtractSmallIcon(const std::string& file, int index) {
  HICON smallIcon = nullptr;
  // No large icon is asked for, so none is left to destroy.
  const UINT extracted = ExtractIconExA(file.c_str(), index, nullptr, &smallIcon, 1);
  // ExtractIconExA returns how many icons it extracted; UINT_MAX is its error value.
  return extracted == 0 || extracted == UINT_MAX ? nullptr : smallIcon;
}

void TFileIcons::SortRecords(int first, int last) {
  // `last` is inclusive, hence the + 1.
  std::sort(records_.begin() + first, records_.begin() + last + 1,
            [](const TIconRecord& a, const TIconRecord& b) { return a.Hash < b.Hash; });
}

}  // namespace kw
