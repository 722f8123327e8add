#include "engine/UndeleteClasses.h"

#include <new>

#include "base/Format.h"
#include "base/Thread.h"
#include "engine/FatLayout.h"
#include "engine/FatUndelete.h"
#include "engine/FilesMasterList.h"
#include "engine/NtfsUndelete.h"
#include "engine/UndeleteErr.h"
#include "engine/UndeleteCore.h"
#include "sys/Clock.h"
#include "sys/Drives.h"
#include "sys/Text.h"

namespace kw {

const char* const FileSystemNames[5] = {"Unknown", "Fat12", "Fat16", "Fat32", "Ntfs"};

// The worker of one pass: runs the scanner's passes, then hands over to the master.
class TScannerThread : public TThread {
 public:
  explicit TScannerThread(TScanner& Scanner) : Scanner_(Scanner) {}
  ~TScannerThread() override { WaitFor(); }

 protected:
  void Execute() override { Scanner_.RunPasses(*this); }

 private:
  TScanner& Scanner_;
};

TScanner::TScanner(char DriveLetter, TScannerHost& Host) : DriveLetter_(DriveLetter), Host_(Host) {}

TScanner::~TScanner() {
  Kill();
  Retired_.reset();
}

void TScanner::FreeEntry(PFileInfo) { SetEngineError(ERR_NOT_IMPLEMENTED); }

void TScanner::Reset() { SetEngineError(ERR_NOT_IMPLEMENTED); }

void TScanner::DropEntries(const std::function<void()>& freeRecords) {
  List().RemoveScannerEntries(this);
  TEngineGuard guard(EngineLock());
  freeRecords();
}

int32_t TScanner::OpenVolume() { return ERR_NOT_IMPLEMENTED; }

void TScanner::JoinWorker() {
  if (!Worker_) return;
  if (Worker_->ThreadID() == std::this_thread::get_id()) {
    // This worker is starting its own scanner's next pass: it ends right after, so it is
    // joined later, from another thread.
    Retired_ = std::move(Worker_);
    return;
  }
  Worker_->WaitFor();
  Worker_.reset();
}

int32_t TScanner::Start(const TScanMask& Mask, uint8_t Op) {
  JoinWorker();
  TThread::Synchronize(nullptr, [this] { NotifyScanStart(); });
  {
    TEngineGuard Guard(EngineLock());
    List().ListFilter().DeleteScannerRows(this);
    Reset();
  }
  const int32_t Code = SetEngineError(OpenVolume());
  if (IsFatalError(Code)) return Code;

  MaskFilter_ = Mask.Filter;
  MaskFolders_.reset();
  if (Mask.Folders) {
    MaskFolders_ = std::make_unique<TStringList>();
    MaskFolders_->AddStrings(*Mask.Folders);
  }
  Op_ = Op;
  Stopped = false;
  // A stop of the whole session that came before the line above is seen here; one that comes
  // after it sets Stopped itself.
  if (Host_.ScanStopRequested()) Stopped = true;
  Worker_ = std::make_unique<TScannerThread>(*this);
  Worker_->Start();
  return Code;
}

int32_t TScanner::RunPass(int32_t (TScanner::*Pass)()) {
  try {
    return SetEngineError((this->*Pass)());
  } catch (const std::bad_alloc&) {
    return SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
  } catch (...) {
    return SetEngineError(ERR_ACCESS_VIOLATION);
  }
}

void TScanner::RunPasses(TThread& Worker) {
  PassThread_ = &Worker;
  const uint8_t Op = Op_;
  int32_t Code = ERR_NO_ERROR;
  TooDeepFiles_ = 0;
  FilesFound_ = 0;
  {
    std::lock_guard Guard(ReadErrorsLock_);
    ReadErrors_ = TVolumeReadErrors();
  }
  // A pass that throws (memory runs out in the 32-bit program first) ends this volume with
  // its error; the session goes on with the next one as after any failed pass.
  if (Op == OP_SCAN || Op == OP_SCAN_AND_SECOND_PASS) {
    Code = RunPass(&TScanner::Scan);
    LastError_ = Code;
  }
  if (Op == OP_SECOND_PASS || (Op == OP_SCAN_AND_SECOND_PASS && !IsFatalError(Code))) {
    Code = RunPass(&TScanner::SecondPass);
    LastError_ = Code;
  }
  if (TooDeepFiles_ > 0 && LogJournal) {
    LogJournal->LogFmt(mtWarning, "Disk [-%s-]: %d deleted file(s) lie under more than %d folders and are not listed",
                       std::string(1, DriveLetter_), TooDeepFiles_, MaxPathDepth);
  }
  LogUnloggedReadErrors();
  PassesEnded();
  FlushFound();
  PassThread_ = nullptr;
  Stopped = true;
  if (Op != OP_NONE && !Killed) Host_.ScanNextDisk(this);
  Op_ = OP_NONE;
}

void TScanner::ReportReadError(const std::string& What) {
  const std::string Line = Format("Disk [-%s-]: ", std::string(1, DriveLetter_)) + What;
  {
    std::lock_guard Guard(ReadErrorsLock_);
    if (++ReadErrors_.Count > MaxLoggedReadErrors) return;
    ReadErrors_.Lines.push_back(Line);
  }
  if (LogJournal) LogJournal->LogFmt(mtError, "%s", Line);
}

void TScanner::LogUnloggedReadErrors() {
  std::string Line;
  {
    std::lock_guard Guard(ReadErrorsLock_);
    if (ReadErrors_.Count <= MaxLoggedReadErrors) return;
    Line = Format("Disk [-%s-]: %d more part(s) of the volume could not be read", std::string(1, DriveLetter_),
                  ReadErrors_.Count - MaxLoggedReadErrors);
    ReadErrors_.Lines.push_back(Line);
  }
  if (LogJournal) LogJournal->LogFmt(mtError, "%s", Line);
}

void TScanner::CheckVolumeEnd(TDiskBuffer& Disk, uint64_t Sectors, uint32_t SectorBytes) {
  const uint64_t Readable = ReadableSectors(Disk, Sectors, SectorBytes);
  if (Readable == Sectors) return;
  ReportReadError(Format("the volume is cut short: its boot sector gives %d bytes, the disk holds %d",
                         int64_t(Sectors * SectorBytes), int64_t(Readable * SectorBytes)));
}

TVolumeReadErrors TScanner::ReadErrors() const {
  std::lock_guard Guard(ReadErrorsLock_);
  TVolumeReadErrors Errors = ReadErrors_;
  Errors.DriveLetter = DriveLetter_;
  Errors.FilesFound = FilesFound_;
  return Errors;
}

void TScanner::Kill() {
  Killed = true;
  Stopped = true;
  {
    std::lock_guard Guard(FoundLock_);  // a worker waiting for the GUI thread gives up
  }
  FoundDelivered_.notify_all();
  JoinWorker();
  if (Retired_ && Retired_->ThreadID() != std::this_thread::get_id()) Retired_.reset();
}

void TScanner::NotifyScanStart() {
  try {
    Host_.ScanStarted(*this);
  } catch (...) {
  }
}

void TScanner::MarshalFileFound(PFileInfo Value) {
  const PFileInfo Entry = Value == ENTRY_ADD_FAILED ? nullptr : List().CheckEntry(Value);
  if (!Entry) return;
  ++FilesFound_;
  if (IsMainThread() || !PassThread_) {
    NotifyFileFound({Entry});
    return;
  }
  if (FoundBatch_.empty()) FoundBatchTick_ = sys::TickCount();
  FoundBatch_.push_back(Entry);
  if (FoundBatch_.size() >= FoundBatchSize || sys::TickCount() - FoundBatchTick_ >= FoundBatchMs) PostFoundBatch();
}

void TScanner::PostFoundBatch() {
  if (FoundBatch_.empty()) return;
  {
    std::unique_lock Guard(FoundLock_);
    FoundDelivered_.wait(Guard, [this] { return BatchesInFlight_ < MaxBatchesInFlight || Killed; });
    if (Killed) {
      FoundBatch_.clear();  // the scanner is going away: nothing more is reported
      return;
    }
    ++BatchesInFlight_;
  }
  TThread::Queue(PassThread_, [this, Batch = std::move(FoundBatch_)] { DeliverFound(Batch); });
  FoundBatch_.clear();
}

void TScanner::DeliverFound(const std::vector<PFileInfo>& Batch) {
  NotifyFileFound(Batch);
  {
    std::lock_guard Guard(FoundLock_);
    --BatchesInFlight_;
  }
  FoundDelivered_.notify_all();
}

void TScanner::FlushFound() {
  if (!PassThread_) return;
  PostFoundBatch();
  // Queued calls run in order: once this one has run, every batch before it has been delivered.
  if (!Killed) TThread::Synchronize(PassThread_, [] {});
}

void TScanner::NotifyFileFound(const std::vector<PFileInfo>& Entries) {
  // The entries are checked and their paths made under one hold of the engine lock: taken once a
  // file, the lock had the scan's thread and this one wait on each other at almost every file.
  std::vector<std::pair<std::string, PFileInfo>> Found;
  Found.reserve(Entries.size());
  try {
    TEngineGuard Guard(EngineLock());
    for (PFileInfo Entry : Entries) {
      if (Killed) break;
      if (!List().CheckEntry(Entry) || Entry->IsFolder) continue;
      List().ListFilter().AddIfMatches(Entry);
      Found.emplace_back(GetEntryFullPath(Entry), Entry);
    }
  } catch (...) {
    SetEngineError(ERR_ACCESS_VIOLATION);
  }
  // The host (the window) hears of them outside the lock.
  for (const auto& [Path, Entry] : Found) {
    if (Killed) break;
    try {
      Host_.FileFound(Path, Entry);
    } catch (...) {
      SetEngineError(ERR_ACCESS_VIOLATION);
    }
  }
}

int32_t TScanner::ReadVolumeInfo() {
  SetEngineError(ERR_NO_ERROR);
  sys::CriticalErrorsOff NoErrorBoxes;
  const std::string Root = GetDriveRoot(DriveLetter_);
  sys::VolumeInfo Info;
  sys::ClusterGeometry Clusters;
  if (!sys::QueryVolume(Root, Info) || !sys::QueryClusters(Root, Clusters)) {
    return SetEngineError(ERR_DISK_NOT_ACCESSIBLE);
  }
  VolumeLabel_ = Info.Label;
  VolumeSerial_ = Info.Serial;
  TotalSize_ = int64_t(Clusters.SectorsPerCluster) * Clusters.BytesPerSector * Clusters.TotalClusters;
  return ERR_NO_ERROR;
}

bool TScanner::PassesFilter(const TFileInfo& Entry) {
  if (!IsPathComplete(const_cast<PFileInfo>(&Entry))) {
    ++TooDeepFiles_;  // said in the log when the pass ends
    return false;
  }
  if (!Host_.ScanFilterTest(Entry)) return false;
  if (!MaskFolders_) return true;
  std::string Path;
  {
    TEngineGuard Guard(EngineLock());
    Path = GetEntryFullPath(const_cast<PFileInfo>(&Entry));
  }
  Path.erase(Path.rfind('\\') == std::string::npos ? 0 : Path.rfind('\\') + 1);
  const size_t Colon = Path.find(':');
  const size_t Slash = Path.find('\\');
  if (Colon != std::string::npos && Slash != std::string::npos && Colon < Slash) {
    Path.erase(Colon + 1, Slash - Colon - 1);
  }
  for (int i = 0; i < MaskFolders_->Count(); ++i) {
    const std::string Folder = MaskFolders_->Get(i);
    if (sys::CompareAnsi(Folder, std::string_view(Path).substr(0, Folder.size()), true) == 0) return true;
  }
  return false;
}

TRecoveryStream::TRecoveryStream(TScanner& Scanner, PFileInfo Entry, TDiskBuffer* Disk)
    : Scanner_(Scanner),
      OwnDisk_(Disk ? nullptr : std::make_unique<TDiskBuffer>(GetDevicePath(Scanner.DriveLetter()))),
      Disk_(Disk ? *Disk : *OwnDisk_) {
  TEngineGuard Guard(EngineLock());
  Entry_ = Scanner.List().CheckEntry(Entry);
  if (Entry_) EntrySize_ = Entry_->Size;
}

std::int32_t TRecoveryStream::Write(const void*, std::int32_t) {
  SetEngineError(ERR_NOT_IMPLEMENTED);
  return 0;
}

void TRecoveryStream::SetSize(std::int64_t) { SetEngineError(ERR_NOT_IMPLEMENTED); }

uint8_t DetectFileSystemType(ByteView BootSector) {
  const std::optional<TFatBootSector> Boot = ParseFatBootSector(BootSector);
  if (!Boot) return FS_UNKNOWN;
  if (Boot->NumFats == 0 && Boot->RootEntries == 0 && Boot->FatSize16 == 0) return FS_NTFS;
  const std::optional<uint32_t> Clusters = FatClusterCount(*Boot);
  if (!Clusters) return FS_UNKNOWN;
  return FatTypeForClusters(*Clusters);
}

uint8_t DetectFileSystem(char Letter) {
  TDiskBuffer Disk(GetDevicePath(Letter));
  if (!Disk.IsOpen()) return FS_UNKNOWN;
  uint8_t Boot[512];
  if (Disk.ReadAt(0, Boot, sizeof Boot) < sizeof Boot) {
    if (LogJournal) LogJournal->LogFmt(mtError, "Couldn't read disk [-%s-] at offset $%.16x", std::string(1, Letter), 0);
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return FS_UNKNOWN;
  }
  return DetectFileSystemType(ByteView(Boot, sizeof Boot));
}

TScannerClass GetScannerClass(char Letter) {
  switch (DetectFileSystem(Letter)) {
    case FS_FAT12:
    case FS_FAT16:
    case FS_FAT32: return &TFatScanner::Create;
    case FS_NTFS: return &TNtfsScanner::Create;
    default: return nullptr;
  }
}

TStreamClass GetStreamClass(PFileInfo Entry) {
  const uint8_t Type = Entry && Entry->Scanner ? Entry->Scanner->FsType() : uint8_t(FS_UNKNOWN);
  switch (Type) {
    case FS_FAT12:
    case FS_FAT16:
    case FS_FAT32: return &TFatRecoveryStream::Create;
    case FS_NTFS: return &TNtfsRecoveryStream::Create;
    default: SetEngineError(ERR_INVALID_PARAMETER); return nullptr;
  }
}

}  // namespace kw
