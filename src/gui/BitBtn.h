#pragma once
// Bitmap buttons: a push button that draws itself with a glyph beside, above or below its
// caption. The glyph bitmap holds NumGlyphs pictures side by side: up, disabled, pressed, down.
#include <memory>

#include "gui/Bitmap.h"
#include "gui/Button.h"
#include "gui/ImgList.h"

namespace kw {

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using enum TButtonLayout;

// Where a button's glyph and caption go, from the sizes alone: the arithmetic the bit button
// paints with, apart from any window so it can be tested as a table.
struct TButtonLayoutResult {
  POINT glyph{};
  RECT text{};
};
TButtonLayoutResult CalcButtonLayout(const RECT& client, SIZE glyph, SIZE text, TButtonLayout layout, int margin,
                                     int spacing);

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;

  // The glyph bitmap (a copy is kept); its bottom-left pixel's colour is transparent.
  TBitmap* Glyph() { return &glyph_; }
  void SetGlyph(const TBitmap& glyph);
  int NumGlyphs() const { return num_glyphs_; }
  void SetNumGlyphs(int count);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout layout);
  // Pixels from the edge to the glyph; -1 centres glyph and caption together.
  int Margin() const { return margin_; }
  void SetMargin(int margin);
  // Pixels between glyph and caption; -1 spreads them evenly.
  int Spacing() const { return spacing_; }
  void SetSpacing(int spacing);

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void SetButtonStyle(bool asDefault) override;
  // Paints the face, the glyph and the caption (CN_DRAWITEM).
  virtual void DrawItem(const DRAWITEMSTRUCT& item);

 private:
  void GlyphChanged(TObject* sender);
  // The glyph's pictures in an image list, made when first drawn.
  TCustomImageList* GlyphList();

  TBitmap glyph_;
  int num_glyphs_ = 1;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  TOwned<TImageList> glyph_list_;
  bool glyph_list_valid_ = false;
};

}  // namespace kw
