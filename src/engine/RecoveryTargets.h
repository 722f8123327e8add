// Where a recovered file is written: the target name built from the names the entry had on its
// volume, and the numbered name that steps around an existing one. Names read from a volume are
// data, not paths: each becomes one harmless component, so no target leaves the destination.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// One name read from a volume as a single component the system takes literally: the characters
// < > : " / \ | ? * and those below 32 become "_"; trailing dots and blanks go (the system drops
// them); what is left empty (as of "", "." and "..") becomes "_"; a reserved device name (CON,
// NUL, COM1 ...; "con.txt" too) gets "_" after the device part.
std::string SanitizeNameComponent(std::string_view name);

// Where one file goes.
struct TTargetPlan {
  // The folders to make, outermost first, each a full path ending in "\".
  std::vector<std::string> Folders;
  // The target file; empty when no safe target lies under the destination.
  std::string FileName;
};

// The target of a file whose names on its volume are `sourceNames` (the volume level "e:", its
// folders, its own name). `destFolder` ends in "\". With `keepFolders` the folders below the volume
// level are recreated under `destFolder`; without, the file goes straight into it.
TTargetPlan PlanTarget(const std::vector<std::string>& sourceNames, const std::string& destFolder, bool keepFolders);
// Makes the plan's folders that do not exist yet. One that cannot be made shows when the file
// in it cannot be created.
void MakeTargetFolders(const TTargetPlan& plan);
// The names of a source path cut at every "\", for a path whose names were not registered.
std::vector<std::string> SplitSourcePath(const std::string& path);
// Whether anything, file or folder, has that name: a folder in the way is as taken as a file.
bool TargetNameTaken(const std::string& name);

// `target` with "_" and `n` before the extension of its file name: "d\a.txt" -> "d\a_1.txt",
// "d\a" -> "d\a_1", "d\.x" -> "d\_1.x".
std::string NumberedName(std::string_view target, int n);
// The first numbered name (N = 1, 2, ...) for which `taken` is false.
std::string FirstFreeName(std::string_view target, const std::function<bool(const std::string&)>& taken);

}  // namespace kw
