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

void TLogJournal::LogArgs(TMessageType Level, std::string_view Fmt, std::span<const FormatArg> Args) {
  std::string line;
  std::vector<TLogProc> listeners;
  try {
    line = Format("[%s] ", DateTimeToStr(Now())) + FormatArgs(Fmt, Args);
    std::lock_guard guard(Lock_);
    Lines_.push_back(line);
    listeners = Listeners_;
  } catch (...) {
    return;  // a format that does not fit, or no memory: nothing is logged
  }
  // Outside the lock: a listener may log in turn.
  try {
    for (const TLogProc& listener : listeners)
      if (listener) listener(Level, line);
  } catch (...) {
    // A failing listener ends this line's delivery.
  }
}

void TLogJournal::AddListener(TLogProc Listener) {
  std::lock_guard guard(Lock_);
  Listeners_.push_back(std::move(Listener));
}

void TLogJournal::RemoveListener(int32_t Index) {
  std::lock_guard guard(Lock_);
  if (Index < 0 || static_cast<size_t>(Index) >= Listeners_.size()) return;
  Listeners_.erase(Listeners_.begin() + Index);
}

void TLogJournal::ClearListeners() {
  std::lock_guard guard(Lock_);
  Listeners_.clear();
}

int32_t TLogJournal::ListenerCount() const {
  std::lock_guard guard(Lock_);
  return static_cast<int32_t>(Listeners_.size());
}

std::vector<std::string> TLogJournal::Lines() const {
  std::lock_guard guard(Lock_);
  return Lines_;
}

int32_t TLogJournal::LineCount() const {
  std::lock_guard guard(Lock_);
  return static_cast<int32_t>(Lines_.size());
}

TLogJournal* LogJournal = nullptr;
TUndeleteMaster* UndeleteMaster = nullptr;
TFilesMasterList* MasterList = nullptr;

// ---- the undelete master ----

namespace {

template <class... Args>
void Log(TMessageType Level, std::string_view Fmt, const Args&... ArgList) {
  if (LogJournal) LogJournal->LogFmt(Level, Fmt, ArgList...);
}

std::string ErrorName(int32_t Code) {
  std::string name;
  EngineErrorName(Code, name);
  return name;
}

int32_t Percent(int64_t Done, int64_t Total) { return static_cast<int32_t>(Done * 100 / Total); }

// The attribute bits a written file can be given; the others (folder, compressed, encrypted,
// sparse, reparse point) describe how the volume stored the entry.
constexpr uint32_t SettableAttributes = 0x01 | 0x02 | 0x04 | 0x20 | 0x100 | 0x1000 | 0x2000;
constexpr uint32_t NormalAttribute = 0x80;

// A path component the system reads as the parent folder: "..", and dots with blanks that
// the system trims down to it.
bool IsParentComponent(std::string_view Part) {
  if (Part.find("..") == std::string_view::npos) return false;
  return Part.find_first_not_of(". ") == std::string_view::npos;
}

char LowerLetter(char C) { return sys::LowerAnsi(C); }

// Whether an NTFS entry's record marks its data encrypted. Caller holds the engine lock.
bool IsEncryptedEntry(PFileInfo Entry) {
  const TNtfsFileInfo* info = MasterList->GetData<TNtfsFileInfo>(Entry, DATA_NTFS_FILE);
  return info && info->Encrypted;
}

}  // namespace

bool IsSafeTargetPath(std::string_view Path) {
  if (Path.empty()) return false;
  size_t start = 0;
  while (start <= Path.size()) {
    size_t end = Path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = Path.size();
    if (IsParentComponent(Path.substr(start, end - start))) return false;
    start = end + 1;
  }
  const bool driveLetter = Path.size() >= 2 && Path[1] == ':' &&
                           ((Path[0] >= 'a' && Path[0] <= 'z') || (Path[0] >= 'A' && Path[0] <= 'Z'));
  const size_t colon = Path.find(':', driveLetter ? 2 : 0);
  return colon == std::string_view::npos;
}

bool IsSafeStreamName(std::string_view Name) {
  if (Name.empty()) return false;
  return std::none_of(Name.begin(), Name.end(), [](char C) {
    return C == '\\' || C == '/' || C == ':' || static_cast<unsigned char>(C) < 0x20 || C == 0x7F;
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
    std::lock_guard guard(Lock_);
    StopScanRequested_ = true;
    DriveQueue_.Clear();
    StopMark_ = WorkList_.size();
    StopRecovery_ = true;
    for (const auto& scanner : Scanners_) scanners.push_back(scanner.get());
  }
  for (TScanner* scanner : scanners) scanner->Stopped = true;
  Terminate();
  WaitFor();
  // Every worker is joined before any scanner goes: a worker that ends its pass may still be
  // starting the next scanner.
  for (TScanner* scanner : scanners) scanner->Kill();
  std::vector<std::unique_ptr<TScanner>> gone;
  {
    std::lock_guard guard(Lock_);
    gone.swap(Scanners_);
  }
  gone.clear();
}

TFilesMasterList& TUndeleteMaster::ScanList() { return *MasterList; }

bool TUndeleteMaster::Recovering() const {
  std::lock_guard guard(Lock_);
  return Recovering_;
}

int32_t TUndeleteMaster::ScannerCount() const {
  std::lock_guard guard(Lock_);
  return static_cast<int32_t>(Scanners_.size());
}

TScanner* TUndeleteMaster::Scanner(int32_t Index) const {
  std::lock_guard guard(Lock_);
  if (Index < 0 || static_cast<size_t>(Index) >= Scanners_.size()) return nullptr;
  return Scanners_[Index].get();
}

// ---- disks and scans ----

int32_t TUndeleteMaster::RefreshDisks() {
  if (Scanning_ || Recovering()) {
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
      std::lock_guard guard(Lock_);
      current.swap(Scanners_);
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
    std::lock_guard guard(Lock_);
    Scanners_.swap(kept);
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

void TUndeleteMaster::CompileScanMasks(const std::string& Masks) {
  ScanRegex_.Masks.Clear();
  std::string all = Trim(Masks);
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
    ScanRegex_.Masks.Add(piece);
  }
}

int32_t TUndeleteMaster::StartScan(const TScanMask& Mask, uint8_t Op) {
  if (Scanning_ || Recovering()) return SetEngineError(ERR_ALREADY_SCANNING);
  if (!Mask.Folders) return SetEngineError(ERR_INVALID_PARAMETER);
  {
    std::lock_guard guard(Lock_);
    std::vector<std::string> roots;
    for (int i = 0; i < Mask.Folders->Count(); ++i) {
      std::string root = AnsiLowerCase(Trim(Mask.Folders->Get(i)));
      if (!root.empty()) roots.push_back(std::move(root));
    }
    // One of equal roots, and no root inside another, stays.
    DriveQueue_.Clear();
    for (size_t i = 0; i < roots.size(); ++i) {
      bool inside = false;
      for (size_t j = 0; j < roots.size() && !inside; ++j) {
        if (i == j || !roots[i].starts_with(roots[j])) continue;
        inside = roots[i] != roots[j] || j < i;
      }
      if (!inside) DriveQueue_.Add(roots[i]);
    }
    ScanOp_ = Op;
    ScanFilter_ = Mask.Filter;
    CompileScanMasks(ScanFilter_.Masks);
    StopScanRequested_ = false;
    ScanReadErrors_.clear();
    UnscannedDrives_.clear();
    Scanning_ = true;
  }
  MasterList->ResetFileCount();
  ScanNextDisk(nullptr);
  return SetEngineError(ERR_NO_ERROR);
}

void TUndeleteMaster::ScanNextDisk(TScanner* Finished) {
  if (Finished && IsFatalError(Finished->LastError())) {
    TakeEngineError();
    Log(mtError, "Couldn't scan disk [-%s-]: %s", Finished->DriveLetter(), ErrorName(Finished->LastError()));
    NoteUnscanned(Finished->DriveLetter());
  }
  if (Finished) {
    TVolumeReadErrors errors = Finished->ReadErrors();
    std::lock_guard guard(Lock_);
    if (errors.Count > 0) ScanReadErrors_.push_back(std::move(errors));
  }
  for (;;) {
    char letter = 0;
    TScanner* next = nullptr;
    TStringList folders;
    {
      std::lock_guard guard(Lock_);
      if (DriveQueue_.Count() == 0) {
        Scanning_ = false;
      } else {
        letter = DriveQueue_.Get(0)[0];
        for (int i = 0; i < DriveQueue_.Count();) {
          if (LowerLetter(DriveQueue_.Get(i)[0]) == LowerLetter(letter)) {
            folders.Add(DriveQueue_.Get(i));
            DriveQueue_.Delete(i);
          } else {
            ++i;
          }
        }
        for (const auto& scanner : Scanners_)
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
    mask.Filter = ScanFilter_;
    mask.Folders = &folders;
    int32_t code = ERR_NO_ERROR;
    try {
      code = next->Start(mask, ScanOp_);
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
  std::lock_guard guard(Lock_);
  UnscannedDrives_.push_back(letter);
}

std::vector<char> TUndeleteMaster::UnscannedDrives() const {
  std::lock_guard guard(Lock_);
  return UnscannedDrives_;
}

std::vector<TVolumeReadErrors> TUndeleteMaster::ScanReadErrors() const {
  std::lock_guard guard(Lock_);
  return ScanReadErrors_;
}

void TUndeleteMaster::StopScan() {
  if (!Scanning_) return;
  Log(mtWarning, "Scan terminated by user");
  std::lock_guard guard(Lock_);
  StopScanRequested_ = true;
  DriveQueue_.Clear();
  for (const auto& scanner : Scanners_) scanner->Stopped = true;
}

bool TUndeleteMaster::ScanFilterTest(const TFileInfo& Entry) {
  const TFileFilter& filter = ScanFilter_;
  const uint32_t flags = filter.Flags;
  if ((flags & FILTER_CONDITION) && !(Entry.Condition > filter.MinCondition)) return false;
  if ((flags & FILTER_ATTRIBUTES) && !FilterAttributesTest(filter, Entry.Attributes)) return false;
  if ((flags & FILTER_SIZE) && !FilterSizeTest(filter, Entry.Size)) return false;
  if (flags & FILTER_DATE) {
    // Whole calendar days of local time.
    auto day = [&](TFileTime Time) {
      TDateTime value = filter.DateFrom;
      FileTimeToLocalDateTime(Time, value);
      return std::floor(value);
    };
    const double created = day(Entry.CreationTime);
    const double written = day(Entry.LastWriteTime);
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
  if ((flags & FILTER_NAME) && !ScanRegex_.MatchAny(Entry.Name)) return false;
  return true;
}

void TUndeleteMaster::DoScanProgress(int64_t Done, int64_t Total) {
  if (Total > 0) OnScanProgress(Percent(Done, Total));
}

void TUndeleteMaster::ScanStarted(TScanner& Scanner) { OnScanStart(Scanner); }

void TUndeleteMaster::FileFound(const std::string& FullPath, PFileInfo Entry) { OnFileFound(FullPath, Entry); }

void TUndeleteMaster::SetOnFileFound(TFileFoundEvent::THandler Handler) {
  if (!Scanning_) OnFileFound = std::move(Handler);
}

void TUndeleteMaster::SetOnScanProgress(TPercentEvent::THandler Handler) {
  if (!Scanning_) OnScanProgress = std::move(Handler);
}

void TUndeleteMaster::SetOnScanComplete(TScanCompleteEvent::THandler Handler) { OnScanComplete = std::move(Handler); }

void TUndeleteMaster::ApplyFilter(const TFileFilter& Filter) {
  {
    std::lock_guard guard(Lock_);
    FilterRequest_ = Filter;
  }
  TThread::Synchronize(nullptr, [this] {
    TFileFilter request;
    {
      std::lock_guard guard(Lock_);
      request = FilterRequest_;
    }
    MasterList->ListFilter().SetFilter(request);
    OnFilterApplied();
  });
}

// ---- recovery ----

void TUndeleteMaster::DoOverallProgress(int64_t Done, int64_t Total) {
  if (Total > 0) OnOverallProgress(Percent(Done, Total));
}

void TUndeleteMaster::DoFileProgress(int64_t Done, int64_t Total) {
  if (Total > 0) OnFileProgress(Percent(Done, Total));
}

void TUndeleteMaster::DoRecoveryDone() { OnRecoveryDone(); }

int32_t TUndeleteMaster::RecoverFiles(std::span<const PFileInfo> Files) {
  Log(mtInformation, "Recover multiple files...");
  if (Files.empty()) return SetEngineError(ERR_INVALID_PARAMETER);
  // A scan may free the entries of the volume it starts on.
  if (Scanning_) return SetEngineError(ERR_ALREADY_SCANNING);
  SetEngineError(ERR_NO_ERROR);
  std::vector<TWorkItem> items;
  {
    TEngineGuard engine(EngineLock());
    for (const PFileInfo file : Files) {
      if (!file) continue;
      const size_t slot = MasterList ? MasterList->SlotOf(file) : SIZE_MAX;
      items.push_back(slot < NoSlot ? static_cast<TWorkItem>(slot) : NoSlot);
    }
  }
  HandOver(items);
  if (!Started()) Start();
  return ERR_NO_ERROR;
}

void TUndeleteMaster::HandOver(std::span<const TWorkItem> Items) {
  std::lock_guard guard(Lock_);
  // Growing to the most the run can hold, when that is no more than doubling would take anyway.
  const size_t needed = WorkList_.size() + Items.size();
  if (needed > WorkList_.capacity() && WorkHint_ >= needed && WorkHint_ <= 2 * needed) WorkList_.reserve(WorkHint_);
  for (const TWorkItem item : Items) {
    if (item != NoSlot) {
      if (item >= Held_.size()) Held_.resize(std::max<size_t>(item + 1, 2 * Held_.size()));
      if (Held_[item]) continue;
      Held_[item] = true;
    }
    WorkList_.push_back(item);
  }
  if (!Recovering_ && Next_ < WorkList_.size()) {
    Recovering_ = true;
    StopRecovery_ = false;
    StopMark_ = 0;
  }
  WorkReady_.notify_all();
}

void TUndeleteMaster::StopRecovery() {
  Log(mtWarning, "Recovery terminated by user");
  std::lock_guard guard(Lock_);
  StopMark_ = WorkList_.size();
  StopRecovery_ = true;
}

void TUndeleteMaster::TerminatedSet() {
  std::lock_guard guard(Lock_);
  WorkReady_.notify_all();
}

void TUndeleteMaster::Execute() {
  for (;;) {
    std::optional<TWorkItem> item;
    {
      std::unique_lock lock(Lock_);
      WorkReady_.wait(lock, [this] { return Terminated() || Recovering_; });
      if (Terminated()) return;
      if (StopRecovery_) {
        // A stop drops every entry queued before it; hand-overs after it stay.
        const size_t dropped = std::min(std::max(StopMark_, Next_), WorkList_.size());
        WorkList_.erase(WorkList_.begin(), WorkList_.begin() + static_cast<std::ptrdiff_t>(dropped));
        // Only what was handed over after the stop is held now.
        std::fill(Held_.begin(), Held_.end(), false);
        for (const TWorkItem item : WorkList_)
          if (item != NoSlot) Held_[item] = true;
        Next_ = 0;
        Trimmed_ = 0;
        StopMark_ = 0;
        StopRecovery_ = false;
      }
      if (Next_ < WorkList_.size()) {
        item = WorkList_[Next_];
      } else {
        std::vector<TWorkItem>().swap(WorkList_);
        std::vector<bool>().swap(Held_);
        Next_ = 0;
        Trimmed_ = 0;
        Recovering_ = false;
        std::vector<TWorkItem>().swap(Children_);
        ChildrenBuilt_ = false;
        WorkHint_ = 0;
        Readers_.clear();
        std::vector<uint8_t>().swap(CopyBuffer_);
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
      std::lock_guard guard(Lock_);
      ++Next_;
      done = Trimmed_ + Next_;
      count = Trimmed_ + WorkList_.size();
      // Handled entries leave the list (the bitmap still holds them): a run over a million
      // entries keeps only those still to come.
      if (Next_ >= 1024 && Next_ * 2 >= WorkList_.size()) {
        WorkList_.erase(WorkList_.begin(), WorkList_.begin() + static_cast<std::ptrdiff_t>(Next_));
        Trimmed_ += Next_;
        StopMark_ = StopMark_ > Next_ ? StopMark_ - Next_ : 0;
        Next_ = 0;
      }
    }
    DoOverallProgress(static_cast<int64_t>(done), static_cast<int64_t>(count));
  }
}

std::span<const TUndeleteMaster::TWorkItem> TUndeleteMaster::FolderChildren(PFileInfo Folder) {
  // Caller holds the engine lock. One pass over the list per run groups every entry under its
  // parent, by slot: four bytes an entry.
  if (!ChildrenBuilt_) {
    std::vector<TWorkItem>().swap(Children_);
    Children_ = MasterList->SlotsByParent();
    ChildrenBuilt_ = true;
    WorkHint_ = static_cast<size_t>(MasterList->Count());
  }
  auto parentOf = [](TWorkItem Slot) { return MasterList->EntryAt(Slot)->Parent; };
  const auto first = std::partition_point(Children_.begin(), Children_.end(), [&](TWorkItem Slot) {
    return std::less<PFileInfo>()(parentOf(Slot), Folder);
  });
  const auto last = std::partition_point(first, Children_.end(), [&](TWorkItem Slot) { return parentOf(Slot) == Folder; });
  return {first, last};
}

void TUndeleteMaster::RecoverEntry(TWorkItem Item) {
  TRecoveryItem item;
  std::span<const TWorkItem> children;
  {
    TEngineGuard guard(EngineLock());
    const PFileInfo entry = Item == NoSlot ? nullptr : MasterList->EntryAt(Item);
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

bool TUndeleteMaster::AskTarget(const TRecoveryItem& Item, std::string& Name, bool& Overwrite) {
  Overwrite = false;
  for (;;) {
    if (Name.empty()) return false;
    if (!IsSafeTargetPath(Name)) {
      Log(mtError, "Target name %s refused: it leaves the destination folder or names a stream", Name);
      SetEngineError(ERR_FILEIO_ERROR);
      OnRecoveryQuery(rqCreateFailed, Name);
      return false;
    }
    if (!FileExists(Name) || Terminated()) return !Terminated();
    const std::string previous = Name;
    OnRecoveryQuery(rqTargetExists, Name);
    if (!Name.empty() && sys::CompareAnsi(Name, previous, true) == 0) {
      Name = previous;  // the file that exists, whatever case the answer was written in
      Overwrite = true;
      return true;
    }
  }
}

void TUndeleteMaster::RecoverFile(const TRecoveryItem& Item) {
  if (Terminated()) return;
  // Without a handler there is no target: the entry's own path is on the volume being read.
  if (!OnRecoveryQuery) return;
  std::string name = Item.FullPath;
  OnRecoveryQuery(rqTargetName, name);
  if (name.empty()) return;
  if (Item.Encrypted) name += ".efs";
  bool overwrite = false;
  if (!AskTarget(Item, name, overwrite)) return;
  OnFileDone(WriteTarget(Item, name, overwrite));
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

}  // namespace

void SetCopyBufferFails(bool fails) { copyBufferFails = fails; }

TFileOutcome TUndeleteMaster::WriteTarget(const TRecoveryItem& Item, const std::string& Name, bool Overwrite) {
  // A new target is created where it goes; it did not exist when the name was settled, and
  // should one have appeared since, it is not truncated. An existing file is replaced only by
  // a whole copy, so a stop, a short read or a full disk leave it as it was.
  sys::OsFile target;
  const std::string written = Overwrite ? CreateBeside(Name, target)
                                        : (target.CreateNew(Name, sys::FileShare::ReadWrite) ? Name : std::string());
  if (written.empty()) {
    SetEngineError(ERR_FILEIO_ERROR);
    std::string failed = Name;
    OnRecoveryQuery(rqCreateFailed, failed);
    return foNotWritten;
  }
  // Said once it is so: where the partial file cannot be deleted, the drop says that instead.
  auto stopped = [&] {
    const TFileOutcome outcome = DropPartial(target, written, foStopped);
    if (Overwrite) Log(mtWarning, "Recovery of %s stopped: %s was kept as it was", Item.FullPath, Name);
    else if (outcome == foStopped)
      Log(mtWarning, "Recovery of %s stopped: the partial file %s was deleted", Item.FullPath, Name);
    return outcome;
  };
  if (StopRecovery_) return stopped();
  std::unique_ptr<TRecoveryStream> source = OpenSource(Item);
  if (!source) {
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "Couldn't read the data of %s", Item.FullPath);
    return DropPartial(target, written, foNotWritten);
  }
  const int64_t expected = Item.Encrypted ? source->Size() : Item.Size;
  const TCopyResult copy = CopyData(*source, target, expected);
  source.reset();
  const int64_t copied = copy.Bytes;
  if (copy.NoMemory) {
    const TFileOutcome outcome = DropPartial(target, written, foNotWritten);
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    Log(mtError, "Couldn't write to %s: not enough memory for the copy", Name);
    return outcome;
  }
  if (copy.Stopped) return stopped();
  if (copy.WriteFailed) {
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, Overwrite ? "Couldn't write to %s: %s; the existing file was kept" : "Couldn't write to %s: %s", Name,
        sys::SysErrorMessage(copy.WriteError));
    return DropPartial(target, written, foNotWritten);
  }
  if (Overwrite && copied < expected) {
    // The old file is the user's; the volume's part of this one can be recovered again.
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "File %s was kept as it was: only %d of %d bytes could be read to overwrite it", Name, copied,
        expected);
    return DropPartial(target, written, foCut);
  }
  LogIfCut(Name, copied, expected);
  // The file ends with the bytes its chain or runs gave: a size field larger than what the
  // volume holds would otherwise fill the user's disk with zeros. An encrypted file's raw data
  // keep their whole length, its last cipher block running past the entry's size.
  return KeepWhole(Item, target, written, Name, Overwrite, copied < expected);
}

TFileOutcome TUndeleteMaster::KeepWhole(const TRecoveryItem& Item, sys::OsFile& Target, const std::string& Written,
                                        const std::string& Name, bool Overwrite, bool Cut) {
  // The data are the file; a stream that fails, or a stop among the streams, costs that stream.
  std::vector<std::string> streams;
  const TCopyResult copy = Item.Ntfs ? CopyNamedStreams(Item, Written, Name, streams) : TCopyResult{};
  FinishFile(Item, Target, Written);
  if (Overwrite) {
    if (!sys::MoveFileReplacing(Written, Name)) {
      SetEngineError(ERR_FILEIO_ERROR);
      Log(mtError, "Couldn't replace %s: %s; the existing file was kept", Name, LastErrorText());
      sys::RemoveNamedStreams(Written, streams);
      return DropPartial(Target, Written, foNotWritten);
    }
    sys::MoveNamedStreams(Written, Name, streams);
    Log(mtWarning, "File %s was overwritten", Name);
  }
  if (copy.Stopped) {
    Log(mtWarning, "Recovery of %s stopped while its streams were copied: %s was kept without the streams not copied yet",
        Item.FullPath, Name);
    return foStopped;
  }
  return Cut ? foCut : foWritten;
}

std::unique_ptr<TRecoveryStream> TUndeleteMaster::OpenSource(const TRecoveryItem& Item) {
  if (auto* ntfs = dynamic_cast<TNtfsScanner*>(Item.Scanner); ntfs && Item.Encrypted)
    return TNtfsRecoveryStream::CreateRaw(*ntfs, Item.Entry, ReaderFor(Item.Scanner));
  if (const TStreamClass streamClass = GetStreamClass(Item.Entry))
    return streamClass(*Item.Scanner, Item.Entry, ReaderFor(Item.Scanner));
  return nullptr;
}

TFileOutcome TUndeleteMaster::DropPartial(sys::OsFile& Target, const std::string& Written, TFileOutcome Outcome) {
  Target.Close();
  // A finished copy carries the entry's attributes already, read-only perhaps.
  if (sys::RemoveFile(Written) || (sys::SetFileAttrs(Written, NormalAttribute) && sys::RemoveFile(Written)))
    return Outcome;
  SetEngineError(ERR_FILEIO_ERROR);
  Log(mtError, "File %s is incomplete: it could not be deleted: %s", Written, LastErrorText());
  return foIncomplete;
}

void TUndeleteMaster::LogIfCut(const std::string& Name, int64_t Copied, int64_t Expected) {
  if (Copied >= Expected) return;
  SetEngineError(ERR_FILEIO_ERROR);
  Log(mtError, "File %s was cut by %d bytes: %d of %d bytes could be read", Name, Expected - Copied, Copied,
      Expected);
}

TDiskBuffer* TUndeleteMaster::ReaderFor(TScanner* Scanner) {
  std::unique_ptr<TDiskBuffer>& reader = Readers_[Scanner];
  // File data are read past the cache: it keeps only table sectors and records.
  if (!reader) reader = std::make_unique<TDiskBuffer>(GetDevicePath(Scanner->DriveLetter()), TDiskBuffer::SmallSlotSize);
  return reader.get();
}

TUndeleteMaster::TCopyResult TUndeleteMaster::CopyData(TStream& Source, sys::OsFile& Target, int64_t ProgressTotal) {
  TCopyResult result;
  std::vector<uint8_t>& buffer = CopyBuffer_;  // one per run: every file would clear a new one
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
  Source.Seek(0, soBeginning);
  while (!StopRecovery_) {
    const int32_t got = Source.Read(buffer.data(), CopyBlockSize);
    if (got <= 0) break;
    uint32_t written = 0;
    const bool ok = Target.Write(buffer.data(), static_cast<uint32_t>(got), written);
    result.Bytes += written;
    if (!ok || written != static_cast<uint32_t>(got)) {
      result.WriteFailed = true;
      // A write that reports success with fewer bytes leaves no code; the disk had no more room.
      result.WriteError = ok ? sys::kErrorDiskFull : sys::LastError();
      return result;
    }
    DoFileProgress(result.Bytes, ProgressTotal);
  }
  result.Stopped = StopRecovery_;
  return result;
}

TUndeleteMaster::TCopyResult TUndeleteMaster::CopyNamedStreams(const TRecoveryItem& Item, const std::string& Written,
                                                               const std::string& Name, std::vector<std::string>& Made) {
  auto* scanner = dynamic_cast<TNtfsScanner*>(Item.Scanner);
  if (!scanner || !scanner->Parser()) return {};
  TNtfsDataStreamInfoArr streams;
  {
    TEngineGuard guard(EngineLock());
    const TNtfsFileInfo* info = MasterList->GetData<TNtfsFileInfo>(Item.Entry, DATA_NTFS_FILE);
    if (!info) return {};
    streams = scanner->Parser()->GetStreams(*info);
  }
  for (const TNtfsDataStreamInfo& stream : streams) {
    if (stream.Name.empty()) continue;  // the file's own data
    if (StopRecovery_) return {.Stopped = true};
    if (!IsSafeStreamName(stream.Name)) {
      Log(mtWarning, "Stream %s of %s skipped: the name cannot follow a file name", stream.Name, Item.FullPath);
      continue;
    }
    // Said by the name it was to have: Written is a copy beside the target when overwriting.
    const std::string shown = Name + ":" + stream.Name;
    const std::string target = Written + ":" + stream.Name;
    sys::OsFile file;
    if (!file.Create(target, sys::FileShare::ReadWrite)) {
      SetEngineError(ERR_FILEIO_ERROR);
      Log(mtError, "Couldn't create file %s: %s; the file's data were kept", shown, LastErrorText());
      return {.WriteFailed = true};
    }
    std::unique_ptr<TNtfsRecoveryStream> source =
        TNtfsRecoveryStream::CreateNamed(*scanner, stream.Name, Item.Entry, ReaderFor(Item.Scanner));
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
    Made.push_back(stream.Name);
    LogIfCut(shown, copy.Bytes, stream.Size);
  }
  return {};
}

void TUndeleteMaster::FinishFile(const TRecoveryItem& Item, sys::OsFile& Target, const std::string& Name) {
  if (!Target.SetTimes(&Item.CreationTime, nullptr, &Item.LastWriteTime)) {
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "Couldn't set the times of %s", Name);
  }
  const uint32_t attributes = Item.Attributes & SettableAttributes ? Item.Attributes & SettableAttributes
                                                                    : NormalAttribute;
  // Through the open handle when the system can, else by name once it is closed.
  const bool set = Target.SetAttributes(attributes);
  Target.Close();
  if (!set && !sys::SetFileAttrs(Name, attributes)) {
    SetEngineError(ERR_FILEIO_ERROR);
    Log(mtError, "Couldn't set the attributes of %s", Name);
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
