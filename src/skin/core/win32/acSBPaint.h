// Painting the skinned scroll bars of a subclassed window: each bar (tracks split at the
// thumb's centre, arrows, thumb, in the states the mouse gives them), the corner between two
// bars with the size grip, and the blended look of a bar the system has disabled. Every bar is
// drawn into a bitmap over the parent's picture and copied to the window's non-client area.
#pragma once

#include <windows.h>

namespace kw {

class TacScrollBar;
class TacScrollWnd;

// The states the skin's images are painted in (their cells in that order).
inline constexpr int psNormal = 0, psHot = 1, psPressed = 2;
// DrawSkinGlyph's mode for an opaque glyph.
inline constexpr int GlyphOpaque = 1;

// Paints the bars (and the corner) into the DC, or the window DC when dc is 0; dragStart -1 is
// none. The region is not used: the bars are small and painted whole.
LRESULT PaintScrollBars(TacScrollWnd* wnd, HWND handle, HDC dc, int dragStart, LPARAM region);
// Paints one bar now (the other left as it is); dragStart is the thumb's start along the bar
// while it is dragged, -1 otherwise.
void RepaintBar(TacScrollWnd* wnd, TacScrollBar* bar, int dragStart = -1);

}  // namespace kw
