// The skin folder's file format: every image value form with its defaults, what is no image,
// malformed numbers, clipping, and the inherited reads with their parent chains.
#include <gtest/gtest.h>

#include <array>

#include "base/Exceptions.h"
#include "base/IniFile.h"
#include "base/StringList.h"
#include "base/Color.h"
#include "skin/core/sSkinFormat.h"

namespace {

namespace sf = kw::skinfile;

// Holds one image value with the key it is read under and every field expected back. In the
// word-form rows the key alone sets the kind: PATTERN and HOTPATTERN expect a texture, while
// BORDERSMASK and X expect a border.
struct FormCase {
  const char* key;
  const char* value;
  sf::TsImageForm form;
  int left, top, right, bottom;
  int count, mask, border, stretch, type;
  int wl, wt, wr, wb;
};

TEST(SkinImageValue, EveryFormWithItsDefaults) {
  using enum sf::TsImageForm;
  // In the word form a third of a cell is the default border width: (1,0) over 32 x 32 is one 32 x
  // 32 cell, so 10 on each side. A third number, as in (1,0,4,2), sets all four widths to 4, and
  // the fourth sets the stretch to 2; (0,-1,-3) comes back as one state, no mask and border 0.
  const FormCase cases[] = {
      // Words: 3 states with a mask; border widths a third of a cell: 60/9 and 20/6.
      {"BORDERSMASK", "#(0,0,60,20) (3,1)", Words, 0, 0, 60, 20, 3, 1, 0, 1, sf::ImgBorder, 6, 3, 6, 3},
      {"PATTERN", "#(0,0,32,32) (1,0)", Words, 0, 0, 32, 32, 1, 0, 0, 0, sf::ImgTexture, 10, 10, 10, 10},
      {"HOTPATTERN", "#(4,4,36,36) (1,0,0,7)", Words, 4, 4, 36, 36, 1, 0, 0, 0, sf::ImgTexture, 10, 10, 10, 10},
      {"BORDERSMASK", "#(0,0,30,30) (1,0,4,2)", Words, 0, 0, 30, 30, 1, 0, 4, 2, sf::ImgBorder, 4, 4, 4, 4},
      {"X", "#(0,0,30,30) (0,-1,-3)", Words, 0, 0, 30, 30, 1, 0, 0, 1, sf::ImgBorder, 10, 10, 10, 10},
      {"BOXCHECKED", "@0048,0200,0096,0232,3,1", Glyph, 48, 200, 96, 232, 3, 1, 0, 1, sf::ImgGlyph, 0, 0, 0, 0},
      {"BORDERSMASK", "^0010;0020;0070;0044;0005;0006;0007;0008;3;1;0;2", Border, 10, 20, 70, 44, 3, 1, 2, 0,
       sf::ImgBorder, 5, 6, 7, 8},
      {"PATTERN", "~0001,0002,0033,0034,10", Texture, 1, 2, 33, 34, 1, 0, 0, 10, sf::ImgTexture, 0, 0, 0, 0},
      {"PATTERN", "~0001,0002,0033,0034,02,1", Texture, 1, 2, 33, 34, 1, 1, 0, 2, sf::ImgTexture, 0, 0, 0, 0},
      {"BORDERSMASK", "!BUTTONS.BMP!3!1!0", OwnFile, 0, 0, 0, 0, 3, 1, 0, 1, sf::ImgBorder, 0, 0, 0, 0},
      {"BORDERSMASK", "!Buttons.bmp!3!1!0!8!9!10!11", OwnFile, 0, 0, 0, 0, 3, 1, 0, 1, sf::ImgBorder, 8, 9, 10, 11},
      {"PATTERN", "!TITLE.BMP!1!0!1", OwnFile, 0, 0, 0, 0, 1, 0, 0, 0, sf::ImgTexture, 0, 0, 0, 0},
      {"BORDERSMASK", "frame.bmp", PlainFile, 0, 0, 0, 0, 3, 1, 0, 1, sf::ImgBorder, 0, 0, 0, 0},
  };
  // Each row runs under SCOPED_TRACE with its value text, so a failure names the row; the ASSERT
  // on a missing result ends the whole test, not just that row.
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.value);
    auto image = sf::ParseImageValue(c.key, c.value);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Form, c.form);
    EXPECT_EQ((std::array{image->Left, image->Top, image->Right, image->Bottom}),
              (std::array{c.left, c.top, c.right, c.bottom}));
    EXPECT_EQ((std::array{image->ImageCount, image->MaskType, image->BorderWidth, image->StretchMode, image->ImgType}),
              (std::array{c.count, c.mask, c.border, c.stretch, c.type}));
    EXPECT_EQ((std::array{image->WL, image->WT, image->WR, image->WB}), (std::array{c.wl, c.wt, c.wr, c.wb}));
  }
  // A plain file name comes back upper-cased, while a name between ! marks keeps the case it was
  // written in.
  EXPECT_EQ(sf::ParseImageValue("BORDERSMASK", "frame.bmp")->FileName, "FRAME.BMP");
  EXPECT_EQ(sf::ParseImageValue("BORDERSMASK", "!Buttons.bmp!3!1!0")->FileName, "Buttons.bmp");
}

// Text with no form marker, a lone '#', a number, or a .txt or .jpg file under BORDERSMASK gives
// an empty result, not an error.
TEST(SkinImageValue, TextWithoutAnImageFormIsNoImage) {
  for (const char* value : {"", "#", "16777215", "TRUE", "!notes.txt!1!0!0", "picture.jpg"})
    EXPECT_FALSE(sf::ParseImageValue("BORDERSMASK", value)) << value;
}

// A value that has a form's marker but a field that is no number, or too few fields, throws
// EConvertError instead of giving an empty result.
TEST(SkinImageValue, MalformedNumbersRaiseAConversionError) {
  for (const char* value : {"#(0,0,x,20) (3,1)", "#(0,0,60) (3,1)", "#(0,0,60,20)", "@abcd,0000,0010,0010,1,0",
                            "@0000,0000,0010", "^0000,0000,0010,0010", "~0000", "!a.bmp!three!1!0"})
    EXPECT_THROW(sf::ParseImageValue("BORDERSMASK", value), kw::EConvertError) << value;
}

// ClipToBitmap cuts (-4,-2,300,40) to the 256 x 32 bitmap as (0,0,256,32), and returns false when
// nothing is left, as with a rectangle starting at x 300.
TEST(SkinImageValue, ClippingToTheBitmapDropsWhatIsLeftEmpty) {
  auto image = *sf::ParseImageValue("BORDERSMASK", "#(-4,-2,300,40) (1,0)");
  EXPECT_TRUE(sf::ClipToBitmap(image, 256, 32));
  EXPECT_EQ((std::array{image.Left, image.Top, image.Right, image.Bottom}), (std::array{0, 0, 256, 32}));
  auto outside = *sf::ParseImageValue("BORDERSMASK", "#(300,0,310,10) (1,0)");
  EXPECT_FALSE(sf::ClipToBitmap(outside, 256, 32));
}

// FitToBitmap clips as ClipToBitmap does and also brings counts and border widths inside each
// cell. In the second row, one state with a mask makes a 31 x 15 cell. Left 30 plus right 5 is 4
// too many, so 2 come off each, giving 28 and 3. Top 2 plus bottom 40 is 27 over 15, so top stops
// at 0 and bottom takes the whole 15.
TEST(SkinImageValue, DamagedValuesAreFittedInsideTheirCell) {
  struct Case {
    const char* value;
    int left, top, right, bottom;
    int count, mask, border;
    int wl, wt, wr, wb;
  };
  // A 256 x 32 bitmap.
  const Case cases[] = {
      // Widths past the cell shrink evenly to fill it, the odd pixel off the right (bottom) one.
      {"^0000,0000,0090,0030,9999,9999,9999,9999,3,0,1,0", 0, 0, 90, 30, 3, 0, 0, 15, 15, 15, 15},
      {"^0000,0000,0031,0030,0030,0002,0005,0040,1,1,1,0", 0, 0, 31, 30, 1, 1, 0, 28, 0, 3, 15},
      {"^0000,0000,0090,0030,0005,0006,0007,0008,3,1,1,0", 0, 0, 90, 30, 3, 1, 0, 5, 6, 7, 8},
      // A rectangle of the whole 32-bit range: clipped, and its widths (a third of the declared
      // cell) fitted to what is left.
      {"#(-2147483648,-2147483648,2147483647,2147483647) (1,0)", 0, 0, 256, 32, 1, 0, 0, 128, 16, 128, 16},
      // More states than columns and mask parts than rows: one column, one row each.
      {"#(0,0,4,2) (2147483647,2147483647)", 0, 0, 4, 2, 4, 1, 0, 0, 0, 0, 0},
      // One border width for all sides, at most half the smaller side of a cell.
      {"#(0,0,60,20) (3,0,9999)", 0, 0, 60, 20, 3, 0, 10, 10, 10, 10, 10},
  };
  // In the first row, 90 x 30 with three states and no mask gives 30 x 30 cells, so the four 9999
  // widths become 15, half a cell side. The whole-range rectangle gets 128 and 16, half of 256 and
  // 32, by the same cap.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    auto image = *sf::ParseImageValue("BORDERSMASK", c.value);
    ASSERT_TRUE(sf::FitToBitmap(image, 256, 32));
    EXPECT_EQ((std::array{image.Left, image.Top, image.Right, image.Bottom}),
              (std::array{c.left, c.top, c.right, c.bottom}));
    EXPECT_EQ((std::array{image.ImageCount, image.MaskType, image.BorderWidth}), (std::array{c.count, c.mask, c.border}));
    EXPECT_EQ((std::array{image.WL, image.WT, image.WR, image.WB}), (std::array{c.wl, c.wt, c.wr, c.wb}));
  }
  auto outside = *sf::ParseImageValue("BORDERSMASK", "#(300,0,310,10) (1,0)");
  EXPECT_FALSE(sf::FitToBitmap(outside, 256, 32));
}

// Section and key compare without regard to case. A key counts as skin information only under
// GLOBALINFO, and not every key there does: BOXCHECKED under GLOBALINFO is not one.
TEST(SkinImageValue, SkinInfoKeysAreNotImages) {
  EXPECT_TRUE(sf::IsSkinInfoKey("GLOBALINFO", "AUTHOR"));
  EXPECT_TRUE(sf::IsSkinInfoKey("globalinfo", "Shadow1Blur"));
  EXPECT_TRUE(sf::IsSkinInfoKey("GLOBALINFO", "MASTERBITMAP"));
  EXPECT_FALSE(sf::IsSkinInfoKey("GLOBALINFO", "BOXCHECKED"));
  EXPECT_FALSE(sf::IsSkinInfoKey("BUTTON", "AUTHOR"));
}

// Builds an in-memory ini file from the text through a string list, so the read tests need no file
// on disk.
kw::TMemIniFile Ini(const char* text) {
  kw::TStringList lines;
  lines.SetText(text);
  kw::TMemIniFile ini;
  ini.SetStrings(lines);
  return ini;
}

// MEMO reaches PANEL through EDIT. SELF names itself, and A and B name each other; reads from
// these give the default back rather than looping.
TEST(SkinInheritedRead, FollowsTheParentChainAndEndsLoops) {
  const auto ini = Ini(
      "[PANEL]\nFADINGITERATIONS=8\nGRADIENTDATA=1;2;3;4;5\n"
      "[EDIT]\nPARENTCLASS=PANEL\nCOLOR=-1\n"
      "[MEMO]\nPARENTCLASS=EDIT\nGRADIENTDATA=?\n"
      "[LONE]\n"
      "[SELF]\nPARENTCLASS=SELF\n"
      "[A]\nPARENTCLASS=B\n[B]\nPARENTCLASS=A\n");
  EXPECT_EQ(sf::ReadInheritedInteger(ini, "EDIT", "FADINGITERATIONS", 5), 8);
  EXPECT_EQ(sf::ReadInheritedInteger(ini, "MEMO", "FADINGITERATIONS", 5), 8) << "two levels up";
  EXPECT_EQ(sf::ReadInheritedString(ini, "MEMO", "GRADIENTDATA", " "), "1;2;3;4;5") << "? counts as absent";
  EXPECT_EQ(sf::ReadInheritedInteger(ini, "LONE", "FADINGITERATIONS", 5), 5);
  EXPECT_EQ(sf::ReadInheritedInteger(ini, "EDIT", "COLOR", 0xFFFFFF), 0xFFFFFF) << "-1 counts as absent";
  EXPECT_EQ(sf::ReadInheritedInteger(ini, "SELF", "FADINGITERATIONS", 5), 5);
  EXPECT_EQ(sf::ReadInheritedInteger(ini, "A", "FADINGITERATIONS", 5), 5) << "a loop of two ends";
  EXPECT_EQ(sf::ReadInheritedString(ini, "B", "GRADIENTDATA", " "), " ");
}

// The empty LONE section shows every default. EDIT sets its own COLOR as a system colour and its
// own BEVEL of 9, and takes the rest from PANEL, except SHADOWCOLOR: 4660 in PANEL, 0 in EDIT.
TEST(SkinSectionRead, DefaultsInheritanceAndPlainKeys) {
  const auto ini = Ini(
      "[PANEL]\nCOLOR=255\nSHADOWCOLOR=4660\nFADINGENABLED=true\nFADINGITERATIONS=8\nBEVEL=2\n"
      "GRADIENTDATA=16777215;0;150;0;0\n"
      "[EDIT]\nPARENTCLASS=PANEL\nCOLOR=0x80000005\nBEVEL=9\n"
      "[LONE]\n");
  const kw::TsGeneralData lone = sf::ReadSection(ini, "LONE");
  EXPECT_EQ(lone.Color, 0xFFFFFF);
  EXPECT_EQ(lone.HotColor, 0xFFFFFF);
  EXPECT_EQ(lone.TCLeft, -1);
  EXPECT_EQ(lone.ShadowBlur, 6);
  EXPECT_EQ(lone.ShadowOffset, 3);
  EXPECT_EQ(lone.ShadowTransparency, 50);
  EXPECT_EQ(lone.FadingIterations, 5);
  EXPECT_EQ(lone.GradientData, " ");
  EXPECT_TRUE(lone.GradientArray.empty());
  EXPECT_FALSE(lone.FadingEnabled);

  const kw::TsGeneralData edit = sf::ReadSection(ini, "EDIT");
  EXPECT_EQ(edit.ParentClass, "PANEL");
  EXPECT_EQ(edit.Color, static_cast<kw::TColor>(kw::ColorToRGB(0x80000005))) << "a system colour is resolved";
  EXPECT_TRUE(edit.FadingEnabled) << "booleans compare upper-cased and inherit";
  EXPECT_EQ(edit.FadingIterations, 8);
  EXPECT_EQ(edit.Bevel, kw::cbNone) << "a bevel out of range";
  EXPECT_EQ(edit.ShadowColor, 0) << "the shadow colour is never inherited";
  // PANEL's one five-number gradient group gives EDIT one entry, whose percent comes out as 100.
  ASSERT_EQ(edit.GradientArray.size(), 1u);
  EXPECT_EQ(edit.GradientArray[0].Percent, 100);
  EXPECT_EQ(sf::ReadSection(ini, "PANEL").Bevel, kw::cbLoweredSoft);

  // One gradient field that is no number makes the read of the whole section throw.
  const auto bad = Ini("[PANEL]\nGRADIENTDATA=1;x;3;4;5\n");
  EXPECT_THROW(sf::ReadSection(bad, "PANEL"), kw::EConvertError);
}

// AppendCommonSections reads each section of the lines and upper-cases its parent name, so panel
// becomes PANEL. Whatever a section leaves out is filled from that parent among the entries
// already in the array, and the new entries go after them; a parent not in the array, such as
// NONE, leaves the defaults.
TEST(SkinSectionRead, CommonSectionsTakeTheirParentsValues) {
  const auto ini = Ini("[PANEL]\nCOLOR=255\nFADINGITERATIONS=8\nSHOWFOCUS=TRUE\n");
  kw::TsGeneralDataArray sections{sf::ReadSection(ini, "PANEL")};
  kw::TStringList lines;
  lines.SetText("[MYPANEL]\nPARENTCLASS=panel\nCOLOR=65280\n[ORPHAN]\nPARENTCLASS=NONE\n");
  sf::AppendCommonSections(lines, sections);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[1].Name, "MYPANEL");
  EXPECT_EQ(sections[1].ParentClass, "PANEL");
  EXPECT_EQ(sections[1].Color, 65280);
  EXPECT_EQ(sections[1].FadingIterations, 8);
  EXPECT_TRUE(sections[1].ShowFocus);
  EXPECT_EQ(sections[2].Color, 0xFFFFFF) << "no parent: the defaults";
  EXPECT_EQ(sections[2].FadingIterations, 5);
}

}  // namespace
