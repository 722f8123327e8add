// Lookups in a loaded skin's tables: sections by name, images and textures with parent-section
// inheritance, border widths, the global colours and the cached indexes.
#include "skin/core/sSkinTables.h"

#include <gtest/gtest.h>

#include "skin/core/sVclUtils.h"

namespace kw {
namespace {

// Sets only the name and the parent; every other section field keeps its default.
TsGeneralData Section(const std::string& name, const std::string& parent = "") {
  TsGeneralData s;
  s.Name = name;
  s.ParentClass = parent;
  return s;
}

// The image type defaults to a border image; tests pass itisaTexture to get a texture entry under
// the same property name.
TsMaskData Mask(const std::string& section, const std::string& property, TacImgType type = itisaBorder) {
  TsMaskData m;
  m.ClassName = section;
  m.PropertyName = property;
  m.ImgType = type;
  return m;
}

// The sections give EDIT→PANEL and DEEP→EDIT→PANEL chains, a self-parent, an A↔B loop and a parent
// that does not exist. The images, by index, are: 0 PANEL.BORDERSMASK, 1 PANEL.PATTERN border, 2
// PANEL.PATTERN texture, 3 EDIT.GLYPHMASK and 4 LOOPB.BORDERSMASK.
class SkinTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resulting section indexes are PANEL 0, EDIT 1, SELF 2, LOOPA 3, LOOPB 4, ORPHAN 5 and
    // DEEP 6.
    t.Sections = {Section("PANEL"),          Section("EDIT", "PANEL"),  Section("SELF", "SELF"),
                  Section("LOOPA", "LOOPB"), Section("LOOPB", "LOOPA"), Section("ORPHAN", "NOWHERE"),
                  Section("DEEP", "EDIT")};
    t.Masks = {Mask("PANEL", "BORDERSMASK"), Mask("PANEL", "PATTERN", itisaBorder),
               Mask("PANEL", "PATTERN", itisaTexture), Mask("EDIT", "GLYPHMASK"), Mask("LOOPB", "BORDERSMASK")};
    // The pattern table is separate from Masks; its one entry is PANEL's HOTPATTERN.
    t.Patterns.resize(1);
    t.Patterns[0].ClassName = "PANEL";
    t.Patterns[0].PropertyName = "HOTPATTERN";
  }
  int Skin(const char* name) const { return t.GetSkinIndex(name); }
  TsSkinTables t;
};

// Names match case-sensitively, so "edit" misses; an empty name and empty tables both give -1.
TEST_F(SkinTables, SectionsAreFoundByTheirExactName) {
  EXPECT_EQ(Skin("EDIT"), 1);
  EXPECT_EQ(Skin("edit"), -1);
  EXPECT_EQ(Skin(""), -1);
  EXPECT_EQ(TsSkinTables{}.GetSkinIndex("EDIT"), -1);
}

TEST_F(SkinTables, MasksAreInheritedFromParentSections) {
  EXPECT_EQ(t.GetMaskIndex(Skin("PANEL"), "PANEL", "BORDERSMASK"), 0);
  EXPECT_EQ(t.GetMaskIndex(Skin("EDIT"), "EDIT", "BORDERSMASK"), 0);
  // DEEP climbs two parents, DEEP→EDIT→PANEL, to reach image 0.
  EXPECT_EQ(t.GetMaskIndex(Skin("DEEP"), "DEEP", "BORDERSMASK"), 0);
  EXPECT_EQ(t.GetMaskIndex(Skin("DEEP"), "DEEP", "GLYPHMASK"), 3);
  EXPECT_EQ(t.GetMaskIndex(Skin("EDIT"), "EDIT", "GLYPHMASK"), 3);
  // The parent's own images do not see the child's.
  EXPECT_EQ(t.GetMaskIndex(Skin("PANEL"), "PANEL", "GLYPHMASK"), -1);
  // FindMaskIndex looks only at the named section and never climbs to its parent. EDIT's border
  // image lives in PANEL, so the result here is -1.
  EXPECT_EQ(t.FindMaskIndex("EDIT", "BORDERSMASK"), -1);
  EXPECT_EQ(t.FindMaskIndex("PANEL", "BORDERSMASK"), 0);
  EXPECT_EQ(t.FindMaskIndex("", "BORDERSMASK"), -1);
}

// Every case must end: a self-parent or an A↔B loop stops the climb instead of cycling forever.
TEST_F(SkinTables, BrokenChainsEndAsIfNothingWasFound) {
  struct Case {
    const char* Section;
    int SkinIndex;
    const char* Property;
    int Expected;
  };
  const Case cases[] = {
      {"SELF", 2, "BORDERSMASK", -1},       // a section naming itself
      {"LOOPA", 3, "GLYPHMASK", -1},        // A -> B -> A
      {"LOOPA", 3, "BORDERSMASK", 4},       // found in B on the way round
      {"ORPHAN", 5, "BORDERSMASK", -1},     // a parent that does not exist
      {"EDIT", -1, "GLYPHMASK", -1},        // negative skin index
      {"", 1, "GLYPHMASK", -1},             // no section name
      {"NOTHERE", 99, "BORDERSMASK", -1},   // a stale index beyond the table
      {"EDIT", 99, "GLYPHMASK", 3},         // found by name before the index is needed
  };
  // The texture and pattern lookups give -1 in every case. No texture image is named BORDERSMASK
  // or GLYPHMASK, and the one pattern is HOTPATTERN.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Section) + " " + c.Property);
    EXPECT_EQ(t.GetMaskIndex(c.SkinIndex, c.Section, c.Property), c.Expected);
    EXPECT_EQ(t.GetTextureIndex(c.SkinIndex, c.Section, c.Property), -1);
    EXPECT_EQ(t.GetPatternIndex(c.SkinIndex, c.Section, c.Property), -1);
  }
}

TEST_F(SkinTables, TexturesAndPatternsAreSeparateLookups) {
  // The first PATTERN image is a border image: texture lookups pass over it.
  EXPECT_EQ(t.GetMaskIndex(Skin("EDIT"), "EDIT", "PATTERN"), 1);
  EXPECT_EQ(t.GetTextureIndex(Skin("EDIT"), "EDIT", "PATTERN"), 2);
  // HOTPATTERN sits in the pattern table under PANEL and is inherited by EDIT. PATTERN exists only
  // in Masks, so the pattern lookup misses it.
  EXPECT_EQ(t.GetPatternIndex(Skin("EDIT"), "EDIT", "HOTPATTERN"), 0);
  EXPECT_EQ(t.GetPatternIndex(Skin("EDIT"), "EDIT", "PATTERN"), -1);
}

// Worked rows, with R 90×60: {0,0,3,1} gives 90/(3×3)=10 and 60/(2×3)=10. {0,0,-2,-1} clamps to 1
// and 0+1, giving 90/3=30 and 60/3=20. {0,0,3,-5} gives 10 across and, with MaskType clamped to 0,
// 60/3=20 down.
TEST(SkinMaskWidths, FallBackToBorderWidthThenAThirdOfACell) {
  struct Case {
    std::int16_t W;  // the side's own width
    std::int16_t BorderWidth;
    std::int16_t ImageCount;
    std::int16_t MaskType;
    int Left, Top;
  };
  // R is 90 x 60.
  const Case cases[] = {
      {4, 7, 3, 1, 4, 4},     // own widths first
      {0, 7, 3, 1, 7, 7},     // then BorderWidth
      {0, 0, 3, 0, 10, 20},   // then a third of the cell: 90 / 9, 60 / 3
      {0, 0, 3, 1, 10, 10},   // 60 / 6
      {0, 0, 1, 0, 30, 20},
      {0, 0, 0, 0, 30, 20},   // a count below 1 counts as 1
      {0, 0, -2, -1, 30, 20}, // and so does MaskType + 1
      {0, 0, 3, -5, 10, 20},
  };
  for (const Case& c : cases) {
    TsSkinTables t;
    TsMaskData m;
    m.R = MakeRect(0, 0, 90, 60);
    // All four sides get the same width, so Left must equal Right and Top must equal Bottom in
    // every row.
    m.WL = m.WT = m.WR = m.WB = c.W;
    m.BorderWidth = c.BorderWidth;
    m.ImageCount = c.ImageCount;
    m.MaskType = c.MaskType;
    t.Masks.push_back(m);
    SCOPED_TRACE(testing::Message() << c.W << " " << c.BorderWidth << " " << c.ImageCount << " " << c.MaskType);
    EXPECT_EQ(t.MaskWidthLeft(0), c.Left);
    EXPECT_EQ(t.MaskWidthRight(0), c.Left);
    EXPECT_EQ(t.MaskWidthTop(0), c.Top);
    EXPECT_EQ(t.MaskWidthBottom(0), c.Top);
  }
  // An index outside the table, 0 on empty tables or -1, gives a width of 0.
  TsSkinTables empty;
  EXPECT_EQ(empty.MaskWidthLeft(0), 0);
  EXPECT_EQ(empty.MaskWidthBottom(-1), 0);
}

// When the own widths add up to more than 0, each side keeps its own value and no default replaces
// any of them.
TEST(SkinMaskWidths, EachSideHasItsOwnWidth) {
  TsSkinTables t;
  TsMaskData m;
  m.R = MakeRect(0, 0, 90, 60);
  m.ImageCount = 3;
  m.WL = 1, m.WT = 2, m.WR = 3, m.WB = 4;
  t.Masks.push_back(m);
  EXPECT_EQ(t.MaskWidthLeft(0), 1);
  EXPECT_EQ(t.MaskWidthTop(0), 2);
  EXPECT_EQ(t.MaskWidthRight(0), 3);
  EXPECT_EQ(t.MaskWidthBottom(0), 4);
}

// With no GLOBALINFO section, the font colour is clFuchsia, the colour is clBtnFace and the hot
// colour is clWindow, both turned into RGB.
TEST(SkinGlobalColors, ComeFromGlobalInfoOrTheSystem) {
  TsSkinTables t;
  EXPECT_EQ(t.GetGlobalFontColor(), clFuchsia);
  EXPECT_EQ(t.GetGlobalColor(), static_cast<TColor>(ColorToRGB(clBtnFace)));
  EXPECT_EQ(t.GetGlobalHotColor(), static_cast<TColor>(ColorToRGB(clWindow)));

  TsGeneralData global = Section("GLOBALINFO");
  global.Color = 0x123456;
  global.FontColor = clWindowText;
  global.HotColor = 0x654321;
  // GLOBALINFO sits at index 1, but the cached index is still absent, so the getters keep the
  // defaults until UpdateCachedIndexes runs.
  t.Sections = {Section("BUTTON"), global};
  // Only the cached index finds the section.
  EXPECT_EQ(t.GetGlobalFontColor(), clFuchsia);
  t.UpdateCachedIndexes();
  EXPECT_EQ(t.GetGlobalColor(), 0x123456);
  // A system colour stored in the section comes back as its RGB value.
  EXPECT_EQ(t.GetGlobalFontColor(), static_cast<TColor>(ColorToRGB(clWindowText)));
  EXPECT_EQ(t.GetGlobalHotColor(), 0x654321);
  // A stale cached index is never read.
  t.Sections.resize(1);
  EXPECT_EQ(t.GetGlobalFontColor(), clFuchsia);
}

// The two non-default values show that the update overwrites each field. The loop walks the struct
// as a run of int16 fields up to where ComboBtn begins; the int32 fields from ComboBtn on are
// checked by name.
TEST(SkinCachedIndexes, AllAbsentOnEmptyTables) {
  TsSkinTables t;
  t.CachedIndexes.GlobalInfo = 5;
  t.CachedIndexes.ComboBtnMask = 7;
  t.UpdateCachedIndexes();
  const TsCachedIndexes c = t.CachedIndexes;
  const auto* first = reinterpret_cast<const std::int16_t*>(&c);
  const auto* last16 = reinterpret_cast<const std::int16_t*>(&c.ComboBtn);
  for (const std::int16_t* p = first; p < last16; ++p) EXPECT_EQ(*p, -1) << "field " << (p - first);
  for (std::int32_t v : {c.ComboBtn, c.ComboBtnMask, c.ComboBtnTexture, c.ComboBtnHotTexture, c.ComboBoxGlyph})
    EXPECT_EQ(v, -1);
}

// The sections are GLOBALINFO 0, SCROLLBTNTOP 1, BTNBASE 2, TABTOP 3, COMBOBTN 4, COMBOBOX 5 and
// SCROLLBAR2V 6. The image indexes run from 0 in the order listed.
TEST(SkinCachedIndexes, FollowTheSectionsAndTheirParents) {
  TsSkinTables t;
  t.Sections = {Section("GLOBALINFO"), Section("SCROLLBTNTOP", "BTNBASE"), Section("BTNBASE"),
                Section("TABTOP"),     Section("COMBOBTN"),                  Section("COMBOBOX"),
                Section("SCROLLBAR2V")};
  t.Masks = {Mask("BTNBASE", "BORDERSMASK"),          Mask("SCROLLBTNTOP", "GLYPHMASK"),
             Mask("TABTOP", "BORDERSMASK"),           Mask("GLOBALINFO", "RADIOGRAYED"),
             Mask("COMBOBTN", "PATTERN", itisaBorder), Mask("COMBOBTN", "PATTERN", itisaTexture),
             Mask("COMBOBOX", "GLYPHMASK"),            Mask("SCROLLBAR2V", "HOTPATTERN")};
  t.UpdateCachedIndexes();
  const TsCachedIndexes& c = t.CachedIndexes;
  EXPECT_EQ(c.GlobalInfo, 0);
  EXPECT_EQ(c.ScrollBtnTop, 1);
  EXPECT_EQ(c.ScrollBtnTopMask, 0);  // inherited from BTNBASE
  EXPECT_EQ(c.ScrollBtnTopGlyph, 1);
  EXPECT_EQ(c.ScrollBtnBottom, -1);
  EXPECT_EQ(c.ScrollBtnBottomMask, -1);
  EXPECT_EQ(c.TabTop, 3);
  EXPECT_EQ(c.TabTopMask, 2);
  // RADIOGRAYED is looked up in GLOBALINFO, and that image is at index 3.
  EXPECT_EQ(c.RadioButtonGrayed, 3);
  EXPECT_EQ(c.CheckBoxChecked, -1);
  EXPECT_EQ(c.ComboBtn, 4);
  EXPECT_EQ(c.ComboBtnTexture, 5);  // the first PATTERN that is a texture
  EXPECT_EQ(c.ComboBoxGlyph, 6);
  // ScrollBar2V is section 6; its HOTPATTERN image is 7, and it has no BORDERSMASK, so its mask
  // stays -1.
  EXPECT_EQ(c.ScrollBar2V, 6);
  EXPECT_EQ(c.ScrollBar2VHotTexture, 7);
  EXPECT_EQ(c.ScrollBar2VMask, -1);
}

}  // namespace
}  // namespace kw
