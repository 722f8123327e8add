// The bases of the per-volume scanners and of the read-only streams that read a found entry's
// data back, and the file-system detection that picks the scanner kind for a volume.
//
// A scanner owns one volume. Start opens it and runs the scan on a worker thread the scanner
// owns; the worker adds what it finds to the master list and reports through its host (the
// undelete master). Stops are cooperative: loops test Stopped, Kill also sets Killed, and the
// worker is always joined.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Stream.h"
#include "base/StringList.h"
#include "base/ByteView.h"
#include "engine/DiskBuffer.h"
#include "engine/UndeleteTypes.h"

namespace kw {

class TFilesMasterList;
class TScanner;
class TScannerThread;
class TThread;

// File-system types, stored as a byte.
enum : uint8_t { FS_UNKNOWN = 0, FS_FAT12 = 1, FS_FAT16 = 2, FS_FAT32 = 3, FS_NTFS = 4 };
// "Unknown", "Fat12", "Fat16", "Fat32", "Ntfs", indexed by the type.
extern const char* const FileSystemNames[5];

// The operation a scanner's worker runs.
enum : uint8_t { OP_NONE = 0, OP_SCAN = 1, OP_SECOND_PASS = 2, OP_SCAN_AND_SECOND_PASS = 3 };

// What a scanner needs of the engine around it. The undelete master implements it; tests give
// a small one of their own.
class TScannerHost {
 public:
  // The list found entries go into.
  virtual TFilesMasterList& ScanList() = 0;
  // Whether the scan request's filter accepts a found file.
  virtual bool ScanFilterTest(const TFileInfo& entry) = 0;
  // A scanner's pass has ended (called on its worker thread): start the next volume.
  virtual void ScanNextDisk(TScanner* scanner) = 0;
  // Scan progress; raised on the worker thread.
  virtual void DoScanProgress(int64_t done, int64_t total) = 0;
  // A scan of this scanner's volume starts; runs on the GUI thread.
  virtual void ScanStarted(TScanner& scanner) = 0;
  // A found file passed into the view; runs on the GUI thread, in the order found.
  virtual void FileFound(const std::string& fullPath, PFileInfo entry) = 0;
  // True once the user asked to stop the whole scan session; a pass that is about to start
  // then starts stopped, so a stop between two volumes is not lost.
  virtual bool ScanStopRequested() = 0;

 protected:
  ~TScannerHost() = default;
};

using TScannerClass = std::unique_ptr<TScanner> (*)(char DriveLetter, TScannerHost& Host);

// What a scan pass could not read of its volume, and what it found all the same.
struct TVolumeReadErrors {
  char DriveLetter = 0;
  int32_t Count = 0;               // parts of the volume that could not be read
  std::vector<std::string> Lines;  // the error lines logged for them, as the log has them
  int32_t FilesFound = 0;          // files the pass found on the volume
};

class TScanner {
 public:
  TScanner(char driveLetter, TScannerHost& host);
  // Kills and joins the worker. A derived scanner kills and resets in its own destructor, while
  // its members are still there.
  virtual ~TScanner();
  TScanner(const TScanner&) = delete;
  TScanner& operator=(const TScanner&) = delete;

  // The first pass; returns an engine code.
  virtual int32_t Scan() = 0;
  // The second pass; returns an engine code.
  virtual int32_t SecondPass() = 0;
  // Releases what the scanner keeps for an entry.
  virtual void FreeEntry(PFileInfo entry);
  // Forgets the previous scan: its entries leave the master list.
  virtual void Reset();
  // Prepares the volume for a scan; returns an engine code.
  virtual int32_t OpenVolume();
  // On the worker, after its passes: frees what only a pass needed (the reader's cache).
  virtual void PassesEnded() {}

  // Starts a pass on the worker thread: reports the scan start, drops the previous scan's rows
  // and entries, opens the volume. A fatal open code is returned and no thread starts.
  int32_t Start(const TScanMask& mask, uint8_t op);
  // Stops the worker and waits for it. On the GUI thread the wait serves the worker's marshalled
  // calls, so a worker inside one cannot deadlock it.
  void Kill();

  // Reads the volume label, serial and total size from the drive root; 0, or
  // ERR_DISK_NOT_ACCESSIBLE (8) when the volume cannot be queried.
  int32_t ReadVolumeInfo();
  // The scan filter, and the scan roots when the request names folders.
  bool PassesFilter(const TFileInfo& entry);
  // What the last pass could not read; Count 0 when it read all it needed.
  TVolumeReadErrors ReadErrors() const;

  char DriveLetter() const { return drive_letter_; }
  uint8_t FsType() const { return fs_type_; }
  int64_t TotalSize() const { return total_size_; }
  const std::string& VolumeLabel() const { return volume_label_; }
  uint32_t VolumeSerial() const { return volume_serial_; }
  int32_t LastError() const { return last_error_; }
  uint8_t Op() const { return op_; }
  TScannerHost& Host() const { return host_; }
  TFilesMasterList& List() const { return host_.ScanList(); }

  // Set while no pass runs and when a stop is asked; scan loops test it between steps.
  std::atomic<bool> Stopped{true};
  // Set by Kill: the scanner is going away, so its worker hands nothing over.
  std::atomic<bool> Killed{false};

  // Found files go to the GUI thread in batches of at most this many, or older than
  // FoundBatchMs; at most MaxBatchesInFlight wait there, so a GUI that falls behind slows the
  // scan down instead of letting the queue grow. The bound lets the scan go on through the
  // window's first paint of the scan step (some 40 ms under Wine) instead of waiting for it.
  static constexpr size_t FoundBatchSize = 256;
  static constexpr uint32_t FoundBatchMs = 50;
  static constexpr int MaxBatchesInFlight = 16;
  // Read errors logged one by one in a pass; a volume in pieces has more than anybody reads,
  // and the rest are counted in one last line.
  static constexpr int32_t MaxLoggedReadErrors = 20;

 protected:
  // After a file entry was added (`value` is what the add returned): it goes into the view and is
  // reported on the GUI thread with the next batch; on the GUI thread itself, at once.
  void MarshalFileFound(PFileInfo value);
  // Hands the files found so far to the GUI thread and waits until every batch has been
  // delivered there. A pass ends with it, before the master hears of the end.
  void FlushFound();
  // A part of the volume the pass needed could not be read: an error of this volume, logged
  // as "Disk [-<letter>-]: " + `what`.
  void ReportReadError(const std::string& what);
  // Reports a volume whose boot sector gives it more sectors than the disk holds.
  void CheckVolumeEnd(TDiskBuffer& disk, uint64_t sectors, uint32_t sectorBytes);
  // A reset's first step: this scanner's entries leave the master list, then freeRecords drops
  // the records they pointed into, under the engine lock (the list held them until then).
  void DropEntries(const std::function<void()>& freeRecords);

  uint8_t fs_type_ = FS_UNKNOWN;
  int64_t total_size_ = 0;
  std::string volume_label_;
  uint32_t volume_serial_ = 0;
  TFileFilter mask_filter_;
  std::unique_ptr<TStringList> mask_folders_;  // nil when the request names no folders

 private:
  friend class TScannerThread;
  void RunPasses(TThread& worker);
  // One pass, its exceptions turned into its error code.
  int32_t RunPass(int32_t (TScanner::*pass)());
  void NotifyScanStart();
  // Files the view and tells the host of the files among `entries` still listed.
  void NotifyFileFound(const std::vector<PFileInfo>& entries);
  void PostFoundBatch();
  void DeliverFound(const std::vector<PFileInfo>& batch);
  void JoinWorker();
  void LogUnloggedReadErrors();

  const char drive_letter_;
  TScannerHost& host_;
  std::atomic<int32_t> last_error_{0};
  uint32_t too_deep_files_ = 0;  // files of this pass whose path would lose its root
  std::atomic<uint8_t> op_{OP_NONE};
  std::unique_ptr<TScannerThread> worker_;
  std::unique_ptr<TScannerThread> retired_;  // a worker that started its own scanner's next pass

  // The batch being filled, by the worker alone; the thread its queued calls belong to.
  std::vector<PFileInfo> found_batch_;
  uint32_t found_batch_tick_ = 0;
  TThread* pass_thread_ = nullptr;
  std::mutex found_lock_;
  std::condition_variable found_delivered_;
  int batches_in_flight_ = 0;  // queued for the GUI thread, not delivered yet

  // The last pass's read errors (its worker writes them, anybody may read them) and files.
  mutable std::mutex read_errors_lock_;
  TVolumeReadErrors read_errors_;
  std::atomic<int32_t> files_found_{0};
};

// A read-only stream of one found entry's data, read through a volume reader: the one given,
// which a recovery run keeps per volume for all its files, or one of its own.
class TRecoveryStream : public TStream {
 public:
  // `entry` passes the list's entry check first; an unknown entry leaves the stream empty.
  TRecoveryStream(TScanner& scanner, PFileInfo entry, TDiskBuffer* disk = nullptr);

  std::int32_t Write(const void* buffer, std::int32_t count) override;  // ERR_NOT_IMPLEMENTED
  void SetSize(std::int64_t size) override;                             // ERR_NOT_IMPLEMENTED

  PFileInfo Entry() const { return entry_; }

 protected:
  std::int64_t GetSize() override { return entry_size_; }

  TScanner& scanner_;
  PFileInfo entry_ = nullptr;
  int64_t entry_size_ = 0;
  std::unique_ptr<TDiskBuffer> own_disk_;  // nil when the caller gave one
  TDiskBuffer& disk_;
};

// Disk: the volume reader to read through; nil for one of the stream's own.
using TStreamClass = std::unique_ptr<TRecoveryStream> (*)(TScanner& Scanner, PFileInfo Entry, TDiskBuffer* Disk);

// The file-system type a boot sector shows. All-zero FAT count, root-entry count and 16-bit
// table size mean NTFS; otherwise the FAT type follows the cluster count, and a boot sector
// that gives no count (zero sizes, no room for data) is of no known type.
uint8_t DetectFileSystemType(ByteView bootSector);
// The file-system type of a drive's volume; 0 when it cannot be opened or read.
uint8_t DetectFileSystem(char letter);
// The scanner kind for a drive, nil when its file system is not known.
TScannerClass GetScannerClass(char letter);
// The stream kind for a found entry, from its scanner's file-system type; nil (and
// ERR_INVALID_PARAMETER) when there is none.
TStreamClass GetStreamClass(PFileInfo entry);

}  // namespace kw
