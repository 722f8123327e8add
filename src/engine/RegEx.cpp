#include "engine/RegEx.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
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
//
// A match is a search over points, "item i is matched from position p". From each point the
// item's repetitions lead to the points where the next item may begin, each character serving
// one item; the subject matches when some way reaches past the last item. Every point is searched
// once at most, so a way that failed is never walked again: whatever the pattern, the search
// visits at most items x positions x 2 points, so a mask like "*0*0*0*0*0*0*0*0*" over a long
// name costs in the order of its items times the name's length.

namespace {

// The subject of a match and how its characters compare.
struct TMatchSubject {
  std::string_view text;
  int32_t length;  // the characters matched against: positions are 32-bit
  bool ignoreCase;
};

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

// How often an item may match in a row: at least Min times, at most Max, or without bound.
struct TRepetitions {
  int32_t Min;
  int32_t Max;
  bool Bounded() const { return Max != REGEX_ONE_OR_MORE; }
};

TRepetitions RepetitionsOf(const TRegExItem& item) {
  switch (item.Mode) {
    case REGEX_ZERO_OR_MORE: return {0, REGEX_ONE_OR_MORE};
    case REGEX_OPTIONAL: return {0, 1};
    case REGEX_ONE_OR_MORE: return {1, REGEX_ONE_OR_MORE};
    default: return {item.Mode, std::max(item.Mode, item.Max)};  // once, or counted
  }
}

// Makes `count` repetitions of the item from pos; false when one of them does not match. Every
// repetition reads at least one character, so a count past the subject's end fails there.
bool Repeat(const TMatchSubject& subject, const TRegExItem& item, int32_t count, int32_t& pos) {
  for (int32_t k = 0; k < count; ++k)
    if (!TryItem(subject, item, pos)) return false;
  return true;
}

// A point of the search: item `item` is matched from the 1-based position `pos`. A repeating
// point is one of an item without upper bound that has made the repetitions it needs and may
// make more.
struct TMatchPoint {
  uint32_t item;
  int32_t pos;
  bool repeating;
};

// Where a match stands: the point being searched, the points kept to search should it fail (the
// latest first), and every point ever reached, which is not searched again. A file name's match
// keeps all of it in the state itself; only a long subject or pattern takes heap memory.
class TMatchState {
 public:
  TMatchState(size_t itemCount, int32_t length) : positions_(static_cast<size_t>(length) + 2) {
    // Every point must have an index; in a 32-bit program only an absurd pattern and subject
    // together could have more points than that, and they get what a failed allocation gets.
    const uint64_t points = (uint64_t{itemCount} + 1) * positions_ * 2;
    if (points > std::numeric_limits<size_t>::max()) throw std::bad_alloc();
    const size_t words = static_cast<size_t>((points + 63) / 64);
    if (words <= inline_reached_.size()) {
      reached_ = inline_reached_.data();
      std::fill_n(reached_, words, 0);
    } else {
      more_reached_.assign(words, 0);
      reached_ = more_reached_.data();
    }
    Reach(point);
  }
  // It points into itself.
  TMatchState(const TMatchState&) = delete;
  TMatchState& operator=(const TMatchState&) = delete;

  TMatchPoint point{0, 1, false};

  // Goes on from `at`; false when it was reached before.
  bool GoTo(TMatchPoint at) {
    if (!Reach(at)) return false;
    point = at;
    return true;
  }

  // Keeps a point to search should the way taken now fail.
  void Keep(TMatchPoint at) {
    if (!Reach(at)) return;
    if (inline_kept_count_ < inline_kept_.size())
      inline_kept_[inline_kept_count_++] = at;
    else
      more_kept_.push_back(at);
  }

  // Goes on from the latest point kept; false when none is left.
  bool TakeKept() {
    if (!more_kept_.empty()) {
      point = more_kept_.back();
      more_kept_.pop_back();
      return true;
    }
    if (inline_kept_count_ == 0) return false;
    point = inline_kept_[--inline_kept_count_];
    return true;
  }

  // Marks a point reached; false when it was reached before.
  bool Reach(TMatchPoint at) {
    const size_t index = (at.item * positions_ + static_cast<size_t>(at.pos)) * 2 + at.repeating;
    const uint64_t bit = uint64_t{1} << (index % 64);
    uint64_t& word = reached_[index / 64];
    if (word & bit) return false;
    word |= bit;
    return true;
  }

 private:
  size_t positions_;
  uint64_t* reached_ = nullptr;
  std::array<uint64_t, 64> inline_reached_;
  std::vector<uint64_t> more_reached_;
  std::array<TMatchPoint, 32> inline_kept_;
  size_t inline_kept_count_ = 0;
  std::vector<TMatchPoint> more_kept_;  // the latest kept points once the state's own are taken
};

// An item begins: first the repetitions it needs. An item without upper bound goes on as a
// repeating point; a bounded one goes on to the next item after as many further repetitions as
// it may make, and keeps the points after fewer (counted and optional items are greedy).
bool BeginItem(const TMatchSubject& subject, std::span<const TRegExItem> items, TMatchState& state) {
  const TMatchPoint at = state.point;
  const TRegExItem& item = items[at.item];
  const TRepetitions repetitions = RepetitionsOf(item);
  int32_t pos = at.pos;
  if (!Repeat(subject, item, repetitions.Min, pos)) return false;
  if (!repetitions.Bounded()) return state.GoTo({at.item, pos, true});
  int32_t last = pos;
  for (int32_t made = repetitions.Min; made < repetitions.Max && TryItem(subject, item, pos); ++made) {
    state.Keep({at.item + 1u, last, false});
    last = pos;
  }
  return state.GoTo({at.item + 1u, last, false});
}

// A repeating item lazily hands over to the next item at the first position where that one can
// begin, and keeps one more repetition from there as the way to search should the rest fail.
// Positions where the next item cannot begin it passes by repeating, each reached once.
bool RepeatItem(const TMatchSubject& subject, std::span<const TRegExItem> items, TMatchState& state) {
  const TMatchPoint at = state.point;
  const TRegExItem& item = items[at.item];
  const uint32_t next = at.item + 1;
  // Past the last item, or before one that may match zero times, the next item begins anywhere.
  const bool nextBeginsAnywhere = next == items.size() || RepetitionsOf(items[next]).Min == 0;
  for (int32_t pos = at.pos;;) {
    int32_t after = pos;
    const bool repeats = TryItem(subject, item, after);
    int32_t nextPos = pos;
    if (nextBeginsAnywhere || TryItem(subject, items[next], nextPos)) {
      if (repeats) state.Keep({at.item, after, true});
      return state.GoTo({next, pos, false});
    }
    if (!repeats || !state.Reach({at.item, after, true})) return false;
    pos = after;
  }
}

}  // namespace

bool TRegExCalc::Match(const std::string& subject) { return MatchItems(items_, subject); }

bool TRegExCalc::MatchItems(const std::vector<TRegExItem>& givenItems, const std::string& givenSubject) {
  const TMatchSubject subject{givenSubject, static_cast<int32_t>(std::min<size_t>(givenSubject.size(), REGEX_ONE_OR_MORE - 1)),
                              IgnoreCase};
  if (subject.length == 0) return false;
  const std::span<const TRegExItem> items(givenItems);
  TMatchState state(items.size(), subject.length);
  for (;;) {
    if (state.point.item == items.size()) return true;  // what follows the last item is not looked at
    const bool wentOn = state.point.repeating ? RepeatItem(subject, items, state) : BeginItem(subject, items, state);
    if (!wentOn && !state.TakeKept()) return false;
  }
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
