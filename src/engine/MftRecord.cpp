/*
 * Turns raw MFT record bytes into the pieces the engine reads. ApplyFixups restores the words at
 * the end of each stride. TAttrCursor walks the attribute headers, and TAttribute::Check lets
 * through only attributes whose name and value fit inside them, so the TAttribute readers can fall
 * back to 0 without further checks. ParseRecordBytes runs the cursor once and keeps, per slot,
 * each attribute's offset beside the bytes; TNtfsFileInfo::Attr later cuts those back into
 * attributes. ParseRuns decodes mapping pairs into runs clipped to the volume, while ParseFileName
 * and ParseStdInfo read attribute values.
 */
#include "engine/MftRecord.h"

#include <limits>

namespace kw {

namespace {

// A unit past the end reads as 0 and does not shorten the string, so the result always holds
// `units` characters.
std::u16string Utf16At(ByteView bytes, size_t offset, size_t units) {
  std::u16string text(units, u'\0');
  for (size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(bytes.u16at(offset + 2 * i).value_or(0));
  return text;
}

// A little-endian number of `width` bytes (at most 8) starting at `at`.
uint64_t UnsignedField(ByteView bytes, size_t at, unsigned width) {
  uint64_t value = 0;
  // Builds the value from the highest byte down: bytes 34 12 with width 2 give 0x12, then 0x1234.
  for (unsigned i = width; i-- > 0;) value = value << 8 | bytes.u8at(at + i).value_or(0);
  return value;
}

// The same, sign-extended from its top byte.
int64_t SignedField(ByteView bytes, size_t at, unsigned width) {
  const uint64_t value = UnsignedField(bytes, at, width);
  // Width 8 is returned as it is, because shifting by 64 is undefined. Otherwise a set top bit
  // fills the upper bytes: width 1 and 0xFE give -2.
  if (width == 8 || (value >> (8 * width - 1) & 1) == 0) return static_cast<int64_t>(value);
  return static_cast<int64_t>(value | ~uint64_t{0} << 8 * width);
}

}  // namespace

bool ApplyFixups(std::span<uint8_t> bytes) {
  const ByteView record(bytes);
  if (record.u32at(ntfs::record::Signature) != ntfs::record::FileMagic) return false;
  const auto arrayAt = record.u16at(ntfs::record::UsaOffset);
  const auto count = record.u16at(ntfs::record::UsaCount);
  if (!arrayAt || !count) return false;
  // A count of 0 returns before any bounds check and leaves the bytes untouched.
  if (*count == 0) return true;
  constexpr size_t stride = ntfs::record::FixupStride;
  // The array must fit, and the last patched stride must end inside the record: count 3 patches
  // bytes 510-511 and 1022-1023, so it needs at least 1024 bytes.
  if (!record.has(*arrayAt, 2u * *count) || (*count - 1u) * stride > record.size()) return false;
  const uint16_t usn = *record.u16at(*arrayAt);
  // Every word is compared before any write, so a record that fails is left unchanged.
  for (size_t i = 1; i < *count; ++i)
    if (record.u16at(i * stride - 2) != usn) return false;
  for (size_t i = 1; i < *count; ++i) {
    // Array entry i (entry 0 is the sequence number) holds the saved last two bytes of stride i.
    bytes[i * stride - 2] = bytes[*arrayAt + 2 * i];
    bytes[i * stride - 1] = bytes[*arrayAt + 2 * i + 1];
  }
  return true;
}

std::optional<TAttribute> TAttribute::Check(ByteView bytes) {
  namespace a = ntfs::attr;
  // With MinLength met, the fixed header fields below can be dereferenced directly.
  if (bytes.size() < a::MinLength) return std::nullopt;
  const uint8_t nameLength = *bytes.u8at(a::NameLength);
  // NameLength counts UTF-16 units, so the name takes two bytes per unit.
  if (nameLength != 0 && !bytes.has(*bytes.u16at(a::NameOffset), 2u * nameLength)) return std::nullopt;
  if (*bytes.u8at(a::NonResident) != 0) {
    if (bytes.size() < a::NonResidentMin) return std::nullopt;
  } else {
    if (bytes.size() < a::ResidentMin) return std::nullopt;
    if (!bytes.has(*bytes.u16at(a::ValueOffset), *bytes.u32at(a::ValueLength))) return std::nullopt;
  }
  return TAttribute(bytes);
}

std::u16string TAttribute::Name() const {
  const uint8_t units = bytes_.u8at(ntfs::attr::NameLength).value_or(0);
  return Utf16At(bytes_, bytes_.u16at(ntfs::attr::NameOffset).value_or(0), units);
}

ByteView TAttribute::Value() const {
  namespace a = ntfs::attr;
  if (NonResident()) return bytes_.from(bytes_.u16at(a::RunsOffset).value_or(0));
  return bytes_.sub(bytes_.u16at(a::ValueOffset).value_or(0), bytes_.u32at(a::ValueLength).value_or(0))
      .value_or(ByteView());
}

uint64_t TAttribute::StreamSize() const {
  if (NonResident()) return bytes_.u64at(ntfs::attr::DataSize).value_or(0);
  return bytes_.u32at(ntfs::attr::ValueLength).value_or(0);
}

uint64_t TAttribute::AllocatedSize() const {
  return NonResident() ? bytes_.u64at(ntfs::attr::AllocatedSize).value_or(0) : 0;
}

int64_t TAttribute::StartVcn() const {
  return NonResident() ? static_cast<int64_t>(bytes_.u64at(ntfs::attr::StartVcn).value_or(0)) : 0;
}

uint8_t TAttribute::CompressionUnit() const {
  return NonResident() ? bytes_.u8at(ntfs::attr::CompressionUnit).value_or(0) : 0;
}

bool TAttribute::IsCompressed() const {
  const uint8_t unit = CompressionUnit();
  // An exponent of 1..8 gives a unit of 2 to 256 clusters; any other value counts as not
  // compressed.
  return NonResident() && (Flags() & ntfs::attr::IsCompressed) != 0 && unit >= 1 && unit <= 8;
}

TAttrCursor::TAttrCursor(ByteView record)
    : record_(record), next_(record.u16at(ntfs::record::FirstAttr).value_or(record.size())) {}

std::optional<TAttribute> TAttrCursor::Next() {
  for (;;) {
    const auto type = record_.u32at(next_ + ntfs::attr::Type);
    const auto length = record_.u32at(next_ + ntfs::attr::Length);
    // Lengths below MinLength end the walk, which also guarantees that next_ grows on every pass,
    // so the loop cannot spin.
    if (!type || *type == ntfs::attr::EndMarker || !length || *length < ntfs::attr::MinLength) return std::nullopt;
    const auto bytes = record_.sub(next_, *length);
    if (!bytes) return std::nullopt;
    current_ = next_;
    next_ += *length;
    // next_ has already moved, so an attribute that fails Check is passed over and the walk goes
    // on.
    if (auto attr = TAttribute::Check(*bytes)) return attr;
  }
}

std::optional<TAttribute> FindAttr(ByteView record, uint32_t type, int32_t id) {
  TAttrCursor cursor(record);
  while (auto attr = cursor.Next())
    if ((type == AnyType || attr->Type() == type) && (id == AnyId || attr->Id() == id)) return attr;
  return std::nullopt;
}

TRunList ParseRuns(const TAttribute& attr, uint64_t clusterCount) {
  TRunList runs;
  // A negative starting VCN yields no runs.
  if (!attr.NonResident() || attr.StartVcn() < 0) return runs;
  const ByteView pairs = attr.Value();
  // Each offset field is relative to the previous run's LCN, so lcn accumulates across pairs.
  int64_t vcn = attr.StartVcn(), lcn = 0;
  size_t at = 0;
  while (at < pairs.size() && pairs.data()[at] != 0) {
    // The header's low nibble gives the length width and the high nibble the offset width. For
    // example, 21 18 34 56 gives length 0x18 and an LCN delta of 0x5634.
    const unsigned lengthWidth = pairs.data()[at] & 0x0F, offsetWidth = pairs.data()[at] >> 4;
    if (lengthWidth == 0 || lengthWidth > 8 || offsetWidth > 8 || !pairs.has(at + 1, lengthWidth + offsetWidth)) break;
    const uint64_t length = UnsignedField(pairs, at + 1, lengthWidth);
    // Stops before vcn + length could overflow int64.
    if (length > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - vcn)) break;
    TRun run{vcn, SparseLcn, length};
    vcn += static_cast<int64_t>(length);
    // An offset width of 0 marks a sparse run: it keeps SparseLcn, and lcn stays where it was.
    if (offsetWidth != 0) {
      if (__builtin_add_overflow(lcn, SignedField(pairs, at + 1 + lengthWidth, offsetWidth), &lcn)) break;
      run.LCN = lcn;
    }
    at += 1 + lengthWidth + offsetWidth;
    if (run.LCN != SparseLcn) {
      // A skipped run has already advanced vcn, so later runs keep their true VCNs. Clipping
      // example: with clusterCount 1000, LCN 990 and length 20, the length becomes 10.
      if (run.LCN < 0 || static_cast<uint64_t>(run.LCN) >= clusterCount) continue;
      run.Length = std::min(run.Length, clusterCount - static_cast<uint64_t>(run.LCN));
    }
    if (run.Length != 0) runs.push_back(run);
  }
  return runs;
}

std::optional<TFileNameValue> ParseFileName(ByteView value) {
  namespace f = ntfs::filename;
  const auto units = value.u8at(f::NameLength);
  if (!units || !value.has(f::Name, 2u * *units)) return std::nullopt;
  // Only the bits RecordNumberMask selects of the parent reference are kept.
  return TFileNameValue{*value.u64at(f::ParentRef) & ntfs::RecordNumberMask, *value.u8at(f::Namespace),
                        Utf16At(value, f::Name, *units)};
}

std::optional<TStdInfoValue> ParseStdInfo(ByteView value) {
  namespace s = ntfs::stdinfo;
  if (value.size() < s::MinSize) return std::nullopt;
  return TStdInfoValue{*value.u64at(s::CreationTime), *value.u64at(s::LastWriteTime), *value.u32at(s::FileAttributes)};
}

std::optional<TAttrSlot> SlotOfType(uint32_t type) {
  namespace a = ntfs::attr;
  switch (type) {
    case a::Data: return slotData;
    case a::FileName: return slotFileName;
    case a::StandardInformation: return slotStdInfo;
    case a::AttributeList: return slotAttrList;
    case a::Bitmap: return slotBitmap;
    case a::LoggedUtilityStream: return slotLoggedStream;
    default: return std::nullopt;
  }
}

const std::vector<uint32_t>& TNtfsFileInfo::AttrOffsets(TAttrSlot slot) const {
  // The static empty vector lets a dropped info still return a reference.
  static const std::vector<uint32_t> none;
  return Body ? Body->Attrs[slot] : none;
}

TAttribute TNtfsFileInfo::Attr(TAttrSlot slot, size_t index) const {
  const ByteView record = RecordBytes();
  // at() throws std::out_of_range for an index beyond the slot.
  const uint32_t at = AttrOffsets(slot).at(index);
  return TAttribute(record.sub(at, record.u32at(at + ntfs::attr::Length).value_or(0)).value_or(ByteView()));
}

std::unique_ptr<TNtfsFileInfo> ParseRecordBytes(std::vector<uint8_t> bytes, uint32_t flags) {
  namespace r = ntfs::record;
  const ByteView record(bytes);
  const auto recordFlags = record.u16at(r::Flags);
  const auto base = record.u64at(r::BaseRecord);
  const auto firstAttr = record.u16at(r::FirstAttr);
  if (!recordFlags || !base || !firstAttr) return nullptr;
  const bool inUse = (*recordFlags & r::InUse) != 0;
  // Under ParseOnlyDeletedBase, both in-use records and extension records (base reference not 0)
  // are refused.
  if ((flags & ParseOnlyDeletedBase) != 0 && (inUse || *base != 0)) return nullptr;
  if (*firstAttr >= record.size()) return nullptr;

  auto info = std::make_unique<TNtfsFileInfo>();
  info->Body = std::make_unique<TNtfsFileInfo::TRecordBody>();
  info->Deleted = !inUse;
  info->Directory = (*recordFlags & r::IsDirectory) != 0;
  // RecordNo is read only when the update-sequence array starts at HeaderSize or later; otherwise
  // it stays 0.
  if (record.u16at(r::UsaOffset).value_or(0) >= r::HeaderSize) info->RecordNo = *record.u32at(r::RecordNumber);
  TAttrCursor cursor(record);
  while (auto attr = cursor.Next())
    if (const auto slot = SlotOfType(attr->Type())) info->Body->Attrs[*slot].push_back(static_cast<uint32_t>(cursor.Offset()));
  info->Body->Bytes = std::move(bytes);
  return info;
}

}  // namespace kw
