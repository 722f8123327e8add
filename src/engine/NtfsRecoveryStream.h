// Reads back one data stream of an entry found on an NTFS volume: the unnamed stream or a named
// one. Positions map to clusters through the stream's runs; one compression unit at a time is
// assembled in a buffer: LZNT1-compressed units are expanded, sparse clusters read as zeros and
// resident data is served from the record.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/MftParser.h"
#include "engine/UndeleteClasses.h"

namespace kw {

class TNtfsScanner;

class TNtfsRecoveryStream : public TRecoveryStream {
 public:
  // The unnamed stream of the entry. Disk: the volume reader to read through; nil for one of
  // the stream's own.
  TNtfsRecoveryStream(TNtfsScanner& Scanner, PFileInfo Entry, TDiskBuffer* Disk = nullptr);
  // The stream kind of NTFS entries (GetStreamClass): the unnamed stream; nil for a scanner of
  // another kind.
  static std::unique_ptr<TRecoveryStream> Create(TScanner& Scanner, PFileInfo Entry, TDiskBuffer* Disk);
  // The named stream (an empty name: the unnamed one).
  static std::unique_ptr<TNtfsRecoveryStream> CreateNamed(TNtfsScanner& Scanner, const std::string& StreamName,
                                                          PFileInfo Entry, TDiskBuffer* Disk = nullptr);
  // The unnamed stream as stored, for an encrypted file's raw export: its size rounded up to
  // the 512-byte cipher block (within the clusters it was given), so the last block is whole.
  static std::unique_ptr<TNtfsRecoveryStream> CreateRaw(TNtfsScanner& Scanner, PFileInfo Entry,
                                                        TDiskBuffer* Disk = nullptr);

  // Reads up to Count bytes from the position; fewer at the end of the stream, and where the
  // volume cannot be read (never zeros in place of unreadable data).
  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  // Origin soEnd counts Offset back from the end: Size - Offset.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

  // Clusters per compression unit: 2^exponent for a compressed stream, else 16, or fewer when
  // the stream has fewer.
  uint32_t UnitClusters() const { return UnitClusters_; }
  bool IsCompressed() const { return Compressed_; }

 protected:
  // The unnamed stream is bounded by the entry's size, a named stream by its own.
  std::int64_t GetSize() override { return Bound_; }

 private:
  TNtfsRecoveryStream(TNtfsScanner& Scanner, const std::string& StreamName, PFileInfo Entry, TDiskBuffer* Disk);

  // Bytes available from Pos in the unit buffer, loading its unit when needed; Data points at
  // Pos's byte. 0 when nothing can be read there.
  uint32_t LoadUnit(int64_t Pos, const uint8_t*& Data);
  // Assembles the unit that starts at FirstVcn into UnitBuffer_; returns the bytes valid.
  uint32_t AssembleUnit(int64_t FirstVcn);
  // Copies the unit's clusters as they lie (sparse ones as zeros) until one cannot be read.
  uint32_t CopyClusters(int64_t FirstVcn);
  // Reads Count clusters from Lcn into Out; returns the bytes read.
  uint32_t ReadClusters(int64_t Lcn, uint64_t Count, uint8_t* Out);

  TMftParser* Parser_ = nullptr;
  uint32_t ClusterSize_ = 0;
  TRunList Runs_;
  std::vector<uint8_t> Attr_;  // the stream's first attribute
  bool Resident_ = false;
  bool Compressed_ = false;
  int64_t Position_ = 0;
  int64_t Size_ = 0;   // the stream's own data size
  int64_t Bound_ = 0;  // no read goes past it
  int64_t CachedVcn_ = std::numeric_limits<int64_t>::min();
  std::vector<uint8_t> UnitBuffer_;
  uint32_t BufferBytes_ = 0;
  uint32_t UnitClusters_ = 16;
};

}  // namespace kw
