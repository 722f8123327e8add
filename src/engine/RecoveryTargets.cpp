#include "engine/RecoveryTargets.h"

#include <algorithm>
#include <array>

#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "engine/UndeleteCore.h"
#include "sys/File.h"

namespace kw {

namespace {

bool IsForbiddenInName(char c) {
  return static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

// The system opens a device for these names, whatever extension follows them. "\xB9", "\xB2"
// and "\xB3" are the superscript digits of the Western code page, which it reads as 1, 2, 3.
bool IsDeviceName(std::string_view base) {
  static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::any_of(plain.begin(), plain.end(), [&](std::string_view name) { return SameText(base, name); }))
    return true;
  if (base.size() != 4 || !(SameText(base.substr(0, 3), "COM") || SameText(base.substr(0, 3), "LPT"))) return false;
  const char digit = base[3];
  return (digit >= '1' && digit <= '9') || digit == '\xB9' || digit == '\xB2' || digit == '\xB3';
}

}  // namespace

std::string SanitizeNameComponent(std::string_view name) {
  std::string clean(name);
  std::replace_if(clean.begin(), clean.end(), IsForbiddenInName, '_');
  const size_t kept = clean.find_last_not_of(". ");
  clean.erase(kept == std::string::npos ? 0 : kept + 1);
  if (clean.empty()) return "_";
  // The device part is what comes before the first dot, without the blanks that end it.
  const size_t dot = std::min(clean.find('.'), clean.size());
  if (IsDeviceName(TrimRight(std::string_view(clean).substr(0, dot)))) clean.insert(dot, "_");
  return clean;
}

TTargetPlan PlanTarget(const std::vector<std::string>& sourceNames, const std::string& destFolder, bool keepFolders) {
  TTargetPlan plan;
  if (sourceNames.empty() || destFolder.empty() || destFolder.back() != '\\') return plan;
  std::string folder = destFolder;
  // The first name is the volume level ("e:"); the last is the file's own.
  if (keepFolders) {
    for (size_t i = 1; i + 1 < sourceNames.size(); ++i) {
      folder += SanitizeNameComponent(sourceNames[i]) + "\\";
      plan.Folders.push_back(folder);
    }
  }
  std::string target = folder + SanitizeNameComponent(sourceNames.back());
  // Every component is clean, so this holds by construction; it is checked all the same, since
  // a target outside the destination would write wherever the volume's names point.
  if (target.starts_with(destFolder) && IsSafeTargetPath(target)) plan.FileName = std::move(target);
  else plan.Folders.clear();
  return plan;
}

void MakeTargetFolders(const TTargetPlan& plan) {
  // Files of one folder follow each other: when the deepest folder is there, all are.
  if (plan.Folders.empty() || DirectoryExists(plan.Folders.back())) return;
  for (const std::string& folder : plan.Folders)
    if (!DirectoryExists(folder)) CreateDir(folder);
}

std::vector<std::string> SplitSourcePath(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t end; (end = path.find('\\', start)) != std::string::npos; start = end + 1)
    names.push_back(path.substr(start, end - start));
  names.push_back(path.substr(start));
  return names;
}

bool TargetNameTaken(const std::string& name) { return sys::FileAttrs(name) != sys::kNoFileAttributes; }

std::string NumberedName(std::string_view target, int n) {
  const size_t nameStart = target.find_last_of('\\') + 1;  // 0 when there is no folder
  size_t dot = target.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) dot = target.size();
  return std::string(target.substr(0, dot)) + "_" + IntToStr(n) + std::string(target.substr(dot));
}

std::string FirstFreeName(std::string_view target, const std::function<bool(const std::string&)>& taken) {
  for (int n = 1;; ++n) {
    std::string candidate = NumberedName(target, n);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace kw
