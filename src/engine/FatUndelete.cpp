#include "engine/FatUndelete.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/DateTime.h"
#include "base/Format.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "sys/Clock.h"
#include "sys/Text.h"

namespace kw {

// --- Allocation table ----------------------------------------------------------------------

TFatTable::TFatTable(TDiskBuffer& disk, const TFatGeometry& geometry)
    : disk_(disk), geometry_(geometry), sector_(geometry.BytesPerSector) {}

bool TFatTable::LoadSector(uint64_t sector) {
  if (sector == cached_sector_) return true;
  if (sector != failed_sector_) {
    cached_sector_ = UINT64_MAX;
    if (disk_.ReadAt(int64_t(sector * geometry_.BytesPerSector), sector_.data(), geometry_.BytesPerSector) ==
        geometry_.BytesPerSector) {
      cached_sector_ = sector;
      return true;
    }
    failed_sector_ = sector;
  }
  last_read_failed_ = true;
  SetEngineError(ERR_COULD_NOT_READ_DISK);
  return false;
}

uint32_t TFatTable::ReadFatEntry(uint32_t cluster) {
  const uint32_t sectorBytes = geometry_.BytesPerSector;
  const uint64_t offset = geometry_.FatEntryOffset(cluster);
  const uint64_t sector = offset / sectorBytes;
  const size_t inSector = offset % sectorBytes;
  const size_t width = geometry_.FatEntryBytes();
  uint8_t bytes[4] = {};
  last_read_failed_ = false;
  if (!LoadSector(sector)) return geometry_.BadMark;
  const size_t here = std::min(width, sectorBytes - inSector);
  std::memcpy(bytes, sector_.data() + inSector, here);
  // Only a FAT12 entry can straddle two sectors; its second byte is in the next one.
  if (here < width) {
    if (!LoadSector(sector + 1)) return geometry_.BadMark;
    std::memcpy(bytes + here, sector_.data(), width - here);
  }
  return DecodeFatEntry(geometry_.FatType, cluster, ByteView(bytes, width));
}

// --- Chains ----------------------------------------------------------------------------------

namespace {

// A folder holds at most 65536 entries of 32 bytes.
uint64_t MaxFolderClusters(const TFatGeometry& geometry) {
  constexpr uint64_t maxFolderBytes = 65536 * kDirEntrySize;
  return std::max<uint64_t>(1, (maxFolderBytes + geometry.BytesPerCluster - 1) / geometry.BytesPerCluster);
}

}  // namespace

void BuildFatChain(const TFatGeometry& geometry, TFatTable& table, const TFatRecord& record, TClusChain& chain,
                   uint32_t size) {
  chain.clear();
  if (!geometry.IsDataCluster(record.FirstCluster)) return;
  if (!record.Deleted) {
    // Live chains are folders'. The walk keeps O(1) state beside the chain itself: the chain
    // stops at the largest folder there can be, and a cycle is found by Brent's method, then
    // cut where it first repeats.
    const uint64_t limit = std::min<uint64_t>(geometry.ClusterCount, MaxFolderClusters(geometry));
    uint32_t tortoise = record.FirstCluster;
    uint64_t power = 1, lambda = 0;
    for (uint32_t cluster = record.FirstCluster;;) {
      chain.push_back(int64_t(geometry.ClusterOffset(cluster)));
      if (chain.size() >= limit) break;
      const uint32_t next = table.ReadFatEntry(cluster);
      if (geometry.EndsChain(next)) break;
      ++lambda;
      if (next == tortoise) {
        // The cycle is Lambda clusters long: the chain ends before its first repeat.
        chain.push_back(int64_t(geometry.ClusterOffset(next)));
        size_t first = 0;
        while (chain[first] != chain[first + lambda]) ++first;
        chain.resize(first + lambda);
        break;
      }
      if (lambda == power) {
        tortoise = next;
        power *= 2;
        lambda = 0;
      }
      cluster = next;
    }
    return;
  }
  const uint64_t count = std::max<uint64_t>(1, (uint64_t(size) + geometry.BytesPerCluster - 1) / geometry.BytesPerCluster);
  const uint64_t last = std::min<uint64_t>(record.FirstCluster + count - 1, uint64_t(geometry.ClusterCount) + 1);
  for (uint64_t cluster = record.FirstCluster; cluster <= last; ++cluster) {
    chain.push_back(int64_t(geometry.ClusterOffset(uint32_t(cluster))));
  }
}

void BuildFatRootChain(const TFatGeometry& geometry, TFatTable& table, TClusChain& chain) {
  chain.clear();
  if (geometry.FatType == ftFat32) {
    BuildFatChain(geometry, table, TFatRecord{.FirstCluster = geometry.RootCluster}, chain, 0);
    return;
  }
  for (uint64_t done = 0; done < geometry.RootDirBytes(); done += geometry.BytesPerCluster) {
    chain.push_back(int64_t(geometry.RootDirOffset() + done));
  }
}

// --- Directory walk --------------------------------------------------------------------------

// A directory's 32-byte entries read through its chain, one cluster window at a time. Entries
// are addressed by their byte position in the directory, so a long-name group is read on across
// a window or cluster boundary like any other run of entries.
class TFatScanner::TDirWalk {
 public:
  TDirWalk(TFatScanner& scanner, const TClusChain& chain, uint64_t length)
      : disk_(*scanner.disk_), window_(scanner.window_), chain_(chain),
        cluster_bytes_(scanner.geometry_->BytesPerCluster), length_(length) {
    window_.resize(cluster_bytes_);
  }

  uint64_t Length() const { return length_; }
  // The start of the cluster after the one `position` lies in.
  uint64_t NextCluster(uint64_t position) const { return (position / cluster_bytes_ + 1) * cluster_bytes_; }
  // Where the entry at `position` lies on the volume (it was read, so its cluster is in the chain).
  uint64_t VolumeOffset(uint64_t position) const {
    return uint64_t(chain_[size_t(position / cluster_bytes_)]) + position % cluster_bytes_;
  }

  // The 32 bytes at `position`; nothing when the window holding them cannot be read.
  std::optional<ByteView> EntryAt(uint64_t position) {
    const size_t index = size_t(position / cluster_bytes_);
    if (index != window_index_ && !LoadWindow(index)) return std::nullopt;
    return ByteView(window_.data(), window_length_).sub(position % cluster_bytes_, kDirEntrySize);
  }

 private:
  bool LoadWindow(size_t index) {
    window_index_ = SIZE_MAX;
    if (index >= chain_.size()) return false;
    const uint32_t want = uint32_t(std::min<uint64_t>(cluster_bytes_, length_ - uint64_t(index) * cluster_bytes_));
    if (disk_.ReadAt(chain_[index], window_.data(), want) < want) return false;
    window_index_ = index;
    window_length_ = want;
    return true;
  }

  TDiskBuffer& disk_;
  std::vector<uint8_t>& window_;
  const TClusChain& chain_;
  const uint32_t cluster_bytes_;
  const uint64_t length_;
  size_t window_index_ = SIZE_MAX;
  uint32_t window_length_ = 0;
};

namespace {

// A DOS date and time (local) as a UTC file time; 0 when they are no valid time.
int64_t DosTimeToUtc(uint16_t date, uint16_t time) {
  TFileTime local = 0, utc = 0;
  if (!DosDateTimeToFileTime(date, time, local) || !LocalFileTimeToFileTime(local, utc)) return 0;
  return int64_t(utc);
}

std::string EntryName(const TFatDirEntry& entry, const std::vector<TLongNameEntry>& longName) {
  std::optional<std::u16string> wideLong;
  if (!longName.empty()) wideLong = AssembleLongName(longName, entry);
  // A deleted entry lost its first character: it is shown as "$".
  if (wideLong) {
    if (entry.IsDeleted()) (*wideLong)[0] = u'$';
    return sys::WideToAnsi(*wideLong);
  }
  // 8.3 names are stored in the OEM code page.
  std::u16string wideShort = sys::OemToWide(ShortNameText(entry.Name));
  if (entry.IsDeleted() && !wideShort.empty()) wideShort[0] = u'$';
  return sys::WideToAnsi(wideShort);
}

void LogWarning(std::string_view fmt, char letter) {
  if (LogJournal) LogJournal->LogFmt(mtWarning, fmt, std::string(1, letter));
}

}  // namespace

// --- Scanner ---------------------------------------------------------------------------------

TFatScanner::TFatScanner(char driveLetter, TScannerHost& host) : TScanner(driveLetter, host) {}

TFatScanner::~TFatScanner() {
  Kill();
  Reset();
}

std::unique_ptr<TScanner> TFatScanner::Create(char driveLetter, TScannerHost& host) {
  return std::make_unique<TFatScanner>(driveLetter, host);
}

void TFatScanner::Reset() {
  root_entry_ = nullptr;
  DropEntries([this] { std::deque<TFatRecord>().swap(records_); });
  folders_.clear();
  folder_states_.clear();
  folder_clusters_.clear();
  folder_entries_.clear();
  too_deep_folders_ = 0;
  folder_limit_reached_ = false;
  table_.reset();
  window_ = {};
  disk_.reset();
  SetEngineError(ERR_NO_ERROR);
}

int32_t TFatScanner::InitVolume() {
  geometry_.reset();
  table_.reset();
  fs_type_ = FS_UNKNOWN;
  disk_.reset();  // the previous reader goes before the volume is opened again
  disk_ = std::make_unique<TDiskBuffer>(GetDevicePath(DriveLetter()), TDiskBuffer::ScanSlotSize);
  uint8_t boot[90];
  if (disk_->ReadAt(0, boot, sizeof boot) < sizeof boot) return SetEngineError(ERR_COULD_NOT_READ_DISK);
  geometry_ = MakeFatGeometry(ParseFatBootSector(ByteView(boot, sizeof boot)).value());
  if (!geometry_) return SetEngineError(ERR_INITIALIZATION_ERROR);
  fs_type_ = geometry_->FatType;
  table_ = std::make_unique<TFatTable>(*disk_, *geometry_);
  return SetEngineError(ERR_NO_ERROR);
}

void TFatScanner::PassesEnded() {
  if (disk_) disk_->DropCache(TDiskBuffer::SmallSlotSize);  // reads after the scan are few and small
}

int32_t TFatScanner::OpenVolume() {
  const int32_t code = InitVolume();
  ReadVolumeInfo();
  return SetEngineError(code);
}

uint32_t TFatScanner::ReadFatEntry(uint32_t cluster) {
  return table_ ? table_->ReadFatEntry(cluster) : 0;
}

bool TFatScanner::IsClusterFree(uint32_t cluster) { return table_ && table_->IsClusterFree(cluster); }

void TFatScanner::BuildChain(const TFatRecord& record, TClusChain& chain, uint32_t size) {
  chain.clear();
  if (table_) BuildFatChain(*geometry_, *table_, record, chain, size);
}

void TFatScanner::BuildRootChain(TClusChain& chain) {
  chain.clear();
  if (table_) BuildFatRootChain(*geometry_, *table_, chain);
}

int32_t TFatScanner::GetCondition(const TFatRecord* record, uint32_t size) {
  if (!record) {
    SetEngineError(ERR_INVALID_PARAMETER);
    return 0;
  }
  if (!table_ || !geometry_->IsDataCluster(record->FirstCluster)) return 0;
  const uint64_t count = (uint64_t(size) + geometry_->BytesPerCluster - 1) / geometry_->BytesPerCluster;
  if (count == 0) return 0;
  const uint64_t last = std::min<uint64_t>(record->FirstCluster + count - 1, uint64_t(geometry_->ClusterCount) + 1);
  uint64_t free = 0;
  for (uint64_t cluster = record->FirstCluster; cluster <= last && !Stopped; ++cluster) {
    if (table_->IsClusterFree(uint32_t(cluster))) ++free;
    // Past an unreadable table sector the rest counts as taken: a truncated volume would
    // otherwise be asked for every sector it does not have.
    if (table_->LastReadFailed()) break;
  }
  return int32_t(free * 100 / count);
}

int32_t TFatScanner::Scan() {
  if (!geometry_) return SetEngineError(ERR_INITIALIZATION_ERROR);
  TFileInfo root;
  root.Name = std::string(1, DriveLetter()) + ":";
  root.IsFolder = true;
  root.Size = total_size_;
  root.Scanner = this;
  // The root's cluster takes part in the loop guard: no folder may lead back to it.
  auto record = std::make_unique<TFatRecord>();
  if (geometry_->FatType == ftFat32) record->FirstCluster = geometry_->RootCluster;
  {
    TEngineGuard guard(EngineLock());
    const PFileInfo added = List().AddEntry(root);
    if (added == ENTRY_ADD_FAILED) return SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    root_entry_ = added;
    TFatRecord* kept = KeepRecord(*record);
    if (kept && List().AddData(root_entry_, DATA_FAT_FOLDER, kept) == ERR_NO_ERROR) {
      folder_states_[added] = {.Record = kept, .Live = true};
      ++folder_clusters_[kept->FirstCluster];
    }
  }
  CheckVolumeEnd(*disk_, geometry_->TotalSectors, geometry_->BytesPerSector);
  ScanFolder(root_entry_);
  uint32_t lastReport = sys::TickCount();
  for (size_t i = 0; i < folders_.size(); ++i) {
    if (sys::TickCount() - lastReport > 100) {
      Host().DoScanProgress(int64_t(i), int64_t(folders_.size()));
      lastReport = sys::TickCount();
    }
    if (Stopped || folder_limit_reached_) break;
    if (folders_[i]) ScanFolder(folders_[i]);
  }
  PruneFolders();
  if (too_deep_folders_ > 0 && LogJournal) {
    LogJournal->LogFmt(mtWarning, "Disk [-%s-]: %d folder(s) nested deeper than %d levels were not searched",
                       std::string(1, DriveLetter()), too_deep_folders_, MaxPathDepth);
  }
  return SetEngineError(ERR_NO_ERROR);
}

void TFatScanner::ReportUnreadCluster(PFileInfo folder, uint64_t offset) {
  std::string path;
  {
    TEngineGuard guard(EngineLock());
    path = GetEntryFullPath(folder);
  }
  ReportReadError(Format("the folder %s\\ could not be read at offset $%.16x", path, offset));
}

bool TFatScanner::IsLiveFolderOutside(const TFatDirEntry& entry) const {
  // Nothing but its first cluster keeps the entry from being taken: with no bound on the
  // clusters it would be.
  return !entry.IsDeleted() && entry.IsFolder() && !geometry_->IsDataCluster(entry.FirstCluster) &&
         entry.FirstCluster > 1 && ClassifyDirEntry(entry, UINT32_MAX) == deShort;
}

void TFatScanner::ReportFolderOutside(PFileInfo folder, const TFatDirEntry& entry,
                                      const std::vector<TLongNameEntry>& longName) {
  // A live folder's files were lost with it: the volume is not read whole.
  std::string path;
  {
    TEngineGuard guard(EngineLock());
    path = GetEntryFullPath(folder);
  }
  ReportReadError(Format("the folder %s\\%s\\ lies outside the volume: it starts at cluster %d, the volume has %d",
                         path, EntryName(entry, longName), int64_t(entry.FirstCluster),
                         int64_t(geometry_->ClusterCount)));
}

void TFatScanner::ReportChainOutside(PFileInfo folder, const TClusChain& chain) {
  if (chain.empty()) return;
  const uint64_t last = (uint64_t(chain.back()) - geometry_->FirstDataOffset) / geometry_->BytesPerCluster + 2;
  const uint32_t next = ReadFatEntry(uint32_t(last));
  // Past the last cluster and below the reserved and end marks: a cluster the volume does not have.
  if (next <= uint64_t(geometry_->ClusterCount) + 1 || next >= geometry_->BadMark) return;
  std::string path;
  {
    TEngineGuard guard(EngineLock());
    path = GetEntryFullPath(folder);
  }
  ReportReadError(Format("the folder %s\\ runs outside the volume: its cluster %d leads to cluster %d, the volume has %d",
                         path, int64_t(last), int64_t(next), int64_t(geometry_->ClusterCount)));
}

TFatRecord* TFatScanner::FolderRecord(PFileInfo folder) const {
  const auto state = folder_states_.find(folder);
  return state == folder_states_.end() ? nullptr : state->second.Record;
}

void TFatScanner::ScanFolder(PFileInfo folder) {
  TFatRecord folderRecord;
  bool live = false;
  {
    TEngineGuard guard(EngineLock());
    const auto state = folder_states_.find(folder);
    if (state == folder_states_.end()) return;
    folderRecord = *state->second.Record;
    live = state->second.Live;
  }
  TClusChain chain;
  uint64_t length = 0;
  if (folder == root_entry_) {
    BuildRootChain(chain);
    length = geometry_->FatType == ftFat32 ? chain.size() * uint64_t(geometry_->BytesPerCluster)
                                           : geometry_->RootDirBytes();
  } else {
    BuildChain(folderRecord, chain, 0);
    length = chain.size() * uint64_t(geometry_->BytesPerCluster);
    if (live) ReportChainOutside(folder, chain);
  }

  TDirWalk walk(*this, chain, length);
  std::vector<TLongNameEntry> longName;  // the long-name entries read since the last short entry
  uint64_t position = 0;
  while (position < walk.Length() && !Stopped && !folder_limit_reached_) {
    const std::optional<ByteView> raw = walk.EntryAt(position);
    if (!raw) {  // an unreadable cluster: said, and the walk goes on with the next one
      ReportUnreadCluster(folder, walk.VolumeOffset(position));
      longName.clear();
      position = walk.NextCluster(position);
      continue;
    }
    const TFatDirEntry entry = ParseDirEntry(*raw).value();
    switch (ClassifyDirEntry(entry, geometry_->ClusterCount)) {
      case deEnd:
        longName.clear();
        position = walk.NextCluster(position);
        continue;
      case deInvalid:
        // A deleted folder's clusters may hold anybody's data since: what reads as a folder
        // there is no part of the volume's tree.
        if (live && IsLiveFolderOutside(entry)) ReportFolderOutside(folder, entry, longName);
        longName.clear();
        break;
      case deLongName:
        longName.push_back(ParseLongNameEntry(*raw).value());
        // One entry more than a name can have is enough to tell the group is too long.
        if (longName.size() > kMaxLongNameEntries + 1) longName.erase(longName.begin());
        break;
      case deShort:
        TakeEntry(folder, entry, longName, walk.VolumeOffset(position));
        longName.clear();
        break;
    }
    position += kDirEntrySize;
  }
}

void TFatScanner::TakeEntry(PFileInfo folder, const TFatDirEntry& entry, const std::vector<TLongNameEntry>& longName,
                            uint64_t entryOffset) {
  if (!entry.IsDeleted() && !entry.IsFolder()) return;  // a live file: nothing to recover
  TFileInfo info;
  info.Name = EntryName(entry, longName);
  info.Attributes = entry.Attributes;
  info.Size = entry.Size;
  info.CreationTime = DosTimeToUtc(entry.CreationDate, entry.CreationTime);
  info.LastWriteTime = DosTimeToUtc(entry.LastWriteDate, entry.LastWriteTime);
  info.Parent = folder;
  auto record = std::make_unique<TFatRecord>();
  record->Deleted = entry.IsDeleted();
  record->IsFolder = entry.IsFolder();
  record->FirstCluster = entry.FirstCluster;
  record->Parent = folder;

  if (record->IsFolder) {
    if (IsAncestorCluster(folder, record->FirstCluster)) return;
    TFolderState parent;
    {
      TEngineGuard guard(EngineLock());
      const auto state = folder_states_.find(folder);
      if (state != folder_states_.end()) parent = state->second;
    }
    const int32_t depth = parent.Depth + 1;
    // A file in a deeper folder would have a path longer than a path can be.
    if (depth >= MaxPathDepth) {
      ++too_deep_folders_;
      return;
    }
    if (!folder_entries_.insert(entryOffset).second) return;  // taken along another path
    if (folders_.size() >= geometry_->ClusterCount) {
      // More folders than the volume has clusters: cross-linked folders, not a real tree.
      LogWarning("Disk [-%s-]: too many folders, the walk stops here", DriveLetter());
      folder_limit_reached_ = true;
      return;
    }
    const bool live = parent.Live && !record->Deleted;
    AddFolder(info, std::move(record), {.Depth = depth, .Live = live});
    return;
  }
  info.Condition = static_cast<int16_t>(GetCondition(record.get(), entry.Size));
  if (Stopped) return;  // the count was cut short: no condition to list the file with
  if (!PassesFilter(info)) return;
  ReleasePending(folder);
  AddFile(info, std::move(record));
}

bool TFatScanner::IsAncestorCluster(PFileInfo folder, uint32_t cluster) {
  TEngineGuard guard(EngineLock());
  if (!folder_clusters_.contains(cluster)) return false;
  // Only a cross-linked or looping tree gets here; the walk up is bounded by the path depth.
  for (PFileInfo at = folder; at; at = at->Parent) {
    const TFatRecord* record = FolderRecord(at);
    if (record && record->FirstCluster == cluster) return true;
  }
  return false;
}

void TFatScanner::ReleasePending(PFileInfo folder) {
  TEngineGuard guard(EngineLock());
  for (PFileInfo at = folder; at; at = at->Parent) {
    const auto state = folder_states_.find(at);
    if (state == folder_states_.end() || !state->second.Record->Pending) return;
    state->second.Record->Pending = false;
    if (state->second.Slot != SIZE_MAX) folders_[state->second.Slot] = nullptr;
    state->second.Slot = SIZE_MAX;
  }
}

void TFatScanner::AddFolder(TFileInfo& info, std::unique_ptr<TFatRecord> record, TFolderState state) {
  info.IsFolder = true;
  info.Scanner = this;
  record->IsFolder = true;
  record->Pending = true;
  TEngineGuard guard(EngineLock());
  const PFileInfo added = List().AddEntry(info);
  if (added == ENTRY_ADD_FAILED) return;
  TFatRecord* kept = KeepRecord(*record);
  if (!kept || List().AddData(added, DATA_FAT_FOLDER, kept) != ERR_NO_ERROR) {
    List().RemoveEntry(added);  // a folder without its record could not be walked
    return;
  }
  state.Record = kept;
  state.Slot = folders_.size();
  folder_states_[added] = state;
  ++folder_clusters_[kept->FirstCluster];
  folders_.push_back(added);
}

void TFatScanner::AddFile(TFileInfo& info, std::unique_ptr<TFatRecord> record) {
  info.IsFolder = false;
  info.Scanner = this;
  record->IsFolder = false;
  record->Pending = false;
  PFileInfo added;
  {
    TEngineGuard guard(EngineLock());
    added = List().AddEntry(info);
    if (added != ENTRY_ADD_FAILED) {
      if (TFatRecord* kept = KeepRecord(*record)) List().AddData(added, DATA_FAT_FILE, kept);
    }
  }
  MarshalFileFound(added);
}

TFatRecord* TFatScanner::KeepRecord(const TFatRecord& record) {
  try {
    records_.push_back(record);
    return &records_.back();
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return nullptr;
  }
}

void TFatScanner::PruneFolders() {
  std::vector<PFileInfo> left;
  for (PFileInfo folder : folders_) {
    if (folder) left.push_back(folder);
  }
  folders_.clear();
  folder_states_.clear();
  folder_clusters_.clear();
  folder_entries_.clear();
  List().RemoveEntries(left);
}

// --- Recovery stream -------------------------------------------------------------------------

TFatRecoveryStream::TFatRecoveryStream(TFatScanner& scanner, PFileInfo entry, TDiskBuffer* disk)
    : TRecoveryStream(scanner, entry, disk) {
  if (!entry_ || !scanner.Geometry()) return;
  geometry_ = *scanner.Geometry();
  {
    TEngineGuard guard(EngineLock());
    const TFatRecord* record = scanner.List().GetData<TFatRecord>(entry_, DATA_FAT_FILE);
    if (!record) return;
    fat_record_ = *record;
  }
  // The chain is read through this stream's own reader: the recovery thread never shares the
  // scanner's.
  TFatTable table(disk_, geometry_);
  BuildFatChain(geometry_, table, fat_record_, chain_, uint32_t(entry_size_));
}

std::unique_ptr<TRecoveryStream> TFatRecoveryStream::Create(TScanner& scanner, PFileInfo entry, TDiskBuffer* disk) {
  auto* fat = dynamic_cast<TFatScanner*>(&scanner);
  if (!fat) return nullptr;
  return std::make_unique<TFatRecoveryStream>(*fat, entry, disk);
}

std::int32_t TFatRecoveryStream::Read(void* buffer, std::int32_t count) {
  auto* dest = static_cast<uint8_t*>(buffer);
  const uint32_t clusterBytes = geometry_.BytesPerCluster;
  std::int32_t total = 0;
  while (count >= 1 && position_ < entry_size_) {
    const int64_t index = position_ / clusterBytes;
    if (index >= int64_t(chain_.size())) break;
    const int64_t offset = position_ - index * clusterBytes;
    if (offset == 0 && count >= int64_t(clusterBytes) && entry_size_ - position_ >= clusterBytes) {
      // Whole clusters go straight into the caller's buffer, adjacent ones in one read.
      const int64_t most = std::min<int64_t>(
          {count / clusterBytes, (entry_size_ - position_) / clusterBytes, int64_t(chain_.size()) - index});
      int64_t run = 1;
      while (run < most && chain_[size_t(index + run)] == chain_[size_t(index + run - 1)] + clusterBytes) ++run;
      const uint32_t want = uint32_t(run) * clusterBytes;
      const uint32_t whole = disk_.ReadDirect(chain_[size_t(index)], dest, want) / clusterBytes * clusterBytes;
      position_ += whole;
      dest += whole;
      total += std::int32_t(whole);
      count -= std::int32_t(whole);
      if (whole < want) break;  // the reader has set its error
      continue;
    }
    if (index != current_cluster_) {
      current_cluster_ = -1;
      if (buffer_.empty()) buffer_.resize(clusterBytes);
      buffer_length_ = disk_.ReadDirect(chain_[size_t(index)], buffer_.data(), clusterBytes);
      if (buffer_length_ < clusterBytes) break;  // the reader has set its error
      current_cluster_ = index;
    }
    const int64_t take = std::min<int64_t>({int64_t(buffer_length_) - offset, entry_size_ - position_, count});
    std::memcpy(dest, buffer_.data() + offset, size_t(take));
    position_ += take;
    dest += take;
    total += std::int32_t(take);
    count -= std::int32_t(take);
  }
  return total;
}

std::int64_t TFatRecoveryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (!entry_) return position_;
  switch (origin) {
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = entry_size_ - offset; break;
  }
  position_ = std::clamp<int64_t>(position_, 0, entry_size_);
  return position_;
}

}  // namespace kw
