/*
 * Lays out NTFS attribute and MFT record bytes for tests. Free helpers encode mapping pairs and
 * attribute-list values. Each attribute method builds a common header, fills its type-specific
 * part and hands it to Add, which pads it, stamps its length and the next id, and queues it. Build
 * then lays the queued attributes after the update-sequence array, closes them with an end marker,
 * and applies the fix-up last.
 */
#include "support/MftRecordBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace kw::test {

// Stores the least significant byte first through at(), so a write past the buffer throws
// std::out_of_range instead of growing it. Put32 and Put64 do the same with 4 and 8 bytes.
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  for (size_t i = 0; i < 2; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> 8 * i);
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> 8 * i);
}
void Put64(std::vector<uint8_t>& bytes, size_t at, uint64_t value) {
  for (size_t i = 0; i < 8; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> 8 * i);
}

namespace {

size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

// Bytes needed to hold value as a signed (or unsigned) little-endian number.
unsigned WidthOf(int64_t value, bool isSigned) {
  // Tries widths 1 to 7 and returns the first whose range holds the value, else 8. Signed, -10
  // fits in 1 byte (-128..127) but 200 needs 2; unsigned, 200 fits in 1 byte (0..255).
  for (unsigned width = 1; width < 8; ++width) {
    const int64_t low = isSigned ? -(int64_t{1} << (8 * width - 1)) : 0;
    const int64_t high = isSigned ? (int64_t{1} << (8 * width - 1)) - 1 : (int64_t{1} << 8 * width) - 1;
    if (value >= low && value <= high) return width;
  }
  return 8;
}

void AppendLe(std::vector<uint8_t>& out, uint64_t value, unsigned width) {
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> 8 * i));
}

// A common attribute header with the name placed right after the type-specific header.
std::vector<uint8_t> Header(uint32_t type, bool nonResident, size_t headerSize, const std::u16string& name) {
  // Sized for the header and the UTF-16 name. The length at 0x04 and the id at 0x0E stay zero here
  // for Add to fill. The name offset is 0 when there is no name.
  std::vector<uint8_t> a(headerSize + 2 * name.size());
  Put32(a, 0x00, type);
  a[0x08] = nonResident ? 1 : 0;
  a[0x09] = static_cast<uint8_t>(name.size());
  Put16(a, 0x0A, static_cast<uint16_t>(name.empty() ? 0 : headerSize));
  for (size_t i = 0; i < name.size(); ++i) Put16(a, headerSize + 2 * i, name[i]);
  return a;
}

}  // namespace

std::vector<uint8_t> EncodeRuns(std::span<const RunSpec> runs) {
  std::vector<uint8_t> out;
  int64_t previous = 0;
  for (const auto& run : runs) {
    const unsigned lengthWidth = WidthOf(static_cast<int64_t>(run.Length), false);
    unsigned offsetWidth = 0;
    int64_t delta = 0;
    // A sparse run writes no offset bytes and leaves previous unchanged, so the next allocated
    // run's delta is still taken from the last real LCN.
    if (run.Lcn != -1) {
      delta = run.Lcn - previous;
      offsetWidth = WidthOf(delta, true);
      previous = run.Lcn;
    }
    // Offset width goes in the high nibble and length width in the low. Runs {16 at LCN 100} then
    // {8 at LCN 90} give 11 10 64, then 11 08 F6 for the delta -10, then the closing 0.
    out.push_back(static_cast<uint8_t>(offsetWidth << 4 | lengthWidth));
    AppendLe(out, run.Length, lengthWidth);
    AppendLe(out, static_cast<uint64_t>(delta), offsetWidth);
  }
  out.push_back(0);
  return out;
}

std::vector<uint8_t> EncodeAttributeList(std::span<const ListEntrySpec> entries) {
  std::vector<uint8_t> out;
  for (const auto& e : entries) {
    // Each entry is 0x1A fixed bytes plus the name, padded to 8, with the name always at 0x1A: a
    // 3-character name gives 0x20.
    const size_t length = Align8(0x1A + 2 * e.Name.size());
    std::vector<uint8_t> entry(length);
    Put32(entry, 0x00, e.Type);
    Put16(entry, 0x04, static_cast<uint16_t>(length));
    entry[0x06] = static_cast<uint8_t>(e.Name.size());
    entry[0x07] = 0x1A;
    Put64(entry, 0x08, e.StartVcn);
    Put64(entry, 0x10, e.Record);
    Put16(entry, 0x18, e.AttrId);
    for (size_t i = 0; i < e.Name.size(); ++i) Put16(entry, 0x1A + 2 * i, e.Name[i]);
    out.insert(out.end(), entry.begin(), entry.end());
  }
  return out;
}

MftRecordBuilder& MftRecordBuilder::Flags(uint16_t flags) {
  flags_ = flags;
  return *this;
}
MftRecordBuilder& MftRecordBuilder::BaseRecord(uint64_t reference) {
  base_ = reference;
  return *this;
}
MftRecordBuilder& MftRecordBuilder::RecordNumber(uint32_t number) {
  number_ = number;
  return *this;
}
MftRecordBuilder& MftRecordBuilder::NextId(uint16_t id) {
  nextId_ = id;
  return *this;
}

MftRecordBuilder& MftRecordBuilder::Add(std::vector<uint8_t> attribute) {
  // The attribute must already reach past 0x0F or the stores below throw; every attribute built in
  // this file starts with a header of at least 0x18 bytes.
  attribute.resize(Align8(attribute.size()));
  Put32(attribute, 0x04, static_cast<uint32_t>(attribute.size()));
  Put16(attribute, 0x0E, nextId_++);
  attributes_.push_back(std::move(attribute));
  return *this;
}

// Queued as given, with no padding, length or id written, but an id is still used up so later
// attributes get the same ids as if this one had gone through Add.
MftRecordBuilder& MftRecordBuilder::Raw(std::vector<uint8_t> attribute) {
  attributes_.push_back(std::move(attribute));
  ++nextId_;
  return *this;
}

MftRecordBuilder& MftRecordBuilder::Resident(uint32_t type, std::span<const uint8_t> value,
                                             const std::u16string& name) {
  auto a = Header(type, false, 0x18, name);
  // The value starts on an 8-byte boundary after the name: a one-character name ends the header at
  // 0x1A, so the value goes at 0x20.
  const size_t valueAt = Align8(a.size());
  a.resize(valueAt + value.size());
  Put32(a, 0x10, static_cast<uint32_t>(value.size()));
  Put16(a, 0x14, static_cast<uint16_t>(valueAt));
  std::copy(value.begin(), value.end(), a.begin() + static_cast<ptrdiff_t>(valueAt));
  return Add(std::move(a));
}

MftRecordBuilder& MftRecordBuilder::StdInfo(uint64_t created, uint64_t written, uint32_t attributes) {
  std::vector<uint8_t> value(0x48);
  Put64(value, 0x00, created);
  Put64(value, 0x08, written);
  // The written time fills all three timestamps after the creation time.
  Put64(value, 0x10, written);
  Put64(value, 0x18, written);
  Put32(value, 0x20, attributes);
  return Resident(0x10, value);
}

MftRecordBuilder& MftRecordBuilder::FileName(uint64_t parent, const std::u16string& name, uint8_t nameSpace) {
  // Only the parent reference, name length, namespace and name are set; the rest of the 0x42-byte
  // fixed part stays zero.
  std::vector<uint8_t> value(0x42 + 2 * name.size());
  Put64(value, 0x00, parent);
  value[0x40] = static_cast<uint8_t>(name.size());
  value[0x41] = nameSpace;
  for (size_t i = 0; i < name.size(); ++i) Put16(value, 0x42 + 2 * i, name[i]);
  return Resident(0x30, value);
}

MftRecordBuilder& MftRecordBuilder::ResidentData(std::span<const uint8_t> value, const std::u16string& name) {
  return Resident(0x80, value, name);
}

MftRecordBuilder& MftRecordBuilder::NonResident(uint32_t type, std::span<const RunSpec> runs, uint64_t dataSize,
                                                const std::u16string& name, int64_t startVcn,
                                                uint8_t compressionUnit, uint16_t attrFlags) {
  return NonResidentPairs(type, EncodeRuns(runs), dataSize, name, startVcn, compressionUnit, attrFlags);
}

MftRecordBuilder& MftRecordBuilder::NonResidentPairs(uint32_t type, std::span<const uint8_t> pairs,
                                                     uint64_t dataSize, const std::u16string& name,
                                                     int64_t startVcn, uint8_t compressionUnit,
                                                     uint16_t attrFlags) {
  auto a = Header(type, true, 0x40, name);
  const size_t runsAt = Align8(a.size());
  a.resize(runsAt + pairs.size());
  Put16(a, 0x0C, attrFlags);
  Put64(a, 0x10, static_cast<uint64_t>(startVcn));
  Put16(a, 0x20, static_cast<uint16_t>(runsAt));
  a[0x22] = compressionUnit;
  // Allocated size is the data size rounded up to 4096 whatever the cluster size, so 5000 gives
  // 8192. Data size and initialized size both take dataSize.
  Put64(a, 0x28, (dataSize + 4095) & ~uint64_t{4095});
  Put64(a, 0x30, dataSize);
  Put64(a, 0x38, dataSize);
  std::copy(pairs.begin(), pairs.end(), a.begin() + static_cast<ptrdiff_t>(runsAt));
  return Add(std::move(a));
}

MftRecordBuilder& MftRecordBuilder::NonResidentData(std::span<const RunSpec> runs, uint64_t dataSize,
                                                    const std::u16string& name) {
  return NonResident(0x80, runs, dataSize, name);
}

std::vector<uint8_t> MftRecordBuilder::Build(uint16_t usn) const {
  const size_t strides = recordSize_ / 512;
  // There is one update-sequence entry for the usn plus one per 512-byte stride. For 1024 bytes
  // that is 3 entries at 0x30..0x35, so attributes start at 0x38.
  const size_t usaAt = 0x30, firstAttr = Align8(usaAt + 2 * (strides + 1));
  std::vector<uint8_t> r(recordSize_);
  Put32(r, 0x00, 0x454C4946);  // "FILE"
  Put16(r, 0x04, static_cast<uint16_t>(usaAt));
  Put16(r, 0x06, static_cast<uint16_t>(strides + 1));
  Put16(r, 0x10, 1);  // sequence number
  Put16(r, 0x12, 1);  // hard links
  Put16(r, 0x14, static_cast<uint16_t>(firstAttr));
  Put16(r, 0x16, flags_);
  Put32(r, 0x1C, static_cast<uint32_t>(recordSize_));
  Put64(r, 0x20, base_);
  Put16(r, 0x28, nextId_);
  Put32(r, 0x2C, number_);
  size_t at = firstAttr;
  for (const auto& a : attributes_) {
    // Eight bytes must stay free after the attributes for the end marker, which the bytes-in-use
    // field counts. An attribute that doesn't fit throws std::length_error.
    if (at + a.size() + 8 > recordSize_) throw std::length_error("attributes do not fit the record");
    std::copy(a.begin(), a.end(), r.begin() + static_cast<ptrdiff_t>(at));
    at += a.size();
  }
  Put32(r, at, 0xFFFFFFFF);
  Put32(r, 0x18, static_cast<uint32_t>(at + 8));
  Put16(r, usaAt, usn);
  // The fix-up must come last. The final two bytes of each stride, whatever attribute data they
  // hold, move into the array and are replaced by the usn, so a reader that restores them sees the
  // record intact.
  for (size_t i = 1; i <= strides; ++i) {
    const size_t end = i * 512 - 2;
    r[usaAt + 2 * i] = r[end];
    r[usaAt + 2 * i + 1] = r[end + 1];
    Put16(r, end, usn);
  }
  return r;
}

}  // namespace kw::test
