#include "engine/DiskBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/UndeleteErr.h"
#include "sys/Drives.h"
#include "sys/LastError.h"

namespace kw {

std::string GetDevicePath(char letter) { return std::string("\\\\.\\") + letter + ":"; }

std::string GetDriveRoot(char letter) { return std::string(1, letter) + ":\\"; }

uint32_t GetVolumeSerial(char letter) {
  sys::VolumeInfo info;
  if (!sys::QueryVolume(GetDriveRoot(letter), info)) return SetEngineError(ERR_DISK_NOT_ACCESSIBLE);
  return info.Serial;
}

TDiskBuffer::TDiskBuffer(std::string devicePath, uint32_t slotBytes)
    : device_path_(std::move(devicePath)), slot_bytes_(slotBytes) {
  Open();
}

void TDiskBuffer::Open() {
  device_.Close();
  if (!device_.Open(device_path_, sys::FileAccess::Read, sys::FileShare::ReadWrite))
    SetEngineError(ERR_COULD_NOT_OPEN_DISK);
}

int32_t TDiskBuffer::Seek(int64_t offset, sys::SeekOrigin origin) {
  const int64_t moved = origin == sys::SeekOrigin::Begin ? offset : device_.Seek(offset, origin);
  if (moved < 0) {
    positioned_ = false;
    return ERR_COULD_NOT_SEEK;
  }
  position_ = moved;
  positioned_ = true;
  return ERR_NO_ERROR;
}

// Refills slot A from `offset` with the `need` bytes wanted there (a whole slot if the device gives
// it); false when nothing came. A raw volume refuses a read whole when it runs past the volume's
// end or is not aligned to the device's own sectors (4 KiB on some disks): the read is then
// asked again for the least that still covers the wanted bytes, aligned to 4 KiB, then to 512.
bool TDiskBuffer::Fill(int64_t offset, uint32_t need) {
  a_.Offset = offset;
  a_.Length = 0;
  if (!a_.Data) a_.Data = std::make_unique_for_overwrite<uint8_t[]>(slot_bytes_);
  for (const uint32_t align : {0u, LargeSectorSize, SectorSize}) {
    int64_t start = offset;
    uint32_t size = slot_bytes_;
    if (align != 0) {
      start = offset - offset % align;
      const int64_t end = (offset + need + align - 1) / align * align;
      size = static_cast<uint32_t>(std::min<int64_t>(slot_bytes_, end - start));
    }
    position_ = start;  // as a seek to the slot would leave it
    uint32_t done = 0;
    if (device_.ReadAt(start, a_.Data.get(), size, done)) {
      a_.Offset = start;
      a_.Length = done;
      return done > 0;
    }
  }
  return false;
}

uint32_t TDiskBuffer::Read(void* buffer, uint32_t count) {
  if (!device_.IsOpen()) {
    SetEngineError(ERR_INVALID_HANDLE);
    return 0;
  }
  if (!positioned_) {
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return 0;
  }
  const int64_t p = position_;
  if (!a_.Holds(p)) {
    if (b_.Holds(p)) {
      std::swap(a_, b_);
    } else {
      std::swap(a_, b_);  // the old A becomes B; the old B's buffer is refilled
      const uint32_t start = static_cast<uint32_t>(p % SectorSize);
      if (!Fill(p - start, static_cast<uint32_t>(std::min<uint64_t>(slot_bytes_, uint64_t(start) + count)))) {
        // A failing device gets a fresh handle for the next call; the end of the volume does not.
        if (sys::LastError() != sys::kErrorSuccess) Open();
        return 0;
      }
    }
  }
  if (p - a_.Offset >= a_.Length) {  // the volume ends before the wanted offset
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  const uint32_t start = static_cast<uint32_t>(p - a_.Offset);
  uint32_t copied = std::min(a_.Length - start, count);
  std::memcpy(out, a_.Data.get() + start, copied);
  while (copied < count) {
    // A retried fill may start below the wanted offset.
    const int64_t next = a_.Offset + a_.Length;
    if (!Fill(next, std::min(slot_bytes_, count - copied)) || next - a_.Offset >= a_.Length) {
      SetEngineError(ERR_COULD_NOT_READ_DISK);
      return copied;
    }
    const uint32_t skip = static_cast<uint32_t>(next - a_.Offset);
    const uint32_t take = std::min(a_.Length - skip, count - copied);
    std::memcpy(out + copied, a_.Data.get() + skip, take);
    copied += take;
  }
  return count;
}

uint32_t TDiskBuffer::ReadDirect(int64_t offset, void* buffer, uint32_t count) {
  if (!device_.IsOpen()) {
    SetEngineError(ERR_INVALID_HANDLE);
    return 0;
  }
  uint32_t done = 0;
  // A device that refuses the read whole (not aligned to its own sectors, or past its end) is
  // read through the slots, whose fills retry with reads it takes.
  if (!device_.ReadAt(offset, buffer, count, done)) return ReadAt(offset, buffer, count);
  if (done < count) SetEngineError(ERR_COULD_NOT_READ_DISK);
  return done;
}

void TDiskBuffer::DropCache(uint32_t slotBytes) {
  slot_bytes_ = slotBytes;
  for (TSlot* slot : {&a_, &b_}) {
    slot->Data.reset();
    slot->Offset = TSlot::NoOffset;
    slot->Length = 0;
  }
}

uint32_t TDiskBuffer::ReadAt(int64_t offset, void* buffer, uint32_t count) {
  Seek(offset);  // a failed seek makes the read fail
  return Read(buffer, count);
}

uint64_t ReadableSectors(TDiskBuffer& disk, uint64_t sectors, uint32_t sectorBytes) {
  std::vector<uint8_t> sector(sectorBytes);
  const auto readable = [&](uint64_t n) {
    return disk.ReadAt(static_cast<int64_t>(n * sectorBytes), sector.data(), sectorBytes) == sectorBytes;
  };
  if (sectors == 0 || readable(sectors - 1)) return sectors;
  // Sector `sectors` - 1 is not there; the disk ends after the last sector that is.
  uint64_t there = 0, missing = sectors - 1;
  if (!readable(0)) return 0;
  while (missing - there > 1) {
    const uint64_t middle = there + (missing - there) / 2;
    (readable(middle) ? there : missing) = middle;
  }
  return missing;
}

}  // namespace kw
