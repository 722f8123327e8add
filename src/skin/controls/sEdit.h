// The skinned edit, with a bound caption label that follows it (moves, shows, hides and greys
// with it).
#pragma once

#include "gui/Edit.h"
#include "skin/core/sCommonData.h"

namespace kw {

class TsEdit : public TEdit {
 public:
  explicit TsEdit(TComponent* owner) : TEdit(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }
  TsBoundLabel* BoundLabel() { return &bound_label_; }

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(TWinControl* parent) override;

 protected:
  void Dispatch(TMessage& message) override;

 private:
  TsCommonData skin_data_{this};
  TsBoundLabel bound_label_{this};
};

}  // namespace kw
