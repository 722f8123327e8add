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

// Draws the text at R: embossed when disabled, else with the section's contours and colour, or
// (colors nullptr) in the canvas's font colour.
void DrawSkinnedText(TCanvas* canvas, const std::string& text, bool enabled, const TRect& r, UINT flags,
                     const TTextColors* colors) {
  if (text.empty()) return;
  if (!enabled) {
    DrawTextIn(canvas, text, Moved(r, 1, 1), flags, ColorToRGB(clBtnHighlight));
    DrawTextIn(canvas, text, r, flags, ColorToRGB(clBtnShadow));
    return;
  }
  if (!colors) {
    TRect place = r;
    canvas->DrawTextRect(text, place, flags);
    return;
  }
  static constexpr POINT kToward[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  for (int side = 0; side < 4; ++side)
    if (colors->Contour[side] != -1)
      DrawTextIn(canvas, text, Moved(r, kToward[side].x, kToward[side].y), flags, colors->Contour[side]);
  DrawTextIn(canvas, text, r, flags, colors->Font);
}

// Shrinks R around the measured text (unless it wraps): centred, right-aligned or left-aligned
// by the flags, centred vertically.
void FitTextRect(TCanvas* canvas, const std::string& text, TRect& r, UINT flags) {
  if (flags & DT_WORDBREAK) return;
  const SIZE size = canvas->TextExtent(text);
  const int dy = (size.cy - HeightOf(r)) / 2;
  r.top -= dy;
  r.bottom += dy;
  if (flags & DT_CENTER) {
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

void DrawSkinGlyph(TBitmap* Bmp, TPoint P, int State, int Mode, const TsMaskData& MaskData) {
  if (!Bmp || MaskData.ImageCount < 1) return;
  const TacMaskShape shape = MaskShape(MaskData);
  const int w = shape.CellWidth(), h = shape.CellHeight();
  int srcX = MaskData.R.left + shape.ClampState(State) * w, srcY = MaskData.R.top;
  int dstX = P.x, dstY = P.y, cw = w, ch = h;
  if (dstX < 0) srcX -= dstX, cw += dstX, dstX = 0;
  if (dstY < 0) srcY -= dstY, ch += dstY, dstY = 0;
  if (cw < 1 || ch < 1) return;
  const TRect dst{dstX, dstY, dstX + cw - 1, dstY + ch - 1}, src{srcX, srcY, srcX + cw - 1, srcY + ch - 1};
  if (MaskData.Bmp) {
    DrawMaskedGlyph(dst, src, Bmp, MaskData.Bmp.get(), clNoColor, Mode, MaskData);
    return;
  }
  TBitmap* master = MaskData.Manager ? MaskData.Manager->MasterBitmap() : nullptr;
  if (!master) return;
  if (shape.HasAlpha())
    DrawMaskedGlyph(dst, src, Bmp, master, clNoColor, Mode, MaskData);
  else if (Mode == 1)
    CopyTransparentRect(Bmp, master, dstX, dstY, src, clNoColor, EmptyCacheSource, true);
  else
    BlendBitmapRect(Bmp, dstX, dstY, master, src, 0.5, clNoColor);
}

void DrawMaskedGlyph(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, TBitmap* Src, TColor KeyColor, int Mode,
                     const TsMaskData& MaskData) {
  if (!Dst || !Src) return;
  const TacMaskShape shape = MaskShape(MaskData);
  if (!shape.HasAlpha()) {
    CopyRectSkipColor(Dst, Src, DstRect.left, DstRect.top, SrcRect, clNoColor);
    return;
  }
  TacKeyRule key;
  key.Do = TacKeyRule::Keep;
  key.KeyColor = ColorToPixel24(KeyColor);
  CopyMaskPixels(PixelRows(Dst), Exclusive(DstRect), PixelRows(Src), Exclusive(SrcRect),
                 {true, shape.CellHeight(), Mode == 1 ? 0 : 100}, key);
}

void DrawGlyphBitmap(TBitmap* Glyph, TBitmap* Dst, const TRect& R, int BlendPercent, bool Active,
                     TsDisabledGlyphKind DisabledKind, bool Grayed, bool Enabled, int NumGlyphs) {
  if (!Glyph || Glyph->Empty() || !Dst || (NumGlyphs != 1 && NumGlyphs != 2)) return;
  std::unique_ptr<TBitmap> b = Copy24(Glyph);
  const TColor key = b->Canvas()->Pixel(0, b->Height() - 1);
  const double k = std::clamp(BlendPercent, 0, 100) / 100.0;
  const bool blend = !Active && BlendPercent >= 1;
  if (NumGlyphs == 1) {
    // Grey keeps the key colour, or the transparent pixels would turn into a grey box.
    if (Enabled ? (Grayed && !Active) : DisabledKind.Contains(dgGrayed)) GrayscaleExceptColor(b.get(), key);
    const TRect all{0, 0, WidthOf(R), HeightOf(R)};
    if (Enabled ? blend : DisabledKind.Contains(dgBlended))
      BlendBitmapRect(Dst, R.left, R.top, b.get(), all, Enabled ? k : 0.5, key);
    else
      CopyTransparent24(Dst, b.get(), R.left, R.top, key);
    return;
  }
  const int w = b->Width() / 2;
  const int from = Enabled ? 0 : w;
  const TRect half{from, 0, from + w - 1, b->Height() - 1};
  if (blend)
    BlendBitmapRect(Dst, R.left, R.top, b.get(), half, k, key);
  else
    CopyTransparentRect(Dst, b.get(), R.left, R.top, half, key, EmptyCacheSource, true);
}

void WriteSectionText(TCanvas* Canvas, const std::string& Text, bool Enabled, TRect& R, UINT Flags, int SkinIndex,
                      bool Hot, TsSkinManager* Manager) {
  TsSkinManager* manager = Manager ? Manager : DefaultManager;
  if (!Canvas || !manager || !manager->IsValidSkinIndex(SkinIndex)) return;
  FitTextRect(Canvas, Text, R, Flags);
  Canvas->Brush()->SetStyle(bsClear);
  const TTextColors colors = SectionTextColors(manager->Sections[SkinIndex], Hot);
  DrawSkinnedText(Canvas, Text, Enabled, R, Flags, &colors);
  InflateRect(&R, 1, 1);
}

void WriteSkinDataText(TCanvas* Canvas, const std::string& Text, bool Enabled, TRect& R, UINT Flags,
                       TsCommonData* SkinData, bool Hot) {
  if (!Canvas || !SkinData) return;
  if (TControl* owner = SkinData->OwnerControl()) Canvas->SetFont(*owner->Font());
  TsSkinManager* manager = SkinData->GetSkinManager();
  const bool valid = manager && manager->IsValidSkinIndex(SkinData->SkinIndex);
  if (valid && Hot && SkinData->SkinSection() == skinfile::WebButton) {
    TFontStyles style = Canvas->Font()->Style();
    style.Include(fsUnderline);
    Canvas->Font()->SetStyle(style);
  }
  const HDC dc = Canvas->Handle();
  TSavedDC saved(dc);
  IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
  Canvas->Brush()->SetStyle(bsClear);
  if (!valid) {
    // Without a section the text is the control's own: plain, in its font, enabled or not.
    DrawSkinnedText(Canvas, Text, true, R, Flags | DT_NOCLIP, nullptr);
  } else {
    FitTextRect(Canvas, Text, R, Flags);
    const TTextColors colors = SectionTextColors(manager->Sections[SkinData->SkinIndex], Hot);
    DrawSkinnedText(Canvas, Text, Enabled, R, Flags | DT_NOCLIP, SkinData->CustomFont() ? nullptr : &colors);
    InflateRect(&R, 1, 1);
  }
  Canvas->Refresh();
}

std::string CutTextToWidth(TCanvas* Canvas, const std::string& Text, int Width) {
  if (Width < 1 || !Canvas) return {};
  if (Canvas->TextWidth(Text) <= Width) return Text;
  std::string result = Text;
  while (!result.empty() && Canvas->TextWidth(result + "...") > Width) result.pop_back();
  return result.empty() ? result : result + "...";
}

SIZE GetTextExtentFont(HFONT Font, const std::string& Text) {
  SIZE size{0, 0};
  const TWindowDC screen(nullptr);
  if (!screen.Get()) return size;
  const TSelectedObject font(screen.Get(), Font);
  if (!GetTextExtentPoint32A(screen.Get(), Text.data(), static_cast<int>(Text.size()), &size)) size = {0, 0};
  return size;
}

void FillDCRect(HDC DC, const TRect& R, TColor Color) {
  const TSavedDC saved(DC);
  const TBrushHandle brush(CreateSolidBrush(ColorToRGB(Color)));
  const TSelectedObject selected(DC, brush.Get());
  FillRect(DC, &R, brush.Get());
}

void BitBltFrame(HDC DstDC, int X, int Y, int W, int H, HDC SrcDC, int SrcX, int SrcY, int T) {
  BitBlt(DstDC, X, Y, T, H, SrcDC, SrcX, SrcY, SRCCOPY);
  BitBlt(DstDC, X + T, Y, W, T, SrcDC, SrcX + T, SrcY, SRCCOPY);
  // The right and bottom strips start at W - T and H - T themselves: every caller copies from
  // (0, 0) to (0, 0), and the oversized strips reach only beyond the W×H area.
  BitBlt(DstDC, W - T, Y + T, W, H, SrcDC, W - T, SrcY + T, SRCCOPY);
  BitBlt(DstDC, X + T, H - T, W - T, H, SrcDC, SrcX + T, H - T, SRCCOPY);
}

void DrawFrame3D(HDC DC, TRect& R, TColor Color1, TColor Color2, int& Width) {
  const TPenHandle light(CreatePen(PS_SOLID, 1, ColorToRGB(Color1)));
  const TPenHandle dark(CreatePen(PS_SOLID, 1, static_cast<COLORREF>(Color2)));
  // Declared after the pens, so the old pen and brush are back before the pens are deleted.
  const TSelectedObject pen(DC, light.Get());
  const TSelectedObject brush(DC, GetStockObject(NULL_BRUSH));
  --R.right;
  --R.bottom;
  while (Width > 0) {
    --Width;
    SelectObject(DC, light.Get());
    const POINT topLeft[3] = {{R.left, R.bottom}, {R.left, R.top}, {R.right, R.top}};
    Polyline(DC, topLeft, 3);
    SelectObject(DC, dark.Get());
    const POINT bottomRight[3] = {{R.right, R.top}, {R.right, R.bottom}, {R.left - 1, R.bottom}};
    Polyline(DC, bottomRight, 3);
    InflateRect(&R, -1, -1);
  }
  ++R.right;
  ++R.bottom;
}

void DrawDottedRect(TCanvas* Canvas, const TRect& R) {
  if (!Canvas) return;
  for (int i = 0; i <= WidthOf(R) / 3; ++i) {
    const int x = R.left + 3 * i;
    Canvas->SetPixel(x, R.top, clBlack);
    Canvas->SetPixel(x, R.bottom, clBlack);
    Canvas->SetPixel(x - 1, R.top - 1, clWhite);
    Canvas->SetPixel(x - 1, R.bottom - 1, clWhite);
  }
  for (int j = 0; j <= HeightOf(R) / 3; ++j) {
    const int y = R.top + 3 * j;
    Canvas->SetPixel(R.left, y, clBlack);
    Canvas->SetPixel(R.right, y, clBlack);
    Canvas->SetPixel(R.left - 1, y - 1, clWhite);
    Canvas->SetPixel(R.right - 1, y - 1, clWhite);
  }
}

}  // namespace kw
