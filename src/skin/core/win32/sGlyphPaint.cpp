/*
 * Draws glyphs and captions over skinned pictures, and provides a few device-context helpers.
 * DrawSkinGlyph cuts one cell from a mask image, which is either the mask's own bitmap or the
 * manager's master bitmap. It then hands the cell to DrawMaskedGlyph or to the key-colour copies
 * of sGraphUtils. DrawGlyphBitmap greys and blends a 24-bit copy of a control's glyph rather than
 * the glyph itself. The text writers first fit the rectangle to the measured text, then
 * DrawSkinnedText paints the contours before the face colour. The GDI helpers put the device
 * context back through scoped wrappers as they return.
 */
#include "skin/core/win32/sGlyphPaint.h"

#include <algorithm>
#include <memory>

#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "gui/GdiHandle.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

// Turns an inclusive rectangle, whose right and bottom name the last column and row, into the
// exclusive form CopyMaskPixels takes: {0, 0, 15, 15} becomes {0, 0, 16, 16}.
TRect Exclusive(const TRect& r) { return {r.left, r.top, r.right + 1, r.bottom + 1}; }

std::unique_ptr<TBitmap> Copy24(TBitmap* source) {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(*source);
  copy->SetPixelFormat(pf24bit);
  return copy;
}

// The colours of a section's text and of its contours left, top, right and bottom (-1: none).
struct TTextColors {
  TColor Font;
  std::int32_t Contour[4];
};

TTextColors SectionTextColors(const TsGeneralData& gd, bool hot) {
  if (hot) return {gd.HotFontColor, {gd.HotTCLeft, gd.HotTCTop, gd.HotTCRight, gd.HotTCBottom}};
  return {gd.FontColor, {gd.TCLeft, gd.TCTop, gd.TCRight, gd.TCBottom}};
}

void DrawTextIn(TCanvas* canvas, const std::string& text, TRect r, UINT flags, TColor color) {
  canvas->Font()->SetColor(color);
  canvas->DrawTextRect(text, r, flags);
}

TRect Moved(const TRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Draws the text at `r`: embossed when disabled, else with the section's contours and colour, or
// (colors nullptr) in the canvas's font colour.
void DrawSkinnedText(TCanvas* canvas, const std::string& text, bool enabled, const TRect& r, UINT flags,
                     const TTextColors* colors) {
  if (text.empty()) return;
  if (!enabled) {
    // The highlight is drawn one pixel right and down first, then the shadow at `r` over it, so
    // only the highlight's lower-right edge shows; system colours are used whatever the section.
    DrawTextIn(canvas, text, Moved(r, 1, 1), flags, ColorToRGB(clBtnHighlight));
    DrawTextIn(canvas, text, r, flags, ColorToRGB(clBtnShadow));
    return;
  }
  // No colour is set on this path, so the text keeps whatever font colour the canvas already has.
  if (!colors) {
    TRect place = r;
    canvas->DrawTextRect(text, place, flags);
    return;
  }
  // Each contour is the text moved one pixel toward its side. All contours are drawn before the
  // face so the face covers their overlap, and a contour of -1 is skipped.
  static constexpr POINT kToward[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  for (int side = 0; side < 4; ++side)
    if (colors->Contour[side] != -1)
      DrawTextIn(canvas, text, Moved(r, kToward[side].x, kToward[side].y), flags, colors->Contour[side]);
  DrawTextIn(canvas, text, r, flags, colors->Font);
}

// Shrinks `r` around the measured text (unless it wraps): centred, right-aligned or left-aligned
// by the flags, centred vertically.
void FitTextRect(TCanvas* canvas, const std::string& text, TRect& r, UINT flags) {
  // Wrapped text is not one line's extent, so `r` is left as given.
  if (flags & DT_WORDBREAK) return;
  const SIZE size = canvas->TextExtent(text);
  // This is half the height difference, negative when `r` is taller, so `r` shrinks: `r` 20 high
  // and text 14 high give dy -3, leaving `r` 14 high; with `r` 21 high, -7/2 truncates to -3 and
  // 15 remain.
  const int dy = (size.cy - HeightOf(r)) / 2;
  r.top -= dy;
  r.bottom += dy;
  if (flags & DT_CENTER) {
    // The same is done for the width: `r` 100 wide and text 40 wide give dx -30, leaving a 40-wide
    // rectangle in the middle.
    const int dx = (size.cx - WidthOf(r)) / 2;
    r.left -= dx;
    r.right += dx;
  } else if (flags & DT_RIGHT) {
    r.left = r.right - size.cx;
  } else {
    r.right = r.left + size.cx;
  }
}

}  // namespace

void DrawSkinGlyph(TBitmap* bmp, TPoint p, int state, int mode, const TsMaskData& maskData) {
  if (!bmp || maskData.ImageCount < 1) return;
  const TacMaskShape shape = MaskShape(maskData);
  const int w = shape.CellWidth(), h = shape.CellHeight();
  // The source column is R.left plus the clamped state times the cell width: R.left 10, cell width
  // 16 and a kept state 2 give srcX 42.
  int srcX = maskData.R.left + shape.ClampState(state) * w, srcY = maskData.R.top;
  int dstX = p.x, dstY = p.y, cw = w, ch = h;
  // A negative destination moves the source in by the overhang and narrows the cell: p.x -5 with w
  // 16 gives srcX +5, cw 11 and dstX 0. Overhangs past the right or bottom edge are not cut here.
  if (dstX < 0) srcX -= dstX, cw += dstX, dstX = 0;
  if (dstY < 0) srcY -= dstY, ch += dstY, dstY = 0;
  if (cw < 1 || ch < 1) return;
  const TRect dst{dstX, dstY, dstX + cw - 1, dstY + ch - 1}, src{srcX, srcY, srcX + cw - 1, srcY + ch - 1};
  // A mask with its own image always goes through DrawMaskedGlyph. From the master bitmap,
  // non-alpha cells are key-copied with `mode` 1 and blended at 0.5 otherwise.
  if (maskData.Bmp) {
    DrawMaskedGlyph(dst, src, bmp, maskData.Bmp.get(), clNoColor, mode, maskData);
    return;
  }
  TBitmap* master = maskData.Manager ? maskData.Manager->MasterBitmap() : nullptr;
  if (!master) return;
  if (shape.HasAlpha())
    DrawMaskedGlyph(dst, src, bmp, master, clNoColor, mode, maskData);
  else if (mode == 1)
    CopyTransparentRect(bmp, master, dstX, dstY, src, clNoColor, EmptyCacheSource, true);
  else
    BlendBitmapRect(bmp, dstX, dstY, master, src, 0.5, clNoColor);
}

void DrawMaskedGlyph(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, TBitmap* src, TColor keyColor, int mode,
                     const TsMaskData& maskData) {
  if (!dst || !src) return;
  const TacMaskShape shape = MaskShape(maskData);
  // Without an alpha half, the copy only skips clNoColor pixels; `keyColor` and `mode` are not
  // used on this path.
  if (!shape.HasAlpha()) {
    CopyRectSkipColor(dst, src, dstRect.left, dstRect.top, srcRect, clNoColor);
    return;
  }
  TacKeyRule key;
  key.Do = TacKeyRule::Keep;
  key.KeyColor = ColorToPixel24(keyColor);
  // The alpha setting carries the cell height, and its last value is 0 for `mode` 1 and 100
  // otherwise.
  CopyMaskPixels(PixelRows(dst), Exclusive(dstRect), PixelRows(src), Exclusive(srcRect),
                 {true, shape.CellHeight(), mode == 1 ? 0 : 100}, key);
}

void DrawGlyphBitmap(TBitmap* glyph, TBitmap* dst, const TRect& r, int blendPercent, bool active,
                     TsDisabledGlyphKind disabledKind, bool grayed, bool enabled, int numGlyphs) {
  if (!glyph || glyph->Empty() || !dst || (numGlyphs != 1 && numGlyphs != 2)) return;
  std::unique_ptr<TBitmap> b = Copy24(glyph);
  // The copy's bottom-left pixel is the transparent colour on every path below.
  const TColor key = b->Canvas()->Pixel(0, b->Height() - 1);
  // The percent is clamped to 0..100 and scaled: 30 gives 0.3, and 150 gives 1.0.
  const double k = std::clamp(blendPercent, 0, 100) / 100.0;
  const bool blend = !active && blendPercent >= 1;
  if (numGlyphs == 1) {
    // Grey keeps the key colour, or the transparent pixels would turn into a grey box.
    if (enabled ? (grayed && !active) : disabledKind.Contains(dgGrayed)) GrayscaleExceptColor(b.get(), key);
    const TRect all{0, 0, WidthOf(r), HeightOf(r)};
    // Enabled glyphs blend by `k`. Disabled ones blend at a fixed 0.5 only with dgBlended, and are
    // otherwise copied with the key colour transparent.
    if (enabled ? blend : disabledKind.Contains(dgBlended))
      BlendBitmapRect(dst, r.left, r.top, b.get(), all, enabled ? k : 0.5, key);
    else
      CopyTransparent24(dst, b.get(), r.left, r.top, key);
    return;
  }
  // With two glyphs, the enabled one is the left half and the disabled one the right: a glyph 32
  // wide gives a disabled source of {16, 0, 31, height - 1}. Greying and disabledKind play no part
  // here.
  const int w = b->Width() / 2;
  const int from = enabled ? 0 : w;
  const TRect half{from, 0, from + w - 1, b->Height() - 1};
  if (blend)
    BlendBitmapRect(dst, r.left, r.top, b.get(), half, k, key);
  else
    CopyTransparentRect(dst, b.get(), r.left, r.top, half, key, EmptyCacheSource, true);
}

void WriteSectionText(TCanvas* canvas, const std::string& text, bool enabled, TRect& r, UINT flags, int skinIndex,
                      bool hot, TsSkinManager* givenManager) {
  // If neither a manager nor DefaultManager exists, or the index is invalid, nothing is drawn and
  // `r` is unchanged.
  TsSkinManager* manager = givenManager ? givenManager : DefaultManager;
  if (!canvas || !manager || !manager->IsValidSkinIndex(skinIndex)) return;
  FitTextRect(canvas, text, r, flags);
  canvas->Brush()->SetStyle(bsClear);
  const TTextColors colors = SectionTextColors(manager->Sections[skinIndex], hot);
  DrawSkinnedText(canvas, text, enabled, r, flags, &colors);
  InflateRect(&r, 1, 1);
}

void WriteSkinDataText(TCanvas* canvas, const std::string& text, bool enabled, TRect& r, UINT flags,
                       TsCommonData* skinData, bool hot) {
  if (!canvas || !skinData) return;
  if (TControl* owner = skinData->OwnerControl()) canvas->SetFont(*owner->Font());
  TsSkinManager* manager = skinData->GetSkinManager();
  const bool valid = manager && manager->IsValidSkinIndex(skinData->SkinIndex);
  if (valid && hot && skinData->SkinSection() == skinfile::WebButton) {
    TFontStyles style = canvas->Font()->Style();
    style.Include(fsUnderline);
    canvas->Font()->SetStyle(style);
  }
  const HDC dc = canvas->Handle();
  TSavedDC saved(dc);
  // The clip is set before FitTextRect moves `r`, so it holds the original rectangle. DT_NOCLIP
  // leaves the clipping to it, and TSavedDC removes it on return.
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  canvas->Brush()->SetStyle(bsClear);
  if (!valid) {
    // Without a section the text is the control's own: plain, in its font, enabled or not.
    DrawSkinnedText(canvas, text, true, r, flags | DT_NOCLIP, nullptr);
  } else {
    FitTextRect(canvas, text, r, flags);
    const TTextColors colors = SectionTextColors(manager->Sections[skinData->SkinIndex], hot);
    DrawSkinnedText(canvas, text, enabled, r, flags | DT_NOCLIP, skinData->CustomFont() ? nullptr : &colors);
    InflateRect(&r, 1, 1);
  }
  canvas->Refresh();
}

std::string CutTextToWidth(TCanvas* canvas, const std::string& text, int width) {
  if (width < 1 || !canvas) return {};
  if (canvas->TextWidth(text) <= width) return text;
  std::string result = text;
  while (!result.empty() && canvas->TextWidth(result + "...") > width) result.pop_back();
  return result.empty() ? result : result + "...";
}

SIZE GetTextExtentFont(HFONT givenFont, const std::string& text) {
  SIZE size{0, 0};
  // The font object is declared after the screen context, so the old font is selected back before
  // the context is released.
  const TWindowDC screen(nullptr);
  if (!screen.Get()) return size;
  const TSelectedObject font(screen.Get(), givenFont);
  if (!GetTextExtentPoint32A(screen.Get(), text.data(), static_cast<int>(text.size()), &size)) size = {0, 0};
  return size;
}

void FillDCRect(HDC dc, const TRect& r, TColor color) {
  const TSavedDC saved(dc);
  const TBrushHandle brush(CreateSolidBrush(ColorToRGB(color)));
  const TSelectedObject selected(dc, brush.Get());
  FillRect(dc, &r, brush.Get());
}

void BitBltFrame(HDC dstDc, int x, int y, int w, int h, HDC srcDc, int srcX, int srcY, int t) {
  // The left strip is `t` wide and runs the full height, and the top strip starts just right of
  // it: t 2 and h 50 give a left strip of 2×50 at (0, 0).
  BitBlt(dstDc, x, y, t, h, srcDc, srcX, srcY, SRCCOPY);
  BitBlt(dstDc, x + t, y, w, t, srcDc, srcX + t, srcY, SRCCOPY);
  // The right and bottom strips start at `w` - `t` and `h` - `t` themselves: every caller copies from
  // (0, 0) to (0, 0), and the oversized strips reach only beyond the `w`×`h` area.
  BitBlt(dstDc, w - t, y + t, w, h, srcDc, w - t, srcY + t, SRCCOPY);
  BitBlt(dstDc, x + t, h - t, w - t, h, srcDc, srcX + t, h - t, SRCCOPY);
}

void DrawFrame3D(HDC dc, TRect& r, TColor color1, TColor color2, int& width) {
  // color1 goes through ColorToRGB, but color2 is cast to COLORREF as it stands, so color2 must
  // already be an RGB value.
  const TPenHandle light(CreatePen(PS_SOLID, 1, ColorToRGB(color1)));
  const TPenHandle dark(CreatePen(PS_SOLID, 1, static_cast<COLORREF>(color2)));
  // Declared after the pens, so the old pen and brush are back before the pens are deleted.
  const TSelectedObject pen(dc, light.Get());
  const TSelectedObject brush(dc, GetStockObject(NULL_BRUSH));
  // The lines land on the last column and row, and the edges move back after the loop: `r` {0, 0,
  // 10, 10} with width 2 gives rings at 0..9 and 1..8 and returns {2, 2, 8, 8}.
  --r.right;
  --r.bottom;
  while (width > 0) {
    --width;
    SelectObject(dc, light.Get());
    const POINT topLeft[3] = {{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}};
    Polyline(dc, topLeft, 3);
    SelectObject(dc, dark.Get());
    // Polyline leaves out its last point, so the bottom line ends at left - 1 in order to reach
    // r.left.
    const POINT bottomRight[3] = {{r.right, r.top}, {r.right, r.bottom}, {r.left - 1, r.bottom}};
    Polyline(dc, bottomRight, 3);
    InflateRect(&r, -1, -1);
  }
  ++r.right;
  ++r.bottom;
}

void DrawDottedRect(TCanvas* canvas, const TRect& r) {
  if (!canvas) return;
  // A dot is placed every third pixel, with i running to width/3 inclusive: width 10 gives x at
  // left + 0, 3, 6 and 9. Each white dot sits one pixel up and left of its black one.
  for (int i = 0; i <= WidthOf(r) / 3; ++i) {
    const int x = r.left + 3 * i;
    canvas->SetPixel(x, r.top, clBlack);
    canvas->SetPixel(x, r.bottom, clBlack);
    canvas->SetPixel(x - 1, r.top - 1, clWhite);
    canvas->SetPixel(x - 1, r.bottom - 1, clWhite);
  }
  for (int j = 0; j <= HeightOf(r) / 3; ++j) {
    const int y = r.top + 3 * j;
    canvas->SetPixel(r.left, y, clBlack);
    canvas->SetPixel(r.right, y, clBlack);
    canvas->SetPixel(r.left - 1, y - 1, clWhite);
    canvas->SetPixel(r.right - 1, y - 1, clWhite);
  }
}

}  // namespace kw
