#include "engine/RegEx.h"

#include <algorithm>
#include <span>
#include <utility>

#include "sys/Text.h"

namespace kw {

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

TCharSet AllChars() { return TCharSet().set(); }

void AddRange(TCharSet& set, unsigned char from, unsigned char to) {
  if (from > to) std::swap(from, to);
  for (unsigned c = from; c <= to; ++c) set.set(c);
}

// Reads a run of decimal digits at `text`[`i`], saturating at the largest 32-bit value.
int32_t ReadCount(const std::string& text, size_t& i) {
  int64_t value = 0;
  while (i < text.size() && IsDigitChar(text[i])) {
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), REGEX_ONE_OR_MORE);
    ++i;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

const TRegExCharSets& RegExCharSets() {
  static const TRegExCharSets sets = [] {
    TRegExCharSets s;
    for (unsigned c = 0; c < 256; ++c) {
      if (sys::IsAlphaNumericAnsi(static_cast<char>(c))) s.Word.set(c);
      if (c >= '0' && c <= '9') s.Digit.set(c);
    }
    s.Blank.set(' ');
    s.NonWord = ~s.Word;
    s.NonDigit = ~s.Digit;
    s.NonBlank = ~s.Blank;
    return s;
  }();
  return sets;
}

// ---- compiling ----

void TRegExCalc::AddLiteral(std::string literal, int32_t mode) {
  TRegExItem item;
  item.Literal = std::move(literal);
  item.Mode = mode;
  items_.push_back(std::move(item));
}

void TRegExCalc::AddSet(const TCharSet& chars, TRegExMatcher matcher) {
  TRegExItem item;
  item.Chars = chars;
  item.Matcher = matcher;
  items_.push_back(std::move(item));
}

void TRegExCalc::Flush(std::string& run) {
  if (run.empty()) return;
  AddLiteral(std::move(run));
  run.clear();
}

void TRegExCalc::SetLastMode(int32_t mode) {
  if (!items_.empty()) items_.back().Mode = mode;
}

// "+" and "{" apply to the single character before them: the pending run without that character
// is flushed and the character becomes an item of its own. With no character pending they apply
// to the last item; the result is that item, or nil when there is none.
TRegExItem* TRegExCalc::SplitLastChar(std::string& run) {
  if (!run.empty()) {
    std::string last(1, run.back());
    run.pop_back();
    Flush(run);
    AddLiteral(std::move(last));
  }
  return items_.empty() ? nullptr : &items_.back();
}

TCharSet TRegExCalc::CompileClass(std::string body) const {
  const TRegExCharSets& sets = RegExCharSets();
  TCharSet chars;
  // Escapes first; what is left holds plain characters and ranges only.
  std::string rest;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\') {
      rest += body[i];
      continue;
    }
    if (i + 1 == body.size()) {
      chars.set('\\');
      break;
    }
    char escaped = body[++i];
    switch (escaped) {
      case 'd': chars |= sets.Digit; break;
      case 'D': chars |= sets.NonDigit; break;
      case 'w': chars |= sets.Word; break;
      case 'W': chars |= sets.NonWord; break;
      case 'S': chars |= sets.NonBlank; break;
      case 's': chars.set(' '); break;
      case '-': chars.set('-'); break;
      default:
        chars.set('\\');
        chars.set(Byte(escaped));
    }
  }
  auto addChar = [&](char c) {
    if (IgnoreCase) {
      chars.set(Byte(sys::LowerAnsi(c)));
      chars.set(Byte(sys::UpperAnsi(c)));
    } else {
      chars.set(Byte(c));
    }
  };
  for (size_t i = 0; i < rest.size(); ++i) {
    bool range = i + 2 < rest.size() && rest[i + 1] == '-';
    if (!range) {
      addChar(rest[i]);
      continue;
    }
    char from = rest[i], to = rest[i + 2];
    if (IgnoreCase) {
      AddRange(chars, Byte(sys::LowerAnsi(from)), Byte(sys::LowerAnsi(to)));
      AddRange(chars, Byte(sys::UpperAnsi(from)), Byte(sys::UpperAnsi(to)));
    } else {
      AddRange(chars, Byte(from), Byte(to));
    }
    i += 2;
  }
  return chars;
}

void TRegExCalc::Compile(const std::string& pattern) {
  const TRegExCharSets& sets = RegExCharSets();
  items_.clear();
  pattern_ = pattern;
  std::string run;
  const size_t n = pattern.size();
  size_t i = 0;
  while (i < n) {
    const char c = pattern[i];
    switch (c) {
      case '.':
        Flush(run);
        AddSet(AllChars(), TRegExMatcher::InSet);
        ++i;
        break;
      case '*':
      case '?':
        Flush(run);
        SetLastMode(c == '*' ? REGEX_ZERO_OR_MORE : REGEX_OPTIONAL);
        ++i;
        break;
      case '+':
        if (TRegExItem* item = SplitLastChar(run)) item->Mode = REGEX_ONE_OR_MORE;
        ++i;
        break;
      case '{': {
        const size_t close = pattern.find('}', i + 1);
        if (close == std::string::npos || close == i + 1 || !IsDigitChar(pattern[i + 1])) {
          run += c;
          ++i;
          break;
        }
        const std::string body = pattern.substr(i + 1, close - i - 1);
        size_t k = 0;
        const int32_t min = ReadCount(body, k);
        if (k < body.size()) ++k;  // one separator of any kind
        int32_t max = -1;
        if (k < body.size() && IsDigitChar(body[k]))
          max = ReadCount(body, k);
        else if (k < body.size() && body[k] == '-')
          max = REGEX_ONE_OR_MORE;
        if (TRegExItem* item = SplitLastChar(run)) {
          item->Mode = min;
          item->Max = max;
        }
        i = close + 1;
        break;
      }
      case '[': {
        const size_t close = pattern.find(']', i + 1);
        if (close == std::string::npos) {
          run += c;
          ++i;
          break;
        }
        Flush(run);
        std::string body = pattern.substr(i + 1, close - i - 1);
        const bool negated = !body.empty() && body[0] == '^';
        if (negated) body.erase(0, 1);
        AddSet(CompileClass(body), negated ? TRegExMatcher::NotInSet : TRegExMatcher::InSet);
        i = close + 1;
        break;
      }
      case '\\': {
        Flush(run);
        if (i + 1 == n) {
          AddLiteral("\\");
          ++i;
          break;
        }
        switch (pattern[i + 1]) {
          case 's': AddSet(sets.Blank, TRegExMatcher::InSet); break;
          case 'w': AddSet(sets.Word, TRegExMatcher::InSet); break;
          case 'd': AddSet(sets.Digit, TRegExMatcher::InSet); break;
          case 'S': AddSet(sets.Blank, TRegExMatcher::NotInSet); break;
          case 'W': AddSet(sets.Word, TRegExMatcher::NotInSet); break;
          case 'D': AddSet(sets.Digit, TRegExMatcher::NotInSet); break;
          default: break;  // an escape of any other character compiles to nothing
        }
        i += 2;
        break;
      }
      default:
        run += c;
        ++i;
    }
  }
  Flush(run);
}

// ---- matching ----

namespace {

// The subject of a match and how its characters compare.
struct TMatchSubject {
  std::string_view text;
  int32_t length;  // the characters matched against: positions are 32-bit
  bool ignoreCase;
};

// A repeated item hands over to the next item as soon as that one matches. When the match fails
// further on, the most recent such hand-over is taken back and the repeated item gets one more
// repetition: "*.txt" must find the ".txt" of "a.b.txt", not stop at its first dot.
struct THandOver {
  bool set = false;
  size_t item = 0;  // the repeated item
  int32_t pos = 0;  // where it handed over
};

// Where a match stands: the item to match next, the 1-based position of the subject's next
// character, and the hand-over that may be taken back.
struct TMatchState {
  size_t item = 0;
  int32_t pos = 1;
  THandOver handOver;
};

// What a step leaves to do: go on with state.item, or the match is decided.
enum class TMatchStep { Continue, Matched, Failed };

bool TryLiteral(const TMatchSubject& subject, const std::string& literal, int32_t& pos) {
  const std::string_view piece = subject.text.substr(pos - 1, literal.size());
  pos += static_cast<int32_t>(literal.size());
  return sys::SameAnsi(piece, literal, subject.ignoreCase);
}

inline bool TrySet(const TMatchSubject& subject, const TCharSet& chars, bool wanted, int32_t& pos) {
  const unsigned char c = Byte(subject.text[pos - 1]);
  ++pos;
  return chars.test(c) == wanted;
}

// Tries one item at pos. A try that reads moves pos past what it read, whether it matched or not;
// past the end of the subject nothing is read and the try fails.
inline bool TryItem(const TMatchSubject& subject, const TRegExItem& item, int32_t& pos) {
  if (pos > subject.length) return false;
  switch (item.Matcher) {
    case TRegExMatcher::Literal: return TryLiteral(subject, item.Literal, pos);
    case TRegExMatcher::InSet: return TrySet(subject, item.Chars, true, pos);
    case TRegExMatcher::NotInSet: return TrySet(subject, item.Chars, false, pos);
  }
  return false;
}

bool IsLastItem(std::span<const TRegExItem> items, const TMatchState& state) {
  return state.item + 1 == items.size();
}

// The repeated item at state.item hands over to the next item when that one matches at
// state.pos; otherwise the state stays as it was.
bool HandOverToNext(const TMatchSubject& subject, std::span<const TRegExItem> items, TMatchState& state) {
  int32_t pos = state.pos;
  if (!TryItem(subject, items[state.item + 1], pos)) return false;
  state.handOver = {true, state.item, state.pos};
  state.item += 2;
  state.pos = pos;
  return true;
}

// Goes back to the latest hand-over, if any, so that its repeated item repeats once more.
TMatchStep TakeBackHandOver(TMatchState& state) {
  if (!state.handOver.set) return TMatchStep::Failed;
  state.handOver.set = false;
  state.item = state.handOver.item;
  state.pos = state.handOver.pos;
  return TMatchStep::Continue;
}

// A once or counted item that does not match here: when the item before it may have taken one
// character too many, the item is tried again a character earlier; otherwise the latest hand-over
// is taken back.
TMatchStep StepBack(std::span<const TRegExItem> items, TMatchState& state) {
  const TRegExItem* previous = state.item > 0 ? &items[state.item - 1] : nullptr;
  const bool canStepBack = previous && (previous->Mode == REGEX_OPTIONAL ||
                                        previous->Mode == REGEX_ZERO_OR_MORE || previous->Max > previous->Mode);
  if (!canStepBack || state.pos - 1 < 1) return TakeBackHandOver(state);
  --state.pos;
  return TMatchStep::Continue;
}

// Zero or more, lazily: after every repetition the next item is tried first.
TMatchStep MatchZeroOrMore(const TMatchSubject& subject, std::span<const TRegExItem> items, TMatchState& state) {
  int32_t pos = state.pos;
  if (!TryItem(subject, items[state.item], pos)) {
    ++state.item;
    return TMatchStep::Continue;
  }
  if (IsLastItem(items, state)) return TMatchStep::Matched;
  state.pos = pos;
  HandOverToNext(subject, items, state);  // else this item again
  return TMatchStep::Continue;
}

TMatchStep MatchOptional(const TMatchSubject& subject, std::span<const TRegExItem> items, TMatchState& state) {
  int32_t pos = state.pos;
  if (TryItem(subject, items[state.item], pos)) state.pos = pos;
  ++state.item;
  return TMatchStep::Continue;
}

// One or more: after the first repetition, as lazily as zero or more.
TMatchStep MatchOneOrMore(const TMatchSubject& subject, std::span<const TRegExItem> items, TMatchState& state) {
  const TRegExItem& item = items[state.item];
  int32_t pos = state.pos;
  if (!TryItem(subject, item, pos)) return TakeBackHandOver(state);
  if (IsLastItem(items, state)) return TMatchStep::Matched;
  state.pos = pos;
  while (!HandOverToNext(subject, items, state)) {
    pos = state.pos;
    if (!TryItem(subject, item, pos)) {
      ++state.item;
      break;
    }
    state.pos = pos;
  }
  return TMatchStep::Continue;
}

// Once, or Mode times and then as many more as match up to Max; the position stays where the
// first extra try that failed left it.
TMatchStep MatchCounted(const TMatchSubject& subject, std::span<const TRegExItem> items, TMatchState& state) {
  const TRegExItem& item = items[state.item];
  int32_t pos = state.pos;
  if (!TryItem(subject, item, pos)) return StepBack(items, state);
  int32_t tries = 1;
  for (; tries < item.Mode; ++tries)
    if (!TryItem(subject, item, pos)) return TakeBackHandOver(state);
  for (; tries < item.Max; ++tries)
    if (!TryItem(subject, item, pos)) break;
  state.pos = pos;
  ++state.item;
  return TMatchStep::Continue;
}

TMatchStep MatchItem(const TMatchSubject& subject, std::span<const TRegExItem> items, TMatchState& state) {
  switch (items[state.item].Mode) {
    case REGEX_ZERO_OR_MORE: return MatchZeroOrMore(subject, items, state);
    case REGEX_OPTIONAL: return MatchOptional(subject, items, state);
    case REGEX_ONE_OR_MORE: return MatchOneOrMore(subject, items, state);
    default: return MatchCounted(subject, items, state);
  }
}

}  // namespace

bool TRegExCalc::Match(const std::string& subject) { return MatchItems(items_, subject); }

bool TRegExCalc::MatchItems(const std::vector<TRegExItem>& givenItems, const std::string& givenSubject) {
  const TMatchSubject subject{givenSubject, static_cast<int32_t>(std::min<size_t>(givenSubject.size(), REGEX_ONE_OR_MORE - 1)),
                              IgnoreCase};
  if (subject.length == 0) return false;
  const std::span<const TRegExItem> items(givenItems);
  TMatchState state;
  while (state.item < items.size()) {
    const TMatchStep step = MatchItem(subject, items, state);
    if (step != TMatchStep::Continue) return step == TMatchStep::Matched;
  }
  return true;
}

bool TRegExCalc::MatchAny(const std::string& subject) {
  const int32_t count = Masks.Count();
  if (count == 0) return false;
  bool same = masks_ignore_case_ == IgnoreCase && static_cast<int32_t>(mask_texts_.size()) == count;
  for (int32_t k = 0; same && k < count; ++k) same = mask_texts_[k] == Masks[k];
  if (!same) {
    std::vector<TRegExItem> items = std::move(items_);
    std::string pattern = std::move(pattern_);
    mask_texts_.clear();
    mask_items_.clear();
    for (int32_t k = 0; k < count; ++k) {
      mask_texts_.push_back(Masks[k]);
      Compile(mask_texts_.back());
      mask_items_.push_back(std::move(items_));
    }
    masks_ignore_case_ = IgnoreCase;
    items_ = std::move(items);
    pattern_ = std::move(pattern);
  }
  for (const std::vector<TRegExItem>& items : mask_items_)
    if (MatchItems(items, subject)) return true;
  return false;
}

// ---- wildcards ----

void WildcardToRegEx(std::string& mask) {
  size_t i = 0;
  while (i < mask.size()) {
    switch (mask[i]) {
      case '*':
      case '?':
        mask.insert(i, 1, '.');
        i += 2;
        break;
      case '.':
        mask.replace(i, 1, "[.]");
        i += 3;
        break;
      case ' ': {
        size_t runStart = i;
        while (runStart > 0 && mask[runStart - 1] == ' ') --runStart;
        if (runStart > 0 && mask[runStart - 1] == ';') {
          ++i;
        } else {
          mask.replace(i, 1, "\\s");
          i += 2;
        }
        break;
      }
      default:
        ++i;
    }
  }
}

}  // namespace kw
