// Types, enumerations and start-up globals the skin units share.
// This header and the pure skin units build natively too (tests under sanitizers), so the
// rectangle and point types are the platform's on Windows and a look-alike elsewhere.
// No window-system header beyond those two types: core/win32 holds what needs more.
#pragma once

#include <cstdint>
#include <vector>

#if defined(_WIN32)
#include <windef.h>  // RECT and POINT only: the window-system halves pass them to the API as they are
#endif

#include "base/Color.h"
#include "base/Delegate.h"
#include "base/Set.h"

namespace kw {

class TObject;
class TBitmap;
class TCanvas;

#if defined(_WIN32)
using TRect = RECT;
using TPoint = POINT;
#else
struct TRect {
  std::int32_t left, top, right, bottom;
};
struct TPoint {
  std::int32_t x, y;
};
#endif

// Where a bound label sits beside its control.
enum class TsCaptionLayout { sclLeft, sclTopLeft, sclTopCenter, sclTopRight };
using enum TsCaptionLayout;

// What a skin image is for: a nine-part border, a texture, or a glyph.
enum class TacImgType : std::uint8_t { itisaBorder, itisaTexture, itisaGlyph };
using enum TacImgType;

// A section's bevel; the skin's "BEVEL" values 0 to 4 in this order.
enum class TsControlBevel : std::uint8_t { cbNone, cbRaisedSoft, cbLoweredSoft, cbRaisedHard, cbLoweredHard };
using enum TsControlBevel;

enum class TacAnimatEvent { aeMouseEnter, aeMouseLeave, aeMouseDown, aeMouseUp, aeGlobalDef };
using enum TacAnimatEvent;
using TacAnimatEvents = TSet<TacAnimatEvent>;

enum class TacBtnEvent { beMouseEnter, beMouseLeave, beMouseDown, beMouseUp };
using enum TacBtnEvent;

// How a disabled control looks: blended toward its parent, greyed, or both.
enum class TsDisabledKindItem { dkBlended, dkGrayed };
using enum TsDisabledKindItem;
using TsDisabledKind = TSet<TsDisabledKindItem>;

enum class TsDisabledGlyphKindItem { dgBlended, dgGrayed };
using enum TsDisabledGlyphKindItem;
using TsDisabledGlyphKind = TSet<TsDisabledGlyphKindItem>;

using TPaintEvent = TDelegate<void(TObject* Sender, TCanvas* Canvas)>;
using TBmpPaintEvent = TDelegate<void(TObject* Sender, TBitmap* Bmp)>;

// A list of rectangles (areas a painter leaves out, for example).
using TAOR = std::vector<TRect>;

// A parent's picture and the child's offset in it: what a child paints over. Not owned.
struct TsCacheSource {
  TBitmap* Bmp = nullptr;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool Ready = false;
};

// The one value for "no colour": the see-through key of skin images, and the colour a
// painter, an option or a reply gives when it has none of its own.
inline constexpr TColor clNoColor = 0xFF00FF;

// The key colour the region builder cuts out.
inline constexpr TColor TransparentColor = clNoColor;
// What painters get when there is no parent picture.
extern const TsCacheSource EmptyCacheSource;
// The width of a horizontal scroll bar's arrow: the system's on Windows, natively a fixed 16.
int HScrollArrowWidth();

}  // namespace kw
