/*
 * Lays out aligned children and repositions anchored ones as pure rectangle arithmetic. AlignItems
 * carves strips off a shrinking client rectangle, one kind at a time. AnchorBounds runs one axis
 * rule, AnchorAxis, for x and then for y.
 */
#include "gui/Align.h"

#include <algorithm>

namespace kw {

RECT AlignItems(RECT client, std::span<TAlignItem> items) {
  // Example: in client {0,0,100,80}, an alTop item 20 high and an alClient item get {0,0,100,20}
  // and {0,20,100,80}.
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TAlignItem& item : items) {
      if (item.align != kind) continue;
      const int w = std::max<LONG>(0, item.bounds.right - item.bounds.left);
      const int h = std::max<LONG>(0, item.bounds.bottom - item.bounds.top);
      RECT& r = item.bounds;
      switch (kind) {
        case alTop:
          r = {client.left, client.top, client.right, client.top + h};
          client.top = r.bottom;
          break;
        case alBottom:
          r = {client.left, client.bottom - h, client.right, client.bottom};
          client.bottom = r.top;
          break;
        case alLeft:
          r = {client.left, client.top, client.left + w, client.bottom};
          client.left = r.right;
          break;
        case alRight:
          r = {client.right - w, client.top, client.right, client.bottom};
          client.right = r.left;
          break;
        default:
          r = client;
          break;
      }
      // Strips can overrun the client: alLeft 70 then 50 in a width of 100 puts client.left at
      // 120. These clamps give later items zero size; the returned client is not clamped.
      r.right = std::max(r.right, r.left);
      r.bottom = std::max(r.bottom, r.top);
    }
  }
  return client;
}

namespace {

// One axis: start and size of the control, parent extent before and now.
void AnchorAxis(LONG& start, LONG& end, int originalExtent, int currentExtent, bool nearSide, bool farSide) {
  const int size = end - start;
  const int delta = currentExtent - originalExtent;
  // Both sides: the size follows the parent's change and stops at zero, so size 80 with a parent
  // 100 narrower gives 0, not -20.
  if (nearSide && farSide) {
    end = start + std::max(0, size + delta);
  } else if (farSide) {
    start += delta;
    end = start + size;
  } else if (!nearSide && originalExtent > 0) {
    const int centre = start + size / 2;
    // Neither side: the centre scales. Start 40, size 20 and a parent going from 200 to 300 move
    // the centre from 50 to 75, so start becomes 65. A zero original extent leaves the bounds
    // alone.
    start = MulDiv(centre, currentExtent, originalExtent) - size / 2;
    end = start + size;
  }
}

}  // namespace

RECT AnchorBounds(const RECT& originalBounds, SIZE originalParent, SIZE currentParent, TAnchors anchors) {
  RECT r = originalBounds;
  AnchorAxis(r.left, r.right, originalParent.cx, currentParent.cx, anchors.Contains(akLeft), anchors.Contains(akRight));
  AnchorAxis(r.top, r.bottom, originalParent.cy, currentParent.cy, anchors.Contains(akTop), anchors.Contains(akBottom));
  return r;
}

}  // namespace kw
