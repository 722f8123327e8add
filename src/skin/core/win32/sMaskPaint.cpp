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
  if (!useKey) return {};
  if (source.Ready) return ParentRule(source, TacKeyRule::Parent);
  if (HasMaskFill()) return FillRule();
  return Rule(TacKeyRule::Key);
}

// The texture tiler's key pixels: the fill colour first, else the parent, else kept.
TacKeyRule MaskedRectKeyRule(const TsCacheSource& source) {
  if (HasMaskFill()) return FillRule();
  return source.Ready ? ParentRule(source, TacKeyRule::Parent) : Rule(TacKeyRule::Keep);
}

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

void DrawSkinMask(TBitmap* Bmp, const TRect& R, bool FillCentre, const TsCacheSource& Source, const TsMaskData& MaskData,
                  int State, bool TransparentCorners, TsSkinManager*) {
  if (!Bmp || !MaskData.Manager) return;
  TBitmap* image = MaskBitmap(MaskData);
  if (!image) return;
  const TacMaskShape shape = MaskShape(MaskData);
  const bool alpha = shape.HasAlpha();
  const bool stretch = !alpha && MaskData.StretchMode != skinfile::smTile;
  const bool centre = FillCentre && (alpha || MaskData.BorderWidth == 0);
  // Tiled parts are laid whole by the pixel painter; the device context copies them tile by tile.
  const std::vector<TacPartCopy> copies = NinePartCopies(shape, R, State, centre, stretch, alpha);
  if (copies.empty()) return;
  if (alpha) {
    const TacPixelRows dst = Rows24(Bmp), src = Rows24(image);
    const TacKeyRule cornerKey = MaskPartKeyRule(Source, true);
    for (const TacPartCopy& c : copies) {
      if (c.Tiled)
        TileMaskPixels(dst, c.Dst, src, c.Src, AlphaHalf(MaskData));
      else
        CopyMaskPixels(dst, c.Dst, src, c.Src, AlphaHalf(MaskData),
                       c.Part == TacPartCopy::Corner ? cornerKey : TacKeyRule{});
    }
    return;
  }
  const HDC dstDC = Bmp->Canvas()->Handle(), srcDC = image->Canvas()->Handle();
  for (const TacPartCopy& c : copies) {
    if (c.Part == TacPartCopy::Corner)
      CopyTransparentRect(Bmp, image, c.Dst.left, c.Dst.top, Inclusive(c.Src), clNoColor, Source, TransparentCorners);
    else
      Blit(dstDC, srcDC, c);
  }
}

void CopyMaskPart(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, TBitmap* Src, const TsCacheSource& Source,
                  bool UseKey, const TsMaskData& MaskData) {
  CopyMaskPixels(Rows24(Dst), DstRect, Rows24(Src), SrcRect, AlphaHalf(MaskData), MaskPartKeyRule(Source, UseKey));
}

void CopyMaskedRect(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, const TsMaskData& MaskData,
                    const TsCacheSource& Source) {
  CopyMaskPixels(Rows24(Dst), DstRect, Rows24(MaskBitmap(MaskData)), SrcRect, AlphaHalf(MaskData),
                 MaskedRectKeyRule(Source));
}

void DrawMaskedCell(const TRect& DstRect, const TRect& SrcRect, TBitmap* Dst, TBitmap* Image,
                    const TsCacheSource& Source, bool UseParent) {
  if (!Image) return;
  TacKeyRule key;
  if (Source.Ready) key = UseParent ? ParentRule(Source, TacKeyRule::ParentInside) : Rule(TacKeyRule::Keep);
  CopyMaskPixels(Rows24(Dst), DstRect, Rows24(Image), SrcRect, {true, Image->Height() / 2, 0}, key);
}

void TileGraphic(TCanvas* Canvas, const TRect& R, TGraphic* Graphic) {
  if (!Canvas || !Graphic || Graphic->Empty()) return;
  const int w = Graphic->Width(), h = Graphic->Height();
  if (w < 1 || h < 1) return;
  if (auto* bmp = dynamic_cast<TBitmap*>(Graphic)) {
    const HDC dst = Canvas->Handle(), src = bmp->Canvas()->Handle();
    ForEachTile(R, w, h, [&](const TRect& d) {
      BitBlt(dst, d.left, d.top, WidthOf(d), HeightOf(d), src, 0, 0, SRCCOPY);
    });
    return;
  }
  if (!dynamic_cast<TJPEGImage*>(Graphic)) return;
  const HDC dc = Canvas->Handle();
  const TSavedDC saved(dc);
  IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
  for (int i = 0; i <= (R.right - R.left) / w; ++i)
    for (int j = 0; j <= (R.bottom - R.top) / h; ++j) Canvas->Draw(R.left + i * w, R.top + j * h, Graphic);
}

void PaintTexture(TCanvas* Canvas, TRect& R, TGraphic* Graphic, int Mode, const TsMaskData& MaskData) {
  if (Graphic && !Graphic->Empty()) {
    TileGraphic(Canvas, R, Graphic);
    R = NothingLeft;
    return;
  }
  TBitmap* master = MaskData.Manager ? MaskData.Manager->MasterBitmap() : nullptr;
  if (!Canvas || !master) return;
  const TacTexturePlan plan = TextureCopies(R, MaskData.R, Mode);
  if (!plan.Copies.empty()) {
    const HDC dst = Canvas->Handle(), src = master->Canvas()->Handle();
    for (const TacPartCopy& c : plan.Copies) Blit(dst, src, c);
  }
  R = plan.Rest;
}

void PaintMaskedTexture(TBitmap* Bmp, TRect& R, const TsCacheSource& Source, int Mode, const TsMaskData& MaskData) {
  if (!Bmp || (Mode != skinfile::smTile && Mode != skinfile::smTileWholeCells)) return;
  const int w = WidthOf(MaskData.R) / std::max<int>(MaskData.ImageCount, 1), h = HeightOf(MaskData.R) / 2;
  if (w < 1 || h < 1) return;
  const TRect area = R;
  // The rows and the key rule are taken once for all the cells (each CopyMaskedRect would take
  // them again).
  const TacPixelRows dst = Rows24(Bmp), src = Rows24(MaskBitmap(MaskData));
  const TacKeyRule key = MaskedRectKeyRule(Source);
  auto cell = [&](const TRect& d) {
    CopyMaskPixels(dst, d, src, RectOfSize(MaskData.R.left, MaskData.R.top, WidthOf(d), HeightOf(d)),
                   AlphaHalf(MaskData), key);
  };
  if (Mode == skinfile::smTile) {
    ForEachTile(area, w, h, cell);
  } else {
    // Whole cells while one starts before the area's end less a cell (a cell ending exactly at
    // the edge is left out too); the strips right of and below them show what lies under the
    // control.
    const int right = area.left + std::max(WidthOf(area) - 1, 0) / w * w;
    const int bottom = area.top + std::max(HeightOf(area) - 1, 0) / h * h;
    ForEachTile({area.left, area.top, right, bottom}, w, h, cell);
    for (const TRect& strip : {TRect{right, area.top, area.right, area.bottom}, TRect{area.left, bottom, right, area.bottom}}) {
      if (IsEmptyRect(strip)) continue;
      if (Source.Ready && Source.Bmp) {
        BitBlt(Bmp->Canvas()->Handle(), strip.left, strip.top, WidthOf(strip), HeightOf(strip),
               Source.Bmp->Canvas()->Handle(), Source.X + strip.left, Source.Y + strip.top, SRCCOPY);
      } else {
        Bmp->Canvas()->Brush()->SetColor(MaskFillColor());
        Bmp->Canvas()->FillRect(strip);
      }
    }
  }
  R = NothingLeft;
}

void GetColorRuns(TAOR& Rects, TBitmap* Bmp, TColor Color) { AppendColorRuns(Rects, Rows24(Bmp), ColorToPixel24(Color)); }

void GetBitmapRegion(HRGN& Rgn, TBitmap* Bmp, TColor Color) {
  TAOR runs;
  AppendColorRuns(runs, Rows24(Bmp), ColorToPixel24(Color));
  TRegionHandle region(CreateRectRgn(0, 0, Bmp ? Bmp->Width() : 0, Bmp ? Bmp->Height() : 0));
  CutRuns(region.Get(), runs);
  Rgn = region.Release();  // the caller's now
}

void GetMaskBorderHoles(TAOR& Rects, int Width, const TsMaskData& MaskData, bool Bottom, int Y) {
  AppendMaskBorderHoles(Rects, Rows24(MaskBitmap(MaskData)), MaskShape(MaskData), Width, Bottom, Y);
}

void DrawSkinMaskRgn(TBitmap* Bmp, HRGN& Rgn, bool FillCentre, const TsMaskData& MaskData, int State) {
  TBitmap* image = MaskBitmap(MaskData);
  if (!Bmp || !image || !MaskData.Manager) return;
  const TacPixelRows src = Rows24(image), dst = Rows24(Bmp);
  if (src.Width < 2 || src.Height < 2) return;
  TacMaskShape shape = MaskShape(MaskData);
  if (shape.ImageCount < 1) {
    shape.ImageCount = 1;
    if (MaskData.Bmp) shape.R = {0, 0, image->Width(), image->Height()};
  }
  const TacAlpha alpha = MaskData.MaskType == 1 ? TacAlpha{true, HeightOf(shape.R) / 2, 0} : TacAlpha{};
  TAOR holes;
  TacKeyRule cornerKey = Rule(TacKeyRule::Keep);
  cornerKey.KeyColor = ColorToPixel24(TransparentColor);
  cornerKey.Runs = &holes;
  for (const TacPartCopy& c : NinePartCopies(shape, {0, 0, Bmp->Width(), Bmp->Height()}, State, FillCentre, false)) {
    if (c.Dst.left < 0 || c.Dst.top < 0 || c.Src.left < 0 || c.Src.top < 0) continue;
    CopyMaskPixels(dst, c.Dst, src, c.Src, alpha, c.Part == TacPartCopy::Corner ? cornerKey : TacKeyRule{});
  }
  if (Rgn) CutRuns(Rgn, holes);
}

void ImageListToBitmap(TBitmap* Bmp, TCustomImageList* ImageList, int Index, bool Enabled) {
  if (!Bmp || !ImageList) return;
  Bmp->SetSize(ImageList->Width(), ImageList->Height());
  Bmp->Canvas()->Brush()->SetColor(ImageList->BkColor() == clNone ? clNoColor : ImageList->BkColor());
  Bmp->Canvas()->FillRect({0, 0, Bmp->Width(), Bmp->Height()});
  ImageList->Draw(Bmp->Canvas(), 0, 0, Index, Enabled);
}

}  // namespace kw
