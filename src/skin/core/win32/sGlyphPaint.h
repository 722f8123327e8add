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

// Draws cell State of a glyph image with its top-left at P: opaque with Mode 1, else half
// transparent. A P left of or above the bitmap cuts the glyph's first columns or rows.
void DrawSkinGlyph(TBitmap* bmp, TPoint p, int state, int mode, const TsMaskData& maskData);
// DrawSkinGlyph's copy (rectangles inclusive): by the alpha rule for an image with an alpha
// half, lighter unless Mode is 1, key pixels keeping the destination; else skipping key pixels.
void DrawMaskedGlyph(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, TBitmap* src, TColor keyColor, int mode,
                     const TsMaskData& maskData);
// Draws a control's glyph (one picture, or two: enabled and disabled side by side) with its
// top-left at R's, its bottom-left pixel's colour transparent: blended by BlendPercent unless
// Active, greyed or blended when disabled by DisabledKind.
void DrawGlyphBitmap(TBitmap* glyph, TBitmap* dst, const TRect& r, int blendPercent, bool active,
                     TsDisabledGlyphKind disabledKind, bool grayed, bool enabled, int numGlyphs);

// Draws Text by DrawText Flags in the colours of section SkinIndex (hot ones with Hot), its
// contours first; disabled text is embossed. Without DT_WORDBREAK, R shrinks around the text
// first. R comes back as the text's rectangle grown by 1 on every side.
void WriteSectionText(TCanvas* canvas, const std::string& text, bool enabled, TRect& r, UINT flags, int skinIndex,
                      bool hot, TsSkinManager* manager = nullptr);
// WriteSectionText for a control's skin state, in the control's font and clipped to R.
void WriteSkinDataText(TCanvas* canvas, const std::string& text, bool enabled, TRect& r, UINT flags,
                       TsCommonData* skinData, bool hot);
// Text shortened from its end, with "...", to fit Width in the canvas's font; a text that fits
// comes back whole, and a Width below 1 gives "".
std::string CutTextToWidth(TCanvas* canvas, const std::string& text, int width);
// The size of Text in the font; (0, 0) when it cannot be measured.
SIZE GetTextExtentFont(HFONT font, const std::string& text);

void FillDCRect(HDC dc, const TRect& r, TColor color);
// Copies a frame T pixels thick of a W×H area from SrcDC to DstDC.
void BitBltFrame(HDC dstDc, int x, int y, int w, int h, HDC srcDc, int srcX, int srcY, int t);
// Draws Width rings inward from R's edge, top-left in Color1 and bottom-right in Color2; R
// comes back shrunk by the frame and Width 0.
void DrawFrame3D(HDC dc, TRect& r, TColor color1, TColor color2, int& width);
// A dotted focus frame: black dots every third pixel with white ones beside them.
void DrawDottedRect(TCanvas* canvas, const TRect& r);

}  // namespace kw
