#pragma once
// Single-line text boxes over the system's EDIT class. Keys reach OnKeyDown (the key by
// reference: set it to 0 to eat it) and OnKeyPress before the box sees them; OnChange follows
// every change of the text, by the user or by code.
#include <string>

#include "gui/ControlTypes.h"
#include "gui/Form.h"
#include "gui/WinControl.h"

namespace kw {

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
using enum TEditCharCase;

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* owner);

  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value);
  // Shown instead of every character; '\0' shows the text.
  char PasswordChar() const { return password_char_; }
  void SetPasswordChar(char ch);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool value);
  // The most characters the user may type; 0 for no limit of our own.
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int length);
  TEditCharCase CharCase() const { return char_case_; }
  void SetCharCase(TEditCharCase value);
  // Bevels for a look of its own (a skin paints them; the system's box shows its border only).
  TBevelKind BevelKind() const { return bevel_kind_; }
  void SetBevelKind(TBevelKind kind);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut cut);
  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut cut);
  bool AutoSelect() const { return auto_select_; }
  void SetAutoSelect(bool value) { auto_select_ = value; }
  bool Modified();
  void SetModified(bool value);

  int SelStart();
  void SetSelStart(int start);
  int SelLength();
  void SetSelLength(int length);
  std::string SelText();
  void SetSelText(const std::string& text);
  void SelectAll();
  void Clear() { SetText(""); }

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  virtual void Change();
  void CNCommand(TMessage& message);
  void CMEnter(TMessage& message);

 private:
  bool read_only_ = false;
  char password_char_ = '\0';
  TBorderStyle border_style_ = bsSingle;
  bool ctl3d_ = true;
  int max_length_ = 0;
  TEditCharCase char_case_ = ecNormal;
  bool auto_select_ = true;
  TBevelKind bevel_kind_ = bkNone;
  TBevelCut bevel_inner_ = bvRaised;
  TBevelCut bevel_outer_ = bvLowered;
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

}  // namespace kw
