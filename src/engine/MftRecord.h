// One MFT record read as bytes: the update-sequence fix-up, the walk over its attributes, the
// values the engine reads (names, times, sizes) and the data runs. Pure functions over byte
// buffers; every field is read through a ByteView, and a field that leaves its structure counts
// as absent.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ByteView.h"
#include "engine/NtfsLayout.h"

namespace kw {

// One run of clusters of a non-resident attribute, in VCN order.
struct TRun {
  int64_t VCN = 0;      // first virtual cluster of the run within the attribute
  int64_t LCN = 0;      // first logical cluster on the volume; SparseLcn for a sparse run
  uint64_t Length = 0;  // clusters in the run
  bool operator==(const TRun&) const = default;
};
inline constexpr int64_t SparseLcn = -1;
using TRunList = std::vector<TRun>;

// Checks the "FILE" signature and undoes the update-sequence fix-up in place: the last word of
// every 512-byte stride must equal the sequence number and gets its saved value back. A count
// of 0 leaves the record as it is. False for a record that fails.
bool ApplyFixups(std::span<uint8_t> record);

// One attribute of a record. The walk hands out only attributes whose header, name and value
// (resident) or mapping pairs (non-resident) lie inside them, so the readers below need no
// further checks.
class TAttribute {
 public:
  TAttribute() = default;
  explicit TAttribute(ByteView bytes) : bytes_(bytes) {}

  // The whole attribute when its fields lie inside it; nothing otherwise.
  static std::optional<TAttribute> Check(ByteView bytes);

  ByteView Bytes() const { return bytes_; }
  uint32_t Type() const { return bytes_.u32at(ntfs::attr::Type).value_or(0); }
  uint16_t Id() const { return bytes_.u16at(ntfs::attr::Id).value_or(0); }
  uint16_t Flags() const { return bytes_.u16at(ntfs::attr::Flags).value_or(0); }
  bool NonResident() const { return bytes_.u8at(ntfs::attr::NonResident).value_or(0) != 0; }
  // The UTF-16 name; empty for an unnamed attribute.
  std::u16string Name() const;
  bool Unnamed() const { return bytes_.u8at(ntfs::attr::NameLength).value_or(0) == 0; }
  // Resident: the value. Non-resident: the mapping pairs up to the attribute's end.
  ByteView Value() const;
  // Resident: the value length. Non-resident: the stream's data size.
  uint64_t StreamSize() const;
  // Non-resident only; 0 otherwise.
  int64_t StartVcn() const;
  uint64_t AllocatedSize() const;
  uint8_t CompressionUnit() const;
  // Non-resident, flagged compressed, with a unit of 2..256 clusters. (Sparse streams may carry
  // a unit exponent too; they are not compressed.)
  bool IsCompressed() const;

 private:
  ByteView bytes_;
};

// Walks the attributes of a fixed-up record in order. The walk ends at the end marker, at a
// length below 16 and at a header or length that leaves the record; an attribute whose inner
// fields leave it is passed over.
class TAttrCursor {
 public:
  explicit TAttrCursor(ByteView record);
  std::optional<TAttribute> Next();
  // Offset of the attribute Next returned last, inside the record.
  size_t Offset() const { return current_; }

 private:
  ByteView record_;
  size_t next_ = 0;
  size_t current_ = 0;
};

// The first attribute of the record with that type and id (AnyType / AnyId match every one).
inline constexpr uint32_t AnyType = 0xFFFFFFFF;
inline constexpr int32_t AnyId = -1;
std::optional<TAttribute> FindAttr(ByteView record, uint32_t type, int32_t id);

// The data runs of a non-resident attribute. Decoding stops, keeping the runs so far, at a
// length or offset field wider than 8 bytes or leaving the attribute. A present offset field of
// 0 leaves the LCN where it is. Allocated runs are clipped to the volume's clusterCount; a run
// wholly outside it is dropped, so its VCNs map to nothing.
TRunList ParseRuns(const TAttribute& attr, uint64_t clusterCount);

struct TFileNameValue {
  uint64_t Parent = 0;  // record number of the parent folder
  uint8_t Namespace = 0;
  std::u16string Name;
};
std::optional<TFileNameValue> ParseFileName(ByteView value);

struct TStdInfoValue {
  uint64_t CreationTime = 0;  // FILETIME, UTC
  uint64_t LastWriteTime = 0;
  uint32_t Attributes = 0;
};
std::optional<TStdInfoValue> ParseStdInfo(ByteView value);

// Slots of the attribute types a parsed record keeps.
enum TAttrSlot : uint8_t { slotData, slotFileName, slotStdInfo, slotAttrList, slotBitmap, slotLoggedStream };
inline constexpr size_t AttrSlotCount = 6;
// The slot of an attribute type; nothing for types that are not kept.
std::optional<TAttrSlot> SlotOfType(uint32_t type);

// One parsed MFT record: the DATA_NTFS_FILE record of an NTFS entry. A listed file keeps only
// the facts below once scanned (DropRecord); its record is read again, by its number, when its
// data are wanted.
struct TNtfsFileInfo {
  // The fixed-up record and the offsets into it of the kept attributes, per slot, in record
  // order.
  struct TRecordBody {
    std::array<std::vector<uint32_t>, AttrSlotCount> Attrs;
    std::vector<uint8_t> Bytes;
  };
  // 24 bytes: every listed NTFS entry keeps one.
  std::unique_ptr<TRecordBody> Body;  // nil once dropped
  uint64_t Parent = 0;
  uint32_t RecordNo = 0;
  uint8_t CompressionUnit = 0;  // exponent of the unnamed $DATA; 0 resident or uncompressed
  bool Placed : 1 = false;      // read from where record RecordNo of $MFT lies: it can be read again
  bool Compressed : 1 = false;
  bool Encrypted : 1 = false;
  bool Deleted : 1 = false;
  bool Directory : 1 = false;

  bool HasRecord() const { return Body != nullptr; }
  // The record's bytes; empty once dropped.
  ByteView RecordBytes() const { return Body ? ByteView(Body->Bytes) : ByteView(); }
  // The offsets of the slot's attributes; none once dropped.
  const std::vector<uint32_t>& AttrOffsets(TAttrSlot slot) const;
  TAttribute Attr(TAttrSlot slot, size_t index) const;
  // Frees the record's bytes and attribute offsets.
  void DropRecord() { Body.reset(); }
};

// Options of ParseRecordBytes and TMftParser::ParseRecord.
inline constexpr uint32_t ParseOnlyDeletedBase = 1;

// Builds the info of a fixed-up record. Nothing when flags hold ParseOnlyDeletedBase and the
// record is in use or an extension record, or when its first attribute lies outside it.
std::unique_ptr<TNtfsFileInfo> ParseRecordBytes(std::vector<uint8_t> record, uint32_t flags);

}  // namespace kw
