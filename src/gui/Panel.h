/*
 * Declares the panel's bevel, border and caption-alignment settings, whose setters repaint or
 * realign through Panel.cpp. TPanel is the concrete class and adds nothing.
 */
#pragma once
// Panels: containers with raised or sunken bevels, a border and a caption in the middle.
#include "gui/ControlTypes.h"
#include "gui/Form.h"
#include "gui/CustomControl.h"

namespace kw {

class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent* owner);

  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut cut);
  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut cut);
  int BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int width);
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

 protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(RECT& rect) override;
  void Dispatch(TMessage& message) override;
  void Paint() override;

 private:
  void BevelsChanged();

  // By default a panel has a raised outer bevel one pixel wide, no inner bevel, no border and a
  // centered caption.
  TBevelCut bevel_inner_ = bvNone;
  TBevelCut bevel_outer_ = bvRaised;
  int bevel_width_ = 1;
  TBorderStyle border_style_ = bsNone;
  TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

}  // namespace kw
