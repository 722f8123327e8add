// Actions and the action main-menu bar: accelerators made for captions, checks by group, and
// menus opened from the bar running their actions.
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "gui/ActnMan.h"
#include "gui/Menus.h"
#include "gui/Panel.h"
#include "support/Screenshot.h"

namespace {

using kwtest::FormTest;

// Worked cases: in "Select None" the S is taken by "Select All", so it gets the e. In "Save",
// "&Select", "Stop" the existing &S is kept, so Save takes a and Stop takes t. "..." has no letter
// and stays as it is.
TEST(AutoHotKeys, EachCaptionGetsTheFirstLetterNotYetTaken) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"Select All", "Select None", "Invert Selection"}, {"&Select All", "S&elect None", "&Invert Selection"}},
      {{"All Files", "View"}, {"&All Files", "&View"}},
      {{"Tree View", "List View"}, {"&Tree View", "&List View"}},
      {{"Save", "&Select", "Stop"}, {"S&ave", "&Select", "S&top"}},
      {{"...", "a"}, {"...", "&a"}},
  };
  for (const auto& [captions, expected] : cases) EXPECT_EQ(kw::AutoHotKeys(captions), expected);
}

// Set by each test before it starts its timer.
std::vector<WORD> g_keys;
// A thread timer fires from whatever message loop is running, the loop of an open menu included.
// Until a visible window of the system's popup-menu class exists, it returns and waits for the
// next tick.
void CALLBACK PressKeysInMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menu = FindWindowA("#32768", nullptr);
  if (!menu || !IsWindowVisible(menu)) return;
  // Killed once the menu shows, so the keys go in only once.
  KillTimer(nullptr, id);
  kwtest::SaveScreenshot(menu, "action_bar_menu");
  for (WORD key : g_keys) kwtest::PressKey(key);
}

class ActionBar : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    panel->SetParent(form.get());
    panel->SetAlign(kw::alTop);
    panel->SetHeight(60);
    panel->SetBevelOuter(kw::bvNone);
    bar->SetParent(panel);
    bar->SetActionManager(manager);
    bar->SetColorMap(colors);
    bar->SetColor(0xF9EEDF);
    bar->Font()->SetName("Tahoma");
    // The map's colours match the bar's colour.
    colors->Color = colors->BtnFrameColor = colors->SelectedColor = 0xF9EEDF;
    bar->AddCategory("All Files");
    bar->AddCategory("View");
    struct Spec {
      const char* category;
      const char* caption;
      int group;
    };
    // Group 0 holds plain actions. Group 1 holds the radio pair, which checks itself when run
    // because AutoCheck is set for group > 0.
    const Spec specs[] = {{"All Files", "Select All", 0}, {"All Files", "Select None", 0},
                          {"All Files", "Invert Selection", 0}, {"View", "Tree View", 1}, {"View", "List View", 1}};
    for (const Spec& spec : specs) {
      auto* action = kw::Create<kw::TAction>(form.get());
      action->SetActionList(manager);
      action->SetCategory(spec.category);
      action->SetCaption(spec.caption);
      action->SetGroupIndex(spec.group);
      action->SetAutoCheck(spec.group > 0);
      // spec is captured by value; its caption points at a string literal, so it remains valid
      // once SetUp returns.
      action->OnExecute = kw::TNotifyEvent([this, spec](kw::TObject*) { executed.push_back(spec.caption); });
      actions.push_back(action);
    }
    // Tree View starts checked, so a run of List View must move the check.
    actions[3]->SetChecked(true);
    form->Show();
    kwtest::Settle(50);
  }
  kw::TPanel* panel = kw::Create<kw::TPanel>(form.get());
  kw::TActionManager* manager = kw::Create<kw::TActionManager>(form.get());
  kw::TStandardColorMap* colors = kw::Create<kw::TStandardColorMap>(form.get());
  kw::TActionMainMenuBar* bar = kw::Create<kw::TActionMainMenuBar>(form.get());
  std::vector<kw::TAction*> actions;
  std::vector<std::string> executed;
};

TEST_F(ActionBar, ShowsCategoriesAsMenusAndActionsAsItems) {
  EXPECT_EQ(bar->MenuCaption(0), "&All Files");
  EXPECT_EQ(bar->MenuCaption(1), "&View");
  EXPECT_EQ(bar->ItemCaptions(0), (std::vector<std::string>{"&Select All", "S&elect None", "&Invert Selection"}));
  EXPECT_EQ(bar->ItemCaptions(1), (std::vector<std::string>{"&Tree View", "&List View"}));
  EXPECT_EQ(bar->Parent(), panel);
  // An alTop panel gives the bar its full client width.
  EXPECT_EQ(bar->Width(), panel->ClientWidth()) << "the bar spans its panel";
}

TEST_F(ActionBar, AClickedMenuRunsTheChosenActionAndMovesTheRadioCheck) {
  // Expected to end on View's second item, List View, as the check below shows.
  g_keys = {VK_DOWN, VK_DOWN, VK_RETURN};
  SetTimer(nullptr, 0, 100, PressKeysInMenu);
  const RECT view = bar->MenuRect(1);
  kwtest::ClickOn(bar, {(view.left + view.right) / 2, (view.top + view.bottom) / 2});
  ASSERT_TRUE(kwtest::RunUntil([&] { return !executed.empty(); }));
  kwtest::Settle();
  EXPECT_EQ(executed, (std::vector<std::string>{"List View"}));
  EXPECT_TRUE(actions[4]->Checked());
  // The two group-1 actions hold a single check between them.
  EXPECT_FALSE(actions[3]->Checked()) << "one check per group";
}

TEST_F(ActionBar, AltAndAnAcceleratorOpenAMenuFromTheKeyboard) {
  // Alt+A opens All Files through its accelerator; these keys are expected to choose its third
  // item.
  g_keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};
  SetTimer(nullptr, 0, 100, PressKeysInMenu);
  kwtest::PressWithAlt('A');
  ASSERT_TRUE(kwtest::RunUntil([&] { return !executed.empty(); }));
  kwtest::Settle();
  EXPECT_EQ(executed, (std::vector<std::string>{"Invert Selection"}));
}

// The bar's popups belong to a menu object of its own: owner-drawn, their items are measured and
// drawn through the menu machinery of the form's menus, where OnPopup lets a caller reach them.
TEST_F(ActionBar, OwnerDrawnPopupsAreMeasuredAndDrawnThroughTheirItems) {
  bar->SetOwnerDraw(true);
  int measured = 0, drawn = 0;
  // The handler runs on each opening, because the items of an opening are freed when it closes;
  // handlers set on them must be set again every time.
  bar->PopupMenu()->OnPopup = kw::TNotifyEvent([&](kw::TObject* sender) {
    auto* menu = static_cast<kw::TPopupMenu*>(sender);
    EXPECT_EQ(menu, bar->OpenPopup());
    for (int i = 0; i < menu->Items()->Count(); ++i) {
      kw::TMenuItem* item = menu->Items()->Items(i);
      // Every item reports 120 by 22, so measured counts calls: 3 for the three items of All
      // Files.
      item->OnMeasureItem = kw::TMenuMeasureItemEvent([&](kw::TObject*, kw::TCanvas*, int& w, int& h) {
        ++measured;
        w = 120;
        h = 22;
      });
      item->OnAdvancedDrawItem =
          kw::TAdvancedMenuDrawItemEvent([&](kw::TObject* item, kw::TCanvas* canvas, const RECT& r, kw::TOwnerDrawState state) {
            ++drawn;
            canvas->Brush()->SetColor(state.Contains(kw::odSelected) ? kw::clNavy : kw::clWhite);
            canvas->FillRect(r);
            canvas->Font()->SetColor(state.Contains(kw::odSelected) ? kw::clWhite : kw::clBlack);
            canvas->Brush()->SetStyle(kw::bsClear);
            canvas->TextOut(r.left + 8, r.top + 4, static_cast<kw::TMenuItem*>(item)->Caption());
          });
    }
  });
  g_keys = {VK_DOWN, VK_RETURN};
  SetTimer(nullptr, 0, 100, PressKeysInMenu);
  const RECT files = bar->MenuRect(0);
  kwtest::ClickOn(bar, {(files.left + files.right) / 2, (files.top + files.bottom) / 2});
  ASSERT_TRUE(kwtest::RunUntil([&] { return !executed.empty(); }));
  kwtest::Settle();
  EXPECT_EQ(executed, (std::vector<std::string>{"Select All"}));
  EXPECT_EQ(measured, 3) << "each item measured once";
  // At least 3, since a selection change redraws items again.
  EXPECT_GE(drawn, 3);
  EXPECT_EQ(bar->PopupMenu()->Items()->Count(), 0) << "the items of one opening go with it";
}

// Owner-drawn popups show no text to the system: the letters typed in them still choose.
TEST_F(ActionBar, AnOwnerDrawnPopupTakesTheUnderlinedLettersOfItsItems) {
  bar->SetOwnerDraw(true);
  g_keys = {'I', VK_ESCAPE};  // Escape only if the letter left the menu up
  SetTimer(nullptr, 0, 100, PressKeysInMenu);
  kwtest::PressWithAlt('A');
  // Not asserted: on a timeout the expectation below reports what ran.
  kwtest::RunUntil([&] { return !executed.empty(); }, 5000);
  kwtest::Settle();
  EXPECT_EQ(executed, (std::vector<std::string>{"Invert Selection"}));
}

TEST_F(ActionBar, ADisabledActionDoesNotRun) {
  actions[0]->SetEnabled(false);
  // A disabled action reports false and never reaches OnExecute.
  EXPECT_FALSE(actions[0]->Execute());
  EXPECT_TRUE(executed.empty());
  actions[4]->Execute();
  actions[4]->Execute();
  // Two runs of the checked radio action leave it checked, and both reach OnExecute, so executed
  // holds 2.
  EXPECT_TRUE(actions[4]->Checked()) << "a checked radio action stays checked";
  EXPECT_EQ(executed.size(), 2u);
}

}  // namespace
