#include "engine/FilesMasterList.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>

#include "base/TextUtils.h"
#include "engine/UndeleteErr.h"

namespace kw {

namespace {

// Grows a vector that is full to twice its capacity plus one; false when memory runs out.
template <class T>
bool GrowWhenFull(std::vector<T>& Items) {
  if (Items.size() < Items.capacity()) return true;
  try {
    Items.reserve(2 * Items.capacity() + 1);
    return true;
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return false;
  }
}

bool WithinMs(TDateTime A, TDateTime B) { return std::fabs(A - B) * MSecsPerDay < 1.0; }

// From <= Value <= To, each comparison equal within one millisecond.
bool DateBetween(TDateTime Value, TDateTime From, TDateTime To) {
  return (From <= Value || WithinMs(From, Value)) && (Value <= To || WithinMs(Value, To));
}

}  // namespace

sys::TRecursiveLock& EngineLock() {
  // Never destroyed: engine objects freed late at exit still take it.
  static auto* const lock = new sys::TRecursiveLock;
  return *lock;
}

// ---- free routines ----

bool FileTimeToLocalDateTime(TFileTime FileTime, TDateTime& Value) {
  TFileTime local = 0;
  return FileTimeToLocalFileTime(FileTime, local) && FileTimeToDateTime(local, Value);
}

std::string FileTimeToText(TFileTime FileTime) {
  TDateTime value = 0;
  if (!FileTimeToLocalDateTime(FileTime, value)) return {};
  return DateTimeToStr(value);
}

std::vector<std::string> GetEntryPathNames(PFileInfo Entry) {
  TEngineGuard guard(EngineLock());
  if (!Entry) return {};
  std::vector<PFileInfo> chain{Entry};
  // A folder seen before closes a cycle. Paths are short: a set is only made for a deep one.
  std::unordered_set<PFileInfo> seen;
  auto seenBefore = [&](PFileInfo Parent) {
    if (chain.size() < 32) return std::find(chain.begin(), chain.end(), Parent) != chain.end();
    if (seen.empty()) seen.insert(chain.begin(), chain.end());
    return !seen.insert(Parent).second;
  };
  for (PFileInfo parent = Entry->Parent; parent && chain.size() < MaxPathDepth; parent = parent->Parent) {
    if (seenBefore(parent)) break;
    chain.push_back(parent);
  }
  std::vector<std::string> names;
  names.reserve(chain.size());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) names.push_back((*it)->Name);
  return names;
}

bool IsPathComplete(PFileInfo Entry) {
  TEngineGuard guard(EngineLock());
  int32_t names = 1;
  for (PFileInfo at = Entry; at && at->Parent; at = at->Parent)
    if (++names > MaxPathDepth) return false;
  return Entry != nullptr;
}

std::string GetEntryFullPath(PFileInfo Entry) {
  std::string path;
  for (const std::string& name : GetEntryPathNames(Entry)) {
    if (!path.empty()) path += '\\';
    path += name;
  }
  return path;
}

bool FilterSizeTest(const TFileFilter& Filter, int64_t Size) {
  bool passes = true;
  if (Filter.Flags & FILTER_SIZE_EQUAL)
    passes = Size == Filter.SizeFrom;
  else if (Filter.Flags & FILTER_SIZE_ABOVE)
    passes = Size > Filter.SizeFrom;
  else if (Filter.Flags & FILTER_SIZE_BELOW)
    passes = Size < Filter.SizeFrom;
  else if (Filter.Flags & FILTER_SIZE_BETWEEN)
    passes = Filter.SizeFrom <= Size && Size <= Filter.SizeTo;
  return (Filter.Flags & FILTER_SIZE_NOT) ? !passes : passes;
}

bool FilterAttributesTest(const TFileFilter& Filter, uint32_t Attributes) {
  return (Attributes & Filter.Attributes) == Filter.Attributes;
}

// ---- the filtered view ----

TFileFilter TListFilter::Filter() const {
  TEngineGuard guard(EngineLock());
  return Filter_;
}

void TListFilter::SetFilter(const TFileFilter& Filter) {
  TEngineGuard guard(EngineLock());
  if (BeginFilter(Filter)) ContinueFilter(INT32_MAX);
}

void TListFilter::CompileMasks(const TFileFilter& Filter, TRegExCalc& Regex) {
  Regex.Masks.Clear();
  const std::string& masks = Filter.Masks;
  size_t start = 0;
  while (start <= masks.size()) {
    size_t end = masks.find(';', start);
    if (end == std::string::npos) end = masks.size();
    std::string piece = Trim(std::string_view(masks).substr(start, end - start));
    if (!piece.empty()) Regex.Masks.Add(piece);
    start = end + 1;
  }
  Regex.IgnoreCase = true;
}

bool TListFilter::BeginFilter(const TFileFilter& Filter) {
  TEngineGuard guard(EngineLock());
  if (pending_ && Filter == pending_->Filter) return true;
  pending_.reset();
  if (Filter == Filter_) return false;
  auto pass = std::make_unique<TPendingPass>();
  pass->Filter = Filter;
  CompileMasks(pass->Filter, pass->Regex);
  pending_ = std::move(pass);
  return true;
}

bool TListFilter::ContinueFilter(int32_t MaxEntries) {
  TEngineGuard guard(EngineLock());
  if (!pending_) return true;
  TPendingPass& pass = *pending_;
  const std::vector<uint32_t>& entries = Owner_.Entries_;
  const size_t end = pass.Next + std::min<size_t>(entries.size() - pass.Next, std::max(MaxEntries, 0));
  for (; pass.Next < end; ++pass.Next) {
    const PFileInfo entry = Owner_.At(entries[pass.Next]);
    // A row the view cannot grow for is left out, as when a scan adds it.
    if (MatchesFilter(pass.Filter, pass.Regex, entry) && GrowWhenFull(pass.Rows))
      pass.Rows.push_back(entries[pass.Next]);
  }
  if (pass.Next < entries.size()) return false;
  Rows_ = std::move(pass.Rows);
  Filter_ = std::move(pass.Filter);
  CompileMasks(Filter_, Regex_);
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

bool TListFilter::Matches(PFileInfo Entry) {
  TEngineGuard guard(EngineLock());
  return MatchesLocked(Entry);
}

bool TListFilter::MatchesLocked(PFileInfo Entry) { return MatchesFilter(Filter_, Regex_, Entry); }

bool TListFilter::MatchesFilter(const TFileFilter& Filter, TRegExCalc& Regex, PFileInfo Entry) {
  if (!Entry || Entry->IsFolder) return false;
  const uint32_t flags = Filter.Flags;
  if ((flags & FILTER_FOLDER) && Entry->Parent != Filter.Folder) return false;
  if ((flags & FILTER_CONDITION) && Entry->Condition < Filter.MinCondition) return false;
  if ((flags & FILTER_ATTRIBUTES) && !FilterAttributesTest(Filter, Entry->Attributes)) return false;
  if ((flags & FILTER_SIZE) && !FilterSizeTest(Filter, Entry->Size)) return false;
  if (flags & FILTER_DATE) {
    auto passes = [&](TFileTime Time) {
      TDateTime value = Filter.DateFrom;
      FileTimeToLocalDateTime(Time, value);
      return DateBetween(value, Filter.DateFrom, Filter.DateTo);
    };
    if (!passes(Entry->CreationTime) && !passes(Entry->LastWriteTime)) return false;
  }
  if ((flags & FILTER_NAME) && !Regex.MatchAny(Entry->Name)) return false;
  return true;
}

bool TListFilter::Append(PFileInfo Entry) {
  const size_t slot = Owner_.Pool_.SlotOf(Entry);
  if (slot == SIZE_MAX || !GrowWhenFull(Rows_)) return false;
  Rows_.push_back(static_cast<uint32_t>(slot));
  return true;
}

bool TListFilter::AddIfMatches(PFileInfo Entry) {
  TEngineGuard guard(EngineLock());
  if (!MatchesLocked(Entry)) return false;
  Append(Entry);
  return true;
}

PFileInfo TListFilter::GetRow(int32_t Index) const {
  TEngineGuard guard(EngineLock());
  if (Index < 0 || static_cast<size_t>(Index) >= Rows_.size()) return nullptr;
  return Owner_.At(Rows_[Index]);
}

int32_t TListFilter::Count() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(Rows_.size());
}

int32_t TListFilter::Capacity() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(Rows_.capacity());
}

void TListFilter::DeleteRow(int32_t Index) {
  TEngineGuard guard(EngineLock());
  if (Index < 0 || static_cast<size_t>(Index) >= Rows_.size()) return;
  Rows_.erase(Rows_.begin() + Index);
}

void TListFilter::DeleteScannerRows(const TScanner* Scanner) {
  TEngineGuard guard(EngineLock());
  auto ofScanner = [&](uint32_t Row) { return Owner_.At(Row)->Scanner == Scanner; };
  std::erase_if(Rows_, ofScanner);
  if (pending_) std::erase_if(pending_->Rows, ofScanner);
}

void TListFilter::DropRows(const TEntrySet& Entries) {
  auto gone = [&](uint32_t Row) { return Entries.contains(Owner_.At(Row)); };
  std::erase_if(Rows_, gone);
  if (!pending_) return;
  std::erase_if(pending_->Rows, gone);
  // The entries are still in the master list: the pass's place moves back by those before it.
  const std::vector<uint32_t>& entries = Owner_.Entries_;
  pending_->Next -= static_cast<size_t>(
      std::count_if(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(pending_->Next), gone));
}

void TListFilter::ClearRows() {
  TEngineGuard guard(EngineLock());
  std::vector<uint32_t>().swap(Rows_);
  if (!pending_) return;
  // A pass under way starts again over what the list holds now.
  std::vector<uint32_t>().swap(pending_->Rows);
  pending_->Next = 0;
}

void TListFilter::SetColumns(TCustiomDataFormat Columns) {
  TEngineGuard guard(EngineLock());
  Columns_ = std::move(Columns);
}

TCustiomDataFormat TListFilter::Columns() const {
  TEngineGuard guard(EngineLock());
  return Columns_;
}

void TListFilter::GetRowTexts(int32_t Index, TStrings& Texts) {
  TEngineGuard guard(EngineLock());
  if (PFileInfo entry = GetRow(Index)) GetEntryTexts(entry, &Texts);
}

void TListFilter::GetEntryTexts(PFileInfo Entry, TStrings* Texts) {
  if (!Entry || !Texts) {
    SetEngineError(ERR_INVALID_PARAMETER);
    return;
  }
  TEngineGuard guard(EngineLock());
  for (TCdfItem column : Columns_) {
    switch (column) {
      case dffFileName:
        Texts->Add(Entry->Name);
        break;
      case dffFileSize:
        Texts->Add(IntToStr(Entry->Size));
        break;
      case dffFileType: {
        const size_t dot = Entry->Name.rfind('.');
        Texts->Add(dot == std::string::npos ? std::string() : UpperCase(Entry->Name.substr(dot)));
        break;
      }
      case dffCondition:
        Texts->Add(IntToStr(Entry->Condition));
        break;
      case dffCreationTime:
        Texts->Add(FileTimeToText(Entry->CreationTime));
        break;
      case dffLastWriteTime:
        Texts->Add(FileTimeToText(Entry->LastWriteTime));
        break;
      case dffFilePath: {
        const std::string path = GetEntryFullPath(Entry);
        const size_t end = path.find_last_of("\\:");
        Texts->Add(end == std::string::npos ? std::string() : path.substr(0, end + 1));
        break;
      }
    }
  }
}

TEntrySet::TEntrySet(std::vector<PFileInfo> Entries) : Items_(std::move(Entries)) {
  std::sort(Items_.begin(), Items_.end());
  Items_.erase(std::unique(Items_.begin(), Items_.end()), Items_.end());
}

// ---- the entry blocks ----

void TFilesMasterList::TEntryPool::Clear() {
  for (const TChunk& chunk : Chunks_) {
    for (size_t slot = 0; slot < ChunkSlots; ++slot)
      if (chunk.Live[slot]) chunk.Slots[slot].~TFileInfo();
    ::operator delete(chunk.Slots, std::align_val_t(alignof(TFileInfo)));
  }
  std::vector<TChunk>().swap(Chunks_);
  std::vector<std::pair<uintptr_t, size_t>>().swap(ByAddress_);
  std::vector<PFileInfo>().swap(FreeSlots_);
  Used_ = ChunkSlots;
}

PFileInfo TFilesMasterList::TEntryPool::Make(const TFileInfo& Info, uint32_t& Slot) {
  PFileInfo block = nullptr;
  if (!FreeSlots_.empty()) {
    block = FreeSlots_.back();
  } else {
    if (Used_ == ChunkSlots) {
      TChunk chunk;
      chunk.Slots = static_cast<TFileInfo*>(
          ::operator new(ChunkSlots * sizeof(TFileInfo), std::align_val_t(alignof(TFileInfo))));
      const auto start = reinterpret_cast<uintptr_t>(chunk.Slots);
      const auto at = std::lower_bound(ByAddress_.begin(), ByAddress_.end(), std::make_pair(start, size_t{0}));
      try {
        ByAddress_.insert(at, {start, Chunks_.size()});
        Chunks_.push_back(std::move(chunk));
      } catch (...) {
        std::erase_if(ByAddress_, [&](const auto& A) { return A.first == start; });
        ::operator delete(chunk.Slots, std::align_val_t(alignof(TFileInfo)));
        throw;
      }
      Used_ = 0;
    }
    block = Chunks_.back().Slots + Used_;
  }
  new (block) TFileInfo(Info);  // a name that cannot be copied leaves the slot free
  if (!FreeSlots_.empty() && FreeSlots_.back() == block) FreeSlots_.pop_back();
  else ++Used_;
  size_t chunk = 0, slot = 0;
  Locate(block, chunk, slot);
  Chunks_[chunk].Live[slot] = true;
  Slot = static_cast<uint32_t>(chunk * ChunkSlots + slot);
  return block;
}

bool TFilesMasterList::TEntryPool::Locate(PFileInfo Entry, size_t& Chunk, size_t& Slot) const {
  const auto address = reinterpret_cast<uintptr_t>(Entry);
  auto after = std::upper_bound(ByAddress_.begin(), ByAddress_.end(), std::make_pair(address, SIZE_MAX));
  if (after == ByAddress_.begin()) return false;
  --after;
  const uintptr_t offset = address - after->first;
  if (offset >= ChunkSlots * sizeof(TFileInfo) || offset % sizeof(TFileInfo) != 0) return false;
  Chunk = after->second;
  Slot = offset / sizeof(TFileInfo);
  return true;
}

bool TFilesMasterList::TEntryPool::IsLive(PFileInfo Entry) const {
  size_t chunk = 0, slot = 0;
  return Locate(Entry, chunk, slot) && Chunks_[chunk].Live[slot];
}

size_t TFilesMasterList::TEntryPool::SlotOf(PFileInfo Entry) const {
  size_t chunk = 0, slot = 0;
  if (!Locate(Entry, chunk, slot) || !Chunks_[chunk].Live[slot]) return SIZE_MAX;
  return chunk * ChunkSlots + slot;
}

PFileInfo TFilesMasterList::TEntryPool::EntryAt(size_t Slot) const {
  const size_t chunk = Slot / ChunkSlots;
  if (chunk >= Chunks_.size() || !Chunks_[chunk].Live[Slot % ChunkSlots]) return nullptr;
  return Chunks_[chunk].Slots + Slot % ChunkSlots;
}

void TFilesMasterList::TEntryPool::Free(PFileInfo Entry) {
  size_t chunk = 0, slot = 0;
  if (!Locate(Entry, chunk, slot) || !Chunks_[chunk].Live[slot]) return;
  Entry->~TFileInfo();
  Chunks_[chunk].Live[slot] = false;
  try {
    FreeSlots_.push_back(Entry);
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

uint32_t TFilesMasterList::DataKey(uint32_t Kind, const std::type_info& Type, TRelease Release) {
  std::lock_guard guard(DataKeyLock());
  std::vector<TDataKey>& keys = DataKeys();
  for (uint32_t i = 0; i < keys.size(); ++i)
    if (keys[i].Kind == Kind && *keys[i].Type == Type && keys[i].Release == Release) return i;
  keys.push_back({Kind, &Type, Release});
  return static_cast<uint32_t>(keys.size() - 1);
}

TFilesMasterList::TDataKey TFilesMasterList::DataKeyOf(uint32_t Key) {
  std::lock_guard guard(DataKeyLock());
  return DataKeys().at(Key);
}

TFilesMasterList::TDataRecord& TFilesMasterList::TDataRecord::operator=(TDataRecord&& Other) noexcept {
  if (this != &Other) {
    if (Data) {
      if (const TRelease release = DataKeyOf(Key).Release) release(Data);
    }
    Data = Other.Data;
    Slot = Other.Slot;
    Key = Other.Key;
    Other.Data = nullptr;
  }
  return *this;
}

TFilesMasterList::TDataRecord::~TDataRecord() {
  if (Data) {
    if (const TRelease release = DataKeyOf(Key).Release) release(Data);
  }
}

TFilesMasterList::TFilesMasterList() : ListFilter_(*this) {}

TFilesMasterList::~TFilesMasterList() {
  TEngineGuard guard(EngineLock());
  ListFilter_.ClearRows();
  Data_.clear();
  Entries_.clear();
}

PFileInfo TFilesMasterList::AddEntry(const TFileInfo& Info) {
  TEngineGuard guard(EngineLock());
  if (!GrowWhenFull(Entries_)) return ENTRY_ADD_FAILED;
  PFileInfo entry = nullptr;
  uint32_t slot = 0;
  try {
    entry = Pool_.Make(Info, slot);
  } catch (const std::bad_alloc&) {
    SetEngineError(ERR_COULD_NOT_ALLOCATE_MEMORY);
    return ENTRY_ADD_FAILED;
  }
  Entries_.push_back(slot);  // room was made above
  if (!entry->IsFolder) ++FileCount_;
  return entry;
}

int32_t TFilesMasterList::AppendRecord(PFileInfo Entry, TDataRecord Record) {
  TEngineGuard guard(EngineLock());
  const size_t slot = Pool_.SlotOf(Entry);
  if (slot == SIZE_MAX) return SetEngineError(ERR_INVALID_PARAMETER);
  if (!GrowWhenFull(Data_)) return TakeEngineError();
  Record.Slot = static_cast<uint32_t>(slot);
  Data_.push_back(std::move(Record));
  DataSorted_ = false;
  return ERR_NO_ERROR;
}

void TFilesMasterList::SortData() {
  if (DataSorted_) return;
  std::sort(Data_.begin(), Data_.end(), [](const TDataRecord& A, const TDataRecord& B) { return A.Slot < B.Slot; });
  DataSorted_ = true;
}

int32_t TFilesMasterList::IndexOfData(PFileInfo Entry) {
  TEngineGuard guard(EngineLock());
  const size_t slot = Pool_.SlotOf(Entry);
  if (slot == SIZE_MAX) return -1;
  SortData();
  auto first = std::lower_bound(Data_.begin(), Data_.end(), slot,
                                [](const TDataRecord& R, size_t Slot) { return R.Slot < Slot; });
  if (first == Data_.end() || first->Slot != slot) return -1;
  return static_cast<int32_t>(first - Data_.begin());
}

void* TFilesMasterList::FindData(PFileInfo Entry, uint32_t Kind, const std::type_info& Type) {
  TEngineGuard guard(EngineLock());
  const int32_t first = IndexOfData(Entry);
  if (first < 0) return nullptr;
  for (size_t i = first; i < Data_.size() && Data_[i].Slot == Data_[first].Slot; ++i) {
    const TDataKey key = DataKeyOf(Data_[i].Key);
    if (key.Kind == Kind) return *key.Type == Type ? Data_[i].Data : nullptr;
  }
  return nullptr;
}

PFileInfo TFilesMasterList::GetEntry(int32_t Index) const {
  TEngineGuard guard(EngineLock());
  if (Index < 0 || static_cast<size_t>(Index) >= Entries_.size()) return nullptr;
  return At(Entries_[Index]);
}

PFileInfo TFilesMasterList::CheckEntry(PFileInfo Entry) const {
  TEngineGuard guard(EngineLock());
  return Pool_.IsLive(Entry) ? Entry : nullptr;
}

size_t TFilesMasterList::SlotOf(PFileInfo Entry) const {
  TEngineGuard guard(EngineLock());
  return Pool_.SlotOf(Entry);
}

PFileInfo TFilesMasterList::EntryAt(size_t Slot) const {
  TEngineGuard guard(EngineLock());
  return Pool_.EntryAt(Slot);
}

std::vector<uint32_t> TFilesMasterList::SlotsByParent() const {
  TEngineGuard guard(EngineLock());
  const auto withParent = std::count_if(Entries_.begin(), Entries_.end(), [&](uint32_t E) { return At(E)->Parent; });
  std::vector<uint32_t> slots;
  slots.reserve(static_cast<size_t>(withParent));
  for (const uint32_t slot : Entries_)
    if (At(slot)->Parent) slots.push_back(slot);
  std::stable_sort(slots.begin(), slots.end(), [this](uint32_t A, uint32_t B) {
    return std::less<PFileInfo>()(Pool_.EntryAt(A)->Parent, Pool_.EntryAt(B)->Parent);
  });
  return slots;
}

void TFilesMasterList::RemoveEntry(PFileInfo Entry) { RemoveEntries(std::span<const PFileInfo>(&Entry, 1)); }

void TFilesMasterList::RemoveEntries(std::span<const PFileInfo> Entries) {
  TEngineGuard guard(EngineLock());
  std::vector<PFileInfo> gone;
  for (PFileInfo entry : Entries)
    if (Pool_.IsLive(entry)) gone.push_back(entry);
  RemoveWhere(TEntrySet(std::move(gone)));
}

void TFilesMasterList::RemoveScannerEntries(const TScanner* Scanner) {
  TEngineGuard guard(EngineLock());
  const auto count =
      std::count_if(Entries_.begin(), Entries_.end(), [&](uint32_t E) { return At(E)->Scanner == Scanner; });
  if (static_cast<size_t>(count) == Entries_.size()) {
    // Every entry goes (one volume scanned, or the engine freed): no set of them is needed.
    ListFilter_.ClearRows();
    std::vector<TDataRecord>().swap(Data_);
    DataSorted_ = true;
    std::vector<uint32_t>().swap(Entries_);
    Pool_.Clear();
    FileCount_ = 0;
    return;
  }
  std::vector<PFileInfo> gone;
  gone.reserve(static_cast<size_t>(count));
  for (const uint32_t slot : Entries_)
    if (At(slot)->Scanner == Scanner) gone.push_back(At(slot));
  RemoveWhere(TEntrySet(std::move(gone)));
}

void TFilesMasterList::RemoveWhere(const TEntrySet& Gone) {
  if (Gone.empty()) return;
  ListFilter_.DropRows(Gone);
  std::erase_if(Data_, [&](const TDataRecord& R) { return Gone.contains(Pool_.EntryAt(R.Slot)); });
  for (const uint32_t slot : Entries_) {
    const PFileInfo entry = At(slot);
    if (Gone.contains(entry)) {
      if (!entry->IsFolder && FileCount_ > 0) --FileCount_;
      continue;
    }
    // Climb past removed parents; the bound guards against a cycle among them.
    PFileInfo parent = entry->Parent;
    for (size_t steps = 0; parent && Gone.contains(parent) && steps <= Gone.size(); ++steps) parent = parent->Parent;
    entry->Parent = Gone.contains(parent) ? nullptr : parent;
  }
  std::erase_if(Entries_, [&](uint32_t E) { return Gone.contains(At(E)); });
  for (PFileInfo entry : Gone.Items()) Pool_.Free(entry);
}

int32_t TFilesMasterList::Count() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(Entries_.size());
}

int32_t TFilesMasterList::Capacity() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(Entries_.capacity());
}

int32_t TFilesMasterList::DataCount() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(Data_.size());
}

int32_t TFilesMasterList::DataCapacity() const {
  TEngineGuard guard(EngineLock());
  return static_cast<int32_t>(Data_.capacity());
}

bool TFilesMasterList::DataSorted() const {
  TEngineGuard guard(EngineLock());
  return DataSorted_;
}

int32_t TFilesMasterList::FileCount() const {
  TEngineGuard guard(EngineLock());
  return FileCount_;
}

void TFilesMasterList::ResetFileCount() {
  TEngineGuard guard(EngineLock());
  FileCount_ = 0;
}

}  // namespace kw
