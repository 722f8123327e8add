/*
 * Reads an NTFS volume's master file table: the boot sector's geometry, the record of $MFT itself
 * (or its copy in $MFTMirr) and its data runs, then single records by number or disk offset, with
 * fixups applied. Construction runs Init, and every later read depends on the cluster size, record
 * size and mft_runs_ that it fills. Attribute lookups go through a TNtfsAttrLookupContext.
 * FirstAttr resets the context and may read the record again from disk, NextAttr continues from
 * the context's position, and DoneLookup frees its buffers. When a record has an attribute list,
 * NextAttr walks the list's entries and reads each attribute from the record that entry names. The
 * getters for name, size, standard information and streams each run one such lookup and end it.
 */
#include "engine/MftParser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/TextUtils.h"
#include "engine/UndeleteErr.h"

namespace kw {

namespace {

// 2 << 20 bytes, which is 2 MiB; ReadBootSector rejects any larger cluster, which keeps the
// cluster size within the 32-bit cluster_size_.
constexpr uint32_t kMaxClusterSize = 2u << 20;

bool IsPowerOfTwoIn(uint64_t value, uint64_t low, uint64_t high) {
  return value >= low && value <= high && (value & (value - 1)) == 0;
}

// Sectors per cluster: 1..128 as stored; larger clusters store a negative exponent (0xF4 = 2^12).
uint32_t SectorsPerCluster(uint8_t stored) {
  // A stored 0 comes back as 0, and 0x81..0xE0 give a shift of 32 or more, which also returns 0;
  // ReadBootSector rejects both.
  if (stored <= 0x80) return stored;
  const unsigned shift = 256u - stored;
  return shift < 32 ? 1u << shift : 0;
}

// Bytes per record from the 32-bit field: a positive value counts clusters, a negative low byte
// -n means 2^n bytes.
uint64_t RecordBytes(uint32_t value, uint64_t clusterSize) {
  // A value with bit 7 clear counts clusters, so 1 with 4096-byte clusters gives 4096. Otherwise
  // the low byte 0xF6 reads as -10 and gives 1 << 10 = 1024. The caller's 256..65536 power-of-two
  // check rejects any other result.
  if ((value & 0x80) == 0) return clusterSize * value;
  const int8_t exponent = static_cast<int8_t>(value & 0xFF);
  return uint64_t{1} << ((-exponent) & 31);
}

// The record's own number, when its header holds one.
std::optional<uint64_t> OwnRecordNumber(ByteView record) {
  // An update sequence array offset below HeaderSize, or an unreadable one read as 0, means the
  // header is too short to hold the record number, so none is returned.
  if (record.u16at(ntfs::record::UsaOffset).value_or(0) < ntfs::record::HeaderSize) return std::nullopt;
  return record.u32at(ntfs::record::RecordNumber);
}

}  // namespace

TMftParser::TMftParser(TDiskBuffer& disk) : disk_(disk) { Init(); }

TMftParser::~TMftParser() { Clear(); }

void TMftParser::Clear() { mft_runs_.clear(); }

bool TMftParser::ReadBootSector() {
  namespace b = ntfs::boot;
  // A short read or a missing OEM text rejects the volume before any geometry field is read.
  std::vector<uint8_t> sector(b::ReadSize);
  if (disk_.ReadAt(0, sector.data(), b::ReadSize) < b::ReadSize) return false;
  const ByteView boot(sector);
  if (std::memcmp(sector.data() + b::OemId, b::OemText, 8) != 0) return false;
  const uint32_t bytesPerSector = *boot.u16at(b::BytesPerSector);
  const uint32_t sectorsPerCluster = SectorsPerCluster(*boot.u8at(b::SectorsPerCluster));
  if (!IsPowerOfTwoIn(bytesPerSector, 256, 4096) || sectorsPerCluster == 0) return false;
  const uint64_t clusterSize = uint64_t{bytesPerSector} * sectorsPerCluster;
  const uint64_t recordSize = RecordBytes(*boot.u32at(b::ClustersPerRecord), clusterSize);
  if (clusterSize > kMaxClusterSize || !IsPowerOfTwoIn(recordSize, 256, 65536)) return false;
  // Example: 1,000,000 sectors at 8 sectors per cluster give 125,000 clusters. The MFT cluster
  // must lie below that count, and the count times the cluster size must fit in int64, so that the
  // byte offsets derived from clusters cannot overflow.
  const uint64_t clusterCount = *boot.u64at(b::TotalSectors) / sectorsPerCluster;
  const uint64_t mftCluster = *boot.u64at(b::MftCluster);
  if (mftCluster >= clusterCount || clusterCount > uint64_t{std::numeric_limits<int64_t>::max()} / clusterSize)
    return false;
  if ((clusterCount - mftCluster) * clusterSize < recordSize) return false;

  const uint64_t mirrCluster = *boot.u64at(b::MftMirrCluster);

  // The members are assigned only after every check has passed, so a rejected boot sector changes
  // none of them.
  boot_.assign(sector.begin(), sector.begin() + b::KeptSize);
  bytes_per_sector_ = bytesPerSector;
  cluster_size_ = static_cast<uint32_t>(clusterSize);
  record_size_ = static_cast<uint32_t>(recordSize);
  cluster_count_ = clusterCount;
  mft_cluster_ = mftCluster;
  // A mirror cluster outside the volume becomes 0, which Init reads as no mirror.
  mft_mirr_cluster_ = mirrCluster < clusterCount ? mirrCluster : 0;
  return true;
}

// valid_ is set only when the boot sector passes and record 0 parses from the MFT or from its
// mirror. On failure the engine error is set and no runs are collected.
void TMftParser::Init() {
  if (!ReadBootSector()) {
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return;
  }
  // Without record 0 nothing says where the records lie: its copy in $MFTMirr stands in for a
  // damaged one, and a volume with neither cannot be scanned.
  bool readable = false;
  // mft_runs_ is still empty here, so RecordAt inside ParseRecord maps this offset through
  // RecordOffset's contiguous fallback, and record 0 comes out Placed with RecordNo 0.
  auto mft = ParseRecord(0, readable, static_cast<int64_t>(mft_cluster_ * cluster_size_));
  if (!mft && mft_mirr_cluster_ != 0) mft = ParseRecord(0, readable, static_cast<int64_t>(mft_mirr_cluster_ * cluster_size_));
  if (!mft) {
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return;
  }
  valid_ = true;
  mft_size_ = GetDataSize(*mft);
  // Each extent found extends MftRuns at once, so extension records of $MFT that lie beyond
  // its first extent are found through the runs already known.
  TNtfsAttrLookupContext context;
  for (auto attr = FirstAttr(*mft, ntfs::attr::Data, context); attr; attr = NextAttr(context)) {
    // Only the unnamed non-resident data attribute holds the runs of $MFT. RecordOffset walks them
    // in the order they are appended here, as consecutive parts of $MFT.
    if (!attr->Unnamed() || !attr->NonResident()) continue;
    const auto runs = ParseRuns(*attr);
    mft_runs_.insert(mft_runs_.end(), runs.begin(), runs.end());
  }
  DoneLookup(context);
}

// Subtracts each run's bytes until it reaches the run that holds the record. Example: with
// 1024-byte records, 4096-byte clusters and a first run {LCN 100, 2 clusters}, record 5 gives rest
// 5120 < 8192, so the offset is 409600 + 5120 = 414720. A sparse run gives -1. Past the last run,
// the record is placed as if $MFT ran contiguously from its first cluster.
int64_t TMftParser::RecordOffset(uint64_t n) const {
  if (record_size_ == 0 || n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / record_size_) return -1;
  uint64_t rest = n * record_size_;
  for (const auto& run : mft_runs_) {
    const uint64_t bytes = run.Length * cluster_size_;
    if (bytes > rest) return run.LCN == SparseLcn ? -1 : static_cast<int64_t>(run.LCN * cluster_size_ + rest);
    rest -= bytes;
  }
  const uint64_t start = mft_cluster_ * cluster_size_;
  const uint64_t offset = n * record_size_;
  if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - start) return -1;
  return static_cast<int64_t>(start + offset);
}

// Does the reverse of RecordOffset. It finds the non-sparse run that contains the offset and adds
// the bytes of $MFT in the runs before it. When no run contains the offset, it counts from the
// MFT's first cluster.
std::optional<uint32_t> TMftParser::RecordAt(int64_t offset) const {
  if (record_size_ == 0 || offset < 0) return std::nullopt;
  uint64_t before = 0;  // the bytes of $MFT in the runs passed
  std::optional<uint64_t> n;
  for (const auto& run : mft_runs_) {
    const uint64_t start = run.LCN * cluster_size_, bytes = run.Length * cluster_size_;
    if (run.LCN != SparseLcn && start <= uint64_t(offset) && uint64_t(offset) - start < bytes) {
      // With the example runs above, offset 414820 gives 5220 / 1024 = 5. RecordOffset(5) is
      // 414720, though, so an offset inside a record yields nothing.
      n = (before + uint64_t(offset) - start) / record_size_;
      break;
    }
    before += bytes;
  }
  const uint64_t mftStart = mft_cluster_ * cluster_size_;
  if (!n && uint64_t(offset) >= mftStart) n = (uint64_t(offset) - mftStart) / record_size_;
  // Only where reading record n again reads this very offset.
  if (!n || *n > UINT32_MAX || RecordOffset(*n) != offset) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

// An empty result means no record. last_read_failed_ is set only by a short disk read, not by a
// zero record size, a negative offset or failed fixups, so callers can tell a disk error from a
// bad record.
std::vector<uint8_t> TMftParser::ReadRecord(int64_t offset) {
  std::vector<uint8_t> record(record_size_, 0);
  last_read_failed_ = false;
  if (record_size_ == 0 || offset < 0) return {};
  if (disk_.ReadAt(offset, record.data(), record_size_) < record_size_) {
    last_read_failed_ = true;
    return {};
  }
  if (!ApplyFixups(record)) return {};
  return record;
}

// valid reports that the bytes were read and their fixups applied, even when ParseRecordBytes then
// returns nothing. Placed and RecordNo are set only when the offset maps back to a record number,
// and Reload needs them to find the record again.
std::unique_ptr<TNtfsFileInfo> TMftParser::ParseRecord(uint32_t flags, bool& valid, int64_t offset) {
  valid = false;
  auto record = ReadRecord(offset);
  if (record.empty()) return nullptr;
  valid = true;
  auto info = ParseRecordBytes(std::move(record), flags);
  if (info) {
    const std::optional<uint32_t> n = RecordAt(offset);
    info->Placed = n.has_value();
    if (n) info->RecordNo = *n;
  }
  return info;
}

TRunList TMftParser::ParseRuns(const TAttribute& attr) const { return kw::ParseRuns(attr, cluster_count_); }

std::optional<TAttribute> TMftParser::FirstAttr(const TNtfsFileInfo& info, uint32_t type,
                                                TNtfsAttrLookupContext& context, int32_t id) {
  // Ends whatever lookup the context held before. A record without bytes is read again and kept in
  // loaded_ for the life of the lookup.
  DoneLookup(context);
  context = TNtfsAttrLookupContext();
  context.info_ = &info;
  if (!info.HasRecord()) {
    context.loaded_ = Reload(info);
    context.info_ = context.loaded_.get();
    if (!context.info_) return std::nullopt;
  }
  context.type_ = type;
  context.id_ = id;
  // A record with an attribute list is searched only through the list's entries.
  context.through_list_ = !context.info_->AttrOffsets(slotAttrList).empty();
  return NextAttr(context);
}

std::unique_ptr<TNtfsFileInfo> TMftParser::Reload(const TNtfsFileInfo& givenInfo) {
  // The record is read again by number. A result whose deleted state differs from the given one is
  // refused.
  if (!givenInfo.Placed) return nullptr;
  bool readable = false;
  auto info = ParseRecord(0, readable, RecordOffset(givenInfo.RecordNo));
  if (!info || info->Deleted != givenInfo.Deleted) return nullptr;
  return info;
}

std::optional<TAttribute> TMftParser::NextAttr(TNtfsAttrLookupContext& context) {
  if (context.info_ == nullptr) return std::nullopt;
  if (context.through_list_) return ListNextAttr(context);
  const auto slot = SlotOfType(context.type_);
  if (!slot) return std::nullopt;
  const auto& offsets = context.info_->AttrOffsets(*slot);
  // index_ carries the position across calls, so each call yields the next attribute of the type
  // whose id matches.
  while (context.index_ < offsets.size()) {
    const TAttribute attr = context.info_->Attr(*slot, context.index_++);
    if (context.id_ == AnyId || attr.Id() == context.id_) return attr;
  }
  return std::nullopt;
}

// Freeing copy_ here means an attribute returned through the list no longer holds valid bytes
// after this call.
void TMftParser::DoneLookup(TNtfsAttrLookupContext& context) {
  context.list_buffer_.clear();
  context.list_buffer_.shrink_to_fit();
  context.list_ = ByteView();
  context.copy_.clear();
}

void TMftParser::LoadList(TNtfsAttrLookupContext& context) {
  // The context is marked loaded first, so a list that fails to read is not tried again within
  // this lookup.
  context.list_loaded_ = true;
  const TAttribute list = context.info_->Attr(slotAttrList, 0);
  if (!list.NonResident()) {
    context.list_ = list.Value();
    return;
  }
  // A non-resident list: its clusters read in order, up to its data size, never sparse.
  const uint64_t size = std::min(list.StreamSize(), MaxAttributeList);
  auto& buffer = context.list_buffer_;
  for (const auto& run : ParseRuns(list)) {
    if (buffer.size() >= size) break;
    // Example: with 4096-byte clusters, a 5000-byte list reads 4096 bytes from the run at VCN 0,
    // then 904 from the run at VCN 1. A sparse run, or one that does not start where the bytes
    // read so far end, stops the read and keeps what was read.
    if (run.LCN == SparseLcn || run.VCN != static_cast<int64_t>(buffer.size() / cluster_size_)) break;
    const uint64_t want = std::min<uint64_t>(run.Length * cluster_size_, size - buffer.size());
    const size_t at = buffer.size();
    buffer.resize(at + want);
    const uint32_t got = disk_.ReadAt(run.LCN * cluster_size_, buffer.data() + at, static_cast<uint32_t>(want));
    // The buffer shrinks to the bytes actually read, so a short read leaves a shorter list rather
    // than trailing zeros.
    buffer.resize(at + got);
    if (got < want) break;
  }
  context.list_ = ByteView(buffer);
}

std::optional<TAttribute> TMftParser::ListNextAttr(TNtfsAttrLookupContext& context) {
  namespace e = ntfs::listentry;
  if (!context.list_loaded_) LoadList(context);
  const ByteView list = context.list_;
  const auto self = OwnRecordNumber(context.info_->RecordBytes());
  while (context.entry_ < list.size()) {
    const size_t at = context.entry_;
    const auto length = list.u16at(at + e::Length);
    // A length that is too small or that runs past the list's end stops the walk, since the next
    // entry's start cannot be known.
    if (!length || *length < e::MinLength || !list.has(at, *length)) break;
    context.entry_ += *length;
    const uint32_t type = *list.u32at(at + e::Type);
    const uint16_t id = *list.u16at(at + e::AttrId);
    if ((context.type_ != AnyType && type != context.type_) || (context.id_ != AnyId && id != context.id_)) continue;
    const uint64_t holder = *list.u64at(at + e::RecordRef) & ntfs::RecordNumberMask;
    const int64_t offset = RecordOffset(holder);
    if (offset <= 0) continue;
    const auto record = ReadRecord(offset);
    if (record.empty()) continue;
    // An extension record reused by another file since must not lend its attributes.
    const uint64_t base = ByteView(record).u64at(ntfs::record::BaseRecord).value_or(0) & ntfs::RecordNumberMask;
    // When the record's own number is unknown, this check is not made.
    if (self && holder != *self && base != *self) continue;
    const auto found = FindAttr(ByteView(record), type, id);
    if (!found) continue;
    // The attribute is copied into copy_, so the returned attribute stays valid only until the
    // next NextAttr or DoneLookup.
    context.copy_.assign(found->Bytes().data(), found->Bytes().data() + found->Bytes().size());
    return TAttribute(ByteView(context.copy_));
  }
  return std::nullopt;
}

// Takes the first non-empty name outside the DOS namespace, with its parent. DOS names supply only
// their parent, and only when no other name is found.
std::string TMftParser::GetFileName(TNtfsFileInfo& info) {
  TNtfsAttrLookupContext context;
  std::string name;
  std::optional<uint64_t> dosParent;
  for (auto attr = FirstAttr(info, ntfs::attr::FileName, context); attr; attr = NextAttr(context)) {
    const auto value = ParseFileName(attr->Value());
    if (!value || value->Name.empty()) continue;
    if (value->Namespace == ntfs::filename::DosNamespace) {
      if (!dosParent) dosParent = value->Parent;
      continue;
    }
    name = WideToAnsi(value->Name);
    info.Parent = value->Parent;
    break;
  }
  DoneLookup(context);
  // A file known by its 8.3 name alone keeps an empty name, but still its folder.
  if (name.empty() && dosParent) info.Parent = *dosParent;
  return name;
}

// The first unnamed data attribute gives the size, clamped to the int64 maximum, and the
// compression unit (0 when not compressed). With no such attribute the result is 0 and
// CompressionUnit keeps its value.
int64_t TMftParser::GetDataSize(TNtfsFileInfo& info) {
  TNtfsAttrLookupContext context;
  int64_t size = 0;
  for (auto attr = FirstAttr(info, ntfs::attr::Data, context); attr; attr = NextAttr(context)) {
    if (!attr->Unnamed()) continue;
    size = static_cast<int64_t>(std::min<uint64_t>(attr->StreamSize(), std::numeric_limits<int64_t>::max()));
    info.CompressionUnit = attr->IsCompressed() ? attr->CompressionUnit() : 0;
    break;
  }
  DoneLookup(context);
  return size;
}

TRunList TMftParser::GetDataRuns(const TNtfsFileInfo& info) {
  TRunList runs;
  GetStreamAttr(info, std::string(), runs);
  return runs;
}

bool TMftParser::GetStdInfo(TNtfsFileInfo& info, TFileInfo& entry) {
  TNtfsAttrLookupContext context;
  const auto attr = FirstAttr(info, ntfs::attr::StandardInformation, context);
  // The value is parsed before DoneLookup frees an attribute copied from the list. On false, entry
  // and info are left unchanged.
  const auto value = attr ? ParseStdInfo(attr->Value()) : std::nullopt;
  DoneLookup(context);
  if (!value) return false;
  entry.Attributes = value->Attributes;
  entry.CreationTime = value->CreationTime;
  entry.LastWriteTime = value->LastWriteTime;
  info.Compressed = (value->Attributes & ntfs::stdinfo::CompressedBit) != 0;
  info.Encrypted = (value->Attributes & ntfs::stdinfo::EncryptedBit) != 0;
  return true;
}

TNtfsDataStreamInfoArr TMftParser::GetStreams(const TNtfsFileInfo& info) {
  TNtfsDataStreamInfoArr streams;
  TNtfsAttrLookupContext context;
  for (auto attr = FirstAttr(info, ntfs::attr::Data, context); attr; attr = NextAttr(context)) {
    std::string name = WideToAnsi(attr->Name());
    // The first attribute of each name wins, so a stream split over several attributes takes its
    // size from the first of them.
    const bool known = std::any_of(streams.begin(), streams.end(),
                                   [&](const TNtfsDataStreamInfo& s) { return AnsiSameText(s.Name, name); });
    if (known) continue;
    const auto size = static_cast<int64_t>(std::min<uint64_t>(attr->StreamSize(), std::numeric_limits<int64_t>::max()));
    streams.push_back({std::move(name), size});
  }
  DoneLookup(context);
  return streams;
}

std::optional<std::vector<uint8_t>> TMftParser::GetStreamAttr(const TNtfsFileInfo& info, const std::string& name,
                                                              TRunList& runs) {
  // Returns the first matching attribute's bytes, or nothing when no data attribute has that name.
  // A resident first match ends the search with runs empty. Otherwise the runs of every
  // non-resident match are appended in lookup order, and resident matches after it are skipped.
  runs.clear();
  std::optional<std::vector<uint8_t>> first;
  TNtfsAttrLookupContext context;
  for (auto attr = FirstAttr(info, ntfs::attr::Data, context); attr; attr = NextAttr(context)) {
    if (!AnsiSameText(WideToAnsi(attr->Name()), name)) continue;
    if (!first) {
      first.emplace(attr->Bytes().data(), attr->Bytes().data() + attr->Bytes().size());
      if (!attr->NonResident()) break;
    }
    if (!attr->NonResident()) continue;
    const auto attrRuns = ParseRuns(*attr);
    runs.insert(runs.end(), attrRuns.begin(), attrRuns.end());
  }
  DoneLookup(context);
  return first;
}

}  // namespace kw
