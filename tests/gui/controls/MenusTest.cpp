// Menus: shortcut texts, owner-drawn popup items measured and drawn, a choice made with the
// keyboard, radio items, a form's menu bar, and an MDI child's menu merged into its frame's.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ControlsTestSupport.h"
#include "gui/Menus.h"
#include "support/Screenshot.h"

namespace {

using kwtest::FormTest;

TEST(ShortCuts, ReadAsTheMenuShowsThem) {
  const std::pair<kw::TShortCut, const char*> cases[] = {
      {kw::TShortCut('S' | kw::scCtrl), "Ctrl+S"},
      {kw::TShortCut(VK_F4 | kw::scAlt), "Alt+F4"},
      {kw::TShortCut(VK_DELETE | kw::scShift), "Shift+Del"},
      {kw::TShortCut(VK_F1), "F1"},
      {kw::TShortCut('A' | kw::scShift | kw::scCtrl), "Shift+Ctrl+A"},
      {kw::scNone, ""},
  };
  for (auto [shortcut, text] : cases) EXPECT_EQ(kw::ShortCutToText(shortcut), text);
}

// Keys sent to whatever window has the keyboard once a menu is up (the menu's own loop reads them).
std::vector<WORD> g_keys;
std::string g_screenshot;  // saved of the open menu when named
void CALLBACK PressKeysInMenu(HWND, UINT, UINT_PTR id, DWORD) {
  if (!FindWindowA("#32768", nullptr)) return;  // not up yet
  KillTimer(nullptr, id);
  if (!g_screenshot.empty()) kwtest::SaveScreenshot(FindWindowA("#32768", nullptr), g_screenshot);
  for (WORD key : g_keys) kwtest::PressKey(key);
}

class Menus : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->Show();
    kwtest::Settle(50);
    for (const char* caption : {"&Select All", "-", "S&elect None", "&Invert Selection"}) {
      kw::TMenuItem* item = kw::Create<kw::TMenuItem>(form.get());
      item->SetCaption(caption);
      item->OnClick = kw::TNotifyEvent([this, caption](kw::TObject*) { clicked.push_back(caption); });
      popup->Items()->Add(item);
    }
  }
  // Pops the menu up at the form and presses `keys` in it.
  void PopupAndPress(std::vector<WORD> keys, std::string screenshot = "") {
    g_keys = std::move(keys);
    g_screenshot = std::move(screenshot);
    SetTimer(nullptr, 0, 100, PressKeysInMenu);
    const POINT at = form->ClientToScreen({20, 20});
    popup->Popup(at.x, at.y);
  }
  kw::TPopupMenu* popup = kw::Create<kw::TPopupMenu>(form.get());
  std::vector<std::string> clicked;
};

TEST_F(Menus, OwnerDrawnItemsAreMeasuredAndDrawnThenTheMenuCloses) {
  popup->SetOwnerDraw(true);
  std::vector<std::string> measured, drawn;
  for (int i = 0; i < popup->Items()->Count(); ++i) {
    kw::TMenuItem* item = popup->Items()->Items(i);
    item->OnMeasureItem = kw::TMenuMeasureItemEvent([&, item](kw::TObject*, kw::TCanvas*, int& w, int& h) {
      measured.push_back(item->Caption());
      w = 160;
      h = item->IsLine() ? 6 : 22;
    });
    item->OnAdvancedDrawItem = kw::TAdvancedMenuDrawItemEvent(
        [&, item](kw::TObject*, kw::TCanvas* canvas, const RECT& rect, kw::TOwnerDrawState) {
          drawn.push_back(item->Caption());
          canvas->Brush()->SetColor(kw::clYellow);
          canvas->FillRect(rect);
          canvas->TextOut(rect.left + 20, rect.top + 4, item->Caption());
        });
  }
  PopupAndPress({VK_ESCAPE}, "owner_drawn_popup");
  EXPECT_EQ(measured.size(), 3u) << "every item but the separator";
  EXPECT_GE(drawn.size(), 3u);
  EXPECT_TRUE(clicked.empty()) << "Escape chose nothing";
  EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr) << "the menu is gone";
}

TEST_F(Menus, AKeyboardChoiceClicksOneItemAfterTheMenuClosed) {
  PopupAndPress({VK_DOWN, VK_DOWN, VK_RETURN});
  EXPECT_EQ(clicked, (std::vector<std::string>{"S&elect None"}));
}

// The system finds no text in owner-drawn items and asks the menu's owner for a typed letter.
TEST_F(Menus, AnOwnerDrawnItemIsChosenByItsUnderlinedLetter) {
  popup->SetOwnerDraw(true);
  PopupAndPress({'E', VK_ESCAPE});  // Escape only if the letter left the menu up
  kwtest::Settle();
  EXPECT_EQ(clicked, (std::vector<std::string>{"S&elect None"}));
  EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr) << "the menu is gone";
}

// The owner's answer to a letter, as the system's own menus take letters: the one enabled item
// that underlines it is chosen; several are stepped through from the lit one; none is ignored.
TEST_F(Menus, TheOwnerAnswersALetterWithTheItemThatUnderlinesIt) {
  popup->Items()->Clear();
  struct Spec {
    const char* caption;
    bool visible, enabled;
  };
  // The menu shows, by position: 0 "&Open", 1 "-", 2 "&Save", 3 "&Send", 4 "&Delete" (disabled),
  // 5 "E&xit", 6 "Cut && &Paste", 7 "&More" (a submenu).
  const Spec specs[] = {{"&Open", true, true},   {"&Hidden", false, true}, {"-", true, true},
                        {"&Save", true, true},   {"&Send", true, true},    {"&Delete", true, false},
                        {"E&xit", true, true},   {"Cut && &Paste", true, true}, {"&More", true, true}};
  for (const Spec& spec : specs) {
    kw::TMenuItem* item = kw::Create<kw::TMenuItem>(form.get());
    item->SetCaption(spec.caption);
    item->SetVisible(spec.visible);
    item->SetEnabled(spec.enabled);
    popup->Items()->Add(item);
  }
  popup->Items()->Items(8)->Add(kw::Create<kw::TMenuItem>(form.get()));
  popup->SetOwnerDraw(true);
  HMENU native = popup->Handle();
  auto light = [&](int position) {
    for (int i = 0; i < GetMenuItemCount(native); ++i) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_STATE;
      GetMenuItemInfoA(native, i, TRUE, &info);
      info.fState = i == position ? info.fState | MFS_HILITE : info.fState & ~MFS_HILITE;
      SetMenuItemInfoA(native, i, TRUE, &info);
    }
  };
  auto answer = [&](char letter, HMENU menu) {
    return SendMessageA(kw::PopupListWindow(), WM_MENUCHAR, MAKEWPARAM(letter, MF_POPUP), reinterpret_cast<LPARAM>(menu));
  };
  struct Case {
    char letter;
    int lit;  // the position lit before the letter, -1 for none
    LRESULT expected;
  };
  const Case cases[] = {
      {'o', -1, MAKELRESULT(0, MNC_EXECUTE)}, {'O', 3, MAKELRESULT(0, MNC_EXECUTE)},
      {'x', -1, MAKELRESULT(5, MNC_EXECUTE)}, {'p', -1, MAKELRESULT(6, MNC_EXECUTE)},
      {'s', -1, MAKELRESULT(2, MNC_SELECT)},  {'s', 2, MAKELRESULT(3, MNC_SELECT)},
      {'s', 3, MAKELRESULT(2, MNC_SELECT)},   {'h', -1, MAKELRESULT(0, MNC_IGNORE)},
      {'d', -1, MAKELRESULT(0, MNC_IGNORE)},  {'c', -1, MAKELRESULT(0, MNC_IGNORE)},
      {'q', -1, MAKELRESULT(0, MNC_IGNORE)},  {'m', -1, MAKELRESULT(7, MNC_EXECUTE)},
  };
  for (const Case& c : cases) {
    light(c.lit);
    EXPECT_EQ(answer(c.letter, native), c.expected) << "'" << c.letter << "' with " << c.lit << " lit";
  }
  // A menu that is none of the program's items keeps the system's own answer.
  HMENU foreign = CreatePopupMenu();
  AppendMenuA(foreign, MF_STRING, popup->Items()->Items(0)->Command(), "&Open");
  EXPECT_EQ(answer('o', foreign), MAKELRESULT(0, MNC_IGNORE));
  DestroyMenu(foreign);
}

TEST_F(Menus, RadioItemsOfAGroupExcludeEachOther) {
  kw::TMenuItem* items[3];
  for (auto*& item : items) {
    item = kw::Create<kw::TMenuItem>(form.get());
    item->SetRadioItem(true);
    item->SetGroupIndex(1);
    item->SetAutoCheck(true);
    popup->Items()->Add(item);
  }
  items[2]->SetGroupIndex(2);
  items[0]->SetChecked(true);
  items[2]->SetChecked(true);
  items[1]->Click();
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  EXPECT_TRUE(items[2]->Checked()) << "another group";
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  GetMenuItemInfoA(popup->Handle(), items[1]->Command(), FALSE, &info);
  EXPECT_TRUE(info.fState & MFS_CHECKED) << "the native menu follows";
}

TEST_F(Menus, ChangesUnderTheLockReachTheNativeMenuAtTheEnd) {
  HMENU native = popup->Handle();
  popup->BeginUpdate();
  popup->Items()->Items(1)->SetVisible(false);  // the separator
  popup->Items()->Items(0)->SetEnabled(false);
  EXPECT_EQ(GetMenuItemCount(native), 4) << "nothing changes while locked";
  popup->EndUpdate();
  EXPECT_EQ(GetMenuItemCount(native), 3);
  EXPECT_TRUE(GetMenuState(native, popup->Items()->Items(0)->Command(), MF_BYCOMMAND) & MF_GRAYED);
  popup->Items()->Delete(0);
  EXPECT_EQ(GetMenuItemCount(native), 2);
  EXPECT_EQ(kw::TMenuItem::FromCommand(popup->Items()->Items(0)->Command()), popup->Items()->Items(0));
}

TEST_F(Menus, AFormShowsItsMenuBarAndRoutesItsCommands) {
  auto* bar = kw::Create<kw::TMainMenu>(form.get());
  auto* files = kw::Create<kw::TMenuItem>(form.get());
  files->SetCaption("&Files");
  bar->Items()->Add(files);
  while (popup->Items()->Count() > 0) {
    kw::TMenuItem* item = popup->Items()->Items(0);
    popup->Items()->Remove(item);
    files->Add(item);
  }
  bar->SetForm(form.get());
  EXPECT_EQ(GetMenu(form->Handle()), bar->Handle());
  EXPECT_EQ(kw::MainMenuOf(form.get()), bar);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar->Handle(), 0)), 4);

  SendMessageA(form->Handle(), WM_COMMAND, files->Items(3)->Command(), 0);
  EXPECT_EQ(clicked, (std::vector<std::string>{"&Invert Selection"}));

  files->Items(0)->SetVisible(false);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar->Handle(), 0)), 3) << "hidden items leave the menu";
  bar->SetForm(nullptr);
  EXPECT_EQ(GetMenu(form->Handle()), nullptr);
  EXPECT_EQ(kw::MainMenuOf(form.get()), nullptr);
}

}  // namespace

// ---- MDI: the active child's menu in its frame's bar ----------------------------------------

// An MDI frame with a bar of File (group 0), Edit (1), Window (5) and Help (9); a child whose
// bar has its own Edit (1), Tools (7, with a Run item) and Extra (12).
class MDIMenus : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    before = kw::Application->MainForm();
    form->SetFormStyle(kw::fsMDIForm);
    kw::Application->SetMainForm(form.get());
    frameBar = kw::Create<kw::TMainMenu>(form.get());
    for (auto [caption, group] : {std::pair{"&File", 0}, {"&Edit", 1}, {"&Window", 5}, {"&Help", 9}})
      frameItems.push_back(AddItem(frameBar->Items(), form.get(), caption, group));
    frameBar->SetForm(form.get());
    form->Show();
    child = MakeChild("Child");
    childBar = kw::Create<kw::TMainMenu>(child);
    for (auto [caption, group] : {std::pair{"&Edit", 1}, {"&Tools", 7}, {"E&xtra", 12}})
      childItems.push_back(AddItem(childBar->Items(), child, caption, group));
    run = AddItem(childItems[1], child, "&Run", 0);
    run->OnClick = kw::TNotifyEvent([this](kw::TObject*) { ++runs; });
    childBar->SetForm(child);
    kwtest::Settle(50);
  }
  void TearDown() override {
    form.reset();
    kw::Application->SetMainForm(before);
  }

  static kw::TMenuItem* AddItem(kw::TMenuItem* parent, kw::TComponent* owner, const char* caption, int group) {
    auto* item = kw::Create<kw::TMenuItem>(owner);
    item->SetCaption(caption);
    item->SetGroupIndex(static_cast<std::uint8_t>(group));
    parent->Add(item);
    return item;
  }

  kw::TForm* MakeChild(const char* caption) {
    auto* made = kw::Create<kw::TForm>(form.get());
    made->SetBounds(10, 10, 200, 120);
    made->SetCaption(caption);
    made->SetFormStyle(kw::fsMDIChild);
    kwtest::Settle(50);
    return made;
  }

  void Activate(kw::TForm* which) {
    SendMessageA(form->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(which->Handle()), 0);
    kwtest::Settle(30);
  }

  // The program's items the frame's bar holds, left to right (the entries the system puts in
  // for a maximized child are not the program's).
  std::vector<kw::TMenuItem*> BarItems() {
    std::vector<kw::TMenuItem*> items;
    HMENU bar = GetMenu(form->Handle());
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_ID | MIIM_DATA;
      GetMenuItemInfoA(bar, i, TRUE, &info);
      kw::TMenuItem* item = kw::TMenuItem::FromCommand(info.wID);
      if (item && info.dwItemData == reinterpret_cast<ULONG_PTR>(item)) items.push_back(item);
    }
    return items;
  }

  std::vector<kw::TMenuItem*> Merged() {
    return {frameItems[0], childItems[0], frameItems[2], childItems[1], frameItems[3], childItems[2]};
  }

  kw::TCustomForm* before = nullptr;
  kw::TMainMenu* frameBar = nullptr;
  kw::TMainMenu* childBar = nullptr;
  kw::TForm* child = nullptr;
  std::vector<kw::TMenuItem*> frameItems, childItems;
  kw::TMenuItem* run = nullptr;
  int runs = 0;
};

TEST_F(MDIMenus, TheActiveChildsItemsStandInTheFramesBarByGroupAndGoWithIt) {
  ASSERT_EQ(form->ActiveMDIChild(), child);
  EXPECT_EQ(GetMenu(form->Handle()), frameBar->Handle()) << "one bar, the frame's";
  // The child's Edit takes the place of the frame's; Tools stands between Window and Help, and
  // Extra, of a group above all, at the end.
  EXPECT_EQ(BarItems(), Merged());
  EXPECT_EQ(frameBar->MergedMenu(), childBar);
  // Its items work from the frame's bar.
  SendMessageA(form->Handle(), WM_COMMAND, run->Command(), 0);
  EXPECT_EQ(runs, 1);
  HMENU tools = GetSubMenu(GetMenu(form->Handle()), 3);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(GetMenuItemID(tools, 0), run->Command());
  // A change of the child's menu shows in the frame's bar.
  childItems[2]->SetVisible(false);
  std::vector<kw::TMenuItem*> withoutExtra = Merged();
  withoutExtra.pop_back();
  EXPECT_EQ(BarItems(), withoutExtra);
  childItems[2]->SetVisible(true);

  // Another child without a menu becomes active: the frame's own items are back.
  const std::vector<kw::TMenuItem*> own = frameItems;
  kw::TForm* other = MakeChild("Other");
  Activate(other);
  ASSERT_EQ(form->ActiveMDIChild(), other);
  EXPECT_EQ(BarItems(), own);
  EXPECT_EQ(frameBar->MergedMenu(), nullptr);
  Activate(child);
  EXPECT_EQ(BarItems(), Merged());

  // Maximized, the child's icon and buttons that the system puts in the bar stay there while
  // the merged items change.
  child->SetWindowState(kw::wsMaximized);
  kwtest::Settle(50);
  ASSERT_TRUE(IsZoomed(child->Handle()));
  HMENU bar = GetMenu(form->Handle());
  const int entries = GetMenuItemCount(bar);
  ASSERT_EQ(entries, static_cast<int>(Merged().size()) + 4) << "the icon before, three buttons after";
  childItems[0]->SetCaption("&Edit child");
  EXPECT_EQ(GetMenuItemCount(bar), entries);
  std::vector<UINT> buttons;
  for (int pos = entries - 3; pos < entries; ++pos) buttons.push_back(GetMenuItemID(bar, pos));
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (std::vector<UINT>{SC_MINIMIZE, SC_CLOSE, SC_RESTORE}));
  EXPECT_EQ(BarItems(), Merged());
  // With none of the program's items left in the bar, one shown again stands between the icon
  // and the buttons.
  for (kw::TMenuItem* item : frameItems) item->SetVisible(false);
  for (kw::TMenuItem* item : childItems) item->SetVisible(false);
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  childItems[1]->SetVisible(true);
  MENUITEMINFOA second{};
  second.cbSize = sizeof second;
  second.fMask = MIIM_DATA;
  GetMenuItemInfoA(bar, 1, TRUE, &second);
  EXPECT_EQ(second.dwItemData, reinterpret_cast<ULONG_PTR>(childItems[1]));
  for (kw::TMenuItem* item : frameItems) item->SetVisible(true);
  for (kw::TMenuItem* item : childItems) item->SetVisible(true);
  EXPECT_EQ(BarItems(), Merged());
  EXPECT_EQ(GetMenuItemCount(bar), entries);
  kwtest::SaveScreenshot(form->Handle(), "mdi-merged-menu-maximized");

  // The child goes: the frame's own bar is back, and nothing of the child is left in it.
  const UINT runCommand = run->Command();
  kw::Free(child);
  kwtest::Settle(50);
  EXPECT_EQ(BarItems(), own);
  EXPECT_EQ(kw::TMenuItem::FromCommand(runCommand), nullptr);
  EXPECT_EQ(frameBar->MergedMenu(), nullptr);
}

// A bar that goes takes none of the menus it shows with it: the child's items' menus and the
// maximized child's window menu that the system put in the bar.
TEST_F(MDIMenus, AFramesBarThatGoesLeavesTheMenusItShowedAlone) {
  child->SetWindowState(kw::wsMaximized);
  kwtest::Settle(50);
  ASSERT_TRUE(IsZoomed(child->Handle()));
  HMENU bar = GetMenu(form->Handle());
  HMENU windowMenu = GetSubMenu(bar, 0);
  ASSERT_NE(windowMenu, nullptr);
  HMENU tools = childItems[1]->Handle();
  kw::Free(frameBar);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_TRUE(IsMenu(windowMenu));
  EXPECT_TRUE(IsMenu(tools));
  EXPECT_EQ(GetMenuItemID(tools, 0), run->Command());
}
