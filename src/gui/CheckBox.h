#pragma once
// Check boxes and radio buttons over the system's BUTTON class. The control keeps the state
// itself (the system's automatic styles are not used), so code and users change it the same way
// and a hook may take the painting over without losing it.
#include "gui/Button.h"
#include "gui/ControlTypes.h"

namespace kw {

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
using enum TCheckBoxState;

// What a check box and a radio button share: a BUTTON window of one kind showing the check
// state the control keeps, its text left or right of the mark, and the window's notifications.
class TCheckButtonControl : public TButtonControl {
 public:
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight alignment) { SetWindowParam(alignment_, alignment); }

 protected:
  TCheckButtonControl(TComponent* owner, DWORD buttonStyle, int width);
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  // The state the window shows (BM_SETCHECK's BST_ value), and showing a new one.
  virtual WPARAM CheckState() const = 0;
  void ShowCheckState();
  // BN_CLICKED, BN_DOUBLECLICKED ... from the window.
  virtual void ButtonNotify(WORD code) = 0;

 private:
  DWORD button_style_;
  TLeftRight alignment_ = taRightJustify;
};

class TCustomCheckBox : public TCheckButtonControl {
 public:
  explicit TCustomCheckBox(TComponent* owner);

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool Checked() const override { return state_ == cbChecked; }
  void SetChecked(bool value) override { SetState(value ? cbChecked : cbUnchecked); }
  // A click then passes through the grayed state.
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool value) { allow_grayed_ = value; }

  // The user's change: unchecked -> (grayed ->) checked -> unchecked.
  virtual void Toggle();

 protected:
  WPARAM CheckState() const override { return static_cast<WPARAM>(state_); }
  void ButtonNotify(WORD code) override;

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allow_grayed_ = false;
};

class TCheckBox : public TCustomCheckBox {
 public:
  explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// Checking a radio button unchecks the other radio buttons of the same parent.
class TRadioButton : public TCheckButtonControl {
 public:
  explicit TRadioButton(TComponent* owner);

  bool Checked() const override { return checked_; }
  void SetChecked(bool value) override;

 protected:
  WPARAM CheckState() const override { return checked_ ? BST_CHECKED : BST_UNCHECKED; }
  void ButtonNotify(WORD code) override;

 private:
  void TurnSiblingsOff();

  bool checked_ = false;
};

}  // namespace kw
