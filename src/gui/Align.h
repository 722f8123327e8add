#pragma once
// The arithmetic of alignment and anchoring, apart from any window so it can be tested as tables.
#include <windows.h>

#include <span>

#include "base/Set.h"

namespace kw {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using enum TAlign;
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using enum TAnchorKind;
using TAnchors = TSet<TAnchorKind>;

struct TAlignItem {
  TAlign align = alNone;
  RECT bounds{};  // in: current bounds; out: aligned bounds
};

// Places the aligned items inside client: first every alTop, then alBottom, alLeft, alRight and
// alClient, each kind in the order given (creation order). Each placed item takes its strip off
// the remaining area; sizes never go below zero. Items with alNone or alCustom are left alone.
// Returns the area left over.
RECT AlignItems(RECT client, std::span<TAlignItem> items);

// Where an unaligned control goes when its parent's client size changes from `original` to
// `current`: a side it is anchored to keeps its distance to that edge; anchored to both sides it
// stretches; anchored to neither it keeps its centre's relative position.
RECT AnchorBounds(const RECT& originalBounds, SIZE originalParent, SIZE currentParent, TAnchors anchors);

}  // namespace kw
