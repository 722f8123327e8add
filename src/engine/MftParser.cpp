#include "engine/MftParser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/TextUtils.h"
#include "engine/UndeleteErr.h"

namespace kw {

namespace {

constexpr uint32_t kMaxClusterSize = 2u << 20;

bool IsPowerOfTwoIn(uint64_t value, uint64_t low, uint64_t high) {
  return value >= low && value <= high && (value & (value - 1)) == 0;
}

// Sectors per cluster: 1..128 as stored; larger clusters store a negative exponent (0xF4 = 2^12).
uint32_t SectorsPerCluster(uint8_t stored) {
  if (stored <= 0x80) return stored;
  const unsigned shift = 256u - stored;
  return shift < 32 ? 1u << shift : 0;
}

// Bytes per record from the 32-bit field: a positive value counts clusters, a negative low byte
// -n means 2^n bytes.
uint64_t RecordBytes(uint32_t value, uint64_t clusterSize) {
  if ((value & 0x80) == 0) return clusterSize * value;
  const int8_t exponent = static_cast<int8_t>(value & 0xFF);
  return uint64_t{1} << ((-exponent) & 31);
}

// The record's own number, when its header holds one.
std::optional<uint64_t> OwnRecordNumber(ByteView record) {
  if (record.u16at(ntfs::record::UsaOffset).value_or(0) < ntfs::record::HeaderSize) return std::nullopt;
  return record.u32at(ntfs::record::RecordNumber);
}

}  // namespace

TMftParser::TMftParser(TDiskBuffer& Disk) : Disk_(Disk) { Init(); }

TMftParser::~TMftParser() { Clear(); }

void TMftParser::Clear() { MftRuns_.clear(); }

bool TMftParser::ReadBootSector() {
  namespace b = ntfs::boot;
  std::vector<uint8_t> sector(b::ReadSize);
  if (Disk_.ReadAt(0, sector.data(), b::ReadSize) < b::ReadSize) return false;
  const ByteView boot(sector);
  if (std::memcmp(sector.data() + b::OemId, b::OemText, 8) != 0) return false;
  const uint32_t bytesPerSector = *boot.u16at(b::BytesPerSector);
  const uint32_t sectorsPerCluster = SectorsPerCluster(*boot.u8at(b::SectorsPerCluster));
  if (!IsPowerOfTwoIn(bytesPerSector, 256, 4096) || sectorsPerCluster == 0) return false;
  const uint64_t clusterSize = uint64_t{bytesPerSector} * sectorsPerCluster;
  const uint64_t recordSize = RecordBytes(*boot.u32at(b::ClustersPerRecord), clusterSize);
  if (clusterSize > kMaxClusterSize || !IsPowerOfTwoIn(recordSize, 256, 65536)) return false;
  const uint64_t clusterCount = *boot.u64at(b::TotalSectors) / sectorsPerCluster;
  const uint64_t mftCluster = *boot.u64at(b::MftCluster);
  if (mftCluster >= clusterCount || clusterCount > uint64_t{std::numeric_limits<int64_t>::max()} / clusterSize)
    return false;
  if ((clusterCount - mftCluster) * clusterSize < recordSize) return false;

  const uint64_t mirrCluster = *boot.u64at(b::MftMirrCluster);

  Boot_.assign(sector.begin(), sector.begin() + b::KeptSize);
  BytesPerSector_ = bytesPerSector;
  ClusterSize_ = static_cast<uint32_t>(clusterSize);
  RecordSize_ = static_cast<uint32_t>(recordSize);
  ClusterCount_ = clusterCount;
  MftCluster_ = mftCluster;
  MftMirrCluster_ = mirrCluster < clusterCount ? mirrCluster : 0;
  return true;
}

void TMftParser::Init() {
  if (!ReadBootSector()) {
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return;
  }
  // Without record 0 nothing says where the records lie: its copy in $MFTMirr stands in for a
  // damaged one, and a volume with neither cannot be scanned.
  bool readable = false;
  auto mft = ParseRecord(0, readable, static_cast<int64_t>(MftCluster_ * ClusterSize_));
  if (!mft && MftMirrCluster_ != 0) mft = ParseRecord(0, readable, static_cast<int64_t>(MftMirrCluster_ * ClusterSize_));
  if (!mft) {
    SetEngineError(ERR_COULD_NOT_READ_DISK);
    return;
  }
  Valid_ = true;
  MftSize_ = GetDataSize(*mft);
  // Each extent found extends MftRuns at once, so extension records of $MFT that lie beyond
  // its first extent are found through the runs already known.
  TNtfsAttrLookupContext context;
  for (auto attr = FirstAttr(*mft, ntfs::attr::Data, context); attr; attr = NextAttr(context)) {
    if (!attr->Unnamed() || !attr->NonResident()) continue;
    const auto runs = ParseRuns(*attr);
    MftRuns_.insert(MftRuns_.end(), runs.begin(), runs.end());
  }
  DoneLookup(context);
}

int64_t TMftParser::RecordOffset(uint64_t n) const {
  if (RecordSize_ == 0 || n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / RecordSize_) return -1;
  uint64_t rest = n * RecordSize_;
  for (const auto& run : MftRuns_) {
    const uint64_t bytes = run.Length * ClusterSize_;
    if (bytes > rest) return run.LCN == SparseLcn ? -1 : static_cast<int64_t>(run.LCN * ClusterSize_ + rest);
    rest -= bytes;
  }
  const uint64_t start = MftCluster_ * ClusterSize_;
  const uint64_t offset = n * RecordSize_;
  if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - start) return -1;
  return static_cast<int64_t>(start + offset);
}

std::optional<uint32_t> TMftParser::RecordAt(int64_t Offset) const {
  if (RecordSize_ == 0 || Offset < 0) return std::nullopt;
  uint64_t before = 0;  // the bytes of $MFT in the runs passed
  std::optional<uint64_t> n;
  for (const auto& run : MftRuns_) {
    const uint64_t start = run.LCN * ClusterSize_, bytes = run.Length * ClusterSize_;
    if (run.LCN != SparseLcn && start <= uint64_t(Offset) && uint64_t(Offset) - start < bytes) {
      n = (before + uint64_t(Offset) - start) / RecordSize_;
      break;
    }
    before += bytes;
  }
  const uint64_t mftStart = MftCluster_ * ClusterSize_;
  if (!n && uint64_t(Offset) >= mftStart) n = (uint64_t(Offset) - mftStart) / RecordSize_;
  // Only where reading record n again reads this very offset.
  if (!n || *n > UINT32_MAX || RecordOffset(*n) != Offset) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

std::vector<uint8_t> TMftParser::ReadRecord(int64_t Offset) {
  std::vector<uint8_t> record(RecordSize_, 0);
  LastReadFailed_ = false;
  if (RecordSize_ == 0 || Offset < 0) return {};
  if (Disk_.ReadAt(Offset, record.data(), RecordSize_) < RecordSize_) {
    LastReadFailed_ = true;
    return {};
  }
  if (!ApplyFixups(record)) return {};
  return record;
}

std::unique_ptr<TNtfsFileInfo> TMftParser::ParseRecord(uint32_t Flags, bool& Valid, int64_t Offset) {
  Valid = false;
  auto record = ReadRecord(Offset);
  if (record.empty()) return nullptr;
  Valid = true;
  auto info = ParseRecordBytes(std::move(record), Flags);
  if (info) {
    const std::optional<uint32_t> n = RecordAt(Offset);
    info->Placed = n.has_value();
    if (n) info->RecordNo = *n;
  }
  return info;
}

TRunList TMftParser::ParseRuns(const TAttribute& Attr) const { return kw::ParseRuns(Attr, ClusterCount_); }

std::optional<TAttribute> TMftParser::FirstAttr(const TNtfsFileInfo& Info, uint32_t Type,
                                                TNtfsAttrLookupContext& Context, int32_t Id) {
  DoneLookup(Context);
  Context = TNtfsAttrLookupContext();
  Context.Info = &Info;
  if (!Info.HasRecord()) {
    Context.Loaded = Reload(Info);
    Context.Info = Context.Loaded.get();
    if (!Context.Info) return std::nullopt;
  }
  Context.Type = Type;
  Context.Id = Id;
  Context.ThroughList = !Context.Info->AttrOffsets(slotAttrList).empty();
  return NextAttr(Context);
}

std::unique_ptr<TNtfsFileInfo> TMftParser::Reload(const TNtfsFileInfo& Info) {
  if (!Info.Placed) return nullptr;
  bool readable = false;
  auto info = ParseRecord(0, readable, RecordOffset(Info.RecordNo));
  if (!info || info->Deleted != Info.Deleted) return nullptr;
  return info;
}

std::optional<TAttribute> TMftParser::NextAttr(TNtfsAttrLookupContext& Context) {
  if (Context.Info == nullptr) return std::nullopt;
  if (Context.ThroughList) return ListNextAttr(Context);
  const auto slot = SlotOfType(Context.Type);
  if (!slot) return std::nullopt;
  const auto& offsets = Context.Info->AttrOffsets(*slot);
  while (Context.Index < offsets.size()) {
    const TAttribute attr = Context.Info->Attr(*slot, Context.Index++);
    if (Context.Id == AnyId || attr.Id() == Context.Id) return attr;
  }
  return std::nullopt;
}

void TMftParser::DoneLookup(TNtfsAttrLookupContext& Context) {
  Context.ListBuffer.clear();
  Context.ListBuffer.shrink_to_fit();
  Context.List = ByteView();
  Context.Copy.clear();
}

void TMftParser::LoadList(TNtfsAttrLookupContext& Context) {
  Context.ListLoaded = true;
  const TAttribute list = Context.Info->Attr(slotAttrList, 0);
  if (!list.NonResident()) {
    Context.List = list.Value();
    return;
  }
  // A non-resident list: its clusters read in order, up to its data size, never sparse.
  const uint64_t size = std::min(list.StreamSize(), MaxAttributeList);
  auto& buffer = Context.ListBuffer;
  for (const auto& run : ParseRuns(list)) {
    if (buffer.size() >= size) break;
    if (run.LCN == SparseLcn || run.VCN != static_cast<int64_t>(buffer.size() / ClusterSize_)) break;
    const uint64_t want = std::min<uint64_t>(run.Length * ClusterSize_, size - buffer.size());
    const size_t at = buffer.size();
    buffer.resize(at + want);
    const uint32_t got = Disk_.ReadAt(run.LCN * ClusterSize_, buffer.data() + at, static_cast<uint32_t>(want));
    buffer.resize(at + got);
    if (got < want) break;
  }
  Context.List = ByteView(buffer);
}

std::optional<TAttribute> TMftParser::ListNextAttr(TNtfsAttrLookupContext& Context) {
  namespace e = ntfs::listentry;
  if (!Context.ListLoaded) LoadList(Context);
  const ByteView list = Context.List;
  const auto self = OwnRecordNumber(Context.Info->RecordBytes());
  while (Context.Entry < list.size()) {
    const size_t at = Context.Entry;
    const auto length = list.u16at(at + e::Length);
    if (!length || *length < e::MinLength || !list.has(at, *length)) break;
    Context.Entry += *length;
    const uint32_t type = *list.u32at(at + e::Type);
    const uint16_t id = *list.u16at(at + e::AttrId);
    if ((Context.Type != AnyType && type != Context.Type) || (Context.Id != AnyId && id != Context.Id)) continue;
    const uint64_t holder = *list.u64at(at + e::RecordRef) & ntfs::RecordNumberMask;
    const int64_t offset = RecordOffset(holder);
    if (offset <= 0) continue;
    const auto record = ReadRecord(offset);
    if (record.empty()) continue;
    // An extension record reused by another file since must not lend its attributes.
    const uint64_t base = ByteView(record).u64at(ntfs::record::BaseRecord).value_or(0) & ntfs::RecordNumberMask;
    if (self && holder != *self && base != *self) continue;
    const auto found = FindAttr(ByteView(record), type, id);
    if (!found) continue;
    Context.Copy.assign(found->Bytes().data(), found->Bytes().data() + found->Bytes().size());
    return TAttribute(ByteView(Context.Copy));
  }
  return std::nullopt;
}

std::string TMftParser::GetFileName(TNtfsFileInfo& Info) {
  TNtfsAttrLookupContext context;
  std::string name;
  std::optional<uint64_t> dosParent;
  for (auto attr = FirstAttr(Info, ntfs::attr::FileName, context); attr; attr = NextAttr(context)) {
    const auto value = ParseFileName(attr->Value());
    if (!value || value->Name.empty()) continue;
    if (value->Namespace == ntfs::filename::DosNamespace) {
      if (!dosParent) dosParent = value->Parent;
      continue;
    }
    name = WideToAnsi(value->Name);
    Info.Parent = value->Parent;
    break;
  }
  DoneLookup(context);
  // A file known by its 8.3 name alone keeps an empty name, but still its folder.
  if (name.empty() && dosParent) Info.Parent = *dosParent;
  return name;
}

int64_t TMftParser::GetDataSize(TNtfsFileInfo& Info) {
  TNtfsAttrLookupContext context;
  int64_t size = 0;
  for (auto attr = FirstAttr(Info, ntfs::attr::Data, context); attr; attr = NextAttr(context)) {
    if (!attr->Unnamed()) continue;
    size = static_cast<int64_t>(std::min<uint64_t>(attr->StreamSize(), std::numeric_limits<int64_t>::max()));
    Info.CompressionUnit = attr->IsCompressed() ? attr->CompressionUnit() : 0;
    break;
  }
  DoneLookup(context);
  return size;
}

TRunList TMftParser::GetDataRuns(const TNtfsFileInfo& Info) {
  TRunList runs;
  GetStreamAttr(Info, std::string(), runs);
  return runs;
}

bool TMftParser::GetStdInfo(TNtfsFileInfo& Info, TFileInfo& Entry) {
  TNtfsAttrLookupContext context;
  const auto attr = FirstAttr(Info, ntfs::attr::StandardInformation, context);
  const auto value = attr ? ParseStdInfo(attr->Value()) : std::nullopt;
  DoneLookup(context);
  if (!value) return false;
  Entry.Attributes = value->Attributes;
  Entry.CreationTime = value->CreationTime;
  Entry.LastWriteTime = value->LastWriteTime;
  Info.Compressed = (value->Attributes & ntfs::stdinfo::CompressedBit) != 0;
  Info.Encrypted = (value->Attributes & ntfs::stdinfo::EncryptedBit) != 0;
  return true;
}

TNtfsDataStreamInfoArr TMftParser::GetStreams(const TNtfsFileInfo& Info) {
  TNtfsDataStreamInfoArr streams;
  TNtfsAttrLookupContext context;
  for (auto attr = FirstAttr(Info, ntfs::attr::Data, context); attr; attr = NextAttr(context)) {
    std::string name = WideToAnsi(attr->Name());
    const bool known = std::any_of(streams.begin(), streams.end(),
                                   [&](const TNtfsDataStreamInfo& s) { return AnsiSameText(s.Name, name); });
    if (known) continue;
    const auto size = static_cast<int64_t>(std::min<uint64_t>(attr->StreamSize(), std::numeric_limits<int64_t>::max()));
    streams.push_back({std::move(name), size});
  }
  DoneLookup(context);
  return streams;
}

std::optional<std::vector<uint8_t>> TMftParser::GetStreamAttr(const TNtfsFileInfo& Info, const std::string& Name,
                                                              TRunList& Runs) {
  Runs.clear();
  std::optional<std::vector<uint8_t>> first;
  TNtfsAttrLookupContext context;
  for (auto attr = FirstAttr(Info, ntfs::attr::Data, context); attr; attr = NextAttr(context)) {
    if (!AnsiSameText(WideToAnsi(attr->Name()), Name)) continue;
    if (!first) {
      first.emplace(attr->Bytes().data(), attr->Bytes().data() + attr->Bytes().size());
      if (!attr->NonResident()) break;
    }
    if (!attr->NonResident()) continue;
    const auto runs = ParseRuns(*attr);
    Runs.insert(Runs.end(), runs.begin(), runs.end());
  }
  DoneLookup(context);
  return first;
}

}  // namespace kw
