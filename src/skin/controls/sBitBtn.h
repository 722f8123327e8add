// The skinned bitmap button: a push button with a glyph placed by Layout, Margin and Spacing.
#pragma once

#include "gui/Button.h"
#include "skin/core/sCommonData.h"

namespace kw {

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using enum TButtonLayout;

class TsBitBtn : public TButton {
 public:
  explicit TsBitBtn(TComponent* owner) : TButton(owner) {}
  TsCommonData* SkinData() { return &skin_data_; }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout layout) { layout_ = layout; }
  // Pixels between the edge and the glyph; -1 centres glyph and caption.
  int Margin() const { return margin_; }
  void SetMargin(int margin) { margin_ = margin; }
  // Pixels between the glyph and the caption.
  int Spacing() const { return spacing_; }
  void SetSpacing(int spacing) { spacing_ = spacing; }

 private:
  TsCommonData skin_data_{this};
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
};

}  // namespace kw
