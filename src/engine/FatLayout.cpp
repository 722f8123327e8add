/*
 * Decodes the fixed fields of a FAT volume from byte views and derives the volume's layout from
 * them. A boot sector is parsed into TFatBootSector, validated by CheckFatGeometry and turned by
 * MakeFatGeometry into a TFatGeometry. That geometry's offsets and marks then locate and decode
 * allocation-table entries. Directory entries are parsed and classified. The long-name parts read
 * before a short entry are checked against its checksum and part order, then joined into one
 * UTF-16 name. Unusable input comes back as an empty optional or an error code.
 */
#include "engine/FatLayout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kw {

std::optional<TFatBootSector> ParseFatBootSector(ByteView bytes) {
  // Every field below ends at or before fatboot::FieldsEnd (RootCluster is 44 + 4 = 48), so once
  // this check passes each value() call succeeds. The FAT32 fields are read on FAT12/16 volumes
  // too.
  if (!bytes.has(0, fatboot::FieldsEnd)) return std::nullopt;
  TFatBootSector boot;
  boot.BytesPerSector = bytes.u16at(fatboot::BytesPerSector).value();
  boot.SectorsPerCluster = bytes.u8at(fatboot::SectorsPerCluster).value();
  boot.ReservedSectors = bytes.u16at(fatboot::ReservedSectors).value();
  boot.NumFats = bytes.u8at(fatboot::NumFats).value();
  boot.RootEntries = bytes.u16at(fatboot::RootEntries).value();
  boot.TotalSectors16 = bytes.u16at(fatboot::TotalSectors16).value();
  boot.FatSize16 = bytes.u16at(fatboot::FatSize16).value();
  boot.TotalSectors32 = bytes.u32at(fatboot::TotalSectors32).value();
  boot.FatSize32 = bytes.u32at(fatboot::FatSize32).value();
  boot.ExtFlags = bytes.u16at(fatboot::ExtFlags).value();
  boot.RootCluster = bytes.u32at(fatboot::RootCluster).value();
  return boot;
}

namespace {

uint32_t RootDirSectors(const TFatBootSector& boot) {
  if (boot.BytesPerSector == 0) return 0;
  // Rounds the root directory's bytes up to whole sectors, e.g. 224 entries × 32 = 7168 bytes /
  // 512 = 14 sectors. FAT32 volumes store 0 entries and get 0 sectors.
  return (uint32_t(boot.RootEntries) * 32 + boot.BytesPerSector - 1) / boot.BytesPerSector;
}

// Bits per table entry; FAT12 entries are 1.5 bytes.
uint64_t EntryBits(TFatType type) { return type == ftFat12 ? 12 : type == ftFat16 ? 16 : 32; }

}  // namespace

uint64_t FatOverheadSectors(const TFatBootSector& boot) {
  // Summed in 64 bits, so 255 tables of a 32-bit size cannot overflow. A 1.44 MB floppy gives 1 +
  // 2 × 9 + 14 = 33 sectors.
  return uint64_t(boot.ReservedSectors) + uint64_t(boot.NumFats) * boot.FatSize() + RootDirSectors(boot);
}

std::optional<uint32_t> FatClusterCount(const TFatBootSector& boot) {
  const uint64_t overhead = FatOverheadSectors(boot);
  // Zero divisors and an overhead that fills the whole volume give no count instead of a division
  // by zero or an unsigned wrap.
  if (boot.BytesPerSector == 0 || boot.SectorsPerCluster == 0 || overhead >= boot.TotalSectors()) return std::nullopt;
  // The result fits 32 bits because TotalSectors is 32-bit, e.g. (2880 − 33) / 1 = 2847 clusters.
  return uint32_t((boot.TotalSectors() - overhead) / boot.SectorsPerCluster);
}

TFatType FatTypeForClusters(uint32_t clusterCount) {
  // 4084 clusters is still FAT12 and 4085 is FAT16. Likewise 65524 is FAT16 and 65525 is FAT32.
  if (clusterCount < 4085) return ftFat12;
  if (clusterCount < 65525) return ftFat16;
  return ftFat32;
}

TFatGeometryCheck CheckFatGeometry(const TFatBootSector& boot) {
  const uint32_t bps = boot.BytesPerSector;
  if (bps < 512 || bps > 4096 || !std::has_single_bit(bps)) return fgBadSectorSize;
  // has_single_bit(0) is false, so zero sectors per cluster is rejected here as well.
  if (!std::has_single_bit(unsigned(boot.SectorsPerCluster))) return fgBadClusterSize;
  if (boot.NumFats == 0) return fgNoTables;
  const std::optional<uint32_t> clusters = FatClusterCount(boot);
  if (!clusters || *clusters == 0) return fgNoDataArea;
  const uint64_t tableBits = uint64_t(boot.FatSize()) * bps * 8;
  const TFatType type = FatTypeForClusters(*clusters);
  // The table must hold entries for clusters 0 and 1 besides the data clusters. For the floppy: 9
  // × 512 × 8 / 12 = 3072 entries, which is at least 2847 + 2.
  if (tableBits / EntryBits(type) < uint64_t(*clusters) + 2) return fgTableTooSmall;
  // Data clusters are numbered 2 .. count + 1, so the root must start inside that range. The cast
  // keeps count + 1 from wrapping.
  if (type == ftFat32 && (boot.RootCluster < 2 || boot.RootCluster > uint64_t(*clusters) + 1)) return fgBadRootCluster;
  return fgOk;
}

std::optional<TFatGeometry> MakeFatGeometry(const TFatBootSector& boot) {
  if (CheckFatGeometry(boot) != fgOk) return std::nullopt;
  TFatGeometry g;
  g.BytesPerSector = boot.BytesPerSector;
  g.SectorsPerCluster = boot.SectorsPerCluster;
  // At most 4096 × 128 bytes, since both factors passed the power-of-two checks, so the product
  // fits 32 bits.
  g.BytesPerCluster = g.BytesPerSector * g.SectorsPerCluster;
  g.ReservedSectors = boot.ReservedSectors;
  g.NumFats = boot.NumFats;
  g.RootEntries = boot.RootEntries;
  g.RootDirSectors = RootDirSectors(boot);
  g.FatSizeSectors = boot.FatSize();
  g.FatSizeBytes = uint64_t(g.FatSizeSectors) * g.BytesPerSector;
  g.FirstDataSector = FatOverheadSectors(boot);
  g.FirstDataOffset = g.FirstDataSector * g.BytesPerSector;
  g.TotalSectors = boot.TotalSectors();
  g.ClusterCount = *FatClusterCount(boot);
  g.FatType = FatTypeForClusters(g.ClusterCount);
  switch (g.FatType) {
    // The marks scale with the entry width: 12, 16 or 28 significant bits.
    case ftFat12: g.EndMark = 0xFFF, g.BadMark = 0xFF7, g.EndMinMark = 0xFF8; break;
    case ftFat16: g.EndMark = 0xFFFF, g.BadMark = 0xFFF7, g.EndMinMark = 0xFFF8; break;
    case ftFat32: g.EndMark = 0x0FFFFFFF, g.BadMark = 0x0FFFFFF7, g.EndMinMark = 0x0FFFFFF8; break;
  }
  // Only FAT32 has a root cluster and table mirroring flags; FAT12/16 leave RootCluster and
  // ActiveFat at 0.
  if (g.FatType == ftFat32) {
    g.RootCluster = boot.RootCluster;
    // A single active table outside the tables there are would send every lookup elsewhere:
    // read the first table then.
    const uint8_t active = boot.ExtFlags & 0x0F;
    if ((boot.ExtFlags & 0x80) != 0 && active < g.NumFats) g.ActiveFat = active;
  }
  return g;
}

uint64_t TFatGeometry::FatEntryOffset(uint32_t cluster) const {
  // FAT12 entries are 1.5 bytes wide, so cluster n starts at byte n + n/2, e.g. cluster 5 at byte
  // 7.
  const uint64_t inTable = FatType == ftFat12 ? uint64_t(cluster) + cluster / 2
                           : FatType == ftFat16 ? uint64_t(cluster) * 2
                                                : uint64_t(cluster) * 4;
  // Skips the reserved sectors and the tables before the active one, then adds the entry's place
  // within that table.
  return uint64_t(ReservedSectors) * BytesPerSector + ActiveFat * FatSizeBytes + inTable;
}

uint32_t DecodeFatEntry(TFatType type, uint32_t cluster, ByteView bytes) {
  // Only the low 28 bits of a FAT32 entry count, e.g. 0xFFFFFFFF decodes to 0x0FFFFFFF.
  if (type == ftFat32) return bytes.u32at(0).value_or(0) & 0x0FFFFFFF;
  const uint16_t word = bytes.u16at(0).value_or(0);
  if (type == ftFat16) return word;
  // The two FAT12 bytes at n + n/2 hold an odd cluster in their high 12 bits and an even cluster
  // in their low 12 bits.
  return (cluster & 1) != 0 ? word >> 4 : word & 0xFFF;
}

std::optional<TFatDirEntry> ParseDirEntry(ByteView bytes) {
  if (!bytes.has(0, kDirEntrySize)) return std::nullopt;
  TFatDirEntry e;
  std::memcpy(e.Name.data(), bytes.data() + fatdir::Name, e.Name.size());
  e.Attributes = bytes.u8at(fatdir::Attributes).value();
  e.CreationTime = bytes.u16at(fatdir::CreationTime).value();
  e.CreationDate = bytes.u16at(fatdir::CreationDate).value();
  e.LastWriteTime = bytes.u16at(fatdir::LastWriteTime).value();
  e.LastWriteDate = bytes.u16at(fatdir::LastWriteDate).value();
  // Joins the two stored halves, e.g. high 0x0001 and low 0x0002 give cluster 0x10002.
  e.FirstCluster = uint32_t(bytes.u16at(fatdir::ClusterHigh).value()) << 16 | bytes.u16at(fatdir::ClusterLow).value();
  e.Size = bytes.u32at(fatdir::Size).value();
  return e;
}

namespace {

bool IsForbiddenNameByte(uint8_t c) {
  static constexpr char kForbidden[] = "\"*+,./:;<=>?[\\]|";
  // Bytes 0 to 25 are rejected before the table lookup, so 0 never reaches strchr, where it would
  // match the string's terminator. Bytes from 128 up pass as OEM characters.
  if (c <= 25) return true;
  return c < 128 && std::strchr(kForbidden, c) != nullptr;
}

uint8_t StoredFirstByteAsText(uint8_t c) { return c == kEscapedE5 ? kDeletedMark : c; }

}  // namespace

TDirEntryKind ClassifyDirEntry(const TFatDirEntry& entry, uint32_t clusterCount) {
  // The checks run in order: a zero first byte ends the directory before any other field is looked
  // at.
  if (entry.Name[0] == 0) return deEnd;
  if (entry.Attributes > 63) return deInvalid;
  // Long-name parts are classified before the cluster and name checks, because their cluster and
  // size fields hold characters.
  if (entry.IsLongName()) return deLongName;
  // Cluster 0 is allowed only for an empty entry. Cluster 1 and numbers past count + 1 lie outside
  // the data area.
  if (entry.FirstCluster == 0 && entry.Size != 0) return deInvalid;
  if (entry.FirstCluster == 1 || entry.FirstCluster > uint64_t(clusterCount) + 1) return deInvalid;
  for (size_t i = 0; i < entry.Name.size(); ++i) {
    // The deleted mark 0xE5 and a stored 0x05 both reach the check as 0xE5, which is at least 128
    // and passes.
    const uint8_t c = i == 0 ? StoredFirstByteAsText(entry.Name[0]) : entry.Name[i];
    if (IsForbiddenNameByte(c)) return deInvalid;
  }
  return deShort;
}

std::string ShortNameText(const std::array<uint8_t, 11>& name) {
  auto trimmed = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
  };
  std::string base(reinterpret_cast<const char*>(name.data()), 8);
  base[0] = char(StoredFirstByteAsText(name[0]));
  const std::string stem = trimmed(base);
  const std::string ext = trimmed(std::string(reinterpret_cast<const char*>(name.data()) + 8, 3));
  // "FOO     TXT" gives "FOO.TXT", and "README     " with a blank extension gives "README".
  return ext.empty() ? stem : stem + "." + ext;
}

uint8_t ShortNameChecksum(const std::array<uint8_t, 11>& name) {
  uint8_t sum = 0;
  // Rotates the running sum right by one bit, then adds the next byte, all modulo 256.
  for (uint8_t c : name) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + c);
  return sum;
}

std::optional<TLongNameEntry> ParseLongNameEntry(ByteView bytes) {
  if (!bytes.has(0, kDirEntrySize)) return std::nullopt;
  TLongNameEntry e;
  e.Order = bytes.u8at(fatlfn::Order).value();
  e.Checksum = bytes.u8at(fatlfn::Checksum).value();
  size_t k = 0;
  for (auto [offset, count] : {std::pair{fatlfn::Chars1, 5}, {fatlfn::Chars2, 6}, {fatlfn::Chars3, 2}}) {
    // The three groups are copied in order into Chars 0–4, 5–10 and 11–12, two bytes per
    // character.
    for (int i = 0; i < count; ++i) e.Chars[k++] = char16_t(bytes.u16at(offset + 2 * i).value());
  }
  return e;
}

namespace {

// One part's text: the first group of 5 characters, then the groups of 6 and 2 unless they
// start with the 0xFFFF filler; each group ends at its first 0 character.
std::u16string PartText(const TLongNameEntry& part) {
  std::u16string text;
  auto addGroup = [&](size_t from, size_t count, bool first) {
    if (!first && part.Chars[from] == 0xFFFF) return;
    for (size_t i = from; i < from + count && part.Chars[i] != 0; ++i) text += part.Chars[i];
  };
  addGroup(0, 5, true);
  addGroup(5, 6, false);
  addGroup(11, 2, false);
  return text;
}

bool OrderFits(uint8_t order, size_t index, size_t count, bool deleted) {
  if (deleted && order == kDeletedMark) return true;
  // Parts are stored last part first. With 3 parts the orders must read 0x43, 0x02, 0x01. Deleted
  // parts may instead hold the deleted mark.
  const uint8_t expected = uint8_t(count - index) | (index == 0 ? fatlfn::LastPart : 0);
  return order == expected;
}

}  // namespace

std::optional<std::u16string> AssembleLongName(const std::vector<TLongNameEntry>& group, const TFatDirEntry& shortEntry) {
  if (group.empty()) return std::nullopt;
  const uint8_t checksum = group.back().Checksum;
  auto first = group.end();
  while (first != group.begin() && std::prev(first)->Checksum == checksum) --first;
  const size_t count = size_t(group.end() - first);
  if (count > kMaxLongNameEntries) return std::nullopt;
  const bool deleted = shortEntry.IsDeleted();
  // A deleted short entry lost its first name byte, so its checksum cannot be checked.
  if (!deleted && checksum != ShortNameChecksum(shortEntry.Name)) return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    if (!OrderFits(first[i].Order, i, count, deleted)) return std::nullopt;
  }
  std::u16string name;
  // Walks the group backwards, because the part stored last holds the start of the name.
  for (auto part = group.end(); part != first;) name += PartText(*--part);
  // A group whose every part starts with 0 yields no name, and the short name is used instead.
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace kw
