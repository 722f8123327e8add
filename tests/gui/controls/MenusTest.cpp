// Menus: shortcut texts, owner-drawn popup items measured and drawn, a choice made with the
// keyboard, radio items, and a form's menu bar.
#include <string>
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
