// The small things drawn on top of a skinned face: state glyphs cut from skin images, a
// control's own glyph bitmap with its hot, blended and disabled looks, captions in a section's
// font colour with its contour colours (embossed when disabled), and the device-context helpers
// the frame and menu painters use. GUI thread only; nothing raises.
#pragma once

#include <windows.h>

#include <string>

#include "skin/core/sConst.h"
#include "skin/core/sSkinTables.h"

namespace kw {

class TBitmap;
class TCanvas;
class TsCommonData;

// Draws cell `state` of a glyph image with its top-left at `p`: opaque with `mode` 1, else half
// transparent. A `p` left of or above the bitmap cuts the glyph's first columns or rows.
void DrawSkinGlyph(TBitmap* bmp, TPoint p, int state, int mode, const TsMaskData& maskData);
// DrawSkinGlyph's copy (rectangles inclusive): by the alpha rule for an image with an alpha
// half, lighter unless `mode` is 1, key pixels keeping the destination; else skipping key pixels.
void DrawMaskedGlyph(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, TBitmap* src, TColor keyColor, int mode,
                     const TsMaskData& maskData);
// Draws a control's glyph (one picture, or two: enabled and disabled side by side) with its
// top-left at `r`'s, its bottom-left pixel's colour transparent: blended by `blendPercent` unless
// `active`, greyed or blended when disabled by `disabledKind`.
void DrawGlyphBitmap(TBitmap* glyph, TBitmap* dst, const TRect& r, int blendPercent, bool active,
                     TsDisabledGlyphKind disabledKind, bool grayed, bool enabled, int numGlyphs);

// Draws `text` by DrawText `flags` in the colours of section `skinIndex` (hot ones with `hot`), its
// contours first; disabled text is embossed. Without DT_WORDBREAK, `r` shrinks around the text
// first. `r` comes back as the text's rectangle grown by 1 on every side.
void WriteSectionText(TCanvas* canvas, const std::string& text, bool enabled, TRect& r, UINT flags, int skinIndex,
                      bool hot, TsSkinManager* manager = nullptr);
// WriteSectionText for a control's skin state, in the control's font and clipped to `r`.
void WriteSkinDataText(TCanvas* canvas, const std::string& text, bool enabled, TRect& r, UINT flags,
                       TsCommonData* skinData, bool hot);
// `text` shortened from its end, with "...", to fit `width` in the canvas's font; a text that fits
// comes back whole, and a `width` below 1 gives "".
std::string CutTextToWidth(TCanvas* canvas, const std::string& text, int width);
// The size of `text` in the font; (0, 0) when it cannot be measured.
SIZE GetTextExtentFont(HFONT font, const std::string& text);

void FillDCRect(HDC dc, const TRect& r, TColor color);
// Copies a frame `t` pixels thick of a `w`×`h` area from `srcDc` to `dstDc`.
void BitBltFrame(HDC dstDc, int x, int y, int w, int h, HDC srcDc, int srcX, int srcY, int t);
// Draws `width` rings inward from `r`'s edge, top-left in `color1` and bottom-right in `color2`; `r`
// comes back shrunk by the frame and `width` 0.
void DrawFrame3D(HDC dc, TRect& r, TColor color1, TColor color2, int& width);
// A dotted focus frame: black dots every third pixel with white ones beside them.
void DrawDottedRect(TCanvas* canvas, const TRect& r);

}  // namespace kw
