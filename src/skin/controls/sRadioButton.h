// The skinned radio button.
#pragma once

#include "gui/CheckBox.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsRadioButton : public TRadioButton {
 public:
  explicit TsRadioButton(TComponent* owner) : TRadioButton(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
