// Skins kept inside the program instead of a folder: sections, image rectangles (with an own
// bitmap where the image has one), JPEG textures and one master bitmap. The manager loads a
// stored skin whenever no skin folder of the wanted name exists. The program's own skin is a
// skin folder in its resources, turned into a stored skin by LoadStoredSkinFromFolder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Collection.h"
#include "gui/Bitmap.h"
#include "gui/JpegImage.h"
#include "skin/core/sConst.h"

namespace kw {

// One image: a rectangle of the master bitmap, or (Name set) an own bitmap.
class TsSkinImage : public TCollectionItem {
 public:
  void Assign(const TPersistent& source) override;
  std::string Name;  // the own bitmap's file name; empty for a master-bitmap rectangle
  TBitmap Image;
  std::string SectionName, PropertyName;
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::int32_t ImageCount = 0, MaskType = 0, BorderWidth = 0, StretchMode = 0;
  TacImgType ImgType = itisaBorder;
  std::int32_t WL = 0, WR = 0, WT = 0, WB = 0;
};

// One section.
class TsSkinGeneral : public TCollectionItem {
 public:
  void Assign(const TPersistent& source) override;
  std::string Name, SectionName, ParentClass;
  TColor Color = 0, HotColor = 0, ShadowColor = 0, BorderColor1 = 0, BorderColor2 = 0;
  TsControlBevel Bevel = cbNone, HotBevel = cbNone;
  std::int32_t ShadowBlur = 0, ShadowOffset = 0, ShadowTransparency = 0, Transparency = 0, GradientPercent = 0,
               ImagePercent = 0, FadingIntervalIn = 0, FadingIntervalOut = 0, FadingIterations = 0,
               HotTransparency = 0, HotGradientPercent = 0, HotImagePercent = 0;
  bool ShadowDontUse = false, ShadowEnabled = false, ReservedBoolean = false, ShowFocus = false, FadingEnabled = false;
  std::string GradientData, HotGradientData;
  // Five blank-separated integers: the font colour, then the left, top, right and bottom contours.
  std::string FontColor, HotFontColor;
};

// One JPEG texture; several sections may share one picture, kept once under its Name.
class TsSkinPattern : public TCollectionItem {
 public:
  void Assign(const TPersistent& source) override;
  std::string Name;
  TJPEGImage Image;
  std::string SectionName, PropertyName;
};

using TsSkinImages = TCollectionOf<TsSkinImage>;
using TsSkinGenerals = TCollectionOf<TsSkinGeneral>;
using TsSkinPatterns = TCollectionOf<TsSkinPattern>;

class TsStoredSkin : public TCollectionItem {
 public:
  void Assign(const TPersistent& source) override;
  std::string Name;
  TsSkinImages Images;
  TsSkinGenerals GeneralData;
  TsSkinPatterns Patterns;
  TBitmap MasterBitmap;
  TColor Shadow1Color = 0;
  std::int32_t Shadow1Offset = 0, Shadow1Blur = -1, Shadow1Transparency = 0;
  double Version = 0;
  std::string Author, Description;
};

class TsStoredSkins : public TCollectionOf<TsStoredSkin> {
 public:
  explicit TsStoredSkins(TPersistent* owner = nullptr) : TCollectionOf<TsStoredSkin>(owner) {}
  // The first skin of that name (case matters); -1 when none.
  int IndexOf(const std::string& name) const;
};

// Reads a file of a skin folder by its name as written in Options.dat; nullopt when missing.
using TsSkinFileReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

// Fills `skin` from a skin folder's Options.dat text and files: every section, every image
// (rectangles of the master bitmap and own bitmaps), the master bitmap and the skin's data.
// Raises what the folder's loader raises on a malformed value.
void LoadStoredSkinFromFolder(TsStoredSkin& skin, const std::string& optionsText, const TsSkinFileReader& readFile);

}  // namespace kw
