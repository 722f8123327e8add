/*
 * Lays out and paints the skinned bitmap button. CalcBitBtnCaption places the caption against the
 * glyph, and GlyphRect places the glyph from the same sizes. PrepareCache paints face, border,
 * caption and glyph into the skin data's cache bitmap, in an order set by DrawOverBorder. The
 * glyph comes from Glyph or from an item of Images. Under a skin the item is drawn at paint time;
 * without one, MakeListGlyph turns it into a two-frame Glyph, which is rebuilt when the skin is
 * removed and cleared when one loads.
 */
#include "skin/controls/sBitBtn.h"

#include <algorithm>

#include "gui/ActnList.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sVclUtils.h"

namespace kw {

namespace {

TColor TopLeftPixel(TBitmap* bmp) {
  TacFast24 pixels;
  pixels.Attach(bmp);
  return pixels.Pixel(0, 0);
}

}  // namespace

RECT CalcBitBtnCaption(const RECT& client, SIZE g, SIZE t, int s, int m, TAlignment alignment, TButtonLayout layout,
                       bool rightToLeft) {
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (rightToLeft && layout == blGlyphLeft)
    layout = blGlyphRight;
  else if (rightToLeft && layout == blGlyphRight)
    layout = blGlyphLeft;
  // across means the glyph stands beside the caption, which is then centred over the height;
  // otherwise the caption is centred over the width.
  const bool across = layout == blGlyphLeft || layout == blGlyphRight;
  POINT text{};
  if (across)
    text.y = (h - t.cy + 1) / 2;
  else
    text.x = (w - t.cx + 1) / 2;
  // A caption or glyph of zero width leaves no spacing between them.
  if (t.cx == 0 || g.cx == 0) s = 0;
  // m == -1 picks the margin. With spacing set and centred alignment, the margin centres glyph,
  // spacing and caption together: w 100, glyph 16, spacing 4 and caption 40 give m = (100 - 60 +
  // 1) / 2 = 20. Other alignments get 2. With negative spacing, margin and spacing each take a
  // third of the free room: (100 - 56) / 3 = 14.
  if (m == -1) {
    if (s >= 0) {
      if (alignment == taCenter)
        m = across ? (w - (g.cx + s + t.cx) + 1) / 2 : (h - (g.cy + s + t.cy) + 1) / 2;
      else
        m = 2;
    } else {
      m = across ? (w - (g.cx + t.cx)) / 3 : (h - (g.cy + t.cy)) / 3;
      s = m;
    }
  } else if (s < 0) {
    // With a given margin and negative spacing, the spacing takes half of what the margin, glyph
    // and caption leave.
    s = across ? ((w - m - g.cx) - t.cx) / 2 : ((h - m - g.cy) - t.cy) / 2;
  }
  switch (layout) {
    case blGlyphLeft:
      // When centred, glyph, spacing and caption are centred as one, with the caption after the
      // glyph. With the figures above: (100 - 40 - 4 - 16) / 2 + 20 = 40.
      if (alignment == taLeftJustify)
        text.x = m + g.cx + s;
      else if (alignment == taRightJustify)
        text.x = w - m - t.cx;
      else
        text.x = ((w - t.cx - s) - g.cx) / 2 + s + g.cx;
      break;
    case blGlyphRight:
      if (alignment == taLeftJustify)
        text.x = m;  // the glyph at m + t + s, the text s + t before it
      else if (alignment == taRightJustify)
        text.x = w - m - g.cx - s - t.cx;
      else
        text.x = ((w - t.cx - s) - g.cx) / 2;
      break;
    case blGlyphTop: text.y = ((h - g.cy - s) - t.cy) / 2 + g.cy + s; break;
    case blGlyphBottom: {
      // k is half the room the group leaves, and below the caption come the spacing, the glyph and
      // k.
      const int k = ((h - g.cy - s) - t.cy) / 2;
      text.y = h - g.cy - k - s - t.cy;
      break;
    }
  }
  RECT r{0, 0, t.cx, t.cy};
  OffsetRect(&r, text.x + client.left, text.y + client.top);
  return r;
}

TsBitBtn::TsBitBtn(TComponent* owner) : TsButtonPattern(owner, ccBitBtn) {}

void TsBitBtn::Loaded() {
  TsButtonPattern::Loaded();
  SetActiveLook(Default());
}

void TsBitBtn::Notification(TComponent* component, TOperation operation) {
  TsButtonPattern::Notification(component, operation);
  // Forgets the image list once it is freed; the FreeNotification call in SetImages is what makes
  // it report this.
  if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

void TsBitBtn::SetDisabledGlyphKind(TsDisabledGlyphKind kind) {
  if (kind == disabled_glyph_kind_) return;
  disabled_glyph_kind_ = kind;
  SkinData()->Invalidate();
  // Only an unskinned button keeps the list item as its Glyph; a skinned one draws the item at
  // paint time.
  if (images_ && images_->Count() > 0 && !SkinData()->Skinned(false)) MakeListGlyph();
}

void TsBitBtn::SetGrayed(bool value) { Change(grayed_, value); }
// Held in 0..100 because the glyph is drawn with blend_ / 100 as its factor.
void TsBitBtn::SetBlend(int value) { Change(blend_, std::clamp(value, 0, 100)); }
void TsBitBtn::SetTextOffset(int value) { Change(text_offset_, value); }
void TsBitBtn::SetShowCaption(bool value) { Change(show_caption_, value); }
void TsBitBtn::SetShowFocus(bool value) { Change(show_focus_, value); }
void TsBitBtn::SetAlignment(TAlignment value) { Change(alignment_, value); }
void TsBitBtn::SetDrawOverBorder(bool value) { Change(draw_over_border_, value); }
void TsBitBtn::SetTextAlignment(TAlignment value) { Change(text_alignment_, value); }

void TsBitBtn::SetImageIndex(int index) {
  if (index == image_index_) return;
  image_index_ = index;
  SkinData()->Invalidate();
  if (images_) MakeListGlyph();
}

void TsBitBtn::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
  SkinData()->Invalidate();
  if (images_) MakeListGlyph();
}

// The action brings its own look: the glyph of the one before goes.
void TsBitBtn::ActionChange(TObject* sender, bool checkDefaults) {
  SetGlyph(TBitmap());
  TsButtonPattern::ActionChange(sender, checkDefaults);
  SkinData()->Invalidate();
}

bool TsBitBtn::HasListItem() const { return images_ && image_index_ >= 0 && image_index_ < images_->Count(); }

// ---- Sizes and places --------------------------------------------------------------------------

int TsBitBtn::GlyphWidth() {
  // Glyph is a strip of NumGlyphs frames, so 64 wide with 4 frames gives 16. With no Glyph the
  // list's item width is used.
  if (!Glyph()->Empty()) return Glyph()->Width() / std::max(1, NumGlyphs());
  return images_ && image_index_ >= 0 ? images_->Width() : 0;
}

int TsBitBtn::GlyphHeight() {
  if (!Glyph()->Empty()) return Glyph()->Height();
  return images_ && image_index_ >= 0 ? images_->Height() : 0;
}

int TsBitBtn::MaxCaptionWidth() {
  if (!show_caption_ || Caption().empty()) return 0;
  const int g = GlyphWidth();
  // Example: Width 100, margin 4, glyph 16 and spacing 4 give 100 - 8 - 20 = 72.
  return Width() - 2 * Margin() - (g != 0 ? g + Spacing() : 0);
}

// A hidden caption is measured all the same (on one line, its room being 0), so the glyph keeps
// the place it has beside the caption.
SIZE TsBitBtn::TextSize() {
  if (Caption().empty()) return {0, 0};
  RECT r{0, 0, MaxCaptionWidth(), 0};
  TCanvas* canvas = SkinData()->CacheBmp()->Canvas();
  canvas->Font()->Assign(*Font());
  canvas->DrawTextRect(Caption(), r,
                       DT_CALCRECT | DT_EXPANDTABS | DrawTextFlagsFor(this, text_alignment_) |
                           (WordWrap() ? DT_WORDBREAK : 0));
  return {r.right - r.left, r.bottom - r.top};
}

void TsBitBtn::CaptionRect(RECT& rect) {
  const SIZE g{GlyphWidth(), GlyphHeight()};
  rect = CalcBitBtnCaption(ClientRect(), g, TextSize(), Spacing(), Margin(), alignment_, Layout(),
                           (DrawTextBiDiModeFlags(0) & DT_RIGHT) != 0);
}

RECT TsBitBtn::GlyphRect() {
  const SIZE g{GlyphWidth(), GlyphHeight()};
  const SIZE t = TextSize();
  const int w = Width(), h = Height();
  const int gm = Margin() < 0 ? 0 : Margin() + 3;
  const int sp = show_caption_ && g.cx > 0 && !Caption().empty() ? Spacing() : 0;
  // x0 and y0 are half the room that glyph, spacing and caption leave, less gm. Centred layouts
  // add x0 to gm, and justified ones add 2 * x0.
  const int x0 = ((w - g.cx - sp) - t.cx) / 2 - gm;
  const int y0 = ((h - g.cy - sp) - t.cy) / 2 - gm;
  int x = 0, y = 0;
  switch (Layout()) {
    case blGlyphLeft:
      y = (h - g.cy) / 2;
      x = alignment_ == taLeftJustify ? gm : alignment_ == taCenter ? gm + x0 : gm + 2 * x0;
      break;
    case blGlyphRight:
      y = (h - g.cy) / 2;
      x = alignment_ == taLeftJustify    ? w - gm - 2 * x0 - sp - g.cx
          : alignment_ == taRightJustify ? w - g.cx - gm
                                         : ((w - g.cx) + sp + t.cx) / 2;
      break;
    case blGlyphTop:
      x = (w - g.cx) / 2 + 1;
      y = gm + y0;
      break;
    case blGlyphBottom:
      x = (w - g.cx) / 2 + 1;
      y = h - gm - y0 - g.cy;
      break;
  }
  // A pressed or down button moves the glyph one pixel down and right, as the caption moves in
  // state 2.
  if (Pressed || Down()) ++x, ++y;
  return {x, y, x + g.cx, y + g.cy};
}

// ---- Painting ----------------------------------------------------------------------------------

void TsBitBtn::DrawCaptionAndFocus() {
  if (!show_caption_) return;
  TCanvas* canvas = SkinData()->CacheBmp()->Canvas();
  canvas->Font()->Assign(*Font());
  canvas->Brush()->SetStyle(bsClear);
  RECT r{};
  CaptionRect(r);
  if (CurrentState() == 2) OffsetRect(&r, 1, 1);
  DrawCaption(r, DrawTextFlagsFor(this, text_alignment_) | DT_EXPANDTABS | (WordWrap() ? DT_WORDBREAK : 0));
  const TsGeneralData* section = SkinData()->Section();
  // The focus frame needs the section's ShowFocus, the button's own ShowFocus and a caption to
  // frame. It is drawn FocusMargin outside the caption.
  if (Enabled() && Focused() && !Caption().empty() && section && section->ShowFocus && show_focus_) {
    InflateRect(&r, FocusMargin(), FocusMargin());
    DrawDottedRect(canvas, r);
  }
}

void TsBitBtn::DrawGlyph() {
  TBitmap* cache = SkinData()->CacheBmp();
  const RECT r = GlyphRect();
  const bool hot = SkinData()->ControlIsActive();
  if (!Glyph()->Empty()) {
    DrawGlyphBitmap(Glyph(), cache, r, blend_, hot, disabled_glyph_kind_, grayed_, Enabled(), NumGlyphs());
    return;
  }
  if (!HasListItem()) return;
  TBitmap item;
  ImageListToBitmap(&item, images_, image_index_);
  item.SetPixelFormat(pf24bit);
  // Pixels in the list's background colour, or fuchsia when it has none, are left see-through.
  const TColor key = images_->BkColor() == clNone ? clFuchsia : images_->BkColor();
  const TRect whole{0, 0, item.Width(), item.Height()};
  auto blendOrCopy = [&](double k) {
    if (k > 0)
      BlendBitmapRect(cache, r.left, r.top, &item, whole, k, key);
    else
      CopyTransparent24(cache, &item, r.left, r.top, key);
  };
  // Disabled: optionally grey, keeping the top-left pixel's colour, and blended at half. Not hot:
  // grey if Grayed, blended by Blend. Hot: copied as is. A factor of 0 copies with the key colour
  // transparent.
  if (!Enabled()) {
    if (disabled_glyph_kind_.Contains(dgGrayed)) GrayscaleExceptColor(&item, TopLeftPixel(&item));
    blendOrCopy(disabled_glyph_kind_.Contains(dgBlended) ? 0.5 : 0);
  } else if (!hot) {
    if (grayed_) GrayscaleExceptColor(&item, TopLeftPixel(&item));
    blendOrCopy(blend_ / 100.0);
  } else {
    blendOrCopy(0);
  }
}

void TsBitBtn::PrepareCache() {
  const int state = CurrentState();
  PrepareFace(state);
  // With DrawOverBorder the border goes beneath caption and glyph; otherwise it is painted after
  // them.
  if (draw_over_border_) PaintBorderAndRegion(state);
  DrawCaptionAndFocus();
  DrawGlyph();
  // The border over glyph and caption leaves its centre alone: only the edges cover them.
  if (!draw_over_border_) PaintBorderAndRegion(state, false);
  const auto* action = dynamic_cast<TCustomAction*>(Action());
  // FinishCache is told the button is disabled when the button or its action is. OnPaint then gets
  // the finished cache.
  FinishCache(!Enabled() || (action && !action->Enabled()));
  Fire(OnPaint, this, SkinData()->CacheBmp());
}

void TsBitBtn::WMPaint(HDC dc) {
  if (!Parent()) {
    // Without a parent nothing is painted. When no DC was given, the window is validated so
    // WM_PAINT is not sent again at once.
    if (!dc) ValidateRect(Handle(), nullptr);
    return;
  }
  // A Spacing change since the last paint marks the cache stale.
  if (!SkinData()->BGChanged && Spacing() != saved_spacing_) {
    SkinData()->BGChanged = true;
    saved_spacing_ = Spacing();
  }
  TsButtonPattern::WMPaint(dc);
}

// ---- The unskinned glyph -----------------------------------------------------------------------

void TsBitBtn::MakeListGlyph() {
  if (SkinData()->Skinned(false) || !HasListItem()) return;
  const int w = images_->Width(), h = images_->Height();
  const TColor key = images_->BkColor() == clNone ? clFuchsia : images_->BkColor();
  TBitmap item;
  ImageListToBitmap(&item, images_, image_index_);
  // Two frames of width w side by side: the item as it is, then its disabled form, which is a
  // plain copy when no disabled kind is set.
  TBitmap glyph(2 * w, h);
  HDC dc = glyph.Canvas()->Handle();
  BitBlt(dc, 0, 0, w, h, item.Canvas()->Handle(), 0, 0, SRCCOPY);
  if (disabled_glyph_kind_.Empty()) {
    BitBlt(dc, w, 0, w, h, item.Canvas()->Handle(), 0, 0, SRCCOPY);
  } else {
    std::unique_ptr<TBitmap> copy = NewBitmap24(w, h);
    copy->Assign(item);
    copy->SetPixelFormat(pf24bit);
    if (disabled_glyph_kind_.Contains(dgGrayed)) GrayscaleExceptColor(copy.get(), key);
    // The disabled frame is laid on button-face colour. It is grey for dgGrayed, keeping the key
    // colour, blended at half for dgBlended, and otherwise copied with the key transparent.
    glyph.Canvas()->Brush()->SetColor(clBtnFace);
    glyph.Canvas()->FillRect({w, 0, 2 * w, h});
    if (disabled_glyph_kind_.Contains(dgBlended)) {
      BlendBitmapRect(&glyph, w, 0, copy.get(), {0, 0, w, h}, 0.5, key);
    } else {
      CopyTransparent24(&glyph, copy.get(), w, 0, key);
      glyph.Canvas()->SetPixel(w, h - 1, clFuchsia);
    }
  }
  glyph.SetTransparentColor(key);
  SetGlyph(glyph);
  SetNumGlyphs(2);
}

// ---- Window procedure --------------------------------------------------------------------------

bool TsBitBtn::ListedGlyph() const { return images_ && images_->Count() > 0; }

// The skin draws the list's item itself.
void TsBitBtn::BeforeSkinChange(int code) {
  if (code == SKC_SKINLOADED && ListedGlyph() && !Glyph()->Empty()) SetGlyph(TBitmap());
  TsButtonPattern::BeforeSkinChange(code);
}

void TsBitBtn::AfterSkinChange(int code) {
  const bool listed = ListedGlyph();
  TsButtonPattern::AfterSkinChange(code);
  // Once the skin is removed, an image list item becomes the Glyph again, unless the button is
  // being destroyed.
  if (code == SKC_SKINREMOVED && listed && !IsDestroying()) MakeListGlyph();
}

void TsBitBtn::WndProc(TMessage& message) {
  if (ControlIsReady(this) && IsSkinned()) {
    // Under a skin, a print marks the region as changed. A mouse entry while MouseAbove is already
    // set goes straight to TBitBtn, past TsButtonPattern.
    if (message.Msg == WM_PRINT) RegionChanged = true;
    if (message.Msg == CM_MOUSEENTER && SkinData()->MouseAbove) return TBitBtn::WndProc(message);
  }
  TsButtonPattern::WndProc(message);
}

}  // namespace kw
