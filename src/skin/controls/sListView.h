// The skinned list view: its frame, header and scroll bars painted from the skin once the skin
// paints.
#pragma once

#include "gui/ListView.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsListView : public TCustomListView {
 public:
  explicit TsListView(TComponent* owner) : TCustomListView(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }

 private:
  TsCommonData skin_data_{this};
};

}  // namespace kw
