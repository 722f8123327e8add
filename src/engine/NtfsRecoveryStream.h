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
  // The unnamed stream of the entry. `disk`: the volume reader to read through; nil for one of
  // the stream's own.
  TNtfsRecoveryStream(TNtfsScanner& scanner, PFileInfo entry, TDiskBuffer* disk = nullptr);
  // The stream kind of NTFS entries (GetStreamClass): the unnamed stream; nil for a scanner of
  // another kind.
  static std::unique_ptr<TRecoveryStream> Create(TScanner& scanner, PFileInfo entry, TDiskBuffer* disk);
  // The named stream (an empty name: the unnamed one).
  static std::unique_ptr<TNtfsRecoveryStream> CreateNamed(TNtfsScanner& scanner, const std::string& streamName,
                                                          PFileInfo entry, TDiskBuffer* disk = nullptr);
  // The unnamed stream as stored, for an encrypted file's raw export: its size rounded up to
  // the 512-byte cipher block (within the clusters it was given), so the last block is whole.
  static std::unique_ptr<TNtfsRecoveryStream> CreateRaw(TNtfsScanner& scanner, PFileInfo entry,
                                                        TDiskBuffer* disk = nullptr);

  // Reads up to `count` bytes from the position; fewer at the end of the stream, and where the
  // volume cannot be read (never zeros in place of unreadable data).
  std::int32_t Read(void* buffer, std::int32_t count) override;
  // `origin` soEnd counts `offset` back from the end: Size - `offset`.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

  // Clusters per compression unit: 2^exponent for a compressed stream, else 16, or fewer when
  // the stream has fewer.
  uint32_t UnitClusters() const { return unit_clusters_; }
  bool IsCompressed() const { return compressed_; }

 protected:
  // The unnamed stream is bounded by the entry's size, a named stream by its own.
  std::int64_t GetSize() override { return bound_; }

 private:
  TNtfsRecoveryStream(TNtfsScanner& scanner, const std::string& streamName, PFileInfo entry, TDiskBuffer* disk);

  // Bytes available from `pos` in the unit buffer, loading its unit when needed; `data` points at
  // `pos`'s byte. 0 when nothing can be read there.
  uint32_t LoadUnit(int64_t pos, const uint8_t*& data);
  // Assembles the unit that starts at `firstVcn` into unit_buffer_; returns the bytes valid.
  uint32_t AssembleUnit(int64_t firstVcn);
  // Copies the unit's clusters as they lie (sparse ones as zeros) until one cannot be read.
  uint32_t CopyClusters(int64_t firstVcn);
  // Reads `count` clusters from `lcn` into `out`; returns the bytes read.
  uint32_t ReadClusters(int64_t lcn, uint64_t count, uint8_t* out);

  TMftParser* parser_ = nullptr;
  uint32_t cluster_size_ = 0;
  TRunList runs_;
  std::vector<uint8_t> attr_;  // the stream's first attribute
  bool resident_ = false;
  bool compressed_ = false;
  int64_t position_ = 0;
  int64_t size_ = 0;   // the stream's own data size
  int64_t bound_ = 0;  // no read goes past it
  int64_t cached_vcn_ = std::numeric_limits<int64_t>::min();
  std::vector<uint8_t> unit_buffer_;
  uint32_t buffer_bytes_ = 0;
  uint32_t unit_clusters_ = 16;
};

}  // namespace kw
