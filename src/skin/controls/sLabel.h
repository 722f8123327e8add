// Skinned labels: text drawn by the parent, in the text colour of the DefaultManager's skin
// while it is active (the system's text colour again when the skin goes), and disabled text
// blended into the parent's colour rather than embossed. TsEditLabel is the label a
// TsBoundLabel places beside its control.
#pragma once

#include "gui/Label.h"

namespace kw {

class TsBoundLabel;

// The DefaultManager's skin is loaded and shown.
bool DefaultSkinActive();

class TsCustomLabel : public TCustomLabel {
 public:
  explicit TsCustomLabel(TComponent* owner) : TCustomLabel(owner) { SetTransparent(true); }
  // The font to paint with: the label's, in the skin's text colour while the skin gives one.
  virtual TFont* GetSkinFont();

 protected:
  void WndProc(TMessage& message) override;
  void Paint() override;
  void DoDrawText(RECT& rect, UINT flags) override;
  void FontColorChanged() override;
  // The skin's text colour into the font (when it gives one).
  void TakeSkinFontColor();

 private:
  // Set while the label takes the skin's font colour for a paint: that change repaints nothing.
  bool taking_skin_font_ = false;
};

class TsLabel : public TsCustomLabel {
 public:
  explicit TsLabel(TComponent* owner) : TsCustomLabel(owner) {}
  // Whether the text takes the skin's colour rather than the label's own font colour.
  bool UseSkinColor() const { return use_skin_color_; }
  void SetUseSkinColor(bool value) { use_skin_color_ = value; }
  TFont* GetSkinFont() override;

 protected:
  void WndProc(TMessage& message) override;

 private:
  bool use_skin_color_ = true;
};

class TsEditLabel : public TsLabel {
 public:
  TsEditLabel(TComponent* owner, TsBoundLabel* bound_label) : TsLabel(owner), bound_label_(bound_label) {}
  TsBoundLabel* BoundLabel() const { return bound_label_; }

 private:
  TsBoundLabel* bound_label_;
};

}  // namespace kw
