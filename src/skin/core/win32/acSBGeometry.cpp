/*
 * Scroll bar geometry: a bar reads its range, page and position from its window and measures its
 * arrows and thickness, where negative settings are multiples of a default. ThumbOf places the
 * thumb from those values, PortionAt uses it to classify a point along the bar, and DragPosition
 * maps a dragged thumb start back to a position. The mouse handling builds on all three.
 */
#include "skin/core/win32/acSBGeometry.h"

#include <algorithm>

#include "skin/core/win32/acSBUtils.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

DWORD SystemMajorVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // When the call fails the version is 0, which selects the 9x minimum thumb.
  return GetVersionExA(&info) ? info.dwMajorVersion : 0;
}

}  // namespace

int DefaultMinThumbSize(bool ntFamily, unsigned majorVersion) {
  // For example, an NT system of major version 6 gives 6 pixels, and a 9x system gives 8.
  return ntFamily && majorVersion >= 5 ? MinThumbSizeNT : MinThumbSize9x;
}

TacScrollBar::TacScrollBar(TacScrollWnd* owner, int kind) : Kind(static_cast<std::uint16_t>(kind)), Owner(owner) {
  ScrollInfo.cbSize = sizeof(SCROLLINFO);
  ScrollInfo.fMask = SIF_ALL;
  // The minimum is set before ReadInfo, so the bar's first values are read with the system's thumb
  // limit in place.
  MinThumbSize = DefaultMinThumbSize(IsNTFamily(), SystemMajorVersion());
  ReadInfo();
}

void TacScrollBar::ReadInfo() {
  ScrollInfo.cbSize = sizeof(SCROLLINFO);
  // cbSize and fMask are set again so every field is read; without a window handle the previous
  // values stay.
  ScrollInfo.fMask = SIF_ALL;
  if (Owner && Owner->Handle) GetScrollInfo(Owner->Handle, Kind, &ScrollInfo);
}

namespace {

// The skin's arrow length: its low arrow's cell along the bar, never under the default; 0 when
// the skin has no such arrow.
int SkinArrowLength(const TacScrollBar* bar) {
  TsSkinManager* manager = bar->Owner ? bar->Owner->Manager() : nullptr;
  if (!manager) return 0;
  const bool horizontal = Horizontal(bar);
  const TsCachedIndexes& c = manager->CachedIndexes;
  const int section = horizontal ? c.ScrollBtnLeft : c.ScrollBtnTop;
  const int mask = horizontal ? c.ScrollBtnLeftMask : c.ScrollBtnTopMask;
  if (!manager->IsValidSkinIndex(section) || !manager->IsValidMaskIndex(mask)) return 0;
  const TsMaskData& m = manager->Masks[mask];
  // An image with a bitmap of its own is measured on that bitmap.
  const int width = m.Bmp ? m.Bmp->Width() : m.R.right - m.R.left;
  const int height = m.Bmp ? m.Bmp->Height() : m.R.bottom - m.R.top;
  const int cell = horizontal ? width / std::max<int>(1, m.ImageCount) : height / std::max<int>(1, 1 + m.MaskType);
  return std::max(DefArrowLength, cell);
}

}  // namespace

int GetScrollMetric(const TacScrollBar* bar, bool thickness, bool useSkin) {
  if (!bar) return 0;
  if (thickness) {
    if (bar->Thickness >= 0) return bar->Thickness;
    // For example, Thickness -1 gives one SM_CXVSCROLL for a vertical bar.
    return -bar->Thickness * GetSystemMetrics(Horizontal(bar) ? SM_CYHSCROLL : SM_CXVSCROLL);
  }
  if (bar->ArrowLength >= 0) return bar->ArrowLength;
  if (useSkin)
    if (const int skinArrow = SkinArrowLength(bar)) return -bar->ArrowLength * skinArrow;
  return -bar->ArrowLength * DefArrowLength;
}

TacThumb ThumbOf(const TacScrollBar* bar, int length) {
  const SCROLLINFO& si = bar->ScrollInfo;
  const int arrow = GetScrollMetric(bar, false, false);
  const int range = si.nMax - si.nMin + 1;
  const int work = length - 2 * arrow;
  TacThumb thumb;
  // An empty page or range draws a thumb one arrow long.
  if (si.nPage == 0 || range <= 0) thumb.Length = arrow;
  else thumb.Length = std::max(MulDiv(static_cast<int>(si.nPage), work, range), bar->MinThumbSize);
  int offset = 0;
  if (range > 0) {
    // For example, a length of 232 with 16-pixel arrows leaves work = 200; range 100 and page 10
    // give a 20-pixel thumb; pos 45 gives MulDiv(45, 180, 90) = 90, so Start = 106. When page
    // equals range the divisor is 0, MulDiv gives -1, and the clamp puts the thumb at the track
    // start.
    offset = MulDiv(si.nPos - si.nMin, work - thumb.Length, range - std::max<int>(static_cast<int>(si.nPage), 1));
    offset = std::max(0, std::min(offset, work - thumb.Length));
  }
  thumb.Start = arrow + offset;
  return thumb;
}

int PortionAt(const TacScrollBar* bar, int start, int end, int p) {
  const int arrow = GetScrollMetric(bar, false, true);
  const int length = end - start;
  if (p < start || p >= end) return spNone;
  // A bar no longer than two arrows is two half-length arrows and nothing else.
  if (length <= 2 * arrow) return p < start + length / 2 ? spArrowLow : spArrowHigh;
  if (p >= start && p < start + arrow) return spArrowLow;
  if (p >= end - arrow && p < end) return spArrowHigh;
  const TacThumb thumb = ThumbOf(bar, length);
  // A thumb that fills the track leaves no thumb and no page portions to hit.
  if (thumb.Length >= length - 2 * arrow) return spNone;
  const int thumbStart = start + thumb.Start;
  if (p >= thumbStart && p < thumbStart + thumb.Length) return spThumb;
  if (p >= start + arrow && p < thumbStart) return spPageLow;
  if (p < thumbStart + thumb.Length) return spNone;
  if (p < end - arrow) return spPageHigh;
  return spNone;
}

int PortionAtPoint(const TacScrollBar* bar, const RECT& barRect, POINT p) {
  const int start = AlongStart(bar, barRect);
  return PortionAt(bar, start, start + AlongLength(bar, barRect), AlongOf(bar, p));
}

int DragPosition(const SCROLLINFO& info, int thumbStart, int trackStart, int trackLength, int thumbLength, int keep) {
  const int page = static_cast<int>(info.nPage);
  int pos;
  if (info.nMax - info.nMin >= 1) {
    const int divisor = trackLength - thumbLength;
    if (divisor == 0) return keep;  // a thumb filling the track has nowhere to go
    // This is the inverse of ThumbOf: with range 0..99, page 10, a 200-pixel track, a 20-pixel
    // thumb and a thumb 90 pixels in, the position is MulDiv(90, 90, 180) = 45.
    pos = info.nMin + MulDiv(thumbStart - trackStart, info.nMax - info.nMin - page + 1, divisor);
  } else {
    // With a range of at most one step, each pixel moved is one position.
    pos = info.nMin + thumbStart - trackStart;
  }
  // The highest position keeps a full page in view: 99 − 10 + 1 = 90 for the example above.
  const int highest = std::max(info.nMin, info.nMax - std::max(page, 1) + 1);
  return std::clamp(pos, info.nMin, highest);
}

}  // namespace kw
