// The arithmetic of alignment and anchors, and colour conversion, as tables.
#include <gtest/gtest.h>

#include <vector>

#include "gui/Align.h"
#include "base/Color.h"

namespace {

using kw::TAlign;

// Field-by-field equality for RECT, so expected and actual bounds can be compared inside
// EXPECT_TRUE.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One table row. Items go in with their align and current bounds. expected holds each item's
// bounds afterwards, by index. left_over is the rectangle AlignItems returns.
struct AlignCase {
  const char* name;
  std::vector<kw::TAlignItem> items;  // in: align and current bounds
  std::vector<RECT> expected;
  RECT left_over;
};

TEST(AlignItems, PlacesEachKindInCreationOrder) {
  const RECT client{0, 0, 200, 100};
  // Traced on the 200 x 100 client: an alTop of height 20 takes 0..20 and an alBottom of height 30
  // takes 70..100, leaving 20..70. Widths are replaced by the client's. Items of one kind stack in
  // creation order, not by their current position. A squeezed-out client gets top 80 and bottom
  // 80, while the returned rectangle comes back inverted.
  const std::vector<AlignCase> cases = {
      {"top then bottom keep their heights",
       {{kw::alTop, {5, 5, 50, 25}}, {kw::alBottom, {0, 0, 10, 30}}},
       {{0, 0, 200, 20}, {0, 70, 200, 100}},
       {0, 20, 200, 70}},
      {"two tops stack in creation order",
       {{kw::alTop, {0, 50, 10, 60}}, {kw::alTop, {0, 0, 10, 15}}},
       {{0, 0, 200, 10}, {0, 10, 200, 25}},
       {0, 25, 200, 100}},
      {"left and right share what top left",
       {{kw::alRight, {0, 0, 30, 1}}, {kw::alTop, {0, 0, 1, 10}}, {kw::alLeft, {0, 0, 40, 1}}},
       {{170, 10, 200, 100}, {0, 0, 200, 10}, {0, 10, 40, 100}},
       {40, 10, 170, 100}},
      {"client takes the rest, whatever its size",
       {{kw::alClient, {1, 2, 3, 4}}, {kw::alLeft, {0, 0, 50, 0}}},
       {{50, 0, 200, 100}, {0, 0, 50, 100}},
       {50, 0, 200, 100}},
      {"unaligned items stay where they are",
       {{kw::alNone, {7, 8, 9, 10}}, {kw::alTop, {0, 0, 0, 30}}},
       {{7, 8, 9, 10}, {0, 0, 200, 30}},
       {0, 30, 200, 100}},
      {"a client squeezed out gets no height, never a negative one",
       {{kw::alTop, {0, 0, 0, 80}}, {kw::alBottom, {0, 0, 0, 50}}, {kw::alClient, {}}},
       {{0, 0, 200, 80}, {0, 50, 200, 100}, {0, 80, 200, 80}},
       {0, 80, 200, 50}},
  };
  for (const AlignCase& c : cases) {
    // A copy is taken because AlignItems rewrites the items' bounds in place.
    std::vector<kw::TAlignItem> items = c.items;
    const RECT rest = kw::AlignItems(client, items);
    for (size_t i = 0; i < items.size(); ++i) EXPECT_TRUE(items[i].bounds == c.expected[i]) << c.name << " item " << i;
    EXPECT_TRUE(rest == c.left_over) << c.name;
  }
}

TEST(AnchorBounds, FollowsTheAnchoredEdges) {
  using enum kw::TAnchorKind;
  // Anchored right, the 260-pixel gap to the right edge is kept, so 600 - 260 = 340. With no
  // anchors, the centre at 120 of 400 moves to 180 of 600, giving 160..200.
  const RECT original{100, 50, 140, 70};  // 40 x 20 in a 400 x 200 parent
  const SIZE was{400, 200}, now{600, 300};
  struct Case {
    const char* name;
    kw::TAnchors anchors;
    RECT expected;
  } cases[] = {
      {"left top stays", {akLeft, akTop}, {100, 50, 140, 70}},
      {"right keeps its distance to the right edge", {akTop, akRight}, {300, 50, 340, 70}},
      {"left and right stretch", {akLeft, akRight, akTop}, {100, 50, 340, 70}},
      {"bottom keeps its distance to the bottom", {akLeft, akBottom}, {100, 150, 140, 170}},
      {"no anchors keep the centre's relative place", {}, {160, 80, 200, 100}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(kw::AnchorBounds(original, was, now, c.anchors) == c.expected) << c.name;
}

TEST(ColorToRGB, ResolvesSystemColoursAndKeepsTheRest) {
  struct Case {
    kw::TColor color;
    std::uint32_t expected;
  } cases[] = {
      {kw::clFuchsia, 0xFF00FF},
      {kw::clNavy, 0x800000},
      {kw::clNone, 0x1FFFFFFF},
      {kw::clBtnFace, GetSysColor(COLOR_BTNFACE)},
      {kw::clWindowText, GetSysColor(COLOR_WINDOWTEXT)},
      {kw::clHighlight, GetSysColor(COLOR_HIGHLIGHT)},
  };
  // Plain colours and clNone come back unchanged. A system colour carries its index in the low
  // bits (0x8000000F for COLOR_BTNFACE, 15) and is resolved through GetSysColor.
  for (const Case& c : cases) EXPECT_EQ(kw::ColorToRGB(c.color), c.expected) << std::hex << c.color;
  EXPECT_EQ(static_cast<std::uint32_t>(kw::clBtnFace), 0x8000000Fu);
}

}  // namespace
