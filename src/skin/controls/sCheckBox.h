// The skinned check box, and what it shares with the skinned radio button: while skinned the
// control takes the mouse and the space key over from the system button (which never sees a
// press), paints its glyph from an image list (check box only), from two glyph bitmaps of its
// own, or from the skin's GLOBALINFO images, and fades on presses. A ReadOnly control refuses
// every change by the user; code still changes it. A skin removal hands the state back to the
// system button.
#pragma once

#include <memory>

#include "gui/CheckBox.h"
#include "gui/ImgList.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sFade.h"

namespace kw {

template <class Base>
class TsCheckPattern : public Base, protected TsSkinChangeSteps {
 public:
  TsCheckPattern(TComponent* owner, int category);
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }

  bool Pressed = false;  // a press (mouse or space) is in progress
  TsFadeTimerOwner FadeTimer;
  TacAnimatEvents AnimatEvents{aeGlobalDef};

  TsDisabledKind DisabledKind() const { return disabled_kind_; }
  void SetDisabledKind(TsDisabledKind kind);
  // Three state cells side by side (normal, hot, pressed), each an image over its alpha mask.
  TBitmap* GlyphChecked() { return &glyph_checked_; }
  void SetGlyphChecked(const TBitmap& glyph);
  TBitmap* GlyphUnChecked() { return &glyph_unchecked_; }
  void SetGlyphUnChecked(const TBitmap& glyph);
  // Extra pixels between glyph and caption.
  int TextIndent() const { return text_indent_; }
  void SetTextIndent(int value);
  bool ShowFocus() const { return show_focus_; }
  void SetShowFocus(bool value);
  int Margin() const { return margin_; }
  void SetMargin(int value);
  virtual bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value) { read_only_ = value; }

  // Where the glyph goes in the control.
  RECT CheckRect();
  // The glyph cell of the state shown: 2 pressed, 1 hot, 0 normal.
  int GlyphState();
  void PrepareCache();
  bool CanAutoSize(int& newWidth, int& newHeight) override;
  void Invalidate() override;

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;
  void ActionChange(TObject* sender, bool checkDefaults) override;

  // The skin's GLOBALINFO image for the state shown; -1 when the skin has none.
  virtual int StateMaskIndex() = 0;
  // The image whose cell size places the glyph.
  virtual int SizeMaskIndex() = 0;
  // The user's change: a toggle, or a radio button chosen.
  virtual void UserCheck() = 0;
  // An image list's cell size, and its item for the state shown (check box only).
  virtual bool ListGlyph(SIZE& cell, TBitmap* item) { return false; }
  static constexpr bool kCheckBox = std::is_base_of_v<TCustomCheckBox, Base>;

  void WMPaint(HDC dc);
  void PaintToDC(HDC dc);
  bool Hot();
  void DrawCheck();
  void DrawCaption();
  // Takes the focus without the click the system would make of it.
  void TakeFocus();
  void ChangeLook();
  // A skin change of the own manager: a running fade stopped first, the look brought up to date after.
  void BeforeSkinChange(int code) override;
  void AfterSkinChange(int code) override;

  std::unique_ptr<TsCommonData> skin_data_;

 private:
  // The message maps; each true when the message was handled whole.
  bool AnswerAnySkinCmd(TMessage& message);
  bool SkinnedFocusAndHover(TMessage& message);
  bool FocusLost(TMessage& message, bool skinned);
  bool HandleSkinned(TMessage& message);
  bool UnskinnedMessage(TMessage& message);
  void CMMouseEnter();
  void CMMouseLeave();
  void WMSetFocus(TMessage& message);
  void ParentUpdated();
  void LeftPress(TMessage& message);
  void LeftRelease(TMessage& message);
  void SpaceDown();
  void SpaceUp();
  void BMSetCheck(TMessage& message);

  TsDisabledKind disabled_kind_{dkBlended};
  TBitmap glyph_unchecked_, glyph_checked_;
  int text_indent_ = 0;
  bool show_focus_ = true;
  int margin_ = 2;
  bool read_only_ = false;
  bool space_down_ = false;  // the space key went down on this control
};

class TsCheckBox : public TsCheckPattern<TCustomCheckBox> {
 public:
  explicit TsCheckBox(TComponent* owner) : TsCheckPattern(owner, ccCheckBox) {}

  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  // Image indexes of the two looks in Images.
  int ImgChecked() const { return img_checked_; }
  void SetImgChecked(int index);
  int ImgUnchecked() const { return img_unchecked_; }
  void SetImgUnchecked(int index);

 protected:
  int StateMaskIndex() override;
  int SizeMaskIndex() override;
  void UserCheck() override { Toggle(); }
  bool ListGlyph(SIZE& cell, TBitmap* item) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TCustomImageList* images_ = nullptr;
  int img_checked_ = 0;
  int img_unchecked_ = 0;
};

}  // namespace kw
