// The FAT scanner and the FAT recovery stream. The scanner reads the boot sector, walks the
// directory tree breadth-first from the root, and records every deleted file that passes the
// scan filter with its expected condition (the share of its clusters the allocation table shows
// as free), and the folders on the way to one. The stream reads a found file back from the
// clusters its entry points to.
#pragma once

#include <atomic>
#include <deque>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/FatLayout.h"
#include "engine/UndeleteClasses.h"
#include "engine/UndeleteErr.h"

namespace kw {

// The volume byte offsets of a file's or folder's clusters, in file order.
using TClusChain = std::vector<int64_t>;

// What the scanner keeps per found FAT entry (the Data of its DATA_FAT_FOLDER or DATA_FAT_FILE
// record in the master list).
struct TFatRecord {
  bool IsFolder = false;
  bool Deleted = false;
  bool Pending = false;  // a folder under which no deleted file was recorded yet
  uint32_t FirstCluster = 0;
  PFileInfo Parent = nullptr;
};

// One allocation table read through a volume reader, with one table sector cached.
class TFatTable {
 public:
  TFatTable(TDiskBuffer& disk, const TFatGeometry& geometry);
  // The table value of `cluster`; the bad-cluster mark when the table cannot be read there.
  uint32_t ReadFatEntry(uint32_t cluster);
  bool IsClusterFree(uint32_t cluster) { return ReadFatEntry(cluster) == 0; }
  // Whether the last ReadFatEntry found its table sector unreadable.
  bool LastReadFailed() const { return last_read_failed_; }

 private:
  bool LoadSector(uint64_t sector);

  TDiskBuffer& disk_;
  const TFatGeometry& geometry_;
  std::vector<uint8_t> sector_;
  uint64_t cached_sector_ = UINT64_MAX;
  uint64_t failed_sector_ = UINT64_MAX;  // not asked of the device again
  bool last_read_failed_ = false;
};

// The clusters of an entry. A live entry (a folder) follows the table from its first cluster;
// a deleted one is taken as contiguous, `size` bytes long (at least one cluster), cut at the
// volume's end. A live walk ends at a value that is no data cluster, before a cluster would
// repeat, and after the 2 MiB the largest folder takes.
void BuildFatChain(const TFatGeometry& geometry, TFatTable& table, const TFatRecord& record, TClusChain& chain,
                   uint32_t size);
// The root directory: the FAT12/16 root region in cluster-sized steps, or the FAT32 root chain.
void BuildFatRootChain(const TFatGeometry& geometry, TFatTable& table, TClusChain& chain);

class TFatScanner : public TScanner {
 public:
  TFatScanner(char driveLetter, TScannerHost& host);
  ~TFatScanner() override;
  static std::unique_ptr<TScanner> Create(char driveLetter, TScannerHost& host);

  int32_t Scan() override;
  int32_t SecondPass() override { return ERR_NO_ERROR; }
  void FreeEntry(PFileInfo entry) override {}
  void Reset() override;
  // Reads and validates the boot sector, then the volume facts; returns the boot sector's code.
  int32_t OpenVolume() override;
  void PassesEnded() override;
  // ERR_COULD_NOT_READ_DISK when the boot sector cannot be read, ERR_INITIALIZATION_ERROR
  // when its geometry is not one a FAT volume can have.
  int32_t InitVolume();

  uint32_t ReadFatEntry(uint32_t cluster);
  bool IsClusterFree(uint32_t cluster);
  void BuildChain(const TFatRecord& record, TClusChain& chain, uint32_t size);
  void BuildRootChain(TClusChain& chain);
  // The percentage of the clusters a deleted file of `size` bytes would take from its first
  // cluster on that are free; clusters past the volume's end count as taken.
  int32_t GetCondition(const TFatRecord* record, uint32_t size);

  // The geometry of the open volume; nil before a successful InitVolume.
  const TFatGeometry* Geometry() const { return geometry_ ? &*geometry_ : nullptr; }
  PFileInfo RootEntry() const { return root_entry_; }

 private:
  class TDirWalk;
  struct TFolderState {
    TFatRecord* Record = nullptr;
    size_t Slot = SIZE_MAX;  // SIZE_MAX: not in the queue (the root, or no longer pending)
    int32_t Depth = 1;       // names in its path, the root's included
    // Reached from the root through folders that were not deleted: a folder of the volume's
    // tree. A deleted folder's clusters, and so whatever reads as a folder in them, may be
    // some later file's data.
    bool Live = false;
  };

  void ScanFolder(PFileInfo folder);
  void TakeEntry(PFileInfo folder, const TFatDirEntry& entry, const std::vector<TLongNameEntry>& longName,
                 uint64_t entryOffset);
  void ReportUnreadCluster(PFileInfo folder, uint64_t offset);
  // A live folder entry whose first cluster is no cluster of the volume. Only the walk of a live
  // folder asks: its damage is the volume's.
  bool IsLiveFolderOutside(const TFatDirEntry& entry) const;
  void ReportFolderOutside(PFileInfo folder, const TFatDirEntry& entry, const std::vector<TLongNameEntry>& longName);
  // A live folder whose chain leads on to a cluster the volume does not have (asked of live
  // folders only).
  void ReportChainOutside(PFileInfo folder, const TClusChain& chain);
  bool IsAncestorCluster(PFileInfo folder, uint32_t cluster);
  void ReleasePending(PFileInfo folder);
  TFatRecord* FolderRecord(PFileInfo folder) const;
  void AddFolder(TFileInfo& info, std::unique_ptr<TFatRecord> record, TFolderState state);
  void AddFile(TFileInfo& info, std::unique_ptr<TFatRecord> record);
  void PruneFolders();
  // Keeps a record for the list (which holds it as kept data) until the next Reset; nil when
  // memory runs out.
  TFatRecord* KeepRecord(const TFatRecord& record);

  std::unique_ptr<TDiskBuffer> disk_;
  std::optional<TFatGeometry> geometry_;
  std::unique_ptr<TFatTable> table_;
  std::vector<uint8_t> window_;  // the directory cluster being read
  PFileInfo root_entry_ = nullptr;
  // The breadth-first queue; a folder's slot is cleared once a deleted file was found under
  // it, so what is left at the end is what gets pruned.
  std::vector<PFileInfo> folders_;
  // The folders of this walk with their records (owned by the master list) and queue slots.
  // The walk looks records up here: the list's data table is sorted on demand, and a lookup
  // after every addition would sort it again each time.
  std::unordered_map<PFileInfo, TFolderState> folder_states_;
  // How many folders of this walk start at each cluster: a cluster no folder starts at can
  // be no ancestor's, which settles the loop guard at once for every folder of a sound tree.
  std::unordered_map<uint32_t, uint32_t> folder_clusters_;
  // The volume offsets of the folder entries taken in this walk. Cross-linked folders read one
  // cluster along many paths; each entry there makes one folder, not one per path (that count
  // grows as a power of the levels).
  std::unordered_set<uint64_t> folder_entries_;
  uint32_t too_deep_folders_ = 0;  // folders left out: their files' paths would be too long
  // The records of this scan's entries, side by side: a heap block each would cost as much
  // again as the record.
  std::deque<TFatRecord> records_;
  bool folder_limit_reached_ = false;
};

class TFatRecoveryStream : public TRecoveryStream {
 public:
  TFatRecoveryStream(TFatScanner& scanner, PFileInfo entry, TDiskBuffer* disk = nullptr);
  static std::unique_ptr<TRecoveryStream> Create(TScanner& scanner, PFileInfo entry, TDiskBuffer* disk);

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  int64_t current_cluster_ = -1;  // index into chain_ of the cluster in buffer_
  std::vector<uint8_t> buffer_;
  uint32_t buffer_length_ = 0;
  TFatGeometry geometry_;
  TFatRecord fat_record_;
  int64_t position_ = 0;
  TClusChain chain_;
};

}  // namespace kw
