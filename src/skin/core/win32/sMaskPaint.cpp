/*
 * Paints skin mask images as nine-part frames, textures and single cells, and turns key-coloured
 * pixels into window regions. An image comes from the mask's own bitmap or else from the manager's
 * master bitmap. NinePartCopies and TextureCopies plan the copies, and this file carries them out:
 * by pixel rows for alpha masks and by BitBlt or StretchBlt otherwise. Key rules choose what a key
 * pixel becomes: the parent picture, the mask fill colour, or the destination. The fill colour is
 * read from DefaultManager, so without a manager it reads clNoColor and setting it does nothing.
 */
#include "skin/core/win32/sMaskPaint.h"

#include <algorithm>

#include "gui/Bitmap.h"
#include "gui/GdiHandle.h"
#include "gui/ImgList.h"
#include "gui/JpegImage.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

TColor MaskFillColor() { return DefaultManager ? DefaultManager->MaskFillColor() : clNoColor; }

void SetMaskFillColor(TColor color) {
  if (DefaultManager) DefaultManager->SetMaskFillColor(color);
}

namespace {

TacPixelRows Rows24(TBitmap* bmp) { return bmp ? PixelRows(bmp) : TacPixelRows{}; }

// What a key pixel shows when a painter has a parent picture.
TacKeyRule ParentRule(const TsCacheSource& source, TacKeyRule::Action action) {
  TacKeyRule key;
  key.Do = action;
  // Parent pixels are read at the source's X and Y offset.
  key.ParentPixels = Rows24(source.Bmp);
  key.ParentX = source.X;
  key.ParentY = source.Y;
  return key;
}

TacKeyRule Rule(TacKeyRule::Action action) {
  TacKeyRule key;
  key.Do = action;
  return key;
}

TacKeyRule FillRule() {
  TacKeyRule key;
  key.Do = TacKeyRule::Fill;
  key.FillColor = ColorToRGB(MaskFillColor());
  return key;
}

bool HasMaskFill() { return MaskFillColor() != clNoColor; }

TacKeyRule MaskPartKeyRule(const TsCacheSource& source, bool useKey) {
  // Without `useKey` this returns the default rule. Otherwise it returns the parent when the
  // source is ready, then the fill colour when one is set, and otherwise the Key action.
  if (!useKey) return {};
  if (source.Ready) return ParentRule(source, TacKeyRule::Parent);
  if (HasMaskFill()) return FillRule();
  return Rule(TacKeyRule::Key);
}

// The texture tiler's key pixels: the fill colour first, else the parent, else kept.
TacKeyRule MaskedRectKeyRule(const TsCacheSource& source) {
  // Unlike MaskPartKeyRule, a set fill colour wins over a ready parent here.
  if (HasMaskFill()) return FillRule();
  return source.Ready ? ParentRule(source, TacKeyRule::Parent) : Rule(TacKeyRule::Keep);
}

// Alpha is on, with half of R's height: R 40 high gives 20.
TacAlpha AlphaHalf(const TsMaskData& mask) { return {true, HeightOf(mask.R) / 2, 0}; }

// Right and Bottom naming the last column and row, as the key-colour copies take them.
TRect Inclusive(const TRect& r) { return {r.left, r.top, r.right - 1, r.bottom - 1}; }

void Blit(HDC dst, HDC src, const TacPartCopy& c) {
  if (c.Stretched())
    StretchBlt(dst, c.Dst.left, c.Dst.top, WidthOf(c.Dst), HeightOf(c.Dst), src, c.Src.left, c.Src.top, WidthOf(c.Src),
               HeightOf(c.Src), SRCCOPY);
  else
    BitBlt(dst, c.Dst.left, c.Dst.top, WidthOf(c.Dst), HeightOf(c.Dst), src, c.Src.left, c.Src.top, SRCCOPY);
}

void CutRuns(HRGN rgn, const TAOR& runs) {
  for (const TRect& r : runs) {
    // Each run is subtracted from `rgn`, and its temporary region is deleted at the end of the
    // step.
    const TRegionHandle part(CreateRectRgn(r.left, r.top, r.right, r.bottom));
    CombineRgn(rgn, rgn, part.Get(), RGN_DIFF);
  }
}

}  // namespace

TBitmap* MaskBitmap(const TsMaskData& mask) {
  if (mask.Bmp) return mask.Bmp.get();
  return mask.Manager ? mask.Manager->MasterBitmap() : nullptr;
}

TacMaskShape MaskShape(const TsMaskData& mask) {
  TacMaskShape shape;
  shape.R = mask.R;
  shape.ImageCount = mask.ImageCount;
  shape.MaskType = mask.MaskType;
  shape.BorderWidth = mask.BorderWidth;
  shape.StretchMode = mask.StretchMode;
  shape.WL = mask.WL;
  shape.WT = mask.WT;
  shape.WR = mask.WR;
  shape.WB = mask.WB;
  return shape;
}

void DrawSkinMask(TBitmap* bmp, const TRect& r, bool fillCentre, const TsCacheSource& source, const TsMaskData& maskData,
                  int state, bool transparentCorners, TsSkinManager*) {
  // A manager is needed even when the mask has its own image.
  if (!bmp || !maskData.Manager) return;
  TBitmap* image = MaskBitmap(maskData);
  if (!image) return;
  const TacMaskShape shape = MaskShape(maskData);
  const bool alpha = shape.HasAlpha();
  // Edges stretch only without alpha and outside tile mode. The centre is filled only on request,
  // and then only for alpha masks or masks with no border width.
  const bool stretch = !alpha && maskData.StretchMode != skinfile::smTile;
  const bool centre = fillCentre && (alpha || maskData.BorderWidth == 0);
  // Tiled parts are laid whole by the pixel painter; the device context copies them tile by tile.
  const std::vector<TacPartCopy> copies = NinePartCopies(shape, r, state, centre, stretch, alpha);
  if (copies.empty()) return;
  if (alpha) {
    const TacPixelRows dst = Rows24(bmp), src = Rows24(image);
    // On the alpha path only corners use the key rule; the other parts copy with the default rule.
    const TacKeyRule cornerKey = MaskPartKeyRule(source, true);
    for (const TacPartCopy& c : copies) {
      if (c.Tiled)
        TileMaskPixels(dst, c.Dst, src, c.Src, AlphaHalf(maskData));
      else
        CopyMaskPixels(dst, c.Dst, src, c.Src, AlphaHalf(maskData),
                       c.Part == TacPartCopy::Corner ? cornerKey : TacKeyRule{});
    }
    return;
  }
  const HDC dstDC = bmp->Canvas()->Handle(), srcDC = image->Canvas()->Handle();
  for (const TacPartCopy& c : copies) {
    // Without alpha, corners skip clNoColor pixels and show the parent only with
    // `transparentCorners`; the other parts are blitted whole.
    if (c.Part == TacPartCopy::Corner)
      CopyTransparentRect(bmp, image, c.Dst.left, c.Dst.top, Inclusive(c.Src), clNoColor, source, transparentCorners);
    else
      Blit(dstDC, srcDC, c);
  }
}

void CopyMaskPart(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, TBitmap* src, const TsCacheSource& source,
                  bool useKey, const TsMaskData& maskData) {
  CopyMaskPixels(Rows24(dst), dstRect, Rows24(src), srcRect, AlphaHalf(maskData), MaskPartKeyRule(source, useKey));
}

void CopyMaskedRect(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, const TsMaskData& maskData,
                    const TsCacheSource& source) {
  CopyMaskPixels(Rows24(dst), dstRect, Rows24(MaskBitmap(maskData)), srcRect, AlphaHalf(maskData),
                 MaskedRectKeyRule(source));
}

void DrawMaskedCell(const TRect& dstRect, const TRect& srcRect, TBitmap* dst, TBitmap* image,
                    const TsCacheSource& source, bool useParent) {
  if (!image) return;
  TacKeyRule key;
  // With a ready source, key pixels show the parent inside the cell or keep the destination;
  // otherwise the default rule applies. The alpha value comes from the image's own height.
  if (source.Ready) key = useParent ? ParentRule(source, TacKeyRule::ParentInside) : Rule(TacKeyRule::Keep);
  CopyMaskPixels(Rows24(dst), dstRect, Rows24(image), srcRect, {true, image->Height() / 2, 0}, key);
}

void TileGraphic(TCanvas* canvas, const TRect& r, TGraphic* graphic) {
  if (!canvas || !graphic || graphic->Empty()) return;
  const int w = graphic->Width(), h = graphic->Height();
  if (w < 1 || h < 1) return;
  // Bitmaps are blitted tile by tile from their top-left, and JPEG images are drawn under a clip.
  // Any other kind of graphic draws nothing.
  if (auto* bmp = dynamic_cast<TBitmap*>(graphic)) {
    const HDC dst = canvas->Handle(), src = bmp->Canvas()->Handle();
    ForEachTile(r, w, h, [&](const TRect& d) {
      BitBlt(dst, d.left, d.top, WidthOf(d), HeightOf(d), src, 0, 0, SRCCOPY);
    });
    return;
  }
  if (!dynamic_cast<TJPEGImage*>(graphic)) return;
  const HDC dc = canvas->Handle();
  const TSavedDC saved(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  // The counts include a partial tile: width 100 with tiles 30 wide gives i 0..3, and the last
  // tile is cut by the clip.
  for (int i = 0; i <= (r.right - r.left) / w; ++i)
    for (int j = 0; j <= (r.bottom - r.top) / h; ++j) canvas->Draw(r.left + i * w, r.top + j * h, graphic);
}

void PaintTexture(TCanvas* canvas, TRect& r, TGraphic* graphic, int mode, const TsMaskData& maskData) {
  // A graphic fills all of `r`, so `r` comes back empty. Without one, `r` comes back as the rest
  // TextureCopies leaves, and it stays unchanged if there is no canvas or master bitmap.
  if (graphic && !graphic->Empty()) {
    TileGraphic(canvas, r, graphic);
    r = NothingLeft;
    return;
  }
  TBitmap* master = maskData.Manager ? maskData.Manager->MasterBitmap() : nullptr;
  if (!canvas || !master) return;
  const TacTexturePlan plan = TextureCopies(r, maskData.R, mode);
  if (!plan.Copies.empty()) {
    const HDC dst = canvas->Handle(), src = master->Canvas()->Handle();
    for (const TacPartCopy& c : plan.Copies) Blit(dst, src, c);
  }
  r = plan.Rest;
}

void PaintMaskedTexture(TBitmap* bmp, TRect& r, const TsCacheSource& source, int mode, const TsMaskData& maskData) {
  if (!bmp || (mode != skinfile::smTile && mode != skinfile::smTileWholeCells)) return;
  // Each cell is R's width divided by the image count (at least 1) and half of R's height: R 64×32
  // with 2 images gives 32×16.
  const int w = WidthOf(maskData.R) / std::max<int>(maskData.ImageCount, 1), h = HeightOf(maskData.R) / 2;
  if (w < 1 || h < 1) return;
  const TRect area = r;
  // The rows and the key rule are taken once for all the cells (each CopyMaskedRect would take
  // them again).
  const TacPixelRows dst = Rows24(bmp), src = Rows24(MaskBitmap(maskData));
  const TacKeyRule key = MaskedRectKeyRule(source);
  auto cell = [&](const TRect& d) {
    // Each destination tile takes the same-sized area from R's top-left.
    CopyMaskPixels(dst, d, src, RectOfSize(maskData.R.left, maskData.R.top, WidthOf(d), HeightOf(d)),
                   AlphaHalf(maskData), key);
  };
  if (mode == skinfile::smTile) {
    ForEachTile(area, w, h, cell);
  } else {
    // Whole cells while one starts before the area's end less a cell (a cell ending exactly at
    // the edge is left out too); the strips right of and below them show what lies under the
    // control.
    const int right = area.left + std::max(WidthOf(area) - 1, 0) / w * w;
    const int bottom = area.top + std::max(HeightOf(area) - 1, 0) / h * h;
    ForEachTile({area.left, area.top, right, bottom}, w, h, cell);
    // The right strip runs the full height, while the bottom strip stops at `right`, so the two
    // never overlap.
    for (const TRect& strip : {TRect{right, area.top, area.right, area.bottom}, TRect{area.left, bottom, right, area.bottom}}) {
      if (IsEmptyRect(strip)) continue;
      // The parent is copied at the source offset plus the strip's position; without a parent the
      // strip takes the mask fill colour.
      if (source.Ready && source.Bmp) {
        BitBlt(bmp->Canvas()->Handle(), strip.left, strip.top, WidthOf(strip), HeightOf(strip),
               source.Bmp->Canvas()->Handle(), source.X + strip.left, source.Y + strip.top, SRCCOPY);
      } else {
        bmp->Canvas()->Brush()->SetColor(MaskFillColor());
        bmp->Canvas()->FillRect(strip);
      }
    }
  }
  r = NothingLeft;
}

void GetColorRuns(TAOR& rects, TBitmap* bmp, TColor color) { AppendColorRuns(rects, Rows24(bmp), ColorToPixel24(color)); }

void GetBitmapRegion(HRGN& rgn, TBitmap* bmp, TColor color) {
  TAOR runs;
  AppendColorRuns(runs, Rows24(bmp), ColorToPixel24(color));
  // The region is the whole bitmap (0×0 for null) minus the runs of `color`.
  TRegionHandle region(CreateRectRgn(0, 0, bmp ? bmp->Width() : 0, bmp ? bmp->Height() : 0));
  CutRuns(region.Get(), runs);
  rgn = region.Release();  // the caller's now
}

void GetMaskBorderHoles(TAOR& rects, int width, const TsMaskData& maskData, bool bottom, int y) {
  AppendMaskBorderHoles(rects, Rows24(MaskBitmap(maskData)), MaskShape(maskData), width, bottom, y);
}

void DrawSkinMaskRgn(TBitmap* bmp, HRGN& rgn, bool fillCentre, const TsMaskData& maskData, int state) {
  TBitmap* image = MaskBitmap(maskData);
  if (!bmp || !image || !maskData.Manager) return;
  const TacPixelRows src = Rows24(image), dst = Rows24(bmp);
  if (src.Width < 2 || src.Height < 2) return;
  TacMaskShape shape = MaskShape(maskData);
  // A mask with no image count is treated as one image, and a mask with its own image then uses
  // the whole image as R.
  if (shape.ImageCount < 1) {
    shape.ImageCount = 1;
    if (maskData.Bmp) shape.R = {0, 0, image->Width(), image->Height()};
  }
  const TacAlpha alpha = maskData.MaskType == 1 ? TacAlpha{true, HeightOf(shape.R) / 2, 0} : TacAlpha{};
  TAOR holes;
  TacKeyRule cornerKey = Rule(TacKeyRule::Keep);
  cornerKey.KeyColor = ColorToPixel24(TransparentColor);
  // Corner pixels of TransparentColor keep the destination, and their runs go into `holes`.
  cornerKey.Runs = &holes;
  for (const TacPartCopy& c : NinePartCopies(shape, {0, 0, bmp->Width(), bmp->Height()}, state, fillCentre, false)) {
    // Parts with a negative position are skipped.
    if (c.Dst.left < 0 || c.Dst.top < 0 || c.Src.left < 0 || c.Src.top < 0) continue;
    CopyMaskPixels(dst, c.Dst, src, c.Src, alpha, c.Part == TacPartCopy::Corner ? cornerKey : TacKeyRule{});
  }
  // The bitmap is painted even without a region, and the holes are cut only from a region that is
  // given.
  if (rgn) CutRuns(rgn, holes);
}

void ImageListToBitmap(TBitmap* bmp, TCustomImageList* imageList, int index, bool enabled) {
  if (!bmp || !imageList) return;
  bmp->SetSize(imageList->Width(), imageList->Height());
  // The bitmap is filled with the list's background colour, or clNoColor when it has none, before
  // the image is drawn at (0, 0).
  bmp->Canvas()->Brush()->SetColor(imageList->BkColor() == clNone ? clNoColor : imageList->BkColor());
  bmp->Canvas()->FillRect({0, 0, bmp->Width(), bmp->Height()});
  imageList->Draw(bmp->Canvas(), 0, 0, index, enabled);
}

}  // namespace kw
