// The skinned panel: a container painted from its skin section once the skin paints.
#pragma once

#include "gui/Panel.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsPanel : public TPanel {
 public:
  explicit TsPanel(TComponent* owner) : TPanel(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
