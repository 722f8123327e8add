/*
 * Check boxes and radio buttons are BUTTON windows whose mark follows state kept in the control.
 * CreateParams picks the style, and CreateWnd pushes the kept state onto each new window. Window
 * clicks arrive as CN_COMMAND and reach ButtonNotify, where each kind turns them into a state
 * change, announced with Click outside loading.
 */
#include "gui/CheckBox.h"

namespace kw {

// ---- TCheckButtonControl -----------------------------------------------------------------------

TCheckButtonControl::TCheckButtonControl(TComponent* owner, DWORD buttonStyle, int width)
    : TButtonControl(owner), button_style_(buttonStyle) {
  // 17 is the height every check control starts with; the width comes from the subclass (97 for a
  // check box, 113 for a radio button).
  SetBounds(0, 0, width, 17);
}

void TCheckButtonControl::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  params.Style |= button_style_;
  // Without this flag the text stays right of the mark, the taRightJustify default.
  if (alignment_ == taLeftJustify) params.Style |= BS_LEFTTEXT;
}

void TCheckButtonControl::CreateWnd() {
  TButtonControl::CreateWnd();
  // A new window starts unchecked, so the kept state is shown as soon as the window exists.
  ShowCheckState();
}

void TCheckButtonControl::ShowCheckState() {
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, CheckState(), 0);
}

void TCheckButtonControl::Dispatch(TMessage& message) {
  // The notification code is in the high word of WParam; it goes to ButtonNotify and not on to the
  // base class.
  if (message.Msg == CN_COMMAND) return ButtonNotify(HIWORD(message.WParam));
  TButtonControl::Dispatch(message);
}

// ---- TCustomCheckBox ---------------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TCheckButtonControl(owner, BS_3STATE, 97) {}

void TCustomCheckBox::SetState(TCheckBoxState state) {
  if (state_ == state) return;
  state_ = state;
  ShowCheckState();
  if (IsLoading()) return;
  // A CM_CHANGED handler may free the control; the weak reference then turns null and Click is
  // skipped.
  TWeakRef<TControl> self(this);
  Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this));
  if (self && !ClicksDisabled()) Click();
}

void TCustomCheckBox::Toggle() {
  switch (state_) {
    // With AllowGrayed a click goes unchecked, grayed, checked; without it grayed is skipped.
    case cbUnchecked: SetState(allow_grayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::ButtonNotify(WORD code) {
  if (code == BN_CLICKED) Toggle();
}

// ---- TRadioButton ------------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner) : TCheckButtonControl(owner, BS_RADIOBUTTON, 113) {}

void TRadioButton::SetChecked(bool value) {
  if (checked_ == value) return;
  checked_ = value;
  ShowCheckState();
  // Unchecking neither touches siblings nor clicks, so the calls from TurnSiblingsOff go one level
  // deep.
  if (!value) return;
  TurnSiblingsOff();
  if (!IsLoading() && !ClicksDisabled()) Click();
}

void TRadioButton::TurnSiblingsOff() {
  if (!Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* sibling = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
    if (sibling && sibling != this) sibling->SetChecked(false);
  }
}

void TRadioButton::ButtonNotify(WORD code) {
  switch (code) {
    // Clicking a button already checked changes nothing, since SetChecked returns early.
    case BN_CLICKED: SetChecked(true); break;
    case BN_DOUBLECLICKED: DblClick(); break;
  }
}

}  // namespace kw
