#include "skin/controls/acResourceGlyphs.h"

#include <windows.h>

#include "base/Exceptions.h"

namespace kw {

namespace {

// Constant-initialised, like the shell unit: nothing is loaded before start-up.
constinit TacResourceGlyphs TheResourceGlyphs;

template <size_t N>
void LoadGlyphs(std::array<std::unique_ptr<TBitmap>, N>& glyphs, const std::array<const char*, N>& names) {
  for (size_t i = 0; i < N; ++i) {
    glyphs[i] = std::make_unique<TBitmap>();
    try {
      glyphs[i]->LoadFromResourceName(GetModuleHandleA(nullptr), names[i]);
    } catch (const Exception&) {
      glyphs[i]->SetSize(0, 0);
    }
  }
}

}  // namespace

TacResourceGlyphs& ResourceGlyphs() { return TheResourceGlyphs; }

void TacResourceGlyphs::Load() {
  LoadGlyphs(font_type_glyphs_, kFontTypeGlyphNames);
  LoadGlyphs(sort_glyphs_, kSortGlyphNames);
}

void TacResourceGlyphs::Free() {
  for (auto& glyph : font_type_glyphs_) glyph.reset();
  for (auto& glyph : sort_glyphs_) glyph.reset();
  glyph_object_.reset();
}

void InitResourceGlyphs() { ResourceGlyphs().Load(); }

void DoneResourceGlyphs() { ResourceGlyphs().Free(); }

}  // namespace kw
