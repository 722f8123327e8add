/*
 * Scans an NTFS volume for deleted files. OpenVolume creates the disk buffer and the MFT parser
 * that reads through it. Scan then walks each non-sparse run of $MFT record by record, and each
 * non-directory record the parser returns under ParseOnlyDeletedBase goes through ScanRecord into
 * the file list. During a scan, $Bitmap is open as a recovery stream so that Condition can count
 * how many of a file's clusters are free. GetFolderEntry rebuilds parent folders on demand and
 * remembers them in folder_map_, sorted by record number. Records move into the infos_ deque,
 * whose elements the list points at as entry data until Reset.
 */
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

// Scan progress goes to the host at most once per this many ticks.
constexpr uint32_t kProgressEveryMs = 101;
constexpr uint32_t kBitmapBlock = 4096;  // bitmap bytes read at once while counting

}  // namespace

TNtfsScanner::TNtfsScanner(char driveLetter, TScannerHost& host) : TScanner(driveLetter, host) {}

TNtfsScanner::~TNtfsScanner() {
  Kill();
  // Kill comes first, then Reset closes the bitmap, drops the entries and frees the parser and
  // disk buffer.
  Reset();
}

void TNtfsScanner::PassesEnded() {
  if (disk_) disk_->DropCache(TDiskBuffer::SmallSlotSize);  // reads after the scan are few and small
}

int32_t TNtfsScanner::OpenVolume() {
  // The parser is dropped before the disk buffer it reads through.
  parser_.reset();
  disk_.reset();
  ReadVolumeInfo();
  fs_type_ = FS_NTFS;
  disk_ = std::make_unique<TDiskBuffer>(GetDevicePath(DriveLetter()), TDiskBuffer::ScanSlotSize);
  // The disk buffer must exist before the parser is built on it.
  parser_ = std::make_unique<TMftParser>(*disk_);
  if (!parser_->IsValid()) return SetEngineError(ERR_COULD_NOT_READ_DISK);
  // When the volume facts gave no size, it is the cluster count times the cluster size.
  if (total_size_ <= 0) total_size_ = static_cast<int64_t>(parser_->ClusterCount() * parser_->ClusterSize());
  return SetEngineError(ERR_NO_ERROR);
}

int32_t TNtfsScanner::SecondPass() { return SetEngineError(ERR_NO_ERROR); }

void TNtfsScanner::FreeEntry(PFileInfo) {}

void TNtfsScanner::Reset() {
  CloseBitmap();
  // Swapping with an empty deque frees the records' memory, not just their contents; DropEntries
  // runs this step.
  DropEntries([this] { std::deque<TNtfsFileInfo>().swap(infos_); });
  folder_map_.clear();
  parser_.reset();
  disk_.reset();
  SetEngineError(ERR_NO_ERROR);
}

void TNtfsScanner::OpenBitmap() {
  // Record 6 ($Bitmap) is added as a hidden folder entry, so that a TNtfsRecoveryStream can read
  // its data like any found file. Without it no bitmap stream exists, and Condition finds no
  // cluster free.
  const int64_t offset = parser_->RecordOffset(ntfs::BitmapRecord);
  if (offset <= 0) return;
  bool readable = false;
  auto info = parser_->ParseRecord(0, readable, offset);
  if (!info) return;
  TFileInfo entry;
  entry.Size = parser_->GetDataSize(*info);
  entry.IsFolder = true;  // never listed as a file
  entry.Scanner = this;
  const PFileInfo value = List().AddEntry(entry);
  if (value == ENTRY_ADD_FAILED) return;
  List().AddData(value, DATA_NTFS_FILE, std::move(info));
  bitmap_entry_ = value;
  bitmap_stream_ = std::make_unique<TNtfsRecoveryStream>(*this, value);
}

void TNtfsScanner::CloseBitmap() {
  bitmap_stream_.reset();
  if (bitmap_entry_ != nullptr) List().RemoveEntry(bitmap_entry_);
  bitmap_entry_ = nullptr;
}

int32_t TNtfsScanner::Scan() {
  if (!parser_ || !parser_->IsValid()) return ERR_COULD_NOT_READ_DISK;
  OpenBitmap();
  const int64_t total = parser_->MftSize();
  const uint32_t recordSize = parser_->RecordSize(), clusterSize = parser_->ClusterSize();
  // The volume end is checked in sectors: clusters times sectors per cluster.
  CheckVolumeEnd(*disk_, parser_->ClusterCount() * (clusterSize / parser_->BytesPerSector()),
                 parser_->BytesPerSector());
  int64_t done = 0;
  uint32_t lastReport = sys::TickCount();
  int32_t code = ERR_NO_ERROR;
  TUnreadStretch unread;
  for (const TRun& run : parser_->MftRuns()) {
    // Sparse runs are skipped; after an abort, or once the $MFT size is reached, the remaining
    // runs are passed over.
    if (run.LCN == SparseLcn || code != ERR_NO_ERROR || done >= total) continue;
    const int64_t end = (run.LCN + static_cast<int64_t>(run.Length)) * clusterSize;
    // Records are read in disk order, one recordSize step at a time. done counts the bytes of $MFT
    // covered, so the walk ends at MftSize even where the runs map more.
    for (int64_t pos = run.LCN * clusterSize; pos < end && done < total; pos += recordSize, done += recordSize) {
      if (Stopped || Killed) {
        code = ERR_USER_ABORT;
        break;
      }
      bool readable = false;
      auto info = parser_->ParseRecord(ParseOnlyDeletedBase, readable, pos);
      if (parser_->LastReadFailed()) {
        // Unreadable records grow one stretch while they follow on; a gap reports the old stretch
        // and starts a new one. E.g. with 1024-byte records, failures at 0x1000 and 0x1400 form
        // one 2048-byte stretch, and a failure at 0x3000 reports it.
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
  // The stretch still open when the walk ends is reported here.
  ReportUnread(unread);
  // The folder numbers and the bitmap serve only this scan; the folder entries stay in the list.
  folder_map_.clear();
  CloseBitmap();
  return code;
}

void TNtfsScanner::ReportUnread(const TUnreadStretch& stretch) {
  // An empty stretch reports nothing.
  if (stretch.Bytes == 0) return;
  ReportReadError(Format("%d bytes of the master file table could not be read at offset $%.16x", stretch.Bytes,
                         stretch.Offset));
}

void TNtfsScanner::ScanRecord(std::unique_ptr<TNtfsFileInfo> info) {
  TFileInfo entry;
  entry.Name = parser_->GetFileName(*info);
  // A record without any $FILE_NAME never held a file of the user's (the reserved records of
  // a fresh volume are such): no folder to put it in and nothing to call it.
  if (info->Parent == 0) return;
  entry.Size = parser_->GetDataSize(*info);
  // A record whose $STANDARD_INFORMATION cannot be read is dropped.
  if (!parser_->GetStdInfo(*info, entry)) return;
  // The parent chain is found or built first, so the file's folders are in the list before the
  // file.
  entry.Parent = GetFolderEntry(info->Parent);
  entry.Condition = static_cast<int16_t>(Condition(*info));
  if (Stopped || Killed) return;  // the condition was cut short
  entry.Scanner = this;
  if (PassesFilter(entry)) AddFile(entry, std::move(info));
}

void TNtfsScanner::AddFile(TFileInfo& entry, std::unique_ptr<TNtfsFileInfo> info) {
  entry.IsFolder = false;
  entry.Scanner = this;
  info->Directory = false;
  // What the list shows is taken; the record is read again when the file is recovered.
  info->DropRecord();
  const PFileInfo value = List().AddEntry(entry);
  if (value != ENTRY_ADD_FAILED) {
    if (TNtfsFileInfo* kept = KeepInfo(std::move(info))) List().AddData(value, DATA_NTFS_FILE, kept);
  }
  // MarshalFileFound is called even when the list refused the entry, with ENTRY_ADD_FAILED as the
  // value.
  MarshalFileFound(value);
}

PFileInfo TNtfsScanner::AddFolder(TFileInfo& entry, std::unique_ptr<TNtfsFileInfo> info, uint64_t n) {
  entry.IsFolder = true;
  entry.Scanner = this;
  info->Directory = true;
  info->RecordNo = static_cast<uint32_t>(n);  // the record header keeps 32 bits of it
  info->DropRecord();  // a folder's entry needs its number, not its record
  const PFileInfo value = List().AddEntry(entry);
  if (value == ENTRY_ADD_FAILED) return nullptr;
  if (TNtfsFileInfo* kept = KeepInfo(std::move(info))) List().AddData(value, DATA_NTFS_FILE, kept);
  // The insertion keeps folder_map_ sorted by record number, which FindFolder's binary search
  // needs.
  const auto at = std::lower_bound(folder_map_.begin(), folder_map_.end(), n,
                                   [](const auto& folder, uint64_t number) { return folder.first < number; });
  folder_map_.insert(at, {n, value});
  return List().CheckEntry(value);
}

TNtfsFileInfo* TNtfsScanner::KeepInfo(std::unique_ptr<TNtfsFileInfo> info) {
  TEngineGuard guard(EngineLock());  // Reset empties the store under it
  try {
    // The record moves into the deque. push_back on a deque keeps the addresses of earlier
    // elements, so the pointers already given to the list stay valid.
    infos_.push_back(std::move(*info));
    return &infos_.back();
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return nullptr;
  }
}

PFileInfo TNtfsScanner::FindFolder(uint64_t n) const {
  const auto at = std::lower_bound(folder_map_.begin(), folder_map_.end(), n,
                                   [](const auto& folder, uint64_t number) { return folder.first < number; });
  if (at == folder_map_.end() || at->first != n) return nullptr;
  return List().CheckEntry(at->second);
}

PFileInfo TNtfsScanner::GetFolderEntry(uint64_t n) {
  if (!parser_) return nullptr;
  // Walk up to a folder already known, the root or an unreadable record, then make the
  // entries from the top down, so that every folder is added after its parent.
  struct TPending {
    uint64_t Number;
    TFileInfo Entry;
    std::unique_ptr<TNtfsFileInfo> Info;
  };
  std::vector<TPending> chain;
  PFileInfo top = nullptr;
  // Only the reference's low 48 bits, the record number, are used; the sequence number is dropped.
  for (uint64_t next = n & ntfs::RecordNumberMask;;) {
    if (const PFileInfo known = FindFolder(next)) {
      top = known;
      break;
    }
    const bool seen = std::any_of(chain.begin(), chain.end(), [&](const TPending& p) { return p.Number == next; });
    // A record already in the chain (a parent cycle), or a chain at MaxFolderDepth, is sent to the
    // root instead; if the root is already known, the chain hangs there.
    if (seen || chain.size() >= MaxFolderDepth) next = ntfs::RootRecord;  // hang the chain under the root
    if (next == ntfs::RootRecord && (top = FindFolder(next)) != nullptr) break;
    bool readable = false;
    auto info = parser_->ParseRecord(0, readable, parser_->RecordOffset(next));
    // If a record cannot be parsed, the chain built so far is added with no parent above it; an
    // empty chain gives nullptr.
    if (!info) break;
    TPending pending{next, TFileInfo(), nullptr};
    TFileInfo& entry = pending.Entry;
    uint64_t parent = 0;
    if (next == ntfs::RootRecord) {
      // The root is named after the drive letter and given the volume's size; its parent stays 0.
      entry.Name = std::string(1, DriveLetter()) + ":";
      entry.Size = total_size_;
      parser_->GetStdInfo(*info, entry);
    } else if (info->Directory) {
      entry.Name = parser_->GetFileName(*info);
      parser_->GetStdInfo(*info, entry);
      parent = info->Parent;
    } else {
      entry.Name = "_Folder_#" + IntToStr(static_cast<int64_t>(next));  // the record now holds a file
      info->Deleted = true;
      parent = ntfs::RootRecord;
    }
    pending.Info = std::move(info);
    chain.push_back(std::move(pending));
    // The root, a record without a parent, or a record that is its own parent ends the walk.
    if (parent == 0 || parent == next) break;
    next = parent;
  }
  PFileInfo above = top;
  // Added from the top down, so each folder's Parent is already in the list. E.g. for n = 40 in 30
  // in an unknown root 5, the chain is 40, 30, 5: folder 5 is added first, then 30, then 40, whose
  // entry is returned.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    it->Entry.Parent = above;
    above = AddFolder(it->Entry, std::move(it->Info), it->Number);
  }
  return above;
}

int32_t TNtfsScanner::Condition(const TNtfsFileInfo& info) {
  TRunList runs;
  const auto attr = parser_ ? parser_->GetStreamAttr(info, std::string(), runs) : std::nullopt;
  if (!attr) return 0;
  // Resident data lives in the record itself, so it counts as fully recoverable.
  if (!TAttribute(ByteView(*attr)).NonResident()) return 100;
  // No file holds more clusters than the volume: runs past that many are damage (the same
  // clusters again and again), and counting them would cost that many times the volume.
  const uint64_t most = parser_->ClusterCount();
  uint64_t total = 0, free = 0;
  for (const TRun& run : runs) {
    if (run.LCN == SparseLcn) continue;
    if (total >= most) break;
    const uint64_t count = std::min<uint64_t>(run.Length, most - total);
    const auto freeHere = CountFreeClusters(static_cast<uint64_t>(run.LCN), count);
    // A stop during counting gives 0.
    if (!freeHere) return 0;
    total += count;
    free += *freeHere;
  }
  // Free clusters times 100 over the clusters counted; e.g. 30 of 40 free gives 75.
  return total > 0 ? static_cast<int32_t>(free * 100 / total) : 0;
}

bool TNtfsScanner::IsClusterFree(uint64_t lcn) {
  if (!bitmap_stream_) return false;
  uint8_t byte = 0;
  bitmap_stream_->Seek(static_cast<int64_t>(lcn / 8), soBeginning);
  if (bitmap_stream_->Read(&byte, 1) != 1) return false;
  // Cluster lcn is bit lcn % 8 of byte lcn / 8, low bit first; e.g. cluster 19 is bit 3 of byte 2.
  return (byte >> (lcn % 8) & 1) == 0;
}

std::optional<uint64_t> TNtfsScanner::CountFreeClusters(uint64_t lcn, uint64_t count) {
  // Without the bitmap the count is 0 free, not nothing.
  if (!bitmap_stream_) return 0;
  uint64_t free = 0;
  std::vector<uint8_t> block(kBitmapBlock);
  for (uint64_t cluster = lcn, end = lcn + count; cluster < end;) {
    if (Stopped || Killed) return std::nullopt;
    // The bitmap bytes that cover the clusters left, a block at a time.
    const uint64_t firstByte = cluster / 8;
    // Each pass reads at most kBitmapBlock bytes. E.g. lcn 100 with count 50 reads bytes 12
    // through 18 (clusters 96 to 151), then counts clusters 100 to 149.
    const uint64_t lastByte = std::min<uint64_t>((end - 1) / 8, firstByte + kBitmapBlock - 1);
    bitmap_stream_->Seek(static_cast<int64_t>(firstByte), soBeginning);
    const auto got = static_cast<uint64_t>(
        std::max(0, bitmap_stream_->Read(block.data(), static_cast<int32_t>(lastByte - firstByte + 1))));
    // covered cuts the count down to the bits the read returned, so a short read at the bitmap's
    // end counts only the clusters it reached.
    const uint64_t covered = std::min(end, (firstByte + got) * 8);
    for (; cluster < covered; ++cluster)
      if ((block[cluster / 8 - firstByte] >> (cluster % 8) & 1) == 0) ++free;
    if (got < lastByte - firstByte + 1) break;  // past the bitmap: counted as in use
  }
  return free;
}

const TNtfsFileInfo* TNtfsScanner::EntryInfo(PFileInfo givenEntry) {
  TEngineGuard guard(EngineLock());
  // Under the engine lock the entry must still be in the list and belong to this scanner.
  const PFileInfo entry = List().CheckEntry(givenEntry);
  if (entry == nullptr || entry->Scanner != this) return nullptr;
  return List().GetData<TNtfsFileInfo>(entry, DATA_NTFS_FILE);
}

TNtfsDataStreamInfoArr TNtfsScanner::GetStreams(PFileInfo entry) {
  const TNtfsFileInfo* info = EntryInfo(entry);
  return info != nullptr && parser_ ? parser_->GetStreams(*info) : TNtfsDataStreamInfoArr();
}

bool TNtfsScanner::IsEncrypted(PFileInfo entry) {
  const TNtfsFileInfo* info = EntryInfo(entry);
  return info != nullptr && info->Encrypted;
}

std::unique_ptr<TScanner> TNtfsScanner::Create(char driveLetter, TScannerHost& host) {
  return std::make_unique<TNtfsScanner>(driveLetter, host);
}

}  // namespace kw
