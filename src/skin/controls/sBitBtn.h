// The skinned bitmap button: the skinned push button with a glyph (the Glyph, or an item of an
// image list) placed with the caption by Layout and Alignment, the skin border drawn under or
// over them, grey or blended glyphs while not hot, disabled glyph looks, and a hook on the
// finished cache picture. Unskinned, an image-list item becomes a two-cell Glyph (its disabled
// look in the second cell).
#pragma once

#include "gui/BitBtn.h"
#include "gui/ControlTypes.h"
#include "gui/ImgList.h"
#include "skin/controls/sButton.h"

namespace kw {

// Where the caption of a glyph-and-caption block goes in the client rectangle `client`: glyph
// size g, text size t, spacing s (-1 spreads), margin m (-1 centres), alignment of the block and
// layout; `rightToLeft` swaps the glyph's left and right sides.
RECT CalcBitBtnCaption(const RECT& client, SIZE g, SIZE t, int s, int m, TAlignment alignment, TButtonLayout layout,
                       bool rightToLeft);

class TsBitBtn : public TsButtonPattern<TBitBtn> {
 public:
  explicit TsBitBtn(TComponent* owner);

  TsDisabledGlyphKind DisabledGlyphKind() const { return disabled_glyph_kind_; }
  void SetDisabledGlyphKind(TsDisabledGlyphKind kind);
  // The glyph is drawn grey while the button is not hot.
  bool Grayed() const { return grayed_; }
  void SetGrayed(bool value);
  // Percent (0..100) by which the glyph is blended into the face while the button is not hot.
  int Blend() const { return blend_; }
  void SetBlend(int value);
  // Kept and repainted on change; it moves nothing.
  int TextOffset() const { return text_offset_; }
  void SetTextOffset(int value);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  bool ShowCaption() const { return show_caption_; }
  void SetShowCaption(bool value);
  bool ShowFocus() const { return show_focus_; }
  void SetShowFocus(bool value);
  // Horizontal placement of the glyph-and-caption block.
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  // True draws glyph and caption over the skin border, false the border over them.
  bool DrawOverBorder() const { return draw_over_border_; }
  void SetDrawOverBorder(bool value);
  // Alignment of the caption's lines.
  TAlignment TextAlignment() const { return text_alignment_; }
  void SetTextAlignment(TAlignment value);
  // Called with the finished cache picture.
  TBmpPaintEvent OnPaint;

  int GlyphWidth();
  int GlyphHeight();
  // Where the glyph is drawn in the cache.
  RECT GlyphRect();
  void CaptionRect(RECT& rect) override;
  void PrepareCache() override;
  void ActionChange(TObject* sender, bool checkDefaults) override;

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void WMPaint(HDC dc) override;
  void DrawCaptionAndFocus() override;
  bool IsSkinned() override { return SkinData()->Skinned(false); }
  bool PressClearsUpdating() override { return true; }
  bool PaintFreesFadeTimer() override { return false; }

  void DrawGlyph();
  // The unskinned Glyph from the image list: the item, and its disabled look in a second cell.
  void MakeListGlyph();
  // The glyph comes from the image list.
  bool ListedGlyph() const;
  void BeforeSkinChange(int code) override;
  void AfterSkinChange(int code) override;

 private:
  SIZE TextSize();
  int MaxCaptionWidth();
  // Whether the image list has the item ImageIndex.
  bool HasListItem() const;
  template <class T>
  void Change(T& field, T value) {
    SetLookProperty(field, value, SkinData());
  }

  int saved_spacing_ = 4;
  TsDisabledGlyphKind disabled_glyph_kind_{dgBlended};
  bool grayed_ = false;
  int blend_ = 0;
  int text_offset_ = 0;
  int image_index_ = -1;
  TCustomImageList* images_ = nullptr;
  bool show_caption_ = true;
  bool show_focus_ = true;
  TAlignment alignment_ = taCenter;
  bool draw_over_border_ = true;
  TAlignment text_alignment_ = taCenter;
};

}  // namespace kw
