#pragma once
// Group boxes: an etched frame with the caption set into its top edge, around child controls.
#include "gui/CustomControl.h"

namespace kw {

class TCustomGroupBox : public TCustomControl {
 public:
  explicit TCustomGroupBox(TComponent* owner);

 protected:
  void AdjustClientRect(RECT& rect) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;
  // The height of the caption line in the control's font.
  int CaptionHeight();
};

class TGroupBox : public TCustomGroupBox {
 public:
  explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

}  // namespace kw
