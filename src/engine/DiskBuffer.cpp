#include "engine/DiskBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/UndeleteErr.h"
#include "sys/Drives.h"
#include "sys/LastError.h"

namespace kw {

std::string GetDevicePath(char Letter) { return std::string("\\\\.\\") + Letter + ":"; }

std::string GetDriveRoot(char Letter) { return std::string(1, Letter) + ":\\"; }

uint32_t GetVolumeSerial(char Letter) {
  sys::VolumeInfo info;
  if (!sys::QueryVolume(GetDriveRoot(Letter), info)) return SetEngineError(ERR_DISK_NOT_ACCESSIBLE);
  return info.Serial;
}

TDiskBuffer::TDiskBuffer(std::string DevicePath, uint32_t SlotBytes)
    : DevicePath_(std::move(DevicePath)), SlotBytes_(SlotBytes) {
  Open();
}

void TDiskBuffer::Open() {
  Device_.Close();
  if (!Device_.Open(DevicePath_, sys::FileAccess::Read, sys::FileShare::ReadWrite))
    SetEngineError(ERR_COULD_NOT_OPEN_DISK);
}

int32_t TDiskBuffer::Seek(int64_t Offset, sys::SeekOrigin Origin) {
  const int64_t moved = Origin == sys::SeekOrigin::Begin ? Offset : Device_.Seek(Offset, Origin);
  if (moved < 0) {
    Positioned_ = false;
    return ERR_COULD_NOT_SEEK;
  }
  Position_ = moved;
  Positioned_ = true;
  return ERR_NO_ERROR;
}

// Refills slot A from Offset with the Need bytes wanted there (a whole slot if the device gives
// it); false when nothing came. A raw volume refuses a read whole when it runs past the volume's
// end or is not aligned to the device's own sectors (4 KiB on some disks): the read is then
// asked again for the least that still covers the wanted bytes, aligned to 4 KiB, then to 512.
bool TDiskBuffer::Fill(int64_t Offset, uint32_t Need) {
  A_.Offset = Offset;
  A_.Length = 0;
  if (!A_.Data) A_.Data = std::make_unique_for_overwrite<uint8_t[]>(SlotBytes_);
  for (const uint32_t Align : {0u, LargeSectorSize, SectorSize}) {
    int64_t Start = Offset;
    uint32_t Size = SlotBytes_;
    if (Align != 0) {
      Start = Offset - Offset % Align;
      const int64_t End = (Offset + Need + Align - 1) / Align * Align;
      Size = static_cast<uint32_t>(std::min<int64_t>(SlotBytes_, End - Start));
    }
    Position_ = Start;  // as a seek to the slot would leave it
    uint32_t done = 0;
    if (Device_.ReadAt(Start, A_.Data.get(), Size, done)) {
      A_.Offset = Start;
      A_.Length = done;
      return done > 0;
    }
  }
  return false;
}

uint32_t TDiskBuffer::Read(void* Buffer, uint32_t Count) {
  if (!Device_.IsOpen()) {
    SetEngineError(ERR_INVALID_HANDLE);
    return 0;
  }
  if (!Positioned_) {
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return 0;
  }
  const int64_t p = Position_;
  if (!A_.Holds(p)) {
    if (B_.Holds(p)) {
      std::swap(A_, B_);
    } else {
      std::swap(A_, B_);  // the old A becomes B; the old B's buffer is refilled
      const uint32_t start = static_cast<uint32_t>(p % SectorSize);
      if (!Fill(p - start, static_cast<uint32_t>(std::min<uint64_t>(SlotBytes_, uint64_t(start) + Count)))) {
        // A failing device gets a fresh handle for the next call; the end of the volume does not.
        if (sys::LastError() != sys::kErrorSuccess) Open();
        return 0;
      }
    }
  }
  if (p - A_.Offset >= A_.Length) {  // the volume ends before the wanted offset
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return 0;
  }
  auto* out = static_cast<uint8_t*>(Buffer);
  const uint32_t start = static_cast<uint32_t>(p - A_.Offset);
  uint32_t copied = std::min(A_.Length - start, Count);
  std::memcpy(out, A_.Data.get() + start, copied);
  while (copied < Count) {
    // A retried fill may start below the wanted offset.
    const int64_t next = A_.Offset + A_.Length;
    if (!Fill(next, std::min(SlotBytes_, Count - copied)) || next - A_.Offset >= A_.Length) {
      SetEngineError(ERR_COULD_NOT_READ_DISK);
      return copied;
    }
    const uint32_t skip = static_cast<uint32_t>(next - A_.Offset);
    const uint32_t take = std::min(A_.Length - skip, Count - copied);
    std::memcpy(out + copied, A_.Data.get() + skip, take);
    copied += take;
  }
  return Count;
}

uint32_t TDiskBuffer::ReadDirect(int64_t Offset, void* Buffer, uint32_t Count) {
  if (!Device_.IsOpen()) {
    SetEngineError(ERR_INVALID_HANDLE);
    return 0;
  }
  uint32_t done = 0;
  // A device that refuses the read whole (not aligned to its own sectors, or past its end) is
  // read through the slots, whose fills retry with reads it takes.
  if (!Device_.ReadAt(Offset, Buffer, Count, done)) return ReadAt(Offset, Buffer, Count);
  if (done < Count) SetEngineError(ERR_COULD_NOT_READ_DISK);
  return done;
}

void TDiskBuffer::DropCache(uint32_t SlotBytes) {
  SlotBytes_ = SlotBytes;
  for (TSlot* slot : {&A_, &B_}) {
    slot->Data.reset();
    slot->Offset = TSlot::NoOffset;
    slot->Length = 0;
  }
}

uint32_t TDiskBuffer::ReadAt(int64_t Offset, void* Buffer, uint32_t Count) {
  Seek(Offset);  // a failed seek makes the read fail
  return Read(Buffer, Count);
}

uint64_t ReadableSectors(TDiskBuffer& Disk, uint64_t Sectors, uint32_t SectorBytes) {
  std::vector<uint8_t> sector(SectorBytes);
  const auto readable = [&](uint64_t n) {
    return Disk.ReadAt(static_cast<int64_t>(n * SectorBytes), sector.data(), SectorBytes) == SectorBytes;
  };
  if (Sectors == 0 || readable(Sectors - 1)) return Sectors;
  // Sector Sectors - 1 is not there; the disk ends after the last sector that is.
  uint64_t there = 0, missing = Sectors - 1;
  if (!readable(0)) return 0;
  while (missing - there > 1) {
    const uint64_t middle = there + (missing - there) / 2;
    (readable(middle) ? there : missing) = middle;
  }
  return missing;
}

}  // namespace kw
