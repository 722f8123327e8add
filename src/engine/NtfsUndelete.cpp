#include "engine/NtfsUndelete.h"

#include <algorithm>
#include <new>

#include "base/Format.h"
#include "base/TextUtils.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteErr.h"
#include "sys/Clock.h"

namespace kw {

namespace {

constexpr uint32_t kProgressEveryMs = 101;
constexpr uint32_t kBitmapBlock = 4096;  // bitmap bytes read at once while counting

}  // namespace

TNtfsScanner::TNtfsScanner(char DriveLetter, TScannerHost& Host) : TScanner(DriveLetter, Host) {}

TNtfsScanner::~TNtfsScanner() {
  Kill();
  Reset();
}

void TNtfsScanner::PassesEnded() {
  if (Disk_) Disk_->DropCache(TDiskBuffer::SmallSlotSize);  // reads after the scan are few and small
}

int32_t TNtfsScanner::OpenVolume() {
  Parser_.reset();
  Disk_.reset();
  ReadVolumeInfo();
  FsType_ = FS_NTFS;
  Disk_ = std::make_unique<TDiskBuffer>(GetDevicePath(DriveLetter()), TDiskBuffer::ScanSlotSize);
  Parser_ = std::make_unique<TMftParser>(*Disk_);
  if (!Parser_->IsValid()) return SetEngineError(ERR_COULD_NOT_READ_DISK);
  if (TotalSize_ <= 0) TotalSize_ = static_cast<int64_t>(Parser_->ClusterCount() * Parser_->ClusterSize());
  return SetEngineError(ERR_NO_ERROR);
}

int32_t TNtfsScanner::SecondPass() { return SetEngineError(ERR_NO_ERROR); }

void TNtfsScanner::FreeEntry(PFileInfo) {}

void TNtfsScanner::Reset() {
  CloseBitmap();
  DropEntries([this] { std::deque<TNtfsFileInfo>().swap(Infos_); });
  FolderMap_.clear();
  Parser_.reset();
  Disk_.reset();
  SetEngineError(ERR_NO_ERROR);
}

void TNtfsScanner::OpenBitmap() {
  const int64_t offset = Parser_->RecordOffset(ntfs::BitmapRecord);
  if (offset <= 0) return;
  bool readable = false;
  auto info = Parser_->ParseRecord(0, readable, offset);
  if (!info) return;
  TFileInfo entry;
  entry.Size = Parser_->GetDataSize(*info);
  entry.IsFolder = true;  // never listed as a file
  entry.Scanner = this;
  const PFileInfo value = List().AddEntry(entry);
  if (value == ENTRY_ADD_FAILED) return;
  List().AddData(value, DATA_NTFS_FILE, std::move(info));
  BitmapEntry_ = value;
  BitmapStream_ = std::make_unique<TNtfsRecoveryStream>(*this, value);
}

void TNtfsScanner::CloseBitmap() {
  BitmapStream_.reset();
  if (BitmapEntry_ != nullptr) List().RemoveEntry(BitmapEntry_);
  BitmapEntry_ = nullptr;
}

int32_t TNtfsScanner::Scan() {
  if (!Parser_ || !Parser_->IsValid()) return ERR_COULD_NOT_READ_DISK;
  OpenBitmap();
  const int64_t total = Parser_->MftSize();
  const uint32_t recordSize = Parser_->RecordSize(), clusterSize = Parser_->ClusterSize();
  CheckVolumeEnd(*Disk_, Parser_->ClusterCount() * (clusterSize / Parser_->BytesPerSector()),
                 Parser_->BytesPerSector());
  int64_t done = 0;
  uint32_t lastReport = sys::TickCount();
  int32_t code = ERR_NO_ERROR;
  TUnreadStretch unread;
  for (const TRun& run : Parser_->MftRuns()) {
    if (run.LCN == SparseLcn || code != ERR_NO_ERROR || done >= total) continue;
    const int64_t end = (run.LCN + static_cast<int64_t>(run.Length)) * clusterSize;
    for (int64_t pos = run.LCN * clusterSize; pos < end && done < total; pos += recordSize, done += recordSize) {
      if (Stopped || Killed) {
        code = ERR_USER_ABORT;
        break;
      }
      bool readable = false;
      auto info = Parser_->ParseRecord(ParseOnlyDeletedBase, readable, pos);
      if (Parser_->LastReadFailed()) {
        if (!unread.Extend(pos, recordSize)) ReportUnread(unread.Restart(pos, recordSize));
      } else if (info && !info->Directory) {
        ScanRecord(std::move(info));
      }
      if (sys::TickCount() - lastReport >= kProgressEveryMs) {
        Host().DoScanProgress(done + recordSize, total);
        lastReport = sys::TickCount();
      }
    }
  }
  ReportUnread(unread);
  FolderMap_.clear();
  CloseBitmap();
  return code;
}

void TNtfsScanner::ReportUnread(const TUnreadStretch& Stretch) {
  if (Stretch.Bytes == 0) return;
  ReportReadError(Format("%d bytes of the master file table could not be read at offset $%.16x", Stretch.Bytes,
                         Stretch.Offset));
}

void TNtfsScanner::ScanRecord(std::unique_ptr<TNtfsFileInfo> Info) {
  TFileInfo entry;
  entry.Name = Parser_->GetFileName(*Info);
  // A record without any $FILE_NAME never held a file of the user's (the reserved records of
  // a fresh volume are such): no folder to put it in and nothing to call it.
  if (Info->Parent == 0) return;
  entry.Size = Parser_->GetDataSize(*Info);
  if (!Parser_->GetStdInfo(*Info, entry)) return;
  entry.Parent = GetFolderEntry(Info->Parent);
  entry.Condition = static_cast<int16_t>(Condition(*Info));
  if (Stopped || Killed) return;  // the condition was cut short
  entry.Scanner = this;
  if (PassesFilter(entry)) AddFile(entry, std::move(Info));
}

void TNtfsScanner::AddFile(TFileInfo& Entry, std::unique_ptr<TNtfsFileInfo> Info) {
  Entry.IsFolder = false;
  Entry.Scanner = this;
  Info->Directory = false;
  // What the list shows is taken; the record is read again when the file is recovered.
  Info->DropRecord();
  const PFileInfo value = List().AddEntry(Entry);
  if (value != ENTRY_ADD_FAILED) {
    if (TNtfsFileInfo* kept = KeepInfo(std::move(Info))) List().AddData(value, DATA_NTFS_FILE, kept);
  }
  MarshalFileFound(value);
}

PFileInfo TNtfsScanner::AddFolder(TFileInfo& Entry, std::unique_ptr<TNtfsFileInfo> Info, uint64_t n) {
  Entry.IsFolder = true;
  Entry.Scanner = this;
  Info->Directory = true;
  Info->RecordNo = static_cast<uint32_t>(n);  // the record header keeps 32 bits of it
  Info->DropRecord();  // a folder's entry needs its number, not its record
  const PFileInfo value = List().AddEntry(Entry);
  if (value == ENTRY_ADD_FAILED) return nullptr;
  if (TNtfsFileInfo* kept = KeepInfo(std::move(Info))) List().AddData(value, DATA_NTFS_FILE, kept);
  const auto at = std::lower_bound(FolderMap_.begin(), FolderMap_.end(), n,
                                   [](const auto& folder, uint64_t number) { return folder.first < number; });
  FolderMap_.insert(at, {n, value});
  return List().CheckEntry(value);
}

TNtfsFileInfo* TNtfsScanner::KeepInfo(std::unique_ptr<TNtfsFileInfo> Info) {
  TEngineGuard guard(EngineLock());  // Reset empties the store under it
  try {
    Infos_.push_back(std::move(*Info));
    return &Infos_.back();
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return nullptr;
  }
}

PFileInfo TNtfsScanner::FindFolder(uint64_t n) const {
  const auto at = std::lower_bound(FolderMap_.begin(), FolderMap_.end(), n,
                                   [](const auto& folder, uint64_t number) { return folder.first < number; });
  if (at == FolderMap_.end() || at->first != n) return nullptr;
  return List().CheckEntry(at->second);
}

PFileInfo TNtfsScanner::GetFolderEntry(uint64_t n) {
  if (!Parser_) return nullptr;
  // Walk up to a folder already known, the root or an unreadable record, then make the
  // entries from the top down, so that every folder is added after its parent.
  struct TPending {
    uint64_t Number;
    TFileInfo Entry;
    std::unique_ptr<TNtfsFileInfo> Info;
  };
  std::vector<TPending> chain;
  PFileInfo top = nullptr;
  for (uint64_t next = n & ntfs::RecordNumberMask;;) {
    if (const PFileInfo known = FindFolder(next)) {
      top = known;
      break;
    }
    const bool seen = std::any_of(chain.begin(), chain.end(), [&](const TPending& p) { return p.Number == next; });
    if (seen || chain.size() >= MaxFolderDepth) next = ntfs::RootRecord;  // hang the chain under the root
    if (next == ntfs::RootRecord && (top = FindFolder(next)) != nullptr) break;
    bool readable = false;
    auto info = Parser_->ParseRecord(0, readable, Parser_->RecordOffset(next));
    if (!info) break;
    TPending pending{next, TFileInfo(), nullptr};
    TFileInfo& entry = pending.Entry;
    uint64_t parent = 0;
    if (next == ntfs::RootRecord) {
      entry.Name = std::string(1, DriveLetter()) + ":";
      entry.Size = TotalSize_;
      Parser_->GetStdInfo(*info, entry);
    } else if (info->Directory) {
      entry.Name = Parser_->GetFileName(*info);
      Parser_->GetStdInfo(*info, entry);
      parent = info->Parent;
    } else {
      entry.Name = "_Folder_#" + IntToStr(static_cast<int64_t>(next));  // the record now holds a file
      info->Deleted = true;
      parent = ntfs::RootRecord;
    }
    pending.Info = std::move(info);
    chain.push_back(std::move(pending));
    if (parent == 0 || parent == next) break;
    next = parent;
  }
  PFileInfo above = top;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    it->Entry.Parent = above;
    above = AddFolder(it->Entry, std::move(it->Info), it->Number);
  }
  return above;
}

int32_t TNtfsScanner::Condition(const TNtfsFileInfo& Info) {
  TRunList runs;
  const auto attr = Parser_ ? Parser_->GetStreamAttr(Info, std::string(), runs) : std::nullopt;
  if (!attr) return 0;
  if (!TAttribute(ByteView(*attr)).NonResident()) return 100;
  // No file holds more clusters than the volume: runs past that many are damage (the same
  // clusters again and again), and counting them would cost that many times the volume.
  const uint64_t most = Parser_->ClusterCount();
  uint64_t total = 0, free = 0;
  for (const TRun& run : runs) {
    if (run.LCN == SparseLcn) continue;
    if (total >= most) break;
    const uint64_t count = std::min<uint64_t>(run.Length, most - total);
    const auto freeHere = CountFreeClusters(static_cast<uint64_t>(run.LCN), count);
    if (!freeHere) return 0;
    total += count;
    free += *freeHere;
  }
  return total > 0 ? static_cast<int32_t>(free * 100 / total) : 0;
}

bool TNtfsScanner::IsClusterFree(uint64_t Lcn) {
  if (!BitmapStream_) return false;
  uint8_t byte = 0;
  BitmapStream_->Seek(static_cast<int64_t>(Lcn / 8), soBeginning);
  if (BitmapStream_->Read(&byte, 1) != 1) return false;
  return (byte >> (Lcn % 8) & 1) == 0;
}

std::optional<uint64_t> TNtfsScanner::CountFreeClusters(uint64_t Lcn, uint64_t Count) {
  if (!BitmapStream_) return 0;
  uint64_t free = 0;
  std::vector<uint8_t> block(kBitmapBlock);
  for (uint64_t cluster = Lcn, end = Lcn + Count; cluster < end;) {
    if (Stopped || Killed) return std::nullopt;
    // The bitmap bytes that cover the clusters left, a block at a time.
    const uint64_t firstByte = cluster / 8;
    const uint64_t lastByte = std::min<uint64_t>((end - 1) / 8, firstByte + kBitmapBlock - 1);
    BitmapStream_->Seek(static_cast<int64_t>(firstByte), soBeginning);
    const auto got = static_cast<uint64_t>(
        std::max(0, BitmapStream_->Read(block.data(), static_cast<int32_t>(lastByte - firstByte + 1))));
    const uint64_t covered = std::min(end, (firstByte + got) * 8);
    for (; cluster < covered; ++cluster)
      if ((block[cluster / 8 - firstByte] >> (cluster % 8) & 1) == 0) ++free;
    if (got < lastByte - firstByte + 1) break;  // past the bitmap: counted as in use
  }
  return free;
}

const TNtfsFileInfo* TNtfsScanner::EntryInfo(PFileInfo Entry) {
  TEngineGuard guard(EngineLock());
  const PFileInfo entry = List().CheckEntry(Entry);
  if (entry == nullptr || entry->Scanner != this) return nullptr;
  return List().GetData<TNtfsFileInfo>(entry, DATA_NTFS_FILE);
}

TNtfsDataStreamInfoArr TNtfsScanner::GetStreams(PFileInfo Entry) {
  const TNtfsFileInfo* info = EntryInfo(Entry);
  return info != nullptr && Parser_ ? Parser_->GetStreams(*info) : TNtfsDataStreamInfoArr();
}

bool TNtfsScanner::IsEncrypted(PFileInfo Entry) {
  const TNtfsFileInfo* info = EntryInfo(Entry);
  return info != nullptr && info->Encrypted;
}

std::unique_ptr<TScanner> TNtfsScanner::Create(char DriveLetter, TScannerHost& Host) {
  return std::make_unique<TNtfsScanner>(DriveLetter, Host);
}

}  // namespace kw
