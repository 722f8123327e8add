/*
 * Implements the small shared helpers: byte clamping and rectangles, word splitting over a
 * delimiter set, folder normalising, and an INI reader over text held in memory. ParseIniSections
 * fills a TsIniSections, whose names_ and lines_ stay at matching indexes because Add appends to
 * both. ReadIniString and ReadIniInteger then reach a section through Find. NthWordPos and NthWord
 * both rest on FindWord, so they agree on where a word starts.
 */
#include "skin/core/sVclUtils.h"

#include "base/FileUtils.h"
#include "base/TextUtils.h"

namespace kw {

// Out-of-range values saturate: -5 gives 0 and 300 gives 255.
std::int32_t ClampToByte(std::int32_t value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

TRect MakeRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  TRect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

// Only the top-left and bottom-right corners are tested, and IsBetween is inclusive. With outer
// {0,0,10,10}, inner {2,2,10,10} counts as inside.
bool RectInRect(const TRect& outer, const TRect& inner) {
  auto inside = [&outer](std::int32_t x, std::int32_t y) {
    return IsBetween(x, outer.left, outer.right) && IsBetween(y, outer.top, outer.bottom);
  };
  return inside(inner.left, inner.top) && inside(inner.right, inner.bottom);
}

namespace {

bool IsDelimiter(char c, std::string_view delimiters) { return delimiters.find(c) != std::string_view::npos; }

// The 0-based start and the length of word n (1-based); npos when there are fewer words.
std::pair<size_t, size_t> FindWord(int n, std::string_view text, std::string_view delimiters) {
  size_t i = 0;
  // The scan position i carries over from word to word. An n below 1 skips the loop and gives
  // npos. Trace for n=2 over "ab, cd" with delimiters ", ": word 1 is {0,2} and i stops at 2; ", "
  // is skipped to 4; word 2 is {4,2}.
  for (int word = 1; n >= 1; ++word) {
    while (i < text.size() && IsDelimiter(text[i], delimiters)) ++i;
    if (i == text.size()) break;
    const size_t start = i;
    while (i < text.size() && !IsDelimiter(text[i], delimiters)) ++i;
    if (word == n) return {start, i - start};
  }
  return {std::string_view::npos, 0};
}

}  // namespace

int NthWordPos(int n, std::string_view text, std::string_view delimiters) {
  const size_t start = FindWord(n, text, delimiters).first;
  // The 0-based start is turned into a 1-based position, so start 4 gives 5 and 0 is left free to
  // mean "no such word".
  return start == std::string_view::npos ? 0 : static_cast<int>(start) + 1;
}

std::string NthWord(int n, std::string_view text, std::string_view delimiters) {
  const auto [start, length] = FindWord(n, text, delimiters);
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start, length));
}

int CountWords(std::string_view text, std::string_view delimiters) {
  int count = 0;
  bool inWord = false;
  for (char c : text) {
    const bool delimiter = IsDelimiter(c, delimiters);
    // A word is counted on each step from a delimiter, or from the start, into a non-delimiter.
    // ",,a,b," gives 2.
    if (!delimiter && !inWord) ++count;
    inWord = !delimiter;
  }
  return count;
}

std::string RemoveChar(std::string_view text, char c) {
  std::string result;
  result.reserve(text.size());
  for (char x : text)
    if (x != c) result += x;
  return result;
}

TsCacheSource MakeCacheSource(TBitmap* bmp, std::int32_t x, std::int32_t y) { return {bmp, x, y, true}; }

std::string GetAppFolder() { return IncludeTrailingBackslash(ExtractFilePath(ApplicationExeName())); }

std::string NormalizeDir(std::string_view folder) {
  // The size-1 test comes after the separator tests, so "\" stays "\" and "/" becomes "\". Only a
  // trailing "/" is converted: "C:/x/" gives "C:/x\".
  if (folder.empty()) return "\\";
  if (folder.back() == '\\') return std::string(folder);
  if (folder.back() == '/') return std::string(folder.substr(0, folder.size() - 1)) + '\\';
  if (folder.size() == 1) return std::string(folder) + ":\\";
  return std::string(folder) + '\\';
}

const TStringList* TsIniSections::Find(const std::string& section) const {
  const int index = names_.IndexOf(section);
  // names_ and lines_ share indexes, so the name's index also picks its line list.
  return index < 0 ? nullptr : lines_[index].get();
}

TStringList* TsIniSections::Add(const std::string& section) {
  // The returned list is owned here and lives until Clear.
  names_.Add(section);
  lines_.push_back(std::make_unique<TStringList>());
  return lines_.back().get();
}

void TsIniSections::Clear() {
  names_.Clear();
  lines_.clear();
}

void ParseIniSections(const TStrings& lines, TsIniSections& sections) {
  sections.Clear();
  TStringList* current = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    // Lines are not trimmed, so " [X]" is an ordinary line. "[]" starts a section with an empty
    // name, and a repeated "[X]" adds a second section.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = sections.Add(line.substr(1, line.size() - 2));
    } else if (current) {
      current->Add(line);
    }
  }
}

std::string ReadIniString(const TsIniSections& sections, const std::string& section, const std::string& name,
                          const std::string& def) {
  const TStringList* lines = sections.Find(section);
  if (!lines) return def;
  const int index = lines->IndexOfName(name);
  return index < 0 ? def : lines->ValueFromIndex(index);
}

std::int32_t ReadIniInteger(const TsIniSections& sections, const std::string& section, const std::string& name,
                            std::int32_t def) {
  // The runtime's conversion reads "0x1F" as hexadecimal too.
  std::int32_t value;
  // A missing section or key yields "", which fails the conversion, so those cases also give def.
  return TryStrToInt(ReadIniString(sections, section, name, ""), value) ? value : def;
}

}  // namespace kw
