// Reads an NTFS volume's master file table through the volume's disk buffer: the boot sector,
// where each record lies, single records with their fix-up, and an entry's attributes (also
// those spread over extension records through an $ATTRIBUTE_LIST), names, times, sizes, data
// runs and streams. It keeps no record cache: every call reads the disk again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DiskBuffer.h"
#include "engine/MftRecord.h"
#include "engine/UndeleteTypes.h"

namespace kw {

// One data stream of an entry: its name (empty for the unnamed stream) and size.
struct TNtfsDataStreamInfo {
  std::string Name;
  int64_t Size = 0;
};
using TNtfsDataStreamInfoArr = std::vector<TNtfsDataStreamInfo>;

// The state of a walk over all attributes of one type (TMftParser::FirstAttr / NextAttr).
// An attribute it hands out stays valid until the next call on the context, or, when it points
// into the info's record, while the info lives.
class TNtfsAttrLookupContext {
 private:
  friend class TMftParser;
  const TNtfsFileInfo* info_ = nullptr;
  uint32_t type_ = 0;
  int32_t id_ = AnyId;
  size_t index_ = 0;  // next index into the type's slot (no attribute list)
  // The attribute-list walk.
  bool through_list_ = false;
  bool list_loaded_ = false;
  std::vector<uint8_t> list_buffer_;  // a non-resident list's value, read from its runs
  ByteView list_;
  size_t entry_ = 0;            // offset of the next list entry
  std::vector<uint8_t> copy_;   // the attribute fetched last through the list
  std::unique_ptr<TNtfsFileInfo> loaded_;  // the record read again for an info that dropped it
};

class TMftParser {
 public:
  // Largest non-resident attribute list read (a bigger stated size is cut here).
  static constexpr uint64_t MaxAttributeList = 16u << 20;

  // Reads and checks the boot sector, then the runs of $MFT (Init). `disk` is not owned.
  explicit TMftParser(TDiskBuffer& disk);
  virtual ~TMftParser();
  TMftParser(const TMftParser&) = delete;
  TMftParser& operator=(const TMftParser&) = delete;

  // Drops MftRuns.
  virtual void Clear();

  // False when the boot sector was unreadable or is no usable NTFS boot sector (every size is 0
  // then), or when neither $MFT's record 0 nor its copy in $MFTMirr could be read;
  // ERR_COULD_NOT_READ_DISK was set.
  bool IsValid() const { return valid_; }

  // Volume byte offset of record n; -1 when it cannot lie on the volume (a sparse part of
  // $MFT, an overflow). Records beyond the runs are placed as if $MFT went on contiguously.
  int64_t RecordOffset(uint64_t n) const;
  // The number of the record at that volume offset (RecordOffset's inverse); nothing for an
  // offset where no record of $MFT starts.
  std::optional<uint32_t> RecordAt(int64_t offset) const;
  // The record at that offset, fixed up; empty when it cannot be read in full, lacks "FILE" or
  // fails the fix-up.
  std::vector<uint8_t> ReadRecord(int64_t offset);
  // The record at that offset parsed (ParseOnlyDeletedBase: deleted base records only). `valid`
  // tells whether a readable record stood there, also when the flags refused it.
  std::unique_ptr<TNtfsFileInfo> ParseRecord(uint32_t flags, bool& valid, int64_t offset);
  // Whether the last record read found the disk unreadable there (not merely no record).
  bool LastReadFailed() const { return last_read_failed_; }
  // The runs of a non-resident attribute, clipped to the volume.
  TRunList ParseRuns(const TAttribute& attr) const;

  // Every attribute of the type (AnyType: every one) with the id (AnyId: any), in lookup
  // order: the record's own, or those its attribute list names. Nothing when there is none.
  std::optional<TAttribute> FirstAttr(const TNtfsFileInfo& info, uint32_t type, TNtfsAttrLookupContext& context,
                                      int32_t id = AnyId);
  std::optional<TAttribute> NextAttr(TNtfsAttrLookupContext& context);
  // The whole record of an info that dropped it, read again from its place in $MFT; nil when it
  // has none, cannot be read or no longer holds that record.
  std::unique_ptr<TNtfsFileInfo> Reload(const TNtfsFileInfo& info);
  void DoneLookup(TNtfsAttrLookupContext& context);

  // The first Win32 or POSIX name (8.3 names are passed over) in the code page; sets
  // `info`.Parent. Empty when there is none; an 8.3 name still gives the parent then.
  std::string GetFileName(TNtfsFileInfo& info);
  // The size of the unnamed stream; sets `info`.CompressionUnit (0 unless the stream is
  // non-resident and compressed).
  int64_t GetDataSize(TNtfsFileInfo& info);
  TRunList GetDataRuns(const TNtfsFileInfo& info);
  // Attributes and times into `entry`; sets `info`'s Compressed and Encrypted flags. False when
  // the record has no $STANDARD_INFORMATION.
  bool GetStdInfo(TNtfsFileInfo& info, TFileInfo& entry);
  // The entry's data streams, each name once (compared ignoring case), in lookup order.
  TNtfsDataStreamInfoArr GetStreams(const TNtfsFileInfo& info);
  // A copy of the first attribute of the stream (`name` empty: the unnamed stream), and in `runs`
  // the runs of all its non-resident extents in order. Nothing when there is no such stream.
  std::optional<std::vector<uint8_t>> GetStreamAttr(const TNtfsFileInfo& info, const std::string& name,
                                                    TRunList& runs);

  uint32_t BytesPerSector() const { return bytes_per_sector_; }
  uint32_t RecordSize() const { return record_size_; }
  uint32_t ClusterSize() const { return cluster_size_; }
  uint64_t ClusterCount() const { return cluster_count_; }
  int64_t MftSize() const { return mft_size_; }
  const TRunList& MftRuns() const { return mft_runs_; }
  TDiskBuffer& Disk() const { return disk_; }

 private:
  void Init();
  bool ReadBootSector();
  std::optional<TAttribute> ListNextAttr(TNtfsAttrLookupContext& context);
  void LoadList(TNtfsAttrLookupContext& context);

  TDiskBuffer& disk_;
  bool valid_ = false;
  bool last_read_failed_ = false;
  std::vector<uint8_t> boot_;  // the first 92 bytes of the boot sector
  uint32_t bytes_per_sector_ = 0;
  uint32_t cluster_size_ = 0;
  uint32_t record_size_ = 0;
  uint64_t cluster_count_ = 0;
  uint64_t mft_cluster_ = 0;
  uint64_t mft_mirr_cluster_ = 0;  // 0: none usable
  int64_t mft_size_ = 0;
  TRunList mft_runs_;
};

}  // namespace kw
