/*
 * Finds sections and images in the loaded skin's tables by section and key name, and caches the
 * indexes the painters use most. Lookups start at a section and walk its PARENTCLASS chain until
 * the key is found, so a section inherits what it does not set itself. Images are found in Masks
 * or Patterns, textures only among masks marked as textures. UpdateCachedIndexes fills
 * CachedIndexes in a set order and must run again whenever Sections or Masks change, because
 * GlobalInfo and the global colours read their index from that cache.
 */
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
    // The first match wins, so a later entry with the same section and key is never found.
    if (item.ClassName == sectionName && item.PropertyName == propertyName && accept(item)) return static_cast<int>(i);
  }
  return -1;
}

// The filter for lookups that take any entry of the right section and key.
constexpr auto kAny = [](const auto&) { return true; };

// A third of a length shared by `parts` cells; a count below 1 counts as 1.
int ThirdOfCell(int length, int parts) { return length / (std::max(parts, 1) * 3); }

}  // namespace

// A linear scan: the first section with this exact name, case as given, or -1.
int TsSkinTables::GetSkinIndex(const std::string& sectionName) const {
  for (size_t i = 0; i < Sections.size(); ++i)
    if (Sections[i].Name == sectionName) return static_cast<int>(i);
  return -1;
}

// Follows the parent chain from skinIndex until `find` answers an index. A section naming
// itself, a parent that does not exist, or a section met a second time ends the walk.
template <class Find>
int TsSkinTables::LookUpInherited(int skinIndex, std::string sectionName, Find find) const {
  // A missing section or an empty name finds nothing, even before its own entries are searched.
  if (skinIndex < 0 || sectionName.empty()) return -1;
  // Holds every section index met so far, so a chain such as A to B to A stops on its second visit
  // to A.
  std::vector<int> visited{skinIndex};
  for (;;) {
    // The current section is asked before its parent, so its own key hides any key of the same
    // name further up the chain.
    const int found = find(sectionName);
    if (found >= 0) return found;
    if (!IsValidSkinIndex(skinIndex)) return -1;
    const std::string& parent = Sections[skinIndex].ParentClass;
    // No parent, or a parent naming the same section, ends the walk with nothing found.
    if (parent.empty() || parent == sectionName) return -1;
    skinIndex = GetSkinIndex(parent);
    // A parent that is not loaded ends the walk, as does a section met before.
    if (skinIndex < 0 || std::find(visited.begin(), visited.end(), skinIndex) != visited.end()) return -1;
    visited.push_back(skinIndex);
    sectionName = parent;
  }
}

// Finds BORDERSMASK, GLYPHMASK and other images of any kind, inherited through the parent chain.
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
  // Only masks marked as textures count, so a border image under a PATTERN key is skipped and the
  // walk goes on to the parent.
  auto isTexture = [](const TsMaskData& mask) { return mask.ImgType == itisaTexture; };
  return LookUpInherited(skinIndex, sectionName, [&](const std::string& section) {
    return FindFirst(Masks, section, propertyName, isTexture);
  });
}

// Searches one section only, with no parent walk.
int TsSkinTables::FindMaskIndex(const std::string& sectionName, const std::string& propertyName) const {
  if (sectionName.empty()) return -1;
  return FindFirst(Masks, sectionName, propertyName, kAny);
}

// Points into Masks, so the pointer is valid only until Masks is changed.
const TsMaskData* TsSkinTables::ValidMask(int maskIndex) const {
  return IsValidMaskIndex(maskIndex) ? &Masks[maskIndex] : nullptr;
}

// A side's own width, else BorderWidth, else a third of one state's cell: across the states for
// left and right, across the picture and mask parts for top and bottom.
int TsSkinTables::MaskSideWidth(int maskIndex, std::int16_t TsMaskData::*side, bool acrossStates) const {
  const TsMaskData* m = ValidMask(maskIndex);
  if (!m) return 0;
  // A width written in the file wins, then BorderWidth, then the computed third. For example, a
  // 90-pixel-wide rectangle with ImageCount 3 gives 90 / 9 = 10 for left and right, and a
  // 60-pixel-tall one with MaskType 1 (two parts) gives 60 / 6 = 10 for top and bottom.
  if (m->*side > 0) return m->*side;
  if (m->BorderWidth >= 1) return m->BorderWidth;
  return acrossStates ? ThirdOfCell(WidthOf(m->R), m->ImageCount) : ThirdOfCell(HeightOf(m->R), m->MaskType + 1);
}

// Left and right divide across the states laid out side by side; top and bottom divide across the
// picture and mask parts stacked in rows.
int TsSkinTables::MaskWidthLeft(int maskIndex) const { return MaskSideWidth(maskIndex, &TsMaskData::WL, true); }
int TsSkinTables::MaskWidthTop(int maskIndex) const { return MaskSideWidth(maskIndex, &TsMaskData::WT, false); }
int TsSkinTables::MaskWidthRight(int maskIndex) const { return MaskSideWidth(maskIndex, &TsMaskData::WR, true); }
int TsSkinTables::MaskWidthBottom(int maskIndex) const { return MaskSideWidth(maskIndex, &TsMaskData::WB, false); }

// Reads the cached index, so it answers nullptr until UpdateCachedIndexes has found GLOBALINFO.
const TsGeneralData* TsSkinTables::GlobalInfo() const {
  const int index = CachedIndexes.GlobalInfo;
  return IsValidSkinIndex(index) ? &Sections[index] : nullptr;
}

// Without GLOBALINFO the system button-face colour is used, converted to RGB like a skin colour
// would be.
TColor TsSkinTables::GetGlobalColor() const {
  const TsGeneralData* global = GlobalInfo();
  return static_cast<TColor>(ColorToRGB(global ? global->Color : clBtnFace));
}

TColor TsSkinTables::GetGlobalFontColor() const {
  const TsGeneralData* global = GlobalInfo();
  // With no GLOBALINFO it returns clNoColor unconverted, so callers can tell that no font colour
  // is set.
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
  // Narrowed to 16 bits to match the cache's fields; the not-found value -1 stays -1.
  std::int16_t Skin(const char* section) const { return static_cast<std::int16_t>(tables_.GetSkinIndex(section)); }
  std::int16_t Mask(int skinIndex, const char* section, const char* property) const {
    return static_cast<std::int16_t>(tables_.GetMaskIndex(skinIndex, section, property));
  }

 private:
  const TsSkinTables& tables_;
};

// A section and where its cached indexes go: the section's own, and those of the images it has
// a place for (nullptr: none).
struct TCachedSection {
  const char* section;
  // A reference, so CacheSection writes the section's index straight into the cache.
  std::int16_t& index;
  std::int16_t* mask = nullptr;
  std::int16_t* texture = nullptr;
  std::int16_t* hotTexture = nullptr;
  std::int16_t* glyph = nullptr;
};

void CacheSection(const TCacheLookup& look, const TCachedSection& part) {
  // The section's index is set first because each image lookup starts its parent walk from it; an
  // absent section leaves every image at -1.
  part.index = look.Skin(part.section);
  if (part.mask) *part.mask = look.Mask(part.index, part.section, sf::BordersMask);
  if (part.texture) *part.texture = look.Mask(part.index, part.section, sf::Pattern);
  if (part.hotTexture) *part.hotTexture = look.Mask(part.index, part.section, sf::HotPattern);
  if (part.glyph) *part.glyph = look.Mask(part.index, part.section, sf::GlyphMask);
}

// Tabs cache only their border image, not their textures or glyph.
void CacheTabs(const TCacheLookup& look, TsCachedIndexes& c) {
  const TCachedSection tabs[] = {
      {sf::TabTop, c.TabTop, &c.TabTopMask},
      {sf::TabBottom, c.TabBottom, &c.TabBottomMask},
      {sf::TabLeft, c.TabLeft, &c.TabLeftMask},
      {sf::TabRight, c.TabRight, &c.TabRightMask},
  };
  for (const TCachedSection& tab : tabs) CacheSection(look, tab);
}

void CacheScrollButtons(const TCacheLookup& look, TsCachedIndexes& c) {
  const TCachedSection buttons[] = {
      {sf::ScrollBtnTop, c.ScrollBtnTop, &c.ScrollBtnTopMask, &c.ScrollBtnTopTexture, &c.ScrollBtnTopHotTexture,
       &c.ScrollBtnTopGlyph},
      {sf::ScrollBtnBottom, c.ScrollBtnBottom, &c.ScrollBtnBottomMask, &c.ScrollBtnBottomTexture,
       &c.ScrollBtnBottomHotTexture, &c.ScrollBtnBottomGlyph},
      {sf::ScrollBtnLeft, c.ScrollBtnLeft, &c.ScrollBtnLeftMask, &c.ScrollBtnLeftTexture, &c.ScrollBtnLeftHotTexture,
       &c.ScrollBtnLeftGlyph},
      {sf::ScrollBtnRight, c.ScrollBtnRight, &c.ScrollBtnRightMask, &c.ScrollBtnRightTexture,
       &c.ScrollBtnRightHotTexture, &c.ScrollBtnRightGlyph},
  };
  for (const TCachedSection& button : buttons) CacheSection(look, button);
}

void CacheScrollSliders(const TCacheLookup& look, TsCachedIndexes& c) {
  const TCachedSection sliders[] = {
      {sf::ScrollSliderV, c.ScrollSliderV, &c.ScrollSliderVMask, &c.ScrollSliderVTexture, &c.ScrollSliderVHotTexture,
       &c.ScrollSliderVGlyph},
      {sf::ScrollSliderH, c.ScrollSliderH, &c.ScrollSliderHMask, &c.ScrollSliderHTexture, &c.ScrollSliderHHotTexture,
       &c.ScrollSliderHGlyph},
  };
  for (const TCachedSection& slider : sliders) CacheSection(look, slider);
}

// Scroll bars have no glyph slot.
void CacheScrollBars(const TCacheLookup& look, TsCachedIndexes& c) {
  const TCachedSection bars[] = {
      {sf::ScrollBar1H, c.ScrollBar1H, &c.ScrollBar1HMask, &c.ScrollBar1HTexture, &c.ScrollBar1HHotTexture},
      {sf::ScrollBar1V, c.ScrollBar1V, &c.ScrollBar1VMask, &c.ScrollBar1VTexture, &c.ScrollBar1VHotTexture},
      {sf::ScrollBar2H, c.ScrollBar2H, &c.ScrollBar2HMask, &c.ScrollBar2HTexture, &c.ScrollBar2HHotTexture},
      {sf::ScrollBar2V, c.ScrollBar2V, &c.ScrollBar2VMask, &c.ScrollBar2VTexture, &c.ScrollBar2VHotTexture},
  };
  for (const TCachedSection& bar : bars) CacheSection(look, bar);
}

void CacheCheckGlyphs(const TCacheLookup& look, TsCachedIndexes& c) {
  // Needs c.GlobalInfo already set, which is why UpdateCachedIndexes caches GLOBALINFO before
  // these glyphs.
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
  // Stored without narrowing, and its textures go through GetTextureIndex, so a PATTERN that is
  // not a texture is not cached here.
  c.ComboBtn = tables.GetSkinIndex(sf::ComboBtn);
  c.ComboBtnMask = tables.GetMaskIndex(c.ComboBtn, sf::ComboBtn, sf::BordersMask);
  c.ComboBtnTexture = tables.GetTextureIndex(c.ComboBtn, sf::ComboBtn, sf::Pattern);
  c.ComboBtnHotTexture = tables.GetTextureIndex(c.ComboBtn, sf::ComboBtn, sf::HotPattern);
  // The combo box glyph starts from the COMBOBOX section, not from COMBOBTN.
  c.ComboBoxGlyph = tables.GetMaskIndex(tables.GetSkinIndex(sf::ComboBox), sf::ComboBox, sf::GlyphMask);
}

}  // namespace

void TsSkinTables::UpdateCachedIndexes() {
  TsCachedIndexes& c = CachedIndexes;
  // Resets every field first, so a slot no step below fills keeps its default rather than an index
  // from the previous skin.
  c = TsCachedIndexes{};
  const TCacheLookup look(*this);
  // Must come before CacheCheckGlyphs, which reads this index.
  c.GlobalInfo = look.Skin(sf::GlobalInfo);
  CacheTabs(look, c);
  CacheScrollButtons(look, c);
  CacheScrollSliders(look, c);
  CacheScrollBars(look, c);
  CacheCheckGlyphs(look, c);
  CacheCombo(*this, c);
}

}  // namespace kw
