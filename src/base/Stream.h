// Streams: TStream (the abstract byte stream), TFileStream and TMemoryStream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Object.h"
#include "sys/File.h"

namespace kw {

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// TFileStream modes: one access mode, or'ed with one share mode; or fmCreate.
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareCompat = 0x0000;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;
// Creates (or truncates) the file, opened for reading and writing; share bits may be or'ed in.
inline constexpr std::uint16_t fmCreate = 0xFF00;

class TStream : public TObject {
 public:
  // Read and Write move up to count bytes and return how many they moved.
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
  virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
  // Returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
  std::int64_t Size() { return GetSize(); }
  // Streams that cannot change size leave it alone.
  virtual void SetSize(std::int64_t size) {}

  // Raise EReadError "Stream read error" / EWriteError "Stream write error" on a short count.
  void ReadBuffer(void* buffer, std::int32_t count);
  void WriteBuffer(const void* buffer, std::int32_t count);
  // Copies count bytes from source's position; count 0 copies the whole source from its
  // start. Returns the bytes copied; a short source raises EReadError.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);

 protected:
  // Default: seeks to the end and back.
  virtual std::int64_t GetSize();
};

// A stream over a file. Opening or creating failures raise EFOpenError / EFCreateError
// with the file name and the system's reason.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, std::uint16_t mode);

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // Raises EStreamError when the file cannot be sized.
  void SetSize(std::int64_t size) override;

  const std::string& FileName() const { return file_name_; }
  // The open file, for what a stream has no word for (its times).
  sys::OsFile& Handle() { return file_; }

 protected:
  std::int64_t GetSize() override;

 private:
  std::string file_name_;
  sys::OsFile file_;
};

// A stream over a growing block of memory.
class TMemoryStream : public TStream {
 public:
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t size) override;

  void Clear();
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& stream);
  void SaveToFile(const std::string& fileName);
  const std::uint8_t* Memory() const { return data_.data(); }
  std::uint8_t* Memory() { return data_.data(); }

 protected:
  std::int64_t GetSize() override { return static_cast<std::int64_t>(data_.size()); }

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t position_ = 0;
};

}  // namespace kw
