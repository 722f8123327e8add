// The scanner of NTFS volumes: walks every record of the master file table in disk order,
// turns each deleted file record into a found entry with its expected condition, and recreates
// the chain of folders the file was deleted from, up to the volume's root.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "engine/FilesMasterList.h"
#include "engine/MftParser.h"
#include "engine/NtfsRecoveryStream.h"
#include "engine/UndeleteClasses.h"

namespace kw {

class TNtfsScanner : public TScanner {
 public:
  // Deepest folder chain followed up to the root; deeper chains hang under the root, where a
  // file in them still has a path of MaxPathDepth names (the root's and its own included).
  static constexpr size_t MaxFolderDepth = MaxPathDepth - 2;

  TNtfsScanner(char driveLetter, TScannerHost& host);
  ~TNtfsScanner() override;
  // The scanner kind of NTFS volumes (GetScannerClass).
  static std::unique_ptr<TScanner> Create(char driveLetter, TScannerHost& host);

  // Every record of $MFT up to its size; ERR_NO_ERROR, or ERR_USER_ABORT after a stop.
  int32_t Scan() override;
  // Nothing to do on NTFS.
  int32_t SecondPass() override;
  // The entry's NTFS record goes with the entry itself; nothing else is kept per entry.
  void FreeEntry(PFileInfo entry) override;
  // Drops this scanner's entries, the parser and the disk buffer.
  void Reset() override;
  // Reads the volume facts and opens the parser; ERR_COULD_NOT_READ_DISK (fatal) when the
  // volume holds no usable NTFS boot sector.
  int32_t OpenVolume() override;
  void PassesEnded() override;

  // The folder entry of record n, made with its parent chain when not yet known; nil when the
  // record cannot be read. A record no longer a folder becomes "_Folder_#n" under the root; a
  // parent cycle, or a chain deeper than MaxFolderDepth, hangs under the root.
  PFileInfo GetFolderEntry(uint64_t n);
  // The expected condition of a file: the percentage of its allocated clusters that $Bitmap
  // shows free; 100 for resident data; 0 without data or after a stop.
  int32_t Condition(const TNtfsFileInfo& info);
  // True when the cluster's bit in $Bitmap is 0; false without the bitmap or past its end.
  bool IsClusterFree(uint64_t lcn);

  // For the recovery of an entry this scanner found: its data streams (the unnamed one first),
  // and whether its record marks it encrypted. Nothing and false for an entry not of this
  // scanner or without an NTFS record.
  TNtfsDataStreamInfoArr GetStreams(PFileInfo entry);
  bool IsEncrypted(PFileInfo entry);

  // The parser over the volume, alive from OpenVolume to the next Reset; nil before.
  TMftParser* Parser() const { return parser_.get(); }

 private:
  // Bytes of $MFT in a row that the disk would not give: reported once as a whole.
  struct TUnreadStretch {
    int64_t Offset = 0;
    int64_t Bytes = 0;
    // Takes in the `size` bytes at `at` when they follow on (or start the stretch); false else.
    bool Extend(int64_t at, int64_t size) {
      if (Bytes != 0 && Offset + Bytes != at) return false;
      if (Bytes == 0) Offset = at;
      Bytes += size;
      return true;
    }
    // Starts anew at `at` and returns the stretch before.
    TUnreadStretch Restart(int64_t at, int64_t size) { return std::exchange(*this, {at, size}); }
  };
  void ReportUnread(const TUnreadStretch& stretch);
  void OpenBitmap();
  void CloseBitmap();
  void ScanRecord(std::unique_ptr<TNtfsFileInfo> info);
  // Free clusters among `count` clusters from `lcn`; nothing when a stop came meanwhile.
  std::optional<uint64_t> CountFreeClusters(uint64_t lcn, uint64_t count);
  void AddFile(TFileInfo& entry, std::unique_ptr<TNtfsFileInfo> info);
  PFileInfo AddFolder(TFileInfo& entry, std::unique_ptr<TNtfsFileInfo> info, uint64_t n);
  PFileInfo FindFolder(uint64_t n) const;
  // The NTFS record of an entry of this scanner, nil when there is none.
  const TNtfsFileInfo* EntryInfo(PFileInfo entry);

  std::unique_ptr<TNtfsRecoveryStream> bitmap_stream_;
  PFileInfo bitmap_entry_ = nullptr;
  std::unique_ptr<TDiskBuffer> disk_;  // before the parser, which reads through it
  std::unique_ptr<TMftParser> parser_;
  // Folders made during this scan by record number, in order of it.
  std::vector<std::pair<uint64_t, PFileInfo>> folder_map_;
  // The records of this scan's files and folders, side by side; the list holds them as kept
  // data until the next Reset.
  std::deque<TNtfsFileInfo> infos_;
  // Keeps `info` for the list; nil when memory runs out.
  TNtfsFileInfo* KeepInfo(std::unique_ptr<TNtfsFileInfo> info);
};

}  // namespace kw
