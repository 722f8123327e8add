/*
 * Tests the MFT record parsers on records built by MftRecordBuilder. Fix-ups come first, because
 * Record() applies them before any attribute is read. The later tests cover the attribute cursor
 * and FindAttr, the mapping-pair decoder ParseRuns, the file-name and standard-information value
 * parsers, and ParseRecordBytes with its deleted-base filter. Every test builds record bytes, may
 * damage one field with Put16, Put32 or a byte write, then asserts what the parser accepts, skips
 * or stops at.
 */
#include "engine/MftRecord.h"

#include <gtest/gtest.h>

#include "support/MftRecordBuilder.h"

namespace kw {
namespace {

using test::MftRecordBuilder;
using test::Put16;
using test::Put32;
using test::RunSpec;

// Five bytes of resident data, enough to give a $DATA attribute a known value length of 5.
const uint8_t kHello[] = {'h', 'e', 'l', 'l', 'o'};

TEST(MftFixups, RestoresTheProtectedWordsOfEvery512Bytes) {
  // Both sizes are whole multiples of 512: 1024 bytes gives two strides and 4096 bytes gives
  // eight.
  for (size_t size : {1024u, 4096u}) {
    SCOPED_TRACE(size);
    // Build(0x0A0B) sets the sequence number, so the end of every stride must read 0x0B at the
    // even offset until the fix-ups are applied.
    auto record = MftRecordBuilder(size).ResidentData(kHello).Build(0x0A0B);
    // The copy keeps the fix-up array as built, because ApplyFixups writes over the stride ends
    // that the loop below compares.
    auto protectedCopy = record;
    // The data the fix-up protects: the last words of each stride, kept in the array.
    for (size_t end = 510; end < size; end += 512) ASSERT_EQ(record[end], 0x0B);
    // After this call, the last two bytes of stride i must equal array entry i, at 0x30 + 2*i;
    // entry 0 is the sequence number itself.
    ASSERT_TRUE(ApplyFixups(record));
    for (size_t i = 1; i <= size / 512; ++i) {
      EXPECT_EQ(record[i * 512 - 2], protectedCopy[0x30 + 2 * i]);
      EXPECT_EQ(record[i * 512 - 1], protectedCopy[0x30 + 2 * i + 1]);
    }
  }
}

// Each case patches a copy of one good record and states whether ApplyFixups accepts it.
TEST(MftFixups, AcceptsOrRefusesRecords) {
  const auto good = MftRecordBuilder().ResidentData(kHello).Build();
  struct Case {
    const char* name;
    void (*patch)(std::vector<uint8_t>&);
    bool accepted;
  } cases[] = {
      {"count 0 leaves the record as it is", [](auto& r) { Put16(r, 0x06, 0); }, true},
      {"count 1: the sequence number alone", [](auto& r) { Put16(r, 0x06, 1); }, true},
      {"no FILE signature", [](auto& r) { r[0] = 'B'; }, false},
      {"a stride end differs from the sequence number", [](auto& r) { r[1022] ^= 0xFF; }, false},
      {"array outside the record", [](auto& r) { Put16(r, 0x04, 1020); }, false},
      {"more strides than the record holds", [](auto& r) { Put16(r, 0x06, 4); }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy per case keeps one patch from leaking into the next case.
    auto record = good;
    c.patch(record);
    const auto before = record;
    EXPECT_EQ(ApplyFixups(record), c.accepted) << c.name;
    // Only the count-0 case also checks that the bytes are untouched, since nothing is restored
    // when there are no array entries.
    if (std::string(c.name).starts_with("count 0")) {
      EXPECT_EQ(record, before) << c.name;
    }
  }
  // An empty span has no signature or header to read, so it is refused.
  EXPECT_FALSE(ApplyFixups(std::span<uint8_t>()));
}

// A fixed-up record from the builder.
std::vector<uint8_t> Record(const MftRecordBuilder& builder) {
  auto record = builder.Build();
  EXPECT_TRUE(ApplyFixups(record));
  return record;
}

// Collects attribute types in walk order until Next() yields nothing, so a stop in the walk shows
// up as a shorter list.
std::vector<uint32_t> TypesOf(const std::vector<uint8_t>& record) {
  std::vector<uint32_t> types;
  TAttrCursor cursor{ByteView(record)};
  while (auto attr = cursor.Next()) types.push_back(attr->Type());
  return types;
}

// A bad value or name field skips only that attribute. A header length under 16 bytes, or one that
// leaves the record, ends the walk.
TEST(MftAttributes, WalkStopsAtHeadersThatLeaveTheRecordAndSkipsBadFields) {
  std::vector<uint8_t> badValue(0x20);
  Put32(badValue, 0x00, 0x80);
  Put32(badValue, 0x04, 0x20);
  Put32(badValue, 0x10, 0x100);  // value length past the attribute
  Put16(badValue, 0x14, 0x18);
  std::vector<uint8_t> badName = badValue;
  Put32(badName, 0x10, 4);
  badName[0x09] = 40;  // name of 40 units at 0x18: past the attribute
  Put16(badName, 0x0A, 0x18);
  std::vector<uint8_t> shortHeader(0x10);
  Put32(shortHeader, 0x00, 0x30);
  Put32(shortHeader, 0x04, 8);  // below the 16 bytes of a header

  // Both bad 0x80 attributes are dropped, yet the walk goes on to the resident $DATA. That is why
  // the list ends with a single 0x80.
  EXPECT_EQ(TypesOf(Record(MftRecordBuilder().StdInfo(1, 2, 0x20).Raw(badValue).Raw(badName).ResidentData(kHello))),
            (std::vector<uint32_t>{0x10, 0x80}));
  // The 8-byte header ends the walk at once, so the $DATA after it is never reached.
  EXPECT_EQ(TypesOf(Record(MftRecordBuilder().StdInfo(1, 2, 0x20).Raw(shortHeader).ResidentData(kHello))),
            (std::vector<uint32_t>{0x10}));

  auto record = Record(MftRecordBuilder().StdInfo(1, 2, 0x20).ResidentData(kHello));
  // Offset 0x14 holds the first attribute's offset, so adding the 0x60 bytes of the first
  // attribute gives the start of $DATA.
  const uint16_t second = static_cast<uint16_t>(record[0x14] + 0x60);  // $STANDARD_INFORMATION is 0x60 long
  Put32(record, second + 4, 0x10000);  // the $DATA length reaches past the record
  EXPECT_EQ(TypesOf(record), (std::vector<uint32_t>{0x10}));
  Put16(record, 0x14, 0xFFF0);  // the first attribute outside the record
  EXPECT_TRUE(TypesOf(record).empty());
}

// FindAttr matches on type and id, and AnyType or AnyId lets either one match anything.
TEST(MftAttributes, ReadsNamesValuesAndSizes) {
  const RunSpec runs[] = {{8, 100}};
  const auto record = Record(MftRecordBuilder()
                                 .ResidentData(kHello, u"Zone.Identifier")
                                 .NonResident(0x80, runs, 30000, u"", 0, 4, 0x0001));
  // With AnyId, the first 0x80 in the record is returned, which here is the named resident stream.
  const auto named = FindAttr(ByteView(record), 0x80, AnyId);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->Name(), u"Zone.Identifier");
  EXPECT_EQ(named->StreamSize(), 5u);
  EXPECT_EQ(named->Value().size(), 5u);
  // Id 1 picks out the non-resident attribute whatever its type.
  const auto unnamed = FindAttr(ByteView(record), AnyType, 1);
  ASSERT_TRUE(unnamed);
  EXPECT_TRUE(unnamed->Unnamed());
  // StreamSize comes from the declared size of 30000 bytes, not from the 8 clusters of the run.
  EXPECT_EQ(unnamed->StreamSize(), 30000u);
  EXPECT_EQ(unnamed->CompressionUnit(), 4);
  EXPECT_FALSE(FindAttr(ByteView(record), 0x30, AnyId));
}

// clusterCount bounds the volume for clipping; UINT64_MAX leaves the runs unbounded.
TRunList RunsOf(std::vector<uint8_t> pairs, uint64_t clusterCount = UINT64_MAX, int64_t startVcn = 0) {
  const auto record = Record(MftRecordBuilder().NonResidentPairs(0x80, pairs, 1, u"", startVcn));
  return ParseRuns(*FindAttr(ByteView(record), 0x80, AnyId), clusterCount);
}

// Each pair starts with a header byte: the low nibble gives the width of the length field and the
// high nibble the width of a signed LCN delta. In the first case, 0x21 gives 16 clusters at LCN
// 256. Then 0x01 has no offset field, so 16 clusters are sparse. Then 0x11 adds 0xF0 (-16) to 256,
// giving 4 clusters at 240. The 0x00 byte ends the list.
TEST(MftRuns, DecodesMappingPairs) {
  struct Case {
    const char* name;
    std::vector<uint8_t> pairs;
    TRunList runs;
    uint64_t clusters = UINT64_MAX;
  } cases[] = {
      {"16 clusters at 256, then sparse, then 16 back",
       {0x21, 0x10, 0x00, 0x01, 0x01, 0x10, 0x11, 0x04, 0xF0, 0x00},
       {{0, 256, 16}, {16, SparseLcn, 16}, {32, 240, 4}}},
      {"a present offset of 0 keeps the LCN", {0x11, 0x02, 0x20, 0x11, 0x03, 0x00, 0x00}, {{0, 32, 2}, {2, 32, 3}}},
      {"a length field wider than 8 stops", {0x11, 0x02, 0x20, 0x19, 0x01}, {{0, 32, 2}}},
      {"an offset field wider than 8 stops", {0x11, 0x02, 0x20, 0x91, 0x01}, {{0, 32, 2}}},
      {"a header without length stops", {0x11, 0x02, 0x20, 0x10, 0x05, 0x11, 0x01, 0x01}, {{0, 32, 2}}},
      {"fields leaving the attribute stop", {0x11, 0x02, 0x20, 0x88}, {{0, 32, 2}}},
      {"runs are clipped to the volume", {0x11, 0x08, 0x5C, 0x11, 0x04, 0x10, 0x11, 0x02, 0x80}, {{0, 92, 8}},
       100},
      {"an LCN below 0 maps nothing", {0x11, 0x02, 0x02, 0x11, 0x02, 0xF0, 0x11, 0x01, 0x20}, {{0, 2, 2}, {4, 18, 1}}},
  };
  // Worked case for clipping with 100 clusters: 8 clusters at 92 fill clusters 92..99. The delta
  // +16 puts the next run at 108, wholly outside the volume, and -128 then gives -20. Neither run
  // is kept. In the LCN-below-0 case, the dropped run still advances the VCN, so the run at LCN 18
  // starts at VCN 4.
  for (const auto& c : cases) EXPECT_EQ(RunsOf(c.pairs, c.clusters), c.runs) << c.name;
  // A start VCN of 40 shifts the first run's VCN to 40; the LCN still starts from 0 and becomes
  // 32.
  EXPECT_EQ(RunsOf({0x11, 0x02, 0x20, 0x00}, UINT64_MAX, 40), (TRunList{{40, 32, 2}}));
}

TEST(MftValues, FileNameAndStandardInformation) {
  const auto record = Record(MftRecordBuilder().StdInfo(111, 222, 0x4820).FileName(0x0003000000000027ull, u"Report.doc"));
  const auto name = ParseFileName(FindAttr(ByteView(record), 0x30, AnyId)->Value());
  ASSERT_TRUE(name);
  // The parent reference 0x0003000000000027 comes back as 0x27: the top 16 bits are dropped.
  EXPECT_EQ(name->Parent, 0x27u);
  EXPECT_EQ(name->Name, u"Report.doc");
  EXPECT_EQ(name->Namespace, 1);
  const auto std = ParseStdInfo(FindAttr(ByteView(record), 0x10, AnyId)->Value());
  ASSERT_TRUE(std);
  EXPECT_EQ(std->CreationTime, 111u);
  EXPECT_EQ(std->LastWriteTime, 222u);
  EXPECT_EQ(std->Attributes, 0x4820u);

  std::vector<uint8_t> shortName(0x44);
  // The name's length byte at 0x40 asks for 5 UTF-16 units (10 bytes), but only 2 bytes follow the
  // name start, so parsing fails rather than reading past the value.
  shortName[0x40] = 5;  // 10 bytes of name, 2 present
  EXPECT_FALSE(ParseFileName(ByteView(shortName)));
  // A value of 0x23 bytes is too short for ParseStdInfo, which returns nothing.
  EXPECT_FALSE(ParseStdInfo(ByteView(std::vector<uint8_t>(0x23))));
}

TEST(MftParse, KeepsAttributesBySlotAndHonoursTheDeletedBaseFilter) {
  const RunSpec runs[] = {{1, 50}};
  // IsDirectory without InUse makes a deleted folder that ParseOnlyDeletedBase accepts.
  auto builder = MftRecordBuilder()
                     .Flags(MftRecordBuilder::IsDirectory)
                     .RecordNumber(42)
                     .StdInfo(1, 2, 0x10)
                     .FileName(5, u"old")
                     .Resident(0x90, kHello)  // $INDEX_ROOT: not kept
                     .NonResident(0xB0, runs, 8)
                     .ResidentData(kHello);
  const auto info = ParseRecordBytes(Record(builder), ParseOnlyDeletedBase);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->Deleted);
  EXPECT_TRUE(info->Directory);
  EXPECT_EQ(info->RecordNo, 42u);
  // Offsets are kept per slot, one entry for each attribute of that kind.
  EXPECT_EQ(info->AttrOffsets(slotStdInfo).size(), 1u);
  EXPECT_EQ(info->AttrOffsets(slotFileName).size(), 1u);
  EXPECT_EQ(info->AttrOffsets(slotBitmap).size(), 1u);
  ASSERT_EQ(info->AttrOffsets(slotData).size(), 1u);
  EXPECT_EQ(info->Attr(slotData, 0).StreamSize(), 5u);

  // The filter refuses a record in use and also one that names a base record, that is, an
  // extension record.
  EXPECT_FALSE(ParseRecordBytes(Record(MftRecordBuilder().Flags(MftRecordBuilder::InUse)), ParseOnlyDeletedBase));
  EXPECT_FALSE(ParseRecordBytes(Record(MftRecordBuilder().Flags(0).BaseRecord(7)), ParseOnlyDeletedBase));
  // With filter 0 the in-use record parses.
  EXPECT_TRUE(ParseRecordBytes(Record(MftRecordBuilder().Flags(MftRecordBuilder::InUse)), 0));
  auto outside = Record(MftRecordBuilder().Flags(0));
  // A first-attribute offset of 1024 points at the end of the record, so no attribute can be read
  // and the record is refused.
  Put16(outside, 0x14, 1024);
  EXPECT_FALSE(ParseRecordBytes(outside, 0));
}

}  // namespace
}  // namespace kw
