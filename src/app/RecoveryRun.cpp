#include "app/RecoveryRun.h"

#include <windows.h>

#include <algorithm>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/TextUtils.h"
#include "engine/RecoveryTargets.h"

namespace kw {

std::string FindSameDrive(const std::string& DestFolder, const std::vector<std::string>& SourcePaths) {
  if (DestFolder.size() < 2) return {};
  const std::string_view destDrive = std::string_view(DestFolder).substr(0, 2);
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
  MakeTargetFolders(plan);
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
      Name = FirstFreeName(Name, TargetNameTaken);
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
