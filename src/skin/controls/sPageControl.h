// The skinned page control and its tab sheets: tabs and pages painted from the skin once the
// skin paints.
#pragma once

#include "gui/PageControl.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsPageControl : public TPageControl {
 public:
  explicit TsPageControl(TComponent* owner) : TPageControl(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

class TsTabSheet : public TTabSheet {
 public:
  explicit TsTabSheet(TComponent* owner) : TTabSheet(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
