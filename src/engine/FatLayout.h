// On-disk structures of FAT12/16/32 volumes and the pure routines over their bytes: the boot
// sector's parameter block, the volume geometry it gives, allocation-table entries, 32-byte
// directory entries and long-name entries. No I/O here, so each piece is testable and fuzzable
// on a hand-made buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteView.h"

namespace kw {

// Numbered as the engine's file-system types (1 FAT12, 2 FAT16, 3 FAT32).
enum TFatType : uint8_t { ftFat12 = 1, ftFat16 = 2, ftFat32 = 3 };

// Boot-sector fields, little-endian, at these volume offsets.
namespace fatboot {
inline constexpr size_t BytesPerSector = 11;     // 2 bytes
inline constexpr size_t SectorsPerCluster = 13;  // 1 byte
inline constexpr size_t ReservedSectors = 14;    // 2 bytes: start of the first allocation table
inline constexpr size_t NumFats = 16;            // 1 byte: number of allocation tables
inline constexpr size_t RootEntries = 17;        // 2 bytes: FAT12/16 root directory entries
inline constexpr size_t TotalSectors16 = 19;     // 2 bytes: 0 means use TotalSectors32
inline constexpr size_t FatSize16 = 22;          // 2 bytes: sectors per table, 0 means use FatSize32
inline constexpr size_t TotalSectors32 = 32;     // 4 bytes
inline constexpr size_t FatSize32 = 36;          // 4 bytes: FAT32 sectors per table
inline constexpr size_t ExtFlags = 40;           // 2 bytes: FAT32, bit 7 = one active table, bits 0-3 its number
inline constexpr size_t RootCluster = 44;        // 4 bytes: FAT32 first cluster of the root directory
inline constexpr size_t FieldsEnd = 48;          // bytes needed to read every field above
}  // namespace fatboot

struct TFatBootSector {
  uint16_t BytesPerSector = 0;
  uint8_t SectorsPerCluster = 0;
  uint16_t ReservedSectors = 0;
  uint8_t NumFats = 0;
  uint16_t RootEntries = 0;
  uint16_t TotalSectors16 = 0;
  uint16_t FatSize16 = 0;
  uint32_t TotalSectors32 = 0;
  uint32_t FatSize32 = 0;
  uint16_t ExtFlags = 0;
  uint32_t RootCluster = 0;

  uint32_t TotalSectors() const { return TotalSectors16 != 0 ? TotalSectors16 : TotalSectors32; }
  uint32_t FatSize() const { return FatSize16 != 0 ? FatSize16 : FatSize32; }
};

// The parameter block, or nothing when fewer than fatboot::FieldsEnd bytes were read.
std::optional<TFatBootSector> ParseFatBootSector(ByteView bytes);

// Sectors in front of the data area: reserved, tables and the FAT12/16 root directory.
uint64_t FatOverheadSectors(const TFatBootSector& boot);
// Data clusters as the boot sector counts them, or nothing when it gives no count (zero bytes
// per sector or sectors per cluster, or no sector left for data).
std::optional<uint32_t> FatClusterCount(const TFatBootSector& boot);
// The FAT type is decided by the cluster count alone.
TFatType FatTypeForClusters(uint32_t clusterCount);

// The layout of a FAT volume, computed from a boot sector that passed validation.
// Data clusters are numbered 2 .. ClusterCount + 1.
struct TFatGeometry {
  TFatType FatType = ftFat12;
  uint32_t BytesPerSector = 0;
  uint32_t SectorsPerCluster = 0;
  uint32_t BytesPerCluster = 0;
  uint32_t ReservedSectors = 0;
  uint8_t NumFats = 0;
  uint8_t ActiveFat = 0;        // the table read; FAT32 may mark one table as the only active one
  uint32_t RootEntries = 0;     // FAT12/16
  uint32_t RootDirSectors = 0;  // FAT12/16
  uint32_t RootCluster = 0;     // FAT32
  uint32_t FatSizeSectors = 0;
  uint64_t FatSizeBytes = 0;
  uint64_t FirstDataSector = 0;
  uint64_t FirstDataOffset = 0;
  uint32_t TotalSectors = 0;
  uint32_t ClusterCount = 0;
  uint32_t EndMark = 0, BadMark = 0, EndMinMark = 0;

  bool IsDataCluster(uint64_t cluster) const { return cluster >= 2 && cluster <= uint64_t(ClusterCount) + 1; }
  uint64_t ClusterOffset(uint32_t cluster) const {
    return FirstDataOffset + uint64_t(cluster - 2) * BytesPerCluster;
  }
  // Volume offset of the FAT12/16 root directory and its length in bytes.
  uint64_t RootDirOffset() const { return uint64_t(ReservedSectors) * BytesPerSector + NumFats * FatSizeBytes; }
  uint64_t RootDirBytes() const { return uint64_t(RootEntries) * 32; }
  // Volume offset of the byte holding cluster n's entry in the table that is read.
  uint64_t FatEntryOffset(uint32_t cluster) const;
  // Bytes of one table entry to read at FatEntryOffset (FAT12 entries take 1.5 bytes).
  size_t FatEntryBytes() const { return FatType == ftFat32 ? 4 : 2; }
  // A table value ends a chain exactly when it is no data cluster: free, reserved, bad and end
  // marks alike. On the largest FAT12/16 volumes the values just below the bad mark are data
  // clusters and must be followed.
  bool EndsChain(uint32_t value) const { return !IsDataCluster(value); }
};

// Why a boot sector cannot be scanned as FAT; fgOk when it can.
enum TFatGeometryCheck : uint8_t {
  fgOk,
  fgBadSectorSize,     // bytes per sector not a power of two from 512 to 4096
  fgBadClusterSize,    // sectors per cluster not a power of two
  fgNoTables,          // no allocation table
  fgNoDataArea,        // the data area does not lie inside the volume
  fgTableTooSmall,     // a table cannot hold an entry for every cluster
  fgBadRootCluster,    // a FAT32 root directory that starts outside the data area
};
TFatGeometryCheck CheckFatGeometry(const TFatBootSector& boot);
// The geometry of a boot sector that passes CheckFatGeometry; nothing otherwise.
std::optional<TFatGeometry> MakeFatGeometry(const TFatBootSector& boot);

// The value of cluster n's table entry from the FatEntryBytes() bytes read at its offset.
uint32_t DecodeFatEntry(TFatType type, uint32_t cluster, ByteView bytes);

// --- Directory entries -------------------------------------------------------------------

inline constexpr size_t kDirEntrySize = 32;
inline constexpr uint8_t kDeletedMark = 0xE5;   // first name byte of a deleted entry
inline constexpr uint8_t kEscapedE5 = 0x05;     // stored first byte standing for a real 0xE5
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrLongName = 0x0F;  // low four attribute bits all set
inline constexpr size_t kMaxLongNameEntries = 20;  // 20 x 13 characters hold the longest name

// Fields of a 32-byte directory entry, at these offsets.
namespace fatdir {
inline constexpr size_t Name = 0;            // 11 bytes: 8 name + 3 extension; byte 0 also the state
inline constexpr size_t Attributes = 11;     // 1 byte
inline constexpr size_t CreationTime = 14;   // 2 bytes, DOS time
inline constexpr size_t CreationDate = 16;   // 2 bytes, DOS date
inline constexpr size_t ClusterHigh = 20;    // 2 bytes: high half of the first cluster
inline constexpr size_t LastWriteTime = 22;  // 2 bytes
inline constexpr size_t LastWriteDate = 24;  // 2 bytes
inline constexpr size_t ClusterLow = 26;     // 2 bytes: low half of the first cluster
inline constexpr size_t Size = 28;           // 4 bytes
}  // namespace fatdir

// Fields of a 32-byte long-name entry: 13 UTF-16 characters in three groups.
namespace fatlfn {
inline constexpr size_t Order = 0;      // 1 byte: part number, 0x40 on the last part stored first
inline constexpr size_t Chars1 = 1;     // 5 characters
inline constexpr size_t Checksum = 13;  // 1 byte: checksum of the short name it belongs to
inline constexpr size_t Chars2 = 14;    // 6 characters
inline constexpr size_t Chars3 = 28;    // 2 characters
inline constexpr uint8_t LastPart = 0x40;
}  // namespace fatlfn

struct TFatDirEntry {
  std::array<uint8_t, 11> Name{};
  uint8_t Attributes = 0;
  uint16_t CreationTime = 0, CreationDate = 0;
  uint16_t LastWriteTime = 0, LastWriteDate = 0;
  uint32_t FirstCluster = 0;
  uint32_t Size = 0;

  bool IsLongName() const { return (Attributes & kAttrLongName) == kAttrLongName; }
  bool IsDeleted() const { return Name[0] == kDeletedMark; }
  bool IsFolder() const { return (Attributes & kAttrDirectory) != 0; }
};

// The entry, or nothing when the view holds fewer than 32 bytes.
std::optional<TFatDirEntry> ParseDirEntry(ByteView bytes);

// How a directory walk treats one entry.
enum TDirEntryKind : uint8_t {
  deEnd,       // first byte 0: no entry follows in this cluster
  deInvalid,   // skipped
  deLongName,  // one part of a long name
  deShort,     // a file or folder entry
};
TDirEntryKind ClassifyDirEntry(const TFatDirEntry& entry, uint32_t clusterCount);

// "NAME.EXT" from the 11 name bytes, blanks trimmed; a stored 0x05 reads as 0xE5.
std::string ShortNameText(const std::array<uint8_t, 11>& name);
// The checksum every long-name entry of a group stores for its short name.
uint8_t ShortNameChecksum(const std::array<uint8_t, 11>& name);

struct TLongNameEntry {
  uint8_t Order = 0;
  uint8_t Checksum = 0;
  std::array<char16_t, 13> Chars{};
};
std::optional<TLongNameEntry> ParseLongNameEntry(ByteView bytes);

// The long name of a group of long-name entries, in stored order (last part first), standing
// before `shortEntry`. A group that does not belong together (part numbers out of order on a
// live entry, differing or wrong checksums, too many parts) gives nothing, and the short name
// is used instead. Parts in front of the group with another checksum are stale leftovers of an
// older name and are dropped.
std::optional<std::u16string> AssembleLongName(const std::vector<TLongNameEntry>& group, const TFatDirEntry& shortEntry);

}  // namespace kw
