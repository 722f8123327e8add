// Step 3 of the main window: the recovery of the ticked files into a destination folder.
//
// The engine asks its questions and reports its progress on its own thread. The run answers a
// question about a target name there, from the choices read at the start; only a question to
// the user (the prompt's box, the save dialog) is asked on the GUI thread while the engine waits
// for the answer (a synchronous call). Progress, the name of the file in progress and the end of
// the run travel to the GUI thread through the window's ordered channel, in a session of their
// own: progress and the name as their latest values, with one call at most on its way.
#include <windows.h>

#include "app/RecoveryRun.h"
#include "app/skMainForm.h"
#include "base/Exceptions.h"
#include "base/FileUtils.h"
#include "base/StringList.h"
#include "base/Thread.h"
#include "engine/DebugLog.h"
#include "engine/FilesMasterList.h"
#include "engine/RecoveryTargets.h"
#include "engine/UndeleteErr.h"
#include "gui/Application.h"
#include "gui/MessageText.h"

namespace kw {

namespace {

// The full form of a typed path: a relative destination is resolved now, once, against the
// current folder, which may well lie on the drive being recovered from.
std::string FullPathOf(const std::string& path) {
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

// The question's box or the save dialog: a dialog window of this thread, answered Cancel.
BOOL CALLBACK CancelDialog(HWND wnd, LPARAM) {
  char cls[16] = {};
  GetClassNameA(wnd, cls, sizeof cls);
  if (IsWindowVisible(wnd) && lstrcmpA(cls, "#32770") == 0) PostMessageA(wnd, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// Writes every line of the log to the file at path; false when there is no path or the file
// cannot be written.
bool SaveLog(const std::string& path) {
  if (path.empty() || !LogJournal) return false;
  TStringList lines;
  for (const std::string& line : LogJournal->Lines()) lines.Add(line);
  try {
    lines.SaveToFile(path);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The whole log, for an end box that cannot list every error line: in the debug-log file of the
// program's folder, or where that lies on a drive being recovered from, in a new file of the
// destination, where the user chose to write. The path, or "" when neither could be written.
std::string SaveRunLog(const TRecoveryRun& run) {
  std::string inDest = run.DestFolder() + "debug.log";
  if (TargetNameTaken(inDest)) inDest = FirstFreeName(inDest, TargetNameTaken);
  for (const std::string& path : {DebugLogPath(), inDest})
    if (!run.OnASourceDrive(path) && SaveLog(path)) return path;
  return {};
}

}  // namespace

void TfrmMainFormSk::btnBrowseClick(TObject*) {
  const std::string path = PickFolder("Select Destination Folder:");
  if (!path.empty()) edDestFolder->SetText(path);
}

void TfrmMainFormSk::btnStartRecoveryClick(TObject*) {
  if (!UndeleteMaster || recovery_) return;
  const std::string typed = edDestFolder->Text();
  if (typed.empty() || !DirectoryExists(typed)) {
    Application->MessageBox("Please select another destination folder", "Information", MB_ICONINFORMATION);
    return;
  }
  DestFolder = IncludeTrailingBackslash(FullPathOf(typed));

  const std::vector<PFileInfo> files = TickedFiles();
  if (files.empty()) return;
  std::vector<std::vector<std::string>> names;
  std::vector<std::string> paths;
  for (PFileInfo file : files) {
    names.push_back(GetEntryPathNames(file));
    paths.push_back(GetEntryFullPath(file));
  }
  if (const std::string drive = FindSameDrive(DestFolder, paths); !drive.empty()) {
    if (Application->MessageBox(SameDriveWarningText(drive), "Warning", MB_YESNO | MB_ICONWARNING) != IDYES) return;
  }

  auto run = std::make_shared<TRecoveryRun>(DestFolder, cbxCreateFolders->Checked(), ExistsPolicy());
  for (auto& entryNames : names) run->AddSource(std::move(entryNames));
  // The run answers the engine on the engine's thread; what the user sees or is asked happens on
  // this one.
  run->OnFileStarted = [this](const std::string& path) { FileStarted(path); };
  run->OnMessageBox = [this](const std::string& text, const std::string& caption, unsigned flags) {
    int answer = IDCANCEL;
    AskUser([&] { answer = Application->MessageBox(text, caption, flags); });
    return answer;
  };
  run->OnChooseName = [this](std::string& name) {
    bool chosen = false;
    AskUser([&] {
      SaveDialog->SetFileName(name);
      chosen = SaveDialog->Execute(Handle());
      if (chosen) name = SaveDialog->FileName();
    });
    return chosen;
  };
  // The run hears the engine's log while it lasts: its errors are the files that could not be
  // written. The listener holds the run weakly, as it may hear a last line after the run ended.
  recovery_listener_ = LogJournal->ListenerCount();
  LogJournal->AddListener([heard = std::weak_ptr<TRecoveryRun>(run)](TMessageType level, const std::string& line) {
    if (const auto listener = heard.lock()) listener->Logged(level, line);
  });
  recovery_ = run;
  {
    std::lock_guard guard(engine_run_lock_);
    engine_run_ = run;
  }

  SetRecoveryControlsEnabled(false);
  for (TsProgressBar* bar : {pbFileProgress, pbEntireProgress}) {
    bar->SetEnabled(true);
    bar->SetPosition(0);
  }
  btnStopRecovery->SetEnabled(true);
  last_file_percent_ = -1;
  last_overall_percent_ = -1;
  progress_posted_ = false;
  {
    std::lock_guard guard(file_name_lock_);
    pending_file_name_.clear();
  }
  recovery_ended_ = false;
  recovery_session_ = scan_channel_.BeginSession();
  UndeleteMaster->OnRecoveryDone = [this] { EngineRecoveryDone(); };
  // Refused only while a scan runs, which step 3 cannot be reached during.
  if (const int32_t error = UndeleteMaster->RecoverFiles(files); error != ERR_NO_ERROR) {
    std::string name;
    EngineErrorName(error, name);
    LogJournal->LogFmt(mtError, "Couldn't start recovery: %s", name);
    LeaveRecovery();
  }
}

void TfrmMainFormSk::btnStopRecoveryClick(TObject*) {
  if (recovery_) recovery_->Stop();
  if (UndeleteMaster) UndeleteMaster->StopRecovery();
}

void TfrmMainFormSk::EngineRecoveryQuery(TRecoveryQuery stage, std::string& fileName) {
  // A target that could not be created comes with the system's reason as the last error: taken
  // before anything here can change it.
  const DWORD systemError = stage == rqCreateFailed ? GetLastError() : ERROR_SUCCESS;
  // Answered here, on the engine's thread, without a call into the GUI thread per file: the
  // run's choices were read when it started. A question with no run behind it is answered with
  // skip: there is no destination.
  std::shared_ptr<TRecoveryRun> run;
  {
    std::lock_guard guard(engine_run_lock_);
    run = engine_run_;
  }
  if (run) run->Answer(stage, fileName, systemError);
  else fileName.clear();
}

void TfrmMainFormSk::AskUser(const std::function<void()>& ask) {
  TThread::Synchronize(nullptr, [&] {
    // A question sent just before a stop (the Stop button, the window closing) arrives after
    // it: the stop has answered it, with the caller's Cancel or skip, and it is not shown.
    if (recovery_ && recovery_->Stopped()) return;
    question_open_ = true;
    try {
      ask();
    } catch (...) {
      question_open_ = false;
      throw;
    }
    question_open_ = false;
  });
}

void TfrmMainFormSk::EngineFileDone(TFileOutcome outcome) {
  std::lock_guard guard(engine_run_lock_);
  if (engine_run_) engine_run_->FileDone(outcome);
}

void TfrmMainFormSk::EngineFileProgress(int32_t percent) {
  // Blocks of one file repeat a percentage many times.
  if (last_file_percent_.exchange(percent) != percent) PostRecoveryProgress();
}

void TfrmMainFormSk::EngineOverallProgress(int32_t percent) {
  if (last_overall_percent_.exchange(percent) != percent) PostRecoveryProgress();
}

void TfrmMainFormSk::FileStarted(const std::string& path) {
  {
    std::lock_guard guard(file_name_lock_);
    pending_file_name_ = path;
  }
  PostRecoveryProgress();
}

void TfrmMainFormSk::PostRecoveryProgress() {
  if (progress_posted_.exchange(true)) return;
  scan_channel_.Post(recovery_session_, [this] { ShowRecoveryProgress(); });
}

void TfrmMainFormSk::ShowRecoveryProgress() {
  // Cleared first: what the engine stores from here on comes with a call of its own.
  progress_posted_ = false;
  if (const int32_t percent = last_overall_percent_; percent >= 0) pbEntireProgress->SetPosition(percent);
  if (const int32_t percent = last_file_percent_; percent >= 0) pbFileProgress->SetPosition(percent);
  ShowPendingFileName();
}

void TfrmMainFormSk::ShowPendingFileName() {
  std::string name;
  {
    std::lock_guard guard(file_name_lock_);
    name = pending_file_name_;
  }
  if (!name.empty()) lblRecoversFile->SetCaption(name);
}

void TfrmMainFormSk::EngineRecoveryDone() {
  recovery_ended_ = true;
  scan_channel_.Post(recovery_session_, [this] { FinishRecovery(); });
}

void TfrmMainFormSk::CancelOpenQuestion() {
  if (recovery_) recovery_->Stop();
  if (UndeleteMaster) UndeleteMaster->StopRecovery();
  EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
}

void TfrmMainFormSk::EndRecoveryBeforeRelease() {
  if (!recovery_) return;
  // The questions still coming are answered with skip, and the engine is asked to stop. Its
  // thread calls into this one until its run has ended.
  recovery_->Stop();
  if (UndeleteMaster) UndeleteMaster->StopRecovery();
  WaitForEngine([this] { return UndeleteMaster && !recovery_ended_; });
  // The window is going back or away: the end is not announced.
  LeaveRecovery();
}

void TfrmMainFormSk::FinishRecovery() {
  const std::shared_ptr<TRecoveryRun> run = recovery_;
  if (!run) return;
  ShowPendingFileName();
  LeaveRecovery();
  if (close_after_run_) {
    // The user closed the window during the run: nobody waits for its end.
    close_after_run_ = false;
    Close();
    return;
  }
  // The end lists as many error lines as the box has room for; where it leaves some out, the
  // saved log has them all.
  TRecoveryRun::TEnd end = run->End(MessageTextFits);
  if (end.LinesLeftOut > 0) {
    if (const std::string logPath = SaveRunLog(*run); !logPath.empty()) end = run->End(MessageTextFits, logPath);
  }
  if (end.Outcome == TRecoveryRun::TOutcome::Completed) pbFileProgress->SetPosition(100);
  pbEntireProgress->SetPosition(end.OverallPercent);
  if (LogJournal)
    LogJournal->Log(mtInformation, end.Outcome == TRecoveryRun::TOutcome::Completed ? "Recovery completed" : end.Caption);
  Application->MessageBox(end.Text, end.Caption, end.Flags);
}

void TfrmMainFormSk::LeaveRecovery() {
  scan_channel_.EndSession();
  {
    std::lock_guard guard(engine_run_lock_);
    engine_run_.reset();
  }
  // The run's listener goes when it is still the last one added.
  if (LogJournal && LogJournal->ListenerCount() == recovery_listener_ + 1) LogJournal->RemoveListener(recovery_listener_);
  recovery_.reset();
  SetRecoveryControlsEnabled(true);
  for (TsProgressBar* bar : {pbFileProgress, pbEntireProgress}) bar->SetEnabled(false);
  btnStopRecovery->SetEnabled(false);
}

void TfrmMainFormSk::SetRecoveryControlsEnabled(bool enabled) {
  for (TControl* control : std::initializer_list<TControl*>{btnBrowse, edDestFolder, btnStartRecovery, rbOverwrite,
                                                            rbRename, rbSkip, rbPrompt, cbxCreateFolders,
                                                            btnGotoStep1_1, btnGotoStep2})
    control->SetEnabled(enabled);
}

std::vector<PFileInfo> TfrmMainFormSk::TickedFiles() const {
  // Files only: a ticked folder would bring every file below it, ticked or not.
  std::vector<PFileInfo> files;
  TEngineGuard guard(EngineLock());
  for (int32_t i = 0; i < MasterList->Count(); ++i) {
    const PFileInfo entry = MasterList->GetEntry(i);
    if (entry->Tick && !entry->IsFolder) files.push_back(entry);
  }
  return files;
}

TExistsPolicy TfrmMainFormSk::ExistsPolicy() const {
  if (rbOverwrite->Checked()) return TExistsPolicy::Overwrite;
  if (rbSkip->Checked()) return TExistsPolicy::Skip;
  if (rbPrompt->Checked()) return TExistsPolicy::Prompt;
  return TExistsPolicy::Rename;
}

}  // namespace kw
