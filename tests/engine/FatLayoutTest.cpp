// The FAT on-disk structures over hand-made bytes: geometry and type thresholds, table
// entries, directory entries and long-name groups.
#include <gtest/gtest.h>

#include "engine/FatLayout.h"
#include "support/FatImageWriter.h"

namespace kw {
namespace {

using test::FatEntrySpec;
using test::FatImageSpec;
using test::FatImageWriter;

// Parses the boot sector of the image's bytes; value() throws when parsing gives nothing, which
// fails the calling test.
TFatBootSector BootOf(const FatImageWriter& image) { return ParseFatBootSector(ByteView(image.Bytes())).value(); }

TEST(FatGeometry, TypeFollowsTheClusterCountAtTheThresholds) {
  struct Case { int bits; uint32_t clusters; TFatType type; };
  // Each case sits on one side of a type threshold: 4084 clusters are FAT12 and 4085 are FAT16,
  // while 65524 are FAT16 and 65525 are FAT32. The writer is given matching entry bits so that the
  // table fits the count.
  for (const Case& c : {Case{12, 4084, ftFat12}, {16, 4085, ftFat16}, {16, 65524, ftFat16}, {32, 65525, ftFat32}}) {
    FatImageSpec spec{.FatBits = c.bits, .ClusterCount = c.clusters};
    // Every FAT32 image in these tests is built with 32 reserved sectors.
    if (c.bits == 32) spec.ReservedSectors = 32;
    const FatImageWriter image(spec);
    const std::optional<TFatGeometry> g = MakeFatGeometry(BootOf(image));
    ASSERT_TRUE(g) << c.clusters;
    EXPECT_EQ(g->ClusterCount, c.clusters);
    EXPECT_EQ(g->FatType, c.type) << c.clusters;
  }
}

// With 512-byte sectors, 4 sectors per cluster give 2048 bytes. The 512 root entries of 32 bytes
// fill 16384 bytes, which is 32 sectors. The 5000 data clusters are numbered 2 to 5001, so 5001 is
// the last data cluster, 5002 is past the end, and 1 is never a data cluster.
TEST(FatGeometry, LayoutOfAFat16Volume) {
  const FatImageWriter image({.FatBits = 16, .SectorsPerCluster = 4, .ReservedSectors = 4, .RootEntries = 512,
                              .ClusterCount = 5000});
  const TFatGeometry g = MakeFatGeometry(BootOf(image)).value();
  EXPECT_EQ(g.BytesPerCluster, 2048u);
  EXPECT_EQ(g.RootDirSectors, 32u);
  EXPECT_EQ(g.RootDirOffset(), image.RootDirOffset());
  EXPECT_EQ(g.RootDirBytes(), 512u * 32);
  EXPECT_EQ(g.ClusterOffset(2), image.ClusterOffset(2));
  EXPECT_EQ(g.ClusterOffset(5001), image.ClusterOffset(5001));
  EXPECT_TRUE(g.IsDataCluster(5001));
  EXPECT_FALSE(g.IsDataCluster(5002));
  EXPECT_FALSE(g.IsDataCluster(1));
}

TEST(FatGeometry, RejectsBootSectorsNoVolumeHas) {
  // Offset and width give the boot-sector field that is overwritten: 11 is bytes per sector, 13 is
  // sectors per cluster, 14 is reserved sectors, 16 is the number of tables, 22 is sectors per
  // table, and 44 is the FAT32 root cluster.
  struct Case { const char* what; size_t offset; int width; uint32_t value; TFatGeometryCheck check; };
  const Case cases[] = {
      {"zero bytes per sector", 11, 16, 0, fgBadSectorSize},
      {"256 bytes per sector", 11, 16, 256, fgBadSectorSize},
      {"1000 bytes per sector", 11, 16, 1000, fgBadSectorSize},
      {"8192 bytes per sector", 11, 16, 8192, fgBadSectorSize},
      {"zero sectors per cluster", 13, 8, 0, fgBadClusterSize},
      {"three sectors per cluster", 13, 8, 3, fgBadClusterSize},
      {"no table", 16, 8, 0, fgNoTables},
      {"overhead beyond the volume", 14, 16, 60000, fgNoDataArea},
      {"a table too small", 22, 16, 1, fgTableTooSmall},
      {"FAT32 root cluster 0", 44, 32, 0, fgBadRootCluster},
      {"FAT32 root cluster past the data area", 44, 32, 70002, fgBadRootCluster},
  };
  for (const Case& c : cases) {
    // Only the root-cluster cases have width 32, so only they need a FAT32 image. With 70000
    // clusters the data clusters run from 2 to 70001, which puts 70002 one past the end.
    FatImageWriter image(c.width == 32 ? FatImageSpec{.FatBits = 32, .ReservedSectors = 32, .ClusterCount = 70000}
                                       : FatImageSpec{.FatBits = 16, .ClusterCount = 5000});
    if (c.width == 8) image.Put8(c.offset, uint8_t(c.value));
    else if (c.width == 32) image.Put32(c.offset, c.value);
    else image.Put16(c.offset, uint16_t(c.value));
    const TFatBootSector boot = BootOf(image);
    EXPECT_EQ(CheckFatGeometry(boot), c.check) << c.what;
    // A bad field must fail both the check, with its specific code, and MakeFatGeometry.
    EXPECT_FALSE(MakeFatGeometry(boot)) << c.what;
  }
  // The 32-bit root-cluster field at offset 44 ends at byte 47, so a buffer needs 48 bytes. A
  // 47-byte buffer is one short and parses to nothing.
  EXPECT_FALSE(ParseFatBootSector(ByteView(std::vector<uint8_t>(47).data(), 47)));
}

TEST(FatGeometry, Fat32ReadsTheActiveTable) {
  struct Case { uint16_t flags; uint8_t active; };
  // The flags at offset 40 give the active table in their low bits, but only when bit 7 is set.
  // With 0x0001 the index is ignored and table 0 is read, 0x0081 selects table 1, and 0x0085 names
  // table 5, which the image lacks, so table 0 is read.
  for (const Case& c : {Case{0x0000, 0}, {0x0001, 0}, {0x0081, 1}, {0x0085, 0 /* no such table */}}) {
    FatImageWriter image({.FatBits = 32, .ReservedSectors = 32, .ClusterCount = 70000});
    image.Put16(40, c.flags);
    const TFatGeometry g = MakeFatGeometry(BootOf(image)).value();
    EXPECT_EQ(g.ActiveFat, c.active) << c.flags;
    // A FAT32 entry is 4 bytes, so entry 10 lies 40 bytes into the active table.
    EXPECT_EQ(g.FatEntryOffset(10), image.FatOffset(c.active) + 40);
    EXPECT_EQ(g.RootCluster, 2u);
  }
}

TEST(FatTable, DecodesEntriesOfEachWidth) {
  const uint8_t fat12[] = {0x23, 0x41, 0x56};  // clusters 0 and 1 packed: 0x123, 0x564
  // Even cluster 0 takes the low 12 bits of the little-endian word 0x4123, giving 0x123. Odd
  // cluster 1 reads from byte 1 and shifts the word 0x5641 right by 4, giving 0x564.
  EXPECT_EQ(DecodeFatEntry(ftFat12, 0, ByteView(fat12, 2)), 0x123u);
  EXPECT_EQ(DecodeFatEntry(ftFat12, 1, ByteView(fat12 + 1, 2)), 0x564u);
  const uint8_t fat16[] = {0xF7, 0xFF};
  EXPECT_EQ(DecodeFatEntry(ftFat16, 9, ByteView(fat16, 2)), 0xFFF7u);
  const uint8_t fat32[] = {0x05, 0x00, 0x00, 0xF0};  // the top four bits are not part of the value
  // The bytes form 0xF0000005, and masking keeps 5.
  EXPECT_EQ(DecodeFatEntry(ftFat32, 9, ByteView(fat32, 4)), 5u);
}

TEST(FatTable, ValuesThatEndAChain) {
  // 1000 clusters give data clusters 2 to 1001. Values 0 and 1, anything past 1001, and the high
  // reserved, bad (0xFF7) and end marks all end a chain.
  FatImageWriter image({.FatBits = 12, .ClusterCount = 1000});
  const TFatGeometry g = MakeFatGeometry(BootOf(image)).value();
  struct Case { uint32_t value; bool ends; };
  for (const Case& c : {Case{0, true}, {1, true}, {2, false}, {1001, false}, {1002, true}, {0xFF0, true},
                        {0xFF7, true}, {0xFF9, true}, {0xFFF, true}}) {
    EXPECT_EQ(g.EndsChain(c.value), c.ends) << c.value;
  }
}

// Writes one entry into the root of a FAT16 image and copies out its 32 bytes.
std::vector<uint8_t> RawEntry(const FatEntrySpec& spec) {
  FatImageWriter image({.FatBits = 16});
  const uint64_t at = image.Root().Entry(spec);
  return {image.Bytes().begin() + std::ptrdiff_t(at), image.Bytes().begin() + std::ptrdiff_t(at + 32)};
}

TEST(FatDirEntry, ReadsEveryField) {
  // Attributes 0x21 lack the folder bit 0x10. The first cluster 0x12345 needs both the high and
  // the low 16-bit halves of the entry.
  const std::vector<uint8_t> raw = RawEntry({.Name83 = "REPORT  DOC", .Attributes = 0x21, .FirstCluster = 0x12345,
                                             .Size = 70000, .Deleted = true, .Time = 0x1234, .Date = 0x5678});
  const TFatDirEntry e = ParseDirEntry(ByteView(raw)).value();
  EXPECT_TRUE(e.IsDeleted());
  EXPECT_FALSE(e.IsFolder());
  EXPECT_EQ(e.Attributes, 0x21);
  EXPECT_EQ(e.FirstCluster, 0x12345u);
  EXPECT_EQ(e.Size, 70000u);
  EXPECT_EQ(e.CreationTime, 0x1234);
  EXPECT_EQ(e.LastWriteDate, 0x5678);
  // Deleting replaces the first name byte with 0xE5, so the R is lost.
  EXPECT_EQ(ShortNameText(e.Name), "\xE5" "EPORT.DOC");
  // 31 bytes are one short of an entry.
  EXPECT_FALSE(ParseDirEntry(ByteView(raw.data(), 31)));
}

TEST(FatDirEntry, Classification) {
  struct Case { const char* what; FatEntrySpec spec; TDirEntryKind kind; };
  // ClassifyDirEntry is given 100 clusters, which makes 2 to 101 the valid data clusters.
  // Attributes 0x0F mark a long-name part whatever its size and cluster. A first byte of 0 ends
  // the directory.
  const Case cases[] = {
      {"file", {.Name83 = "README  TXT", .FirstCluster = 5, .Size = 10}, deShort},
      {"zero-byte file", {.Name83 = "EMPTY   TXT"}, deShort},
      {"deleted", {.Name83 = "README  TXT", .FirstCluster = 5, .Size = 10, .Deleted = true}, deShort},
      {"last data cluster", {.Name83 = "LAST    BIN", .FirstCluster = 101, .Size = 1}, deShort},
      {"past the last cluster", {.Name83 = "PAST    BIN", .FirstCluster = 102, .Size = 1}, deInvalid},
      {"cluster 1", {.Name83 = "ONE     BIN", .FirstCluster = 1, .Size = 1}, deInvalid},
      {"size without cluster", {.Name83 = "LOST    BIN", .Size = 1}, deInvalid},
      {"attributes above 63", {.Name83 = "ODD     BIN", .Attributes = 0x40}, deInvalid},
      {"dot entry", {.Name83 = ".          ", .Attributes = 0x10, .FirstCluster = 5}, deInvalid},
      {"forbidden character", {.Name83 = "A*B     TXT"}, deInvalid},
      {"control character", {.Name83 = "A\x01" "B     TXT"}, deInvalid},
      {"escaped first byte", {.Name83 = "\x05" "ABC    TXT"}, deShort},
      {"long-name part", {.Name83 = "AB         ", .Attributes = 0x0F, .FirstCluster = 0, .Size = 99}, deLongName},
      {"end of directory", {.Name83 = std::string("\0ABCDEFGHIJ", 11)}, deEnd},
  };
  for (const Case& c : cases) {
    const TFatDirEntry e = ParseDirEntry(ByteView(RawEntry(c.spec))).value();
    EXPECT_EQ(ClassifyDirEntry(e, 100), c.kind) << c.what;
  }
}

TEST(FatDirEntry, ShortNameTexts) {
  auto name = [](const char* s) {
    std::array<uint8_t, 11> n{};
    std::copy(s, s + 11, n.begin());
    return n;
  };
  // Trailing spaces are dropped, and the dot appears only when the extension is not blank. A
  // stored 0x05 first byte reads as 0xE5.
  EXPECT_EQ(ShortNameText(name("README  TXT")), "README.TXT");
  EXPECT_EQ(ShortNameText(name("NOEXT      ")), "NOEXT");
  EXPECT_EQ(ShortNameText(name("\x05" "BC     TXT")), "\xE5" "BC.TXT");
  const auto stored = name("LONGNA~1TXT");
  // The engine's checksum of the 11 stored bytes must agree with the writer's.
  EXPECT_EQ(ShortNameChecksum(stored), FatImageWriter::Checksum({stored.begin(), stored.end()}));
}

// The long-name entries and the short entry of one file as a writer lays them out.
struct Group {
  // Long-name entries in the order they lie on disk, which is ahead of the short entry.
  std::vector<TLongNameEntry> parts;
  TFatDirEntry entry;
};

// File writes the long-name entries and then the short entry, starting at NextOffset. Every
// 32-byte slot from there up to the short entry is parsed as one part.
Group MakeGroup(const std::u16string& longName, bool deleted, const std::string& name83 = "LONGNA~1TXT") {
  FatImageWriter image({.FatBits = 16});
  FatImageWriter::Dir root = image.Root();
  const uint64_t start = root.NextOffset();
  const uint64_t shortAt = root.File(longName, {.Name83 = name83, .FirstCluster = 3, .Size = 1, .Deleted = deleted});
  Group g;
  for (uint64_t at = start; at < shortAt; at += 32) {
    g.parts.push_back(ParseLongNameEntry(ByteView(image.Bytes().data() + at, 32)).value());
  }
  g.entry = ParseDirEntry(ByteView(image.Bytes().data() + shortAt, 32)).value();
  return g;
}

TEST(FatLongName, AssemblesLiveAndDeletedGroups) {
  // 29 characters at 13 per part need 3 parts.
  const std::u16string name = u"Quarterly report 2026 \u00e9t\u00e9.doc";  // three parts
  for (bool deleted : {false, true}) {
    const Group g = MakeGroup(name, deleted);
    ASSERT_EQ(g.parts.size(), 3u);
    // A deleted group must assemble to the same name as a live one.
    EXPECT_EQ(AssembleLongName(g.parts, g.entry), name) << deleted;
  }
  // Exactly 13 characters fill one part.
  const Group exact = MakeGroup(u"exactly13char", false);  // no terminator, no filler
  EXPECT_EQ(AssembleLongName(exact.parts, exact.entry), u"exactly13char");
}

TEST(FatLongName, BrokenGroupsGiveNothing) {
  // 19 characters make 2 parts; swapping their Order numbers puts them out of sequence.
  Group order = MakeGroup(u"a name of two parts", false);
  std::swap(order.parts[0].Order, order.parts[1].Order);
  EXPECT_FALSE(AssembleLongName(order.parts, order.entry));

  Group checksum = MakeGroup(u"a name of two parts", false);
  // Changing one name byte changes the short name's checksum, so no part matches it.
  checksum.entry.Name[3] ^= 1;
  EXPECT_FALSE(AssembleLongName(checksum.parts, checksum.entry));

  // 255 characters need 20 parts, since 20 × 13 = 260.
  Group tooLong = MakeGroup(std::u16string(255, u'x'), false);
  ASSERT_EQ(tooLong.parts.size(), 20u);
  EXPECT_TRUE(AssembleLongName(tooLong.parts, tooLong.entry));
  // A copy of the front part placed ahead makes 21 parts, one more than 255 characters need.
  tooLong.parts.insert(tooLong.parts.begin(), tooLong.parts.front());
  EXPECT_FALSE(AssembleLongName(tooLong.parts, tooLong.entry));
}

TEST(FatLongName, DropsStalePartsOfAnOlderName) {
  Group g = MakeGroup(u"new name.txt", true);
  TLongNameEntry stale = g.parts.front();
  // A stale part with a different checksum, left ahead of the group, must be dropped while the
  // matching parts still give the new name.
  stale.Checksum ^= 0x5A;
  stale.Chars.fill(u'z');
  g.parts.insert(g.parts.begin(), stale);
  EXPECT_EQ(AssembleLongName(g.parts, g.entry), u"new name.txt");
}

}  // namespace
}  // namespace kw
