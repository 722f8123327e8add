// The skinned radio button: the skinned check box's twin (see sCheckBox.h), drawn from the
// skin's RADIOCHECKED and RADIOUNCHECKED images; the user's press chooses it.
#pragma once

#include "skin/controls/sCheckBox.h"

namespace kw {

class TsRadioButton : public TsCheckPattern<TRadioButton> {
 public:
  explicit TsRadioButton(TComponent* owner) : TsCheckPattern(owner, ccRadioButton) {}
  void SetChecked(bool value) override;

 protected:
  int StateMaskIndex() override;
  int SizeMaskIndex() override { return StateMaskIndex(); }
  void UserCheck() override { SetChecked(true); }
};

}  // namespace kw
