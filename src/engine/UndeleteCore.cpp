#include "engine/UndeleteCore.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <random>

#include "base/DateTime.h"
#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "engine/DiskBuffer.h"
#include "engine/FilesMasterList.h"
#include "engine/NtfsRecoveryStream.h"
#include "engine/NtfsUndelete.h"
#include "engine/RecoveryTargets.h"
#include "engine/UndeleteErr.h"
#include "sys/Clock.h"
#include "sys/Drives.h"
#include "sys/File.h"
#include "sys/LastError.h"
#include "sys/Text.h"

namespace kw {

TLogJournal::~TLogJournal() { ClearListeners(); }

void TLogJournal::LogArgs(TMessageType level, std::string_view fmt, std::span<const FormatArg> args) {
  std::string line;
  std::vector<TLogProc> listeners;
  try {
    line = Format("[%s] ", DateTimeToStr(Now())) + FormatArgs(fmt, args);
    std::lock_guard guard(lock_);
    lines_.push_back(line);
    listeners = listeners_;
  } catch (...) {
    return;  // a format that does not fit, or no memory: nothing is logged
  }
  // Outside the lock: a listener may log in turn.
  try {
    for (const TLogProc& listener : listeners)
      if (listener) listener(level, line);
  } catch (...) {
    // A failing listener ends this line's delivery.
  }
}

void TLogJournal::AddListener(TLogProc listener) {
  std::lock_guard guard(lock_);
  listeners_.push_back(std::move(listener));
}

void TLogJournal::RemoveListener(int32_t index) {
  std::lock_guard guard(lock_);
  if (index < 0 || static_cast<size_t>(index) >= listeners_.size()) return;
  listeners_.erase(listeners_.begin() + index);
}

void TLogJournal::ClearListeners() {
  std::lock_guard guard(lock_);
  listeners_.clear();
}

int32_t TLogJournal::ListenerCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int32_t>(listeners_.size());
}

std::vector<std::string> TLogJournal::Lines() const {
  std::lock_guard guard(lock_);
  return lines_;
}

int32_t TLogJournal::LineCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int32_t>(lines_.size());
}

TLogJournal* LogJournal = nullptr;
TUndeleteMaster* UndeleteMaster = nullptr;
TFilesMasterList* MasterList = nullptr;

// ---- the undelete master ----

namespace {

template <class... Args>
void Log(TMessageType level, std::string_view fmt, const Args&... argList) {
  if (LogJournal) LogJournal->LogFmt(level, fmt, argList...);
}

std::string ErrorName(int32_t code) {
  std::string name;
  EngineErrorName(code, name);
  return name;
}

int32_t Percent(int64_t done, int64_t total) { return static_cast<int32_t>(done * 100 / total); }

// A target's name in one case, hashed (FNV-1a): eight bytes a file, for runs of a million files.
// A name that shares its key with one the run wrote (one chance in about 2^64) only sends its
// file to a numbered name.
uint64_t TargetKey(const std::string& name) {
  uint64_t key = 14695981039346656037ull;
  for (const char c : AnsiLowerCase(name)) key = (key ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return key;
}

// The attribute bits a written file can be given; the others (folder, compressed, encrypted,
// sparse, reparse point) describe how the volume stored the entry.
constexpr uint32_t SettableAttributes = 0x01 | 0x02 | 0x04 | 0x20 | 0x100 | 0x1000 | 0x2000;
constexpr uint32_t NormalAttribute = 0x80;

// A path component the system reads as the parent folder: "..", and dots with blanks that
// the system trims down to it.
bool IsParentComponent(std::string_view part) {
  if (part.find("..") == std::string_view::npos) return false;
  return part.find_first_not_of(". ") == std::string_view::npos;
}

char LowerLetter(char c) { return sys::LowerAnsi(c); }

// Whether an NTFS entry's record marks its data encrypted. Caller holds the engine lock.
bool IsEncryptedEntry(PFileInfo entry) {
  const TNtfsFileInfo* info = MasterList->GetData<TNtfsFileInfo>(entry, DATA_NTFS_FILE);
  return info && info->Encrypted;
}

}  // namespace

bool IsSafeTargetPath(std::string_view path) {
  if (path.empty()) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    if (IsParentComponent(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  const bool driveLetter = path.size() >= 2 && path[1] == ':' &&
                           ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
  const size_t colon = path.find(':', driveLetter ? 2 : 0);
  return colon == std::string_view::npos;
}

bool IsSafeStreamName(std::string_view name) {
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

// What the recovery of one file needs of its entry, read under the engine lock.
struct TUndeleteMaster::TRecoveryItem {
  PFileInfo Entry = nullptr;
  std::string FullPath;
  int64_t Size = 0;
  uint32_t Attributes = 0;
  TFileTime CreationTime = 0;
  TFileTime LastWriteTime = 0;
  TScanner* Scanner = nullptr;
  bool Ntfs = false;
  bool Encrypted = false;
};

TUndeleteMaster::TUndeleteMaster() = default;

TUndeleteMaster::~TUndeleteMaster() { Shutdown(); }

void TUndeleteMaster::ClearEvents() {
  OnFileFound = nullptr;
  OnScanComplete = nullptr;
  OnScanProgress = nullptr;
  OnRecoveryQuery = nullptr;
  OnOverallProgress = nullptr;
  OnFileProgress = nullptr;
  OnRecoveryDone = nullptr;
  OnFileDone = nullptr;
  OnFilterApplied = nullptr;
  OnScanStart = nullptr;
}

void TUndeleteMaster::Shutdown() {
  ClearEvents();
  std::vector<TScanner*> scanners;
  {
    std::lock_guard guard(lock_);
    stop_scan_requested_ = true;
    drive_queue_.Clear();
    stop_mark_ = work_list_.size();
    stop_recovery_ = true;
    for (const auto& scanner : scanners_) scanners.push_back(scanner.get());
  }
  for (TScanner* scanner : scanners) scanner->Stopped = true;
  Terminate();
  WaitFor();
  // Every worker is joined before any scanner goes: a worker that ends its pass may still be
  // starting the next scanner.
  for (TScanner* scanner : scanners) scanner->Kill();
  std::vector<std::unique_ptr<TScanner>> gone;
  {
    std::lock_guard guard(lock_);
    gone.swap(scanners_);
  }
  gone.clear();
}

TFilesMasterList& TUndeleteMaster::ScanList() { return *MasterList; }

bool TUndeleteMaster::Recovering() const {
  std::lock_guard guard(lock_);
  return recovering_;
}

int32_t TUndeleteMaster::ScannerCount() const {
  std::lock_guard guard(lock_);
  return static_cast<int32_t>(scanners_.size());
}

TScanner* TUndeleteMaster::Scanner(int32_t index) const {
  std::lock_guard guard(lock_);
  if (index < 0 || static_cast<size_t>(index) >= scanners_.size()) return nullptr;
  return scanners_[index].get();
}

// ---- disks and scans ----

int32_t TUndeleteMaster::RefreshDisks() {
  if (scanning_ || Recovering()) {
    SetEngineError(ERR_ALREADY_SCANNING);
    Log(mtWarning, "Couldn't refresh disk list: scan in progress");
    return ERR_ALREADY_SCANNING;
  }
  Log(mtInformation, "Initializing the list of available drives");
  std::vector<std::unique_ptr<TScanner>> removed;
  {
    sys::CriticalErrorsOff noErrorBoxes;
    std::string letters;
    const uint32_t drives = sys::LogicalDrives();
    for (int i = 0; i < 26; ++i) {
      if (!(drives & (1u << i))) continue;
      const char letter = static_cast<char>('A' + i);
      const sys::DriveKind kind = sys::DriveKindOf(GetDriveRoot(letter));
      if (kind == sys::DriveKind::Removable || kind == sys::DriveKind::Fixed || kind == sys::DriveKind::RamDisk)
        letters += letter;
    }
    std::vector<std::unique_ptr<TScanner>> kept;
    std::vector<std::unique_ptr<TScanner>> current;
    {
      std::lock_guard guard(lock_);
      current.swap(scanners_);
    }
    for (auto& scanner : current) {
      const size_t at = letters.find(scanner->DriveLetter());
      if (at != std::string::npos && GetVolumeSerial(scanner->DriveLetter()) == scanner->VolumeSerial()) {
        letters.erase(at, 1);
        kept.push_back(std::move(scanner));
      } else {
        removed.push_back(std::move(scanner));
      }
    }
    for (char letter : letters)
      if (const TScannerClass create = GetScannerClass(letter)) kept.push_back(create(letter, *this));
    std::lock_guard guard(lock_);
    scanners_.swap(kept);
  }
  for (auto& scanner : removed) scanner->Kill();
  removed.clear();  // their entries leave the master list

  for (int32_t i = 0; TScanner* scanner = Scanner(i); ++i) {
    scanner->OpenVolume();
    Log(mtDebug, "Disk [-%s-]:: Volume Label: %s; File System: %s; TotalSpace: %f Gb", scanner->DriveLetter(),
        scanner->VolumeLabel(), FileSystemNames[scanner->FsType() < 5 ? scanner->FsType() : 0],
        static_cast<double>(scanner->TotalSize()) / 1073741824.0);
  }
  return ERR_NO_ERROR;
}

void TUndeleteMaster::CompileScanMasks(const std::string& masks) {
  scan_regex_.Masks.Clear();
  std::string all = Trim(masks);
  if (all == "*.*") all = "*";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string piece = Trim(std::string_view(all).substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    if (piece.find_first_of("*?") == std::string::npos) piece = "*" + piece + "*";
    const size_t dot = piece.rfind('.');
    if (dot != std::string::npos) {
      std::string name = dot > 0 ? piece.substr(0, dot) : std::string(1, '*');
      std::string extension = dot + 1 < piece.size() ? piece.substr(dot + 1) : std::string(1, '*');
      WildcardToRegEx(name);
      WildcardToRegEx(extension);
      piece = name + "[.]" + extension;
    } else {
      WildcardToRegEx(piece);
    }
    scan_regex_.Masks.Add(piece);
  }
}

int32_t TUndeleteMaster::StartScan(const TScanMask& mask, uint8_t op) {
  if (scanning_ || Recovering()) return SetEngineError(ERR_ALREADY_SCANNING);
  if (!mask.Folders) return SetEngineError(ERR_INVALID_PARAMETER);
  {
    std::lock_guard guard(lock_);
    std::vector<std::string> roots;
    for (int i = 0; i < mask.Folders->Count(); ++i) {
      std::string root = AnsiLowerCase(Trim(mask.Folders->Get(i)));
      if (!root.empty()) roots.push_back(std::move(root));
    }
    // One of equal roots, and no root inside another, stays.
    drive_queue_.Clear();
    for (size_t i = 0; i < roots.size(); ++i) {
      bool inside = false;
      for (size_t j = 0; j < roots.size() && !inside; ++j) {
        if (i == j || !roots[i].starts_with(roots[j])) continue;
        inside = roots[i] != roots[j] || j < i;
      }
      if (!inside) drive_queue_.Add(roots[i]);
    }
    scan_op_ = op;
    scan_filter_ = mask.Filter;
    CompileScanMasks(scan_filter_.Masks);
    stop_scan_requested_ = false;
    scan_read_errors_.clear();
    unscanned_drives_.clear();
    scanning_ = true;
  }
  MasterList->ResetFileCount();
  ScanNextDisk(nullptr);
  return SetEngineError(ERR_NO_ERROR);
}

void TUndeleteMaster::ScanNextDisk(TScanner* finished) {
  if (finished && IsFatalError(finished->LastError())) {
    TakeEngineError();
    Log(mtError, "Couldn't scan disk [-%s-]: %s", finished->DriveLetter(), ErrorName(finished->LastError()));
    NoteUnscanned(finished->DriveLetter());
  }
  if (finished) {
    TVolumeReadErrors errors = finished->ReadErrors();
    std::lock_guard guard(lock_);
    if (errors.Count > 0) scan_read_errors_.push_back(std::move(errors));
  }
  for (;;) {
    char letter = 0;
    TScanner* next = nullptr;
    TStringList folders;
    {
      std::lock_guard guard(lock_);
      if (drive_queue_.Count() == 0) {
        scanning_ = false;
      } else {
        letter = drive_queue_.Get(0)[0];
        for (int i = 0; i < drive_queue_.Count();) {
          if (LowerLetter(drive_queue_.Get(i)[0]) == LowerLetter(letter)) {
            folders.Add(drive_queue_.Get(i));
            drive_queue_.Delete(i);
          } else {
            ++i;
          }
        }
        for (const auto& scanner : scanners_)
          if (LowerLetter(scanner->DriveLetter()) == LowerLetter(letter)) next = scanner.get();
      }
    }
    if (!letter) {
      const int32_t found = MasterList->FileCount();
      Log(mtInformation, "Scan completed, %d file(s) found", found);
      OnScanComplete(found);
      return;
    }
    Log(mtInformation, "Scanning disk [-%s-]...", letter);
    if (!next) {
      Log(mtWarning, "Disk [-%s-] not found or can't be scanned", letter);
      NoteUnscanned(letter);
      continue;
    }
    TScanMask mask;
    mask.Filter = scan_filter_;
    mask.Folders = &folders;
    int32_t code = ERR_NO_ERROR;
    try {
      code = next->Start(mask, scan_op_);
    } catch (const std::bad_alloc&) {
      code = SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    } catch (...) {
      code = SetEngineError(ERR_ACCESS_VIOLATION);
    }
    if (!IsFatalError(code)) return;  // its worker comes back here
    Log(mtError, "Couldn't scan disk [-%s-]: %s", letter, ErrorName(TakeEngineError()));
    NoteUnscanned(letter);
  }
}

void TUndeleteMaster::NoteUnscanned(char letter) {
  std::lock_guard guard(lock_);
  unscanned_drives_.push_back(letter);
}

std::vector<char> TUndeleteMaster::UnscannedDrives() const {
  std::lock_guard guard(lock_);
  return unscanned_drives_;
}

std::vector<TVolumeReadErrors> TUndeleteMaster::ScanReadErrors() const {
  std::lock_guard guard(lock_);
  return scan_read_errors_;
}

void TUndeleteMaster::StopScan() {
  if (!scanning_) return;
  Log(mtWarning, "Scan terminated by user");
  std::lock_guard guard(lock_);
  stop_scan_requested_ = true;
  drive_queue_.Clear();
  for (const auto& scanner : scanners_) scanner->Stopped = true;
}

bool TUndeleteMaster::ScanFilterTest(const TFileInfo& entry) {
  const TFileFilter& filter = scan_filter_;
  const uint32_t flags = filter.Flags;
  if ((flags & FILTER_CONDITION) && !(entry.Condition > filter.MinCondition)) return false;
  if ((flags & FILTER_ATTRIBUTES) && !FilterAttributesTest(filter, entry.Attributes)) return false;
  if ((flags & FILTER_SIZE) && !FilterSizeTest(filter, entry.Size)) return false;
  if (flags & FILTER_DATE) {
    // Whole calendar days of local time.
    auto day = [&](TFileTime time) {
      TDateTime value = filter.DateFrom;
      FileTimeToLocalDateTime(time, value);
      return std::floor(value);
    };
    const double created = day(entry.CreationTime);
    const double written = day(entry.LastWriteTime);
    const double from = std::floor(filter.DateFrom);
    const double to = std::floor(filter.DateTo);
    if (flags & FILTER_DATE_BETWEEN) {
      if (!(from <= created && created <= to) && !(from <= written && written <= to)) return false;
    } else if (flags & FILTER_DATE_BEFORE) {
      if (!(created < from) && !(written < from)) return false;
    } else if (flags & FILTER_DATE_AFTER) {
      if (!(created > from) && !(written > from)) return false;
    }
  }
  if ((flags & FILTER_NAME) && !scan_regex_.MatchAny(entry.Name)) return false;
  return true;
}

void TUndeleteMaster::DoScanProgress(int64_t done, int64_t total) {
  if (total > 0) OnScanProgress(Percent(done, total));
}

void TUndeleteMaster::ScanStarted(TScanner& scanner) { OnScanStart(scanner); }

void TUndeleteMaster::FileFound(const std::string& fullPath, PFileInfo entry) { OnFileFound(fullPath, entry); }

void TUndeleteMaster::SetOnFileFound(TFileFoundEvent::THandler handler) {
  if (!scanning_) OnFileFound = std::move(handler);
}

void TUndeleteMaster::SetOnScanProgress(TPercentEvent::THandler handler) {
  if (!scanning_) OnScanProgress = std::move(handler);
}

void TUndeleteMaster::SetOnScanComplete(TScanCompleteEvent::THandler handler) { OnScanComplete = std::move(handler); }

void TUndeleteMaster::ApplyFilter(const TFileFilter& filter) {
  {
    std::lock_guard guard(lock_);
    filter_request_ = filter;
  }
  TThread::Synchronize(nullptr, [this] {
    TFileFilter request;
    {
      std::lock_guard guard(lock_);
      request = filter_request_;
    }
    MasterList->ListFilter().SetFilter(request);
    OnFilterApplied();
  });
}

// ---- recovery ----

void TUndeleteMaster::DoOverallProgress(int64_t done, int64_t total) {
  if (total > 0) OnOverallProgress(Percent(done, total));
}

void TUndeleteMaster::DoFileProgress(int64_t done, int64_t total) {
  if (total > 0) OnFileProgress(Percent(done, total));
}

void TUndeleteMaster::DoRecoveryDone() { OnRecoveryDone(); }

int32_t TUndeleteMaster::RecoverFiles(std::span<const PFileInfo> files) {
  Log(mtInformation, "Recover multiple files...");
  if (files.empty()) return SetEngineError(ERR_INVALID_PARAMETER);
  // A scan may free the entries of the volume it starts on.
  if (scanning_) return SetEngineError(ERR_ALREADY_SCANNING);
  SetEngineError(ERR_NO_ERROR);
  std::vector<TWorkItem> items;
  {
    TEngineGuard engine(EngineLock());
    for (const PFileInfo file : files) {
      if (!file) continue;
      const size_t slot = MasterList ? MasterList->SlotOf(file) : SIZE_MAX;
      items.push_back(slot < NoSlot ? static_cast<TWorkItem>(slot) : NoSlot);
    }
  }
  HandOver(items);
  if (!Started()) Start();
  return ERR_NO_ERROR;
}

void TUndeleteMaster::HandOver(std::span<const TWorkItem> items) {
  std::lock_guard guard(lock_);
  // Growing to the most the run can hold, when that is no more than doubling would take anyway.
  const size_t needed = work_list_.size() + items.size();
  if (needed > work_list_.capacity() && work_hint_ >= needed && work_hint_ <= 2 * needed) work_list_.reserve(work_hint_);
  for (const TWorkItem item : items) {
    if (item != NoSlot) {
      if (item >= held_.size()) held_.resize(std::max<size_t>(item + 1, 2 * held_.size()));
      if (held_[item]) continue;
      held_[item] = true;
    }
    work_list_.push_back(item);
  }
  if (!recovering_ && next_ < work_list_.size()) {
    recovering_ = true;
    stop_recovery_ = false;
    stop_mark_ = 0;
  }
  work_ready_.notify_all();
}

void TUndeleteMaster::StopRecovery() {
  Log(mtWarning, "Recovery terminated by user");
  std::lock_guard guard(lock_);
  stop_mark_ = work_list_.size();
  stop_recovery_ = true;
}

void TUndeleteMaster::TerminatedSet() {
  std::lock_guard guard(lock_);
  work_ready_.notify_all();
}

void TUndeleteMaster::Execute() {
  for (;;) {
    std::optional<TWorkItem> item;
    {
      std::unique_lock lock(lock_);
      work_ready_.wait(lock, [this] { return Terminated() || recovering_; });
      if (Terminated()) return;
      if (stop_recovery_) {
        // A stop drops every entry queued before it; hand-overs after it stay.
        const size_t dropped = std::min(std::max(stop_mark_, next_), work_list_.size());
        work_list_.erase(work_list_.begin(), work_list_.begin() + static_cast<std::ptrdiff_t>(dropped));
        // Only what was handed over after the stop is held now.
        std::fill(held_.begin(), held_.end(), false);
        for (const TWorkItem item : work_list_)
          if (item != NoSlot) held_[item] = true;
        next_ = 0;
        trimmed_ = 0;
        stop_mark_ = 0;
        stop_recovery_ = false;
      }
      if (next_ < work_list_.size()) {
        item = work_list_[next_];
      } else {
        std::vector<TWorkItem>().swap(work_list_);
        std::vector<bool>().swap(held_);
        next_ = 0;
        trimmed_ = 0;
        recovering_ = false;
        std::vector<TWorkItem>().swap(children_);
        children_built_ = false;
        work_hint_ = 0;
        readers_.clear();
        std::unordered_set<uint64_t>().swap(run_targets_);
        std::vector<uint8_t>().swap(copy_buffer_);
      }
    }
    if (!item) {
      DoRecoveryDone();
      continue;
    }
    try {
      RecoverEntry(*item);
    } catch (...) {
      SetEngineError(ERR_ACCESS_VIOLATION);
    }
    size_t done = 0, count = 0;
    {
      std::lock_guard guard(lock_);
      ++next_;
      done = trimmed_ + next_;
      count = trimmed_ + work_list_.size();
      // Handled entries leave the list (the bitmap still holds them): a run over a million
      // entries keeps only those still to come.
      if (next_ >= 1024 && next_ * 2 >= work_list_.size()) {
        work_list_.erase(work_list_.begin(), work_list_.begin() + static_cast<std::ptrdiff_t>(next_));
        trimmed_ += next_;
        stop_mark_ = stop_mark_ > next_ ? stop_mark_ - next_ : 0;
        next_ = 0;
      }
    }
    DoOverallProgress(static_cast<int64_t>(done), static_cast<int64_t>(count));
  }
}

std::span<const TUndeleteMaster::TWorkItem> TUndeleteMaster::FolderChildren(PFileInfo folder) {
  // Caller holds the engine lock. One pass over the list per run groups every entry under its
  // parent, by slot: four bytes an entry.
  if (!children_built_) {
    std::vector<TWorkItem>().swap(children_);
    children_ = MasterList->SlotsByParent();
    children_built_ = true;
    work_hint_ = static_cast<size_t>(MasterList->Count());
  }
  auto parentOf = [](TWorkItem slot) { return MasterList->EntryAt(slot)->Parent; };
  const auto first = std::partition_point(children_.begin(), children_.end(), [&](TWorkItem slot) {
    return std::less<PFileInfo>()(parentOf(slot), folder);
  });
  const auto last = std::partition_point(first, children_.end(), [&](TWorkItem slot) { return parentOf(slot) == folder; });
  return {first, last};
}

void TUndeleteMaster::RecoverEntry(TWorkItem workItem) {
  TRecoveryItem item;
  std::span<const TWorkItem> children;
  {
    TEngineGuard guard(EngineLock());
    const PFileInfo entry = workItem == NoSlot ? nullptr : MasterList->EntryAt(workItem);
    if (!entry) {
      SetEngineError(ERR_INVALID_PARAMETER);
      return;
    }
    if (entry->IsFolder) {
      children = FolderChildren(entry);
    } else {
      item.Entry = entry;
      item.FullPath = GetEntryFullPath(entry);
      item.Size = entry->Size;
      item.Attributes = entry->Attributes;
      item.CreationTime = entry->CreationTime;
      item.LastWriteTime = entry->LastWriteTime;
      item.Scanner = entry->Scanner;
      item.Ntfs = entry->Scanner && entry->Scanner->FsType() == FS_NTFS;
      item.Encrypted = item.Ntfs && IsEncryptedEntry(entry);
    }
  }
  if (!item.Entry) {
    HandOver(children);  // subfolders are expanded when the loop reaches them
    return;
  }
  RecoverFile(item);
}

bool TUndeleteMaster::AskTarget(const TRecoveryItem& item, std::string& name, bool& overwrite) {
  overwrite = false;
  for (;;) {
    if (name.empty()) return false;
    if (!IsSafeTargetPath(name)) {
      Log(mtError, "Target name %s refused: it leaves the destination folder or names a stream", name);
      SetEngineError(ERR_FILEIO_ERROR);
      sys::SetLastError(sys::kErrorInvalidName);
      OnRecoveryQuery(rqCreateFailed, name);
      return false;
    }
    if (!FileExists(name) || Terminated()) return !Terminated();
    if (run_targets_.contains(TargetKey(name))) {
      // The policies for an existing target are about the files that were there before the
      // run: one this run wrote stays, and the next file of its name takes a number.
      const std::string taken = name;
      name = FirstFreeName(taken, TargetNameTaken);
      Log(mtInformation, "File %s was written by this run: %s goes to %s", taken, item.FullPath, name);
      continue;
    }
    const std::string previous = name;
    OnRecoveryQuery(rqTargetExists, name);
    if (!name.empty() && sys::CompareAnsi(name, previous, true) == 0) {
      name = previous;  // the file that exists, whatever case the answer was written in
      overwrite = true;
      return true;
    }
  }
}

void TUndeleteMaster::RecoverFile(const TRecoveryItem& item) {
  if (Terminated()) return;
  // Without a handler there is no target: the entry's own path is on the volume being read.
  if (!OnRecoveryQuery) return;
  std::string name = item.FullPath;
  OnRecoveryQuery(rqTargetName, name);
  if (name.empty()) return;
  if (item.Encrypted) name += ".efs";
  bool overwrite = false;
  if (!AskTarget(item, name, overwrite)) return;
  OnFileDone(WriteTarget(item, name, overwrite));
}

std::string NameBeside(std::string_view target, uint64_t attempt) {
  const std::string folder = ExtractFilePath(target);
  const size_t room = std::max<size_t>(1, std::min<size_t>(ExtractFileName(target).size(), 8));
  // "~" and letters or digits: never a device name ("con", "lpt1"), never a trailing dot. A
  // one-character name has room for the character alone.
  std::string name = room > 1 ? "~" : "";
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (uint64_t rest = attempt; name.size() < room; rest /= kDigits.size()) name += kDigits[rest % kDigits.size()];
  return folder + name;
}

namespace {

std::atomic<bool> copyBufferFails{false};

// Creates the file an overwrite is written into, beside the file it is to replace. The first name
// tried differs from run to run and process to process; a name that is taken, by a file of the
// user's or another run's copy, is left alone and the next one tried. Empty when none could be
// created.
std::string CreateBeside(const std::string& name, sys::OsFile& file) {
  static std::atomic<uint64_t> nextAttempt{(uint64_t(std::random_device()()) << 20) ^ uint64_t(sys::TickCount())};
  constexpr int kMostTries = 100;
  for (int n = 0; n < kMostTries; ++n) {
    const std::string path = NameBeside(name, nextAttempt++);
    if (file.CreateNew(path, sys::FileShare::ReadWrite)) return path;
    if (sys::LastError() != sys::kErrorFileExists) return {};
  }
  return {};
}

std::string LastErrorText() { return sys::SysErrorMessage(sys::LastError()); }

// A finished copy carries the entry's attributes already, read-only perhaps.
bool RemoveEvenReadOnly(const std::string& path) {
  return sys::RemoveFile(path) || (sys::SetFileAttrs(path, NormalAttribute) && sys::RemoveFile(path));
}

// Where a folder keeps a file's named streams as files of their own, replacing the file leaves
// the old file's streams, which would read as the new file's: they go before the new ones come.
void DropReplacedStreams(const std::string& name) {
  for (const std::string& stream : sys::NamedStreamFiles(name)) {
    const std::string path = name + ":" + stream;
    if (RemoveEvenReadOnly(path)) continue;
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "File %s keeps the stream %s of the file it replaced: it could not be deleted: %s", name, path,
        LastErrorText());
  }
}

}  // namespace

void SetCopyBufferFails(bool fails) { copyBufferFails = fails; }

TFileOutcome TUndeleteMaster::WriteTarget(const TRecoveryItem& item, const std::string& name, bool overwrite) {
  // A new target is created where it goes; it did not exist when the name was settled, and
  // should one have appeared since, it is not truncated. An existing file is replaced only by
  // a whole copy, so a stop, a short read or a full disk leave it as it was.
  sys::OsFile target;
  const std::string written = overwrite ? CreateBeside(name, target)
                                        : (target.CreateNew(name, sys::FileShare::ReadWrite) ? name : std::string());
  if (written.empty()) {
    const uint32_t reason = sys::LastError();
    SetEngineError(ERR_FILEIO_ERROR);
    std::string failed = name;
    sys::SetLastError(reason);
    OnRecoveryQuery(rqCreateFailed, failed);
    return foNotWritten;
  }
  if (!overwrite) run_targets_.insert(TargetKey(name));
  // Said once it is so: where the partial file cannot be deleted, the drop says that instead.
  auto stopped = [&] {
    const TFileOutcome outcome = DropPartial(target, written, foStopped);
    if (overwrite) Log(mtWarning, "Recovery of %s stopped: %s was kept as it was", item.FullPath, name);
    else if (outcome == foStopped)
      Log(mtWarning, "Recovery of %s stopped: the partial file %s was deleted", item.FullPath, name);
    return outcome;
  };
  if (stop_recovery_) return stopped();
  std::unique_ptr<TRecoveryStream> source = OpenSource(item);
  if (!source) {
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "Couldn't read the data of %s", item.FullPath);
    return DropPartial(target, written, foNotWritten);
  }
  const int64_t expected = item.Encrypted ? source->Size() : item.Size;
  const TCopyResult copy = CopyData(*source, target, expected);
  source.reset();
  const int64_t copied = copy.Bytes;
  if (copy.NoMemory) {
    const TFileOutcome outcome = DropPartial(target, written, foNotWritten);
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    Log(mtError, "Couldn't write to %s: not enough memory for the copy", name);
    return outcome;
  }
  if (copy.Stopped) return stopped();
  if (copy.WriteFailed) {
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, overwrite ? "Couldn't write to %s: %s; the existing file was kept" : "Couldn't write to %s: %s", name,
        sys::SysErrorMessage(copy.WriteError));
    return DropPartial(target, written, foNotWritten);
  }
  if (overwrite && copied < expected) {
    // The old file is the user's; the volume's part of this one can be recovered again.
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "File %s was kept as it was: only %d of %d bytes could be read to overwrite it", name, copied,
        expected);
    return DropPartial(target, written, foCut);
  }
  LogIfCut(name, copied, expected);
  // The file ends with the bytes its chain or runs gave: a size field larger than what the
  // volume holds would otherwise fill the user's disk with zeros. An encrypted file's raw data
  // keep their whole length, its last cipher block running past the entry's size.
  return KeepWhole(item, target, written, name, overwrite, copied < expected);
}

TFileOutcome TUndeleteMaster::KeepWhole(const TRecoveryItem& item, sys::OsFile& target, const std::string& written,
                                        const std::string& name, bool overwrite, bool cut) {
  // The data are the file; a stream that fails, or a stop among the streams, costs that stream.
  std::vector<std::string> streams;
  const TCopyResult copy = item.Ntfs ? CopyNamedStreams(item, written, name, streams) : TCopyResult{};
  FinishFile(item, target, written);
  if (overwrite) {
    if (!sys::MoveFileReplacing(written, name)) {
      SetEngineError(ERR_FILEIO_ERROR);
      Log(mtError, "Couldn't replace %s: %s; the existing file was kept", name, LastErrorText());
      sys::RemoveNamedStreams(written, streams);
      return DropPartial(target, written, foNotWritten);
    }
    run_targets_.insert(TargetKey(name));
    DropReplacedStreams(name);
    sys::MoveNamedStreams(written, name, streams);
    Log(mtWarning, "File %s was overwritten", name);
  }
  if (copy.Stopped) {
    Log(mtWarning, "Recovery of %s stopped while its streams were copied: %s was kept without the streams not copied yet",
        item.FullPath, name);
    return foStopped;
  }
  return cut ? foCut : foWritten;
}

std::unique_ptr<TRecoveryStream> TUndeleteMaster::OpenSource(const TRecoveryItem& item) {
  if (auto* ntfs = dynamic_cast<TNtfsScanner*>(item.Scanner); ntfs && item.Encrypted)
    return TNtfsRecoveryStream::CreateRaw(*ntfs, item.Entry, ReaderFor(item.Scanner));
  if (const TStreamClass streamClass = GetStreamClass(item.Entry))
    return streamClass(*item.Scanner, item.Entry, ReaderFor(item.Scanner));
  return nullptr;
}

TFileOutcome TUndeleteMaster::DropPartial(sys::OsFile& target, const std::string& written, TFileOutcome outcome) {
  target.Close();
  if (RemoveEvenReadOnly(written)) return outcome;
  SetEngineError(ERR_FILEIO_ERROR);
  Log(mtError, "File %s is incomplete: it could not be deleted: %s", written, LastErrorText());
  return foIncomplete;
}

void TUndeleteMaster::LogIfCut(const std::string& name, int64_t copied, int64_t expected) {
  if (copied >= expected) return;
  SetEngineError(ERR_FILEIO_ERROR);
  Log(mtError, "File %s was cut by %d bytes: %d of %d bytes could be read", name, expected - copied, copied,
      expected);
}

TDiskBuffer* TUndeleteMaster::ReaderFor(TScanner* scanner) {
  std::unique_ptr<TDiskBuffer>& reader = readers_[scanner];
  // File data are read past the cache: it keeps only table sectors and records.
  if (!reader) reader = std::make_unique<TDiskBuffer>(GetDevicePath(scanner->DriveLetter()), TDiskBuffer::SmallSlotSize);
  return reader.get();
}

TUndeleteMaster::TCopyResult TUndeleteMaster::CopyData(TStream& source, sys::OsFile& target, int64_t progressTotal) {
  TCopyResult result;
  std::vector<uint8_t>& buffer = copy_buffer_;  // one per run: every file would clear a new one
  try {
    if (buffer.empty()) {
      if (copyBufferFails) throw std::bad_alloc();
      buffer.resize(CopyBlockSize);
    }
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    result.NoMemory = true;
    return result;
  }
  source.Seek(0, soBeginning);
  while (!stop_recovery_) {
    const int32_t got = source.Read(buffer.data(), CopyBlockSize);
    if (got <= 0) break;
    uint32_t written = 0;
    const bool ok = target.Write(buffer.data(), static_cast<uint32_t>(got), written);
    result.Bytes += written;
    if (!ok || written != static_cast<uint32_t>(got)) {
      result.WriteFailed = true;
      // A write that reports success with fewer bytes leaves no code; the disk had no more room.
      result.WriteError = ok ? sys::kErrorDiskFull : sys::LastError();
      return result;
    }
    DoFileProgress(result.Bytes, progressTotal);
  }
  result.Stopped = stop_recovery_;
  return result;
}

TUndeleteMaster::TCopyResult TUndeleteMaster::CopyNamedStreams(const TRecoveryItem& item, const std::string& written,
                                                               const std::string& name, std::vector<std::string>& made) {
  auto* scanner = dynamic_cast<TNtfsScanner*>(item.Scanner);
  if (!scanner || !scanner->Parser()) return {};
  TNtfsDataStreamInfoArr streams;
  {
    TEngineGuard guard(EngineLock());
    const TNtfsFileInfo* info = MasterList->GetData<TNtfsFileInfo>(item.Entry, DATA_NTFS_FILE);
    if (!info) return {};
    streams = scanner->Parser()->GetStreams(*info);
  }
  for (const TNtfsDataStreamInfo& stream : streams) {
    if (stream.Name.empty()) continue;  // the file's own data
    if (stop_recovery_) return {.Stopped = true};
    if (!IsSafeStreamName(stream.Name)) {
      Log(mtWarning, "Stream %s of %s skipped: the name cannot follow a file name", stream.Name, item.FullPath);
      continue;
    }
    // Said by the name it was to have: `written` is a copy beside the target when overwriting.
    const std::string shown = name + ":" + stream.Name;
    const std::string target = written + ":" + stream.Name;
    sys::OsFile file;
    if (!file.Create(target, sys::FileShare::ReadWrite)) {
      SetEngineError(ERR_FILEIO_ERROR);
      Log(mtError, "Couldn't create file %s: %s; the file's data were kept", shown, LastErrorText());
      return {.WriteFailed = true};
    }
    std::unique_ptr<TNtfsRecoveryStream> source =
        TNtfsRecoveryStream::CreateNamed(*scanner, stream.Name, item.Entry, ReaderFor(item.Scanner));
    const TCopyResult copy = CopyData(*source, file, stream.Size);
    file.Close();
    if (copy.Stopped || copy.WriteFailed || copy.NoMemory) {
      const bool removed = sys::RemoveFile(target);
      const std::string why = copy.NoMemory ? std::string("not enough memory for the copy")
                                            : sys::SysErrorMessage(copy.WriteError);
      if (copy.NoMemory) SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
      else if (copy.WriteFailed) SetEngineError(ERR_FILEIO_ERROR);
      if (!copy.Stopped) Log(mtError, "Couldn't write to %s: %s; the file's data were kept", shown, why);
      if (!removed) {
        SetEngineError(ERR_FILEIO_ERROR);
        Log(mtError, "File %s is incomplete: it could not be deleted: %s", target, LastErrorText());
      }
      return copy;
    }
    made.push_back(stream.Name);
    LogIfCut(shown, copy.Bytes, stream.Size);
  }
  return {};
}

void TUndeleteMaster::FinishFile(const TRecoveryItem& item, sys::OsFile& target, const std::string& name) {
  if (!target.SetTimes(&item.CreationTime, nullptr, &item.LastWriteTime)) {
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "Couldn't set the times of %s", name);
  }
  const uint32_t attributes = item.Attributes & SettableAttributes ? item.Attributes & SettableAttributes
                                                                    : NormalAttribute;
  // Through the open handle when the system can, else by name once it is closed.
  const bool set = target.SetAttributes(attributes);
  target.Close();
  if (!set && !sys::SetFileAttrs(name, attributes)) {
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "Couldn't set the attributes of %s", name);
  }
}

// ---- the engine's globals ----

namespace {

std::unique_ptr<TLogJournal> JournalObject;
std::unique_ptr<TUndeleteMaster> MasterObject;
std::unique_ptr<TFilesMasterList> ListObject;

// The unit's finalization: an engine still alive at program end is freed.
struct TEngineFinalization {
  ~TEngineFinalization() { FreeEngine(); }
} EngineFinalization;

}  // namespace

void CreateEngine() {
  FreeEngine();
  JournalObject = std::make_unique<TLogJournal>();
  LogJournal = JournalObject.get();
  MasterObject = std::make_unique<TUndeleteMaster>();
  UndeleteMaster = MasterObject.get();
  ListObject = std::make_unique<TFilesMasterList>();
  MasterList = ListObject.get();
}

void FreeEngine() {
  if (LogJournal) LogJournal->ClearListeners();
  MasterObject.reset();  // joins every thread first
  UndeleteMaster = nullptr;
  ListObject.reset();
  MasterList = nullptr;
  JournalObject.reset();
  LogJournal = nullptr;
}

}  // namespace kw
