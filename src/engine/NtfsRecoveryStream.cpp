/*
 * Serves one NTFS data stream as a byte stream. The constructor finds the entry's record through
 * the scanner's parser, keeps the stream's first attribute and its runs, and sizes a unit buffer.
 * Read asks LoadUnit for the bytes at the position. LoadUnit keeps one unit of unit_clusters_
 * clusters cached by its first VCN and calls AssembleUnit only when the position moves into
 * another unit. AssembleUnit either copies clusters as they lie through CopyClusters, or reads a
 * compressed unit's stored clusters and expands them with LZNT1; resident data sits whole in the
 * unit buffer and needs no runs.
 */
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
  // upper_bound finds the first run that starts after vcn, so only the run before it can hold vcn.
  // E.g. with runs at VCN 0 (length 4) and VCN 10, vcn 5 picks the run at 0; 5 - 0 is not below 4,
  // so vcn 5 is a gap and nullptr comes back.
  auto after = std::upper_bound(runs.begin(), runs.end(), vcn, [](int64_t v, const TRun& r) { return v < r.VCN; });
  if (after == runs.begin()) return nullptr;
  const TRun& run = *std::prev(after);
  return static_cast<uint64_t>(vcn - run.VCN) < run.Length ? &run : nullptr;
}

int64_t RunsEnd(const TRunList& runs) {
  // One past the last VCN the runs map, taken from the last run; this holds because the
  // constructor sorts runs_ by VCN first. An empty list maps nothing and gives 0.
  return runs.empty() ? 0 : runs.back().VCN + static_cast<int64_t>(runs.back().Length);
}

}  // namespace

TNtfsRecoveryStream::TNtfsRecoveryStream(TNtfsScanner& scanner, PFileInfo entry, TDiskBuffer* disk)
    : TNtfsRecoveryStream(scanner, std::string(), entry, disk) {}

std::unique_ptr<TNtfsRecoveryStream> TNtfsRecoveryStream::CreateNamed(TNtfsScanner& scanner,
                                                                      const std::string& streamName,
                                                                      PFileInfo entry, TDiskBuffer* disk) {
  return std::unique_ptr<TNtfsRecoveryStream>(new TNtfsRecoveryStream(scanner, streamName, entry, disk));
}

std::unique_ptr<TNtfsRecoveryStream> TNtfsRecoveryStream::CreateRaw(TNtfsScanner& scanner, PFileInfo entry,
                                                                    TDiskBuffer* disk) {
  auto stream = CreateNamed(scanner, std::string(), entry, disk);
  // Only a non-resident stream is widened: the bound becomes the size rounded up to 512, capped by
  // the allocated bytes, and never falls below the bound the constructor set. E.g. size 1000
  // rounds to 1024; with 4096 allocated the bound is 1024, and with 512 allocated it stays 1000.
  if (!stream->attr_.empty() && !stream->resident_) {
    const TAttribute attr{ByteView(stream->attr_)};
    const uint64_t blocks = (static_cast<uint64_t>(stream->size_) + 511) / 512 * 512;
    const uint64_t bound = std::min<uint64_t>(blocks, attr.AllocatedSize());
    stream->bound_ = static_cast<int64_t>(std::max<uint64_t>(bound, static_cast<uint64_t>(stream->bound_)));
  }
  return stream;
}

TNtfsRecoveryStream::TNtfsRecoveryStream(TNtfsScanner& scanner, const std::string& streamName, PFileInfo entry,
                                         TDiskBuffer* disk)
    : TRecoveryStream(scanner, entry, disk), parser_(scanner.Parser()) {
  const TNtfsFileInfo* info = nullptr;
  if (entry_ != nullptr) {
    TEngineGuard guard(EngineLock());
    info = scanner.List().GetData<TNtfsFileInfo>(entry_, DATA_NTFS_FILE);
  }
  // Without the record or a valid parser the stream stays empty: bound_ keeps its 0, so every
  // LoadUnit returns 0 and Read gives nothing.
  if (info == nullptr || parser_ == nullptr || !parser_->IsValid()) return;
  cluster_size_ = parser_->ClusterSize();
  const bool named = !streamName.empty();
  size_ = entry_size_;
  // Until the attribute is found, the unnamed stream is bounded by the entry's listed size and a
  // named one by 0.
  bound_ = named ? 0 : entry_size_;
  auto attr = parser_->GetStreamAttr(*info, streamName, runs_);
  if (!attr) return;
  attr_ = std::move(*attr);
  const TAttribute stream{ByteView(attr_)};
  // The stream size is clamped to the int64 range before it is stored as a signed position.
  size_ = static_cast<int64_t>(std::min<uint64_t>(stream.StreamSize(), std::numeric_limits<int64_t>::max()));
  if (named) bound_ = size_;
  if (!stream.NonResident()) {
    resident_ = true;
    const ByteView value = stream.Value();
    // The resident value is copied into the unit buffer, which then holds the whole stream and is
    // served by plain position.
    unit_buffer_.assign(value.data(), value.data() + value.size());
    return;
  }
  // RunAt binary-searches runs_, so they must be in VCN order.
  std::stable_sort(runs_.begin(), runs_.end(), [](const TRun& a, const TRun& b) { return a.VCN < b.VCN; });
  const uint8_t exponent = stream.CompressionUnit();
  // A compressed stream is expanded only when its unit fits kMaxUnitBytes; e.g. 4096-byte clusters
  // with exponent 4 give 64 KiB, which fits. A larger unit is copied cluster by cluster.
  compressed_ = stream.IsCompressed() && (uint64_t{cluster_size_} << exponent) <= kMaxUnitBytes;
  // A small file needs no more buffer than its clusters.
  const uint64_t clusters = static_cast<uint64_t>(std::max<int64_t>(RunsEnd(runs_), 1));
  // An uncompressed unit is at most 16 clusters, fewer when kMaxUnitBytes / cluster size is
  // smaller, and no more than the clusters the runs map (at least 1). E.g. 4096-byte clusters and
  // runs ending at VCN 3 give 3 clusters.
  unit_clusters_ = compressed_ ? 1u << exponent
                              : static_cast<uint32_t>(std::min<uint64_t>(
                                    std::clamp<uint32_t>(kMaxUnitBytes / cluster_size_, 1, 16), clusters));
  unit_buffer_.resize(size_t{unit_clusters_} * cluster_size_);
}

std::int32_t TNtfsRecoveryStream::Read(void* buffer, std::int32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  std::int32_t total = 0;
  while (count > 0) {
    const uint8_t* data = nullptr;
    const uint32_t available = LoadUnit(position_, data);
    if (available == 0) break;
    // Each pass takes what the unit still holds from the position, limited by the count left and
    // by the bound. The loop stops at the first position LoadUnit cannot serve.
    const int64_t n = std::min<int64_t>({available, count, bound_ - position_});
    std::memcpy(out + total, data, static_cast<size_t>(n));
    position_ += n;
    total += static_cast<std::int32_t>(n);
    count -= static_cast<std::int32_t>(n);
  }
  return total;
}

std::int64_t TNtfsRecoveryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    // Positions are not clamped; one outside 0..bound_ makes the next Read return 0.
    case soBeginning: position_ = offset; break;
    case soCurrent: position_ += offset; break;
    case soEnd: position_ = size_ - offset; break;
  }
  return position_;
}

uint32_t TNtfsRecoveryStream::LoadUnit(int64_t pos, const uint8_t*& data) {
  if (pos < 0 || pos >= bound_) return 0;
  if (resident_) {
    if (static_cast<uint64_t>(pos) >= unit_buffer_.size()) return 0;
    data = unit_buffer_.data() + pos;
    return static_cast<uint32_t>(unit_buffer_.size() - static_cast<size_t>(pos));
  }
  if (runs_.empty() || cluster_size_ == 0) return 0;
  const int64_t vcn = pos / cluster_size_;
  // The unit starts at the position's VCN rounded down to a multiple of unit_clusters_. E.g. with
  // 4096-byte clusters, 16 per unit, pos 70000 is VCN 17, so first is 16 and offset is 70000 -
  // 65536 = 4464.
  const int64_t first = vcn - vcn % unit_clusters_;
  // cached_vcn_ starts at the int64 minimum, so the first call always assembles.
  if (first != cached_vcn_) {
    buffer_bytes_ = AssembleUnit(first);
    cached_vcn_ = first;
  }
  const int64_t offset = pos - first * cluster_size_;
  // A unit that assembled short serves nothing past its valid bytes.
  if (offset >= buffer_bytes_) return 0;
  data = unit_buffer_.data() + offset;
  return buffer_bytes_ - static_cast<uint32_t>(offset);
}

uint32_t TNtfsRecoveryStream::ReadClusters(int64_t lcn, uint64_t count, uint8_t* out) {
  return disk_.ReadDirect(lcn * cluster_size_, out, static_cast<uint32_t>(count * cluster_size_));
}

uint32_t TNtfsRecoveryStream::CopyClusters(int64_t firstVcn) {
  const int64_t end = firstVcn + unit_clusters_;
  uint32_t done = 0;
  // Fills unit_buffer_ from the front, run by run. It stops at a gap, past the last run, or after
  // the first short read, so done counts only bytes that follow on from the unit start.
  for (int64_t vcn = firstVcn; vcn < end;) {
    const TRun* run = RunAt(runs_, vcn);
    if (run == nullptr) break;
    // The rest of the current run or the rest of the unit, whichever is shorter.
    const uint64_t count = std::min<uint64_t>(run->VCN + static_cast<int64_t>(run->Length) - vcn, end - vcn);
    const uint32_t bytes = static_cast<uint32_t>(count * cluster_size_);
    if (run->LCN == SparseLcn) {
      std::memset(unit_buffer_.data() + done, 0, bytes);
      done += bytes;
    } else {
      const uint32_t got = ReadClusters(run->LCN + (vcn - run->VCN), count, unit_buffer_.data() + done);
      done += got;
      if (got < bytes) break;
    }
    vcn += static_cast<int64_t>(count);
  }
  return done;
}

uint32_t TNtfsRecoveryStream::AssembleUnit(int64_t firstVcn) {
  if (!compressed_) return CopyClusters(firstVcn);
  // A compressed unit keeps its stored clusters first and the rest sparse, in however many runs.
  // Past the last run the unit counts as sparse.
  const int64_t end = firstVcn + unit_clusters_, runsEnd = RunsEnd(runs_);
  // A unit wholly past the runs yields nothing.
  if (firstVcn >= runsEnd) return 0;
  int64_t vcn = firstVcn;
  std::vector<std::pair<int64_t, uint64_t>> stored;  // (LCN, clusters) in VCN order
  // Gathers the leading non-sparse clusters, across any number of runs, up to the first sparse
  // run, gap or unit end.
  for (const TRun* run; vcn < end && (run = RunAt(runs_, vcn)) != nullptr && run->LCN != SparseLcn;) {
    const uint64_t count = std::min<uint64_t>(run->VCN + static_cast<int64_t>(run->Length) - vcn, end - vcn);
    stored.emplace_back(run->LCN + (vcn - run->VCN), count);
    vcn += static_cast<int64_t>(count);
  }
  const int64_t storedClusters = vcn - firstVcn;
  // The rest of the unit, as far as the runs reach, must be sparse; a stored cluster or a gap
  // there means the unit is copied as it lies.
  for (int64_t v = vcn; v < end && v < runsEnd;) {
    const TRun* run = RunAt(runs_, v);
    if (run == nullptr || run->LCN != SparseLcn) return CopyClusters(firstVcn);  // not a compressed layout
    v = run->VCN + static_cast<int64_t>(run->Length);
  }
  // A unit with no sparse tail was stored uncompressed.
  if (storedClusters == unit_clusters_) return CopyClusters(firstVcn);
  if (storedClusters == 0) {
    std::fill(unit_buffer_.begin(), unit_buffer_.end(), uint8_t{0});
    return static_cast<uint32_t>(unit_buffer_.size());
  }
  // E.g. a 16-cluster unit with 5 stored clusters: those 5 are read into packed, then expanded
  // into the 16-cluster buffer.
  std::vector<uint8_t> packed(static_cast<size_t>(storedClusters) * cluster_size_);
  size_t at = 0;
  for (const auto& [lcn, count] : stored) {
    const uint32_t got = ReadClusters(lcn, count, packed.data() + at);
    // Returning 0 makes LoadUnit serve nothing from this unit, so Read stops here.
    if (got < count * cluster_size_) return 0;  // no guessing at data the disk did not give
    at += got;
  }
  const int64_t expanded = Lznt1Decompress(unit_buffer_, packed);
  if (expanded >= 1) return static_cast<uint32_t>(expanded);
  // Malformed: the stored clusters are delivered as they are.
  std::copy(packed.begin(), packed.end(), unit_buffer_.begin());
  return static_cast<uint32_t>(packed.size());
}

std::unique_ptr<TRecoveryStream> TNtfsRecoveryStream::Create(TScanner& scanner, PFileInfo entry, TDiskBuffer* disk) {
  // Only an NTFS scanner gets a stream; any other kind of scanner gets nullptr.
  auto* ntfs = dynamic_cast<TNtfsScanner*>(&scanner);
  if (ntfs == nullptr) return nullptr;
  return std::make_unique<TNtfsRecoveryStream>(*ntfs, entry, disk);
}

}  // namespace kw
