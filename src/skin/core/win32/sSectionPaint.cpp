/*
 * Paints skin sections into bitmaps. A background is built from up to three layers, a texture, a
 * gradient and the plain colour, mixed by the section's percentages and blended over the parent's
 * picture by its transparency. The nine-part border image and the four corner images are drawn
 * over it. PaintSectionBg and PaintSectionBgCached differ in how they find the texture and in two
 * rules of the mix, chosen by TBgKind; the section, DC and control-face painters build on them.
 * The parent colour in ParentBgColor (and MaskFillColor for mask key pixels) is shared state; the
 * control-face and border passes reset both to clNoColor when they finish.
 */
#include "skin/core/win32/sSectionPaint.h"

#include <algorithm>
#include <memory>

#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "gui/GdiHandle.h"
#include "gui/JpegImage.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sFormSkin.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGradient.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

// The two background painters differ in a few rules; the cached one serves callers that hold
// their texture indexes already.
enum class TBgKind { Section, Cached };

// What one state of a section paints.
struct TLayers {
  TColor Color = 0;
  // Percentages clamped to 0..100; these two decide which layers are drawn and how much of the
  // plain colour shows through.
  int TextureWeight = 0;
  int GradientWeight = 0;
  // 0 paints the layers alone, 100 shows only the parent, and anything between blends the two.
  int Transparency = 0;
  // Set only when GradientWeight is nonzero.
  const TsGradArray* Gradient = nullptr;
  const TsMaskData* Texture = nullptr;  // a BMP texture
  TGraphic* Pattern = nullptr;          // a JPEG texture
};

int Percent(int value) { return std::clamp(value, 0, 100); }
bool IsSet(TColor color) { return color != clNoColor; }
// The rectangle must be non-empty and lie wholly in the bitmap: (0,0,10,10) fits a 10×10 bitmap,
// while (0,0,11,10) does not.
bool Inside(const TRect& r, TBitmap* bmp) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= bmp->Width() &&
         r.bottom <= bmp->Height();
}

void Fill(TBitmap* bmp, const TRect& r, TColor color) {
  bmp->Canvas()->Brush()->SetStyle(bsSolid);
  bmp->Canvas()->Brush()->SetColor(color);
  bmp->Canvas()->FillRect(r);
}

// A null manager falls back to the default one, which can itself be null; every caller checks for
// that.
TsSkinManager* Resolve(TsSkinManager* manager) { return manager ? manager : DefaultManager; }

// Any state other than 0 takes the hot values, and a value out of range is clamped, so 120 becomes
// 100. The colour is passed in so a custom colour can take priority.
TLayers StateLayers(const TsGeneralData& gd, int state, TColor color) {
  const bool hot = state != 0;
  TLayers l;
  l.Color = color;
  l.TextureWeight = Percent(hot ? gd.HotImagePercent : gd.ImagePercent);
  l.GradientWeight = Percent(hot ? gd.HotGradientPercent : gd.GradientPercent);
  l.Transparency = Percent(hot ? gd.HotTransparency : gd.Transparency);
  if (l.GradientWeight != 0) l.Gradient = hot ? &gd.HotGradientArray : &gd.GradientArray;
  return l;
}

// Null for an index the manager rejects, so callers test the pointer rather than the index.
const TsMaskData* ValidMask(TsSkinManager* manager, int index) {
  return manager->IsValidMaskIndex(index) ? &manager->Masks[index] : nullptr;
}

// Paints the gradient into `r`, or fills `r` with the colour when the section has no gradient steps.
void GradientOrColor(TBitmap* bmp, const TRect& r, const TLayers& l) {
  if (l.Gradient && !l.Gradient->empty())
    PaintGradient(bmp, r, *l.Gradient);
  else
    Fill(bmp, r, l.Color);
}

// A section texture's stored mode goes through this table to the texture painters. Every value
// stands for itself, the unnamed ones too; a damaged skin's value outside it takes the nearer end.
constexpr int StretchModeTable[15] = {
    skinfile::smTile,         skinfile::smStretch,         skinfile::smTileTopRow,
    skinfile::smTileLeftColumn, skinfile::smStretchTopRow, skinfile::smStretchLeftColumn,
    skinfile::smTileBottomRow, skinfile::smTileRightColumn, 8,
    9,                         skinfile::smTileWholeCells,  11,
    12,                        13,                          14};

int TableMode(int storedMode) { return StretchModeTable[std::clamp(storedMode, 0, 14)]; }

// Paints the texture into `a`; false when there is none to paint.
bool PaintTextureLayer(TBitmap* b, const TRect& a, const TLayers& l, const TsCacheSource& source) {
  // The painter shrinks `left` to what the texture did not cover, and that remainder gets the
  // plain colour. A JPEG pattern is always tiled and takes priority; a BMP with MaskType below 1
  // goes to the plain texture painter, and one with an alpha half goes to the masked painter.
  TRect left = a;
  if (l.Pattern) {
    PaintTexture(b->Canvas(), left, l.Pattern, skinfile::smTile, TsMaskData{});
  } else if (l.Texture && l.Texture->MaskType < 1) {
    PaintTexture(b->Canvas(), left, l.Texture->Bmp.get(), TableMode(l.Texture->StretchMode), *l.Texture);
  } else if (l.Texture) {
    PaintMaskedTexture(b, left, source, TableMode(l.Texture->StretchMode), *l.Texture);
  } else {
    return false;
  }
  if (!IsEmptyRect(left)) Fill(b, left, l.Color);
  return true;
}

// The layers of one state into `a` of `b`.
void PaintSectionLayers(TBitmap* b, const TRect& a, const TLayers& l, const TsCacheSource& source, TBgKind kind) {
  // A texture weight with no texture to paint falls back to the plain colour over the whole area.
  bool textured = false;
  if (l.TextureWeight > 0) {
    textured = PaintTextureLayer(b, a, l, source);
    if (!textured) Fill(b, a, l.Color);
  }
  // Over a texture, the gradient is painted on its own bitmap and blended in with an alpha taken
  // from the texture weight. For a weight of 50 the section kind gives 127 (50*255/100) and the
  // cached kind 128 (50*256/100). Without a texture, the gradient or the colour goes straight into
  // the area.
  if (l.GradientWeight > 0) {
    if (textured) {
      std::unique_ptr<TBitmap> g = NewBitmap24(WidthOf(a), HeightOf(a));
      GradientOrColor(g.get(), {0, 0, g->Width(), g->Height()}, l);
      const int alpha = kind == TBgKind::Section ? ClampToByte(l.TextureWeight * 255 / 100)
                                                 : (l.TextureWeight * 256 / 100) & 0xFF;
      BlendBitmapFast(b, g.get(), static_cast<std::uint8_t>(alpha), {a.left, a.top}, {0, 0, g->Width() - 1, g->Height()});
    } else {
      GradientOrColor(b, a, l);
    }
  }
  // The summed weights give the colour's share. A sum of 0, or above 100 for the cached kind,
  // fills plainly, with the parent's colour when one is set and the state is transparent. Below
  // 100, the colour is mixed in with the sum as its amount; otherwise the layers stay as painted.
  const int sum = l.GradientWeight + l.TextureWeight;
  if (sum == 0 || (kind == TBgKind::Cached && sum > 100)) {
    Fill(b, a, IsSet(ParentBgColor()) && l.Transparency != 0 ? ParentBgColor() : l.Color);
  } else if (sum < 100) {
    // The blend takes its rectangle's right and bottom as the last ones mixed.
    BlendColorRect(b, {a.left, a.top, a.right - 1, a.bottom - 1}, static_cast<std::uint8_t>(sum), l.Color);
  }
}

// The parent's picture is read at the cache's own offset plus `offset`, so `r` gets the parent
// pixels lying under it; without a parent bitmap `r` is left untouched.
void CopyParent(TBitmap* bmp, const TRect& r, const TsCacheSource& source, TPoint offset) {
  if (!source.Bmp) return;
  BitBlt(bmp->Canvas()->Handle(), r.left, r.top, WidthOf(r), HeightOf(r), source.Bmp->Canvas()->Handle(),
         source.X + offset.x, source.Y + offset.y, SRCCOPY);
}

// Paints the layers over the parent's background by the state's transparency.
void PaintOverParent(TBitmap* bmp, const TRect& r, const TLayers& l, const TsCacheSource& source, TPoint offset,
                     TBgKind kind) {
  // For a section, a parent colour that is set stands in for the parent's picture.
  auto parentBackground = [&] {
    if (kind == TBgKind::Section && IsSet(ParentBgColor()))
      Fill(bmp, r, ParentBgColor());
    else
      CopyParent(bmp, r, source, offset);
  };
  // Without a ready parent picture the transparency is ignored, and the layers are painted opaque.
  if (!source.Ready || l.Transparency == 0) {
    PaintSectionLayers(bmp, r, l, source, kind);
  } else if (l.Transparency >= 100) {
    if (source.Bmp != bmp) parentBackground();
  } else {
    // Partly transparent: the layers go to a work bitmap, the parent's background into `r`, and
    // the work bitmap is blended over it; a transparency of 40 gives an alpha of 102 (40*255/100).
    std::unique_ptr<TBitmap> work = NewBitmap24(WidthOf(r), HeightOf(r));
    PaintSectionLayers(work.get(), {0, 0, work->Width(), work->Height()}, l, source, kind);
    parentBackground();
    BlendBitmapFast(bmp, work.get(), static_cast<std::uint8_t>(ClampToByte(l.Transparency * 255 / 100)),
                    {r.left, r.top}, {0, 0, work->Width(), work->Height()});
  }
}

// Shifts where the parent's picture is read, so a painter that knows only its own rectangle reads
// the pixels under it.
TsCacheSource Moved(TsCacheSource source, TPoint offset) {
  source.X += offset.x;
  source.Y += offset.y;
  return source;
}

// The texture of a state: a BMP image with no alpha half given or looked up, else a JPEG one.
void FindTexture(TLayers& l, TsSkinManager* manager, int skinIndex, const std::string& section, int state,
                 int given) {
  // State 0 uses the normal pattern key, and any other state uses the hot one.
  const char* key = state == 0 ? skinfile::Pattern : skinfile::HotPattern;
  int index = given;
  // -1 means no index was given, so the section's own texture is looked up, and a looked-up image
  // is not filtered by MaskType; a given index is kept only for a valid image without an alpha
  // half.
  if (index == -1)
    index = manager->GetMaskIndex(skinIndex, section, key);
  else if (const TsMaskData* mask = ValidMask(manager, index); !mask || mask->MaskType != 0)
    index = -1;  // an image with an alpha half is drawn by the final pass
  // A valid BMP texture wins, and the JPEG pattern is looked for only when there is none; a
  // pattern index outside Patterns leaves no texture.
  if ((l.Texture = ValidMask(manager, index))) return;
  const int pattern = manager->GetPatternIndex(skinIndex, section, key);
  if (pattern >= 0 && pattern < static_cast<int>(manager->Patterns.size())) l.Pattern = manager->Patterns[pattern].Img.get();
}

// The mode-10 texture with an alpha half drawn over the normal state.
const TsMaskData* FinalMaskedTexture(TsSkinManager* manager, int textureIndex, int hotTextureIndex) {
  // The normal index is taken when it is given and names an image with an alpha half; otherwise
  // the hot one is taken. The image is used only if its mode is whole cells, so textureIndex -1
  // with a mode-10 alpha-half hot image gives that hot image.
  auto eligible = [&](int index) {
    const TsMaskData* mask = ValidMask(manager, index);
    return mask && mask->MaskType >= 1 ? mask : nullptr;
  };
  const TsMaskData* mask = textureIndex != -1 && eligible(textureIndex) ? eligible(textureIndex) : eligible(hotTextureIndex);
  return mask && mask->StretchMode == skinfile::smTileWholeCells ? mask : nullptr;
}

// A form's provider takes its form's colour, and any other control takes its owner's colour, both
// as RGB; without CustomColor, or without an owner, there is none.
TColor CustomColorOf(TsCommonData* skinData) {
  if (!skinData->CustomColor()) return clNoColor;
  if (auto* provider = dynamic_cast<TacFormSkin*>(skinData->OwnerObject()))
    if (auto* form = dynamic_cast<TControl*>(provider->Owner())) return ColorToRGB(form->Color());
  TControl* owner = skinData->OwnerControl();
  return owner ? ColorToRGB(owner->Color()) : clNoColor;
}

}  // namespace

void PaintSectionBg(int skinIndex, const std::string& skinSection, const TsCacheSource& source, int state,
                    const TRect& area, TPoint offset, TBitmap* bmp, TsSkinManager* givenManager, int textureIndex,
                    int hotTextureIndex, TColor customColor) {
  TsSkinManager* manager = Resolve(givenManager);
  if (!bmp || !manager || !manager->IsValidSkinIndex(skinIndex) || IsEmptyRect(area)) return;
  const TsGeneralData& gd = manager->Sections[skinIndex];
  // A custom colour, when set, replaces both the normal and the hot colour.
  const TColor color = IsSet(customColor) ? customColor : state == 0 ? gd.Color : gd.HotColor;
  TLayers l = StateLayers(gd, state, color);
  if (l.TextureWeight > 0)
    FindTexture(l, manager, skinIndex, skinSection, state, state == 0 ? textureIndex : hotTextureIndex);
  PaintOverParent(bmp, area, l, source, offset, TBgKind::Section);
  // Only the normal state gets the whole-cells masked texture over the finished background, and
  // that texture comes from the given indexes only, not from a lookup.
  if (state != 0) return;
  if (const TsMaskData* mask = FinalMaskedTexture(manager, textureIndex, hotTextureIndex)) {
    TRect left = area;
    // `left` is a copy because the painter shrinks its rectangle; the remainder is not used here.
    PaintMaskedTexture(bmp, left, source, skinfile::smTileWholeCells, *mask);
  }
}

void PaintSectionBgCached(int skinIndex, int textureIndex, int hotTextureIndex, const std::string& skinSection,
                          const TsCacheSource& source, int state, const TRect& r, TPoint offset, TBitmap* bmp,
                          TsSkinManager* givenManager) {
  TsSkinManager* manager = Resolve(givenManager);
  if (!bmp || !manager || !manager->IsValidSkinIndex(skinIndex) || IsEmptyRect(r)) return;
  const TsGeneralData& gd = manager->Sections[skinIndex];
  // Unlike PaintSectionBg there is no custom colour, no JPEG pattern and no lookup: the texture is
  // just the given index for the state, of any MaskType.
  TLayers l = StateLayers(gd, state, state == 0 ? gd.Color : gd.HotColor);
  if (l.TextureWeight > 0) l.Texture = ValidMask(manager, state == 0 ? textureIndex : hotTextureIndex);
  PaintOverParent(bmp, r, l, source, offset, TBgKind::Cached);
}

void PaintSection(int skinIndex, const std::string& skinSection, const TsCacheSource& source, bool fillCentre,
                  int state, const TRect& r, TPoint offset, TBitmap* bmp, TsSkinManager* givenManager, int textureIndex,
                  int hotTextureIndex) {
  TsSkinManager* manager = Resolve(givenManager);
  // The background goes first, then the section's borders image, read against the parent picture
  // shifted by `offset` so its key-coloured corners show what lies beneath; a section with no
  // borders image keeps just the background.
  if (!bmp || !Inside(r, bmp) || !manager || !manager->IsValidSkinIndex(skinIndex)) return;
  PaintSectionBg(skinIndex, skinSection, source, state, r, offset, bmp, manager, textureIndex, hotTextureIndex,
                 clNoColor);
  if (const TsMaskData* border = ValidMask(manager, manager->GetMaskIndex(skinIndex, skinSection, skinfile::BordersMask)))
    DrawSkinMask(bmp, r, fillCentre, Moved(source, offset), *border, state, true);
}

void PaintSectionToDC(int skinIndex, const std::string& skinSection, const TsCacheSource& source, bool fillCentre,
                      int state, const TRect& r, TPoint offset, HDC dc, TsSkinManager* givenManager) {
  TsSkinManager* manager = Resolve(givenManager);
  if (!dc || !manager || !manager->IsValidSkinIndex(skinIndex) || r.left < 0 || r.top < 0 || WidthOf(r) < 1 ||
      HeightOf(r) < 1)
    return;
  const TSavedDC saved(dc);
  // The section is painted on a bitmap of the rectangle's size at origin 0 and then copied to
  // `r`'s corner of the DC; indexes of -1 make the background look its textures up.
  std::unique_ptr<TBitmap> work = NewBitmap24(WidthOf(r), HeightOf(r));
  PaintSection(skinIndex, skinSection, source, fillCentre, state, {0, 0, work->Width(), work->Height()}, offset,
               work.get(), manager, -1, -1);
  BitBlt(dc, r.left, r.top, work->Width(), work->Height(), work->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void PaintSectionWithMask(int skinIndex, int maskIndex, int textureIndex, int hotTextureIndex,
                          const std::string& skinSection, const TsCacheSource& source, bool fillCentre, int state,
                          const TRect& r, TPoint offset, TBitmap* bmp, TsSkinManager* givenManager) {
  TsSkinManager* manager = Resolve(givenManager);
  // As PaintSection, but the border image and the textures are given by index instead of being
  // looked up by name.
  if (!bmp || !Inside(r, bmp) || !manager || !manager->IsValidSkinIndex(skinIndex)) return;
  PaintSectionBgCached(skinIndex, textureIndex, hotTextureIndex, skinSection, source, state, r, offset, bmp, manager);
  if (const TsMaskData* mask = ValidMask(manager, maskIndex))
    DrawSkinMask(bmp, r, fillCentre, Moved(source, offset), *mask, state, true);
}

void PaintSkinDataBg(TsCommonData* skinData, const TsCacheSource& source, int state, const TRect& r, TPoint offset,
                     TBitmap* bmp) {
  if (!skinData) return;
  PaintSectionBg(skinData->SkinIndex, skinData->SkinSection(), source, state, r, offset, bmp,
                 skinData->GetSkinManager(), skinData->Texture, skinData->HotTexture, CustomColorOf(skinData));
}

void PaintControlFace(TsCommonData* skinData, const TsCacheSource& source, bool fillCentre, int state, const TRect& r,
                      TPoint offset, TBitmap* bmp, bool transparentCorners) {
  TsSkinManager* manager = skinData ? skinData->GetSkinManager() : nullptr;
  if (!bmp || !manager || !manager->IsValidSkinIndex(skinData->SkinIndex) || !Inside(r, bmp)) return;
  // The colour is cleared first so no value left from another paint is used. Without a ready
  // parent picture, the parent's Color stands in, and mask key pixels take it too; with a ready
  // picture, the parent's skin colour is asked for unless ExtFlag is set.
  SetParentBgColor(clNoColor);
  TControl* owner = skinData->OwnerControl();
  TControl* parent = owner ? owner->Parent() : nullptr;
  if (!source.Ready && parent) {
    SetParentBgColor(ColorToRGB(parent->Color()));
    SetMaskFillColor(ParentBgColor());
  }
  if (source.Ready && parent && !skinData->ExtFlag && !IsSet(ParentBgColor())) GetControlColor(parent);
  PaintSkinDataBg(skinData, source, state, r, offset, bmp);
  if (const TsMaskData* border = ValidMask(manager, skinData->BorderIndex))
    DrawSkinMask(bmp, r, fillCentre, Moved(source, offset), *border, state, transparentCorners);
  // Both colours end as clNoColor, so the next control's paint starts from none.
  SetParentBgColor(clNoColor);
  SetMaskFillColor(ParentBgColor());

  struct Corner {
    const char* Key;
    bool Right, Bottom;
  };
  // The corner images are drawn last, over the border, each placed in its corner by its cell size:
  // a 6×6 top-right image on (0,0,100,40) lands at (94,0).
  for (const Corner& c : {Corner{skinfile::ImgTopLeft, false, false}, Corner{skinfile::ImgTopRight, true, false},
                          Corner{skinfile::ImgBottomLeft, false, true}, Corner{skinfile::ImgBottomRight, true, true}}) {
    const TsMaskData* image = ValidMask(manager, manager->GetMaskIndex(skinData->SkinIndex, skinData->SkinSection(), c.Key));
    if (!image) continue;
    const TacMaskShape shape = MaskShape(*image);
    const TPoint at{c.Right ? r.right - shape.CellWidth() : r.left, c.Bottom ? r.bottom - shape.CellHeight() : r.top};
    DrawSkinGlyph(bmp, at, state, 1, *image);
  }
}

// Works on the control's own cache bitmap: the border image's corner holes on the sides in `sides`
// are passed to FillBorderHoles, which fills them with either a colour or the parent's pixels.
void PaintSkinBorderSides(TsCommonData* skinData, int state, int sides) {
  TsSkinManager* manager = skinData ? skinData->GetSkinManager() : nullptr;
  TControl* owner = skinData ? skinData->OwnerControl() : nullptr;
  // Controls smaller than 2×2, or without a manager, an owner, a cache bitmap or a border image,
  // are left alone.
  if (!manager || !owner || !skinData->CacheBmp() || owner->Width() < 2 || owner->Height() < 2) return;
  const TsMaskData* border = ValidMask(manager, skinData->BorderIndex);
  if (!border) return;
  TsCacheSource source = GetParentCache(skinData);
  TControl* parent = owner->Parent();
  SetParentBgColor(clNoColor);
  // Without a ready parent picture the parent's Color is used. With one, a parent that is not
  // textured is asked for its skin colour, while a textured parent leaves the colour unset so its
  // pixels are copied.
  if (parent && !source.Ready)
    SetParentBgColor(ColorToRGB(parent->Color()));
  else if (parent && !skinData->ParentIsTextured())
    GetControlColor(parent);
  // The parent's pixels are read at the control's position only when no plain colour is in use.
  if (!IsSet(ParentBgColor())) source = Moved(source, {owner->Left(), owner->Top()});

  TacMaskShape shape = MaskShape(*border);
  // A border image with an ImageCount of 0 is treated as three cells with an alpha half, spanning
  // its whole bitmap.
  if (border->Bmp && border->ImageCount == 0) {
    shape.ImageCount = 3;
    shape.MaskType = 1;
    shape.R = {0, 0, border->Bmp->Width(), border->Bmp->Height()};
  }
  TacKeyRule fill;
  if (IsSet(ParentBgColor())) {
    fill.Do = TacKeyRule::Fill;
    fill.FillColor = ColorToPixel24(ParentBgColor());
  } else if (source.Ready) {
    fill.Do = TacKeyRule::ParentInside;
    fill.ParentPixels = source.Bmp ? PixelRows(source.Bmp) : TacPixelRows{};
    fill.ParentX = source.X;
    fill.ParentY = source.Y;
  }
  // A rule still at Blend here, with neither a colour nor a ready parent picture, fills nothing.
  if (fill.Do != TacKeyRule::Blend)
    FillBorderHoles(PixelRows(skinData->CacheBmp()), owner->Width(), owner->Height(), PixelRows(MaskBitmap(*border)),
                    shape, state, sides, fill);
  SetParentBgColor(clNoColor);
}

void PaintSkinBorders(TsCommonData* skinData, int state) {
  // All four corner sides at once.
  PaintSkinBorderSides(skinData, state, SideTopLeft | SideBottomLeft | SideTopRight | SideBottomRight);
}

void ApplyDisabledKind(TBitmap* bmp, TsDisabledKind kind, TControl* control, TPoint offset,
                       const TsCacheSource& source) {
  // Greying comes first, then the blend. With a ready parent picture the bitmap is mixed with the
  // parent pixels under it at 0.4; otherwise it is mixed with the parent colour, or the control's
  // colour, at 50. With no colour at all, only the greying applies, if it was asked for.
  if (!bmp) return;
  if (kind.Contains(dkGrayed)) GrayscaleBitmap(bmp);
  if (!kind.Contains(dkBlended)) return;
  if (source.Ready && source.Bmp) {
    const int x = source.X + offset.x, y = source.Y + offset.y;
    BlendBitmapRect(bmp, 0, 0, source.Bmp, {x, y, x + bmp->Width(), y + bmp->Height()}, 0.4, NoKeyColor);
    return;
  }
  const TColor color = IsSet(ParentBgColor()) ? ParentBgColor() : control ? ColorToRGB(control->Color()) : clNoColor;
  if (IsSet(color)) BlendColorRect(bmp, {0, 0, bmp->Width(), bmp->Height()}, 50, color);
}

}  // namespace kw
