/*
 * Drives the scan of one volume on a worker thread and routes what it finds back to the GUI
 * thread. Start joins any earlier worker, tells the host synchronously, clears the scanner's rows,
 * opens the volume and only then starts a TScannerThread, which calls RunPasses to run Scan and/or
 * SecondPass as the op asks. Entries found on the worker are batched and queued to the GUI thread,
 * with a bound on batches in flight; Kill wakes a worker blocked on that bound. Read errors are
 * counted under their own lock. The free functions detect a volume's file system from its boot
 * sector and pick the scanner and recovery-stream factories for it.
 */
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
  explicit TScannerThread(TScanner& scanner) : scanner_(scanner) {}
  // Waits for Execute to return, so the thread never runs on after this object, and the scanner
  // reference it holds, are gone.
  ~TScannerThread() override { WaitFor(); }

 protected:
  void Execute() override { scanner_.RunPasses(*this); }

 private:
  TScanner& scanner_;
};

TScanner::TScanner(char driveLetter, TScannerHost& host) : drive_letter_(driveLetter), host_(host) {}

TScanner::~TScanner() {
  // Kill stops and joins the current worker before retired_ goes; retired_ holds a worker that
  // started its scanner's next pass itself.
  Kill();
  retired_.reset();
}

void TScanner::FreeEntry(PFileInfo) { SetEngineError(ERR_NOT_IMPLEMENTED); }

void TScanner::Reset() { SetEngineError(ERR_NOT_IMPLEMENTED); }

// Entries leave the list before their records are freed under the engine lock, so the list never
// holds a freed record.
void TScanner::DropEntries(const std::function<void()>& freeRecords) {
  List().RemoveScannerEntries(this);
  TEngineGuard guard(EngineLock());
  freeRecords();
}

int32_t TScanner::OpenVolume() { return ERR_NOT_IMPLEMENTED; }

void TScanner::JoinWorker() {
  if (!worker_) return;
  if (worker_->ThreadID() == std::this_thread::get_id()) {
    // This worker is starting its own scanner's next pass: it ends right after, so it is
    // joined later, from another thread.
    retired_ = std::move(worker_);
    return;
  }
  worker_->WaitFor();
  worker_.reset();
}

int32_t TScanner::Start(const TScanMask& mask, uint8_t op) {
  // The earlier pass must be over before its rows are deleted and Reset runs.
  JoinWorker();
  // Runs NotifyScanStart on the main thread and waits for it; a null thread is passed because the
  // caller need not be a TThread.
  TThread::Synchronize(nullptr, [this] { NotifyScanStart(); });
  {
    TEngineGuard guard(EngineLock());
    List().ListFilter().DeleteScannerRows(this);
    Reset();
  }
  // SetEngineError hands back the code. Only a fatal code stops the start; any other code is
  // returned once the worker runs.
  const int32_t code = SetEngineError(OpenVolume());
  if (IsFatalError(code)) return code;

  mask_filter_ = mask.Filter;
  mask_folders_.reset();
  // Without folder masks, PassesFilter lets any folder through.
  if (mask.Folders) {
    mask_folders_ = std::make_unique<TStringList>();
    mask_folders_->AddStrings(*mask.Folders);
  }
  op_ = op;
  Stopped = false;
  // A stop of the whole session that came before the line above is seen here; one that comes
  // after it sets Stopped itself.
  if (host_.ScanStopRequested()) Stopped = true;
  // The worker starts only after every field it reads has been set.
  worker_ = std::make_unique<TScannerThread>(*this);
  worker_->Start();
  return code;
}

// Records any pass's result as the engine error; bad_alloc maps to ERR_COULD_NOT_ALLOCATE_MEMORY
// and any other exception to ERR_ACCESS_VIOLATION.
int32_t TScanner::RunPass(int32_t (TScanner::*pass)()) {
  try {
    return SetEngineError((this->*pass)());
  } catch (const std::bad_alloc&) {
    return SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
  } catch (...) {
    return SetEngineError(ERR_ACCESS_VIOLATION);
  }
}

void TScanner::RunPasses(TThread& worker) {
  pass_thread_ = &worker;
  // op_ is copied because it is set to OP_NONE only after the hand-over to the next disk.
  const uint8_t op = op_;
  int32_t code = ERR_NO_ERROR;
  too_deep_files_ = 0;
  files_found_ = 0;
  {
    std::lock_guard guard(read_errors_lock_);
    read_errors_ = TVolumeReadErrors();
  }
  // A pass that throws (memory runs out in the 32-bit program first) ends this volume with
  // its error; the session goes on with the next one as after any failed pass.
  if (op == OP_SCAN || op == OP_SCAN_AND_SECOND_PASS) {
    code = RunPass(&TScanner::Scan);
    last_error_ = code;
  }
  // A second pass runs alone, or after a scan whose code was not fatal.
  if (op == OP_SECOND_PASS || (op == OP_SCAN_AND_SECOND_PASS && !IsFatalError(code))) {
    code = RunPass(&TScanner::SecondPass);
    last_error_ = code;
  }
  if (too_deep_files_ > 0 && LogJournal) {
    LogJournal->LogFmt(mtWarning, "Disk [-%s-]: %d deleted file(s) lie under more than %d folders and are not listed",
                       std::string(1, drive_letter_), too_deep_files_, MaxPathDepth);
  }
  LogUnloggedReadErrors();
  // Entries still batched are delivered before Stopped is set and the host moves to the next disk.
  PassesEnded();
  FlushFound();
  pass_thread_ = nullptr;
  Stopped = true;
  // A killed scanner, or one that ran no op, does not start the next disk.
  if (op != OP_NONE && !Killed) host_.ScanNextDisk(this);
  op_ = OP_NONE;
}

// Every error is counted, but only the first MaxLoggedReadErrors are kept and logged. If the limit
// were 100, 130 errors would give 100 lines plus one closing line for the 30 more.
void TScanner::ReportReadError(const std::string& what) {
  const std::string line = Format("Disk [-%s-]: ", std::string(1, drive_letter_)) + what;
  {
    std::lock_guard guard(read_errors_lock_);
    if (++read_errors_.Count > MaxLoggedReadErrors) return;
    read_errors_.Lines.push_back(line);
  }
  if (LogJournal) LogJournal->LogFmt(mtError, "%s", line);
}

void TScanner::LogUnloggedReadErrors() {
  std::string line;
  {
    std::lock_guard guard(read_errors_lock_);
    // Nothing to add when the limit was never passed.
    if (read_errors_.Count <= MaxLoggedReadErrors) return;
    line = Format("Disk [-%s-]: %d more part(s) of the volume could not be read", std::string(1, drive_letter_),
                  read_errors_.Count - MaxLoggedReadErrors);
    read_errors_.Lines.push_back(line);
  }
  if (LogJournal) LogJournal->LogFmt(mtError, "%s", line);
}

void TScanner::CheckVolumeEnd(TDiskBuffer& disk, uint64_t sectors, uint32_t sectorBytes) {
  // The sectors the boot sector claims are checked against those the disk can read. A shortfall is
  // reported in bytes.
  const uint64_t readable = ReadableSectors(disk, sectors, sectorBytes);
  if (readable == sectors) return;
  ReportReadError(Format("the volume is cut short: its boot sector gives %d bytes, the disk holds %d",
                         int64_t(sectors * sectorBytes), int64_t(readable * sectorBytes)));
}

// A copy taken under the lock, so a running pass may keep adding errors.
TVolumeReadErrors TScanner::ReadErrors() const {
  std::lock_guard guard(read_errors_lock_);
  TVolumeReadErrors errors = read_errors_;
  errors.DriveLetter = drive_letter_;
  errors.FilesFound = files_found_;
  return errors;
}

void TScanner::Kill() {
  // Killed is set before the empty lock and release below. A worker in PostFoundBatch then either
  // sees it before waiting or is woken by notify_all.
  Killed = true;
  Stopped = true;
  {
    std::lock_guard guard(found_lock_);  // a worker waiting for the GUI thread gives up
  }
  found_delivered_.notify_all();
  JoinWorker();
  // The worker itself cannot drop retired_, since its destructor would wait for its own thread.
  if (retired_ && retired_->ThreadID() != std::this_thread::get_id()) retired_.reset();
}

// Anything the host throws is swallowed, so the scan starts anyway.
void TScanner::NotifyScanStart() {
  try {
    host_.ScanStarted(*this);
  } catch (...) {
  }
}

// Add failures and entries no longer in the list are ignored. Off the worker, or with no pass
// thread, the entry is delivered at once; otherwise it is batched.
void TScanner::MarshalFileFound(PFileInfo value) {
  const PFileInfo entry = value == ENTRY_ADD_FAILED ? nullptr : List().CheckEntry(value);
  if (!entry) return;
  ++files_found_;
  if (IsMainThread() || !pass_thread_) {
    NotifyFileFound({entry});
    return;
  }
  if (found_batch_.empty()) found_batch_tick_ = sys::TickCount();
  found_batch_.push_back(entry);
  // A batch goes once it holds FoundBatchSize entries or once FoundBatchMs have passed since its
  // first entry.
  if (found_batch_.size() >= FoundBatchSize || sys::TickCount() - found_batch_tick_ >= FoundBatchMs) PostFoundBatch();
}

void TScanner::PostFoundBatch() {
  if (found_batch_.empty()) return;
  {
    std::unique_lock guard(found_lock_);
    // This is backpressure. The worker waits while MaxBatchesInFlight batches are still queued and
    // undelivered.
    found_delivered_.wait(guard, [this] { return batches_in_flight_ < MaxBatchesInFlight || Killed; });
    if (Killed) {
      found_batch_.clear();  // the scanner is going away: nothing more is reported
      return;
    }
    ++batches_in_flight_;
  }
  TThread::Queue(pass_thread_, [this, batch = std::move(found_batch_)] { DeliverFound(batch); });
  // The vector was moved into the lambda; clear leaves it in a known empty state.
  found_batch_.clear();
}

// Runs on the GUI thread. Lowering the count and notifying wakes a worker waiting in
// PostFoundBatch.
void TScanner::DeliverFound(const std::vector<PFileInfo>& batch) {
  NotifyFileFound(batch);
  {
    std::lock_guard guard(found_lock_);
    --batches_in_flight_;
  }
  found_delivered_.notify_all();
}

void TScanner::FlushFound() {
  if (!pass_thread_) return;
  PostFoundBatch();
  // Queued calls run in order: once this one has run, every batch before it has been delivered.
  if (!Killed) TThread::Synchronize(pass_thread_, [] {});
}

void TScanner::NotifyFileFound(const std::vector<PFileInfo>& entries) {
  // The entries are checked and their paths made under one hold of the engine lock: taken once a
  // file, the lock had the scan's thread and this one wait on each other at almost every file.
  std::vector<std::pair<std::string, PFileInfo>> found;
  found.reserve(entries.size());
  try {
    TEngineGuard guard(EngineLock());
    for (PFileInfo entry : entries) {
      // A kill stops the delivery midway; the remaining entries are dropped.
      if (Killed) break;
      if (!List().CheckEntry(entry) || entry->IsFolder) continue;
      List().ListFilter().AddIfMatches(entry);
      found.emplace_back(GetEntryFullPath(entry), entry);
    }
  } catch (...) {
    SetEngineError(ERR_ACCESS_VIOLATION);
  }
  // The host (the window) hears of them outside the lock.
  for (const auto& [path, entry] : found) {
    if (Killed) break;
    try {
      host_.FileFound(path, entry);
    } catch (...) {
      SetEngineError(ERR_ACCESS_VIOLATION);
    }
  }
}

int32_t TScanner::ReadVolumeInfo() {
  SetEngineError(ERR_NO_ERROR);
  sys::CriticalErrorsOff noErrorBoxes;
  const std::string root = GetDriveRoot(drive_letter_);
  sys::VolumeInfo info;
  sys::ClusterGeometry clusters;
  if (!sys::QueryVolume(root, info) || !sys::QueryClusters(root, clusters)) {
    return SetEngineError(ERR_DISK_NOT_ACCESSIBLE);
  }
  volume_label_ = info.Label;
  volume_serial_ = info.Serial;
  // The widening to 64 bits comes before the products: 8 sectors × 512 bytes × 1000000 clusters
  // gives 4096000000, which passes a 32-bit value.
  total_size_ = int64_t(clusters.SectorsPerCluster) * clusters.BytesPerSector * clusters.TotalClusters;
  return ERR_NO_ERROR;
}

bool TScanner::PassesFilter(const TFileInfo& entry) {
  // Entries whose path is not complete are counted and left out.
  if (!IsPathComplete(const_cast<PFileInfo>(&entry))) {
    ++too_deep_files_;  // said in the log when the pass ends
    return false;
  }
  if (!host_.ScanFilterTest(entry)) return false;
  if (!mask_folders_) return true;
  std::string path;
  {
    TEngineGuard guard(EngineLock());
    path = GetEntryFullPath(const_cast<PFileInfo>(&entry));
  }
  // Only the folder part is kept, ending in "\"; a path without "\" becomes empty.
  path.erase(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1);
  const size_t colon = path.find(':');
  const size_t slash = path.find('\\');
  // Text between the drive's colon and the first "\" is dropped: "e:x\d\f.txt" becomes "e:\d\".
  // Each mask folder is then compared case-insensitively with the start of this path.
  if (colon != std::string::npos && slash != std::string::npos && colon < slash) {
    path.erase(colon + 1, slash - colon - 1);
  }
  for (int i = 0; i < mask_folders_->Count(); ++i) {
    const std::string folder = mask_folders_->Get(i);
    if (sys::CompareAnsi(folder, std::string_view(path).substr(0, folder.size()), true) == 0) return true;
  }
  return false;
}

TRecoveryStream::TRecoveryStream(TScanner& scanner, PFileInfo entry, TDiskBuffer* disk)
    : scanner_(scanner),
      own_disk_(disk ? nullptr : std::make_unique<TDiskBuffer>(GetDevicePath(scanner.DriveLetter()))),
      disk_(disk ? *disk : *own_disk_) {
  // The entry is checked and its size read under the engine lock. entry_ stays null when the list
  // no longer holds the entry.
  TEngineGuard guard(EngineLock());
  entry_ = scanner.List().CheckEntry(entry);
  if (entry_) entry_size_ = entry_->Size;
}

std::int32_t TRecoveryStream::Write(const void*, std::int32_t) {
  SetEngineError(ERR_NOT_IMPLEMENTED);
  return 0;
}

void TRecoveryStream::SetSize(std::int64_t) { SetEngineError(ERR_NOT_IMPLEMENTED); }

uint8_t DetectFileSystemType(ByteView bootSector) {
  const std::optional<TFatBootSector> boot = ParseFatBootSector(bootSector);
  if (!boot) return FS_UNKNOWN;
  // A parsed boot sector with no FAT count, no root entries and no 16-bit FAT size is taken as
  // NTFS. Any other is typed by its cluster count.
  if (boot->NumFats == 0 && boot->RootEntries == 0 && boot->FatSize16 == 0) return FS_NTFS;
  const std::optional<uint32_t> clusters = FatClusterCount(*boot);
  if (!clusters) return FS_UNKNOWN;
  return FatTypeForClusters(*clusters);
}

uint8_t DetectFileSystem(char letter) {
  TDiskBuffer disk(GetDevicePath(letter));
  if (!disk.IsOpen()) return FS_UNKNOWN;
  uint8_t boot[512];
  // A short read of the first 512 bytes logs the failure, records ERR_COULD_NOT_READ_DISK and
  // gives FS_UNKNOWN.
  if (disk.ReadAt(0, boot, sizeof boot) < sizeof boot) {
    if (LogJournal) LogJournal->LogFmt(mtError, "Couldn't read disk [-%s-] at offset $%.16x", std::string(1, letter), 0);
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return FS_UNKNOWN;
  }
  return DetectFileSystemType(ByteView(boot, sizeof boot));
}

// Null for any other file system, with no engine error set.
TScannerClass GetScannerClass(char letter) {
  switch (DetectFileSystem(letter)) {
    case FS_FAT12:
    case FS_FAT16:
    case FS_FAT32: return &TFatScanner::Create;
    case FS_NTFS: return &TNtfsScanner::Create;
    default: return nullptr;
  }
}

TStreamClass GetStreamClass(PFileInfo entry) {
  // A null entry, or an entry with no scanner, counts as unknown, so it gets no stream class and
  // records ERR_INVALID_PARAMETER.
  const uint8_t type = entry && entry->Scanner ? entry->Scanner->FsType() : uint8_t(FS_UNKNOWN);
  switch (type) {
    case FS_FAT12:
    case FS_FAT16:
    case FS_FAT32: return &TFatRecoveryStream::Create;
    case FS_NTFS: return &TNtfsRecoveryStream::Create;
    default: SetEngineError(ERR_INVALID_PARAMETER); return nullptr;
  }
}

}  // namespace kw
