/*
 * Loads each glyph named in the two tables into its slot at start-up, in table order, and frees
 * every slot and GlyphObject at exit.
 */
#include "skin/controls/acResourceGlyphs.h"

#include <windows.h>

#include "base/Exceptions.h"

namespace kw {

std::array<std::unique_ptr<TBitmap>, kFontTypeGlyphNames.size()> FontTypeGlyphs;
std::array<std::unique_ptr<TBitmap>, kSortGlyphNames.size()> SortGlyphs;

namespace {

template <size_t N>
void LoadGlyphs(std::array<std::unique_ptr<TBitmap>, N>& glyphs, const std::array<const char*, N>& names) {
  for (size_t i = 0; i < N; ++i) {
    glyphs[i] = std::make_unique<TBitmap>();
    try {
      glyphs[i]->LoadFromResourceName(GetModuleHandleA(nullptr), names[i]);
    } catch (const Exception&) {
      // A name the resources lack leaves an empty bitmap rather than a null slot, so every slot
      // holds a bitmap after InitResourceGlyphs.
      glyphs[i]->SetSize(0, 0);
    }
  }
}

}  // namespace

void InitResourceGlyphs() {
  LoadGlyphs(FontTypeGlyphs, kFontTypeGlyphNames);
  LoadGlyphs(SortGlyphs, kSortGlyphNames);
}

void DoneResourceGlyphs() {
  for (auto& glyph : FontTypeGlyphs) glyph.reset();
  for (auto& glyph : SortGlyphs) glyph.reset();
  GlyphObject.reset();
}

std::unique_ptr<TObject> GlyphObject;

}  // namespace kw
