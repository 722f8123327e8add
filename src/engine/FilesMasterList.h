// The found-files master list: every deleted file and every folder the scanners found, in the
// order found, with typed data records that scanners and the window attach to entries, and the
// filtered view the found-files list shows.
//
// The scanner threads and the GUI thread share all of it: every operation below takes the
// engine lock itself. Code that reads an entry's fields, or walks rows or entries, while a scan
// may run holds the lock around the whole walk (TEngineGuard). The lock is recursive; it is
// never held across a marshalled call or a user event.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/StringList.h"
#include "engine/RegEx.h"
#include "engine/UndeleteTypes.h"
#include "sys/Lock.h"

namespace kw {

// Kinds of data records.
enum : uint32_t {
  DATA_FAT_FOLDER = 256,  // a FAT folder entry's record
  DATA_FAT_FILE = 272,    // a FAT file entry's record
  DATA_NTFS_FILE = 512,   // an NTFS entry's record
  DATA_TREE_NODE = 4096,  // the window's folder-tree node (kept: the tree owns it)
};

// The one engine lock over the master list, its data table and the filtered view.
sys::TRecursiveLock& EngineLock();
using TEngineGuard = std::lock_guard<sys::TRecursiveLock>;

class TFilesMasterList;

// Entries being removed, sorted and looked up by halving: removing a million entries takes
// 8 bytes each, not a hash node.
class TEntrySet {
 public:
  explicit TEntrySet(std::vector<PFileInfo> entries);
  bool contains(PFileInfo entry) const { return std::binary_search(items_.begin(), items_.end(), entry); }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const std::vector<PFileInfo>& Items() const { return items_; }

 private:
  std::vector<PFileInfo> items_;
};

// The view of the master list that the found-files list shows: the non-folder entries that pass
// the current filter, in master-list order, and their column texts.
class TListFilter {
 public:
  explicit TListFilter(TFilesMasterList& owner) : owner_(owner) {}
  TListFilter(const TListFilter&) = delete;
  TListFilter& operator=(const TListFilter&) = delete;

  // Rebuilds the rows when `filter` differs from the current one.
  void SetFilter(const TFileFilter& filter);
  TFileFilter Filter() const;

  // The same rebuild in pieces, so that a long list does not keep the caller busy: BeginFilter
  // starts a pass of `filter` over the entries (ending the pass under way), and each
  // ContinueFilter call tests up to MaxEntries more. The rows and the filter shown stay the
  // previous ones until the pass has tested the last entry; then they are replaced at once.
  // Entries added meanwhile are tested by the pass as well, and removed ones leave it.
  // BeginFilter is false when no pass is needed (`filter` is the current one).
  bool BeginFilter(const TFileFilter& filter);
  // True when the pass has ended (the new rows are shown) or none was under way.
  bool ContinueFilter(int32_t maxEntries);
  // Ends the pass under way; the rows shown stay.
  void CancelFilter();
  bool FilterPending() const;
  bool Matches(PFileInfo entry);
  // Appends `entry` when it matches and has no row yet (a pass may have listed it before its
  // scanner told the view of it); the test's result.
  bool AddIfMatches(PFileInfo entry);

  PFileInfo GetRow(int32_t index) const;
  int32_t Count() const;
  int32_t Capacity() const;
  void DeleteRow(int32_t index);
  // Deletes every row whose entry the scanner found.
  void DeleteScannerRows(const TScanner* scanner);
  void ClearRows();

  void SetColumns(TCustiomDataFormat columns);
  TCustiomDataFormat Columns() const;
  // Appends one text per column to `texts`; nothing for an index out of range.
  void GetRowTexts(int32_t index, TStrings& texts);
  // Appends one text per column; ERR_INVALID_PARAMETER for a nil entry or nil `texts`.
  void GetEntryTexts(PFileInfo entry, TStrings* texts);

 private:
  friend class TFilesMasterList;
  // Matches, for a caller that holds the engine lock.
  bool MatchesLocked(PFileInfo entry);
  bool Append(PFileInfo entry);
  void DropRows(const TEntrySet& entries);
  // Makes room for the row mark of a new entry's slot; false when memory runs out.
  bool TrackSlot(size_t slot);
  // Replaces the rows, their marks with them.
  void ReplaceRows(std::vector<uint32_t> rows);
  // Erases the rows, and those of the pass under way, whose slot `gone` holds for.
  template <class TGone>
  void EraseRows(TGone gone);

  // Compiles the name masks of `filter` into `regex`.
  static void CompileMasks(const TFileFilter& filter, TRegExCalc& regex);
  // Matches against a filter and its compiled masks.
  static bool MatchesFilter(const TFileFilter& filter, TRegExCalc& regex, PFileInfo entry);

  TFilesMasterList& owner_;
  std::vector<uint32_t> rows_;  // the rows' entries by slot: half a pointer each
  // By slot, whether the entry has a row: one bit an entry, so that a file is listed once
  // without a search of the rows. Room is made when an entry is added.
  std::vector<bool> listed_;
  TCustiomDataFormat columns_;
  TRegExCalc regex_;
  TFileFilter filter_;
  // The pass under way: its filter, masks and rows, and the index in the master list of the
  // next entry it tests.
  struct TPendingPass {
    TFileFilter Filter;
    TRegExCalc Regex;
    std::vector<uint32_t> Rows;
    size_t Next = 0;
  };
  std::unique_ptr<TPendingPass> pending_;
};

class TFilesMasterList {
 public:
  TFilesMasterList();
  ~TFilesMasterList();
  TFilesMasterList(const TFilesMasterList&) = delete;
  TFilesMasterList& operator=(const TFilesMasterList&) = delete;

  // Copies `info` into a new block and appends it; ENTRY_ADD_FAILED (and error 1) when the list
  // cannot grow.
  PFileInfo AddEntry(const TFileInfo& info);

  // Attaches `data` to `entry`; the list frees it with the entry. 0, or 1 when the table cannot
  // grow, or 12 when `entry` is not in the list (`data` is freed then).
  template <class T>
  int32_t AddData(PFileInfo entry, uint32_t kind, std::unique_ptr<T> data) {
    return AppendRecord(entry, TDataRecord(data.release(), DataKey(kind, typeid(T), &DeleteData<T>)));
  }
  // Attaches `data` that somebody else owns (the record is kept when the entry goes).
  template <class T>
  int32_t AddData(PFileInfo entry, uint32_t kind, T* data) {
    return AppendRecord(entry, TDataRecord(data, DataKey(kind, typeid(T), nullptr)));
  }
  // The Data of `entry`'s record of that kind, nil when there is none or it holds another type.
  template <class T>
  T* GetData(PFileInfo entry, uint32_t kind) {
    return static_cast<T*>(FindData(entry, kind, typeid(T)));
  }
  // Index of `entry`'s first record in the table (sorted by entry on demand), or -1.
  int32_t IndexOfData(PFileInfo entry);

  PFileInfo GetEntry(int32_t index) const;
  // `entry` when it is a live entry of this list, else nil.
  PFileInfo CheckEntry(PFileInfo entry) const;
  // A number of the entry's block, kept while the entry lives and below the count of blocks
  // the list has made (so a bitmap can mark entries); SIZE_MAX for no live entry.
  size_t SlotOf(PFileInfo entry) const;
  // The live entry in that slot, nil when there is none.
  PFileInfo EntryAt(size_t slot) const;
  // The slots of the entries that have a parent, grouped by parent (in list order within a
  // group), at their size: a folder's children are one run of it.
  std::vector<uint32_t> SlotsByParent() const;

  // Removing an entry removes its data records and its row in the view. Its scanner releases
  // what it keeps for the entry first (TScanner::FreeEntry), while the entry and its records
  // are still there. An entry whose parent goes is moved up to the nearest ancestor that stays.
  void RemoveEntry(PFileInfo entry);
  // Removes a batch of entries in one pass.
  void RemoveEntries(std::span<const PFileInfo> entries);
  void RemoveScannerEntries(const TScanner* scanner);

  int32_t Count() const;
  int32_t Capacity() const;
  int32_t DataCount() const;
  int32_t DataCapacity() const;
  bool DataSorted() const;
  // Non-folder entries added since the count was last reset (a new scan resets it).
  int32_t FileCount() const;
  void ResetFileCount();

  TListFilter& ListFilter() { return list_filter_; }

 private:
  friend class TListFilter;
  using TRelease = void (*)(void*);
  // A record's kind, the type of its data and how it is freed (nil: kept), numbered once per
  // combination, so a record carries a number instead of all three.
  struct TDataKey {
    uint32_t Kind;
    const std::type_info* Type;
    TRelease Release;
  };
  static uint32_t DataKey(uint32_t kind, const std::type_info& type, TRelease release);
  static TDataKey DataKeyOf(uint32_t key);
  static std::vector<TDataKey>& DataKeys();  // guarded by DataKeyLock (FilesMasterList.cpp)

  // 16 bytes: a list holds one or more per entry.
  struct TDataRecord {
    TDataRecord(void* data, uint32_t key) : Data(data), Key(key) {}
    TDataRecord(TDataRecord&& other) noexcept { *this = std::move(other); }
    TDataRecord& operator=(TDataRecord&& other) noexcept;
    ~TDataRecord();

    void* Data = nullptr;  // nil once moved from
    uint32_t Slot = 0;     // the entry's slot in the pool
    uint32_t Key = 0;      // a DataKey number
  };

  template <class T>
  static void DeleteData(void* data) {
    delete static_cast<T*>(data);
  }
  int32_t AppendRecord(PFileInfo entry, TDataRecord record);
  // The live entry of a slot held in entries_ or a row.
  PFileInfo At(uint32_t slot) const { return pool_.EntryAt(slot); }
  void* FindData(PFileInfo entry, uint32_t kind, const std::type_info& type);
  void SortData();
  void RemoveWhere(const TEntrySet& gone);
  // Lets the entry's scanner release what it keeps for the entry.
  static void FreeScannerData(PFileInfo entry);

  // Entry blocks, made in chunks: a block keeps its address until it is removed, and a chunk
  // stays until the list goes, so telling a live block from any other pointer reads only
  // memory the list owns (and costs no table of its own per entry).
  class TEntryPool {
   public:
    TEntryPool() = default;
    ~TEntryPool() { Clear(); }
    TEntryPool(const TEntryPool&) = delete;
    TEntryPool& operator=(const TEntryPool&) = delete;
    // A new block holding a copy of `info`; std::bad_alloc when memory runs out.
    PFileInfo Make(const TFileInfo& info, uint32_t& slot);
    void Free(PFileInfo entry);
    bool IsLive(PFileInfo entry) const;
    size_t SlotOf(PFileInfo entry) const;
    PFileInfo EntryAt(size_t slot) const;
    // Frees every block and chunk.
    void Clear();

   private:
    // Small chunks: a chunk's unused tail is memory a small volume's scan pays for in full.
    static constexpr size_t ChunkSlots = 256;
    struct TChunk {
      TFileInfo* Slots = nullptr;
      std::vector<bool> Live = std::vector<bool>(ChunkSlots);
    };
    // The chunk and slot of a block, nothing for a pointer that is none.
    bool Locate(PFileInfo entry, size_t& chunk, size_t& slot) const;

    std::vector<TChunk> chunks_;
    std::vector<std::pair<uintptr_t, size_t>> by_address_;  // chunk start -> chunk, sorted
    size_t used_ = ChunkSlots;                             // slots handed out of the last chunk
    std::vector<PFileInfo> free_slots_;
  };

  TListFilter list_filter_;
  int32_t file_count_ = 0;
  std::vector<uint32_t> entries_;  // by slot, in the order found
  TEntryPool pool_;
  std::vector<TDataRecord> data_;
  bool data_sorted_ = true;
};

// The most names a path holds, the root's included.
inline constexpr int32_t MaxPathDepth = 4096;

// The entry's name preceded by its parents' names, root first ("C:", "docs", "a.txt"). A cycle
// or a chain deeper than MaxPathDepth ends the walk.
std::vector<std::string> GetEntryPathNames(PFileInfo entry);
// Whether the entry's path reaches an entry without a parent (its root) within MaxPathDepth
// names; a deeper entry's path would lose its root.
bool IsPathComplete(PFileInfo entry);
// Those names joined by "\" ("C:\docs\a.txt").
std::string GetEntryFullPath(PFileInfo entry);

// The UTC file time as local date-time text; empty when it cannot be converted.
std::string FileTimeToText(TFileTime fileTime);
// The UTC file time as a local date-time value; false when it cannot be converted.
bool FileTimeToLocalDateTime(TFileTime fileTime, TDateTime& value);

// The size and attribute tests of a filter, shared by the list filter and the scan filter.
bool FilterSizeTest(const TFileFilter& filter, int64_t size);
bool FilterAttributesTest(const TFileFilter& filter, uint32_t attributes);

}  // namespace kw
