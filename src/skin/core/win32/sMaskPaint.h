// Painting skin images: nine-part images fitted to a rectangle (DrawSkinMask), textures that
// fill a rectangle by a stretch mode (PaintTexture, PaintMaskedTexture, TileGraphic), the
// masked copies behind them, and window regions cut from key-coloured pixels.
//
// A skin image is a strip of state cells in its own bitmap or in the manager's master bitmap;
// with MaskType 1 or more each cell's alpha values lie half the image's height below it. Image
// pixels of clNoColor are transparent. Painters raise nothing: without a manager, with an
// undersized rectangle or an empty picture they paint nothing. GUI thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "skin/core/sConst.h"
#include "skin/core/sMaskGeometry.h"
#include "skin/core/sMaskPixels.h"
#include "skin/core/sSkinTables.h"

namespace kw {

class TBitmap;
class TCanvas;
class TGraphic;
class TCustomImageList;

// The default manager's colour for transparent mask pixels when no parent picture is used
// (clNoColor = none, and always without a manager). A control sets it to its parent's colour
// around one paint and resets it afterwards.
TColor MaskFillColor();
void SetMaskFillColor(TColor color);


// The bitmap an image's cells lie in: its own, else its manager's master bitmap (nullptr when
// it has neither).
TBitmap* MaskBitmap(const TsMaskData& mask);
// The image's geometry for the pixel loops.
TacMaskShape MaskShape(const TsMaskData& mask);

// Draws cell `state` of a nine-part image into `r` of `bmp`: corners, edges tiled (or stretched for
// an image without alpha half and a StretchMode other than 0) and, with `fillCentre`, the centre.
// Key-coloured corner pixels show `source`'s picture (`transparentCorners`, for images without an
// alpha half) or MaskFillColor. The image's own manager is used; `manager` is not consulted.
void DrawSkinMask(TBitmap* bmp, const TRect& r, bool fillCentre, const TsCacheSource& source, const TsMaskData& maskData,
                  int state, bool transparentCorners, TsSkinManager* manager = nullptr);

// Copies `srcRect` of `src` to `dstRect` of `dst` by the alpha rule. With `useKey`, key pixels take the
// parent's pixel (`source` ready), else MaskFillColor, else stay key-coloured.
void CopyMaskPart(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, TBitmap* src, const TsCacheSource& source,
                  bool useKey, const TsMaskData& maskData);
// The texture tiler's copy: key pixels take MaskFillColor, else the parent's pixel, else keep
// the destination.
void CopyMaskedRect(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, const TsMaskData& maskData,
                    const TsCacheSource& source);
// A copy by the alpha rule with the alpha rows half `image`'s height below; key pixels take the
// parent's pixel where there is one (`source` ready and `useParent`), else keep the destination.
void DrawMaskedCell(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, TBitmap* image,
                    const TsCacheSource& source, bool useParent);

// Tiles a bitmap over `r` (a JPEG picture is drawn clipped to `r`); other graphics are not drawn.
void TileGraphic(TCanvas* canvas, const TRect& r, TGraphic* graphic);
// Fills `r` with a texture by `mode` (see TextureCopies). With a non-empty `graphic` that is tiled
// instead. On return `r` is the part left for the plain colour, or (-1, -1, -1, -1).
void PaintTexture(TCanvas* canvas, TRect& r, TGraphic* graphic, int mode, const TsMaskData& maskData);
// The same for an image with an alpha half, which knows modes 0 (tile) and 10 (whole cells,
// the strips right and below showing the parent, or MaskFillColor).
void PaintMaskedTexture(TBitmap* bmp, TRect& r, const TsCacheSource& source, int mode, const TsMaskData& maskData);

// Appends the one-pixel-high runs of `color` in `bmp` to `rects`.
void GetColorRuns(TAOR& rects, TBitmap* bmp, TColor color);
// A region of all of `bmp` less its pixels of `color`; the caller owns it.
void GetBitmapRegion(HRGN& rgn, TBitmap* bmp, TColor color);
// The key-coloured pixels of cell 0's corners (top strip, or bottom with `bottom`) as rectangles
// for a window `width` pixels wide, its strip starting at row `y`.
void GetMaskBorderHoles(TAOR& rects, int width, const TsMaskData& maskData, bool bottom, int y);
// Draws a nine-part image over the whole of `bmp` and removes the runs of TransparentColor in its
// corners from `rgn`.
void DrawSkinMaskRgn(TBitmap* bmp, HRGN& rgn, bool fillCentre, const TsMaskData& maskData, int state);

// `bmp` becomes item `index` of the list, drawn over the list's background (clNoColor when none);
// in the list's disabled look when not `enabled`.
void ImageListToBitmap(TBitmap* bmp, TCustomImageList* imageList, int index, bool enabled = true);

}  // namespace kw
