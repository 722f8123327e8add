// Found files as a scan of a large volume leaves them in the master list.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"

namespace kw::bench {

// Files named "$000123X.TXT" under the root "E:", spread over folderCount folders in the order
// a scan finds them; returns the files.
inline std::vector<PFileInfo> AddNumberedFiles(int files, int folderCount) {
  TFileInfo root;
  root.Name = "E:";
  root.IsFolder = true;
  const PFileInfo rootEntry = MasterList->AddEntry(root);
  std::vector<PFileInfo> folders;
  for (int i = 0; i < folderCount; ++i) {
    TFileInfo folder;
    folder.Name = "DIR" + std::to_string(i);
    folder.IsFolder = true;
    folder.Parent = rootEntry;
    folders.push_back(MasterList->AddEntry(folder));
  }
  std::vector<PFileInfo> added;
  added.reserve(static_cast<size_t>(files));
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "$%06dX.TXT", i);
    TFileInfo file;
    file.Name = name;
    file.Size = i;
    file.Parent = folders[static_cast<size_t>(i) * folderCount / files];
    added.push_back(MasterList->AddEntry(file));
  }
  return added;
}

}  // namespace kw::bench
