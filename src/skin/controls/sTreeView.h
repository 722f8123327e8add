// The skinned tree view: its frame and scroll bars painted from the skin once the skin paints.
#pragma once

#include "gui/TreeView.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsTreeView : public TTreeView {
 public:
  explicit TsTreeView(TComponent* owner) : TTreeView(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
