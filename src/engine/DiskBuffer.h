// Reads a whole volume as a flat run of bytes through its device path, with a cache of two
// 64 KiB slots so the scanners' many small reads cost few device reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sys/File.h"

namespace kw {

// "\\.\" + `letter` + ":"
std::string GetDevicePath(char letter);
// `letter` + ":\"
std::string GetDriveRoot(char letter);
// The volume serial number of the drive; ERR_DISK_NOT_ACCESSIBLE (also returned) when the
// volume cannot be queried.
uint32_t GetVolumeSerial(char letter);

class TDiskBuffer {
 public:
  static constexpr uint32_t SectorSize = 512;  // slot fills start at a multiple of it
  static constexpr uint32_t SlotSize = 65536;  // device reads ask for this much first
  // A scanner's reader: its reads are records and folder clusters, a few KiB each, and it
  // holds its slots through the whole scan.
  static constexpr uint32_t ScanSlotSize = 32768;
  // The slots of a reader that reads file data past its cache (ReadDirect) and keeps only
  // table sectors and records in it.
  static constexpr uint32_t SmallSlotSize = 4096;
  static constexpr uint32_t LargeSectorSize = 4096;  // the sectors of advanced-format disks

  // Opens the device; a failed open leaves ERR_COULD_NOT_OPEN_DISK set and every read failing.
  // Each of the two slots holds `slotBytes` (a multiple of LargeSectorSize).
  explicit TDiskBuffer(std::string devicePath, uint32_t slotBytes = SlotSize);
  TDiskBuffer(const TDiskBuffer&) = delete;
  TDiskBuffer& operator=(const TDiskBuffer&) = delete;

  void Open();
  // Moves to `offset`; ERR_COULD_NOT_SEEK for a position before the volume's start (not stored
  // as the last error), and the next read then fails. The device is only asked when it reads.
  int32_t Seek(int64_t offset, sys::SeekOrigin origin = sys::SeekOrigin::Begin);
  // Copies `count` bytes from the volume at the position into `buffer`; returns the count copied.
  // Callers seek before every read: a read does not advance the position by what it returned.
  uint32_t Read(void* buffer, uint32_t count);
  // Seek to `offset` from the volume's start, then Read.
  uint32_t ReadAt(int64_t offset, void* buffer, uint32_t count);
  // Reads `count` bytes at `offset` straight into `buffer` in one device read, past the cache and
  // without changing it: for data read once, such as a recovered file's clusters. `offset` and
  // `count` are whole sectors. Returns the bytes read; fewer set ERR_COULD_NOT_READ_DISK.
  uint32_t ReadDirect(int64_t offset, void* buffer, uint32_t count);

  // Frees the cache slots; the next read makes them again, of `slotBytes` each. A scanner's
  // reader holds only small slots between scans this way.
  void DropCache(uint32_t slotBytes);

  bool IsOpen() const { return device_.IsOpen(); }
  const std::string& DevicePath() const { return device_path_; }
  int64_t Position() const { return position_; }

 private:
  struct TSlot {
    std::unique_ptr<uint8_t[]> Data;  // allocated on the first fill, not cleared
    static constexpr int64_t NoOffset = -2147483647;  // no position can hit an empty slot
    int64_t Offset = NoOffset;
    uint32_t Length = 0;
    bool Holds(int64_t position) const { return Offset <= position && position < Offset + Length; }
  };

  bool Fill(int64_t offset, uint32_t need);

  std::string device_path_;
  uint32_t slot_bytes_;
  sys::OsFile device_;
  int64_t position_ = 0;
  bool positioned_ = true;  // false after a failed seek
  TSlot a_;                 // the most recently filled or used slot
  TSlot b_;                 // the one before it
};

// How many of a volume's first `sectors` sectors of `sectorBytes` the disk gives: `sectors` when it
// gives the last of them, else where it ends, found by halving (the sectors of a disk that ends
// early can be read up to its end and none after it).
uint64_t ReadableSectors(TDiskBuffer& disk, uint64_t sectors, uint32_t sectorBytes);

}  // namespace kw
