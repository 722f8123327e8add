/*
 * Turns a skin folder's Options.dat text and files into a TsStoredSkin, and copies stored skins
 * and their parts. LoadStoredSkinFromFolder parses the text into an in-memory INI file. It then
 * runs LoadMasks, LoadPatterns and LoadGeneralData into local tables, a master bitmap and skin
 * data. After that it clears the skin's three collections and refills them through StoreImages,
 * StorePatterns, StoreSections and StoreSkinInfo. FileOf reads the same INI again to recover the
 * file name an image came from. Each Assign copies field by field from a source of its own class
 * and passes any other source to TCollectionItem::Assign.
 */
#include "skin/core/win32/sStoredSkins.h"

#include "base/IniFile.h"
#include "base/StringList.h"
#include "base/TextUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sSkinLoading.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace sf = skinfile;

// A source of another class goes to TCollectionItem::Assign; otherwise every field is taken over,
// the bitmap through its own Assign.
void TsSkinImage::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TsSkinImage*>(&source);
  if (!other) return TCollectionItem::Assign(source);
  Name = other->Name;
  Image.Assign(other->Image);
  SectionName = other->SectionName;
  PropertyName = other->PropertyName;
  Left = other->Left, Top = other->Top, Right = other->Right, Bottom = other->Bottom;
  ImageCount = other->ImageCount, MaskType = other->MaskType, BorderWidth = other->BorderWidth;
  StretchMode = other->StretchMode;
  ImgType = other->ImgType;
  WL = other->WL, WR = other->WR, WT = other->WT, WB = other->WB;
}

// The font colour strings are copied as they stand, already in their five-integer form.
void TsSkinGeneral::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TsSkinGeneral*>(&source);
  if (!other) return TCollectionItem::Assign(source);
  Name = other->Name, SectionName = other->SectionName, ParentClass = other->ParentClass;
  Color = other->Color, HotColor = other->HotColor, ShadowColor = other->ShadowColor;
  BorderColor1 = other->BorderColor1, BorderColor2 = other->BorderColor2;
  Bevel = other->Bevel, HotBevel = other->HotBevel;
  ShadowBlur = other->ShadowBlur, ShadowOffset = other->ShadowOffset;
  ShadowTransparency = other->ShadowTransparency, Transparency = other->Transparency;
  GradientPercent = other->GradientPercent, ImagePercent = other->ImagePercent;
  FadingIntervalIn = other->FadingIntervalIn, FadingIntervalOut = other->FadingIntervalOut;
  FadingIterations = other->FadingIterations, HotTransparency = other->HotTransparency;
  HotGradientPercent = other->HotGradientPercent, HotImagePercent = other->HotImagePercent;
  ShadowDontUse = other->ShadowDontUse, ShadowEnabled = other->ShadowEnabled;
  ReservedBoolean = other->ReservedBoolean, ShowFocus = other->ShowFocus, FadingEnabled = other->FadingEnabled;
  GradientData = other->GradientData, HotGradientData = other->HotGradientData;
  FontColor = other->FontColor, HotFontColor = other->HotFontColor;
}

void TsSkinPattern::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TsSkinPattern*>(&source);
  if (!other) return TCollectionItem::Assign(source);
  Name = other->Name;
  // When the source picture is empty, a default-constructed TJPEGImage is assigned instead of the
  // source's picture.
  if (other->Image.Empty()) Image.Assign(TJPEGImage());
  else Image.Assign(other->Image);
  SectionName = other->SectionName;
  PropertyName = other->PropertyName;
}

// The three collections and the master bitmap go through their own Assign; the shadow values,
// version and texts are plain copies.
void TsStoredSkin::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TsStoredSkin*>(&source);
  if (!other) return TCollectionItem::Assign(source);
  Name = other->Name;
  Images.Assign(other->Images);
  GeneralData.Assign(other->GeneralData);
  Patterns.Assign(other->Patterns);
  MasterBitmap.Assign(other->MasterBitmap);
  Shadow1Color = other->Shadow1Color, Shadow1Offset = other->Shadow1Offset;
  Shadow1Blur = other->Shadow1Blur, Shadow1Transparency = other->Shadow1Transparency;
  Version = other->Version;
  Author = other->Author, Description = other->Description;
}

// Linear search with exact, case-sensitive comparison; among duplicates the lowest index wins.
int TsStoredSkins::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name == name) return i;
  return -1;
}

namespace {

// Joins the colour and four contour values with single blanks, e.g. 255, 0, -1, 0, 0 gives "255 0
// -1 0 0".
std::string FontColors(TColor font, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return IntToStr(font) + " " + IntToStr(l) + " " + IntToStr(t) + " " + IntToStr(r) + " " + IntToStr(b);
}

// The file an own-bitmap or JPEG image was read from, as its value names it.
std::string FileOf(const TMemIniFile& ini, const std::string& section, const std::string& key) {
  const std::string value = ini.ReadString(section, key, "");
  // A value that names a JPEG is itself the file name.
  if (sf::NamesJpeg(value)) return value;
  // Otherwise the value is parsed as an image entry; when parsing gives a result its FileName is
  // used, else the raw value is returned.
  auto image = sf::ParseImageValue(key, value);
  return image ? image->FileName : value;
}

// One item per mask, in table order. Name and Image are set only for a mask with its own bitmap,
// so every other item keeps an empty Name and stands for a rectangle of the master bitmap.
void StoreImages(TsStoredSkin& skin, const TsSkinTables& tables, const TMemIniFile& ini) {
  for (const TsMaskData& mask : tables.Masks) {
    TsSkinImage* item = skin.Images.Add();
    if (mask.Bmp) {
      item->Name = FileOf(ini, mask.ClassName, mask.PropertyName);
      item->Image.Assign(*mask.Bmp);
    }
    item->SectionName = mask.ClassName;
    item->PropertyName = mask.PropertyName;
    item->Left = mask.R.left, item->Top = mask.R.top, item->Right = mask.R.right, item->Bottom = mask.R.bottom;
    item->ImageCount = mask.ImageCount, item->MaskType = mask.MaskType;
    item->BorderWidth = mask.BorderWidth, item->StretchMode = mask.StretchMode;
    item->ImgType = mask.ImgType;
    item->WL = mask.WL, item->WT = mask.WT, item->WR = mask.WR, item->WB = mask.WB;
  }
}

// Name is always set through FileOf, so sections sharing one picture file give patterns with the
// same Name; Image is assigned only when the table holds a picture.
void StorePatterns(TsStoredSkin& skin, const TsSkinTables& tables, const TMemIniFile& ini) {
  for (const TsPatternData& pattern : tables.Patterns) {
    TsSkinPattern* item = skin.Patterns.Add();
    item->Name = FileOf(ini, pattern.ClassName, pattern.PropertyName);
    if (pattern.Img) item->Image.Assign(*pattern.Img);
    item->SectionName = pattern.ClassName;
    item->PropertyName = pattern.PropertyName;
  }
}

void StoreSections(TsStoredSkin& skin, const TsSkinTables& tables) {
  for (const TsGeneralData& g : tables.Sections) {
    TsSkinGeneral* item = skin.GeneralData.Add();
    // Name and SectionName both take the section's name.
    item->Name = item->SectionName = g.Name;
    item->ParentClass = g.ParentClass;
    item->Color = g.Color, item->HotColor = g.HotColor, item->ShadowColor = g.ShadowColor;
    item->BorderColor1 = g.BorderColor1, item->BorderColor2 = g.BorderColor2;
    item->Bevel = g.Bevel, item->HotBevel = g.HotBevel;
    item->ShadowBlur = g.ShadowBlur, item->ShadowOffset = g.ShadowOffset;
    item->ShadowTransparency = g.ShadowTransparency, item->Transparency = g.Transparency;
    item->GradientPercent = g.GradientPercent, item->ImagePercent = g.ImagePercent;
    item->FadingIntervalIn = g.FadingIntervalIn, item->FadingIntervalOut = g.FadingIntervalOut;
    item->FadingIterations = g.FadingIterations, item->HotTransparency = g.HotTransparency;
    item->HotGradientPercent = g.HotGradientPercent, item->HotImagePercent = g.HotImagePercent;
    item->ShadowEnabled = g.ShadowEnabled, item->ReservedBoolean = g.ReservedBoolean;
    item->ShowFocus = g.ShowFocus, item->FadingEnabled = g.FadingEnabled;
    item->GradientData = g.GradientData, item->HotGradientData = g.HotGradientData;
    // The plain colour and contour fields of the table are packed into the five-integer string
    // that TsSkinGeneral keeps.
    item->FontColor = FontColors(g.FontColor, g.TCLeft, g.TCTop, g.TCRight, g.TCBottom);
    item->HotFontColor = FontColors(g.HotFontColor, g.HotTCLeft, g.HotTCTop, g.HotTCRight, g.HotTCBottom);
  }
}

// Skin-wide values: the first shadow's settings and the version, author and description.
void StoreSkinInfo(TsStoredSkin& skin, const TsSkinData& data) {
  skin.Shadow1Color = data.Shadow1Color;
  skin.Shadow1Offset = data.Shadow1Offset;
  skin.Shadow1Blur = data.Shadow1Blur;
  skin.Shadow1Transparency = data.Shadow1Transparency;
  skin.Version = data.Version;
  skin.Author = data.Author;
  skin.Description = data.Description;
}

}  // namespace

void LoadStoredSkinFromFolder(TsStoredSkin& skin, const std::string& optionsText, const TsSkinFileReader& readFile) {
  TStringList lines;
  lines.SetText(optionsText);
  TMemIniFile ini;
  ini.SetStrings(lines);
  TsSkinTables tables;
  std::unique_ptr<TBitmap> master;
  TsSkinData data;
  TsSkinLoadTarget target{tables, master, data, nullptr};
  TsSkinSource source{&ini, readFile, nullptr, nullptr};
  // All three loaders run before the skin is touched, so one that raises on a malformed value
  // leaves the skin as it was.
  LoadMasks(target, source);
  LoadPatterns(target, source);
  LoadGeneralData(target, source);

  // Clearing first keeps a repeated load from appending to the previous items.
  skin.Images.Clear();
  skin.GeneralData.Clear();
  skin.Patterns.Clear();
  // The master bitmap is replaced only when the loader produced one; otherwise the skin keeps its
  // former MasterBitmap.
  if (master) skin.MasterBitmap.Assign(*master);
  StoreImages(skin, tables, ini);
  StorePatterns(skin, tables, ini);
  StoreSections(skin, tables);
  StoreSkinInfo(skin, data);
}

}  // namespace kw
