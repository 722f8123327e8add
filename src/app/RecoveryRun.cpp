#include "app/RecoveryRun.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "app/RecoveryTargets.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/TextUtils.h"
#include "sys/File.h"

namespace kw {

namespace {

// The names of a source path, for a path the window did not register.
std::vector<std::string> SplitSourcePath(const std::string& Path) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t end; (end = Path.find('\\', start)) != std::string::npos; start = end + 1)
    names.push_back(Path.substr(start, end - start));
  names.push_back(Path.substr(start));
  return names;
}

// Whether anything, file or folder, has that name: a folder in the way is as taken as a file.
bool NameTaken(const std::string& Name) { return sys::FileAttrs(Name) != sys::kNoFileAttributes; }

// The drive ("e:") a path lies on once resolved against the current folder, with the "\\?\" and
// "\\.\" prefixes taken off; empty for a share or a path that cannot be resolved.
std::string ResolvedDrive(const std::string& Path) {
  std::string path = Path;
  if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
    path.erase(0, 4);
    if (SameText(std::string_view(path).substr(0, 4), "UNC\\")) return {};
  }
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) return {};
  if (length < 2 || full[1] != ':' || !std::isalpha(static_cast<unsigned char>(full[0]))) return {};
  return std::string(full, 2);
}

}  // namespace

std::string FindSameDrive(const std::string& DestFolder, const std::vector<std::string>& SourcePaths) {
  const std::string destDrive = ResolvedDrive(DestFolder);
  if (destDrive.empty()) return {};
  for (const std::string& path : SourcePaths)
    if (path.size() >= 2 && SameText(std::string_view(path).substr(0, 2), destDrive)) return path.substr(0, 3);
  return {};
}

std::string SameDriveWarningText(const std::string& Drive) {
  return "You are attempting to restore a file to the same drive it was deleted from.\r\n\r\n"
         "We recommend restoring to a different drive, in order to avoid overwriting any required data clusters."
         "\r\n\r\n" +
         Format("Are you sure you wish to continue restoring to drive \"%s\"?", Drive);
}

TRecoveryRun::TRecoveryRun(std::string DestFolder, bool KeepFolders, TExistsPolicy Policy)
    : DestFolder_(std::move(DestFolder)), KeepFolders_(KeepFolders), Policy_(Policy) {}

void TRecoveryRun::AddSource(std::vector<std::string> Names) {
  std::string path;
  for (const std::string& name : Names) path += (path.empty() ? "" : "\\") + name;
  Sources_.emplace(std::move(path), std::move(Names));
}

void TRecoveryRun::Answer(TRecoveryQuery Stage, std::string& Name) {
  switch (Stage) {
    case rqTargetName:
      AnswerTargetName(Name);
      break;
    case rqTargetExists:
      AnswerExisting(Name);
      break;
    case rqCreateFailed:
      {
        std::lock_guard guard(Lock_);
        FailedFiles_.insert(CurrentFile_);
      }
      if (LogJournal) LogJournal->LogFmt(mtError, "Couldn't create file %s", Name);
      break;
  }
}

void TRecoveryRun::AnswerTargetName(std::string& Name) {
  {
    std::lock_guard guard(Lock_);
    ++CurrentFile_;
  }
  if (OnFileStarted) OnFileStarted(Name);
  if (Stopped()) {
    Name.clear();
    return;
  }
  const auto source = Sources_.find(Name);
  const TTargetPlan plan =
      PlanTarget(source != Sources_.end() ? source->second : SplitSourcePath(Name), DestFolder_, KeepFolders_);
  if (plan.FileName.empty()) {
    {
      std::lock_guard guard(Lock_);
      FailedFiles_.insert(CurrentFile_);
    }
    if (LogJournal) LogJournal->LogFmt(mtError, "Couldn't make a target for %s in %s", Name, DestFolder_);
    Name.clear();
    return;
  }
  // A folder that cannot be made shows when the file in it cannot be created.
  for (const std::string& folder : plan.Folders)
    if (!DirectoryExists(folder)) CreateDir(folder);
  Name = plan.FileName;
  // The engine asks about existing files only; a folder of that name is in the way just as much.
  if (DirectoryExists(Name)) AnswerExisting(Name);
}

void TRecoveryRun::AnswerExisting(std::string& Name) {
  if (Stopped()) {
    Name.clear();
    return;
  }
  switch (Policy_) {
    case TExistsPolicy::Rename:
      Name = FirstFreeName(Name, NameTaken);
      break;
    case TExistsPolicy::Overwrite:
      break;
    case TExistsPolicy::Skip:
      Name.clear();
      break;
    case TExistsPolicy::Prompt: {
      const int answer =
          OnMessageBox ? OnMessageBox(Format("File %s already exists. Overwrite?", ExtractFileName(Name)),
                                      "Confirmation", MB_YESNOCANCEL)
                       : IDCANCEL;
      if (answer == IDYES) break;
      if (answer == IDNO) {
        std::string chosen = Name;
        if (OnChooseName && OnChooseName(chosen)) Name = chosen;
        else Name.clear();
        break;
      }
      Name.clear();
      Stop();
      if (UndeleteMaster) UndeleteMaster->StopRecovery();
      break;
    }
  }
}

void TRecoveryRun::Logged(TMessageType Level, const std::string& Line) {
  if (Level != mtError) return;
  std::lock_guard guard(Lock_);
  FailedFiles_.insert(CurrentFile_);
  ErrorLines_.push_back(Line);
}

void TRecoveryRun::Stop() {
  std::lock_guard guard(Lock_);
  Stopped_ = true;
}

bool TRecoveryRun::Stopped() const {
  std::lock_guard guard(Lock_);
  return Stopped_;
}

int32_t TRecoveryRun::FailedCount() const {
  std::lock_guard guard(Lock_);
  return static_cast<int32_t>(FailedFiles_.size());
}

std::string TRecoveryRun::DoneText() const {
  std::string text = "Recovery completed!";
  std::lock_guard guard(Lock_);
  if (FailedFiles_.empty()) return text;
  text += Format("\r\n\r\n%d file(s) could not be written:", static_cast<int32_t>(FailedFiles_.size()));
  const size_t listed = std::min(ErrorLines_.size(), MaxListedErrors);
  for (size_t i = 0; i < listed; ++i) text += "\r\n" + ErrorLines_[i];
  if (ErrorLines_.size() > listed) text += "\r\n...";
  return text;
}

}  // namespace kw
