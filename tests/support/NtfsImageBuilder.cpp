/*
 * Lays out a small NTFS image in memory for tests. The constructor fixes the layout (boot area
 * before cluster 4, then $MFT, then $Bitmap, then data) and marks that metadata used. SetRecord,
 * WriteClusters and MarkUsed collect records, data and bitmap bits. Build fills in whichever of
 * records 0, 5 and 6 the test left out, then copies boot sector, records, bitmap and data into one
 * buffer, data last.
 */
#include "support/NtfsImageBuilder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kw::test {

namespace {

uint32_t ClustersPerRecordField(uint32_t recordSize, uint32_t clusterSize) {
  // When records are at least a cluster, the field holds clusters per record. Otherwise it holds
  // minus the exponent of the smallest power of two at least recordSize: 1024-byte records in
  // 4096-byte clusters give 10, stored as the byte 0xF6.
  if (recordSize >= clusterSize) return recordSize / clusterSize;
  uint32_t exponent = 0;
  while ((1u << exponent) < recordSize) ++exponent;
  return static_cast<uint8_t>(-static_cast<int8_t>(exponent));
}

}  // namespace

std::vector<uint8_t> NtfsImageBuilder::BootSector(uint32_t sectorSize, uint8_t sectorsPerCluster,
                                                  uint64_t totalSectors, uint64_t mftLcn,
                                                  uint32_t clustersPerRecord) {
  std::vector<uint8_t> boot(512);
  boot[0] = 0xEB;
  boot[1] = 0x52;
  boot[2] = 0x90;
  std::copy_n("NTFS    ", 8, boot.begin() + 3);
  Put16(boot, 0x0B, static_cast<uint16_t>(sectorSize));
  boot[0x0D] = sectorsPerCluster;
  boot[0x15] = 0xF8;
  Put64(boot, 0x28, totalSectors);
  Put64(boot, 0x30, mftLcn);
  Put64(boot, 0x38, mftLcn + 1);  // $MFTMirr, never read
  Put32(boot, 0x40, clustersPerRecord);
  Put32(boot, 0x44, 1);
  boot[510] = 0x55;
  boot[511] = 0xAA;
  return boot;
}

NtfsImageBuilder::NtfsImageBuilder(uint32_t clusterSize, uint64_t clusters, uint32_t recordSize,
                                   uint32_t mftRecords, uint32_t sectorSize)
    : clusterSize_(clusterSize), recordSize_(recordSize), mftRecords_(mftRecords), sectorSize_(sectorSize),
      clusters_(clusters) {
  // With the defaults, 64 records of 1024 bytes take 16 clusters from cluster 4, so $Bitmap sits
  // at 20. 512 clusters need 64 bitmap bytes, one cluster, so data starts at 21.
  const uint64_t mftClusters = (uint64_t{mftRecords} * recordSize + clusterSize - 1) / clusterSize;
  bitmapLcn_ = MftLcn + mftClusters;
  bitmapClusters_ = ((clusters + 7) / 8 + clusterSize - 1) / clusterSize;
  firstData_ = bitmapLcn_ + bitmapClusters_;
  bitmap_.assign((clusters + 7) / 8, 0);
  if (firstData_ >= clusters) throw std::invalid_argument("volume too small for its metadata");
  MarkUsed(0, firstData_);
}

NtfsImageBuilder& NtfsImageBuilder::SetRecord(uint64_t n, std::vector<uint8_t> record) {
  if (n >= mftRecords_ || record.size() != recordSize_) throw std::invalid_argument("record does not fit $MFT");
  records_[n] = std::move(record);
  return *this;
}

NtfsImageBuilder& NtfsImageBuilder::WriteClusters(uint64_t lcn, std::span<const uint8_t> bytes) {
  // Keyed by first cluster, so a second write at the same cluster replaces the first. The bytes
  // are not marked in $Bitmap and are checked against the volume's end only in Build.
  data_[lcn] = std::vector<uint8_t>(bytes.begin(), bytes.end());
  return *this;
}

NtfsImageBuilder& NtfsImageBuilder::MarkUsed(uint64_t lcn, uint64_t count, bool used) {
  // Clusters past the volume are skipped. Cluster c is bit c%8 of byte c/8, lowest bit first, so
  // cluster 10 is bit 2 of byte 1.
  for (uint64_t c = lcn; c < lcn + count && c < clusters_; ++c) {
    if (used) bitmap_[c / 8] = static_cast<uint8_t>(bitmap_[c / 8] | 1u << (c % 8));
    else bitmap_[c / 8] = static_cast<uint8_t>(bitmap_[c / 8] & ~(1u << (c % 8)));
  }
  return *this;
}

std::vector<uint8_t> NtfsImageBuilder::Build() const {
  std::vector<uint8_t> image(clusters_ * clusterSize_);
  const auto boot = BootSector(sectorSize_, static_cast<uint8_t>(clusterSize_ / sectorSize_),
                               clusters_ * clusterSize_ / sectorSize_, MftLcn,
                               ClustersPerRecordField(recordSize_, clusterSize_));
  std::copy(boot.begin(), boot.end(), image.begin());

  // Build works on a copy because it is const, so the default records made below are not kept by
  // the builder.
  auto records = records_;
  const uint64_t mftClusters = bitmapLcn_ - MftLcn;
  const uint64_t metaTime = 0x01D0000000000000ull;
  if (!records.count(0)) {
    const RunSpec runs[] = {{mftClusters, static_cast<int64_t>(MftLcn)}};
    records[0] = MftRecordBuilder(recordSize_)
                     .StdInfo(metaTime, metaTime, 0x06)
                     .FileName(kRootRecord, u"$MFT", 3)
                     .NonResidentData(runs, uint64_t{mftRecords_} * recordSize_)
                     .Build();
  }
  if (!records.count(kRootRecord)) {
    records[kRootRecord] = MftRecordBuilder(recordSize_)
                               .Flags(MftRecordBuilder::InUse | MftRecordBuilder::IsDirectory)
                               .RecordNumber(static_cast<uint32_t>(kRootRecord))
                               .StdInfo(metaTime, metaTime, 0x06)
                               .FileName(kRootRecord, u".", 3)
                               .Build();
  }
  if (!records.count(6)) {
    const RunSpec runs[] = {{bitmapClusters_, static_cast<int64_t>(bitmapLcn_)}};
    records[6] = MftRecordBuilder(recordSize_)
                     .RecordNumber(6)
                     .StdInfo(metaTime, metaTime, 0x06)
                     .FileName(kRootRecord, u"$Bitmap", 3)
                     .NonResidentData(runs, bitmap_.size())
                     .Build();
  }
  for (const auto& [n, record] : records)
    std::copy(record.begin(), record.end(), image.begin() + static_cast<ptrdiff_t>(MftLcn * clusterSize_ + n * recordSize_));
  // The bitmap is copied as it stands at Build time, so every MarkUsed call made before Build
  // shows.
  std::copy(bitmap_.begin(), bitmap_.end(), image.begin() + static_cast<ptrdiff_t>(bitmapLcn_ * clusterSize_));
  // Data is copied after the records and bitmap and in ascending cluster order, so data placed
  // over metadata or over an earlier write wins.
  for (const auto& [lcn, bytes] : data_) {
    const size_t at = lcn * clusterSize_;
    if (at + bytes.size() > image.size()) throw std::out_of_range("data past the volume");
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<ptrdiff_t>(at));
  }
  return image;
}

void NtfsImageBuilder::Save(const std::string& path) const {
  const auto image = Build();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // A failure to open or to write leaves the stream failed and throws std::runtime_error.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace kw::test
