/*
 * Stamps each mask assignment with a fresh number from a process-wide atomic counter. Filter
 * equality compares masks by that stamp, so assigning the same text again still counts as a
 * change.
 */
#include "engine/UndeleteTypes.h"

#include <atomic>

namespace kw {

void TFilterMasks::Assign(std::string text) {
  static std::atomic<uint64_t> lastGeneration{0};
  text_ = std::move(text);
  generation_ = ++lastGeneration;
}

bool TFileFilter::operator==(const TFileFilter& other) const {
  return Masks.SameAssignment(other.Masks) && SizeFrom == other.SizeFrom && SizeTo == other.SizeTo &&
         DateFrom == other.DateFrom && DateTo == other.DateTo && Attributes == other.Attributes &&
         MinCondition == other.MinCondition && Flags == other.Flags && Folder == other.Folder;
}

}  // namespace kw
