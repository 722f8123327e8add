// Small routines the whole skin library uses: rectangles and numbers, the words of skin values,
// a reader of INI text held in memory, and folders (core/win32/sVclUtils.h has the routines
// that need the window system).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/StringList.h"
#include "skin/core/sConst.h"

namespace kw {

std::int32_t ClampToByte(std::int32_t value);
// Rounded half away from zero and limited to 0..255: the pixel routines' rounding, inline
// because it runs once per channel of a picture.
inline std::uint8_t RoundToByte(double value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<std::uint8_t>(value + 0.5);
}
TRect MakeRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
inline std::string IfThenStr(bool condition, const std::string& a, const std::string& b) { return condition ? a : b; }
inline std::int32_t IfThenInt(bool condition, std::int32_t a, std::int32_t b) { return condition ? a : b; }
inline bool IsBetween(std::int32_t value, std::int32_t min, std::int32_t max) { return min <= value && value <= max; }
inline std::int32_t MaxOf(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
inline std::int32_t MinOf(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
// Both corners of inner lie in outer; outer's right and bottom edges count as inside.
bool RectInRect(const TRect& outer, const TRect& inner);
inline std::int32_t WidthOf(const TRect& r) { return r.right - r.left; }
inline std::int32_t HeightOf(const TRect& r) { return r.bottom - r.top; }

// Words are the runs of characters outside `delimiters`. NthWordPos answers the 1-based
// position of word n, 0 when there are fewer words.
int NthWordPos(int n, std::string_view text, std::string_view delimiters);
std::string NthWord(int n, std::string_view text, std::string_view delimiters);
int CountWords(std::string_view text, std::string_view delimiters);
std::string RemoveChar(std::string_view text, char c);

TsCacheSource MakeCacheSource(TBitmap* bmp, std::int32_t x, std::int32_t y);

// The folder of the program's executable, ending in "\".
std::string GetAppFolder();
// A folder ending in "\": a trailing "/" becomes "\", a lone drive letter X becomes "X:\".
// An empty text becomes "\".
std::string NormalizeDir(std::string_view folder);

// INI text held in memory: the sections in text order, each with its lines ("NAME=value").
// Section names are found ignoring case, as the string list finds them.
class TsIniSections {
 public:
  int Count() const { return names_.Count(); }
  const std::string Name(int index) const { return names_[index]; }
  // The section's lines; nullptr when there is no such section.
  const TStringList* Find(const std::string& section) const;
  TStringList* Add(const std::string& section);
  void Clear();

 private:
  TStringList names_;
  std::vector<std::unique_ptr<TStringList>> lines_;
};

// Splits INI lines into sections: empty lines and lines starting with ";" are skipped, a
// "[NAME]" line starts a section, and lines before the first section are dropped.
void ParseIniSections(const TStrings& lines, TsIniSections& sections);
// The text after "NAME=" in the section; the default when the section or the name is missing.
std::string ReadIniString(const TsIniSections& sections, const std::string& section, const std::string& name,
                          const std::string& def);
// The value read as an integer ("0x1F" as hexadecimal); the default when it is not a number.
std::int32_t ReadIniInteger(const TsIniSections& sections, const std::string& section, const std::string& name,
                            std::int32_t def);

}  // namespace kw
