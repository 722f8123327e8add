// A loaded skin as its manager keeps it: three flat tables (sections, images, JPEG textures)
// and a block of indexes the scroll-bar, tab, combo and check-box painters use without name
// lookups. Everything reaches skin data by index: a skin (section) index, a mask index or a
// pattern index, -1 when absent. Lookups never fail; an index is checked with
// IsValidSkinIndex / IsValidMaskIndex before a record is touched, and is valid only until the
// next skin load.
//
// Names compare exactly (sections are found under the name written in the skin; callers pass
// upper-case names). A mask, pattern or texture missing in a section is looked for in its parent
// sections ("PARENTCLASS"); a chain that names a section twice ends as if nothing was found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skin/core/sConst.h"
#include "skin/core/sGradient.h"

namespace kw {

class TJPEGImage;
class TsSkinManager;

// One skin section. Defaults are those of a key absent in the section and all its parents.
struct TsGeneralData {
  std::string ParentClass;  // PARENTCLASS
  std::string Name;         // the section name as written in the skin
  TColor Color = 0xFFFFFF;
  TsControlBevel Bevel = cbNone;
  TColor FontColor = 0;
  // Text contour colours on each side; -1 = none.
  std::int32_t TCLeft = -1, TCTop = -1, TCRight = -1, TCBottom = -1;
  TColor HotFontColor = 0;
  std::int32_t HotTCLeft = -1, HotTCTop = -1, HotTCRight = -1, HotTCBottom = -1;
  bool ReservedBoolean = false;
  std::int32_t ShadowBlur = 6;
  TColor ShadowColor = 0;  // never inherited
  bool ShadowEnabled = false;
  std::int32_t ShadowOffset = 3;
  std::int32_t ShadowTransparency = 50;
  std::int32_t Transparency = 0;  // percent
  std::int32_t GradientPercent = 0;
  std::string GradientData = " ";  // one blank: no gradient
  TsGradArray GradientArray;
  std::int32_t ImagePercent = 0;
  bool ShowFocus = false;
  bool FadingEnabled = false;
  std::int32_t FadingIntervalIn = 5;
  std::int32_t FadingIntervalOut = 5;
  std::int32_t FadingIterations = 5;
  // The look of an active control (focused or under the mouse).
  TColor HotColor = 0xFFFFFF;
  std::int32_t HotTransparency = 0;
  TsControlBevel HotBevel = cbNone;
  std::int32_t HotGradientPercent = 0;
  std::string HotGradientData;
  TsGradArray HotGradientArray;
  std::int32_t HotImagePercent = 0;
  TColor BorderColor1 = 0;
  TColor BorderColor2 = 0;
};

// One image of the skin: its own bitmap, or (Bmp empty) the rectangle R of the master bitmap.
// States lie side by side (ImageCount); with MaskType >= 1 the picture fills the upper part and
// a black-and-white mask the lower part.
struct TsMaskData {
  std::shared_ptr<TBitmap> Bmp;
  std::string ClassName;     // the section the image belongs to
  std::string PropertyName;  // the key that defined it: "BORDERSMASK", "PATTERN", "GLYPHMASK", ...
  TRect R{};
  std::int16_t ImageCount = 1;
  std::int16_t MaskType = 0;
  std::int16_t BorderWidth = 0;  // one width for all sides, 0 = none given
  std::int16_t StretchMode = 1;  // how centre and edges are filled; 0 for textures
  TacImgType ImgType = itisaBorder;
  TsSkinManager* Manager = nullptr;
  // Border widths of a nine-part image; 0 = not given.
  std::int16_t WL = 0, WT = 0, WR = 0, WB = 0;
};

// One JPEG texture of the skin.
struct TsPatternData {
  std::shared_ptr<TJPEGImage> Img;
  std::string ClassName;
  std::string PropertyName;  // "PATTERN" or "HOTPATTERN"
};

using TsGeneralDataArray = std::vector<TsGeneralData>;
using TsMaskArray = std::vector<TsMaskData>;
using TsPatternArray = std::vector<TsPatternData>;

// Indexes looked up once per skin load; each -1 when absent. "Mask" fields are BORDERSMASK
// masks, "Texture" and "HotTexture" the PATTERN and HOTPATTERN masks, "Glyph" the GLYPHMASK.
struct TsCachedIndexes {
  std::int16_t GlobalInfo = -1;

  std::int16_t TabTop = -1, TabBottom = -1, TabLeft = -1, TabRight = -1;
  std::int16_t TabTopMask = -1, TabBottomMask = -1, TabLeftMask = -1, TabRightMask = -1;

  std::int16_t ScrollBtnTop = -1, ScrollBtnBottom = -1, ScrollBtnLeft = -1, ScrollBtnRight = -1;
  std::int16_t ScrollBtnTopMask = -1, ScrollBtnBottomMask = -1, ScrollBtnLeftMask = -1, ScrollBtnRightMask = -1;
  std::int16_t ScrollBtnTopTexture = -1, ScrollBtnBottomTexture = -1, ScrollBtnLeftTexture = -1,
               ScrollBtnRightTexture = -1;
  std::int16_t ScrollBtnTopHotTexture = -1, ScrollBtnBottomHotTexture = -1, ScrollBtnLeftHotTexture = -1,
               ScrollBtnRightHotTexture = -1;
  std::int16_t ScrollBtnTopGlyph = -1, ScrollBtnBottomGlyph = -1, ScrollBtnLeftGlyph = -1,
               ScrollBtnRightGlyph = -1;

  std::int16_t ScrollSliderV = -1, ScrollSliderH = -1;
  std::int16_t ScrollSliderVMask = -1, ScrollSliderHMask = -1;
  std::int16_t ScrollSliderVGlyph = -1, ScrollSliderHGlyph = -1;
  std::int16_t ScrollSliderHTexture = -1, ScrollSliderHHotTexture = -1;
  std::int16_t ScrollSliderVTexture = -1, ScrollSliderVHotTexture = -1;

  std::int16_t ScrollBar1H = -1, ScrollBar1V = -1, ScrollBar2H = -1, ScrollBar2V = -1;
  std::int16_t ScrollBar1HMask = -1, ScrollBar1VMask = -1, ScrollBar2HMask = -1, ScrollBar2VMask = -1;
  std::int16_t ScrollBar1HTexture = -1, ScrollBar1VTexture = -1, ScrollBar2HTexture = -1, ScrollBar2VTexture = -1;
  std::int16_t ScrollBar1HHotTexture = -1, ScrollBar1VHotTexture = -1, ScrollBar2HHotTexture = -1,
               ScrollBar2VHotTexture = -1;

  // Glyphs of "GLOBALINFO".
  std::int16_t CheckBoxChecked = -1, CheckBoxUnChecked = -1, CheckBoxGrayed = -1;
  std::int16_t RadioButtonChecked = -1, RadioButtonUnChecked = -1, RadioButtonGrayed = -1;
  std::int16_t SmallBoxChecked = -1, SmallBoxUnChecked = -1, SmallBoxGrayed = -1;

  std::int32_t ComboBtn = -1;
  std::int32_t ComboBtnMask = -1;
  std::int32_t ComboBtnTexture = -1, ComboBtnHotTexture = -1;  // texture lookups
  std::int32_t ComboBoxGlyph = -1;                             // GLYPHMASK of "COMBOBOX"
};

// The tables of a loaded skin and their lookups; the skin manager is one.
class TsSkinTables {
 public:
  TsGeneralDataArray Sections;  // index = skin index
  TsMaskArray Masks;            // index = mask index
  TsPatternArray Patterns;      // index = pattern index
  TsCachedIndexes CachedIndexes;

  // The first section with that name; -1 when none.
  int GetSkinIndex(const std::string& sectionName) const;
  // The first image of the section with that key, else the parent sections'; -1 when none,
  // when skinIndex is negative or the section name empty.
  int GetMaskIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName) const;
  // The same over the JPEG textures.
  int GetPatternIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName) const;
  // The same over the images that are textures.
  int GetTextureIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName) const;
  // The first image of the section with that key, without looking at parents.
  int FindMaskIndex(const std::string& sectionName, const std::string& propertyName) const;

  bool IsValidSkinIndex(int index) const { return index >= 0 && index < static_cast<int>(Sections.size()); }
  bool IsValidMaskIndex(int index) const { return index >= 0 && index < static_cast<int>(Masks.size()); }

  // Border widths of a nine-part image: its own side width, else its BorderWidth, else a third
  // of one state's cell. 0 for an invalid index.
  int MaskWidthLeft(int maskIndex) const;
  int MaskWidthTop(int maskIndex) const;
  int MaskWidthRight(int maskIndex) const;
  int MaskWidthBottom(int maskIndex) const;

  // "GLOBALINFO" colours as RGB; without that section the system button face, no colour
  // (clNoColor) and the system window colour.
  TColor GetGlobalColor() const;
  TColor GetGlobalFontColor() const;
  TColor GetGlobalHotColor() const;

  // Looks every cached index up again (all -1 on empty tables).
  void UpdateCachedIndexes();

 private:
  template <class Matches>
  int LookUpInherited(int skinIndex, std::string sectionName, Matches matches) const;
  const TsMaskData* ValidMask(int maskIndex) const;
  int MaskSideWidth(int maskIndex, std::int16_t TsMaskData::*side, bool acrossStates) const;
  const TsGeneralData* GlobalInfo() const;
};

}  // namespace kw
