// Fuzzes one MFT record: the fix-up, the attribute walk, every value reader and the data runs.
#include <cstdint>
#include <vector>

#include "engine/MftRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kw;
  std::vector<uint8_t> record(data, data + size);
  // The fix-up rewrites record bytes, so it runs on a private copy; input it rejects ends the run
  // before any parsing.
  if (!ApplyFixups(record)) return 0;
  const auto info = ParseRecordBytes(record, 0);
  if (!info) return 0;
  TAttrCursor cursor{info->RecordBytes()};
  while (const auto attr = cursor.Next()) {
    (void)attr->Name();
    (void)attr->StreamSize();
    const ByteView value = attr->Value();
    (void)ParseFileName(value);
    (void)ParseStdInfo(value);
    for (const TRun& run : ParseRuns(*attr, uint64_t{1} << 20)) (void)run;
  }
  // Besides the cursor walk, every attribute offset the parsed record keeps for each slot is
  // opened again through Attr and its Id read.
  for (size_t slot = 0; slot < AttrSlotCount; ++slot)
    for (size_t i = 0; i < info->AttrOffsets(static_cast<TAttrSlot>(slot)).size(); ++i) (void)info->Attr(static_cast<TAttrSlot>(slot), i).Id();
  return 0;
}
