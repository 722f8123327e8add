// Glyph bitmaps loaded from the program's resources at start-up and freed at exit: the marks of
// the kinds of font and of the sort orders, for lists of fonts and sorted columns. A glyph the
// resources lack stays empty: a missing picture never keeps the program from starting.
#pragma once

#include <array>
#include <memory>

#include "base/Object.h"
#include "gui/Bitmap.h"

namespace kw {

// The resource names, in the order of the glyphs below.
inline constexpr std::array<const char*, 4> kFontTypeGlyphNames{"PS", "TTF", "RASTER", "UNKNOWN"};
inline constexpr std::array<const char*, 5> kSortGlyphNames{"SF", "SR", "SD", "SE", "SC"};

// The glyphs from start-up to exit.
class TacResourceGlyphs {
 public:
  using TFontTypeGlyphs = std::array<std::unique_ptr<TBitmap>, kFontTypeGlyphNames.size()>;
  using TSortGlyphs = std::array<std::unique_ptr<TBitmap>, kSortGlyphNames.size()>;

  constexpr TacResourceGlyphs() = default;
  TacResourceGlyphs(const TacResourceGlyphs&) = delete;
  TacResourceGlyphs& operator=(const TacResourceGlyphs&) = delete;

  void Load();
  // Frees the glyphs and the object.
  void Free();
  // PostScript, TrueType, raster and unknown fonts.
  const TFontTypeGlyphs& FontTypeGlyphs() const { return font_type_glyphs_; }
  // Forward, reverse, down to the end, equal and clear.
  const TSortGlyphs& SortGlyphs() const { return sort_glyphs_; }
  // The third glyph unit's one object: empty from start-up, freed at exit with the glyphs.
  // Nothing in the program puts anything in it or reads it.
  std::unique_ptr<TObject>& GlyphObject() { return glyph_object_; }

 private:
  TFontTypeGlyphs font_type_glyphs_;
  TSortGlyphs sort_glyphs_;
  std::unique_ptr<TObject> glyph_object_;
};

// The program's one set of resource glyphs.
TacResourceGlyphs& ResourceGlyphs();

// The units' start-up and exit steps.
void InitResourceGlyphs();
void DoneResourceGlyphs();

}  // namespace kw
