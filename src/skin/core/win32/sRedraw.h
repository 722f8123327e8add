// The RedrawWindow flag sets the skin asks for, one name each.
#pragma once

#include <windows.h>

namespace kw {

// The client area, painted now.
inline constexpr UINT RedrawNow = RDW_INVALIDATE | RDW_UPDATENOW;
// The window and its frame, painted when the queue comes to it.
inline constexpr UINT RedrawFrame = RDW_INVALIDATE | RDW_FRAME;
// The window, its frame and its children, painted when the queue comes to them.
inline constexpr UINT RedrawAll = RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN;
// As RedrawAll, erased first.
inline constexpr UINT RedrawAllErased = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
// The window and its children without the frame, painted now.
inline constexpr UINT RedrawChildrenNow = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW;
// The window and its frame, erased, painted now (no children).
inline constexpr UINT RedrawWhole = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME;
// The window, its frame and its children, not erased, painted now.
inline constexpr UINT RedrawAllNoErase = RDW_INVALIDATE | RDW_NOERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;
// The window and its frame, not erased, painted now.
inline constexpr UINT RedrawFrameNoErase = RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW | RDW_FRAME;
// The window, its frame and its children, erased, painted now.
inline constexpr UINT RedrawFull = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;
// A skin change shown at once over a whole form: the skin paints every pixel, so nothing is
// erased first.
inline constexpr UINT RedrawSkinChange = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_NOERASE;
// The window and its children marked for their next paint, neither erased nor painted now.
inline constexpr UINT RedrawChildrenLater = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_NOERASE | RDW_NOINTERNALPAINT;

}  // namespace kw
