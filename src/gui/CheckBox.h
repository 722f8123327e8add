#pragma once
// Check boxes and radio buttons over the system's BUTTON class. The control keeps the state
// itself (the system's automatic styles are not used), so code and users change it the same way
// and a hook may take the painting over without losing it.
#include "gui/Button.h"
#include "gui/ControlTypes.h"

namespace kw {

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
using enum TCheckBoxState;

class TCustomCheckBox : public TButtonControl {
 public:
  explicit TCustomCheckBox(TComponent* owner);

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool Checked() const override { return state_ == cbChecked; }
  void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }
  // A click then passes through the grayed state.
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool value) { allow_grayed_ = value; }
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight alignment);

  // The user's change: unchecked -> (grayed ->) checked -> unchecked.
  virtual void Toggle();

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void CNCommand(TMessage& message);

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allow_grayed_ = false;
  TLeftRight alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
 public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// Checking a radio button unchecks the other radio buttons of the same parent.
class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* owner);

  bool Checked() const override { return checked_; }
  void SetChecked(bool value) override;
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight alignment);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void CNCommand(TMessage& message);

 private:
  void TurnSiblingsOff();

  bool checked_ = false;
  TLeftRight alignment_ = taRightJustify;
};

}  // namespace kw
