// The skinned group box.
#pragma once

#include "gui/GroupBox.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsGroupBox : public TGroupBox {
 public:
  explicit TsGroupBox(TComponent* owner) : TGroupBox(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
