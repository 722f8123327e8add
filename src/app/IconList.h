// TFileIcons: a small icon per file type for the found-files list. The first time a type is
// seen its icon is found through the registry's class keys and added to the window's image
// list; the image index is then remembered under a hash of the type's key, so each type costs
// one registry look-up for the life of the window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Object.h"

namespace kw {

class TCustomImageList;

// The system folder followed by "\shell32.dll": the icons of last resort.
extern std::string Shell32Path;
// Sets Shell32Path; the program entry calls it once at start-up.
void InitIconList();
// Clears Shell32Path.
void DoneIconList();

// The type key of a file name: the text from its last "." on, in the name's own case; "**NONE"
// for a name without "."; "**FOLDER" for that name in any case. Keys shorter than 9 characters
// (but "**FOLDER") are repeated three times, which spreads their hashes.
std::string IconKey(std::string_view fileName);
// The key's length plus the sum of byte x position, folded with its own shifts by 10 and 20.
std::int64_t IconKeyHash(std::string_view key);

class TFileIcons : public TObject {
 public:
  // The icons go to `imageList`, which the caller keeps.
  explicit TFileIcons(TCustomImageList* imageList);
  ~TFileIcons() override;

  // The image index of the file's type; -1 when not even a fallback icon could be added.
  int GetIconIndex(std::string_view fileName);

 protected:
  // The small icon number `index` of `file` (a negative index is a resource id); null when
  // there is none. The one place icons are taken from files.
  virtual HICON ExtractSmallIcon(const std::string& file, int index);

 private:
  struct TIconRecord {
    HICON Icon = nullptr;  // the looked-up icon; the image list holds a copy
    std::int32_t ImageIndex = -1;
    std::int64_t Hash = 0;
  };

  int FindHash(std::int64_t hash) const;  // index in records_, or -1
  int AddIcon(const std::string& key);
  HICON LookupIcon(const std::string& key);
  HICON IconFromSpec(std::string spec);
  void SortRecords(int first, int last);

  TCustomImageList* image_list_;
  std::vector<TIconRecord> records_;  // sorted by Hash over the first count_
  int count_ = 0;
};

}  // namespace kw
