// One recovery as the window runs it: the choices read when it starts, the answers to the
// engine's questions about target names, and the files that could not be written. The window
// supplies what needs the screen (message boxes, the save dialog, the name shown) as hooks, so
// the answers can be tested without it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/UndeleteCore.h"

namespace kw {

// What to do when a target exists: the radio buttons of step 3.
enum class TExistsPolicy : uint8_t { Rename, Overwrite, Skip, Prompt };

// The first three characters ("e:\") of the first source path on the drive `destFolder` lies on,
// compared without regard to case; empty when none is.
std::string FindSameDrive(const std::string& destFolder, const std::vector<std::string>& sourcePaths);
// The question asked before restoring to that drive.
std::string SameDriveWarningText(const std::string& drive);

class TRecoveryRun {
 public:
  // `destFolder` is a full path ending in "\".
  TRecoveryRun(std::string destFolder, bool keepFolders, TExistsPolicy policy);

  const std::string& DestFolder() const { return dest_folder_; }
  // Whether `path` lies on a drive this run recovers from: a file written there could take the
  // clusters of the very files being recovered.
  bool OnASourceDrive(const std::string& path) const;

  // An entry to recover, by its names on the volume (GetEntryPathNames): a name holding "\"
  // stays one component. The engine asks about the entry by those names joined with "\".
  // Each call is one file of the run, also where two entries have the same names.
  void AddSource(std::vector<std::string> names);

  // Answers the engine's question, on the engine's thread (the hooks ask the user). Names come
  // from the volume, so the target always lies under the destination; an empty answer skips the
  // file. A target that could not be created is logged with systemError's text, the system's
  // reason, when it is not ERROR_SUCCESS.
  void Answer(TRecoveryQuery stage, std::string& name, uint32_t systemError = 0);
  // A line of the engine's log, from any thread: an error counts against the file in progress.
  void Logged(TMessageType level, const std::string& line);
  // The user stopped the recovery: the questions still coming are answered with skip.
  void Stop();
  bool Stopped() const;
  // The engine is done with the file in progress (from the engine's thread).
  void FileDone(TFileOutcome outcome);

  // How a run ended, for the box that announces it (read once the engine has ended the run).
  // Incomplete: the run went through, but files were not written or the volume no longer holds
  // them whole.
  enum class TOutcome { Completed, Stopped, Failed, Incomplete };
  struct TEnd {
    TOutcome Outcome;
    int32_t Recovered;       // files written whole
    int32_t Total;           // files handed to the run
    int32_t OverallPercent;  // what the overall bar shows: the share actually done
    std::string Text, Caption;
    unsigned Flags;
    int32_t LinesLeftOut;  // error lines the text counts but does not list
  };
  // The text lists at most MaxListedErrors error lines in each part, and no more than let
  // `fits` accept it (when given); it counts those left out and, when logPath is given, says
  // that the whole list is in the log there.
  TEnd End(const std::function<bool(const std::string& Text)>& fits = nullptr, const std::string& logPath = {}) const;

  int32_t FailedCount() const;
  // The text of End(): "Recovery completed!" for a run that recovered every file whole; for a
  // run the user stopped, one that wrote nothing because every file failed, or one that left
  // files unwritten or incomplete, what happened and "N of M files recovered". Then how many files could not be written, and apart from them how many
  // the volume no longer holds whole, each with their error lines.
  std::string DoneText() const { return End().Text; }

  // Shows the file in progress.
  std::function<void(const std::string& SourcePath)> OnFileStarted;
  // A message box: the button pressed (IDYES ...).
  std::function<int(const std::string& Text, const std::string& Caption, unsigned Flags)> OnMessageBox;
  // The save dialog over FileName; true, with the chosen name, when the user confirms.
  std::function<bool(std::string& FileName)> OnChooseName;

  // The most error lines the done text lists in each part.
  static constexpr size_t MaxListedErrors = 12;

 private:
  void AnswerTargetName(std::string& name);
  void AnswerExisting(std::string& name);

  // A question answered with skip because the run was stopped.
  void CutByStop();

  const std::string dest_folder_;
  const bool keep_folders_;
  const TExistsPolicy policy_;
  std::unordered_map<std::string, std::vector<std::string>> sources_;
  int32_t total_ = 0;
  // Folders (lower case, ending in "\") looked at in this run, and those it made itself.
  std::unordered_set<std::string> seen_folders_, made_folders_;
  int32_t cut_by_stop_ = 0;

  // Guards what the log listener changes: it runs on the engine's thread.
  mutable std::mutex lock_;
  bool stopped_ = false;
  int32_t current_file_ = 0;  // files are numbered from 1 as the engine asks about them
  std::unordered_set<int32_t> failed_files_;  // files with an error line or a failed creation
  std::unordered_map<int32_t, TFileOutcome> outcomes_;
  std::vector<std::pair<int32_t, std::string>> error_lines_;  // by file
};

}  // namespace kw
