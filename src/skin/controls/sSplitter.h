// The skinned splitter.
#pragma once

#include "gui/Splitter.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsSplitter : public TSplitter {
 public:
  explicit TsSplitter(TComponent* owner) : TSplitter(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
