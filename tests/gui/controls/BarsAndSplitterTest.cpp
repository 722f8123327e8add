// Up-down buttons, progress bars and the splitter, driven with the mouse.
#include <string>

#include "ControlsTestSupport.h"
#include "gui/Edit.h"
#include "gui/Panel.h"
#include "gui/ProgressBar.h"
#include "gui/Splitter.h"
#include "gui/UpDown.h"

namespace {

using kwtest::FormTest;

// A drag with the left button from one screen point to another.
void Drag(POINT from, POINT to) {
  // Each mouse event is followed by a 40 ms settle, so the control handles it before the next one
  // arrives.
  auto send = [](DWORD flags, POINT p) {
    kwtest::SendMouse(flags, p);
    kwtest::Settle(40);
  };
  // A move with no buttons first puts the cursor on the start point. The move to the midpoint
  // gives one step of motion in between, before the last move and the release.
  send(0, from);
  send(MOUSEEVENTF_LEFTDOWN, from);
  send(0, {(from.x + to.x) / 2, (from.y + to.y) / 2});
  send(0, to);
  send(MOUSEEVENTF_LEFTUP, to);
}

// The range is 0 to 10 with steps of 5, starting at 3, so the upper button takes it to 8. With
// changes refused, the lower button leaves it at 8 and adds no click.
TEST_F(FormTest, UpDownStepsItsEditAndMayBeRefused) {
  auto* edit = kw::Create<kw::TEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 60, 22);
  auto* spin = kw::Create<kw::TUpDown>(form.get());
  spin->SetParent(form.get());
  spin->SetBounds(70, 10, 17, 22);
  spin->SetMin(0);
  spin->SetMax(10);
  spin->SetIncrement(5);
  spin->SetAssociate(edit);
  spin->SetPosition(3);
  std::string clicks;
  bool allow = true;
  // '+' for the next button and '-' for the other, so the string records the order of the clicks.
  spin->OnClick = kw::TUDClickEvent([&](kw::TObject*, kw::TUDBtnType b) { clicks += b == kw::btNext ? '+' : '-'; });
  spin->OnChanging = kw::TUDChangingEvent([&](kw::TObject*, bool& allow_change) { allow_change = allow; });
  form->Show();
  kwtest::Settle(50);
  EXPECT_EQ(edit->Text(), "3");

  kwtest::ClickOn(spin, {spin->Width() / 2, 4});  // the upper button
  // Waits for the click handler to run before the checks; the settle after it lets the buddy edit
  // update.
  kwtest::RunUntil([&] { return !clicks.empty(); });
  kwtest::Settle();
  EXPECT_EQ(clicks, "+");
  EXPECT_EQ(spin->Position(), 8);
  EXPECT_EQ(edit->Text(), "8");

  allow = false;
  // The lower button, 4 pixels above the bottom edge.
  kwtest::ClickOn(spin, {spin->Width() / 2, spin->Height() - 4});
  kwtest::Settle();
  EXPECT_EQ(clicks, "+");
  EXPECT_EQ(spin->Position(), 8);
}

// Without a buddy the control still reports its position (a scroller of a tab strip has none).
TEST_F(FormTest, UpDownWithoutBuddyReportsItsPosition) {
  auto* spin = kw::Create<kw::TUpDown>(form.get());
  spin->SetParent(form.get());
  // When horizontal, the right half is the next button, so right, right, left records "++-". The
  // expected position 1 is two steps up and one step down.
  spin->SetOrientation(kw::udHorizontal);
  spin->SetBounds(10, 10, 40, 18);
  spin->SetMax(5);
  std::string clicks;
  spin->OnClick = kw::TUDClickEvent([&](kw::TObject*, kw::TUDBtnType b) { clicks += b == kw::btNext ? '+' : '-'; });
  form->Show();
  kwtest::Settle(50);
  const POINT right{spin->Width() - 5, spin->Height() / 2}, left{5, spin->Height() / 2};
  for (POINT at : {right, right, left}) {
    kwtest::ClickOn(spin, at);
    kwtest::Settle();
  }
  EXPECT_EQ(clicks, "++-");
  EXPECT_EQ(spin->Position(), 1);
}

// The bar keeps its position in range: 150 becomes 100 and -5 becomes 0, while both ends, 100 and
// 0, are kept as set.
TEST_F(FormTest, ProgressBarKeepsItsPositionInRange) {
  auto* bar = kw::Create<kw::TProgressBar>(form.get());
  bar->SetParent(form.get());
  bar->SetBounds(10, 10, 200, 18);
  bar->SetSmooth(true);
  bar->SetPosition(40);
  form->Show();
  kwtest::Settle(30);
  // PBM_GETPOS reads the native control, which shows that the position reached the window and not
  // only the object.
  EXPECT_EQ(SendMessageA(bar->Handle(), PBM_GETPOS, 0, 0), 40);
  EXPECT_TRUE(GetWindowLongA(bar->Handle(), GWL_STYLE) & PBS_SMOOTH);
  const std::pair<int, int> cases[] = {{150, 100}, {-5, 0}, {100, 100}, {0, 0}};
  for (auto [set, expected] : cases) {
    bar->SetPosition(set);
    EXPECT_EQ(bar->Position(), expected) << set;
  }
}

// The panels and the splitter are created in member initialisers, which run after the base
// FormTest has built `form`, so form.get() is already valid there.
class Splitters : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    left->SetParent(form.get());
    left->SetAlign(kw::alLeft);
    left->SetWidth(150);
    splitter->SetParent(form.get());
    // The left panel is 150 wide, so the test expects the splitter at 150 even though it is set to
    // 200.
    splitter->SetLeft(200);  // placed after the left panel by the alignment
    splitter->SetWidth(4);
    splitter->SetAutoSnap(false);
    // Snapping is turned off, and OnMoved counts each finished move.
    splitter->OnMoved = kw::TNotifyEvent([this](kw::TObject*) { ++moves; });
    rest->SetParent(form.get());
    rest->SetAlign(kw::alClient);
    form->Show();
    kwtest::Settle(50);
  }
  // A screen point 2 pixels into the 4-pixel splitter, at half its height.
  POINT SplitterCenter() { return splitter->ClientToScreen({2, splitter->Height() / 2}); }
  kw::TPanel* left = kw::Create<kw::TPanel>(form.get());
  kw::TSplitter* splitter = kw::Create<kw::TSplitter>(form.get());
  kw::TPanel* rest = kw::Create<kw::TPanel>(form.get());
  int moves = 0;
};

// A 60-pixel drag takes the left panel from 150 to 210. The splitter follows to 210, and the
// client panel starts at 210 + 4 = 214.
TEST_F(Splitters, DraggingResizesTheNeighbourAlignedBesideIt) {
  EXPECT_EQ(splitter->Left(), 150);
  const POINT from = SplitterCenter();
  Drag(from, {from.x + 60, from.y});
  kwtest::RunUntil([&] { return moves > 0; });
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(left->Width(), 210);
  EXPECT_EQ(splitter->Left(), 210);
  EXPECT_EQ(rest->Left(), 214);
}

// A drag of 140 to the left would leave 150 - 140 = 10, so the minimum holds the panel at 40. The
// count is reset, and a drag of 50 to the right then gives 90.
TEST_F(Splitters, TheNeighbourKeepsItsMinimumAndLiveResizingFollowsTheMouse) {
  splitter->SetMinSize(40);
  splitter->SetResizeStyle(kw::rsUpdate);
  const POINT from = SplitterCenter();
  Drag(from, {from.x - 140, from.y});
  kwtest::RunUntil([&] { return moves > 0; });
  EXPECT_EQ(left->Width(), 40);
  moves = 0;
  const POINT again = SplitterCenter();
  Drag(again, {again.x + 50, again.y});
  kwtest::RunUntil([&] { return moves > 0; });
  EXPECT_EQ(left->Width(), 90);
}

}  // namespace
