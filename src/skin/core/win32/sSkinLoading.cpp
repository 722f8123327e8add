/*
 * Fills a skin load target's tables (masks, JPEG patterns and section records) from an ini folder
 * source or from a stored skin, and can then recolour the result by hue or saturation. LoadMasks,
 * LoadPatterns and LoadGeneralData each clear their table first. Each then takes the folder branch
 * when source.Ini is set, the stored branch when source.Stored is set, and otherwise leaves the
 * table empty. Entries from the optional common ini text are appended after the skin's own. Every
 * decoded picture adds to target.PixelsLoaded, and going past sf::MaxSkinPixels throws
 * ESkinTooLarge out of the load. ApplyHueOffset and ApplySaturation change bitmaps and colours in
 * place, so they belong after the tables are filled.
 */
#include "skin/core/win32/sSkinLoading.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/Exceptions.h"
#include "base/IniFile.h"
#include "base/StringList.h"
#include "base/TextUtils.h"
#include "gui/JpegImage.h"
#include "skin/core/sGradient.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace kw {

namespace sf = skinfile;

namespace {

// Counts a decoded picture against the skin's bound of all pictures.
void CountPixels(TsSkinLoadTarget& target, const TGraphic& picture) {
  // The product is taken in 64 bits so that large sizes cannot overflow an int (50000 x 50000 is
  // 2.5e9). The total runs across every picture of the load, because nothing here resets it.
  target.PixelsLoaded += static_cast<std::int64_t>(picture.Width()) * picture.Height();
  if (target.PixelsLoaded > sf::MaxSkinPixels)
    throw sf::ESkinTooLarge("its pictures hold more than " + std::to_string(sf::MaxSkinPixels) + " pixels");
}

std::shared_ptr<TJPEGImage> DecodeJpeg(TsSkinLoadTarget& target, const std::vector<std::uint8_t>& bytes) {
  auto jpeg = std::make_shared<TJPEGImage>();
  try {
    // A decode error or an empty result yields nullptr, so a bad file is just skipped. CountPixels
    // runs outside the try, so ESkinTooLarge still propagates.
    jpeg->LoadFromBytes(bytes.data(), bytes.size(), sf::MaxImagePixels);
  } catch (const Exception&) {
    return nullptr;
  }
  if (jpeg->Empty()) return nullptr;
  CountPixels(target, *jpeg);
  return jpeg;
}

std::shared_ptr<TBitmap> DecodeBitmap(TsSkinLoadTarget& target, const std::vector<std::uint8_t>& bytes) {
  auto bitmap = DecodeSkinBitmap(bytes);
  if (bitmap) CountPixels(target, *bitmap);
  return bitmap;
}

// A record holds 16-bit values: larger ones stay at the largest.
std::int16_t Narrow(int value) {
  // Out-of-range values saturate instead of wrapping: 40000 becomes 32767 and -40000 becomes
  // -32768.
  return static_cast<std::int16_t>(std::clamp<int>(value, INT16_MIN, INT16_MAX));
}

TsMaskData MaskFrom(const sf::TsImageValue& v, const std::string& section, const std::string& key,
                    TsSkinManager* manager) {
  TsMaskData mask;
  mask.ClassName = section;
  mask.PropertyName = key;
  mask.R = TRect{v.Left, v.Top, v.Right, v.Bottom};
  mask.ImageCount = Narrow(v.ImageCount);
  mask.MaskType = Narrow(v.MaskType);
  mask.BorderWidth = Narrow(v.BorderWidth);
  mask.StretchMode = Narrow(v.StretchMode);
  mask.ImgType = static_cast<TacImgType>(v.ImgType);
  mask.Manager = manager;
  mask.WL = Narrow(v.WL);
  mask.WT = Narrow(v.WT);
  mask.WR = Narrow(v.WR);
  mask.WB = Narrow(v.WB);
  return mask;
}

// One image value of a folder: appended as a mask record when its picture is there.
void AddImage(TsSkinLoadTarget& target, const TsSkinSource& source, sf::TsImageValue v, const std::string& section,
              const std::string& key) {
  std::shared_ptr<TBitmap> own;
  // File forms carry their own bitmap. The rectangle is reset to the whole bitmap and then checked
  // by FitToBitmap. A missing reader, an unreadable file or a failed decode drops the image
  // silently.
  if (v.Form == sf::TsImageForm::OwnFile || v.Form == sf::TsImageForm::PlainFile) {
    auto bytes = source.Read ? source.Read(v.FileName) : std::nullopt;
    if (!bytes || !(own = DecodeBitmap(target, *bytes))) return;
    v.Left = v.Top = 0;
    v.Right = own->Width();
    v.Bottom = own->Height();
    if (!sf::FitToBitmap(v, own->Width(), own->Height())) return;
  } else if (!target.Master || !sf::FitToBitmap(v, target.Master->Width(), target.Master->Height())) {
    return;  // a rectangle of no master bitmap, or outside it
  }
  TsMaskData mask = MaskFrom(v, section, key, target.Manager);
  // Stays null for images that are rectangles of the master bitmap.
  mask.Bmp = std::move(own);
  target.Tables.Masks.push_back(std::move(mask));
}

void LoadMaster(TsSkinLoadTarget& target, const TsSkinSource& source) {
  // Without a name, a reader or a decodable file there is no master, and every later
  // rectangle-of-master image is skipped in AddImage.
  const std::string name = source.Ini->ReadString(sf::GlobalInfo, sf::MasterBitmap, "");
  if (name.empty() || !source.Read) return;
  auto bytes = source.Read(name);
  if (!bytes) return;
  if (auto bitmap = DecodeBitmap(target, *bytes)) {
    target.Master = std::make_unique<TBitmap>();
    target.Master->Assign(*bitmap);
    target.Master->SetTransparentColor(clNoColor);
  }
}

void FolderMasks(TsSkinLoadTarget& target, const TsSkinSource& source) {
  LoadMaster(target, source);
  TStringList sections, keys;
  source.Ini->ReadSections(sections);
  for (int s = 0; s < sections.Count(); ++s) {
    const std::string section = sections[s];
    source.Ini->ReadSection(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
      // Skin info keys are not images. The key is upper-cased before parsing and storing, while
      // the section keeps its spelling as written.
      if (sf::IsSkinInfoKey(section, keys[k])) continue;
      const std::string key = UpperCase(keys[k]);
      if (auto v = sf::ParseImageValue(key, source.Ini->ReadString(section, keys[k], "")))
        AddImage(target, source, *v, section, key);
    }
  }
}

void CommonMasks(TsSkinLoadTarget& target, const TsSkinSource& source) {
  if (!source.Common || source.Common->Count() == 0) return;
  TMemIniFile common;
  common.SetStrings(*source.Common);
  TStringList sections, keys;
  common.ReadSections(sections);
  for (int s = 0; s < sections.Count(); ++s) {
    const std::string section = sections[s];
    // The global info section is skipped, with the name compared case-insensitively.
    if (SameText(section, sf::GlobalInfo)) continue;
    common.ReadSection(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
      const std::string key = UpperCase(keys[k]);
      // A missing value reads as "-".
      const std::string value = common.ReadString(section, keys[k], "-");
      // Only the word form (over a master bitmap) and plain file names are read from here.
      const bool words = target.Master && value.find('#') != std::string::npos && value != "#";
      std::optional<sf::TsImageValue> v;
      if (words) {
        v = sf::ParseImageValue(key, value);
      } else if (sf::NamesBitmap(value)) {
        // A bare file name becomes a PlainFile with ImageCount 3 and MaskType 1. AddImage then
        // fills its rectangle from the file's own size.
        v = sf::TsImageValue{};
        v->Form = sf::TsImageForm::PlainFile;
        v->FileName = UpperCase(value);
        v->ImageCount = 3;
        v->MaskType = 1;
      }
      // Under the section's name as written, the name its section gets, so lookups find it.
      if (v) AddImage(target, source, *v, section, key);
    }
  }
}

void StoredMasks(TsSkinLoadTarget& target, const TsStoredSkin& skin) {
  if (!skin.MasterBitmap.Empty()) {
    target.Master = std::make_unique<TBitmap>();
    target.Master->Assign(skin.MasterBitmap);
    // Forced to 24 bits, like bitmaps decoded from files.
    target.Master->SetPixelFormat(pf24bit);
    target.Master->SetTransparentColor(clNoColor);
  }
  for (int i = 0; i < skin.Images.Count(); ++i) {
    const TsSkinImage& item = *skin.Images.Items(i);
    sf::TsImageValue v;
    v.Left = item.Left;
    v.Top = item.Top;
    v.Right = item.Right;
    v.Bottom = item.Bottom;
    v.ImageCount = item.ImageCount;
    v.MaskType = item.MaskType;
    // ImageCount 0 takes the same defaults as a common plain file (3 and 1). Negative values are
    // then raised, so ImageCount -2 becomes 1 and MaskType -1 becomes 0.
    if (v.ImageCount == 0) {
      v.ImageCount = 3;
      v.MaskType = 1;
    }
    v.ImageCount = std::max(v.ImageCount, 1);
    v.MaskType = std::max(v.MaskType, 0);
    v.BorderWidth = std::max(item.BorderWidth, 0);
    const std::string key = UpperCase(item.PropertyName);
    // PATTERN and HOTPATTERN keys are always textures. Their stretch mode is kept only when the
    // stored item was itself a texture.
    if (key == sf::Pattern || key == sf::HotPattern) {
      v.ImgType = sf::ImgTexture;
      v.StretchMode = item.ImgType == itisaTexture ? item.StretchMode : 0;
    } else {
      v.ImgType = static_cast<int>(item.ImgType);
      v.StretchMode = item.StretchMode;
    }
    v.WL = item.WL;
    v.WT = item.WT;
    v.WR = item.WR;
    v.WB = item.WB;
    std::shared_ptr<TBitmap> own;
    // An item gets its own bitmap only when both its image and its name are present. Otherwise its
    // rectangle refers to the master.
    if (!item.Image.Empty() && !item.Name.empty()) {
      own = std::make_shared<TBitmap>();
      own->Assign(item.Image);
      own->SetPixelFormat(pf24bit);
    }
    const int w = own ? own->Width() : target.Master ? target.Master->Width() : 0;
    const int h = own ? own->Height() : target.Master ? target.Master->Height() : 0;
    // A small JPEG texture keeps the empty rectangle it was loaded with; anything else must fit.
    const bool wholeTexture = own && v.ImgType == sf::ImgTexture && v.Right <= v.Left && v.Bottom <= v.Top;
    if (!wholeTexture && !sf::FitToBitmap(v, w, h)) continue;
    // The section name is upper-cased here, unlike the folder path, where AddImage keeps the
    // section as written.
    TsMaskData mask = MaskFrom(v, UpperCase(item.SectionName), key, target.Manager);
    mask.Bmp = std::move(own);
    target.Tables.Masks.push_back(std::move(mask));
  }
}

// A JPEG texture: small ones become bitmap textures among the masks, others stay JPEG patterns.
void AddJpeg(TsSkinLoadTarget& target, std::shared_ptr<TJPEGImage> jpeg, const std::string& section,
             const std::string& key, bool alwaysPattern) {
  // Below sf::SmallTexturePixels the JPEG is converted to a 24-bit bitmap texture mask. With
  // alwaysPattern, used for the common ini, every JPEG stays a pattern.
  if (!alwaysPattern && jpeg->Width() * jpeg->Height() < sf::SmallTexturePixels) {
    auto bitmap = std::make_shared<TBitmap>(jpeg->Width(), jpeg->Height(), pf24bit);
    bitmap->Assign(*jpeg);
    bitmap->SetPixelFormat(pf24bit);
    TsMaskData mask;
    mask.Bmp = bitmap;
    mask.ClassName = UpperCase(section);
    mask.PropertyName = UpperCase(key);
    // The rectangle stays empty: a texture with its own bitmap is tiled whole.
    mask.ImageCount = 1;
    mask.StretchMode = 0;
    mask.ImgType = itisaTexture;
    mask.Manager = target.Manager;
    target.Tables.Masks.push_back(std::move(mask));
    return;
  }
  // The section and key are upper-cased for the pattern record as well.
  target.Tables.Patterns.push_back(TsPatternData{std::move(jpeg), UpperCase(section), UpperCase(key)});
}

void JpegsOf(TsSkinLoadTarget& target, const TsSkinSource& source, const TMemIniFile& ini, bool alwaysPattern) {
  TStringList sections, keys;
  ini.ReadSections(sections);
  for (int s = 0; s < sections.Count(); ++s) {
    const std::string section = sections[s];
    ini.ReadSection(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
      if (sf::IsSkinInfoKey(section, keys[k])) continue;
      const std::string value = ini.ReadString(section, keys[k], "");
      // Only values naming a JPEG are read, and only when the source has a reader.
      if (!sf::NamesJpeg(value) || !source.Read) continue;
      auto bytes = source.Read(value);
      if (!bytes) continue;
      // Files that are missing or fail to decode are skipped. Decoded ones count against the pixel
      // bound before they are stored.
      if (auto jpeg = DecodeJpeg(target, *bytes)) AddJpeg(target, std::move(jpeg), section, keys[k], alwaysPattern);
    }
  }
}

void StoredPatterns(TsSkinLoadTarget& target, const TsStoredSkin& skin) {
  for (int i = 0; i < skin.Patterns.Count(); ++i) {
    const TsSkinPattern& item = *skin.Patterns.Items(i);
    const TJPEGImage* picture = &item.Image;
    // A texture used by several sections is stored once, under the first item of its name.
    for (int j = 0; picture->Empty() && j < skin.Patterns.Count(); ++j) {
      const TsSkinPattern& other = *skin.Patterns.Items(j);
      if (j != i && other.Name == item.Name && !other.Image.Empty()) picture = &other.Image;
    }
    // When no picture is found, an empty JPEG is still pushed, so each stored pattern item yields
    // one record.
    auto jpeg = std::make_shared<TJPEGImage>();
    if (!picture->Empty()) jpeg->Assign(*picture);
    target.Tables.Patterns.push_back(TsPatternData{std::move(jpeg), item.SectionName, item.PropertyName});
  }
}

void ReadFontColors(const std::string& text, TColor& font, std::int32_t& l, std::int32_t& t, std::int32_t& r,
                    std::int32_t& b) {
  // Five space-separated words are read as the font colour and then the left, top, right and
  // bottom colours. Any other count gives font 0 and -1 for the four sides.
  if (CountWords(text, " ") == 5) {
    font = StrToInt(NthWord(1, text, " "));
    l = StrToInt(NthWord(2, text, " "));
    t = StrToInt(NthWord(3, text, " "));
    r = StrToInt(NthWord(4, text, " "));
    b = StrToInt(NthWord(5, text, " "));
  } else {
    font = 0;
    l = t = r = b = -1;
  }
}

void StoredGeneralData(TsSkinLoadTarget& target, const TsStoredSkin& skin) {
  TsSkinData& data = target.Data;
  data.Version = skin.Version;
  data.Author = skin.Author;
  data.Description = skin.Description;
  data.Shadow1Color = skin.Shadow1Color;
  data.Shadow1Offset = skin.Shadow1Offset;
  data.Shadow1Blur = skin.Shadow1Blur;
  data.Shadow1Transparency = skin.Shadow1Transparency;
  for (int i = 0; i < skin.GeneralData.Count(); ++i) {
    const TsSkinGeneral& item = *skin.GeneralData.Items(i);
    TsGeneralData g;
    g.Name = item.SectionName;
    g.ParentClass = item.ParentClass;
    g.Color = item.Color;
    g.Bevel = item.Bevel;
    ReadFontColors(item.FontColor, g.FontColor, g.TCLeft, g.TCTop, g.TCRight, g.TCBottom);
    ReadFontColors(item.HotFontColor, g.HotFontColor, g.HotTCLeft, g.HotTCTop, g.HotTCRight, g.HotTCBottom);
    g.ReservedBoolean = item.ReservedBoolean;
    g.ShadowBlur = item.ShadowBlur;
    g.ShadowColor = item.ShadowColor;
    g.ShadowEnabled = item.ShadowEnabled;
    g.ShadowOffset = item.ShadowOffset;
    g.ShadowTransparency = item.ShadowTransparency;
    g.Transparency = item.Transparency;
    g.GradientPercent = item.GradientPercent;
    g.GradientData = item.GradientData;
    g.ImagePercent = item.ImagePercent;
    g.ShowFocus = item.ShowFocus;
    g.FadingEnabled = item.FadingEnabled;
    g.FadingIntervalIn = item.FadingIntervalIn;
    g.FadingIntervalOut = item.FadingIntervalOut;
    g.FadingIterations = item.FadingIterations;
    g.HotColor = item.HotColor;
    g.HotTransparency = item.HotTransparency;
    g.HotBevel = item.HotBevel;
    g.HotGradientPercent = item.HotGradientPercent;
    g.HotGradientData = item.HotGradientData;
    g.HotImagePercent = item.HotImagePercent;
    g.BorderColor1 = item.BorderColor1;
    g.BorderColor2 = item.BorderColor2;
    // A single space stands for no gradient, and the gradient array is left as constructed.
    if (g.GradientData != " ") ParseGradient(g.GradientData, g.GradientArray);
    if (g.HotGradientData != " ") ParseGradient(g.HotGradientData, g.HotGradientArray);
    target.Tables.Sections.push_back(std::move(g));
  }
}

void FolderGeneralData(TsSkinLoadTarget& target, const TMemIniFile& ini) {
  TsSkinData& data = target.Data;
  // Missing global values default to 0, except Shadow1Blur, which defaults to -1.
  data.Version = ini.ReadFloat(sf::GlobalInfo, sf::Version, 0);
  data.Author = ini.ReadString(sf::GlobalInfo, sf::Author, "");
  data.Description = ini.ReadString(sf::GlobalInfo, sf::Description, "");
  data.Shadow1Color = StrToInt(ini.ReadString(sf::GlobalInfo, sf::Shadow1Color, "0"));
  data.Shadow1Offset = StrToInt(ini.ReadString(sf::GlobalInfo, sf::Shadow1Offset, "0"));
  data.Shadow1Blur = StrToInt(ini.ReadString(sf::GlobalInfo, sf::Shadow1Blur, "-1"));
  data.Shadow1Transparency = StrToInt(ini.ReadString(sf::GlobalInfo, sf::Shadow1Transparency, "0"));
  TStringList sections;
  ini.ReadSections(sections);
  // Every section, the global info one included, is read into a section record.
  for (int s = 0; s < sections.Count(); ++s) target.Tables.Sections.push_back(sf::ReadSection(ini, sections[s]));
}

bool IsKeyOrGrey(const std::uint8_t* p) {
  // Bytes FF,00,FF (the magenta key colour in B,G,R order) and pixels with three equal bytes are
  // left unchanged by colour changes.
  return (p[0] == 0xFF && p[1] == 0x00 && p[2] == 0xFF) || (p[0] == p[1] && p[1] == p[2]);
}

template <class Change>
void ChangePixels(TBitmap* bitmap, Change change) {
  if (!bitmap || bitmap->Empty()) return;
  // Converted first, so that each pixel is exactly three bytes.
  if (bitmap->PixelFormat() != pf24bit) bitmap->SetPixelFormat(pf24bit);
  for (int y = 0; y < bitmap->Height(); ++y) {
    std::uint8_t* p = bitmap->ScanLine(y);
    for (int x = 0; x < bitmap->Width(); ++x, p += 3) {
      if (IsKeyOrGrey(p)) continue;
      // Scanline bytes are B,G,R, and TColor keeps red in the low byte. Bytes 10,20,30 give
      // 0x0A141E, and the result is written back in the same byte order.
      const TColor c = change(static_cast<TColor>(p[2] | p[1] << 8 | p[0] << 16));
      p[0] = static_cast<std::uint8_t>(c >> 16);
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c);
    }
  }
}

template <class Change>
void ChangeSkinColours(TsSkinLoadTarget& target, Change change) {
  // Recolours the master bitmap, every mask's own bitmap, each section's colours and gradient
  // steps, and the skin shadow colour.
  ChangePixels(target.Master.get(), change);
  for (TsMaskData& mask : target.Tables.Masks) ChangePixels(mask.Bmp.get(), change);
  auto optional = [&](std::int32_t& c) {
    // -1 marks a colour that ReadFontColors found unset, so it is kept as -1.
    if (c != -1) c = change(c);
  };
  for (TsGeneralData& g : target.Tables.Sections) {
    g.Color = change(g.Color);
    g.HotColor = change(g.HotColor);
    for (std::int32_t* c : {&g.FontColor, &g.TCLeft, &g.TCTop, &g.TCRight, &g.TCBottom, &g.HotFontColor,
                            &g.HotTCLeft, &g.HotTCTop, &g.HotTCRight, &g.HotTCBottom})
      optional(*c);
    for (TsGradArray* steps : {&g.GradientArray, &g.HotGradientArray})
      for (TsGradStep& step : *steps) {
        step.Color1 = change(step.Color1);
        step.Color2 = change(step.Color2);
      }
  }
  target.Data.Shadow1Color = change(target.Data.Shadow1Color);
}

}  // namespace

// Returns nullptr when decoding throws or the bitmap is empty. Otherwise the bitmap is always
// 24-bit, with the decode capped at sf::MaxImagePixels.
std::shared_ptr<TBitmap> DecodeSkinBitmap(const std::vector<std::uint8_t>& bytes) {
  auto bitmap = std::make_shared<TBitmap>();
  try {
    bitmap->LoadFromBytes(bytes.data(), bytes.size(), sf::MaxImagePixels);
    if (bitmap->Empty()) return nullptr;
    if (bitmap->PixelFormat() != pf24bit) bitmap->SetPixelFormat(pf24bit);
  } catch (const Exception&) {
    return nullptr;
  }
  return bitmap;
}

void LoadMasks(TsSkinLoadTarget& target, const TsSkinSource& source) {
  // The masks and master are cleared before choosing a source. A source with neither Ini nor
  // Stored therefore leaves both empty, and the common text is not read.
  target.Tables.Masks.clear();
  target.Master.reset();
  if (source.Ini) FolderMasks(target, source);
  else if (source.Stored) StoredMasks(target, *source.Stored);
  else return;
  // Common masks come after the skin's own and may use the master that the skin loaded.
  CommonMasks(target, source);
}

void LoadPatterns(TsSkinLoadTarget& target, const TsSkinSource& source) {
  target.Tables.Patterns.clear();
  if (source.Ini) JpegsOf(target, source, *source.Ini, false);
  else if (source.Stored) StoredPatterns(target, *source.Stored);
  else return;
  // Common JPEGs are read with alwaysPattern, so they never become mask textures.
  if (source.Common && source.Common->Count() > 0) {
    TMemIniFile common;
    common.SetStrings(*source.Common);
    JpegsOf(target, source, common, true);
  }
}

void LoadGeneralData(TsSkinLoadTarget& target, const TsSkinSource& source) {
  target.Tables.Sections.clear();
  if (source.Ini) FolderGeneralData(target, *source.Ini);
  else if (source.Stored) StoredGeneralData(target, *source.Stored);
  else return;
  // Common sections are appended after the skin's own sections.
  if (source.Common && source.Common->Count() > 0) sf::AppendCommonSections(*source.Common, target.Tables.Sections);
}

void ApplyHueOffset(TsSkinLoadTarget& target, int hueOffset) {
  // An offset of 0 skips the whole pass over pixels and colours.
  if (hueOffset == 0) return;
  ChangeSkinColours(target, [hueOffset](TColor c) { return ChangeColorHue(hueOffset, c); });
}

void ApplySaturation(TsSkinLoadTarget& target, int saturation) {
  if (saturation == 0) return;
  // The remainder keeps the dividend's sign, and the amount is negated. Saturation 30 gives -30,
  // 150 gives -49, and -20 gives 20.
  const int amount = -saturation % 101;
  ChangeSkinColours(target, [amount](TColor c) { return ChangeColorSaturation(c, amount); });
}

}  // namespace kw
