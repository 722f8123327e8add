#include "engine/NtfsRecoveryStream.h"

#include <algorithm>
#include <cstring>

#include "engine/FilesMasterList.h"
#include "engine/Lznt1.h"
#include "engine/NtfsUndelete.h"
#include "engine/UndeleteErr.h"

namespace kw {

namespace {

// The largest unit buffer: 16 clusters, or fewer when clusters are large.
constexpr uint32_t kMaxUnitBytes = 1u << 20;

// The run that holds vcn, or nullptr (a gap, or past the runs). Runs are in VCN order.
const TRun* RunAt(const TRunList& runs, int64_t vcn) {
  auto after = std::upper_bound(runs.begin(), runs.end(), vcn, [](int64_t v, const TRun& r) { return v < r.VCN; });
  if (after == runs.begin()) return nullptr;
  const TRun& run = *std::prev(after);
  return static_cast<uint64_t>(vcn - run.VCN) < run.Length ? &run : nullptr;
}

int64_t RunsEnd(const TRunList& runs) {
  return runs.empty() ? 0 : runs.back().VCN + static_cast<int64_t>(runs.back().Length);
}

}  // namespace

TNtfsRecoveryStream::TNtfsRecoveryStream(TNtfsScanner& Scanner, PFileInfo Entry, TDiskBuffer* Disk)
    : TNtfsRecoveryStream(Scanner, std::string(), Entry, Disk) {}

std::unique_ptr<TNtfsRecoveryStream> TNtfsRecoveryStream::CreateNamed(TNtfsScanner& Scanner,
                                                                      const std::string& StreamName,
                                                                      PFileInfo Entry, TDiskBuffer* Disk) {
  return std::unique_ptr<TNtfsRecoveryStream>(new TNtfsRecoveryStream(Scanner, StreamName, Entry, Disk));
}

std::unique_ptr<TNtfsRecoveryStream> TNtfsRecoveryStream::CreateRaw(TNtfsScanner& Scanner, PFileInfo Entry,
                                                                    TDiskBuffer* Disk) {
  auto stream = CreateNamed(Scanner, std::string(), Entry, Disk);
  if (!stream->Attr_.empty() && !stream->Resident_) {
    const TAttribute attr{ByteView(stream->Attr_)};
    const uint64_t blocks = (static_cast<uint64_t>(stream->Size_) + 511) / 512 * 512;
    const uint64_t bound = std::min<uint64_t>(blocks, attr.AllocatedSize());
    stream->Bound_ = static_cast<int64_t>(std::max<uint64_t>(bound, static_cast<uint64_t>(stream->Bound_)));
  }
  return stream;
}

TNtfsRecoveryStream::TNtfsRecoveryStream(TNtfsScanner& Scanner, const std::string& StreamName, PFileInfo Entry,
                                         TDiskBuffer* Disk)
    : TRecoveryStream(Scanner, Entry, Disk), Parser_(Scanner.Parser()) {
  const TNtfsFileInfo* info = nullptr;
  if (Entry_ != nullptr) {
    TEngineGuard guard(EngineLock());
    info = Scanner.List().GetData<TNtfsFileInfo>(Entry_, DATA_NTFS_FILE);
  }
  if (info == nullptr || Parser_ == nullptr || !Parser_->IsValid()) return;
  ClusterSize_ = Parser_->ClusterSize();
  const bool named = !StreamName.empty();
  Size_ = EntrySize_;
  Bound_ = named ? 0 : EntrySize_;
  auto attr = Parser_->GetStreamAttr(*info, StreamName, Runs_);
  if (!attr) return;
  Attr_ = std::move(*attr);
  const TAttribute stream{ByteView(Attr_)};
  Size_ = static_cast<int64_t>(std::min<uint64_t>(stream.StreamSize(), std::numeric_limits<int64_t>::max()));
  if (named) Bound_ = Size_;
  if (!stream.NonResident()) {
    Resident_ = true;
    const ByteView value = stream.Value();
    UnitBuffer_.assign(value.data(), value.data() + value.size());
    return;
  }
  std::stable_sort(Runs_.begin(), Runs_.end(), [](const TRun& a, const TRun& b) { return a.VCN < b.VCN; });
  const uint8_t exponent = stream.CompressionUnit();
  Compressed_ = stream.IsCompressed() && (uint64_t{ClusterSize_} << exponent) <= kMaxUnitBytes;
  // A small file needs no more buffer than its clusters.
  const uint64_t clusters = static_cast<uint64_t>(std::max<int64_t>(RunsEnd(Runs_), 1));
  UnitClusters_ = Compressed_ ? 1u << exponent
                              : static_cast<uint32_t>(std::min<uint64_t>(
                                    std::clamp<uint32_t>(kMaxUnitBytes / ClusterSize_, 1, 16), clusters));
  UnitBuffer_.resize(size_t{UnitClusters_} * ClusterSize_);
}

std::int32_t TNtfsRecoveryStream::Read(void* Buffer, std::int32_t Count) {
  auto* out = static_cast<uint8_t*>(Buffer);
  std::int32_t total = 0;
  while (Count > 0) {
    const uint8_t* data = nullptr;
    const uint32_t available = LoadUnit(Position_, data);
    if (available == 0) break;
    const int64_t n = std::min<int64_t>({available, Count, Bound_ - Position_});
    std::memcpy(out + total, data, static_cast<size_t>(n));
    Position_ += n;
    total += static_cast<std::int32_t>(n);
    Count -= static_cast<std::int32_t>(n);
  }
  return total;
}

std::int64_t TNtfsRecoveryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: Position_ = Offset; break;
    case soCurrent: Position_ += Offset; break;
    case soEnd: Position_ = Size_ - Offset; break;
  }
  return Position_;
}

uint32_t TNtfsRecoveryStream::LoadUnit(int64_t Pos, const uint8_t*& Data) {
  if (Pos < 0 || Pos >= Bound_) return 0;
  if (Resident_) {
    if (static_cast<uint64_t>(Pos) >= UnitBuffer_.size()) return 0;
    Data = UnitBuffer_.data() + Pos;
    return static_cast<uint32_t>(UnitBuffer_.size() - static_cast<size_t>(Pos));
  }
  if (Runs_.empty() || ClusterSize_ == 0) return 0;
  const int64_t vcn = Pos / ClusterSize_;
  const int64_t first = vcn - vcn % UnitClusters_;
  if (first != CachedVcn_) {
    BufferBytes_ = AssembleUnit(first);
    CachedVcn_ = first;
  }
  const int64_t offset = Pos - first * ClusterSize_;
  if (offset >= BufferBytes_) return 0;
  Data = UnitBuffer_.data() + offset;
  return BufferBytes_ - static_cast<uint32_t>(offset);
}

uint32_t TNtfsRecoveryStream::ReadClusters(int64_t Lcn, uint64_t Count, uint8_t* Out) {
  return Disk_.ReadDirect(Lcn * ClusterSize_, Out, static_cast<uint32_t>(Count * ClusterSize_));
}

uint32_t TNtfsRecoveryStream::CopyClusters(int64_t FirstVcn) {
  const int64_t end = FirstVcn + UnitClusters_;
  uint32_t done = 0;
  for (int64_t vcn = FirstVcn; vcn < end;) {
    const TRun* run = RunAt(Runs_, vcn);
    if (run == nullptr) break;
    const uint64_t count = std::min<uint64_t>(run->VCN + static_cast<int64_t>(run->Length) - vcn, end - vcn);
    const uint32_t bytes = static_cast<uint32_t>(count * ClusterSize_);
    if (run->LCN == SparseLcn) {
      std::memset(UnitBuffer_.data() + done, 0, bytes);
      done += bytes;
    } else {
      const uint32_t got = ReadClusters(run->LCN + (vcn - run->VCN), count, UnitBuffer_.data() + done);
      done += got;
      if (got < bytes) break;
    }
    vcn += static_cast<int64_t>(count);
  }
  return done;
}

uint32_t TNtfsRecoveryStream::AssembleUnit(int64_t FirstVcn) {
  if (!Compressed_) return CopyClusters(FirstVcn);
  // A compressed unit keeps its stored clusters first and the rest sparse, in however many runs.
  // Past the last run the unit counts as sparse.
  const int64_t end = FirstVcn + UnitClusters_, runsEnd = RunsEnd(Runs_);
  if (FirstVcn >= runsEnd) return 0;
  int64_t vcn = FirstVcn;
  std::vector<std::pair<int64_t, uint64_t>> stored;  // (LCN, clusters) in VCN order
  for (const TRun* run; vcn < end && (run = RunAt(Runs_, vcn)) != nullptr && run->LCN != SparseLcn;) {
    const uint64_t count = std::min<uint64_t>(run->VCN + static_cast<int64_t>(run->Length) - vcn, end - vcn);
    stored.emplace_back(run->LCN + (vcn - run->VCN), count);
    vcn += static_cast<int64_t>(count);
  }
  const int64_t storedClusters = vcn - FirstVcn;
  for (int64_t v = vcn; v < end && v < runsEnd;) {
    const TRun* run = RunAt(Runs_, v);
    if (run == nullptr || run->LCN != SparseLcn) return CopyClusters(FirstVcn);  // not a compressed layout
    v = run->VCN + static_cast<int64_t>(run->Length);
  }
  if (storedClusters == UnitClusters_) return CopyClusters(FirstVcn);
  if (storedClusters == 0) {
    std::fill(UnitBuffer_.begin(), UnitBuffer_.end(), uint8_t{0});
    return static_cast<uint32_t>(UnitBuffer_.size());
  }
  std::vector<uint8_t> packed(static_cast<size_t>(storedClusters) * ClusterSize_);
  size_t at = 0;
  for (const auto& [lcn, count] : stored) {
    const uint32_t got = ReadClusters(lcn, count, packed.data() + at);
    if (got < count * ClusterSize_) return 0;  // no guessing at data the disk did not give
    at += got;
  }
  const int64_t expanded = Lznt1Decompress(UnitBuffer_, packed);
  if (expanded >= 1) return static_cast<uint32_t>(expanded);
  // Malformed: the stored clusters are delivered as they are.
  std::copy(packed.begin(), packed.end(), UnitBuffer_.begin());
  return static_cast<uint32_t>(packed.size());
}

std::unique_ptr<TRecoveryStream> TNtfsRecoveryStream::Create(TScanner& Scanner, PFileInfo Entry, TDiskBuffer* Disk) {
  auto* ntfs = dynamic_cast<TNtfsScanner*>(&Scanner);
  if (ntfs == nullptr) return nullptr;
  return std::make_unique<TNtfsRecoveryStream>(*ntfs, Entry, Disk);
}

}  // namespace kw
