// Equality of single-byte text: SameAnsi answers as the locale's comparison does, for every pair
// of ASCII characters and for longer texts where the sort ignores or folds characters.
#include <gtest/gtest.h>

#include <string>

#include "sys/Text.h"

namespace kw::sys {
namespace {

TEST(SameAnsi, AnswersAsTheComparisonDoesForEveryPairOfAsciiCharacters) {
  for (const bool ignoreCase : {true, false}) {
    for (int x = 1; x < 128; ++x) {
      for (int y = 1; y < 128; ++y) {
        const std::string a(1, static_cast<char>(x)), b(1, static_cast<char>(y));
        ASSERT_EQ(SameAnsi(a, b, ignoreCase), CompareAnsi(a, b, ignoreCase) == 0)
            << x << " and " << y << (ignoreCase ? ", case ignored" : "");
      }
    }
  }
}

TEST(SameAnsi, AnswersAsTheComparisonDoesForLongerTexts) {
  const char* const texts[] = {"TXT", "txt", "TxT", "tx", "$000123X.TXT", "$000123x.txt", "0",   "00",  "$",
                               "a-b", "ab",  "a'b", "co-op", "coop", "A B", "AB",  "i",   "I",   "ss",
                               "\xDF", "ae", "\xE6", "[.]", ".",  "_",   "a_b", "a\tb", "\xC4", "\xE4"};
  for (const bool ignoreCase : {true, false})
    for (const char* a : texts)
      for (const char* b : texts)
        EXPECT_EQ(SameAnsi(a, b, ignoreCase), CompareAnsi(a, b, ignoreCase) == 0)
            << '"' << a << "\" and \"" << b << '"' << (ignoreCase ? ", case ignored" : "");
}

}  // namespace
}  // namespace kw::sys
