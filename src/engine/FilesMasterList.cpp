/*
 * Keeps the entries a scan finds in a pool of fixed-size chunks, each entry known by a slot number
 * (chunk index times ChunkSlots plus its place in the chunk), with entries_ holding those slots in
 * list order and data_ holding per-entry data records that are sorted by slot only when a lookup
 * needs it. TListFilter is the filtered view over the same slots: rows_ lists matching file slots
 * and listed_ marks them, and a new filter runs as a pass, BeginFilter then ContinueFilter in
 * batches, that replaces the rows only once it reaches the end. Removal goes through RemoveWhere,
 * which tells each scanner, drops rows and data, links children past removed parents and only then
 * frees the slots. Public methods take the recursive engine lock, so they may call one another.
 */
#include "engine/FilesMasterList.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>

#include "base/TextUtils.h"
#include "engine/UndeleteClasses.h"
#include "engine/UndeleteErr.h"

namespace kw {

namespace {

// Grows a vector that is full to twice its capacity plus one; false when memory runs out.
template <class T>
bool GrowWhenFull(std::vector<T>& items) {
  // Capacity grows 0, 1, 3, 7, 15 and so on; once this returns true, the caller's next push_back
  // cannot reallocate or throw.
  if (items.size() < items.capacity()) return true;
  try {
    items.reserve(2 * items.capacity() + 1);
    return true;
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return false;
  }
}

// TDateTime counts days, so the difference times milliseconds per day is in milliseconds; two
// times half a millisecond apart are treated as equal.
bool WithinMs(TDateTime a, TDateTime b) { return std::fabs(a - b) * MSecsPerDay < 1.0; }

// `from` <= `value` <= `to`, each comparison equal within one millisecond.
bool DateBetween(TDateTime value, TDateTime from, TDateTime to) {
  // The tolerance keeps both bounds inclusive when a stored time carries rounding.
  return (from <= value || WithinMs(from, value)) && (value <= to || WithinMs(value, to));
}

}  // namespace

sys::TRecursiveLock& EngineLock() {
  // Never destroyed: engine objects freed late at exit still take it.
  static auto* const lock = new sys::TRecursiveLock;
  return *lock;
}

// ---- free routines ----

bool FileTimeToLocalDateTime(TFileTime fileTime, TDateTime& value) {
  TFileTime local = 0;
  // The file time is made local before it becomes a date; false when either step fails.
  return FileTimeToLocalFileTime(fileTime, local) && FileTimeToDateTime(local, value);
}

std::string FileTimeToText(TFileTime fileTime) {
  TDateTime value = 0;
  // A time that cannot be converted shows as empty text.
  if (!FileTimeToLocalDateTime(fileTime, value)) return {};
  return DateTimeToStr(value);
}

std::vector<std::string> GetEntryPathNames(PFileInfo entry) {
  TEngineGuard guard(EngineLock());
  if (!entry) return {};
  // The chain starts at the entry and grows toward the root; it is reversed below.
  std::vector<PFileInfo> chain{entry};
  // A folder seen before closes a cycle. Paths are short: a set is only made for a deep one.
  std::unordered_set<PFileInfo> seen;
  // Below 32 names a linear search is used; at 32 the set is filled once from the chain, and each
  // later insert both tests and records a parent.
  auto seenBefore = [&](PFileInfo givenParent) {
    if (chain.size() < 32) return std::find(chain.begin(), chain.end(), givenParent) != chain.end();
    if (seen.empty()) seen.insert(chain.begin(), chain.end());
    return !seen.insert(givenParent).second;
  };
  // Ends at a null parent, at MaxPathDepth names or at a cycle, so a looping or very deep parent
  // chain yields a cut-off list instead of running forever.
  for (PFileInfo parent = entry->Parent; parent && chain.size() < MaxPathDepth; parent = parent->Parent) {
    if (seenBefore(parent)) break;
    chain.push_back(parent);
  }
  std::vector<std::string> names;
  names.reserve(chain.size());
  // Root first: a chain [c.txt, B, A] gives the names A, B, c.txt.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) names.push_back((*it)->Name);
  return names;
}

bool IsPathComplete(PFileInfo entry) {
  TEngineGuard guard(EngineLock());
  // Counts names with the entry's own included, and gives up past MaxPathDepth, which also ends a
  // cyclic parent chain; a null entry is never complete.
  int32_t names = 1;
  for (PFileInfo at = entry; at && at->Parent; at = at->Parent)
    if (++names > MaxPathDepth) return false;
  return entry != nullptr;
}

std::string GetEntryFullPath(PFileInfo entry) {
  std::string path;
  for (const std::string& name : GetEntryPathNames(entry)) {
    // Names are joined with backslashes: {A, B, c.txt} becomes "A\B\c.txt".
    if (!path.empty()) path += '\\';
    path += name;
  }
  return path;
}

bool FilterSizeTest(const TFileFilter& filter, int64_t size) {
  bool passes = true;
  // Only the first size test set is applied, in the order EQUAL, ABOVE, BELOW, BETWEEN; with none,
  // passes stays true, so FILTER_SIZE_NOT alone rejects every size. BETWEEN 10..20 passes 20; with
  // NOT it rejects it.
  if (filter.Flags & FILTER_SIZE_EQUAL)
    passes = size == filter.SizeFrom;
  else if (filter.Flags & FILTER_SIZE_ABOVE)
    passes = size > filter.SizeFrom;
  else if (filter.Flags & FILTER_SIZE_BELOW)
    passes = size < filter.SizeFrom;
  else if (filter.Flags & FILTER_SIZE_BETWEEN)
    passes = filter.SizeFrom <= size && size <= filter.SizeTo;
  return (filter.Flags & FILTER_SIZE_NOT) ? !passes : passes;
}

bool FilterAttributesTest(const TFileFilter& filter, uint32_t attributes) {
  // Every attribute bit the filter asks for must be set; other bits do not matter, and an empty
  // mask passes everything.
  return (attributes & filter.Attributes) == filter.Attributes;
}

// ---- the filtered view ----

TFileFilter TListFilter::Filter() const {
  TEngineGuard guard(EngineLock());
  return filter_;
}

void TListFilter::SetFilter(const TFileFilter& filter) {
  TEngineGuard guard(EngineLock());
  // BeginFilter returns false only when the filter is already in effect; otherwise the whole pass
  // runs in this one call.
  if (BeginFilter(filter)) ContinueFilter(INT32_MAX);
}

void TListFilter::CompileMasks(const TFileFilter& filter, TRegExCalc& regex) {
  // Masks are split at ';', trimmed, and empty pieces skipped: "*.txt; ;*.doc" gives two masks,
  // and an empty string gives none.
  regex.Masks.Clear();
  const std::string& masks = filter.Masks;
  size_t start = 0;
  while (start <= masks.size()) {
    size_t end = masks.find(';', start);
    if (end == std::string::npos) end = masks.size();
    std::string piece = Trim(std::string_view(masks).substr(start, end - start));
    if (!piece.empty()) regex.Masks.Add(piece);
    start = end + 1;
  }
  regex.IgnoreCase = true;
}

bool TListFilter::BeginFilter(const TFileFilter& filter) {
  TEngineGuard guard(EngineLock());
  // The same filter as the pass under way keeps that pass so the caller can go on with it; any
  // other filter discards it, and one equal to the current filter needs no pass.
  if (pending_ && filter == pending_->Filter) return true;
  pending_.reset();
  if (filter == filter_) return false;
  // The pass compiles its own masks, so rows keep matching with regex_ until the pass completes.
  auto pass = std::make_unique<TPendingPass>();
  pass->Filter = filter;
  CompileMasks(pass->Filter, pass->Regex);
  pending_ = std::move(pass);
  return true;
}

bool TListFilter::ContinueFilter(int32_t maxEntries) {
  TEngineGuard guard(EngineLock());
  if (!pending_) return true;
  TPendingPass& pass = *pending_;
  const std::vector<uint32_t>& entries = owner_.entries_;
  // At most maxEntries entries from Next on, a negative count taken as zero: with 1000 entries,
  // Next 900 and maxEntries 250, entries 900..999 are tested.
  const size_t end = pass.Next + std::min<size_t>(entries.size() - pass.Next, std::max(maxEntries, 0));
  for (; pass.Next < end; ++pass.Next) {
    const PFileInfo entry = owner_.At(entries[pass.Next]);
    // A row the view cannot grow for is left out, as when a scan adds it.
    if (MatchesFilter(pass.Filter, pass.Regex, entry) && GrowWhenFull(pass.Rows))
      pass.Rows.push_back(entries[pass.Next]);
  }
  // Entries remain: Next stays in the pass for the next call. Only a finished pass swaps in its
  // rows, filter and masks.
  if (pass.Next < entries.size()) return false;
  ReplaceRows(std::move(pass.Rows));
  filter_ = std::move(pass.Filter);
  CompileMasks(filter_, regex_);
  pending_.reset();
  return true;
}

void TListFilter::CancelFilter() {
  TEngineGuard guard(EngineLock());
  pending_.reset();
}

bool TListFilter::FilterPending() const {
  TEngineGuard guard(EngineLock());
  return pending_ != nullptr;
}

bool TListFilter::Matches(PFileInfo entry) {
  TEngineGuard guard(EngineLock());
  return MatchesLocked(entry);
}

bool TListFilter::MatchesLocked(PFileInfo entry) { return MatchesFilter(filter_, regex_, entry); }

bool TListFilter::MatchesFilter(const TFileFilter& filter, TRegExCalc& regex, PFileInfo entry) {
  // Folders never match; rows are files only.
  if (!entry || entry->IsFolder) return false;
  const uint32_t flags = filter.Flags;
  // FILTER_FOLDER keeps only direct children of filter.Folder.
  if ((flags & FILTER_FOLDER) && entry->Parent != filter.Folder) return false;
  if ((flags & FILTER_CONDITION) && entry->Condition < filter.MinCondition) return false;
  if ((flags & FILTER_ATTRIBUTES) && !FilterAttributesTest(filter, entry->Attributes)) return false;
  if ((flags & FILTER_SIZE) && !FilterSizeTest(filter, entry->Size)) return false;
  if (flags & FILTER_DATE) {
    // When the conversion fails, value keeps DateFrom, so such a time passes whenever DateFrom <=
    // DateTo.
    auto passes = [&](TFileTime time) {
      TDateTime value = filter.DateFrom;
      FileTimeToLocalDateTime(time, value);
      return DateBetween(value, filter.DateFrom, filter.DateTo);
    };
    // The entry passes when either its creation or its last write time falls in range.
    if (!passes(entry->CreationTime) && !passes(entry->LastWriteTime)) return false;
  }
  if ((flags & FILTER_NAME) && !regex.MatchAny(entry->Name)) return false;
  return true;
}

bool TListFilter::Append(PFileInfo entry) {
  // An entry that is not live in the pool, is already listed, or cannot get room is not added;
  // listed_ keeps a slot from appearing twice.
  const size_t slot = owner_.pool_.SlotOf(entry);
  if (slot == SIZE_MAX || listed_[slot] || !GrowWhenFull(rows_)) return false;
  rows_.push_back(static_cast<uint32_t>(slot));
  listed_[slot] = true;
  return true;
}

bool TListFilter::TrackSlot(size_t slot) {
  // listed_ is indexed by slot and must reach a slot before that slot can be listed; AddEntry
  // calls this before storing the slot.
  if (slot < listed_.size()) return true;
  try {
    listed_.resize(slot + 1);  // grows its room by doubling
    return true;
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return false;
  }
}

void TListFilter::ReplaceRows(std::vector<uint32_t> rows) {
  // Old marks are cleared before the new ones are set, so a slot in both lists stays marked.
  for (const uint32_t slot : rows_) listed_[slot] = false;
  rows_ = std::move(rows);
  for (const uint32_t slot : rows_) listed_[slot] = true;
}

template <class TGone>
void TListFilter::EraseRows(TGone gone) {
  // Removed rows are unmarked; the pending pass's rows are pruned too, but they were never marked
  // in listed_.
  std::erase_if(rows_, [&](uint32_t row) {
    if (!gone(row)) return false;
    listed_[row] = false;
    return true;
  });
  if (pending_) std::erase_if(pending_->Rows, gone);
}

bool TListFilter::AddIfMatches(PFileInfo entry) {
  TEngineGuard guard(EngineLock());
  if (!MatchesLocked(entry)) return false;
  // The result tells whether the entry matched, not whether Append added a row.
  Append(entry);
  return true;
}

PFileInfo TListFilter::GetRow(int32_t index) const {
  TEngineGuard guard(EngineLock());
  if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return nullptr;
  return owner_.At(rows_[index]);
}

int32_t TListFilter::Count() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(rows_.size());
}

int32_t TListFilter::Capacity() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(rows_.capacity());
}

void TListFilter::DeleteRow(int32_t index) {
  TEngineGuard guard(EngineLock());
  if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return;
  // The slot is unmarked before its row goes; later rows move down by one.
  listed_[rows_[index]] = false;
  rows_.erase(rows_.begin() + index);
}

void TListFilter::DeleteScannerRows(const TScanner* scanner) {
  TEngineGuard guard(EngineLock());
  EraseRows([&](uint32_t row) { return owner_.At(row)->Scanner == scanner; });
}

void TListFilter::DropRows(const TEntrySet& givenEntries) {
  // The entries are still in the pool here, so At resolves each row's slot.
  auto gone = [&](uint32_t row) { return givenEntries.contains(owner_.At(row)); };
  EraseRows(gone);
  if (!pending_) return;
  // The entries are still in the master list: the pass's place moves back by those before it.
  const std::vector<uint32_t>& entries = owner_.entries_;
  // With Next 10 and 3 of the first 10 entries going, Next becomes 7, so it still points at the
  // same entry once RemoveWhere erases them from entries_.
  pending_->Next -= static_cast<size_t>(
      std::count_if(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(pending_->Next), gone));
}

void TListFilter::ClearRows() {
  TEngineGuard guard(EngineLock());
  ReplaceRows({});
  if (!pending_) return;
  // A pass under way starts again over what the list holds now.
  std::vector<uint32_t>().swap(pending_->Rows);
  pending_->Next = 0;
}

void TListFilter::SetColumns(TCustiomDataFormat columns) {
  TEngineGuard guard(EngineLock());
  columns_ = std::move(columns);
}

TCustiomDataFormat TListFilter::Columns() const {
  TEngineGuard guard(EngineLock());
  return columns_;
}

void TListFilter::GetRowTexts(int32_t index, TStrings& texts) {
  TEngineGuard guard(EngineLock());
  if (PFileInfo entry = GetRow(index)) GetEntryTexts(entry, &texts);
}

void TListFilter::GetEntryTexts(PFileInfo entry, TStrings* texts) {
  if (!entry || !texts) {
    SetEngineError(ERR_INVALID_PARAMETER);
    return;
  }
  TEngineGuard guard(EngineLock());
  // One text per column, in column order.
  for (TCdfItem column : columns_) {
    switch (column) {
      case dffFileName:
        texts->Add(entry->Name);
        break;
      case dffFileSize:
        texts->Add(IntToStr(entry->Size));
        break;
      case dffFileType: {
        const size_t dot = entry->Name.rfind('.');
        // The extension from the last dot, dot kept and upper-cased: "a.tar.gz" gives ".GZ"; no
        // dot gives empty text.
        texts->Add(dot == std::string::npos ? std::string() : UpperCase(entry->Name.substr(dot)));
        break;
      }
      case dffCondition:
        texts->Add(IntToStr(entry->Condition));
        break;
      case dffCreationTime:
        texts->Add(FileTimeToText(entry->CreationTime));
        break;
      case dffLastWriteTime:
        texts->Add(FileTimeToText(entry->LastWriteTime));
        break;
      case dffFilePath: {
        const std::string path = GetEntryFullPath(entry);
        // Keeps everything up to and including the last '\' or ':': "A\B\c.txt" gives "A\B\"; a
        // path with neither gives empty text.
        const size_t end = path.find_last_of("\\:");
        texts->Add(end == std::string::npos ? std::string() : path.substr(0, end + 1));
        break;
      }
    }
  }
}

TEntrySet::TEntrySet(std::vector<PFileInfo> entries) : items_(std::move(entries)) {
  // Sorted by address, with duplicates collapsed to one.
  std::sort(items_.begin(), items_.end());
  items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
}

// ---- the entry blocks ----

void TFilesMasterList::TEntryPool::Clear() {
  // Only live slots are destroyed; the raw block is freed with the alignment it was allocated
  // with.
  for (const TChunk& chunk : chunks_) {
    for (size_t slot = 0; slot < ChunkSlots; ++slot)
      if (chunk.Live[slot]) chunk.Slots[slot].~TFileInfo();
    ::operator delete(chunk.Slots, std::align_val_t(alignof(TFileInfo)));
  }
  std::vector<TChunk>().swap(chunks_);
  std::vector<std::pair<uintptr_t, size_t>>().swap(by_address_);
  std::vector<PFileInfo>().swap(free_slots_);
  // used_ equal to ChunkSlots marks the last chunk as full, so the next Make allocates a chunk.
  used_ = ChunkSlots;
}

PFileInfo TFilesMasterList::TEntryPool::Make(const TFileInfo& info, uint32_t& slot) {
  PFileInfo block = nullptr;
  // Freed slots are reused last-freed first; otherwise the next unused slot of the last chunk is
  // taken.
  if (!free_slots_.empty()) {
    block = free_slots_.back();
  } else {
    if (used_ == ChunkSlots) {
      TChunk chunk;
      chunk.Slots = static_cast<TFileInfo*>(
          ::operator new(ChunkSlots * sizeof(TFileInfo), std::align_val_t(alignof(TFileInfo))));
      const auto start = reinterpret_cast<uintptr_t>(chunk.Slots);
      // by_address_ stays sorted by chunk start address so Locate can binary search it; the chunk
      // index it records is creation order, not address order.
      const auto at = std::lower_bound(by_address_.begin(), by_address_.end(), std::make_pair(start, size_t{0}));
      try {
        by_address_.insert(at, {start, chunks_.size()});
        chunks_.push_back(std::move(chunk));
      } catch (...) {
        std::erase_if(by_address_, [&](const auto& a) { return a.first == start; });
        ::operator delete(chunk.Slots, std::align_val_t(alignof(TFileInfo)));
        throw;
      }
      used_ = 0;
    }
    block = chunks_.back().Slots + used_;
  }
  new (block) TFileInfo(info);  // a name that cannot be copied leaves the slot free
  // The slot is claimed only after the copy succeeded, by popping the reused slot or advancing
  // used_.
  if (!free_slots_.empty() && free_slots_.back() == block) free_slots_.pop_back();
  else ++used_;
  size_t chunk = 0, inChunk = 0;
  Locate(block, chunk, inChunk);
  chunks_[chunk].Live[inChunk] = true;
  // Chunk index 2, place 5 gives slot 2 * ChunkSlots + 5, the number EntryAt decodes.
  slot = static_cast<uint32_t>(chunk * ChunkSlots + inChunk);
  return block;
}

bool TFilesMasterList::TEntryPool::Locate(PFileInfo entry, size_t& chunk, size_t& slot) const {
  const auto address = reinterpret_cast<uintptr_t>(entry);
  // The last chunk starting at or below the address is the only one that can hold it.
  auto after = std::upper_bound(by_address_.begin(), by_address_.end(), std::make_pair(address, SIZE_MAX));
  if (after == by_address_.begin()) return false;
  --after;
  const uintptr_t offset = address - after->first;
  // Outside that chunk, or not on an entry boundary, the pointer is no slot of the pool.
  if (offset >= ChunkSlots * sizeof(TFileInfo) || offset % sizeof(TFileInfo) != 0) return false;
  chunk = after->second;
  slot = offset / sizeof(TFileInfo);
  return true;
}

bool TFilesMasterList::TEntryPool::IsLive(PFileInfo entry) const {
  size_t chunk = 0, slot = 0;
  return Locate(entry, chunk, slot) && chunks_[chunk].Live[slot];
}

size_t TFilesMasterList::TEntryPool::SlotOf(PFileInfo entry) const {
  size_t chunk = 0, slot = 0;
  if (!Locate(entry, chunk, slot) || !chunks_[chunk].Live[slot]) return SIZE_MAX;
  return chunk * ChunkSlots + slot;
}

PFileInfo TFilesMasterList::TEntryPool::EntryAt(size_t slot) const {
  const size_t chunk = slot / ChunkSlots;
  // A slot past the last chunk, or one not live, gives null.
  if (chunk >= chunks_.size() || !chunks_[chunk].Live[slot % ChunkSlots]) return nullptr;
  return chunks_[chunk].Slots + slot % ChunkSlots;
}

void TFilesMasterList::TEntryPool::Free(PFileInfo entry) {
  size_t chunk = 0, slot = 0;
  // Unknown pointers and slots already freed are ignored, so a second Free of one entry does
  // nothing.
  if (!Locate(entry, chunk, slot) || !chunks_[chunk].Live[slot]) return;
  entry->~TFileInfo();
  chunks_[chunk].Live[slot] = false;
  try {
    free_slots_.push_back(entry);
  } catch (const std::bad_alloc&) {
    // The slot is not reused; it goes with its chunk.
  }
}

// ---- the master list ----

namespace {

std::mutex& DataKeyLock() {
  static auto* const lock = new std::mutex;  // outlives every list, as the table does
  return *lock;
}

}  // namespace

std::vector<TFilesMasterList::TDataKey>& TFilesMasterList::DataKeys() {
  static auto* const keys = new std::vector<TDataKey>;
  return *keys;
}

// A key is the index of its (kind, type, release) triple in the process-wide table, added on first
// use; records store only this index.
uint32_t TFilesMasterList::DataKey(uint32_t kind, const std::type_info& type, TRelease release) {
  std::lock_guard guard(DataKeyLock());
  std::vector<TDataKey>& keys = DataKeys();
  for (uint32_t i = 0; i < keys.size(); ++i)
    if (keys[i].Kind == kind && *keys[i].Type == type && keys[i].Release == release) return i;
  keys.push_back({kind, &type, release});
  return static_cast<uint32_t>(keys.size() - 1);
}

TFilesMasterList::TDataKey TFilesMasterList::DataKeyOf(uint32_t key) {
  std::lock_guard guard(DataKeyLock());
  // at throws for an index the table never handed out.
  return DataKeys().at(key);
}

TFilesMasterList::TDataRecord& TFilesMasterList::TDataRecord::operator=(TDataRecord&& other) noexcept {
  if (this != &other) {
    // The record's own data is released with its key's routine before it takes over the other's;
    // nulling the other's Data leaves one record to release it.
    if (Data) {
      if (const TRelease release = DataKeyOf(Key).Release) release(Data);
    }
    Data = other.Data;
    Slot = other.Slot;
    Key = other.Key;
    other.Data = nullptr;
  }
  return *this;
}

TFilesMasterList::TDataRecord::~TDataRecord() {
  if (Data) {
    if (const TRelease release = DataKeyOf(Key).Release) release(Data);
  }
}

TFilesMasterList::TFilesMasterList() : list_filter_(*this) {}

// Rows go before the data and entries they refer to.
TFilesMasterList::~TFilesMasterList() {
  TEngineGuard guard(EngineLock());
  list_filter_.ClearRows();
  data_.clear();
  entries_.clear();
}

PFileInfo TFilesMasterList::AddEntry(const TFileInfo& info) {
  TEngineGuard guard(EngineLock());
  // Room in entries_ is made before the pool makes the entry, so the push_back below cannot fail
  // with the entry already made.
  if (!GrowWhenFull(entries_)) return ENTRY_ADD_FAILED;
  PFileInfo entry = nullptr;
  uint32_t slot = 0;
  try {
    entry = pool_.Make(info, slot);
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return ENTRY_ADD_FAILED;
  }
  // When listed_ cannot cover the new slot, the entry is freed again and the add fails.
  if (!list_filter_.TrackSlot(slot)) {
    pool_.Free(entry);
    return ENTRY_ADD_FAILED;
  }
  entries_.push_back(slot);  // room was made above
  if (!entry->IsFolder) ++file_count_;
  return entry;
}

int32_t TFilesMasterList::AppendRecord(PFileInfo entry, TDataRecord record) {
  TEngineGuard guard(EngineLock());
  const size_t slot = pool_.SlotOf(entry);
  if (slot == SIZE_MAX) return SetEngineError(ERR_INVALID_PARAMETER);
  if (!GrowWhenFull(data_)) return TakeEngineError();
  record.Slot = static_cast<uint32_t>(slot);
  data_.push_back(std::move(record));
  // An append can break slot order; the next lookup sorts again.
  data_sorted_ = false;
  return ERR_NO_ERROR;
}

void TFilesMasterList::SortData() {
  if (data_sorted_) return;
  // Sorted by slot only; std::sort does not keep the order among several records of one slot.
  std::sort(data_.begin(), data_.end(), [](const TDataRecord& a, const TDataRecord& b) { return a.Slot < b.Slot; });
  data_sorted_ = true;
}

int32_t TFilesMasterList::IndexOfData(PFileInfo entry) {
  TEngineGuard guard(EngineLock());
  const size_t slot = pool_.SlotOf(entry);
  if (slot == SIZE_MAX) return -1;
  SortData();
  // The first record of the slot, or -1 when it has none.
  auto first = std::lower_bound(data_.begin(), data_.end(), slot,
                                [](const TDataRecord& r, size_t givenSlot) { return r.Slot < givenSlot; });
  if (first == data_.end() || first->Slot != slot) return -1;
  return static_cast<int32_t>(first - data_.begin());
}

void* TFilesMasterList::FindData(PFileInfo entry, uint32_t kind, const std::type_info& type) {
  TEngineGuard guard(EngineLock());
  const int32_t first = IndexOfData(entry);
  if (first < 0) return nullptr;
  // Among that slot's records the first of the asked kind decides: a different type gives null
  // without searching further.
  for (size_t i = first; i < data_.size() && data_[i].Slot == data_[first].Slot; ++i) {
    const TDataKey key = DataKeyOf(data_[i].Key);
    if (key.Kind == kind) return *key.Type == type ? data_[i].Data : nullptr;
  }
  return nullptr;
}

PFileInfo TFilesMasterList::GetEntry(int32_t index) const {
  TEngineGuard guard(EngineLock());
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
  return At(entries_[index]);
}

PFileInfo TFilesMasterList::CheckEntry(PFileInfo entry) const {
  TEngineGuard guard(EngineLock());
  return pool_.IsLive(entry) ? entry : nullptr;
}

size_t TFilesMasterList::SlotOf(PFileInfo entry) const {
  TEngineGuard guard(EngineLock());
  return pool_.SlotOf(entry);
}

PFileInfo TFilesMasterList::EntryAt(size_t slot) const {
  TEngineGuard guard(EngineLock());
  return pool_.EntryAt(slot);
}

std::vector<uint32_t> TFilesMasterList::SlotsByParent() const {
  TEngineGuard guard(EngineLock());
  // Counted first so one allocation holds them; entries without a parent are left out.
  const auto withParent = std::count_if(entries_.begin(), entries_.end(), [&](uint32_t e) { return At(e)->Parent; });
  std::vector<uint32_t> slots;
  slots.reserve(static_cast<size_t>(withParent));
  for (const uint32_t slot : entries_)
    if (At(slot)->Parent) slots.push_back(slot);
  // Sorting by parent address groups each folder's children; the stable sort keeps their list
  // order within a group.
  std::stable_sort(slots.begin(), slots.end(), [this](uint32_t a, uint32_t b) {
    return std::less<PFileInfo>()(pool_.EntryAt(a)->Parent, pool_.EntryAt(b)->Parent);
  });
  return slots;
}

void TFilesMasterList::RemoveEntry(PFileInfo entry) { RemoveEntries(std::span<const PFileInfo>(&entry, 1)); }

void TFilesMasterList::RemoveEntries(std::span<const PFileInfo> entries) {
  TEngineGuard guard(EngineLock());
  std::vector<PFileInfo> gone;
  for (PFileInfo entry : entries)
    if (pool_.IsLive(entry)) gone.push_back(entry);
  RemoveWhere(TEntrySet(std::move(gone)));
}

void TFilesMasterList::RemoveScannerEntries(const TScanner* scanner) {
  TEngineGuard guard(EngineLock());
  const auto count =
      std::count_if(entries_.begin(), entries_.end(), [&](uint32_t e) { return At(e)->Scanner == scanner; });
  // When every entry belongs to the scanner, an empty list included, everything is torn down at
  // once instead of through a set.
  if (static_cast<size_t>(count) == entries_.size()) {
    // Every entry goes (one volume scanned, or the engine freed): no set of them is needed.
    for (const uint32_t slot : entries_) FreeScannerData(At(slot));
    list_filter_.ClearRows();
    std::vector<TDataRecord>().swap(data_);
    data_sorted_ = true;
    std::vector<uint32_t>().swap(entries_);
    pool_.Clear();
    // The pool restarts slot numbers at zero, so listed_ restarts with it.
    std::vector<bool>().swap(list_filter_.listed_);  // the slots are numbered afresh
    file_count_ = 0;
    return;
  }
  std::vector<PFileInfo> gone;
  gone.reserve(static_cast<size_t>(count));
  for (const uint32_t slot : entries_)
    if (At(slot)->Scanner == scanner) gone.push_back(At(slot));
  RemoveWhere(TEntrySet(std::move(gone)));
}

void TFilesMasterList::FreeScannerData(PFileInfo entry) {
  if (entry->Scanner) entry->Scanner->FreeEntry(entry);
}

void TFilesMasterList::RemoveWhere(const TEntrySet& gone) {
  if (gone.empty()) return;
  // Order matters: scanners are told while entries are live, rows are dropped while entries_ still
  // holds the removed slots (DropRows counts them), and slots are freed only after every lookup
  // through them.
  for (PFileInfo entry : gone.Items()) FreeScannerData(entry);
  list_filter_.DropRows(gone);
  std::erase_if(data_, [&](const TDataRecord& r) { return gone.contains(pool_.EntryAt(r.Slot)); });
  for (const uint32_t slot : entries_) {
    const PFileInfo entry = At(slot);
    if (gone.contains(entry)) {
      if (!entry->IsFolder && file_count_ > 0) --file_count_;
      continue;
    }
    // Climb past removed parents; the bound guards against a cycle among them.
    PFileInfo parent = entry->Parent;
    // An entry under removed B under removed A under kept R ends up under R; the bound stops a
    // cycle among removed entries, which leaves the parent null.
    for (size_t steps = 0; parent && gone.contains(parent) && steps <= gone.size(); ++steps) parent = parent->Parent;
    entry->Parent = gone.contains(parent) ? nullptr : parent;
  }
  std::erase_if(entries_, [&](uint32_t e) { return gone.contains(At(e)); });
  for (PFileInfo entry : gone.Items()) pool_.Free(entry);
}

int32_t TFilesMasterList::Count() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(entries_.size());
}

int32_t TFilesMasterList::Capacity() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(entries_.capacity());
}

int32_t TFilesMasterList::DataCount() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(data_.size());
}

int32_t TFilesMasterList::DataCapacity() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(data_.capacity());
}

bool TFilesMasterList::DataSorted() const {
  TEngineGuard guard(EngineLock());
  return data_sorted_;
}

int32_t TFilesMasterList::FileCount() const {
  TEngineGuard guard(EngineLock());
  return file_count_;
}

// Only the counter is zeroed; the entries stay.
void TFilesMasterList::ResetFileCount() {
  TEngineGuard guard(EngineLock());
  file_count_ = 0;
}

}  // namespace kw
