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
  ++Total_;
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
  ErrorLines_.emplace_back(CurrentFile_, Line);
}

void TRecoveryRun::Stop() {
  std::lock_guard guard(Lock_);
  Stopped_ = true;
}

void TRecoveryRun::FileDone(TFileOutcome Outcome) {
  std::lock_guard guard(Lock_);
  Outcomes_[CurrentFile_] = Outcome;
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
  // Files the volume no longer holds whole are told apart from files that could not be written.
  std::unordered_set<int32_t> cut;
  int32_t recovered = 0;
  bool stoppedInFile = false;
  for (const auto& [file, outcome] : Outcomes_) {
    if (outcome == foCut) cut.insert(file);
    recovered += outcome == foWritten && !FailedFiles_.contains(file);
    stoppedInFile = stoppedInFile || outcome == foStopped;
  }
  const auto failed = static_cast<int32_t>(
      std::count_if(FailedFiles_.begin(), FailedFiles_.end(), [&](int32_t file) { return !cut.contains(file); }));
  const bool troubled = failed > 0 || !cut.empty();
  TEnd end{TOutcome::Completed, recovered, Total_, 100, "Recovery completed!", "Infromation",
           troubled ? static_cast<unsigned>(MB_ICONWARNING) : static_cast<unsigned>(MB_OK)};
  if (Stopped_ && (CutByStop_ > 0 || stoppedInFile || CurrentFile_ < Total_)) {
    end.Outcome = TOutcome::Stopped;
    end.Caption = "Recovery stopped";
    end.Text = "Recovery was stopped by the user.";
    end.Flags = troubled ? MB_ICONWARNING : MB_ICONINFORMATION;
  } else if (failed > 0 && recovered == 0 && cut.empty()) {
    end.Outcome = TOutcome::Failed;
    end.Caption = "Recovery failed";
    end.Text = "Recovery ended: no file could be written.";
    end.Flags = MB_ICONERROR;
  } else if (troubled) {
    end.Outcome = TOutcome::Incomplete;
    end.Caption = "Recovery incomplete";
    end.Text = "Recovery ended: not every file could be recovered whole.";
    end.Flags = MB_ICONWARNING;
  }
  if (end.Outcome != TOutcome::Completed) {
    const int32_t total = std::max(Total_, CurrentFile_);
    end.Text += Format("\r\n\r\n%d of %d files recovered.", recovered, total);
    end.OverallPercent = total > 0 ? recovered * 100 / total : 0;
  }
  // Each part lists the first error lines of its files.
  auto listLines = [&](bool ofCutFiles) {
    size_t listed = 0;
    for (const auto& [file, line] : ErrorLines_) {
      if (cut.contains(file) != ofCutFiles) continue;
      if (++listed > MaxListedErrors) {
        end.Text += "\r\n...";
        return;
      }
      end.Text += "\r\n" + line;
    }
  };
  if (failed > 0) {
    end.Text += Format("\r\n\r\n%d file(s) could not be written:", failed);
    listLines(false);
  }
  if (!cut.empty()) {
    end.Text += Format("\r\n\r\n%d file(s) could be read only in part: the volume no longer holds all their data:",
                       static_cast<int32_t>(cut.size()));
    listLines(true);
  }
  return end;
}

}  // namespace kw
