/*
 * Implements the stream classes. TStream's size, checked-buffer and copy helpers are built only on
 * a subclass's Read, Write and Seek. TFileStream turns the mode word into access and sharing for
 * an OS file, and TMemoryStream keeps its bytes in a vector with its own position. ReadBuffer and
 * WriteBuffer turn short counts into exceptions, and CopyFrom and the load and save helpers depend
 * on that.
 */
#include "base/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Exceptions.h"
#include "sys/LastError.h"

namespace kw {

std::int64_t TStream::GetSize() {
  // Remembers the position so that the seek to the end, whose offset is the size, can be undone.
  const std::int64_t position = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::int32_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // Count 0 rewinds the source and takes its whole size, e.g. a 100-byte source copies 100 bytes
  // from offset 0.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr std::int32_t kBlock = 64 * 1024;
  // The buffer holds at most one 64 KiB block; a negative count gives an empty buffer, the loop
  // does not run and 0 is returned.
  std::vector<std::uint8_t> buffer(static_cast<size_t>(std::min<std::int64_t>(std::max<std::int64_t>(count, 0), kBlock)));
  std::int64_t copied = 0;
  while (copied < count) {
    // E.g. 150000 bytes go as 65536, 65536 and 18928.
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count - copied, kBlock));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    copied += n;
  }
  return copied;
}

// TFileStream

namespace {

sys::FileShare ShareFor(std::uint16_t mode) {
  // Only the share bits 4-7 matter; fmShareCompat (0) and any unlisted value open exclusively.
  switch (mode & 0x00F0) {
    case fmShareExclusive: return sys::FileShare::None;
    case fmShareDenyWrite: return sys::FileShare::Read;
    case fmShareDenyRead: return sys::FileShare::Write;
    case fmShareDenyNone: return sys::FileShare::ReadWrite;
    default: return sys::FileShare::None;  // compatibility mode: exclusive, as the class library opens it
  }
}

std::string Reason() { return sys::SysErrorMessage(sys::LastError()); }

}  // namespace

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode) : file_name_(fileName) {
  // fmCreate is 0xFF00, so this test needs all eight high bits; the access bits are then ignored.
  if ((mode & fmCreate) == fmCreate) {
    if (!file_.Create(fileName, ShareFor(mode)))
      throw EFCreateError("Cannot create file \"" + fileName + "\". " + Reason());
    return;
  }
  // The low two bits pick the access; 3, which has no constant, opens read-only like fmOpenRead.
  const auto access = (mode & 3) == fmOpenWrite       ? sys::FileAccess::Write
                      : (mode & 3) == fmOpenReadWrite ? sys::FileAccess::ReadWrite
                                                      : sys::FileAccess::Read;
  if (!file_.Open(fileName, access, ShareFor(mode)))
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + Reason());
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
  std::uint32_t done = 0;
  // A failed OS read counts as 0 bytes, so ReadBuffer raises EReadError.
  if (count <= 0 || !file_.Read(buffer, static_cast<std::uint32_t>(count), done)) return 0;
  return static_cast<std::int32_t>(done);
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count) {
  std::uint32_t done = 0;
  if (count <= 0) return 0;
  file_.Write(buffer, static_cast<std::uint32_t>(count), done);
  return static_cast<std::int32_t>(done);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return file_.Seek(offset, static_cast<sys::SeekOrigin>(origin));
}

void TFileStream::SetSize(std::int64_t size) {
  const std::int64_t position = Position();
  if (file_.Seek(size, sys::SeekOrigin::Begin) < 0 || !file_.SetEndOfFile())
    throw EStreamError("Cannot set the size of \"" + file_name_ + "\". " + Reason());
  // Restores the old position only when it still lies inside the file; otherwise the position
  // stays at the new end.
  if (position < size) Seek(position, soBeginning);
}

std::int64_t TFileStream::GetSize() { return file_.Size(); }

// TMemoryStream

std::int32_t TMemoryStream::Read(void* buffer, std::int32_t count) {
  const auto size = static_cast<std::int64_t>(data_.size());
  if (count <= 0 || position_ >= size) return 0;
  const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, size - position_));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector, and resize zero-fills any gap left by an earlier seek,
  // e.g. 3 bytes at position 10 of a 4-byte stream give 13 bytes with bytes 4-9 zero.
  const std::int64_t end = position_ + count;
  if (end > static_cast<std::int64_t>(data_.size())) {
    try {
      data_.resize(static_cast<size_t>(end));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory("Out of memory while expanding memory stream");
    }
  }
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : GetSize();
  // A position past the end is allowed (a later write fills the gap with zeros); before the
  // start is not.
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  // A negative size, or one that size_t cannot hold, raises the same out-of-memory error as a
  // failed allocation.
  if (size < 0 || static_cast<std::uint64_t>(size) > std::numeric_limits<size_t>::max())
    throw EOutOfMemory("Out of memory while expanding memory stream");
  try {
    data_.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory while expanding memory stream");
  }
  // Shrinking pulls the position back to the new end; growing keeps it.
  position_ = std::min(position_, size);
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  const std::int64_t size = stream.Size();
  SetSize(size);
  // Reads the whole source in one ReadBuffer call straight into the resized vector.
  if (size > 0) stream.ReadBuffer(data_.data(), static_cast<std::int32_t>(size));
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TMemoryStream::SaveToStream(TStream& stream) {
  // An empty stream writes nothing, though SaveToFile has still created or truncated the file.
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<std::int32_t>(data_.size()));
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

}  // namespace kw
