// The small pattern matcher behind the found-files name filter and the scan's name masks.
// A pattern compiles to a flat list of items; a subject matches when, from its first character,
// the items can be matched in order, each character serving one item. The rest of the subject
// after the last item is not looked at: a pattern matches every subject that begins with
// something it matches.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/StringList.h"

namespace kw {

using TCharSet = std::bitset<256>;

// Repetition codes of an item: any other positive value n means "at least n times".
enum : int32_t {
  REGEX_ONCE = 1,
  REGEX_OPTIONAL = 0,
  REGEX_ZERO_OR_MORE = -1,
  REGEX_ONE_OR_MORE = 2147483647,
};

enum class TRegExMatcher : uint8_t { Literal, InSet, NotInSet };

struct TRegExItem {
  std::string Literal;
  TCharSet Chars;
  TRegExMatcher Matcher = TRegExMatcher::Literal;
  int32_t Mode = REGEX_ONCE;
  int32_t Max = -1;  // upper bound of a counted item; -1 or 0 when none
};

// The predefined sets, built once over the single-byte characters of the user's code page.
struct TRegExCharSets {
  TCharSet Word, NonWord, Digit, NonDigit, Blank, NonBlank;
};
const TRegExCharSets& RegExCharSets();

class TRegExCalc {
 public:
  TRegExCalc() = default;

  void Compile(const std::string& pattern);
  // True when the compiled items match at the start of `subject`; an empty subject never matches.
  bool Match(const std::string& subject);
  // True when one of Masks matches; the pattern compiled before the call stays compiled.
  // The masks are compiled once and again only after Masks or IgnoreCase changed.
  bool MatchAny(const std::string& subject);

  bool IgnoreCase = false;
  TStringList Masks;  // patterns for MatchAny

  const std::vector<TRegExItem>& Items() const { return items_; }
  const std::string& Pattern() const { return pattern_; }

 private:
  bool MatchItems(const std::vector<TRegExItem>& items, const std::string& subject);

  void Flush(std::string& run);
  void AddLiteral(std::string literal, int32_t mode = REGEX_ONCE);
  void AddSet(const TCharSet& chars, TRegExMatcher matcher);
  void SetLastMode(int32_t mode);
  TRegExItem* SplitLastChar(std::string& run);
  TCharSet CompileClass(std::string body) const;

  std::vector<TRegExItem> items_;
  std::string pattern_;
  // Masks as last compiled for MatchAny, each with its items.
  std::vector<std::string> mask_texts_;
  std::vector<std::vector<TRegExItem>> mask_items_;
  bool masks_ignore_case_ = false;
};

// Rewrites a wildcard mask in place into a pattern: "*" and "?" become ".*" and ".?", a dot
// becomes "[.]", a blank becomes "\s" unless it follows a ";" (after other blanks).
void WildcardToRegEx(std::string& mask);

}  // namespace kw
