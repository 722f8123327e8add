// The name matcher: patterns against subjects, anchored at the start only; and the wildcard
// rewrite the filters use.
#include "engine/RegEx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <span>
#include <string>
#include <string_view>

namespace kw {
namespace {

struct MatchCase {
  const char* Pattern;
  const char* Subject;
  bool Matches;
  bool IgnoreCase = false;
};

const MatchCase MatchCases[] = {
    // Prefix matching: what follows the last item is not looked at.
    {".*[.]txt", "a.txt", true},
    {".*[.]txt", "a.txt.bak", true},
    {".*[.]txt", "a.txtx", true},
    {".*[.]txt", "atxt", false},
    // A repeated item takes another repetition when the rest fails after a first hand-over.
    {".*[.]txt", "a.b.txt", true},
    {".*[.]js", "jquery.min.js", true},
    {".*[.]txt", "a.b.doc", false},
    {"a.+[.]c", "ab.b.c", true},
    {"abc", "", false},
    // "*" repeats the whole pending run, "+" only the character before it.
    {"ab*c", "ababc", true},
    {"ab*c", "c", true},
    {"ab*c", "abbc", false},
    {"ab+c", "abbbc", true},
    {"ab+c", "ababc", false},
    {"ab+c", "ac", false},
    {"\\d+x", "123x", true},
    {"\\d+x", "x", false},
    // An optional item lets the next one step back a character.
    {"a?ab", "ab", true},
    {"a?b", "b", true},
    {"a.c", "abc", true},
    {"a.c", "ac", false},
    // Escapes: known classes, other characters vanish, a trailing backslash is literal.
    {"a\\.b", "ab", true},
    {"a\\.b", "a.b", false},
    {"\\s\\S", " x", true},
    {"\\s\\S", "  ", false},
    {"\\w\\W\\d\\D", "a-1b", true},
    {"\\w\\W\\d\\D", "a-bb", false},
    {"a\\", "a\\", true},
    {"a\\", "ab", false},
    // Classes: negation, ranges (also given backwards), escapes, "-" at either end.
    {"[^a-c]x", "dx", true},
    {"[^a-c]x", "ax", false},
    {"[c-a]", "b", true},
    {"[a-c]", "B", false},
    {"[a-c]", "B", true, true},
    {"[A-C]", "b", true, true},
    {"[xyz]", "Y", true, true},
    {"[\\d]", "7", true},
    {"[\\-]", "-", true},
    {"[a-]", "-", true},
    {"[-a]", "-", true},
    {"[\\q]", "\\", true},
    {"[\\q]", "q", true},
    {"[.]", "x", false},
    {"a[b", "a[b", true},
    // Literals compare ignoring case only when asked.
    {"abc", "ABC", false},
    {"abc", "ABC", true, true},
    // Counted items: exactly n, n to m, n or more; the failed extra try steps back.
    {"ab{2}c", "abbc", true},
    {"ab{2}c", "abc", false},
    {"ab{2}c", "abbbc", false},
    {"ab{2,3}c", "abbbc", true},
    {"ab{2,3}c", "abbc", true},
    {"ab{2,3}c", "abbbbc", false},
    {"ab{2,-}c", "abbbbbc", true},
    {"ab{0}c", "ac", true},
    // Braces that open no count are ordinary characters.
    {"a{", "a{x", true},
    {"a{", "ab", false},
    {"a{x}", "a{x}", true},
    {"a{}", "a{}", true},
    {"a}", "a}", true},
    // Each character serves one item: a repeated run is never split, and items
    // after several variable ones still find their characters.
    {"ab*bc", "abc", false},
    {"ab*bc", "abbc", true},
    {".?.?ab", "ab", true},
    {"a+[ab]c", "aabc", true},
    {"x.{1,3}yz", "xyyyz", true},
    {"x.{1,3}yz", "xyz", false},
};

TEST(RegExCalc, MatchesPatternsFromTheStartOfTheSubject) {
  TRegExCalc regex;
  for (const MatchCase& c : MatchCases) {
    regex.IgnoreCase = c.IgnoreCase;
    regex.Compile(c.Pattern);
    EXPECT_EQ(regex.Match(c.Subject), c.Matches)
        << "pattern \"" << c.Pattern << "\" subject \"" << c.Subject << "\" ignore case " << c.IgnoreCase;
  }
}

TEST(RegExCalc, CompilesBraceCountsIntoModeAndMax) {
  struct Case {
    const char* Pattern;
    int32_t Mode, Max;
  } cases[] = {
      {"b{3}", 3, -1}, {"b{2,5}", 2, 5}, {"b{2,-}", 2, REGEX_ONE_OR_MORE}, {"b{2-}", 2, -1}, {"b{4x}", 4, -1},
  };
  TRegExCalc regex;
  for (const Case& c : cases) {
    regex.Compile(c.Pattern);
    ASSERT_EQ(regex.Items().size(), 1u) << c.Pattern;
    EXPECT_EQ(regex.Items()[0].Literal, "b");
    EXPECT_EQ(regex.Items()[0].Mode, c.Mode) << c.Pattern;
    EXPECT_EQ(regex.Items()[0].Max, c.Max) << c.Pattern;
  }
}

TEST(RegExCalc, MatchAnyTriesEveryMaskAndKeepsTheCompiledPattern) {
  TRegExCalc regex;
  EXPECT_FALSE(regex.MatchAny("anything")) << "no masks";

  regex.Compile("abc");
  regex.Masks.Add("x.*");
  regex.Masks.Add(".*[.]doc");
  EXPECT_TRUE(regex.MatchAny("xyz"));
  EXPECT_TRUE(regex.MatchAny("report.doc"));
  EXPECT_FALSE(regex.MatchAny("report.txt"));
  EXPECT_EQ(regex.Pattern(), "abc");
  EXPECT_TRUE(regex.Match("abcd"));

  // The masks are compiled once; a change of the masks or of the case rule takes effect.
  regex.Masks.Put(1, ".*[.]txt");
  EXPECT_TRUE(regex.MatchAny("report.txt"));
  EXPECT_FALSE(regex.MatchAny("report.doc"));
  EXPECT_FALSE(regex.MatchAny("REPORT.TXT"));
  regex.IgnoreCase = true;
  EXPECT_TRUE(regex.MatchAny("REPORT.TXT"));
  regex.Masks.Delete(1);
  EXPECT_FALSE(regex.MatchAny("report.txt"));
  EXPECT_EQ(regex.Pattern(), "abc");
}

TEST(WildcardToRegEx, RewritesWildcardsDotsAndBlanks) {
  struct Case {
    const char* Mask;
    const char* Pattern;
  } cases[] = {
      {"*.txt", ".*[.]txt"},
      {"*.*", ".*[.].*"},
      {"file.*", "file[.].*"},
      {"a?b", "a.?b"},
      {"a ;b", "a\\s;b"},
      {"a; b", "a; b"},
      {"a;  b", "a;  b"},
      {"my  file", "my\\s\\sfile"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string mask = c.Mask;
    WildcardToRegEx(mask);
    EXPECT_EQ(mask, c.Pattern) << c.Mask;
  }
}

struct MaskCase {
  std::string Mask;
  std::string Name;
  bool Matches;
};

// Whether the mask, rewritten as the filters rewrite it, matches the name.
bool MaskMatches(TRegExCalc& regex, std::string mask, const std::string& name) {
  WildcardToRegEx(mask);
  regex.Compile(mask);
  return regex.Match(name);
}

void ExpectMaskAnswers(std::span<const MaskCase> cases, bool ignoreCase) {
  TRegExCalc regex;
  regex.IgnoreCase = ignoreCase;
  for (const MaskCase& c : cases) {
    const std::string name = c.Name.size() <= 40 ? c.Name : std::to_string(c.Name.size()) + " characters";
    EXPECT_EQ(MaskMatches(regex, c.Mask, c.Name), c.Matches) << c.Mask << " on " << name;
  }
}

TEST(WildcardToRegEx, RewrittenMasksMatchAsAUserExpects) {
  const MaskCase cases[] = {
      {"file.*", "file.doc", true},
      {"file.*", "filename.doc", false},
      {"*.txt", "notes.txt", true},
      {"*.txt", "notes.doc", false},
      {"*.txt", "my.notes.txt", true},
      {"*.tar.gz", "a.b.tar.gz", true},
      {"*.*", "README", false},
      {"my file*", "my file.txt", true},
      {"my file*", "myfile.txt", false},
  };
  ExpectMaskAnswers(cases, true);
}

// A user's mask shows a name only when the mask's characters stand in it in that order.
TEST(WildcardToRegEx, MaskLiteralsMatchInOrderEachCharacterOnce) {
  const MaskCase cases[] = {
      {"*1*2*3*4*", "$001234V.TXT", true},
      {"*1*2*3*4*", "$001243V.TXT", false},
      {"*1*2*3*4*", "$002134C.TXT", false},
      {"*1*2*3*4*", "$004321A.TXT", false},
      {"*9*9*", "$001239V.TXT", false},
      {"*9*9*", "$009239V.TXT", true},
      {"*0*0*0*0*0*0*0*0*", "$000012V.TXT", false},
      {"*0*0*0*0*", "$000012V.TXT", true},
      {"*1*1*", "11", true},
      {"*1*1*", "1", false},
      {"*a?b", "xab", true},
  };
  ExpectMaskAnswers(cases, true);
}

// Masks full of stars against long names that almost match: each ends at once.
TEST(WildcardToRegEx, StarHeavyMasksEndOnLongNames) {
  const std::string zeros(250, '0');
  const MaskCase cases[] = {
      {"*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*1", zeros, false},
      {"*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*1", zeros + "1", true},
      {"*0?0?0?0?0?0?0?0?0?0?0?0?0?0?0?0?1", zeros, false},
      {"*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*", std::string(15, '0'), false},
  };
  ExpectMaskAnswers(cases, false);
}

// An independent answer for wildcard masks: "*" any run, "?" one character or none, anything
// else itself; the mask must match some beginning of a name that is not empty.
bool GlobMatchesPrefix(std::string_view mask, std::string_view name, bool ignoreCase) {
  if (mask.empty()) return true;
  const std::string_view rest = mask.substr(1);
  switch (mask[0]) {
    case '*':
      for (size_t k = 0; k <= name.size(); ++k)
        if (GlobMatchesPrefix(rest, name.substr(k), ignoreCase)) return true;
      return false;
    case '?':
      return GlobMatchesPrefix(rest, name, ignoreCase) ||
             (!name.empty() && GlobMatchesPrefix(rest, name.substr(1), ignoreCase));
    default: {
      if (name.empty()) return false;
      const auto fold = [&](char c) { return ignoreCase ? std::tolower(static_cast<unsigned char>(c)) : c; };
      return fold(mask[0]) == fold(name[0]) && GlobMatchesPrefix(rest, name.substr(1), ignoreCase);
    }
  }
}

TEST(WildcardToRegEx, RandomMasksAnswerAsTheirGlob) {
  std::mt19937 random(47);
  const auto pick = [&](std::string_view from, int minLength, int maxLength) {
    std::string text(std::uniform_int_distribution<int>(minLength, maxLength)(random), ' ');
    for (char& c : text) c = from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    return text;
  };
  TRegExCalc regex;
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string mask = pick("**??abA1.", 1, 8);
    const std::string name = pick("abAB1.", 1, 10);
    regex.IgnoreCase = round % 2 == 1;
    const bool expected = GlobMatchesPrefix(mask, name, regex.IgnoreCase);
    matched += expected;
    ASSERT_EQ(MaskMatches(regex, mask, name), expected) << mask << " on " << name << " ignore case " << regex.IgnoreCase;
  }
  // Both answers come up often enough to mean something.
  EXPECT_GT(matched, 2000);
  EXPECT_LT(matched, 18000);
}

}  // namespace
}  // namespace kw
