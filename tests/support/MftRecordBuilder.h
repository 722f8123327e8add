// Builds MFT records byte by byte for tests, for what the volume tools never write: bad
// fix-ups, attributes that leave the record, odd runs, 8.3-only names, the encrypted bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kw::test {

// A run as the builder writes it: Lcn -1 makes a sparse run.
struct RunSpec {
  uint64_t Length = 0;
  int64_t Lcn = -1;
};

// The mapping pairs of runs (each offset relative to the previous run's LCN), ended by a 0.
std::vector<uint8_t> EncodeRuns(std::span<const RunSpec> runs);

struct ListEntrySpec {
  ListEntrySpec(uint32_t type, uint64_t record, uint16_t attrId, std::u16string name = u"", uint64_t startVcn = 0)
      : Type(type), Record(record), AttrId(attrId), Name(std::move(name)), StartVcn(startVcn) {}
  uint32_t Type = 0;
  uint64_t Record = 0;  // record holding the attribute
  uint16_t AttrId = 0;
  std::u16string Name;
  uint64_t StartVcn = 0;
};
// The value of an $ATTRIBUTE_LIST holding these entries.
std::vector<uint8_t> EncodeAttributeList(std::span<const ListEntrySpec> entries);

class MftRecordBuilder {
 public:
  static constexpr uint16_t InUse = 1, IsDirectory = 2;

  explicit MftRecordBuilder(size_t recordSize = 1024) : recordSize_(recordSize) {}

  MftRecordBuilder& Flags(uint16_t flags);
  MftRecordBuilder& BaseRecord(uint64_t reference);
  MftRecordBuilder& RecordNumber(uint32_t number);
  MftRecordBuilder& StdInfo(uint64_t created, uint64_t written, uint32_t attributes);
  MftRecordBuilder& FileName(uint64_t parent, const std::u16string& name, uint8_t nameSpace = 1);
  // A resident attribute of any type with the given value.
  MftRecordBuilder& Resident(uint32_t type, std::span<const uint8_t> value, const std::u16string& name = u"");
  MftRecordBuilder& ResidentData(std::span<const uint8_t> value, const std::u16string& name = u"");
  // A non-resident attribute: its runs, the stream's data size, the first VCN of this extent,
  // the compression-unit exponent and the attribute flags.
  MftRecordBuilder& NonResident(uint32_t type, std::span<const RunSpec> runs, uint64_t dataSize,
                                const std::u16string& name = u"", int64_t startVcn = 0, uint8_t compressionUnit = 0,
                                uint16_t attrFlags = 0);
  // The same with the mapping pairs given as bytes.
  MftRecordBuilder& NonResidentPairs(uint32_t type, std::span<const uint8_t> pairs, uint64_t dataSize,
                                     const std::u16string& name = u"", int64_t startVcn = 0,
                                     uint8_t compressionUnit = 0, uint16_t attrFlags = 0);
  MftRecordBuilder& NonResidentData(std::span<const RunSpec> runs, uint64_t dataSize, const std::u16string& name = u"");
  // Any attribute bytes, as they stand (length field included), for malformed cases.
  MftRecordBuilder& Raw(std::vector<uint8_t> attribute);
  // Ids are given in order from 0; the next attribute gets this one.
  MftRecordBuilder& NextId(uint16_t id);

  // The record with its end marker, protected by the update-sequence fix-up with this number.
  std::vector<uint8_t> Build(uint16_t usn = 0x0101) const;

 private:
  MftRecordBuilder& Add(std::vector<uint8_t> attribute);

  size_t recordSize_;
  uint16_t flags_ = InUse;
  uint64_t base_ = 0;
  uint32_t number_ = 0;
  uint16_t nextId_ = 0;
  std::vector<std::vector<uint8_t>> attributes_;
};

// Little-endian stores for test buffers.
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void Put64(std::vector<uint8_t>& bytes, size_t at, uint64_t value);

}  // namespace kw::test
