// The skinned edit: the system edit keeps painting its text, caret and selection in the
// section's colours, and the skin paints the border from the control's cache picture (which
// also holds the whole edit, text included, for printing and for children painting over it).
// It carries a bound caption label that follows it (moves, shows, hides and greys with it).
#pragma once

#include <memory>

#include "gui/Edit.h"
#include "skin/controls/sControlShared.h"
#include "skin/controls/sLabel.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/sConst.h"

namespace kw {

class TsEdit : public TEdit, private TsSkinChangeSteps {
 public:
  explicit TsEdit(TComponent* owner);
  ~TsEdit() override;
  void AfterConstruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }
  TsBoundLabel* BoundLabel() { return bound_label_.get(); }
  TsDisabledKind DisabledKind() const { return disabled_kind_; }
  void SetDisabledKind(TsDisabledKind kind);

  void SetBounds(int left, int top, int width, int height) override;
  void SetParent(TWinControl* parent) override;

  void PrepareCache();
  // The border's width: 0 without a border, else 2 in 3-D and 1 flat.
  int BorderWidthOfFrame() const;

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;

 private:
  // The border from the cache, into the window's frame (WM_NCPAINT).
  void PaintBorder();
  void PrintSkinned(TMessage& message);
  void RepaintFrame();
  void FollowWithLabel(const TMessage& message);
  void AfterSkinChange(int code) override;
  // The maps; the booleans say the message was handled whole.
  bool AnswerAnySkinCmd(TMessage& message);
  bool SkinnedMessage(TMessage& message);
  void AfterDefaultHandling(TMessage& message);
  void AfterSkinCmd(TMessage& message);
  void FocusLost();

  std::unique_ptr<TsCommonData> skin_data_;
  TsDisabledKind disabled_kind_{dkBlended};
  std::unique_ptr<TsBoundLabel> bound_label_;
};

}  // namespace kw
