/*
 * Tests TMemIniFile loaded from text through TStringList and from files on disk. It keeps sections
 * in file order and matches section and key names in any case. Typed reads return the caller's
 * default when the key is missing or its text does not parse.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/IniFile.h"
#include "base/StringList.h"
#include "support/StringLines.h"
#include "support/TempDir.h"

namespace kw {
namespace {

using test::Lines;

// Loads the text into a TStringList and hands it to SetStrings.
TMemIniFile FromText(const char* text) {
  TStringList lines;
  lines.SetText(text);
  TMemIniFile ini;
  ini.SetStrings(lines);
  return ini;
}

// The sample holds a key before any section, a comment, a blank line, a line with no equals sign,
// a repeated key, and a second copy of GlobalInfo in other letter case.
const char* const kSkin =
    "orphan=before any section\n"
    "; a comment\n"
    "[GlobalInfo]\n"
    "  Name = Tavel  \n"
    "Version=4.6\n"
    "\n"
    "Shadow=0x10\n"
    "Flag=1\n"
    "BadInt=12a\n"
    "no equals sign here\n"
    "[BUTTON]\n"
    "Color=$FF00FF\n"
    "Name=first\n"
    "Name=second\n"
    "[globalinfo]\n"
    "Name=duplicate\n"
    "Late=only in the second copy\n";

TEST(TMemIniFile, SectionsAndKeysInFileOrder) {
  const TMemIniFile ini = FromText(kSkin);
  TStringList names;
  ini.ReadSections(names);
  // Sections whose names differ only in case are each listed.
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"GlobalInfo", "BUTTON", "globalinfo"}));
  ini.ReadSection("GLOBALINFO", names);
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"Name", "Version", "Shadow", "Flag", "BadInt"}));
  ini.ReadSectionValues("globalinfo", names);
  // The values keep the line without '=' after the five keys, while the comment and the blank line
  // are left out.
  EXPECT_EQ(names[5], "no equals sign here");
  EXPECT_TRUE(ini.SectionExists("button"));
  EXPECT_FALSE(ini.SectionExists("orphan"));
  EXPECT_TRUE(ini.ValueExists("Button", "COLOR"));
  EXPECT_FALSE(ini.ValueExists("GlobalInfo", "no equals sign here"));
}

TEST(TMemIniFile, ReadsTypedValuesWithDefaults) {
  const TMemIniFile ini = FromText(kSkin);
  EXPECT_EQ(ini.ReadString("globalinfo", "NAME", "?"), "Tavel");  // trimmed; first section wins
  EXPECT_EQ(ini.ReadString("GlobalInfo", "Late", "?"), "?");      // the duplicate's keys are not read
  EXPECT_EQ(ini.ReadString("BUTTON", "Name", "?"), "first");
  EXPECT_EQ(ini.ReadString("Nowhere", "Name", "dflt"), "dflt");
  // Both the 0x and $ prefixes read as hex. "12a" fails to parse, so the default -1 comes back.
  EXPECT_EQ(ini.ReadInteger("GlobalInfo", "Shadow", -1), 16);
  EXPECT_EQ(ini.ReadInteger("BUTTON", "Color", -1), 0xFF00FF);
  EXPECT_EQ(ini.ReadInteger("GlobalInfo", "BadInt", -1), -1);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("GlobalInfo", "Version", 0), 4.6);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("GlobalInfo", "Name", 1.5), 1.5);
  EXPECT_TRUE(ini.ReadBool("GlobalInfo", "Flag", false));
  EXPECT_FALSE(ini.ReadBool("GlobalInfo", "Missing", false));
  EXPECT_TRUE(ini.ReadBool("GlobalInfo", "Name", true));  // not a number: the default
}

TEST(TMemIniFile, NamesMatchInAnyCaseOfTheCodePagesLetters) {
  // "\xF6" and "\xD6" are o-umlaut in small and capital letters (Windows-1252).
  const TMemIniFile ini = FromText("[Gr\xF6\xDF" "e]\nk\xF6y=1\n[B]\nX=2\nx=3\n");
  EXPECT_EQ(ini.ReadString("GR\xD6\xDF" "E", "K\xD6Y", "?"), "1");
  // Of the keys X and x, which match in any case, the first one wins.
  EXPECT_EQ(ini.ReadString("b", "X", "?"), "2");
}

TEST(TMemIniFile, ReadsAFileAndTreatsAMissingOneAsEmpty) {
  test::TempDir dir;
  const std::string name = dir.Path("Options.dat");
  // Lines ending in CR LF are read without the CR.
  std::ofstream(name, std::ios::binary) << "[A]\r\nk=v\r\n";
  EXPECT_EQ(TMemIniFile(name).ReadString("a", "K", ""), "v");
  TStringList sections;
  // A missing file raises nothing and yields no sections.
  TMemIniFile(dir.Path("missing.dat")).ReadSections(sections);
  EXPECT_EQ(sections.Count(), 0);
}

}  // namespace
}  // namespace kw
