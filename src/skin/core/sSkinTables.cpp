#include "skin/core/sSkinTables.h"

#include <algorithm>
#include <vector>

#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

constexpr const char* kGlobalInfo = "GLOBALINFO";
constexpr const char* kBordersMask = "BORDERSMASK";
constexpr const char* kPattern = "PATTERN";
constexpr const char* kHotPattern = "HOTPATTERN";
constexpr const char* kGlyphMask = "GLYPHMASK";

// The first index of `items` whose ClassName and PropertyName match and that `accept`s; -1.
template <class Item, class Accept>
int FindFirst(const std::vector<Item>& items, const std::string& sectionName, const std::string& propertyName,
              Accept accept) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.ClassName == sectionName && item.PropertyName == propertyName && accept(item)) return static_cast<int>(i);
  }
  return -1;
}

constexpr auto kAny = [](const auto&) { return true; };

// A third of a length shared by `parts` cells; a count below 1 counts as 1.
int ThirdOfCell(int length, int parts) { return length / (std::max(parts, 1) * 3); }

}  // namespace

int TsSkinTables::GetSkinIndex(const std::string& sectionName) const {
  for (size_t i = 0; i < Sections.size(); ++i)
    if (Sections[i].Name == sectionName) return static_cast<int>(i);
  return -1;
}

// Follows the parent chain from skinIndex until `find` answers an index. A section naming
// itself, a parent that does not exist, or a section met a second time ends the walk.
template <class Find>
int TsSkinTables::LookUpInherited(int skinIndex, std::string sectionName, Find find) const {
  if (skinIndex < 0 || sectionName.empty()) return -1;
  std::vector<int> visited{skinIndex};
  for (;;) {
    const int found = find(sectionName);
    if (found >= 0) return found;
    if (!IsValidSkinIndex(skinIndex)) return -1;
    const std::string& parent = Sections[skinIndex].ParentClass;
    if (parent.empty() || parent == sectionName) return -1;
    skinIndex = GetSkinIndex(parent);
    if (skinIndex < 0 || std::find(visited.begin(), visited.end(), skinIndex) != visited.end()) return -1;
    visited.push_back(skinIndex);
    sectionName = parent;
  }
}

int TsSkinTables::GetMaskIndex(int skinIndex, const std::string& sectionName, const std::string& propertyName) const {
  return LookUpInherited(skinIndex, sectionName,
                         [&](const std::string& section) { return FindFirst(Masks, section, propertyName, kAny); });
}

int TsSkinTables::GetPatternIndex(int skinIndex, const std::string& sectionName,
                                  const std::string& propertyName) const {
  return LookUpInherited(skinIndex, sectionName,
                         [&](const std::string& section) { return FindFirst(Patterns, section, propertyName, kAny); });
}

int TsSkinTables::GetTextureIndex(int skinIndex, const std::string& sectionName,
                                  const std::string& propertyName) const {
  auto isTexture = [](const TsMaskData& mask) { return mask.ImgType == itisaTexture; };
  return LookUpInherited(skinIndex, sectionName, [&](const std::string& section) {
    return FindFirst(Masks, section, propertyName, isTexture);
  });
}

int TsSkinTables::FindMaskIndex(const std::string& sectionName, const std::string& propertyName) const {
  if (sectionName.empty()) return -1;
  return FindFirst(Masks, sectionName, propertyName, kAny);
}

const TsMaskData* TsSkinTables::ValidMask(int maskIndex) const {
  return IsValidMaskIndex(maskIndex) ? &Masks[maskIndex] : nullptr;
}

// A side's own width, else BorderWidth, else a third of one state's cell: across the states for
// left and right, across the picture and mask parts for top and bottom.
int TsSkinTables::MaskSideWidth(int maskIndex, std::int16_t TsMaskData::*side, bool acrossStates) const {
  const TsMaskData* m = ValidMask(maskIndex);
  if (!m) return 0;
  if (m->*side > 0) return m->*side;
  if (m->BorderWidth >= 1) return m->BorderWidth;
  return acrossStates ? ThirdOfCell(WidthOf(m->R), m->ImageCount) : ThirdOfCell(HeightOf(m->R), m->MaskType + 1);
}

int TsSkinTables::MaskWidthLeft(int maskIndex) const { return MaskSideWidth(maskIndex, &TsMaskData::WL, true); }
int TsSkinTables::MaskWidthTop(int maskIndex) const { return MaskSideWidth(maskIndex, &TsMaskData::WT, false); }
int TsSkinTables::MaskWidthRight(int maskIndex) const { return MaskSideWidth(maskIndex, &TsMaskData::WR, true); }
int TsSkinTables::MaskWidthBottom(int maskIndex) const { return MaskSideWidth(maskIndex, &TsMaskData::WB, false); }

const TsGeneralData* TsSkinTables::GlobalInfo() const {
  const int index = CachedIndexes.GlobalInfo;
  return IsValidSkinIndex(index) ? &Sections[index] : nullptr;
}

TColor TsSkinTables::GetGlobalColor() const {
  const TsGeneralData* global = GlobalInfo();
  return static_cast<TColor>(ColorToRGB(global ? global->Color : clBtnFace));
}

TColor TsSkinTables::GetGlobalFontColor() const {
  const TsGeneralData* global = GlobalInfo();
  return global ? static_cast<TColor>(ColorToRGB(global->FontColor)) : clFuchsia;
}

TColor TsSkinTables::GetGlobalHotColor() const {
  const TsGeneralData* global = GlobalInfo();
  return static_cast<TColor>(ColorToRGB(global ? global->HotColor : clWindow));
}

void TsSkinTables::UpdateCachedIndexes() {
  TsCachedIndexes& c = CachedIndexes;
  c = TsCachedIndexes{};
  auto skin = [this](const char* section) { return static_cast<std::int16_t>(GetSkinIndex(section)); };
  auto mask = [this](int skinIndex, const char* section, const char* property) {
    return static_cast<std::int16_t>(GetMaskIndex(skinIndex, section, property));
  };

  c.GlobalInfo = skin(kGlobalInfo);

  c.TabTop = skin("TABTOP");
  c.TabBottom = skin("TABBOTTOM");
  c.TabLeft = skin("TABLEFT");
  c.TabRight = skin("TABRIGHT");
  c.TabTopMask = mask(c.TabTop, "TABTOP", kBordersMask);
  c.TabBottomMask = mask(c.TabBottom, "TABBOTTOM", kBordersMask);
  c.TabLeftMask = mask(c.TabLeft, "TABLEFT", kBordersMask);
  c.TabRightMask = mask(c.TabRight, "TABRIGHT", kBordersMask);

  struct ScrollButton {
    const char* section;
    std::int16_t &index, &mask, &texture, &hotTexture, &glyph;
  };
  const ScrollButton buttons[] = {
      {"SCROLLBTNTOP", c.ScrollBtnTop, c.ScrollBtnTopMask, c.ScrollBtnTopTexture, c.ScrollBtnTopHotTexture,
       c.ScrollBtnTopGlyph},
      {"SCROLLBTNBOTTOM", c.ScrollBtnBottom, c.ScrollBtnBottomMask, c.ScrollBtnBottomTexture,
       c.ScrollBtnBottomHotTexture, c.ScrollBtnBottomGlyph},
      {"SCROLLBTNLEFT", c.ScrollBtnLeft, c.ScrollBtnLeftMask, c.ScrollBtnLeftTexture, c.ScrollBtnLeftHotTexture,
       c.ScrollBtnLeftGlyph},
      {"SCROLLBTNRIGHT", c.ScrollBtnRight, c.ScrollBtnRightMask, c.ScrollBtnRightTexture,
       c.ScrollBtnRightHotTexture, c.ScrollBtnRightGlyph},
  };
  for (const ScrollButton& b : buttons) {
    b.index = skin(b.section);
    b.mask = mask(b.index, b.section, kBordersMask);
    b.texture = mask(b.index, b.section, kPattern);
    b.hotTexture = mask(b.index, b.section, kHotPattern);
    b.glyph = mask(b.index, b.section, kGlyphMask);
  }

  c.ScrollSliderV = skin("SCROLLSLIDERV");
  c.ScrollSliderH = skin("SCROLLSLIDERH");
  c.ScrollSliderVMask = mask(c.ScrollSliderV, "SCROLLSLIDERV", kBordersMask);
  c.ScrollSliderHMask = mask(c.ScrollSliderH, "SCROLLSLIDERH", kBordersMask);
  c.ScrollSliderVGlyph = mask(c.ScrollSliderV, "SCROLLSLIDERV", kGlyphMask);
  c.ScrollSliderHGlyph = mask(c.ScrollSliderH, "SCROLLSLIDERH", kGlyphMask);
  c.ScrollSliderHTexture = mask(c.ScrollSliderH, "SCROLLSLIDERH", kPattern);
  c.ScrollSliderHHotTexture = mask(c.ScrollSliderH, "SCROLLSLIDERH", kHotPattern);
  c.ScrollSliderVTexture = mask(c.ScrollSliderV, "SCROLLSLIDERV", kPattern);
  c.ScrollSliderVHotTexture = mask(c.ScrollSliderV, "SCROLLSLIDERV", kHotPattern);

  struct ScrollBar {
    const char* section;
    std::int16_t &index, &mask, &texture, &hotTexture;
  };
  const ScrollBar bars[] = {
      {"SCROLLBAR1H", c.ScrollBar1H, c.ScrollBar1HMask, c.ScrollBar1HTexture, c.ScrollBar1HHotTexture},
      {"SCROLLBAR1V", c.ScrollBar1V, c.ScrollBar1VMask, c.ScrollBar1VTexture, c.ScrollBar1VHotTexture},
      {"SCROLLBAR2H", c.ScrollBar2H, c.ScrollBar2HMask, c.ScrollBar2HTexture, c.ScrollBar2HHotTexture},
      {"SCROLLBAR2V", c.ScrollBar2V, c.ScrollBar2VMask, c.ScrollBar2VTexture, c.ScrollBar2VHotTexture},
  };
  for (const ScrollBar& b : bars) {
    b.index = skin(b.section);
    b.mask = mask(b.index, b.section, kBordersMask);
    b.texture = mask(b.index, b.section, kPattern);
    b.hotTexture = mask(b.index, b.section, kHotPattern);
  }

  const int global = c.GlobalInfo;
  c.CheckBoxChecked = mask(global, kGlobalInfo, "BOXCHECKED");
  c.CheckBoxUnChecked = mask(global, kGlobalInfo, "BOXUNCHECKED");
  c.CheckBoxGrayed = mask(global, kGlobalInfo, "BOXGRAYED");
  c.RadioButtonChecked = mask(global, kGlobalInfo, "RADIOCHECKED");
  c.RadioButtonUnChecked = mask(global, kGlobalInfo, "RADIOUNCHECKED");
  c.RadioButtonGrayed = mask(global, kGlobalInfo, "RADIOGRAYED");
  c.SmallBoxChecked = mask(global, kGlobalInfo, "SMALLCHECKED");
  c.SmallBoxUnChecked = mask(global, kGlobalInfo, "SMALLUNCHECKED");
  c.SmallBoxGrayed = mask(global, kGlobalInfo, "SMALLGRAYED");

  c.ComboBtn = GetSkinIndex("COMBOBTN");
  c.ComboBtnMask = GetMaskIndex(c.ComboBtn, "COMBOBTN", kBordersMask);
  c.ComboBtnTexture = GetTextureIndex(c.ComboBtn, "COMBOBTN", kPattern);
  c.ComboBtnHotTexture = GetTextureIndex(c.ComboBtn, "COMBOBTN", kHotPattern);
  c.ComboBoxGlyph = GetMaskIndex(GetSkinIndex("COMBOBOX"), "COMBOBOX", kGlyphMask);
}

}  // namespace kw
