// Painting a skin section into a rectangle of a 24-bit bitmap, normally a control's cache: up to
// four background layers (a texture weighted by IMAGEPERCENT, a gradient weighted by
// GRADIENTPERCENT, the plain colour taking the rest, the parent's picture showing through by
// TRANSPARENCY), the section's border image and corner images on top, a control's disabled
// look, and the parent's background in the transparent corners of a control's border.
//
// State 0 is the normal look, any other the hot one. Every painter silently paints nothing
// without a manager, with an invalid section or mask index, or with a rectangle that is empty
// or leaves the bitmap. GUI thread only: ParentBgColor and MaskFillColor are set around one
// paint and reset afterwards, and asking a parent for its colour runs its handler in between.
#pragma once

#include <windows.h>

#include <string>

#include "skin/core/sConst.h"

namespace kw {

class TBitmap;
class TControl;
class TsCommonData;
class TsSkinManager;

// The background layers of a section into `r`. `textureIndex` / `hotTextureIndex` -1 look the
// section's PATTERN / HOTPATTERN up; `customColor` clNoColor takes the section's colour. `offset` is
// `r`'s origin in the parent's picture, added to `source`'s.
void PaintSectionBg(int skinIndex, const std::string& skinSection, const TsCacheSource& source, int state,
                    const TRect& r, TPoint offset, TBitmap* bmp, TsSkinManager* manager, int textureIndex = -1,
                    int hotTextureIndex = -1, TColor customColor = clNoColor);
// PaintSectionBg, then the section's BORDERSMASK.
void PaintSection(int skinIndex, const std::string& skinSection, const TsCacheSource& source, bool fillCentre,
                  int state, const TRect& r, TPoint offset, TBitmap* bmp, TsSkinManager* manager,
                  int textureIndex = -1, int hotTextureIndex = -1);
// PaintSection into a work bitmap of `r`'s size, copied to `r` of the `dc`.
void PaintSectionToDC(int skinIndex, const std::string& skinSection, const TsCacheSource& source, bool fillCentre,
                      int state, const TRect& r, TPoint offset, HDC dc, TsSkinManager* manager);
// The background layers with the given texture masks (no lookups) and the section's own colour.
void PaintSectionBgCached(int skinIndex, int textureIndex, int hotTextureIndex, const std::string& skinSection,
                          const TsCacheSource& source, int state, const TRect& r, TPoint offset, TBitmap* bmp,
                          TsSkinManager* manager);
// PaintSectionBgCached, then the image `maskIndex` as a nine-part border.
void PaintSectionWithMask(int skinIndex, int maskIndex, int textureIndex, int hotTextureIndex,
                          const std::string& skinSection, const TsCacheSource& source, bool fillCentre, int state,
                          const TRect& r, TPoint offset, TBitmap* bmp, TsSkinManager* manager);

// PaintSectionBg for a control's skin state (its own colour when it keeps one).
void PaintSkinDataBg(TsCommonData* skinData, const TsCacheSource& source, int state, const TRect& r, TPoint offset,
                     TBitmap* bmp);
// A control's whole face: background, BORDERSMASK (transparent corners showing the parent when
// `transparentCorners`) and the section's corner images.
void PaintControlFace(TsCommonData* skinData, const TsCacheSource& source, bool fillCentre, int state, const TRect& r,
                      TPoint offset, TBitmap* bmp, bool transparentCorners);
// Fills the key-coloured corner pixels of the control's border image, in its cache bitmap, with
// its parent's background; `sides` picks corners (SideTopLeft | SideBottomLeft | SideTopRight |
// SideBottomRight).
void PaintSkinBorderSides(TsCommonData* skinData, int state, int sides);
void PaintSkinBorders(TsCommonData* skinData, int state);

// The disabled look of a cache bitmap: grey (dkGrayed), then blended toward the parent's
// picture or colour (dkBlended).
void ApplyDisabledKind(TBitmap* bmp, TsDisabledKind kind, TControl* control, TPoint offset,
                       const TsCacheSource& source);

}  // namespace kw
