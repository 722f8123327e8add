#include "skin/core/sSkinTables.h"

#include <algorithm>
#include <vector>

#include "skin/core/sSkinFormat.h"
#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

namespace sf = skinfile;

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
  return global ? static_cast<TColor>(ColorToRGB(global->FontColor)) : clNoColor;
}

TColor TsSkinTables::GetGlobalHotColor() const {
  const TsGeneralData* global = GlobalInfo();
  return static_cast<TColor>(ColorToRGB(global ? global->HotColor : clWindow));
}

namespace {

// The lookups of one cached group, narrowed to the cache's width.
class TCacheLookup {
 public:
  explicit TCacheLookup(const TsSkinTables& tables) : tables_(tables) {}
  std::int16_t Skin(const char* section) const { return static_cast<std::int16_t>(tables_.GetSkinIndex(section)); }
  std::int16_t Mask(int skinIndex, const char* section, const char* property) const {
    return static_cast<std::int16_t>(tables_.GetMaskIndex(skinIndex, section, property));
  }

 private:
  const TsSkinTables& tables_;
};

void CacheTabs(const TCacheLookup& look, TsCachedIndexes& c) {
  c.TabTop = look.Skin(sf::TabTop);
  c.TabBottom = look.Skin(sf::TabBottom);
  c.TabLeft = look.Skin(sf::TabLeft);
  c.TabRight = look.Skin(sf::TabRight);
  c.TabTopMask = look.Mask(c.TabTop, sf::TabTop, sf::BordersMask);
  c.TabBottomMask = look.Mask(c.TabBottom, sf::TabBottom, sf::BordersMask);
  c.TabLeftMask = look.Mask(c.TabLeft, sf::TabLeft, sf::BordersMask);
  c.TabRightMask = look.Mask(c.TabRight, sf::TabRight, sf::BordersMask);
}

// A scroll button's or bar's section and where its indexes go; a bar has no glyph.
struct TScrollPart {
  const char* section;
  std::int16_t &index, &mask, &texture, &hotTexture;
  std::int16_t* glyph = nullptr;
};

void CacheScrollPart(const TCacheLookup& look, const TScrollPart& part) {
  part.index = look.Skin(part.section);
  part.mask = look.Mask(part.index, part.section, sf::BordersMask);
  part.texture = look.Mask(part.index, part.section, sf::Pattern);
  part.hotTexture = look.Mask(part.index, part.section, sf::HotPattern);
  if (part.glyph) *part.glyph = look.Mask(part.index, part.section, sf::GlyphMask);
}

void CacheScrollButtons(const TCacheLookup& look, TsCachedIndexes& c) {
  const TScrollPart buttons[] = {
      {sf::ScrollBtnTop, c.ScrollBtnTop, c.ScrollBtnTopMask, c.ScrollBtnTopTexture, c.ScrollBtnTopHotTexture,
       &c.ScrollBtnTopGlyph},
      {sf::ScrollBtnBottom, c.ScrollBtnBottom, c.ScrollBtnBottomMask, c.ScrollBtnBottomTexture,
       c.ScrollBtnBottomHotTexture, &c.ScrollBtnBottomGlyph},
      {sf::ScrollBtnLeft, c.ScrollBtnLeft, c.ScrollBtnLeftMask, c.ScrollBtnLeftTexture, c.ScrollBtnLeftHotTexture,
       &c.ScrollBtnLeftGlyph},
      {sf::ScrollBtnRight, c.ScrollBtnRight, c.ScrollBtnRightMask, c.ScrollBtnRightTexture,
       c.ScrollBtnRightHotTexture, &c.ScrollBtnRightGlyph},
  };
  for (const TScrollPart& button : buttons) CacheScrollPart(look, button);
}

void CacheScrollSliders(const TCacheLookup& look, TsCachedIndexes& c) {
  c.ScrollSliderV = look.Skin(sf::ScrollSliderV);
  c.ScrollSliderH = look.Skin(sf::ScrollSliderH);
  c.ScrollSliderVMask = look.Mask(c.ScrollSliderV, sf::ScrollSliderV, sf::BordersMask);
  c.ScrollSliderHMask = look.Mask(c.ScrollSliderH, sf::ScrollSliderH, sf::BordersMask);
  c.ScrollSliderVGlyph = look.Mask(c.ScrollSliderV, sf::ScrollSliderV, sf::GlyphMask);
  c.ScrollSliderHGlyph = look.Mask(c.ScrollSliderH, sf::ScrollSliderH, sf::GlyphMask);
  c.ScrollSliderHTexture = look.Mask(c.ScrollSliderH, sf::ScrollSliderH, sf::Pattern);
  c.ScrollSliderHHotTexture = look.Mask(c.ScrollSliderH, sf::ScrollSliderH, sf::HotPattern);
  c.ScrollSliderVTexture = look.Mask(c.ScrollSliderV, sf::ScrollSliderV, sf::Pattern);
  c.ScrollSliderVHotTexture = look.Mask(c.ScrollSliderV, sf::ScrollSliderV, sf::HotPattern);
}

void CacheScrollBars(const TCacheLookup& look, TsCachedIndexes& c) {
  const TScrollPart bars[] = {
      {sf::ScrollBar1H, c.ScrollBar1H, c.ScrollBar1HMask, c.ScrollBar1HTexture, c.ScrollBar1HHotTexture, nullptr},
      {sf::ScrollBar1V, c.ScrollBar1V, c.ScrollBar1VMask, c.ScrollBar1VTexture, c.ScrollBar1VHotTexture, nullptr},
      {sf::ScrollBar2H, c.ScrollBar2H, c.ScrollBar2HMask, c.ScrollBar2HTexture, c.ScrollBar2HHotTexture, nullptr},
      {sf::ScrollBar2V, c.ScrollBar2V, c.ScrollBar2VMask, c.ScrollBar2VTexture, c.ScrollBar2VHotTexture, nullptr},
  };
  for (const TScrollPart& bar : bars) CacheScrollPart(look, bar);
}

void CacheCheckGlyphs(const TCacheLookup& look, TsCachedIndexes& c) {
  const int global = c.GlobalInfo;
  c.CheckBoxChecked = look.Mask(global, sf::GlobalInfo, sf::BoxChecked);
  c.CheckBoxUnChecked = look.Mask(global, sf::GlobalInfo, sf::BoxUnChecked);
  c.CheckBoxGrayed = look.Mask(global, sf::GlobalInfo, sf::BoxGrayed);
  c.RadioButtonChecked = look.Mask(global, sf::GlobalInfo, sf::RadioChecked);
  c.RadioButtonUnChecked = look.Mask(global, sf::GlobalInfo, sf::RadioUnChecked);
  c.RadioButtonGrayed = look.Mask(global, sf::GlobalInfo, sf::RadioGrayed);
  c.SmallBoxChecked = look.Mask(global, sf::GlobalInfo, sf::SmallChecked);
  c.SmallBoxUnChecked = look.Mask(global, sf::GlobalInfo, sf::SmallUnChecked);
  c.SmallBoxGrayed = look.Mask(global, sf::GlobalInfo, sf::SmallGrayed);
}

// The combo indexes keep their full width, and its textures are texture lookups.
void CacheCombo(const TsSkinTables& tables, TsCachedIndexes& c) {
  c.ComboBtn = tables.GetSkinIndex(sf::ComboBtn);
  c.ComboBtnMask = tables.GetMaskIndex(c.ComboBtn, sf::ComboBtn, sf::BordersMask);
  c.ComboBtnTexture = tables.GetTextureIndex(c.ComboBtn, sf::ComboBtn, sf::Pattern);
  c.ComboBtnHotTexture = tables.GetTextureIndex(c.ComboBtn, sf::ComboBtn, sf::HotPattern);
  c.ComboBoxGlyph = tables.GetMaskIndex(tables.GetSkinIndex(sf::ComboBox), sf::ComboBox, sf::GlyphMask);
}

}  // namespace

void TsSkinTables::UpdateCachedIndexes() {
  TsCachedIndexes& c = CachedIndexes;
  c = TsCachedIndexes{};
  const TCacheLookup look(*this);
  c.GlobalInfo = look.Skin(sf::GlobalInfo);
  CacheTabs(look, c);
  CacheScrollButtons(look, c);
  CacheScrollSliders(look, c);
  CacheScrollBars(look, c);
  CacheCheckGlyphs(look, c);
  CacheCombo(*this, c);
}

}  // namespace kw
