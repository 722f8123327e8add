/*
 * TButtonControl takes the focus itself on a mouse press and ignores CN_COMMAND while doing so;
 * TButton turns BN_CLICKED into Click, answers Enter and Escape through CM_DIALOGKEY, and moves
 * the default frame as the focus moves, keeping active_ in step with the BS_DEFPUSHBUTTON style.
 */
#include "gui/Button.h"

#include "gui/Form.h"

namespace kw {

// ---- TButtonControl ----------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  // The system button captures the mouse and reports the click itself.
  ControlStyle() = {csSetCaption, csDoubleClicks};
  SetTabStop(true);
}

void TButtonControl::SetWordWrap(bool value) { SetWindowParam(word_wrap_, value); }

void TButtonControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  if (word_wrap_) params.Style |= BS_MULTILINE;
}

void TButtonControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // clicks_disabled_ is set only around SetFocus, so a BN_CLICKED sent during the focus change
      // is dropped by the CN_COMMAND case below.
      if (HandleAllocated() && !Focused() && CanFocus()) {
        clicks_disabled_ = true;
        ::SetFocus(Handle());
        clicks_disabled_ = false;
        if (!Focused()) return;  // a handler moved the focus away: the press is over
      }
      break;
    case CN_COMMAND:
      if (clicks_disabled_) return;
      break;
  }
  TWinControl::WndProc(message);
}

// ---- TButton -----------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  CreateSubClass(params, "BUTTON");
  // At creation the style follows default_, not active_.
  params.Style |= (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND: return CNCommand(message);
    case CM_DIALOGKEY: return CMDialogKey(message);
    case CM_FOCUSCHANGED: return CMFocusChanged(message);
    default: return TButtonControl::Dispatch(message);
  }
}

void TButton::SetDefault(bool value) {
  if (default_ == value) return;
  default_ = value;
  if (!HandleAllocated()) return;
  TCustomForm* form = GetParentForm(this);
  TWinControl* focused = form ? form->ActiveControl() : nullptr;
  // While a button has the focus it keeps the frame, so the new default shows it only when the
  // focus is elsewhere.
  SetButtonStyle(value && !dynamic_cast<TButton*>(focused));
}

void TButton::SetButtonStyle(bool asDefault) {
  active_ = asDefault;
  if (!HandleAllocated()) return;
  // The low four bits hold the button type; only a push or default-push type is switched, so other
  // button types are left alone. BM_SETSTYLE's TRUE redraws the button.
  const LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE) & 0xF;
  const LONG_PTR wanted = asDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if (style != wanted && (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON))
    SendMessageA(Handle(), BM_SETSTYLE, wanted, TRUE);
}

void TButton::Click() {
  // The modal result reaches the form before the base Click runs.
  if (TCustomForm* form = GetParentForm(this); form && modal_result_ != 0) form->SetModalResult(modal_result_);
  TButtonControl::Click();
}

void TButton::CNCommand(TMessage& message) {
  if (HIWORD(message.WParam) == BN_CLICKED) Click();
}

void TButton::CMDialogKey(TMessage& message) {
  // Enter counts only while this button shows the default frame, and Escape only on the cancel
  // button; neither counts with any shift state held.
  const bool enter = message.WParam == VK_RETURN && active_;
  const bool escape = message.WParam == VK_ESCAPE && cancel_;
  if ((enter || escape) && KeyboardShiftState().Empty() && CanFocus()) {
    Click();
    // A nonzero result tells the form the key was used.
    message.Result = 1;
    return;
  }
  TButtonControl::Dispatch(message);
}

// A button with the focus shows the default frame itself; the default button shows it while the
// focus is on anything that is not a button.
void TButton::CMFocusChanged(TMessage& message) {
  // LParam carries the control gaining the focus.
  auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
  if (dynamic_cast<TButton*>(focused))
    SetButtonStyle(focused == this);
  else
    SetButtonStyle(default_);
  TButtonControl::Dispatch(message);
}

}  // namespace kw
