// Hand-made FAT volume images for what mkfs.fat and mtools don't make: chosen cluster counts,
// bad geometry, cyclic chains, long-name groups across clusters, damaged entries. The writer
// lays out a consistent volume from a few numbers; every byte can then be patched. It is
// independent of the engine's parsers on purpose, so a fixture doesn't share a fault with the
// code it tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kw::test {

struct FatImageSpec {
  int FatBits = 16;  // 12, 16 or 32: the table entry width the layout uses
  uint16_t BytesPerSector = 512;
  uint8_t SectorsPerCluster = 1;
  uint16_t ReservedSectors = 1;
  uint8_t NumFats = 2;
  uint16_t RootEntries = 64;  // ignored on FAT32
  uint32_t ClusterCount = 200;
  uint32_t RootCluster = 2;   // FAT32
};

// Where the fields of one directory entry come from. Name83 is the 11 stored name bytes
// ("README  TXT"); a deleted entry gets 0xE5 as its first byte.
struct FatEntrySpec {
  std::string Name83;
  uint8_t Attributes = 0x20;
  uint32_t FirstCluster = 0;
  uint32_t Size = 0;
  bool Deleted = false;
  uint16_t Time = 0x6000;  // 12:00:00
  uint16_t Date = 0x5A21;  // 2025-01-01
};

// Bytes that differ from cluster to cluster, to tell a file's data from its neighbours'.
inline std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + i / 251);
  return bytes;
}

class FatImageWriter {
 public:
  explicit FatImageWriter(const FatImageSpec& spec);

  uint32_t TotalSectors() const { return total_sectors_; }
  uint32_t FatSizeSectors() const { return fat_sectors_; }
  uint32_t BytesPerCluster() const { return spec_.BytesPerSector * spec_.SectorsPerCluster; }
  uint64_t VolumeBytes() const { return uint64_t(total_sectors_) * spec_.BytesPerSector; }
  uint64_t FatOffset(int table) const;
  uint64_t RootDirOffset() const;  // FAT12/16
  uint64_t ClusterOffset(uint32_t cluster) const;

  // Raw patching; the image grows as bytes are written (Save writes the rest as a hole).
  void Put8(uint64_t offset, uint8_t value);
  void Put16(uint64_t offset, uint16_t value);
  void Put32(uint64_t offset, uint32_t value);
  void PutBytes(uint64_t offset, const void* data, size_t size);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // Allocation tables: the value in every table, or in one.
  void SetFat(uint32_t cluster, uint32_t value);
  void SetFatIn(int table, uint32_t cluster, uint32_t value);
  uint32_t EndOfChain() const;
  // Links the clusters in order and ends the chain.
  void Chain(const std::vector<uint32_t>& clusters);
  // Writes data from the start of a cluster on (running into the next clusters when longer).
  void WriteData(uint32_t firstCluster, const std::vector<uint8_t>& data);

  // A directory being filled slot by slot through its clusters (or the FAT12/16 root region).
  class Dir {
   public:
    // A short entry; returns its volume offset.
    uint64_t Entry(const FatEntrySpec& entry);
    // A long name (its entries, last part first) followed by its short entry.
    uint64_t File(const std::u16string& longName, const FatEntrySpec& entry);
    // Raw 32 bytes in the next slot.
    uint64_t Raw(const std::vector<uint8_t>& bytes32);
    void Skip(size_t slots);
    uint64_t NextOffset() const;

   private:
    friend class FatImageWriter;
    Dir(FatImageWriter& image, std::vector<uint64_t> regions, uint32_t regionBytes)
        : image_(image), regions_(std::move(regions)), region_bytes_(regionBytes) {}
    FatImageWriter& image_;
    std::vector<uint64_t> regions_;
    uint32_t region_bytes_;
    size_t slot_ = 0;
  };
  Dir Root();
  Dir Folder(const std::vector<uint32_t>& clusters);

  void Save(const std::string& path) const;

  // The 11 stored bytes of a short name and the checksum long-name entries keep of it.
  static std::vector<uint8_t> Name83Bytes(const std::string& name83, bool deleted);
  static uint8_t Checksum(const std::vector<uint8_t>& name11);

 private:
  FatImageSpec spec_;
  uint32_t fat_sectors_ = 0;
  uint32_t root_dir_sectors_ = 0;
  uint32_t total_sectors_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace kw::test
