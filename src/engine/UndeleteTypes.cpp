#include "engine/UndeleteTypes.h"

#include <atomic>

namespace kw {

void TFilterMasks::Assign(std::string Text) {
  static std::atomic<uint64_t> lastGeneration{0};
  Text_ = std::move(Text);
  Generation_ = ++lastGeneration;
}

bool TFileFilter::operator==(const TFileFilter& Other) const {
  return Masks.SameAssignment(Other.Masks) && SizeFrom == Other.SizeFrom && SizeTo == Other.SizeTo &&
         DateFrom == Other.DateFrom && DateTo == Other.DateTo && Attributes == Other.Attributes &&
         MinCondition == Other.MinCondition && Flags == Other.Flags && Folder == Other.Folder;
}

}  // namespace kw
