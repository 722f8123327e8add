// The engine's front unit: the log journal, and the undelete master, the one object the main
// window calls. The master keeps one scanner per usable volume, scans a queue of drives one
// after another, holds the scan filter, applies list filters on the GUI thread, and recovers
// chosen entries on a thread of its own, raising the events the window sets. CreateEngine and
// FreeEngine make and free the engine's three globals.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Format.h"
#include "base/StringList.h"
#include "base/Thread.h"
#include "engine/RegEx.h"
#include "engine/UndeleteClasses.h"
#include "engine/UndeleteTypes.h"

namespace kw {

enum TMessageType : uint8_t { mtDebug = 0, mtInformation = 1, mtWarning = 2, mtError = 3 };

// A log listener; it runs on the thread that logs.
using TLogProc = std::function<void(TMessageType Level, const std::string& Line)>;

class TLogJournal {
 public:
  TLogJournal() = default;
  ~TLogJournal();
  TLogJournal(const TLogJournal&) = delete;
  TLogJournal& operator=(const TLogJournal&) = delete;

  // Stores "[<local date and time>] " + Format(`fmt`, Args) and passes it to the listeners. A
  // format that does not fit its arguments stores nothing and calls no listener.
  template <class... Args>
  void LogFmt(TMessageType level, std::string_view fmt, const Args&... argList) {
    if constexpr (sizeof...(Args) == 0) {
      LogArgs(level, fmt, {});
    } else {
      const FormatArg list[] = {FormatArg(argList)...};
      LogArgs(level, fmt, list);
    }
  }
  // The message is used as the format: a "%" in it is a format directive.
  void Log(TMessageType level, std::string_view msg) { LogArgs(level, msg, {}); }
  void LogArgs(TMessageType level, std::string_view fmt, std::span<const FormatArg> args);

  void AddListener(TLogProc listener);
  // Removes the listener at `index`; nothing when `index` is out of range.
  void RemoveListener(int32_t index);
  void ClearListeners();
  int32_t ListenerCount() const;

  // Every line logged, oldest first.
  std::vector<std::string> Lines() const;
  int32_t LineCount() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  std::vector<TLogProc> listeners_;
};

// The stage of a recovery's question about a target name.
enum TRecoveryQuery : uint8_t {
  rqTargetName = 0,    // the name holds the entry's full source path; answer the target path
  rqTargetExists = 1,  // the name holds a target that existed before the run: the same name
                       // overwrites it (one the run wrote itself takes the next numbered name
                       // without a question)
  rqCreateFailed = 2,  // the target could not be created; the file is skipped. The handler
                       // is called with the system's reason as the thread's last error
};

// How the recovery of a file that was given a target ended.
enum TFileOutcome : uint8_t {
  foWritten = 0,     // the target holds the file whole
  foCut = 1,         // the volume no longer holds all of the file: a new target holds what it has;
                     // an existing file being overwritten stays as it was
  foNotWritten = 2,  // the target could not be made or written; nothing of the copy is left
  foIncomplete = 3,  // a write failed and the partial target could not be deleted
  foStopped = 4,     // the user stopped the run during the file: nothing of the copy is left, or,
                     // when the stop came while its named streams were copied, its data whole
                     // without the streams not copied yet
};

// An event the window sets: assigning and raising are safe from any thread, and raising an
// unset event does nothing. The handler runs without any engine lock held.
template <class Signature>
class TEvent;
template <class... Args>
class TEvent<void(Args...)> {
 public:
  using THandler = std::function<void(Args...)>;
  TEvent& operator=(THandler handler) {
    std::lock_guard guard(lock_);
    handler_ = std::move(handler);
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(Get()); }
  THandler Get() const {
    std::lock_guard guard(lock_);
    return handler_;
  }
  void operator()(Args... argList) const {
    if (const THandler handler = Get()) handler(std::forward<Args>(argList)...);
  }

 private:
  mutable std::mutex lock_;
  THandler handler_;
};

using TFileFoundEvent = TEvent<void(const std::string& FullPath, PFileInfo Entry)>;
using TScanCompleteEvent = TEvent<void(int32_t FilesFound)>;
using TPercentEvent = TEvent<void(int32_t Percent)>;
using TRecoveryQueryEvent = TEvent<void(TRecoveryQuery Stage, std::string& FileName)>;
using TEngineEvent = TEvent<void()>;
using TScannerEvent = TEvent<void(TScanner& Scanner)>;
using TFileDoneEvent = TEvent<void(TFileOutcome Outcome)>;

// Whether a recovery may create a file at `path`: no ".." component, and no ":" but the one
// after a leading drive letter.
bool IsSafeTargetPath(std::string_view path);
// The name of the copy that replaces target once whole: in target's folder, so that the replace
// stays on one volume, and no longer than target's own name, so that it fits wherever target
// does. Different attempts give different names, as far as the length allows.
std::string NameBeside(std::string_view target, uint64_t attempt);

// For tests of a machine out of memory: while set, a recovery cannot allocate its copy buffer.
void SetCopyBufferFails(bool fails);

// Whether a named stream's name may follow "file:" in a target name: not empty, and no "\",
// "/", ":" or control characters.
bool IsSafeStreamName(std::string_view name);

class TUndeleteMaster : public TThread, public TScannerHost {
 public:
  // Copy blocks of a recovery.
  static constexpr int32_t CopyBlockSize = 65536;

  // The recovery thread is made suspended; the first recovery starts it.
  TUndeleteMaster();
  // Stops the scan and the recovery and joins every thread before anything goes.
  ~TUndeleteMaster() override;

  // Rebuilds the scanner list from the drives; 0, or 9 while a scan or a recovery runs.
  int32_t RefreshDisks();
  // Starts scanning the request's roots, one drive after another. 0; 9 while a scan or a
  // recovery runs; 12 when the request has no folder list. Sets the last error to the result.
  int32_t StartScan(const TScanMask& mask, uint8_t op);
  // Empties the drive queue and stops the running scanner; the scan still ends through
  // OnScanComplete.
  void StopScan();
  // Applies a list filter to the found-files view on the GUI thread, then raises
  // OnFilterApplied.
  void ApplyFilter(const TFileFilter& filter);
  // Queues entries (files, and folders with everything below them) for recovery on the
  // master's thread. 0; 12 for an empty list; 9 while a scan runs.
  int32_t RecoverFiles(std::span<const PFileInfo> files);
  // Ends the running recovery after the current block. A stop while a file's data are copied
  // deletes its partial copy, and a file it was to overwrite stays as it was; a stop while its
  // named streams are copied keeps its data whole, without the streams not copied yet, and
  // they replace the file it was to overwrite.
  void StopRecovery();

  // These two are refused while a scan runs; the scan-complete event may change at any time.
  void SetOnFileFound(TFileFoundEvent::THandler handler);
  void SetOnScanProgress(TPercentEvent::THandler handler);
  void SetOnScanComplete(TScanCompleteEvent::THandler handler);

  bool Scanning() const { return scanning_; }
  bool Recovering() const;
  int32_t ScannerCount() const;
  // The scanner at `index`, nil outside the list. Valid until the next RefreshDisks.
  TScanner* Scanner(int32_t index) const;
  // The volumes of the last scan that could not be read whole, in the order scanned; each
  // with the error lines logged for it and the files still found on it.
  std::vector<TVolumeReadErrors> ScanReadErrors() const;
  // The drives of the last scan that could not be scanned at all (not found, or their pass
  // failed), in the order met.
  std::vector<char> UnscannedDrives() const;
  // The scan name patterns compiled from the last request's masks.
  const TStringList& ScanPatterns() const { return scan_regex_.Masks; }

  // Percent helpers: nothing when `total` <= 0 or the event is unset.
  void DoOverallProgress(int64_t done, int64_t total);
  void DoFileProgress(int64_t done, int64_t total);
  void DoRecoveryDone();

  // TScannerHost
  TFilesMasterList& ScanList() override;
  bool ScanFilterTest(const TFileInfo& entry) override;
  void ScanNextDisk(TScanner* scanner) override;
  void DoScanProgress(int64_t done, int64_t total) override;
  void ScanStarted(TScanner& scanner) override;
  void FileFound(const std::string& fullPath, PFileInfo entry) override;
  bool ScanStopRequested() override { return stop_scan_requested_; }

  TFileFoundEvent OnFileFound;
  TScanCompleteEvent OnScanComplete;
  TPercentEvent OnScanProgress;
  TRecoveryQueryEvent OnRecoveryQuery;
  TPercentEvent OnOverallProgress;
  TPercentEvent OnFileProgress;
  TEngineEvent OnRecoveryDone;
  // Raised on the recovery thread once a file given a target is done with, after its log lines.
  TFileDoneEvent OnFileDone;
  TEngineEvent OnFilterApplied;
  TScannerEvent OnScanStart;  // the window leaves it unset

 protected:
  void Execute() override;
  void TerminatedSet() override;

 private:
  struct TRecoveryItem;
  void CompileScanMasks(const std::string& masks);
  void NoteUnscanned(char letter);
  void ClearEvents();
  void Shutdown();
  // A work item: the entry's slot in the master list, NoSlot for what was no live entry when
  // handed over (its turn reports that). Four bytes: a run may hold every entry of the list.
  using TWorkItem = uint32_t;
  static constexpr TWorkItem NoSlot = UINT32_MAX;
  // Appends the entries not yet in the work list.
  void HandOver(std::span<const TWorkItem> items);
  // The children of a folder entry, in master-list order (the index is built once per run and
  // lives until the run ends).
  std::span<const TWorkItem> FolderChildren(PFileInfo folder);
  void RecoverEntry(TWorkItem workItem);
  void RecoverFile(const TRecoveryItem& item);
  bool AskTarget(const TRecoveryItem& item, std::string& name, bool& overwrite);
  // Writes the file to `name`: a new file there, or, to overwrite, a copy beside the existing file
  // that replaces it once whole.
  TFileOutcome WriteTarget(const TRecoveryItem& item, const std::string& name, bool overwrite);
  // The entry's data as the copy reads them (an encrypted file's raw); nil when there is none.
  std::unique_ptr<TRecoveryStream> OpenSource(const TRecoveryItem& item);
  // How a copy ended: the bytes it wrote, and whether a user stop or a failed write ended it.
  struct TCopyResult {
    int64_t Bytes = 0;
    bool Stopped = false;
    bool WriteFailed = false;
    uint32_t WriteError = 0;  // the system's code for the failed write
    bool NoMemory = false;    // no copy buffer: nothing was copied
  };
  TCopyResult CopyData(TStream& source, sys::OsFile& target, int64_t progressTotal);
  // Copies the named streams beside the written file's data (`written`, which becomes `name`), each
  // into "file:stream", and lists those made in `made`. A stop, or a stream that cannot be made or
  // written, ends the copying of streams: that stream's partial target goes, the file's data stay.
  TCopyResult CopyNamedStreams(const TRecoveryItem& item, const std::string& written, const std::string& name,
                               std::vector<std::string>& made);
  // Logs a copy that gave fewer bytes than the entry claims, and by how many.
  void LogIfCut(const std::string& name, int64_t copied, int64_t expected);
  // Gives the written file the entry's times and attributes, and closes it.
  void FinishFile(const TRecoveryItem& item, sys::OsFile& target, const std::string& name);
  // Deletes what a copy left unfinished; where that fails the file stays and is reported
  // incomplete.
  TFileOutcome DropPartial(sys::OsFile& target, const std::string& written, TFileOutcome outcome);
  // The file's data are whole in `written`: copies its streams, finishes it and, to overwrite,
  // replaces `name` with it, and the streams `name` had with its own.
  TFileOutcome KeepWhole(const TRecoveryItem& item, sys::OsFile& target, const std::string& written,
                         const std::string& name, bool overwrite, bool cut);
  // The run's reader of the scanner's volume, opened on first use: one per volume and run.
  TDiskBuffer* ReaderFor(TScanner* scanner);

  // Guards the drive queue, the scan session state, the work list and the recovery state.
  // Never held across a marshalled call, a scanner start or an event.
  mutable std::mutex lock_;
  std::condition_variable work_ready_;

  std::atomic<bool> scanning_{false};
  std::atomic<bool> stop_scan_requested_{false};
  std::vector<std::unique_ptr<TScanner>> scanners_;
  uint8_t scan_op_ = OP_NONE;
  TStringList drive_queue_;
  TFileFilter scan_filter_;
  TRegExCalc scan_regex_;
  std::vector<TVolumeReadErrors> scan_read_errors_;
  std::vector<char> unscanned_drives_;

  TFileFilter filter_request_;

  std::vector<TWorkItem> work_list_;
  std::vector<bool> held_;  // by slot: the entries in work_list_
  size_t stop_mark_ = 0;                 // entries queued when the last stop came
  bool recovering_ = false;
  std::atomic<bool> stop_recovery_{false};
  std::vector<TWorkItem> children_;  // per run: entries with a parent, grouped by it in list order
  // The most entries a run's expansions can hand over (every entry once). Near it, the work
  // list is made that large at once rather than grown, which holds the old array and the new.
  std::atomic<size_t> work_hint_{0};
  std::unordered_map<TScanner*, std::unique_ptr<TDiskBuffer>> readers_;  // per run, recovery thread only
  // Per run, recovery thread only: the targets the run created or replaced, by TargetKey.
  std::unordered_set<uint64_t> run_targets_;
  std::vector<uint8_t> copy_buffer_;                                      // per run, recovery thread only
  size_t next_ = 0;     // the work-list entry handled next
  size_t trimmed_ = 0;  // handled entries taken off the front of the work list, for progress
  bool children_built_ = false;
};

// The engine's globals; nil while the engine is not created.
extern TLogJournal* LogJournal;
extern TUndeleteMaster* UndeleteMaster;
extern TFilesMasterList* MasterList;

// Creates LogJournal, then UndeleteMaster, then MasterList.
void CreateEngine();
// Clears the journal's listeners, then frees UndeleteMaster (which stops and joins every
// thread), MasterList and LogJournal, in that order. Also run at program end.
void FreeEngine();

}  // namespace kw
