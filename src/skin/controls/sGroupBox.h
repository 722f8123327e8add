// The skinned group box: a container whose framed face comes from its skin section, with the
// caption set into the top edge over the parent's picture (or over a section of its own,
// CaptionSkin). Its children paint over its cache picture.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "gui/GroupBox.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sCommonData.h"

namespace kw {

// Where the caption sits in the top edge.
enum class TsGroupCaptionLayout { clTopLeft, clTopCenter, clTopRight };
using enum TsGroupCaptionLayout;

class TsGroupBox : public TGroupBox, private TsSkinChangeSteps {
 public:
  explicit TsGroupBox(TComponent* owner);
  ~TsGroupBox() override;
  void AfterConstruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }
  TsGroupCaptionLayout CaptionLayout() const { return caption_layout_; }
  void SetCaptionLayout(TsGroupCaptionLayout layout);
  // Moves the client area down (and, when negative, the caption up).
  int CaptionYOffset() const { return caption_y_offset_; }
  void SetCaptionYOffset(int offset);
  // The section behind the caption; empty: the parent's picture.
  const std::string& CaptionSkin() const { return caption_skin_; }
  void SetCaptionSkin(const std::string& section);
  // How far the caption's rectangle reaches at least beyond a short caption.
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int width) { bevel_width_ = width; }

  int CaptionHeight();
  // The caption's rectangle in the cache picture.
  RECT CaptionRect();
  void PrepareCache();
  void PaintToDC(HDC dc);

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void AdjustClientRect(RECT& rect) override;
  void Paint() override;

 private:
  // The children hear every skin change too; the box repaints once they know.
  TWinControl* SkinChildren() override { return this; }
  void AfterChildrenKnow(int code) override;
  // The skinned maps; true when the message was handled whole.
  bool HandleSkinCommand(TMessage& message);
  bool SkinnedMessage(TMessage& message);
  void PaintCaption(const RECT& rect, const TsCacheSource& source);

  std::unique_ptr<TsCommonData> skin_data_;
  TsGroupCaptionLayout caption_layout_ = clTopLeft;
  int caption_y_offset_ = 0;
  std::string caption_skin_;
  int bevel_width_ = 1;
};

}  // namespace kw
