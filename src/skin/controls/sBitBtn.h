// The skinned bitmap button: a push button with a glyph placed by Layout, Margin and Spacing.
#pragma once

#include "gui/BitBtn.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsBitBtn : public TBitBtn {
 public:
  explicit TsBitBtn(TComponent* owner) : TBitBtn(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
