// Skinned labels: text drawn by the parent, in the skin's text colour once the skin paints.
// TsEditLabel is the label a TsBoundLabel places beside its control.
#pragma once

#include "gui/Label.h"

namespace kw {

class TsBoundLabel;

class TsCustomLabel : public TCustomLabel {
 public:
  explicit TsCustomLabel(TComponent* owner) : TCustomLabel(owner) { SetTransparent(true); }
};

class TsLabel : public TsCustomLabel {
 public:
  explicit TsLabel(TComponent* owner) : TsCustomLabel(owner) {}
  // Whether the text takes the skin's colour rather than the label's own font colour.
  bool UseSkinColor() const { return use_skin_color_; }
  void SetUseSkinColor(bool value) { use_skin_color_ = value; }

 private:
  bool use_skin_color_ = true;
};

class TsEditLabel : public TsCustomLabel {
 public:
  TsEditLabel(TComponent* owner, TsBoundLabel* bound_label) : TsCustomLabel(owner), bound_label_(bound_label) {}
  TsBoundLabel* BoundLabel() const { return bound_label_; }

 private:
  TsBoundLabel* bound_label_;
};

}  // namespace kw
