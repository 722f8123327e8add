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

// PostScript, TrueType, raster and unknown fonts.
extern std::array<std::unique_ptr<TBitmap>, kFontTypeGlyphNames.size()> FontTypeGlyphs;
// Forward, reverse, down to the end, equal and clear.
extern std::array<std::unique_ptr<TBitmap>, kSortGlyphNames.size()> SortGlyphs;

void InitResourceGlyphs();
void DoneResourceGlyphs();

// The third glyph unit's one object: empty from start-up, freed at exit with the glyphs. Nothing
// in the program puts anything in it or reads it.
extern std::unique_ptr<TObject> GlyphObject;

}  // namespace kw
