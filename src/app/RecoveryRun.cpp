#include "app/RecoveryRun.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/TextUtils.h"
#include "engine/RecoveryTargets.h"

namespace kw {

namespace {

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
  if (Sources_.emplace(std::move(path), std::move(Names)).second) ++Total_;
}

void TRecoveryRun::Answer(TRecoveryQuery Stage, std::string& Name) {
  const std::string asked = Name;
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
      return;
  }
  std::lock_guard guard(Lock_);
  if (Name.empty()) {
    Named_.erase(CurrentFile_);
  } else {
    Named_.insert(CurrentFile_);
    LastNamed_ = CurrentFile_;
    LastTarget_ = Name;
    LastOverwrites_ = Stage == rqTargetExists && Name == asked;
  }
}

void TRecoveryRun::CutByStop() {
  std::lock_guard guard(Lock_);
  ++CutByStop_;
}

void TRecoveryRun::AnswerTargetName(std::string& Name) {
  {
    std::lock_guard guard(Lock_);
    ++CurrentFile_;
  }
  if (OnFileStarted) OnFileStarted(Name);
  if (Stopped()) {
    CutByStop();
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
  // A folder that cannot be made shows when the file in it cannot be created. Each folder is
  // looked at once a run: thousands of files share a few folders.
  for (const std::string& folder : plan.Folders) {
    const std::string key = LowerCase(folder);
    if (SeenFolders_.contains(key)) continue;
    if (!DirectoryExists(folder) && CreateDir(folder)) MadeFolders_.insert(key);
    SeenFolders_.insert(key);
  }
  Name = plan.FileName;
  // The engine asks about existing files only; a folder of that name is in the way just as much.
  // In a folder this run made, only a folder it made can be.
  const std::string key = LowerCase(Name);
  const bool inMadeFolder = MadeFolders_.contains(LowerCase(ExtractFilePath(Name)));
  if (inMadeFolder ? MadeFolders_.contains(IncludeTrailingBackslash(key)) : DirectoryExists(Name)) AnswerExisting(Name);
}

void TRecoveryRun::AnswerExisting(std::string& Name) {
  if (Stopped()) {
    CutByStop();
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
      CutByStop();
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
  if (!Stopped_) StopFile_ = CurrentFile_;
  Stopped_ = true;
}

void TRecoveryRun::FileProgressed() {
  std::lock_guard guard(Lock_);
  ProgressedFile_ = CurrentFile_;
}

bool TRecoveryRun::Stopped() const {
  std::lock_guard guard(Lock_);
  return Stopped_;
}

int32_t TRecoveryRun::FailedCount() const {
  std::lock_guard guard(Lock_);
  return static_cast<int32_t>(FailedFiles_.size());
}

TRecoveryRun::TEnd TRecoveryRun::End() const {
  std::lock_guard guard(Lock_);
  int32_t recovered = 0;
  for (int32_t file : Named_) recovered += FailedFiles_.count(file) == 0;
  int32_t cut = CutByStop_;
  // The file in progress when the run was stopped landed only when its target is there and,
  // for an overwrite, data were copied into it: a stop deletes a partial new file and leaves a
  // file it did not write to yet as it was.
  if (Stopped_ && Named_.count(StopFile_) && !FailedFiles_.count(StopFile_) && LastNamed_ == StopFile_ &&
      (!TargetNameTaken(LastTarget_) || (LastOverwrites_ && ProgressedFile_ != StopFile_))) {
    --recovered;
    ++cut;
  }
  const int32_t failed = static_cast<int32_t>(FailedFiles_.size());
  TEnd end{TOutcome::Completed, recovered, Total_, 100, "Recovery completed!", "Infromation",
           failed > 0 ? static_cast<unsigned>(MB_ICONWARNING) : static_cast<unsigned>(MB_OK)};
  if (Stopped_ && (cut > 0 || CurrentFile_ < Total_)) {
    end.Outcome = TOutcome::Stopped;
    end.Caption = "Recovery stopped";
    end.Text = "Recovery was stopped by the user.";
    end.Flags = failed > 0 ? MB_ICONWARNING : MB_ICONINFORMATION;
  } else if (failed > 0 && recovered == 0) {
    end.Outcome = TOutcome::Failed;
    end.Caption = "Recovery failed";
    end.Text = "Recovery ended: no file could be written.";
    end.Flags = MB_ICONERROR;
  }
  if (end.Outcome != TOutcome::Completed) {
    const int32_t total = std::max(Total_, CurrentFile_);
    end.Text += Format("\r\n\r\n%d of %d files recovered.", recovered, total);
    end.OverallPercent = total > 0 ? recovered * 100 / total : 0;
  }
  if (failed == 0) return end;
  end.Text += Format("\r\n\r\n%d file(s) could not be written:", failed);
  const size_t listed = std::min(ErrorLines_.size(), MaxListedErrors);
  for (size_t i = 0; i < listed; ++i) end.Text += "\r\n" + ErrorLines_[i];
  if (ErrorLines_.size() > listed) end.Text += "\r\n...";
  return end;
}

}  // namespace kw
