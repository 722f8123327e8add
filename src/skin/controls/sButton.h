// The skinned push button: face, frame and fades from the skin once the skin paints.
#pragma once

#include "gui/Button.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsButton : public TButton {
 public:
  explicit TsButton(TComponent* owner) : TButton(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
