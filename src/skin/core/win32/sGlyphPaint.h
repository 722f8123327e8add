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
void DrawSkinGlyph(TBitmap* Bmp, TPoint P, int State, int Mode, const TsMaskData& MaskData);
// DrawSkinGlyph's copy (rectangles inclusive): by the alpha rule for an image with an alpha
// half, lighter unless Mode is 1, key pixels keeping the destination; else skipping key pixels.
void DrawMaskedGlyph(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, TBitmap* Src, TColor KeyColor, int Mode,
                     const TsMaskData& MaskData);
// Draws a control's glyph (one picture, or two: enabled and disabled side by side) with its
// top-left at R's, its bottom-left pixel's colour transparent: blended by BlendPercent unless
// Active, greyed or blended when disabled by DisabledKind.
void DrawGlyphBitmap(TBitmap* Glyph, TBitmap* Dst, const TRect& R, int BlendPercent, bool Active,
                     TsDisabledGlyphKind DisabledKind, bool Grayed, bool Enabled, int NumGlyphs);

// Draws Text by DrawText Flags in the colours of section SkinIndex (hot ones with Hot), its
// contours first; disabled text is embossed. Without DT_WORDBREAK, R shrinks around the text
// first. R comes back as the text's rectangle grown by 1 on every side.
void WriteSectionText(TCanvas* Canvas, const std::string& Text, bool Enabled, TRect& R, UINT Flags, int SkinIndex,
                      bool Hot, TsSkinManager* Manager = nullptr);
// WriteSectionText for a control's skin state, in the control's font and clipped to R.
void WriteSkinDataText(TCanvas* Canvas, const std::string& Text, bool Enabled, TRect& R, UINT Flags,
                       TsCommonData* SkinData, bool Hot);
// Text shortened from its end, with "...", to fit Width in the canvas's font; a text that fits
// comes back whole, and a Width below 1 gives "".
std::string CutTextToWidth(TCanvas* Canvas, const std::string& Text, int Width);
// The size of Text in the font; (0, 0) when it cannot be measured.
SIZE GetTextExtentFont(HFONT Font, const std::string& Text);

void FillDCRect(HDC DC, const TRect& R, TColor Color);
// Copies a frame T pixels thick of a W×H area from SrcDC to DstDC.
void BitBltFrame(HDC DstDC, int X, int Y, int W, int H, HDC SrcDC, int SrcX, int SrcY, int T);
// Draws Width rings inward from R's edge, top-left in Color1 and bottom-right in Color2; R
// comes back shrunk by the frame and Width 0.
void DrawFrame3D(HDC DC, TRect& R, TColor Color1, TColor Color2, int& Width);
// A dotted focus frame: black dots every third pixel with white ones beside them.
void DrawDottedRect(TCanvas* Canvas, const TRect& R);

}  // namespace kw
