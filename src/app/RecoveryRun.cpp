/*
 * Answers a recovery engine's queries for one run and sums up the run at its end. AddSource
 * registers each source by its joined path. AnswerTargetName advances current_file_, plans a
 * target and makes its folders. AnswerExisting applies the exists policy. Logged, FileDone and
 * create failures are charged to the file current_file_ last counted, under lock_. End turns the
 * outcomes, failures and error lines into the closing message.
 */
#include "app/RecoveryRun.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/TextUtils.h"
#include "engine/RecoveryTargets.h"
#include "sys/LastError.h"

namespace kw {

namespace {

// The drive ("e:") a path lies on once resolved against the current folder, with the "\\?\" and
// "\\.\" prefixes taken off; empty for a share or a path that cannot be resolved.
std::string ResolvedDrive(const std::string& givenPath) {
  std::string path = givenPath;
  if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
    path.erase(0, 4);
    // Shares given as "\\?\UNC\..." have no drive letter.
    if (SameText(std::string_view(path).substr(0, 4), "UNC\\")) return {};
  }
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // A result at or above the buffer size is the size GetFullPathNameA needs, so the path is taken
  // as unresolved.
  if (length == 0 || length >= sizeof full) return {};
  if (length < 2 || full[1] != ':' || !std::isalpha(static_cast<unsigned char>(full[0]))) return {};
  return std::string(full, 2);
}

}  // namespace

std::string FindSameDrive(const std::string& destFolder, const std::vector<std::string>& sourcePaths) {
  const std::string destDrive = ResolvedDrive(destFolder);
  if (destDrive.empty()) return {};
  for (const std::string& path : sourcePaths)
    if (path.size() >= 2 && SameText(std::string_view(path).substr(0, 2), destDrive)) return path.substr(0, 3);
  return {};
}

std::string SameDriveWarningText(const std::string& drive) {
  return "You are attempting to restore a file to the same drive it was deleted from.\r\n\r\n"
         "We recommend restoring to a different drive, in order to avoid overwriting any required data clusters."
         "\r\n\r\n" +
         Format("Are you sure you wish to continue restoring to drive \"%s\"?", drive);
}

TRecoveryRun::TRecoveryRun(std::string destFolder, bool keepFolders, TExistsPolicy policy)
    : dest_folder_(std::move(destFolder)), keep_folders_(keepFolders), policy_(policy) {}

void TRecoveryRun::AddSource(std::vector<std::string> names) {
  std::string path;
  // For example, {"e:", "docs", "a.txt"} joins to "e:\docs\a.txt". A duplicate path keeps its
  // first entry but still adds to total_.
  for (const std::string& name : names) path += (path.empty() ? "" : "\\") + name;
  ++total_;
  sources_.emplace(std::move(path), std::move(names));
}

bool TRecoveryRun::OnASourceDrive(const std::string& path) const {
  std::vector<std::string> paths;
  paths.reserve(sources_.size());
  for (const auto& source : sources_) paths.push_back(source.first);
  return !FindSameDrive(path, paths).empty();
}

void TRecoveryRun::Answer(TRecoveryQuery stage, std::string& name, uint32_t systemError) {
  switch (stage) {
    case rqTargetName:
      AnswerTargetName(name);
      break;
    case rqTargetExists:
      AnswerExisting(name);
      break;
    case rqCreateFailed:
      {
        std::lock_guard guard(lock_);
        // failed_files_ is a set, so a file that fails several ways counts once.
        failed_files_.insert(current_file_);
      }
      if (!LogJournal) break;
      if (systemError != ERROR_SUCCESS)
        LogJournal->LogFmt(mtError, "Couldn't create file %s: %s", name, sys::SysErrorMessage(systemError));
      else
        LogJournal->LogFmt(mtError, "Couldn't create file %s", name);
      break;
  }
}

void TRecoveryRun::CutByStop() {
  std::lock_guard guard(lock_);
  ++cut_by_stop_;
}

void TRecoveryRun::AnswerTargetName(std::string& name) {
  {
    std::lock_guard guard(lock_);
    ++current_file_;
  }
  if (OnFileStarted) OnFileStarted(name);
  if (Stopped()) {
    CutByStop();
    name.clear();
    return;
  }
  const auto source = sources_.find(name);
  // A name AddSource never registered is split from its own text.
  const TTargetPlan plan =
      PlanTarget(source != sources_.end() ? source->second : SplitSourcePath(name), dest_folder_, keep_folders_);
  if (plan.FileName.empty()) {
    {
      std::lock_guard guard(lock_);
      failed_files_.insert(current_file_);
    }
    if (LogJournal) LogJournal->LogFmt(mtError, "Couldn't make a target for %s in %s", name, dest_folder_);
    name.clear();
    return;
  }
  // A folder that cannot be made shows when the file in it cannot be created. Each folder is
  // looked at once a run: thousands of files share a few folders.
  for (const std::string& folder : plan.Folders) {
    const std::string key = LowerCase(folder);
    if (seen_folders_.contains(key)) continue;
    // made_folders_ holds only folders this run created. Keys are lower case, so "E:\Out" and
    // "e:\out" are one folder.
    if (!DirectoryExists(folder) && CreateDir(folder)) made_folders_.insert(key);
    seen_folders_.insert(key);
  }
  name = plan.FileName;
  // The engine asks about existing files only; a folder of that name is in the way just as much.
  // In a folder this run made, only a folder it made can be.
  const std::string key = LowerCase(name);
  const bool inMadeFolder = made_folders_.contains(LowerCase(ExtractFilePath(name)));
  // Nothing stood in a folder this run made before the run, so there only a folder it made can
  // collide, and the disk need not be asked.
  if (inMadeFolder ? made_folders_.contains(IncludeTrailingBackslash(key)) : DirectoryExists(name)) AnswerExisting(name);
}

void TRecoveryRun::AnswerExisting(std::string& name) {
  if (Stopped()) {
    CutByStop();
    name.clear();
    return;
  }
  switch (policy_) {
    case TExistsPolicy::Rename:
      name = FirstFreeName(name, TargetNameTaken);
      break;
    case TExistsPolicy::Overwrite:
      break;
    case TExistsPolicy::Skip:
      name.clear();
      break;
    case TExistsPolicy::Prompt: {
      // Without OnMessageBox the answer is Cancel, which stops the run.
      const int answer =
          OnMessageBox ? OnMessageBox(Format("File %s already exists. Overwrite?", ExtractFileName(name)),
                                      "Confirmation", MB_YESNOCANCEL)
                       : IDCANCEL;
      if (answer == IDYES) break;
      if (answer == IDNO) {
        std::string chosen = name;
        // No asks for another name; when that is refused, the file is skipped with an empty name.
        if (OnChooseName && OnChooseName(chosen)) name = chosen;
        else name.clear();
        break;
      }
      name.clear();
      Stop();
      CutByStop();
      // Cancel stops this run, counts the file as cut by the stop, and tells UndeleteMaster to
      // stop as well.
      if (UndeleteMaster) UndeleteMaster->StopRecovery();
      break;
    }
  }
}

void TRecoveryRun::Logged(TMessageType level, const std::string& line) {
  if (level != mtError) return;
  std::lock_guard guard(lock_);
  // Every error line marks the current file failed, and the line is kept for End's list.
  failed_files_.insert(current_file_);
  error_lines_.emplace_back(current_file_, line);
}

void TRecoveryRun::Stop() {
  std::lock_guard guard(lock_);
  stopped_ = true;
}

void TRecoveryRun::FileDone(TFileOutcome outcome) {
  std::lock_guard guard(lock_);
  // A later outcome for the same file replaces the earlier one.
  outcomes_[current_file_] = outcome;
}

bool TRecoveryRun::Stopped() const {
  std::lock_guard guard(lock_);
  return stopped_;
}

int32_t TRecoveryRun::FailedCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int32_t>(failed_files_.size());
}

namespace {

// A part of the end's text: its header line, the error lines of its files, and how many of them
// are shown.
struct TListedPart {
  std::string Header;  // empty when the part has no files
  // Lines refers to vectors local to End, so a part must not outlive them.
  const std::vector<std::string>& Lines;
  size_t Shown = 0;
};

}  // namespace

TRecoveryRun::TEnd TRecoveryRun::End(const std::function<bool(const std::string& Text)>& fits,
                                     const std::string& logPath) const {
  std::lock_guard guard(lock_);
  // Files the volume no longer holds whole are told apart from files that could not be written.
  std::unordered_set<int32_t> cut;
  int32_t recovered = 0;
  bool stoppedInFile = false;
  for (const auto& [file, outcome] : outcomes_) {
    if (outcome == foCut) cut.insert(file);
    // A file counts as recovered only when it was written and never failed.
    recovered += outcome == foWritten && !failed_files_.contains(file);
    stoppedInFile = stoppedInFile || outcome == foStopped;
  }
  const auto failed = static_cast<int32_t>(
      std::count_if(failed_files_.begin(), failed_files_.end(), [&](int32_t file) { return !cut.contains(file); }));
  const bool troubled = failed > 0 || !cut.empty();
  TEnd end{TOutcome::Completed, recovered, total_, 100, "Recovery completed!", "Infromation",
           troubled ? static_cast<unsigned>(MB_ICONWARNING) : static_cast<unsigned>(MB_OK), 0};
  // A stop counts only if it cost something: a file cut by the stop, a file stopped midway, or
  // files never started.
  if (stopped_ && (cut_by_stop_ > 0 || stoppedInFile || current_file_ < total_)) {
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
    // current_file_ can pass total_ when the engine asks about more files than were added. For
    // example, 3 recovered of 4 gives 75 percent.
    const int32_t total = std::max(total_, current_file_);
    end.Text += Format("\r\n\r\n%d of %d files recovered.", recovered, total);
    end.OverallPercent = total > 0 ? recovered * 100 / total : 0;
  }
  // Each part lists the first error lines of its files; as many as the box has room for.
  std::vector<std::string> notWritten, readInPart;
  for (const auto& [file, line] : error_lines_) (cut.contains(file) ? readInPart : notWritten).push_back(line);
  TListedPart parts[] = {
      {failed > 0 ? Format("%d file(s) could not be written:", failed) : std::string(), notWritten},
      {cut.empty() ? std::string()
                   : Format("%d file(s) could be read only in part: the volume no longer holds all their data:",
                            static_cast<int32_t>(cut.size())),
       readInPart},
  };
  // Each part starts with at most MaxListedErrors lines.
  for (TListedPart& part : parts) part.Shown = std::min(part.Lines.size(), MaxListedErrors);
  const std::string head = end.Text;
  for (;;) {
    end.Text = head;
    end.LinesLeftOut = 0;
    for (const TListedPart& part : parts) {
      if (part.Header.empty()) continue;
      end.Text += "\r\n\r\n" + part.Header;
      for (size_t i = 0; i < part.Shown; ++i) end.Text += "\r\n" + part.Lines[i];
      if (const size_t more = part.Lines.size() - part.Shown; more > 0) {
        end.Text += Format("\r\n... and %d more", static_cast<int32_t>(more));
        end.LinesLeftOut += static_cast<int32_t>(more);
      }
    }
    if (end.LinesLeftOut > 0 && !logPath.empty()) end.Text += "\r\n\r\nThe whole list is in the log: " + logPath;
    // The longer list gives up a line first.
    TListedPart& longer = parts[0].Shown >= parts[1].Shown ? parts[0] : parts[1];
    // Without a fits test, or with both parts at zero lines, the current text is kept.
    if (!fits || longer.Shown == 0 || fits(end.Text)) break;
    --longer.Shown;
  }
  return end;
}

}  // namespace kw
