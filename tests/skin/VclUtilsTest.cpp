// The skin's small routines: words of skin values, rectangles, folders and the in-memory INI
// reader.
#include "skin/core/sVclUtils.h"

#include <gtest/gtest.h>

#include "base/FileUtils.h"

namespace kw {
namespace {

// Positions are 1-based, and a run of delimiters counts as one break, so leading and trailing
// delimiters give no empty word. In "#(0,0,10,10) (3,1)" the third word "3,1" starts at character
// 15. An N past the count, or of 0, gives "" and position 0.
TEST(SkinWords, NthWordAndCount) {
  struct Case {
    const char* Text;
    const char* Delimiters;
    int N;
    const char* Word;
    int Position;
    int Count;
  };
  const Case cases[] = {
      {"#(0,0,10,10) (3,1)", " ()", 1, "#", 1, 3},
      {"#(0,0,10,10) (3,1)", " ()", 2, "0,0,10,10", 3, 3},
      {"#(0,0,10,10) (3,1)", " ()", 3, "3,1", 15, 3},
      {"#(0,0,10,10) (3,1)", " ()", 4, "", 0, 3},
      {";;a;;b;", ";", 1, "a", 3, 2},
      {";;a;;b;", ";", 2, "b", 6, 2},
      {"", ";", 1, "", 0, 0},
      {";;;", ";", 1, "", 0, 0},
      {"abc", ";", 1, "abc", 1, 1},
      {"abc", ";", 0, "", 0, 1},
  };
  for (const Case& c : cases) {
    // All cases share one set of assertions, so the trace labels a failure with its text and word
    // number.
    SCOPED_TRACE(std::string(c.Text) + " word " + std::to_string(c.N));
    EXPECT_EQ(NthWord(c.N, c.Text, c.Delimiters), c.Word);
    EXPECT_EQ(NthWordPos(c.N, c.Text, c.Delimiters), c.Position);
    EXPECT_EQ(CountWords(c.Text, c.Delimiters), c.Count);
  }
}

// The zero-size rectangle at (20,20) lies on outer's right and bottom edges and still counts as
// inside. Widths and heights are right minus left and bottom minus top: 10-3=7 and 20-4=16.
TEST(SkinRects, RectInRectCountsRightAndBottomEdgesAsInside) {
  const TRect outer = MakeRect(10, 10, 20, 20);
  EXPECT_TRUE(RectInRect(outer, outer));
  EXPECT_TRUE(RectInRect(outer, MakeRect(12, 12, 18, 18)));
  EXPECT_TRUE(RectInRect(outer, MakeRect(20, 20, 20, 20)));
  EXPECT_FALSE(RectInRect(outer, MakeRect(9, 12, 18, 18)));
  EXPECT_FALSE(RectInRect(outer, MakeRect(12, 12, 21, 18)));
  EXPECT_FALSE(RectInRect(outer, MakeRect(12, 12, 18, 21)));
  EXPECT_EQ(WidthOf(MakeRect(3, 4, 10, 20)), 7);
  EXPECT_EQ(HeightOf(MakeRect(3, 4, 10, 20)), 16);
}

TEST(SkinNumbers, ClampToByte) {
  EXPECT_EQ(ClampToByte(-5), 0);
  EXPECT_EQ(ClampToByte(0), 0);
  EXPECT_EQ(ClampToByte(128), 128);
  EXPECT_EQ(ClampToByte(255), 255);
  EXPECT_EQ(ClampToByte(300), 255);
}

// A trailing "/" is replaced by a backslash while inner forward slashes stay, and an existing
// trailing backslash is not doubled. A lone letter becomes a drive root, and an empty folder
// becomes "\\".
TEST(SkinFolders, NormalizeDir) {
  const std::pair<const char*, const char*> cases[] = {
      {"C", "C:\\"},         {"D:/x/", "D:/x\\"}, {"c:\\Skins\\", "c:\\Skins\\"},
      {"c:\\Skins", "c:\\Skins\\"}, {"\\\\srv\\x", "\\\\srv\\x\\"}, {"", "\\"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeDir(in), out) << in;
}

// Where the build puts this test program, written as the program sees it.
std::string TestProgramFolder() {
#ifdef _WIN32
  // Forward slashes from the build path are turned into backslashes, so the string can compare
  // equal to GetAppFolder's backslash-terminated result.
  std::string folder = "Z:" KW_BINARY_DIR "/tests/skin/";
  for (char& c : folder)
    if (c == '/') c = '\\';
  return folder;
#else
  return KW_BINARY_DIR "/tests/skin/";
#endif
}

TEST(SkinFolders, AppFolderIsTheExecutablesFolderWithItsSeparator) {
  EXPECT_EQ(GetAppFolder(), TestProgramFolder());
}

TEST(SkinText, RemoveChar) {
  EXPECT_EQ(RemoveChar("a b  c ", ' '), "abc");
  EXPECT_EQ(RemoveChar("", ' '), "");
}

// The text covers, in order, a key before any section, a comment, a blank line, a value holding
// "=", a non-numeric value, a negative one, an empty section and a lower-case section name.
class SkinIni : public ::testing::Test {
 protected:
  void SetUp() override {
    TStringList lines;
    lines.SetText(
        "ORPHAN=1\n"
        "; a comment\n"
        "[Button]\n"
        "COLOR=0x1F\n"
        "\n"
        "NAME=a=b\n"
        "BAD=abc\n"
        "NEG=-12\n"
        "[EMPTY]\n"
        "[edit]\n"
        "COLOR=255\n");
    ParseIniSections(lines, sections);
  }
  TsIniSections sections;
};

TEST_F(SkinIni, SectionsKeepTheirLinesInOrder) {
  // Find matches "BUTTON" to "Button" without regard to case. Button's four lines show that
  // neither the comment nor the blank line is kept.
  ASSERT_EQ(sections.Count(), 3);
  EXPECT_EQ(sections.Name(0), "Button");
  EXPECT_EQ(sections.Find("BUTTON")->Count(), 4);
  EXPECT_EQ(sections.Find("EMPTY")->Count(), 0);
  EXPECT_EQ(sections.Find("missing"), nullptr);
}

TEST_F(SkinIni, ReadsStringsAndIntegers) {
  // The value is split at the first "=" only, so NAME reads as "a=b".
  EXPECT_EQ(ReadIniString(sections, "BUTTON", "NAME", "-"), "a=b");
  EXPECT_EQ(ReadIniString(sections, "BUTTON", "ORPHAN", "-"), "-");  // lines before a section are dropped
  EXPECT_EQ(ReadIniString(sections, "NONE", "NAME", "-"), "-");
  // "0x1F" reads as hexadecimal 31, while "abc" and a missing key both give the default 7.
  EXPECT_EQ(ReadIniInteger(sections, "BUTTON", "COLOR", 7), 31);
  EXPECT_EQ(ReadIniInteger(sections, "BUTTON", "BAD", 7), 7);
  EXPECT_EQ(ReadIniInteger(sections, "BUTTON", "NEG", 7), -12);
  EXPECT_EQ(ReadIniInteger(sections, "BUTTON", "MISSING", 7), 7);
  EXPECT_EQ(ReadIniInteger(sections, "EDIT", "COLOR", 7), 255);
}

// Parsing into an already filled object replaces its sections instead of adding to them.
TEST_F(SkinIni, ParsingAgainStartsAfresh) {
  TStringList other;
  other.SetText("[ONE]\nA=1\n");
  ParseIniSections(other, sections);
  EXPECT_EQ(sections.Count(), 1);
  EXPECT_EQ(ReadIniInteger(sections, "ONE", "A", 0), 1);
}

}  // namespace
}  // namespace kw
