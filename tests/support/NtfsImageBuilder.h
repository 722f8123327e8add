// Builds small NTFS volume images byte by byte for tests: a boot sector, a contiguous $MFT whose
// records the test places, a root folder, a $Bitmap, and data clusters. What the volume tools
// never make (parent cycles, reused folder records, encrypted files, compressed units split
// across runs) is made here.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "support/MftRecordBuilder.h"

namespace kw::test {

class NtfsImageBuilder {
 public:
  static constexpr uint64_t MftLcn = 4;

  // clusters of clusterSize bytes; $MFT holds mftRecords records of recordSize bytes.
  explicit NtfsImageBuilder(uint32_t clusterSize = 4096, uint64_t clusters = 512, uint32_t recordSize = 1024,
                            uint32_t mftRecords = 64, uint32_t sectorSize = 512);

  uint32_t ClusterSize() const { return clusterSize_; }
  // The first cluster free for data (after the boot area, $MFT and $Bitmap).
  uint64_t FirstDataCluster() const { return firstData_; }

  // A record from MftRecordBuilder (already protected by its fix-up) at number n.
  NtfsImageBuilder& SetRecord(uint64_t n, std::vector<uint8_t> record);
  // Bytes written at cluster lcn (they may run over several clusters).
  NtfsImageBuilder& WriteClusters(uint64_t lcn, std::span<const uint8_t> bytes);
  // Marks clusters in use (or free) in $Bitmap.
  NtfsImageBuilder& MarkUsed(uint64_t lcn, uint64_t count, bool used = true);

  // The image; $MFT and $Bitmap records describe the layout; records 0, 5 and 6 are made
  // unless the test set them.
  std::vector<uint8_t> Build() const;
  // Writes Build() to a file.
  void Save(const std::string& path) const;

  // A boot sector alone, for the geometry checks.
  static std::vector<uint8_t> BootSector(uint32_t sectorSize, uint8_t sectorsPerCluster, uint64_t totalSectors,
                                         uint64_t mftLcn, uint32_t clustersPerRecord);

 private:
  uint32_t clusterSize_, recordSize_, mftRecords_, sectorSize_;
  uint64_t clusters_, bitmapLcn_, bitmapClusters_, firstData_;
  std::map<uint64_t, std::vector<uint8_t>> records_;
  std::map<uint64_t, std::vector<uint8_t>> data_;  // by first cluster
  std::vector<uint8_t> bitmap_;
};

// Root of a hand-made volume, for records' parent references.
inline constexpr uint64_t kRootRecord = 5;

}  // namespace kw::test
