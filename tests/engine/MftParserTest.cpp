// The MFT parser over hand-made volume images: boot-sector checks, where records lie, and
// attributes reached through attribute lists.
#include "engine/MftParser.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/UndeleteErr.h"
#include "support/MappedImage.h"
#include "support/NtfsImageBuilder.h"
#include "support/TempDir.h"

namespace kw {
namespace {

using test::ListEntrySpec;
using test::MftRecordBuilder;
using test::NtfsImageBuilder;
using test::RunSpec;

// The drive letter MappedImage puts the image behind, which GetDevicePath turns into the disk the
// parser reads.
constexpr char kLetter = test::kNtfsImageLetter;

// A hand-made image behind drive N:, with a parser over it.
class ParsedImage {
 public:
  // Writes the image to a temporary file, maps it to the drive letter and opens it as a disk. The
  // error is cleared just before the parser is built, so a test's TakeEngineError sees only what
  // construction reported. Members are destroyed in reverse order: the parser, the disk, the
  // mapping, then the directory holding the file.
  explicit ParsedImage(const std::vector<uint8_t>& image) {
    const std::string path = dir_.Path("volume.img");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
    mapped_ = std::make_unique<test::MappedImage>(kLetter, path);
    disk_ = std::make_unique<TDiskBuffer>(GetDevicePath(kLetter));
    TakeEngineError();
    parser_ = std::make_unique<TMftParser>(*disk_);
  }
  bool Mapped() const { return mapped_->Mapped(); }
  TMftParser& Parser() { return *parser_; }
  // Parses record n with no flags; the valid flag is dropped, and a null result means the record
  // gave nothing.
  std::unique_ptr<TNtfsFileInfo> Record(uint64_t n) {
    bool valid = false;
    return parser_->ParseRecord(0, valid, parser_->RecordOffset(n));
  }

 private:
  test::TempDir dir_;
  std::unique_ptr<test::MappedImage> mapped_;
  std::unique_ptr<TDiskBuffer> disk_;
  std::unique_ptr<TMftParser> parser_;
};

// When mapping fails, the test fails with kNotMapped rather than being skipped, and FAIL returns
// from it.
#define SKIP_UNLESS_MAPPED(image) \
  if (!(image).Mapped()) FAIL() << test::kNotMapped

// Pads the boot sector with zeros to the image size, 64 * 4096 = 262144 bytes by default.
std::vector<uint8_t> WithBoot(std::vector<uint8_t> boot, size_t size = 64 * 4096) {
  boot.resize(size);
  return boot;
}

TEST(MftParserBoot, ChecksTheGeometryBeforeUse) {
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    uint32_t recordSize;  // 0: refused
    uint32_t clusterSize;
  };
  auto boot = [](uint32_t bps, uint8_t spc, uint64_t sectors, uint64_t mft, uint32_t cpr) {
    return WithBoot(NtfsImageBuilder::BootSector(bps, spc, sectors, mft, cpr));
  };
  // Same geometry as a good volume, with only the eight bytes at offset 3 changed, so the name
  // alone refuses it.
  auto exfat = boot(512, 8, 512, 4, 0xF6);
  std::copy_n("EXFAT   ", 8, exfat.begin() + 3);
  // 0xF6 gives 1024-byte records and 1 gives one 4096-byte cluster. A cluster byte of 0xF4 is an
  // exponent giving 2 MiB, while 0xF3 (4 MiB) and 0xF9 (128-byte records) are refused. $MFT at
  // cluster 256 is refused because 2048 sectors of 512 bytes make 1 MiB, exactly 256 clusters of
  // 4096.
  std::vector<Case> cases = {
      {"0xF6 gives 1024-byte records", boot(512, 8, 2048, 4, 0xF6), 1024, 4096},
      {"one cluster of 8 x 512 per record", boot(512, 8, 2048, 4, 1), 4096, 4096},
      {"4096-byte sectors", boot(4096, 1, 256, 4, 1), 4096, 4096},
      {"64 KiB clusters", boot(512, 128, 2048, 2, 0xF6), 1024, 65536},
      {"2 MiB clusters stored as an exponent", boot(512, 0xF4, 16384, 1, 0xF6), 1024, 2u << 20},
      {"exFAT", exfat, 0, 0},
      {"zeroed", std::vector<uint8_t>(64 * 4096), 0, 0},
      {"bytes per sector not a power of two", boot(600, 8, 2048, 4, 0xF6), 0, 0},
      {"bytes per sector above 4096", boot(8192, 1, 2048, 4, 0xF6), 0, 0},
      {"no sectors per cluster", boot(512, 0, 2048, 4, 0xF6), 0, 0},
      {"4 MiB clusters", boot(512, 0xF3, 16384, 1, 0xF6), 0, 0},
      {"128-byte records", boot(512, 8, 2048, 4, 0xF9), 0, 0},
      {"record of three clusters", boot(512, 8, 2048, 4, 3), 0, 0},
      {"$MFT past the volume", boot(512, 8, 2048, 256, 0xF6), 0, 0},
      {"image shorter than a sector", std::vector<uint8_t>(300), 0, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto& c = cases[i];
    // Byte 0x30 is the low byte of the boot sector's $MFT cluster, enough for these small numbers.
    // For 2 MiB clusters at cluster 1 the record lands at 2 MiB, past the 256 KiB image, which is
    // grown to hold it.
    if (c.recordSize != 0) {  // a readable record 0 where the boot sector puts $MFT
      const size_t at = c.image[0x30] * size_t{c.clusterSize};
      const auto record = MftRecordBuilder(c.recordSize).Build();
      c.image.resize(std::max(c.image.size(), at + record.size()));
      std::copy(record.begin(), record.end(), c.image.begin() + static_cast<ptrdiff_t>(at));
    }
    ParsedImage image(c.image);
    SKIP_UNLESS_MAPPED(image);
    EXPECT_EQ(image.Parser().IsValid(), c.recordSize != 0) << c.name;
    EXPECT_EQ(image.Parser().RecordSize(), c.recordSize) << c.name;
    EXPECT_EQ(image.Parser().ClusterSize(), c.clusterSize) << c.name;
    EXPECT_EQ(TakeEngineError(), c.recordSize != 0 ? ERR_NO_ERROR : ERR_COULD_NOT_READ_DISK) << c.name;
  }
}

// The boot sector is sound, but the image holds zeros where record 0 of $MFT should be, so the
// parser is refused with the same error as a bad boot sector.
TEST(MftParserBoot, AVolumeWithoutARecordZeroIsNotValid) {
  ParsedImage image(WithBoot(NtfsImageBuilder::BootSector(512, 8, 2048, 4, 0xF6)));
  SKIP_UNLESS_MAPPED(image);
  EXPECT_FALSE(image.Parser().IsValid());
  EXPECT_EQ(TakeEngineError(), ERR_COULD_NOT_READ_DISK);
}

TEST(MftParser, PlacesRecordsThroughTheRunsOfMft) {
  NtfsImageBuilder volume(4096, 512, 1024, 64);
  // $MFT in two extents: records 0-7 at cluster 4, records 8-15 at cluster 300, and a list-held
  // third extent that the base record names: records 16-23 at cluster 400.
  const RunSpec first[] = {{2, 4}, {2, 300}};
  const RunSpec third[] = {{2, 400}};
  // The list names standard info and the first data piece in record 0, and the data piece starting
  // at $MFT cluster 4 in record 1.
  const ListEntrySpec list[] = {{0x10, 0, 0}, {0x80, 0, 1}, {0x80, 1, 0, u"", 4}};
  volume.SetRecord(0, MftRecordBuilder()
                          .StdInfo(1, 1, 6)
                          .NonResidentData(first, 24 * 1024)
                          .Resident(0x20, test::EncodeAttributeList(list))
                          .Build());
  // The base reference carries sequence 1 in its top 16 bits and record 0 in the low 48.
  volume.SetRecord(1, MftRecordBuilder().BaseRecord(0x0001000000000000ull).RecordNumber(1)
                          .NonResident(0x80, third, 0, u"", 4)
                          .Build());
  ParsedImage image(volume.Build());
  SKIP_UNLESS_MAPPED(image);
  TMftParser& parser = image.Parser();
  EXPECT_EQ(parser.MftSize(), 24 * 1024);
  // Runs are given as ($MFT cluster, volume cluster, length). Each is two clusters, eight
  // 1024-byte records, so there are 24 records in all, matching MftSize.
  EXPECT_EQ(parser.MftRuns(), (TRunList{{0, 4, 2}, {2, 300, 2}, {4, 400, 2}}));
  EXPECT_EQ(parser.RecordOffset(0), 4 * 4096);
  // Record 9 is the second record of the extent at cluster 300: 300 * 4096 + 1 * 1024.
  EXPECT_EQ(parser.RecordOffset(9), 300 * 4096 + 1024);
  EXPECT_EQ(parser.RecordOffset(17), 400 * 4096 + 1024);
  // Beyond the runs: as if $MFT went on from its first cluster.
  EXPECT_EQ(parser.RecordOffset(30), 4 * 4096 + 30 * 1024);
  // A record number so large its offset cannot be formed gives -1.
  EXPECT_EQ(parser.RecordOffset(uint64_t{1} << 60), -1);
  // And back: a record read from an offset is numbered by its place, so it can be read again.
  for (const uint64_t n : {0, 7, 8, 9, 17, 23, 30}) EXPECT_EQ(parser.RecordAt(parser.RecordOffset(n)), n) << n;
  // Offsets halfway into a record, or before the first extent, name no record.
  for (const int64_t offset : {int64_t{-1}, int64_t{4 * 4096 + 512}, int64_t{4 * 4096 - 1024}, int64_t{300 * 4096 + 512}})
    EXPECT_EQ(parser.RecordAt(offset), std::nullopt) << offset;
}

// A deleted file whose name and data lie in two extension records, named by its list.
NtfsImageBuilder ListedFile(bool listInClusters, uint64_t secondExtensionBase = 20) {
  NtfsImageBuilder volume(4096, 512, 1024, 64);
  // Record 20 is a deleted base. Its list puts standard info in 20 itself, the name and the first
  // data piece in 21, and the data piece from cluster 3 plus the Extra stream in 22. The data runs
  // at a and b and the list at listLcn don't overlap.
  const uint64_t a = volume.FirstDataCluster(), b = a + 10, listLcn = a + 20;
  const ListEntrySpec entries[] = {
      {0x10, 20, 0}, {0x30, 21, 0}, {0x80, 21, 1, u"", 0}, {0x80, 22, 0, u"", 3}, {0x80, 22, 1, u"Extra", 0}};
  const auto list = test::EncodeAttributeList(entries);
  MftRecordBuilder base;
  base.Flags(0).RecordNumber(20).StdInfo(10, 20, 0x20);
  if (listInClusters) {
    const RunSpec listRuns[] = {{1, static_cast<int64_t>(listLcn)}};
    // In clusters, the list's stated size is its encoded length, and its bytes are written at
    // listLcn.
    base.NonResident(0x20, listRuns, list.size());
    volume.WriteClusters(listLcn, list);
  } else {
    base.Resident(0x20, list);
  }
  const RunSpec firstRuns[] = {{3, static_cast<int64_t>(a)}};
  const RunSpec secondRuns[] = {{2, static_cast<int64_t>(b)}};
  const uint8_t extra[] = {'x', 'y'};
  volume.SetRecord(20, base.Build());
  volume.SetRecord(21, MftRecordBuilder().Flags(0).BaseRecord(20).RecordNumber(21)
                           .FileName(5, u"listed.bin")
                           .NonResident(0x80, firstRuns, 5 * 4096 - 100)
                           .Build());
  // secondExtensionBase lets a caller give record 22 another base, so it no longer belongs to
  // record 20.
  volume.SetRecord(22, MftRecordBuilder().Flags(0).BaseRecord(secondExtensionBase).RecordNumber(22)
                           .NonResident(0x80, secondRuns, 0, u"", 3)
                           .ResidentData(extra, u"Extra")
                           .Build());
  return volume;
}

TEST(MftParser, ReadsAttributesThroughAnAttributeList) {
  for (bool inClusters : {false, true}) {
    SCOPED_TRACE(inClusters ? "list in clusters" : "list in the record");
    NtfsImageBuilder volume = ListedFile(inClusters);
    ParsedImage image(volume.Build());
    SKIP_UNLESS_MAPPED(image);
    auto info = image.Record(20);
    ASSERT_TRUE(info);
    TMftParser& parser = image.Parser();
    EXPECT_EQ(parser.GetFileName(*info), "listed.bin");
    // Parent comes from the name's folder reference, 5; LastWriteTime is the second time passed to
    // StdInfo.
    EXPECT_EQ(info->Parent, 5u);
    // The size is the one on the first data piece, 5 * 4096 - 100 = 20380. The runs of both
    // extensions join into one list, the second starting at cluster 3.
    EXPECT_EQ(parser.GetDataSize(*info), 5 * 4096 - 100);
    const uint64_t a = volume.FirstDataCluster();
    EXPECT_EQ(parser.GetDataRuns(*info),
              (TRunList{{0, static_cast<int64_t>(a), 3}, {3, static_cast<int64_t>(a + 10), 2}}));
    TFileInfo entry;
    EXPECT_TRUE(parser.GetStdInfo(*info, entry));
    EXPECT_EQ(entry.LastWriteTime, 20u);
    const auto streams = parser.GetStreams(*info);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1].Name, "Extra");
    EXPECT_EQ(streams[1].Size, 2);
  }
}

// A list in clusters is read up to TMftParser::MaxAttributeList bytes, whatever size it
// states, and never through a sparse run.
TEST(MftParser, ANonResidentListStopsAtItsCapAndAtASparseRun) {
  struct Case {
    const char* what;
    size_t fillerBytes;  // entries of another type between the name's and the data's
    bool sparseFirst;    // the list's first run is sparse
    int64_t dataSize;    // what the data entry gives: 0 when it is not reached
  };
  const Case cases[] = {
      {"data entry near the start", 0, false, 5000},
      {"data entry just inside the cap", TMftParser::MaxAttributeList - 3 * 32, false, 5000},
      {"data entry past the cap", TMftParser::MaxAttributeList, false, 0},
      {"a sparse list", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NtfsImageBuilder volume(4096, 4400, 1024, 64);
    const uint64_t listLcn = volume.FirstDataCluster();
    const ListEntrySpec head[] = {{0x10, 20, 0}, {0x30, 21, 0}};
    const ListEntrySpec filler[] = {{0x40, 21, 9}};
    const ListEntrySpec data[] = {{0x80, 21, 1}};
    std::vector<uint8_t> list = test::EncodeAttributeList(head);
    const std::vector<uint8_t> one = test::EncodeAttributeList(filler);
    // Filler entries are added whole, so fillerBytes is rounded down to a multiple of one entry's
    // size.
    for (size_t i = 0; i < c.fillerBytes / one.size(); ++i) list.insert(list.end(), one.begin(), one.end());
    const std::vector<uint8_t> tail = test::EncodeAttributeList(data);
    list.insert(list.end(), tail.begin(), tail.end());
    // Clusters the list needs, rounded up: a 4097-byte list takes 2.
    const int64_t clusters = static_cast<int64_t>((list.size() + 4095) / 4096);
    const RunSpec listRuns[] = {{uint64_t(clusters), static_cast<int64_t>(listLcn)}};
    // A cluster of -1 marks a sparse run; this list starts with one such cluster before the same
    // clusters as listRuns.
    const RunSpec sparseRuns[] = {{1, -1}, {uint64_t(clusters), static_cast<int64_t>(listLcn)}};
    MftRecordBuilder base;
    base.Flags(0).RecordNumber(20).StdInfo(10, 20, 0x20);
    if (c.sparseFirst) base.NonResident(0x20, sparseRuns, list.size());
    else base.NonResident(0x20, listRuns, list.size());
    volume.WriteClusters(listLcn, list);
    // The data lies one cluster past the list's last cluster.
    const RunSpec dataRuns[] = {{2, static_cast<int64_t>(listLcn + clusters + 1)}};
    volume.SetRecord(20, base.Build());
    volume.SetRecord(21, MftRecordBuilder().Flags(0).BaseRecord(20).RecordNumber(21)
                             .FileName(5, u"listed.bin")
                             .NonResident(0x80, dataRuns, 5000)
                             .Build());
    ParsedImage image(volume.Build());
    SKIP_UNLESS_MAPPED(image);
    auto info = image.Record(20);
    ASSERT_TRUE(info);
    // Past the cap the data entry is never read, so the size is 0 while the name near the start
    // still comes back. A sparse first run stops the list altogether, so even the name is lost.
    EXPECT_EQ(image.Parser().GetDataSize(*info), c.dataSize);
    EXPECT_EQ(image.Parser().GetFileName(*info), c.sparseFirst ? "" : "listed.bin");
  }
}

TEST(MftParser, PassesOverExtensionRecordsNowOwnedByAnotherFile) {
  // Record 22 now names base 33, so its data piece and Extra stream are passed over, leaving one
  // run and one stream.
  ParsedImage image(ListedFile(false, 33).Build());
  SKIP_UNLESS_MAPPED(image);
  auto info = image.Record(20);
  ASSERT_TRUE(info);
  EXPECT_EQ(image.Parser().GetDataRuns(*info).size(), 1u);
  EXPECT_EQ(image.Parser().GetStreams(*info).size(), 1u);
}

TEST(MftParser, NamesStreamsAndSizes) {
  NtfsImageBuilder volume;
  const RunSpec runs[] = {{2, static_cast<int64_t>(volume.FirstDataCluster())}, {3, -1}};
  const uint8_t small[] = {1, 2, 3};
  // The name is given only in namespace 2. The unnamed data has compression unit 4 and flags
  // 0x0001; alt is a resident three-byte stream, and ALT is a non-resident stream of the same name
  // in other case.
  volume.SetRecord(30, MftRecordBuilder()
                           .Flags(0)
                           .StdInfo(1, 2, 0x4820)
                           .FileName(12, u"REPORT~1.DOC", 2)
                           .NonResident(0x80, runs, 20000, u"", 0, 4, 0x0001)
                           .ResidentData(small, u"alt")
                           .NonResident(0x80, runs, 7, u"ALT")
                           .Build());
  ParsedImage image(volume.Build());
  SKIP_UNLESS_MAPPED(image);
  auto info = image.Record(30);
  ASSERT_TRUE(info);
  TMftParser& parser = image.Parser();
  EXPECT_EQ(parser.GetFileName(*info), "");  // an 8.3 name alone gives none...
  EXPECT_EQ(info->Parent, 12u);              // ...but still the folder
  EXPECT_EQ(parser.GetDataSize(*info), 20000);
  EXPECT_EQ(info->CompressionUnit, 4u);
  TFileInfo entry;
  ASSERT_TRUE(parser.GetStdInfo(*info, entry));
  EXPECT_TRUE(info->Compressed);
  EXPECT_TRUE(info->Encrypted);
  const auto streams = parser.GetStreams(*info);
  ASSERT_EQ(streams.size(), 2u);  // "ALT" is the same stream as "alt"
  EXPECT_EQ(streams[0].Name, "");
  EXPECT_EQ(streams[1].Name, "alt");
  EXPECT_EQ(streams[1].Size, 3);
  TRunList streamRuns;
  // Stream lookup ignores case: Alt finds the resident alt stream, which has no runs to return.
  const auto alt = parser.GetStreamAttr(*info, "Alt", streamRuns);
  ASSERT_TRUE(alt);
  EXPECT_FALSE(TAttribute(ByteView(*alt)).NonResident());
  EXPECT_TRUE(streamRuns.empty());
  EXPECT_FALSE(parser.GetStreamAttr(*info, "missing", streamRuns));
}

TEST(MftParser, SparseOnlyStreamsAreNotCompressed) {
  NtfsImageBuilder volume;
  const RunSpec runs[] = {{1, static_cast<int64_t>(volume.FirstDataCluster())}, {15, -1}};
  // Flags 0x8000 without the 0x0001 used above, given a compression unit of 4, yet the parsed unit
  // comes back 0.
  volume.SetRecord(31, MftRecordBuilder().Flags(0).NonResident(0x80, runs, 65536, u"", 0, 4, 0x8000).Build());
  ParsedImage image(volume.Build());
  SKIP_UNLESS_MAPPED(image);
  auto info = image.Record(31);
  ASSERT_TRUE(info);
  EXPECT_EQ(image.Parser().GetDataSize(*info), 65536);
  EXPECT_EQ(info->CompressionUnit, 0u);
}

TEST(MftParser, RefusesRecordsThatCannotBeRead) {
  NtfsImageBuilder volume;
  auto bad = MftRecordBuilder().Flags(0).Build();
  // Byte 1022 lies in the last two bytes of the record's second 512-byte sector.
  bad[1022] ^= 0x55;  // the fix-up no longer matches
  volume.SetRecord(40, bad);
  volume.SetRecord(41, MftRecordBuilder().Flags(MftRecordBuilder::InUse).Build());
  volume.SetRecord(42, MftRecordBuilder().Flags(0).BaseRecord(40).Build());
  ParsedImage image(volume.Build());
  SKIP_UNLESS_MAPPED(image);
  TMftParser& parser = image.Parser();
  bool valid = true;
  // With ParseOnlyDeletedBase, the broken record clears valid. The record in use and the extension
  // of another record read fine, so valid stays true, but neither gives a result.
  EXPECT_FALSE(parser.ParseRecord(ParseOnlyDeletedBase, valid, parser.RecordOffset(40)));
  EXPECT_FALSE(valid);
  EXPECT_FALSE(parser.ParseRecord(ParseOnlyDeletedBase, valid, parser.RecordOffset(41)));
  EXPECT_TRUE(valid);
  EXPECT_FALSE(parser.ParseRecord(ParseOnlyDeletedBase, valid, parser.RecordOffset(42)));
  EXPECT_TRUE(valid);
  // An offset past the image can't be read and clears valid; ReadRecord of -1 gives an empty
  // buffer.
  EXPECT_FALSE(parser.ParseRecord(0, valid, 512 * 4096));  // past the image
  EXPECT_FALSE(valid);
  EXPECT_TRUE(parser.ReadRecord(-1).empty());
}

}  // namespace
}  // namespace kw
