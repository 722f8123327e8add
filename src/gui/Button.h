#pragma once
// Push buttons over the system's BUTTON class. The click comes from the button's own BN_CLICKED
// (reflected back as CN_COMMAND), so a press gives exactly one Click however it was made: mouse,
// space bar, Enter on the default button, Escape on the cancel button, or BM_CLICK.
#include "gui/WinControl.h"

namespace kw {

// What every button-like control shares: the click held back while the control takes the
// focus on a mouse press (a radio button would otherwise be chosen by the focus change alone),
// and word wrapping of the caption.
class TButtonControl : public TWinControl {
 public:
  explicit TButtonControl(TComponent* owner);

  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  virtual bool Checked() const { return false; }
  virtual void SetChecked(bool value) {}

 protected:
  void WndProc(TMessage& message) override;
  void CreateParams(TCreateParams& params) override;
  bool ClicksDisabled() const { return clicks_disabled_; }
  void SetClicksDisabled(bool value) { clicks_disabled_ = value; }

 private:
  bool clicks_disabled_ = false;
  bool word_wrap_ = false;
};

class TButton : public TButtonControl {
 public:
  explicit TButton(TComponent* owner);

  // The default button answers Enter and shows the default frame while no other button has the
  // focus; the cancel button answers Escape.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  // Given to the parent form when the button is clicked (a modal form then closes).
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int result) { modal_result_ = result; }

  void Click() override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  // Shows the default frame or takes it off.
  virtual void SetButtonStyle(bool asDefault);

  void CNCommand(TMessage& message);
  void CMDialogKey(TMessage& message);
  void CMFocusChanged(TMessage& message);

  bool Active() const { return active_; }
  void SetActive(bool active) { active_ = active; }

 private:
  bool default_ = false;
  bool cancel_ = false;
  bool active_ = false;  // shows the default frame now
  int modal_result_ = 0;
};

}  // namespace kw
