/*
 * Builds a FAT12, FAT16 or FAT32 volume image in memory. The constructor derives the table,
 * root-directory and total sizes from the spec, writes the boot sector fields and marks the
 * reserved table entries. Every write goes through PutBytes, which grows the vector to fit, so the
 * image only reaches the last byte written and Save extends the file to the full volume size.
 * SetFat writes all table copies and Chain links clusters through it, while Dir objects from Root
 * or Folder hand out consecutive 32-byte slots across their regions.
 */
#include "support/FatImageWriter.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kw::test {

namespace {

// Rounds up: DivUp(404, 512) is 1.
uint32_t DivUp(uint64_t value, uint64_t unit) { return uint32_t((value + unit - 1) / unit); }

}  // namespace

FatImageWriter::FatImageWriter(const FatImageSpec& spec) : spec_(spec) {
  // Entries 0 and 1 are reserved, so a table holds ClusterCount + 2 entries, and FAT12 packs two
  // entries into three bytes. For the default spec (FAT16, 200 clusters) that is 202 * 2 = 404
  // bytes, one 512-byte sector. The root then takes 64 * 32 / 512 = 4 sectors, and the total is 1
  // + 2*1 + 4 + 200 = 207.
  const uint64_t entries = uint64_t(spec.ClusterCount) + 2;
  const uint64_t tableBytes = spec.FatBits == 12 ? DivUp(entries * 3, 2) : entries * (spec.FatBits / 8);
  fat_sectors_ = DivUp(tableBytes, spec.BytesPerSector);
  // FAT32 keeps its root directory in clusters, so it has no fixed root region.
  root_dir_sectors_ = spec.FatBits == 32 ? 0 : DivUp(uint64_t(spec.RootEntries) * 32, spec.BytesPerSector);
  total_sectors_ = spec.ReservedSectors + spec.NumFats * fat_sectors_ + root_dir_sectors_ +
                   spec.ClusterCount * spec.SectorsPerCluster;

  const uint8_t jump[3] = {0xEB, 0x3C, 0x90};
  PutBytes(0, jump, 3);
  PutBytes(3, "KWTEST  ", 8);
  Put16(11, spec.BytesPerSector);
  Put8(13, spec.SectorsPerCluster);
  Put16(14, spec.ReservedSectors);
  Put8(16, spec.NumFats);
  Put16(17, spec.FatBits == 32 ? 0 : spec.RootEntries);
  // The 16-bit total field is filled only on FAT12/16 below 65536 sectors. Otherwise it stays 0
  // and the 32-bit field at offset 32 holds the count.
  const bool small = spec.FatBits != 32 && total_sectors_ < 65536;
  Put16(19, small ? uint16_t(total_sectors_) : 0);
  Put8(21, 0xF8);
  if (spec.FatBits == 32) {
    Put32(32, total_sectors_);
    Put32(36, fat_sectors_);
    Put32(44, spec.RootCluster);
    PutBytes(82, "FAT32   ", 8);
  } else {
    Put16(22, uint16_t(fat_sectors_));
    if (!small) Put32(32, total_sectors_);
    PutBytes(54, spec.FatBits == 12 ? "FAT12   " : "FAT16   ", 8);
  }
  // The standard boot sector signature, stored little-endian at bytes 510 and 511.
  Put16(510, 0xAA55);

  // The mask keeps the low bits of the end-of-chain value, giving 0xFF8 on FAT12 and 0xFFF8 on
  // FAT16. On FAT32 the root cluster is marked as a one-cluster chain.
  SetFat(0, 0xFFFFFF8 & EndOfChain());
  SetFat(1, EndOfChain());
  if (spec.FatBits == 32) SetFat(spec.RootCluster, EndOfChain());
}

// The tables follow the reserved sectors back to back, so table index NumFats is the first byte
// after them, which is where RootDirOffset points.
uint64_t FatImageWriter::FatOffset(int table) const {
  return (uint64_t(spec_.ReservedSectors) + uint64_t(table) * fat_sectors_) * spec_.BytesPerSector;
}

uint64_t FatImageWriter::RootDirOffset() const { return FatOffset(spec_.NumFats); }

// Data clusters are numbered from 2 and start after the root region. With the default spec,
// cluster 2 sits at 1536 + 2048 = 3584, and on FAT32 it follows the tables directly.
uint64_t FatImageWriter::ClusterOffset(uint32_t cluster) const {
  return RootDirOffset() + uint64_t(root_dir_sectors_) * spec_.BytesPerSector + uint64_t(cluster - 2) * BytesPerCluster();
}

void FatImageWriter::PutBytes(uint64_t offset, const void* data, size_t size) {
  // Any gap before offset is filled with zeros by the resize.
  if (offset + size > bytes_.size()) bytes_.resize(offset + size);
  const auto* from = static_cast<const uint8_t*>(data);
  std::copy(from, from + size, bytes_.begin() + std::ptrdiff_t(offset));
}

void FatImageWriter::Put8(uint64_t offset, uint8_t value) { PutBytes(offset, &value, 1); }

// Fields are stored little-endian, low byte first.
void FatImageWriter::Put16(uint64_t offset, uint16_t value) {
  const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  PutBytes(offset, b, 2);
}

void FatImageWriter::Put32(uint64_t offset, uint32_t value) {
  Put16(offset, uint16_t(value));
  Put16(offset + 2, uint16_t(value >> 16));
}

uint32_t FatImageWriter::EndOfChain() const {
  return spec_.FatBits == 12 ? 0xFFF : spec_.FatBits == 16 ? 0xFFFF : 0x0FFFFFFF;
}

void FatImageWriter::SetFat(uint32_t cluster, uint32_t value) {
  for (int t = 0; t < spec_.NumFats; ++t) SetFatIn(t, cluster, value);
}

// A FAT12 entry n starts at byte n + n/2. Odd entries take the high 12 bits of that 16-bit word
// and even ones the low 12, and the other nibble is kept. For cluster 3, byte 4 is read and the
// value goes into bits 4 to 15.
void FatImageWriter::SetFatIn(int table, uint32_t cluster, uint32_t value) {
  const uint64_t base = FatOffset(table);
  if (spec_.FatBits == 32) return Put32(base + uint64_t(cluster) * 4, value);
  if (spec_.FatBits == 16) return Put16(base + uint64_t(cluster) * 2, uint16_t(value));
  const uint64_t at = base + cluster + cluster / 2;
  Put8(at + 1, 0);  // make sure both bytes exist before reading them back
  const uint16_t old = uint16_t(bytes_[at] | bytes_[at + 1] << 8);
  const uint16_t word = (cluster & 1) != 0 ? uint16_t((old & 0x000F) | (value & 0xFFF) << 4)
                                           : uint16_t((old & 0xF000) | (value & 0xFFF));
  Put16(at, word);
}

void FatImageWriter::Chain(const std::vector<uint32_t>& clusters) {
  for (size_t i = 0; i < clusters.size(); ++i) {
    // Each cluster points to the next and the last gets end-of-chain; an empty list writes
    // nothing.
    SetFat(clusters[i], i + 1 < clusters.size() ? clusters[i + 1] : EndOfChain());
  }
}

void FatImageWriter::WriteData(uint32_t firstCluster, const std::vector<uint8_t>& data) {
  PutBytes(ClusterOffset(firstCluster), data.data(), data.size());
}

// Throws unless the name is exactly 11 bytes; a deleted entry has its first byte replaced.
std::vector<uint8_t> FatImageWriter::Name83Bytes(const std::string& name83, bool deleted) {
  if (name83.size() != 11) throw std::invalid_argument("a short name has 11 bytes: " + name83);
  std::vector<uint8_t> name(name83.begin(), name83.end());
  if (deleted) name[0] = 0xE5;
  return name;
}

uint8_t FatImageWriter::Checksum(const std::vector<uint8_t>& name11) {
  uint8_t sum = 0;
  // The sum is rotated right one bit before each byte is added.
  for (uint8_t c : name11) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + c);
  return sum;
}

FatImageWriter::Dir FatImageWriter::Root() {
  if (spec_.FatBits == 32) return Folder({spec_.RootCluster});
  // On FAT12/16 the root is one region of RootEntries * 32 bytes.
  return Dir(*this, {RootDirOffset()}, uint32_t(spec_.RootEntries) * 32);
}

FatImageWriter::Dir FatImageWriter::Folder(const std::vector<uint32_t>& clusters) {
  std::vector<uint64_t> regions;
  for (uint32_t c : clusters) regions.push_back(ClusterOffset(c));
  return Dir(*this, std::move(regions), BytesPerCluster());
}

uint64_t FatImageWriter::Dir::NextOffset() const {
  // A slot index splits into a region and a place within it. With 512-byte clusters, each region
  // holds 16 slots, so slot 17 is region 1 at offset 32. Running past the last region throws.
  const size_t perRegion = region_bytes_ / 32;
  const size_t region = slot_ / perRegion;
  if (region >= regions_.size()) throw std::out_of_range("directory full");
  return regions_[region] + (slot_ % perRegion) * 32;
}

void FatImageWriter::Dir::Skip(size_t slots) { slot_ += slots; }

uint64_t FatImageWriter::Dir::Raw(const std::vector<uint8_t>& bytes32) {
  const uint64_t at = NextOffset();
  image_.PutBytes(at, bytes32.data(), bytes32.size());
  ++slot_;
  return at;
}

// Time and Date fill the creation, access and write stamps alike. The first cluster is split into
// high and low halves at offsets 20 and 26.
uint64_t FatImageWriter::Dir::Entry(const FatEntrySpec& e) {
  std::vector<uint8_t> raw(32, 0);
  const std::vector<uint8_t> name = Name83Bytes(e.Name83, e.Deleted);
  std::copy(name.begin(), name.end(), raw.begin());
  raw[11] = e.Attributes;
  auto put16 = [&](size_t at, uint16_t v) { raw[at] = uint8_t(v), raw[at + 1] = uint8_t(v >> 8); };
  put16(14, e.Time);
  put16(16, e.Date);
  put16(18, e.Date);
  put16(20, uint16_t(e.FirstCluster >> 16));
  put16(22, e.Time);
  put16(24, e.Date);
  put16(26, uint16_t(e.FirstCluster));
  put16(28, uint16_t(e.Size));
  put16(30, uint16_t(e.Size >> 16));
  return Raw(raw);
}

// The checksum is taken over the undeleted name, so the long entries still match their short entry
// when the short one is marked deleted.
uint64_t FatImageWriter::Dir::File(const std::u16string& longName, const FatEntrySpec& e) {
  const uint8_t sum = Checksum(Name83Bytes(e.Name83, false));
  // Each part holds 13 UTF-16 units: a 14-character name needs 2 parts, written last part first
  // with the first-written part flagged 0x40. After the name comes one NUL and then 0xFFFF
  // padding, and a name that fills its last part exactly gets no NUL.
  const size_t parts = (longName.size() + 12) / 13;
  for (size_t p = parts; p-- > 0;) {
    std::vector<uint8_t> raw(32, 0);
    raw[0] = e.Deleted ? 0xE5 : uint8_t((p + 1) | (p + 1 == parts ? 0x40 : 0));
    raw[11] = 0x0F;
    raw[13] = sum;
    static constexpr size_t kCharOffsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (size_t i = 0; i < 13; ++i) {
      const size_t at = p * 13 + i;
      const char16_t c = at < longName.size() ? longName[at] : at == longName.size() ? u'\0' : u'\xFFFF';
      raw[kCharOffsets[i]] = uint8_t(c);
      raw[kCharOffsets[i] + 1] = uint8_t(c >> 8);
    }
    Raw(raw);
  }
  return Entry(e);
}

void FatImageWriter::Save(const std::string& path) const {
  {
    // The inner scope closes and flushes the stream before the file is resized.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
  }
  // Extending the file leaves the unwritten tail of the volume as a hole.
  if (VolumeBytes() > bytes_.size()) std::filesystem::resize_file(path, VolumeBytes());
}

}  // namespace kw::test
