#include "engine/RecoveryTargets.h"

#include <algorithm>
#include <array>

#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "engine/UndeleteCore.h"
#include "sys/File.h"

namespace kw {

namespace {

bool IsForbiddenInName(char C) {
  return static_cast<unsigned char>(C) < 32 || std::string_view("<>:\"/\\|?*").find(C) != std::string_view::npos;
}

// The system opens a device for these names, whatever extension follows them. "\xB9", "\xB2"
// and "\xB3" are the superscript digits of the Western code page, which it reads as 1, 2, 3.
bool IsDeviceName(std::string_view Base) {
  static constexpr std::array<std::string_view, 6> Plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::any_of(Plain.begin(), Plain.end(), [&](std::string_view Name) { return SameText(Base, Name); }))
    return true;
  if (Base.size() != 4 || !(SameText(Base.substr(0, 3), "COM") || SameText(Base.substr(0, 3), "LPT"))) return false;
  const char digit = Base[3];
  return (digit >= '1' && digit <= '9') || digit == '\xB9' || digit == '\xB2' || digit == '\xB3';
}

}  // namespace

std::string SanitizeNameComponent(std::string_view Name) {
  std::string clean(Name);
  std::replace_if(clean.begin(), clean.end(), IsForbiddenInName, '_');
  const size_t kept = clean.find_last_not_of(". ");
  clean.erase(kept == std::string::npos ? 0 : kept + 1);
  if (clean.empty()) return "_";
  // The device part is what comes before the first dot, without the blanks that end it.
  const size_t dot = std::min(clean.find('.'), clean.size());
  if (IsDeviceName(TrimRight(std::string_view(clean).substr(0, dot)))) clean.insert(dot, "_");
  return clean;
}

TTargetPlan PlanTarget(const std::vector<std::string>& SourceNames, const std::string& DestFolder, bool KeepFolders) {
  TTargetPlan plan;
  if (SourceNames.empty() || DestFolder.empty() || DestFolder.back() != '\\') return plan;
  std::string folder = DestFolder;
  // The first name is the volume level ("e:"); the last is the file's own.
  if (KeepFolders) {
    for (size_t i = 1; i + 1 < SourceNames.size(); ++i) {
      folder += SanitizeNameComponent(SourceNames[i]) + "\\";
      plan.Folders.push_back(folder);
    }
  }
  std::string target = folder + SanitizeNameComponent(SourceNames.back());
  // Every component is clean, so this holds by construction; it is checked all the same, since
  // a target outside the destination would write wherever the volume's names point.
  if (target.starts_with(DestFolder) && IsSafeTargetPath(target)) plan.FileName = std::move(target);
  else plan.Folders.clear();
  return plan;
}

void MakeTargetFolders(const TTargetPlan& Plan) {
  // Files of one folder follow each other: when the deepest folder is there, all are.
  if (Plan.Folders.empty() || DirectoryExists(Plan.Folders.back())) return;
  for (const std::string& folder : Plan.Folders)
    if (!DirectoryExists(folder)) CreateDir(folder);
}

std::vector<std::string> SplitSourcePath(const std::string& Path) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t end; (end = Path.find('\\', start)) != std::string::npos; start = end + 1)
    names.push_back(Path.substr(start, end - start));
  names.push_back(Path.substr(start));
  return names;
}

bool TargetNameTaken(const std::string& Name) { return sys::FileAttrs(Name) != sys::kNoFileAttributes; }

std::string NumberedName(std::string_view Target, int N) {
  const size_t nameStart = Target.find_last_of('\\') + 1;  // 0 when there is no folder
  size_t dot = Target.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) dot = Target.size();
  return std::string(Target.substr(0, dot)) + "_" + IntToStr(N) + std::string(Target.substr(dot));
}

std::string FirstFreeName(std::string_view Target, const std::function<bool(const std::string&)>& Taken) {
  for (int n = 1;; ++n) {
    std::string candidate = NumberedName(Target, n);
    if (!Taken(candidate)) return candidate;
  }
}

}  // namespace kw
