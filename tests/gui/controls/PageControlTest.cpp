// Page controls: pages changed from code and by the user, the events each way, OnShow order,
// and the layout of pages that were hidden while the page control changed size.
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "gui/Button.h"
#include "gui/PageControl.h"
#include "gui/Panel.h"

namespace {

using kwtest::FormTest;

// Fixture: a client-aligned page control with three tab sheets. Every OnShow, OnHide, OnChanging
// and OnChange appends to log, so a test can compare the exact order of events. allow_change is
// what OnChanging answers.
class Pages : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    pages->SetParent(form.get());
    pages->SetAlign(kw::alClient);
    const char* captions[] = {"1. Select scan source", "2. Scan", "3. Recover"};
    for (int i = 0; i < 3; ++i) {
      sheets[i] = kw::Create<kw::TTabSheet>(form.get());
      sheets[i]->SetPageControl(pages);
      sheets[i]->SetCaption(captions[i]);
      // i is captured by value, so each sheet's handlers log their own index, e.g. "show 2" for
      // the third sheet.
      sheets[i]->OnShow = kw::TNotifyEvent([this, i](kw::TObject*) { log.push_back("show " + std::to_string(i)); });
      sheets[i]->OnHide = kw::TNotifyEvent([this, i](kw::TObject*) { log.push_back("hide " + std::to_string(i)); });
    }
    pages->OnChanging = kw::TTabChangingEvent([this](kw::TObject*, bool& allow) {
      log.push_back("changing");
      // allow is an out parameter: setting it false refuses the user's change, which the second
      // half of AUsersTabClickAsksThenChangesThenReports relies on.
      allow = allow_change;
    });
    pages->OnChange = kw::TNotifyEvent([this](kw::TObject*) { log.push_back("change"); });
  }
  // Clicks the middle of the tab's rectangle, e.g. {10, 2, 90, 22} gives (50, 12). This takes the
  // user's path, unlike SetActivePageIndex, so OnChanging and OnChange fire.
  void ClickTab(int tab) {
    const RECT r = pages->TabRect(tab);
    kwtest::ClickOn(pages, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Created when the fixture is constructed; SetUp gives it its parent and alignment later.
  kw::TPageControl* pages = kw::Create<kw::TPageControl>(form.get());
  kw::TTabSheet* sheets[3] = {};
  std::vector<std::string> log;
  bool allow_change = true;
};

TEST_F(Pages, FirstShowingShowsThePageAndCodeChangesAreQuiet) {
  pages->SetActivePageIndex(0);
  EXPECT_TRUE(log.empty()) << "nothing shows before the form does";
  form->Show();
  kwtest::Settle(50);
  EXPECT_EQ(log, (std::vector<std::string>{"show 0"}));

  log.clear();
  // A change from code shows the new page before hiding the old one.
  pages->SetActivePageIndex(2);
  EXPECT_EQ(log, (std::vector<std::string>{"show 2", "hide 0"})) << "no OnChanging or OnChange from code";
  EXPECT_EQ(pages->TabIndex(), 2);
  EXPECT_TRUE(IsWindowVisible(sheets[2]->Handle()));
  EXPECT_FALSE(IsWindowVisible(sheets[0]->Handle()));
}

TEST_F(Pages, AUsersTabClickAsksThenChangesThenReports) {
  form->Show();
  kwtest::Settle(50);
  log.clear();
  ClickTab(1);
  // The click arrives through the message loop, so the test waits until all four entries are
  // logged instead of checking at once.
  ASSERT_TRUE(kwtest::RunUntil([&] { return log.size() >= 4; }));
  EXPECT_EQ(log, (std::vector<std::string>{"changing", "show 1", "hide 0", "change"}));
  EXPECT_EQ(pages->ActivePage(), sheets[1]);

  log.clear();
  allow_change = false;
  ClickTab(2);
  // Waits for the "changing" entry, then settles so that any late show or change would also reach
  // the log before it is compared.
  kwtest::RunUntil([&] { return !log.empty(); });
  kwtest::Settle();
  EXPECT_EQ(log, (std::vector<std::string>{"changing"}));
  EXPECT_EQ(pages->ActivePage(), sheets[1]);
  EXPECT_EQ(pages->TabIndex(), 1);
}

TEST_F(Pages, OnChangeMayPutThePageBack) {
  // The wizard keeps its page: whatever tab the user clicks, the step's page comes back.
  pages->OnChange = kw::TNotifyEvent([this](kw::TObject*) { pages->SetActivePageIndex(0); });
  form->Show();
  kwtest::Settle(50);
  ClickTab(2);
  kwtest::RunUntil([&] { return log.size() >= 3; });
  kwtest::Settle();
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
  EXPECT_EQ(pages->TabIndex(), 0);
  EXPECT_TRUE(IsWindowVisible(sheets[0]->Handle()));
}

TEST_F(Pages, HiddenTabsLeaveTheStripAndTheSheetsFillTheDisplayArea) {
  form->Show();
  kwtest::Settle(50);
  sheets[1]->SetTabVisible(false);
  EXPECT_EQ(SendMessageA(pages->Handle(), TCM_GETITEMCOUNT, 0, 0), 2);
  // With sheet 1's tab hidden, later sheets move down a tab: sheet 2 takes index 1 and the hidden
  // sheet reports -1.
  EXPECT_EQ(sheets[2]->TabIndex(), 1);
  EXPECT_EQ(sheets[1]->TabIndex(), -1);
  sheets[1]->SetTabVisible(true);
  EXPECT_EQ(SendMessageA(pages->Handle(), TCM_GETITEMCOUNT, 0, 0), 3);
  char text[64] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  // Reads tab 1's caption back from the window, to show that the reshown sheet regained its place
  // in the strip.
  SendMessageA(pages->Handle(), TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(text, "2. Scan");

  const RECT display = pages->DisplayRect();
  const RECT sheet = sheets[0]->BoundsRect();
  EXPECT_EQ(sheet.left, display.left);
  EXPECT_EQ(sheet.top, display.top);
  EXPECT_EQ(sheet.right, display.right);
  EXPECT_EQ(sheet.bottom, display.bottom);
}

TEST_F(Pages, AHiddenPageResizedAndThenShownHasItsChildrenWhereTheirAnchorsPutThem) {
  // Laid out on the last page before the form ever shows, as a designed form is: a panel that
  // keeps its centre and a button kept to the page's right edge.
  form->SetClientWidth(420);
  form->SetClientHeight(300);
  auto* panel = kw::Create<kw::TPanel>(form.get());
  panel->SetParent(sheets[2]);
  panel->SetBounds(30, 40, 200, 120);
  // With no anchors, the panel keeps its size and its centre's relative position in the page.
  panel->SetAnchors({});
  auto* button = kw::Create<kw::TButton>(form.get());
  button->SetParent(sheets[2]);
  button->SetBounds(300, 8, 80, 24);
  button->SetAnchors({kw::akTop, kw::akRight});
  pages->SetActivePageIndex(0);
  form->Show();
  kwtest::Settle(50);
  const RECT designed = sheets[0]->ClientRect();
  // The button's right edge is 300 + 80 = 380. For a page 412 wide, the gap to keep is 32.
  const int rightGap = designed.right - 380;
  // Panel centre as a fraction of the page: x is 130 / width, y is 100 / height. For a width of
  // 412, x is about 0.316.
  const double centreX = (30 + 100) / double(designed.right), centreY = (40 + 60) / double(designed.bottom);

  auto expectAnchored = [&](const char* when) {
    const RECT page = sheets[2]->ClientRect();
    const RECT p = panel->BoundsRect(), b = button->BoundsRect();
    EXPECT_EQ(p.right - p.left, 200) << when;
    // A one-pixel tolerance allows for rounding when the centre is scaled to a new page size.
    EXPECT_NEAR((p.left + p.right) / 2.0, centreX * page.right, 1.0) << when;
    EXPECT_NEAR((p.top + p.bottom) / 2.0, centreY * page.bottom, 1.0) << when;
    EXPECT_EQ(page.right - b.right, rightGap) << when << ": the button keeps its distance to the right edge";
    EXPECT_EQ(b.top, 8) << when;
  };
  // Larger while the page is hidden, then shown; smaller while it shows; larger while it is
  // hidden again, then shown.
  form->SetBounds(form->Left(), form->Top(), form->Width() + 300, form->Height() + 200);
  kwtest::Settle(30);
  pages->SetActivePageIndex(2);
  kwtest::Settle(30);
  expectAnchored("shown after the page control grew");
  form->SetBounds(form->Left(), form->Top(), form->Width() - 300, form->Height() - 200);
  kwtest::Settle(30);
  expectAnchored("shrunk while shown");
  // Page 2 is hidden again before the next growth, so its layout is checked after a second hidden
  // resize.
  pages->SetActivePageIndex(1);
  form->SetBounds(form->Left(), form->Top(), form->Width() + 150, form->Height() + 50);
  kwtest::Settle(30);
  pages->SetActivePageIndex(2);
  kwtest::Settle(30);
  expectAnchored("shown again after the page control grew");
}

TEST_F(Pages, APageKeepsItsWindowsAndMayHaveThemMadeAhead) {
  auto* button = kw::Create<kw::TButton>(form.get());
  button->SetParent(sheets[1]);
  button->SetBounds(20, 20, 80, 24);
  pages->SetActivePageIndex(0);
  form->Show();
  kwtest::Settle(30);
  ASSERT_FALSE(button->HandleAllocated()) << "a page never shown has no windows yet";

  // Creates the button's window while its page stays hidden; the first page remains the one shown.
  sheets[1]->MakeWindowsAhead();
  ASSERT_TRUE(button->HandleAllocated());
  const HWND made = button->Handle();
  EXPECT_FALSE(IsWindowVisible(made)) << "made ahead, not shown";
  EXPECT_TRUE(IsWindowVisible(sheets[0]->Handle()));

  pages->SetActivePageIndex(1);
  EXPECT_EQ(button->Handle(), made) << "shown, not made again";
  EXPECT_TRUE(IsWindowVisible(made));
  // GW_CHILD returns the topmost child in z-order, so this checks the shown sheet lies above the
  // others.
  EXPECT_EQ(GetWindow(pages->Handle(), GW_CHILD), sheets[1]->Handle()) << "the shown page lies on top";
  RECT r{};
  GetWindowRect(made, &r);
  // Converts both corners of the screen rectangle into the sheet's client coordinates, so the
  // button's position is checked as given by SetBounds.
  MapWindowPoints(nullptr, sheets[1]->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 20);

  // Switching away and back must reuse the same window handle.
  pages->SetActivePageIndex(0);
  pages->SetActivePageIndex(1);
  EXPECT_EQ(button->Handle(), made) << "a page shown again keeps its windows";
  EXPECT_EQ(GetWindow(pages->Handle(), GW_CHILD), sheets[1]->Handle());
}

}  // namespace
