// One skinned scroll bar and its geometry: the bar's data as read back from its window, the
// arrow and thickness metrics, where the thumb lies, which portion a point is over, and the
// position a thumb drag gives. Plain arithmetic along the bar, apart from painting and the mouse.
#pragma once

#include <windows.h>

#include <cstdint>

#include "skin/core/sVclUtils.h"

namespace kw {

class TacScrollWnd;

// The length of one arrow button when neither the bar nor the skin says otherwise.
inline constexpr int DefArrowLength = 16;

// Portions of a bar; the codes are the scroll codes sent for them.
inline constexpr int spNone = -1, spArrowLow = 0, spArrowHigh = 1, spPageLow = 2, spPageHigh = 3, spThumb = 5;

// TacScrollBar::Flags while the window's style asks for the bar (WS_HSCROLL / WS_VSCROLL).
inline constexpr std::uint16_t sbfStyleBar = 8;
// The shortest thumb drawn: the NT family's system bars keep 6 pixels from version 5 on, the
// others 8.
inline constexpr int MinThumbSizeNT = 6, MinThumbSize9x = 8;
int DefaultMinThumbSize(bool ntFamily, unsigned majorVersion);

// One scroll bar of a subclassed window.
class TacScrollBar {
 public:
  TacScrollBar(TacScrollWnd* owner, int kind);

  std::uint16_t Flags = 0;  // sbfStyleBar: the window style asks for this bar
  bool Visible = false;     // shown now (decided by the non-client calculation)
  SCROLLINFO ScrollInfo{};
  // Negative values are multiples of the default: -n × 16 for the arrow, -n × the system
  // metric for the thickness.
  std::int32_t ArrowLength = -1;
  std::int32_t Thickness = -1;
  std::uint16_t Kind;  // SB_HORZ or SB_VERT
  std::int32_t MinThumbSize;
  TacScrollWnd* Owner;

  // Reads the bar's range, page and position back from the window.
  void ReadInfo();
};

// Where the thumb of a bar lies, along the bar.
struct TacThumb {
  int Start = 0;
  int Length = 0;
};

// Thickness across the bar; with !thickness the arrow length, from the skin when useSkin.
int GetScrollMetric(const TacScrollBar* bar, bool thickness, bool useSkin);
// The thumb of a bar of `length` pixels along it.
TacThumb ThumbOf(const TacScrollBar* bar, int length);
// The portion at `p` along a bar spanning [start, end); spNone outside every portion.
int PortionAt(const TacScrollBar* bar, int start, int end, int p);
// The portion at the screen point `p` of a bar whose screen rectangle is `barRect`.
int PortionAtPoint(const TacScrollBar* bar, const RECT& barRect, POINT p);
// The position a thumb drag gives for a thumb start inside a track.
int DragPosition(const SCROLLINFO& info, int thumbStart, int trackStart, int trackLength, int thumbLength, int keep);

// Along a bar: whether it lies horizontally, a rectangle's length and start, a point's coordinate.
inline bool Horizontal(const TacScrollBar* bar) { return bar->Kind == SB_HORZ; }
inline int AlongLength(const TacScrollBar* bar, const RECT& r) { return Horizontal(bar) ? WidthOf(r) : HeightOf(r); }
inline int AlongStart(const TacScrollBar* bar, const RECT& r) { return Horizontal(bar) ? r.left : r.top; }
inline int AlongOf(const TacScrollBar* bar, POINT p) { return Horizontal(bar) ? p.x : p.y; }
// A point packed in a message's LParam, each word signed (screen points left of or above the
// primary monitor are negative).
inline POINT LParamPoint(LPARAM lparam) {
  return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}
inline bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace kw
