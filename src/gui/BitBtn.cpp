/*
 * Draws a push button with a caption and a glyph strip of up to four pictures. CalcButtonLayout
 * places both inside a rectangle. The button is made owner-drawn and catches CN_DRAWITEM. DrawItem
 * then measures the caption, takes a cell from the image list that GlyphList builds lazily from
 * the strip, and draws the frame, glyph, text and focus. Every setter invalidates, and a change to
 * the glyph or the count marks the list for a rebuild.
 */
#include "gui/BitBtn.h"

#include <algorithm>

#include "gui/GdiHandle.h"

namespace kw {

TButtonLayoutResult CalcButtonLayout(const RECT& client, SIZE glyph, SIZE text, TButtonLayout layout, int margin,
                                     int spacing) {
  const int cw = client.right - client.left, ch = client.bottom - client.top;
  const bool across = layout == blGlyphLeft || layout == blGlyphRight;
  POINT g{}, t{};
  if (across) {
    // On the cross axis both are centred, rounding up: a height of 23 and a glyph of 16 give y 4.
    g.y = (ch - glyph.cy + 1) / 2;
    t.y = (ch - text.cy + 1) / 2;
  } else {
    g.x = (cw - glyph.cx + 1) / 2;
    t.x = (cw - text.cx + 1) / 2;
  }
  // With no text or no glyph there is no gap, not even an automatic one.
  if (text.cx == 0 || glyph.cx == 0) spacing = 0;
  const int room = across ? cw : ch;
  const int glyphLen = across ? glyph.cx : glyph.cy;
  const int textLen = across ? text.cx : text.cy;
  if (margin == -1) {
    if (spacing == -1) {
      // Margin and spacing both -1 give three equal gaps. Room 100, glyph 16 and text 40 give 14,
      // so the glyph sits at 14 and the text at 44.
      margin = (room - (glyphLen + textLen)) / 3;
      spacing = margin;
    } else {
      // Only the margin is -1, so the block is centred: spacing 4 gives margin 20 and text from 40
      // to 80.
      margin = (room - (glyphLen + spacing + textLen) + 1) / 2;
    }
  } else if (spacing == -1) {
    // Only the spacing is -1, so it takes half the room left after margin, glyph and text: margin
    // 4 gives spacing 20.
    spacing = (room - (margin + glyphLen) - textLen) / 2;
  }
  switch (layout) {
    case blGlyphLeft:
      g.x = margin;
      t.x = g.x + glyph.cx + spacing;
      break;
    case blGlyphRight:
      // Glyph right or bottom mirrors the layout: the margin counts from the far edge and the text
      // comes before the glyph.
      g.x = cw - margin - glyph.cx;
      t.x = g.x - spacing - text.cx;
      break;
    case blGlyphTop:
      g.y = margin;
      t.y = g.y + glyph.cy + spacing;
      break;
    case blGlyphBottom:
      g.y = ch - margin - glyph.cy;
      t.y = g.y - spacing - text.cy;
      break;
  }
  TButtonLayoutResult result;
  result.glyph = {g.x + client.left, g.y + client.top};
  result.text = {t.x + client.left, t.y + client.top, t.x + client.left + text.cx, t.y + client.top + text.cy};
  return result;
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {
  glyph_.OnChange = TNotifyEvent(this, &TBitBtn::GlyphChanged);
}

TBitBtn::~TBitBtn() { glyph_.OnChange = nullptr; }

void TBitBtn::CreateParams(TCreateParams& params) {
  TButton::CreateParams(params);
  // BS_OWNERDRAW replaces the button type held in the low four bits, so the face is drawn by
  // DrawItem.
  params.Style = (params.Style & ~0xF) | BS_OWNERDRAW;
}

void TBitBtn::SetGlyph(const TBitmap& glyph) {
  glyph_.Assign(glyph);
  GlyphChanged(nullptr);
}

void TBitBtn::GlyphChanged(TObject*) {
  glyph_list_valid_ = false;
  // A strip of equal square-ish cells tells how many pictures it holds.
  if (glyph_.Height() > 0 && glyph_.Width() % glyph_.Height() == 0) {
    // A 64x16 strip gives 4 cells; an 80x16 strip gives 5, which is out of range, so the old count
    // stays.
    const int cells = glyph_.Width() / glyph_.Height();
    if (cells >= 1 && cells <= 4) num_glyphs_ = cells;
  }
  Invalidate();
}

void TBitBtn::SetNumGlyphs(int count) {
  count = std::clamp(count, 1, 4);
  if (num_glyphs_ == count) return;
  num_glyphs_ = count;
  glyph_list_valid_ = false;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout layout) {
  if (layout_ == layout) return;
  layout_ = layout;
  Invalidate();
}

void TBitBtn::SetMargin(int margin) {
  // -1 means automatic in CalcButtonLayout; any value below it is ignored.
  if (margin_ == margin || margin < -1) return;
  margin_ = margin;
  Invalidate();
}

void TBitBtn::SetSpacing(int spacing) {
  if (spacing_ == spacing) return;
  spacing_ = spacing;
  Invalidate();
}

void TBitBtn::SetButtonStyle(bool asDefault) {
  // An owner-drawn button draws the default frame itself.
  if (asDefault == Active()) return;
  SetActive(asDefault);
  Invalidate();
}

void TBitBtn::WndProc(TMessage& message) {
  // A fast second click is another press, not a double click.
  if (message.Msg == WM_LBUTTONDBLCLK) message.Msg = WM_LBUTTONDOWN;
  TButton::WndProc(message);
}

void TBitBtn::Dispatch(TMessage& message) {
  if (message.Msg == CN_DRAWITEM) {
    DrawItem(*kw::DrawItem(message));
    message.Result = TRUE;
    return;
  }
  TButton::Dispatch(message);
}

TCustomImageList* TBitBtn::GlyphList() {
  if (glyph_.Empty()) return nullptr;
  if (!glyph_list_) glyph_list_ = CreateOwned<TImageList>(nullptr);
  if (!glyph_list_valid_) {
    // Each cell is the strip width divided by the count, and at least 1: a strip 64 wide with 4
    // glyphs gives 16.
    glyph_list_->SetSize(std::max(glyph_.Width() / num_glyphs_, 1), glyph_.Height());
    glyph_list_->Clear();
    glyph_list_->AddMasked(&glyph_, glyph_.TransparentColor());
    glyph_list_valid_ = true;
  }
  return glyph_list_.get();
}

void TBitBtn::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const bool enabled = !(item.itemState & ODS_DISABLED);
  // The default frame: one dark line around the face.
  if (Active() || focused) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0));
  if (pressed) FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  // The area two pixels in from the face edge holds the glyph and the text.
  InflateRect(&r, -2, -2);

  TSelectedObject font(dc, Font()->Handle());
  const std::string caption = Caption();
  // The measuring width is the content area, so word wrapping breaks at the face width.
  RECT measured{0, 0, r.right - r.left, 0};
  const UINT textFlags = DT_CENTER | DT_VCENTER | (WordWrap() ? DT_WORDBREAK : DT_SINGLELINE);
  SIZE text{};
  if (!caption.empty()) {
    DrawTextA(dc, caption.c_str(), -1, &measured, textFlags | DT_CALCRECT);
    text = {measured.right - measured.left, measured.bottom - measured.top};
  }
  TCustomImageList* glyphs = GlyphList();
  const SIZE glyph = glyphs ? SIZE{glyphs->Width(), glyphs->Height()} : SIZE{0, 0};
  TButtonLayoutResult place = CalcButtonLayout(r, glyph, text, layout_, margin_, spacing_);
  if (pressed) {
    OffsetRect(&place.text, 1, 1);
    ++place.glyph.x;
    ++place.glyph.y;
  }
  if (glyphs) {
    // Cell 0 is normal, cell 1 is used when disabled if the strip has it, and cell 2 when pressed
    // if the strip has it.
    int cell = 0;
    if (!enabled && num_glyphs_ > 1) cell = 1;
    if (pressed && num_glyphs_ > 2) cell = 2;
    glyphs->SetDrawingStyle(dsTransparent);
    glyphs->Draw(dc, place.glyph.x, place.glyph.y, cell, enabled || num_glyphs_ > 1);
  }
  if (!caption.empty()) {
    // The measured box only places the text; clipping to it cut the bottom pixels of every
    // letter under Wine.
    const UINT drawFlags = textFlags | DT_NOCLIP;
    SetBkMode(dc, TRANSPARENT);
    // Disabled text is drawn twice: a highlight copy one pixel down and right, then the shadow
    // colour over it, for an engraved look.
    if (!enabled) {
      OffsetRect(&place.text, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawTextA(dc, caption.c_str(), -1, &place.text, drawFlags);
      OffsetRect(&place.text, -1, -1);
    }
    SetTextColor(dc, enabled ? ColorToRGB(Font()->Color()) : GetSysColor(COLOR_BTNSHADOW));
    DrawTextA(dc, caption.c_str(), -1, &place.text, drawFlags);
  }
  if (focused) {
    RECT focus = r;
    // Moving back out one pixel puts the focus outline one pixel inside the face.
    InflateRect(&focus, 1, 1);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace kw
