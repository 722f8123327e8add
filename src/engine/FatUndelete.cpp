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

TFatTable::TFatTable(TDiskBuffer& Disk, const TFatGeometry& Geometry)
    : Disk_(Disk), Geometry_(Geometry), Sector_(Geometry.BytesPerSector) {}

bool TFatTable::LoadSector(uint64_t Sector) {
  if (Sector == CachedSector_) return true;
  if (Sector != FailedSector_) {
    CachedSector_ = UINT64_MAX;
    if (Disk_.ReadAt(int64_t(Sector * Geometry_.BytesPerSector), Sector_.data(), Geometry_.BytesPerSector) ==
        Geometry_.BytesPerSector) {
      CachedSector_ = Sector;
      return true;
    }
    FailedSector_ = Sector;
  }
  LastReadFailed_ = true;
  SetEngineError(ERR_COULD_NOT_READ_DISK);
  return false;
}

uint32_t TFatTable::ReadFatEntry(uint32_t Cluster) {
  const uint32_t SectorBytes = Geometry_.BytesPerSector;
  const uint64_t Offset = Geometry_.FatEntryOffset(Cluster);
  const uint64_t Sector = Offset / SectorBytes;
  const size_t InSector = Offset % SectorBytes;
  const size_t Width = Geometry_.FatEntryBytes();
  uint8_t Bytes[4] = {};
  LastReadFailed_ = false;
  if (!LoadSector(Sector)) return Geometry_.BadMark;
  const size_t Here = std::min(Width, SectorBytes - InSector);
  std::memcpy(Bytes, Sector_.data() + InSector, Here);
  // Only a FAT12 entry can straddle two sectors; its second byte is in the next one.
  if (Here < Width) {
    if (!LoadSector(Sector + 1)) return Geometry_.BadMark;
    std::memcpy(Bytes + Here, Sector_.data(), Width - Here);
  }
  return DecodeFatEntry(Geometry_.FatType, Cluster, ByteView(Bytes, Width));
}

// --- Chains ----------------------------------------------------------------------------------

namespace {

// A folder holds at most 65536 entries of 32 bytes.
uint64_t MaxFolderClusters(const TFatGeometry& Geometry) {
  constexpr uint64_t MaxFolderBytes = 65536 * kDirEntrySize;
  return std::max<uint64_t>(1, (MaxFolderBytes + Geometry.BytesPerCluster - 1) / Geometry.BytesPerCluster);
}

}  // namespace

void BuildFatChain(const TFatGeometry& Geometry, TFatTable& Table, const TFatRecord& Record, TClusChain& Chain,
                   uint32_t Size) {
  Chain.clear();
  if (!Geometry.IsDataCluster(Record.FirstCluster)) return;
  if (!Record.Deleted) {
    // Live chains are folders'. The walk keeps O(1) state beside the chain itself: the chain
    // stops at the largest folder there can be, and a cycle is found by Brent's method, then
    // cut where it first repeats.
    const uint64_t Limit = std::min<uint64_t>(Geometry.ClusterCount, MaxFolderClusters(Geometry));
    uint32_t Tortoise = Record.FirstCluster;
    uint64_t Power = 1, Lambda = 0;
    for (uint32_t Cluster = Record.FirstCluster;;) {
      Chain.push_back(int64_t(Geometry.ClusterOffset(Cluster)));
      if (Chain.size() >= Limit) break;
      const uint32_t Next = Table.ReadFatEntry(Cluster);
      if (Geometry.EndsChain(Next)) break;
      ++Lambda;
      if (Next == Tortoise) {
        // The cycle is Lambda clusters long: the chain ends before its first repeat.
        Chain.push_back(int64_t(Geometry.ClusterOffset(Next)));
        size_t First = 0;
        while (Chain[First] != Chain[First + Lambda]) ++First;
        Chain.resize(First + Lambda);
        break;
      }
      if (Lambda == Power) {
        Tortoise = Next;
        Power *= 2;
        Lambda = 0;
      }
      Cluster = Next;
    }
    return;
  }
  const uint64_t Count = std::max<uint64_t>(1, (uint64_t(Size) + Geometry.BytesPerCluster - 1) / Geometry.BytesPerCluster);
  const uint64_t Last = std::min<uint64_t>(Record.FirstCluster + Count - 1, uint64_t(Geometry.ClusterCount) + 1);
  for (uint64_t Cluster = Record.FirstCluster; Cluster <= Last; ++Cluster) {
    Chain.push_back(int64_t(Geometry.ClusterOffset(uint32_t(Cluster))));
  }
}

void BuildFatRootChain(const TFatGeometry& Geometry, TFatTable& Table, TClusChain& Chain) {
  Chain.clear();
  if (Geometry.FatType == ftFat32) {
    BuildFatChain(Geometry, Table, TFatRecord{.FirstCluster = Geometry.RootCluster}, Chain, 0);
    return;
  }
  for (uint64_t Done = 0; Done < Geometry.RootDirBytes(); Done += Geometry.BytesPerCluster) {
    Chain.push_back(int64_t(Geometry.RootDirOffset() + Done));
  }
}

// --- Directory walk --------------------------------------------------------------------------

// A directory's 32-byte entries read through its chain, one cluster window at a time. Entries
// are addressed by their byte position in the directory, so a long-name group is read on across
// a window or cluster boundary like any other run of entries.
class TFatScanner::TDirWalk {
 public:
  TDirWalk(TFatScanner& Scanner, const TClusChain& Chain, uint64_t Length)
      : Disk_(*Scanner.Disk_), Window_(Scanner.Window_), Chain_(Chain),
        ClusterBytes_(Scanner.Geometry_->BytesPerCluster), Length_(Length) {
    Window_.resize(ClusterBytes_);
  }

  uint64_t Length() const { return Length_; }
  // The start of the cluster after the one Position lies in.
  uint64_t NextCluster(uint64_t Position) const { return (Position / ClusterBytes_ + 1) * ClusterBytes_; }
  // Where the entry at Position lies on the volume (it was read, so its cluster is in the chain).
  uint64_t VolumeOffset(uint64_t Position) const {
    return uint64_t(Chain_[size_t(Position / ClusterBytes_)]) + Position % ClusterBytes_;
  }

  // The 32 bytes at Position; nothing when the window holding them cannot be read.
  std::optional<ByteView> EntryAt(uint64_t Position) {
    const size_t Index = size_t(Position / ClusterBytes_);
    if (Index != WindowIndex_ && !LoadWindow(Index)) return std::nullopt;
    return ByteView(Window_.data(), WindowLength_).sub(Position % ClusterBytes_, kDirEntrySize);
  }

 private:
  bool LoadWindow(size_t Index) {
    WindowIndex_ = SIZE_MAX;
    if (Index >= Chain_.size()) return false;
    const uint32_t Want = uint32_t(std::min<uint64_t>(ClusterBytes_, Length_ - uint64_t(Index) * ClusterBytes_));
    if (Disk_.ReadAt(Chain_[Index], Window_.data(), Want) < Want) return false;
    WindowIndex_ = Index;
    WindowLength_ = Want;
    return true;
  }

  TDiskBuffer& Disk_;
  std::vector<uint8_t>& Window_;
  const TClusChain& Chain_;
  const uint32_t ClusterBytes_;
  const uint64_t Length_;
  size_t WindowIndex_ = SIZE_MAX;
  uint32_t WindowLength_ = 0;
};

namespace {

// A DOS date and time (local) as a UTC file time; 0 when they are no valid time.
int64_t DosTimeToUtc(uint16_t Date, uint16_t Time) {
  TFileTime Local = 0, Utc = 0;
  if (!DosDateTimeToFileTime(Date, Time, Local) || !LocalFileTimeToFileTime(Local, Utc)) return 0;
  return int64_t(Utc);
}

std::string EntryName(const TFatDirEntry& Entry, const std::vector<TLongNameEntry>& LongName) {
  std::optional<std::u16string> Long;
  if (!LongName.empty()) Long = AssembleLongName(LongName, Entry);
  // A deleted entry lost its first character: it is shown as "$".
  if (Long) {
    if (Entry.IsDeleted()) (*Long)[0] = u'$';
    return sys::WideToAnsi(*Long);
  }
  // 8.3 names are stored in the OEM code page.
  std::u16string Short = sys::OemToWide(ShortNameText(Entry.Name));
  if (Entry.IsDeleted() && !Short.empty()) Short[0] = u'$';
  return sys::WideToAnsi(Short);
}

void LogWarning(std::string_view Fmt, char Letter) {
  if (LogJournal) LogJournal->LogFmt(mtWarning, Fmt, std::string(1, Letter));
}

}  // namespace

// --- Scanner ---------------------------------------------------------------------------------

TFatScanner::TFatScanner(char DriveLetter, TScannerHost& Host) : TScanner(DriveLetter, Host) {}

TFatScanner::~TFatScanner() {
  Kill();
  Reset();
}

std::unique_ptr<TScanner> TFatScanner::Create(char DriveLetter, TScannerHost& Host) {
  return std::make_unique<TFatScanner>(DriveLetter, Host);
}

void TFatScanner::Reset() {
  RootEntry_ = nullptr;
  DropEntries([this] { std::deque<TFatRecord>().swap(Records_); });
  Folders_.clear();
  FolderStates_.clear();
  FolderClusters_.clear();
  FolderEntries_.clear();
  TooDeepFolders_ = 0;
  FolderLimitReached_ = false;
  Table_.reset();
  Window_ = {};
  Disk_.reset();
  SetEngineError(ERR_NO_ERROR);
}

int32_t TFatScanner::InitVolume() {
  Geometry_.reset();
  Table_.reset();
  FsType_ = FS_UNKNOWN;
  Disk_.reset();  // the previous reader goes before the volume is opened again
  Disk_ = std::make_unique<TDiskBuffer>(GetDevicePath(DriveLetter()), TDiskBuffer::ScanSlotSize);
  uint8_t Boot[90];
  if (Disk_->ReadAt(0, Boot, sizeof Boot) < sizeof Boot) return SetEngineError(ERR_COULD_NOT_READ_DISK);
  Geometry_ = MakeFatGeometry(ParseFatBootSector(ByteView(Boot, sizeof Boot)).value());
  if (!Geometry_) return SetEngineError(ERR_INITIALIZATION_ERROR);
  FsType_ = Geometry_->FatType;
  Table_ = std::make_unique<TFatTable>(*Disk_, *Geometry_);
  return SetEngineError(ERR_NO_ERROR);
}

void TFatScanner::PassesEnded() {
  if (Disk_) Disk_->DropCache(TDiskBuffer::SmallSlotSize);  // reads after the scan are few and small
}

int32_t TFatScanner::OpenVolume() {
  const int32_t Code = InitVolume();
  ReadVolumeInfo();
  return SetEngineError(Code);
}

uint32_t TFatScanner::ReadFatEntry(uint32_t Cluster) {
  return Table_ ? Table_->ReadFatEntry(Cluster) : 0;
}

bool TFatScanner::IsClusterFree(uint32_t Cluster) { return Table_ && Table_->IsClusterFree(Cluster); }

void TFatScanner::BuildChain(const TFatRecord& Record, TClusChain& Chain, uint32_t Size) {
  Chain.clear();
  if (Table_) BuildFatChain(*Geometry_, *Table_, Record, Chain, Size);
}

void TFatScanner::BuildRootChain(TClusChain& Chain) {
  Chain.clear();
  if (Table_) BuildFatRootChain(*Geometry_, *Table_, Chain);
}

int32_t TFatScanner::GetCondition(const TFatRecord* Record, uint32_t Size) {
  if (!Record) {
    SetEngineError(ERR_INVALID_PARAMETER);
    return 0;
  }
  if (!Table_ || !Geometry_->IsDataCluster(Record->FirstCluster)) return 0;
  const uint64_t Count = (uint64_t(Size) + Geometry_->BytesPerCluster - 1) / Geometry_->BytesPerCluster;
  if (Count == 0) return 0;
  const uint64_t Last = std::min<uint64_t>(Record->FirstCluster + Count - 1, uint64_t(Geometry_->ClusterCount) + 1);
  uint64_t Free = 0;
  for (uint64_t Cluster = Record->FirstCluster; Cluster <= Last && !Stopped; ++Cluster) {
    if (Table_->IsClusterFree(uint32_t(Cluster))) ++Free;
    // Past an unreadable table sector the rest counts as taken: a truncated volume would
    // otherwise be asked for every sector it does not have.
    if (Table_->LastReadFailed()) break;
  }
  return int32_t(Free * 100 / Count);
}

int32_t TFatScanner::Scan() {
  if (!Geometry_) return SetEngineError(ERR_INITIALIZATION_ERROR);
  TFileInfo Root;
  Root.Name = std::string(1, DriveLetter()) + ":";
  Root.IsFolder = true;
  Root.Size = TotalSize_;
  Root.Scanner = this;
  // The root's cluster takes part in the loop guard: no folder may lead back to it.
  auto Record = std::make_unique<TFatRecord>();
  if (Geometry_->FatType == ftFat32) Record->FirstCluster = Geometry_->RootCluster;
  {
    TEngineGuard Guard(EngineLock());
    const PFileInfo Added = List().AddEntry(Root);
    if (Added == ENTRY_ADD_FAILED) return SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    RootEntry_ = Added;
    TFatRecord* Kept = KeepRecord(*Record);
    if (Kept && List().AddData(RootEntry_, DATA_FAT_FOLDER, Kept) == ERR_NO_ERROR) {
      FolderStates_[Added].Record = Kept;
      ++FolderClusters_[Kept->FirstCluster];
    }
  }
  CheckVolumeEnd(*Disk_, Geometry_->TotalSectors, Geometry_->BytesPerSector);
  ScanFolder(RootEntry_);
  uint32_t LastReport = sys::TickCount();
  for (size_t i = 0; i < Folders_.size(); ++i) {
    if (sys::TickCount() - LastReport > 100) {
      Host().DoScanProgress(int64_t(i), int64_t(Folders_.size()));
      LastReport = sys::TickCount();
    }
    if (Stopped || FolderLimitReached_) break;
    if (Folders_[i]) ScanFolder(Folders_[i]);
  }
  PruneFolders();
  if (TooDeepFolders_ > 0 && LogJournal) {
    LogJournal->LogFmt(mtWarning, "Disk [-%s-]: %d folder(s) nested deeper than %d levels were not searched",
                       std::string(1, DriveLetter()), TooDeepFolders_, MaxPathDepth);
  }
  return SetEngineError(ERR_NO_ERROR);
}

void TFatScanner::ReportUnreadCluster(PFileInfo Folder, uint64_t Offset) {
  std::string Path;
  {
    TEngineGuard Guard(EngineLock());
    Path = GetEntryFullPath(Folder);
  }
  ReportReadError(Format("the folder %s\\ could not be read at offset $%.16x", Path, Offset));
}

bool TFatScanner::IsLiveFolderOutside(const TFatDirEntry& entry) const {
  // Nothing but its first cluster keeps the entry from being taken: with no bound on the
  // clusters it would be.
  return !entry.IsDeleted() && entry.IsFolder() && !Geometry_->IsDataCluster(entry.FirstCluster) &&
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
                         int64_t(Geometry_->ClusterCount)));
}

void TFatScanner::ReportChainOutside(PFileInfo folder, const TClusChain& chain) {
  if (chain.empty()) return;
  const uint64_t last = (uint64_t(chain.back()) - Geometry_->FirstDataOffset) / Geometry_->BytesPerCluster + 2;
  const uint32_t next = ReadFatEntry(uint32_t(last));
  // Past the last cluster and below the reserved and end marks: a cluster the volume does not have.
  if (next <= uint64_t(Geometry_->ClusterCount) + 1 || next >= Geometry_->BadMark) return;
  std::string path;
  {
    TEngineGuard guard(EngineLock());
    path = GetEntryFullPath(folder);
  }
  ReportReadError(Format("the folder %s\\ runs outside the volume: its cluster %d leads to cluster %d, the volume has %d",
                         path, int64_t(last), int64_t(next), int64_t(Geometry_->ClusterCount)));
}

TFatRecord* TFatScanner::FolderRecord(PFileInfo Folder) const {
  const auto State = FolderStates_.find(Folder);
  return State == FolderStates_.end() ? nullptr : State->second.Record;
}

void TFatScanner::ScanFolder(PFileInfo Folder) {
  TFatRecord FolderRecord;
  {
    TEngineGuard Guard(EngineLock());
    const TFatRecord* Record = this->FolderRecord(Folder);
    if (!Record) return;
    FolderRecord = *Record;
  }
  TClusChain Chain;
  uint64_t Length = 0;
  if (Folder == RootEntry_) {
    BuildRootChain(Chain);
    Length = Geometry_->FatType == ftFat32 ? Chain.size() * uint64_t(Geometry_->BytesPerCluster)
                                           : Geometry_->RootDirBytes();
  } else {
    BuildChain(FolderRecord, Chain, 0);
    Length = Chain.size() * uint64_t(Geometry_->BytesPerCluster);
    ReportChainOutside(Folder, Chain);
  }

  TDirWalk Walk(*this, Chain, Length);
  std::vector<TLongNameEntry> LongName;  // the long-name entries read since the last short entry
  uint64_t Position = 0;
  while (Position < Walk.Length() && !Stopped && !FolderLimitReached_) {
    const std::optional<ByteView> Raw = Walk.EntryAt(Position);
    if (!Raw) {  // an unreadable cluster: said, and the walk goes on with the next one
      ReportUnreadCluster(Folder, Walk.VolumeOffset(Position));
      LongName.clear();
      Position = Walk.NextCluster(Position);
      continue;
    }
    const TFatDirEntry Entry = ParseDirEntry(*Raw).value();
    switch (ClassifyDirEntry(Entry, Geometry_->ClusterCount)) {
      case deEnd:
        LongName.clear();
        Position = Walk.NextCluster(Position);
        continue;
      case deInvalid:
        if (IsLiveFolderOutside(Entry)) ReportFolderOutside(Folder, Entry, LongName);
        LongName.clear();
        break;
      case deLongName:
        LongName.push_back(ParseLongNameEntry(*Raw).value());
        // One entry more than a name can have is enough to tell the group is too long.
        if (LongName.size() > kMaxLongNameEntries + 1) LongName.erase(LongName.begin());
        break;
      case deShort:
        TakeEntry(Folder, Entry, LongName, Walk.VolumeOffset(Position));
        LongName.clear();
        break;
    }
    Position += kDirEntrySize;
  }
}

void TFatScanner::TakeEntry(PFileInfo Folder, const TFatDirEntry& Entry, const std::vector<TLongNameEntry>& LongName,
                            uint64_t EntryOffset) {
  if (!Entry.IsDeleted() && !Entry.IsFolder()) return;  // a live file: nothing to recover
  TFileInfo Info;
  Info.Name = EntryName(Entry, LongName);
  Info.Attributes = Entry.Attributes;
  Info.Size = Entry.Size;
  Info.CreationTime = DosTimeToUtc(Entry.CreationDate, Entry.CreationTime);
  Info.LastWriteTime = DosTimeToUtc(Entry.LastWriteDate, Entry.LastWriteTime);
  Info.Parent = Folder;
  auto Record = std::make_unique<TFatRecord>();
  Record->Deleted = Entry.IsDeleted();
  Record->IsFolder = Entry.IsFolder();
  Record->FirstCluster = Entry.FirstCluster;
  Record->Parent = Folder;

  if (Record->IsFolder) {
    if (IsAncestorCluster(Folder, Record->FirstCluster)) return;
    int32_t Depth = 0;
    {
      TEngineGuard Guard(EngineLock());
      const auto State = FolderStates_.find(Folder);
      Depth = (State == FolderStates_.end() ? 1 : State->second.Depth) + 1;
    }
    // A file in a deeper folder would have a path longer than a path can be.
    if (Depth >= MaxPathDepth) {
      ++TooDeepFolders_;
      return;
    }
    if (!FolderEntries_.insert(EntryOffset).second) return;  // taken along another path
    if (Folders_.size() >= Geometry_->ClusterCount) {
      // More folders than the volume has clusters: cross-linked folders, not a real tree.
      LogWarning("Disk [-%s-]: too many folders, the walk stops here", DriveLetter());
      FolderLimitReached_ = true;
      return;
    }
    AddFolder(Info, std::move(Record), Depth);
    return;
  }
  Info.Condition = static_cast<int16_t>(GetCondition(Record.get(), Entry.Size));
  if (Stopped) return;  // the count was cut short: no condition to list the file with
  if (!PassesFilter(Info)) return;
  ReleasePending(Folder);
  AddFile(Info, std::move(Record));
}

bool TFatScanner::IsAncestorCluster(PFileInfo Folder, uint32_t Cluster) {
  TEngineGuard Guard(EngineLock());
  if (!FolderClusters_.contains(Cluster)) return false;
  // Only a cross-linked or looping tree gets here; the walk up is bounded by the path depth.
  for (PFileInfo At = Folder; At; At = At->Parent) {
    const TFatRecord* Record = FolderRecord(At);
    if (Record && Record->FirstCluster == Cluster) return true;
  }
  return false;
}

void TFatScanner::ReleasePending(PFileInfo Folder) {
  TEngineGuard Guard(EngineLock());
  for (PFileInfo At = Folder; At; At = At->Parent) {
    const auto State = FolderStates_.find(At);
    if (State == FolderStates_.end() || !State->second.Record->Pending) return;
    State->second.Record->Pending = false;
    if (State->second.Slot != SIZE_MAX) Folders_[State->second.Slot] = nullptr;
    State->second.Slot = SIZE_MAX;
  }
}

void TFatScanner::AddFolder(TFileInfo& Info, std::unique_ptr<TFatRecord> Record, int32_t Depth) {
  Info.IsFolder = true;
  Info.Scanner = this;
  Record->IsFolder = true;
  Record->Pending = true;
  TEngineGuard Guard(EngineLock());
  const PFileInfo Added = List().AddEntry(Info);
  if (Added == ENTRY_ADD_FAILED) return;
  TFatRecord* Kept = KeepRecord(*Record);
  if (!Kept || List().AddData(Added, DATA_FAT_FOLDER, Kept) != ERR_NO_ERROR) {
    List().RemoveEntry(Added);  // a folder without its record could not be walked
    return;
  }
  FolderStates_[Added] = {Kept, Folders_.size(), Depth};
  ++FolderClusters_[Kept->FirstCluster];
  Folders_.push_back(Added);
}

void TFatScanner::AddFile(TFileInfo& Info, std::unique_ptr<TFatRecord> Record) {
  Info.IsFolder = false;
  Info.Scanner = this;
  Record->IsFolder = false;
  Record->Pending = false;
  PFileInfo Added;
  {
    TEngineGuard Guard(EngineLock());
    Added = List().AddEntry(Info);
    if (Added != ENTRY_ADD_FAILED) {
      if (TFatRecord* Kept = KeepRecord(*Record)) List().AddData(Added, DATA_FAT_FILE, Kept);
    }
  }
  MarshalFileFound(Added);
}

TFatRecord* TFatScanner::KeepRecord(const TFatRecord& Record) {
  try {
    Records_.push_back(Record);
    return &Records_.back();
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return nullptr;
  }
}

void TFatScanner::PruneFolders() {
  std::vector<PFileInfo> Left;
  for (PFileInfo Folder : Folders_) {
    if (Folder) Left.push_back(Folder);
  }
  Folders_.clear();
  FolderStates_.clear();
  FolderClusters_.clear();
  FolderEntries_.clear();
  List().RemoveEntries(Left);
}

// --- Recovery stream -------------------------------------------------------------------------

TFatRecoveryStream::TFatRecoveryStream(TFatScanner& Scanner, PFileInfo Entry, TDiskBuffer* Disk)
    : TRecoveryStream(Scanner, Entry, Disk) {
  if (!Entry_ || !Scanner.Geometry()) return;
  Geometry_ = *Scanner.Geometry();
  {
    TEngineGuard Guard(EngineLock());
    const TFatRecord* Record = Scanner.List().GetData<TFatRecord>(Entry_, DATA_FAT_FILE);
    if (!Record) return;
    FatRecord_ = *Record;
  }
  // The chain is read through this stream's own reader: the recovery thread never shares the
  // scanner's.
  TFatTable Table(Disk_, Geometry_);
  BuildFatChain(Geometry_, Table, FatRecord_, Chain_, uint32_t(EntrySize_));
}

std::unique_ptr<TRecoveryStream> TFatRecoveryStream::Create(TScanner& Scanner, PFileInfo Entry, TDiskBuffer* Disk) {
  auto* Fat = dynamic_cast<TFatScanner*>(&Scanner);
  if (!Fat) return nullptr;
  return std::make_unique<TFatRecoveryStream>(*Fat, Entry, Disk);
}

std::int32_t TFatRecoveryStream::Read(void* Buffer, std::int32_t Count) {
  auto* Dest = static_cast<uint8_t*>(Buffer);
  const uint32_t ClusterBytes = Geometry_.BytesPerCluster;
  std::int32_t Total = 0;
  while (Count >= 1 && Position_ < EntrySize_) {
    const int64_t Index = Position_ / ClusterBytes;
    if (Index >= int64_t(Chain_.size())) break;
    const int64_t Offset = Position_ - Index * ClusterBytes;
    if (Offset == 0 && Count >= int64_t(ClusterBytes) && EntrySize_ - Position_ >= ClusterBytes) {
      // Whole clusters go straight into the caller's buffer, adjacent ones in one read.
      const int64_t Most = std::min<int64_t>(
          {Count / ClusterBytes, (EntrySize_ - Position_) / ClusterBytes, int64_t(Chain_.size()) - Index});
      int64_t Run = 1;
      while (Run < Most && Chain_[size_t(Index + Run)] == Chain_[size_t(Index + Run - 1)] + ClusterBytes) ++Run;
      const uint32_t Want = uint32_t(Run) * ClusterBytes;
      const uint32_t Whole = Disk_.ReadDirect(Chain_[size_t(Index)], Dest, Want) / ClusterBytes * ClusterBytes;
      Position_ += Whole;
      Dest += Whole;
      Total += std::int32_t(Whole);
      Count -= std::int32_t(Whole);
      if (Whole < Want) break;  // the reader has set its error
      continue;
    }
    if (Index != CurrentCluster_) {
      CurrentCluster_ = -1;
      if (Buffer_.empty()) Buffer_.resize(ClusterBytes);
      BufferLength_ = Disk_.ReadDirect(Chain_[size_t(Index)], Buffer_.data(), ClusterBytes);
      if (BufferLength_ < ClusterBytes) break;  // the reader has set its error
      CurrentCluster_ = Index;
    }
    const int64_t Take = std::min<int64_t>({int64_t(BufferLength_) - Offset, EntrySize_ - Position_, Count});
    std::memcpy(Dest, Buffer_.data() + Offset, size_t(Take));
    Position_ += Take;
    Dest += Take;
    Total += std::int32_t(Take);
    Count -= std::int32_t(Take);
  }
  return Total;
}

std::int64_t TFatRecoveryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  if (!Entry_) return Position_;
  switch (Origin) {
    case soBeginning: Position_ = Offset; break;
    case soCurrent: Position_ += Offset; break;
    case soEnd: Position_ = EntrySize_ - Offset; break;
  }
  Position_ = std::clamp<int64_t>(Position_, 0, EntrySize_);
  return Position_;
}

}  // namespace kw
