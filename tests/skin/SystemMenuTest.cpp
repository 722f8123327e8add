// The skinned form's system menu, title buttons and title icon: which items show and work for
// each border style and window state, the skin list with a new column every 20 skins and
// ampersands left out of the chosen name, the menu shown as a skinned popup without an extra
// line, and the title buttons' published data.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/Form.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSystemMenu.h"
#include "skin/SkinnedFormTest.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/WindowProbes.h"

namespace {

using namespace kw;
using test::SourcePath;
namespace fs = std::filesystem;

// What the timer saw of the open popup: its window, and whether the skinned menus drew it.
HWND SeenPopup = nullptr;
// Written by LookAndDismiss and read after Popup returns; the test clears it before each popup.
bool SeenSkinned = false;
// Must be set before the timer fires, because the callback dereferences it.
kw::TsSkinableMenus* SeenMenus = nullptr;

// Runs from the timer while Popup sits in its modal menu loop. "#32768" is the Windows menu window
// class. Until that window is visible the timer stays alive and fires again 50 ms later. Once it
// is, the timer is killed and EndMenu ends the loop, so Popup can return.
void CALLBACK LookAndDismiss(HWND, UINT, UINT_PTR id, DWORD) {
  SeenPopup = FindWindowA("#32768", nullptr);
  if (!SeenPopup || !IsWindowVisible(SeenPopup)) return;  // not up yet
  KillTimer(nullptr, id);
  kwtest::SaveScreenshot(SeenPopup, "skin-system-menu");
  SeenSkinned = SeenMenus->PopupWindow() == SeenPopup && SeenMenus->PopupPicture();
  EndMenu();
}

class SystemMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { Application->ResetTerminated(); }

  // A skin folder of 45 skins: "Foo" (the program's skin) and 44 that are only listed.
  void MakeSkins() {
    // "Foo" gets a copy of every file in the program's skin folder, so it loads as a full skin.
    fs::create_directories(dir.Path() + "\\Foo");
    for (const auto& file : fs::directory_iterator(SourcePath("src/app/res/skin")))
      fs::copy_file(file.path(), fs::path(dir.Path() + "\\Foo") / file.path().filename());
    // Adds 44 folders, "Skin 01" to "Skin 44", each holding only a GLOBALINFO header. With Foo
    // that makes 45 entries, enough for two column breaks.
    for (int i = 1; i <= 44; ++i) {
      const std::string name = dir.Path() + "\\Skin " + (i < 10 ? "0" : "") + std::to_string(i);
      fs::create_directories(name);
      std::ofstream(name + "\\Options.dat") << "[GLOBALINFO]\r\nVERSION=4.8\r\n";
    }
    manager->SetSkinDirectory(dir.Path());
    manager->SetSkinName("Foo");
    ASSERT_TRUE(manager->SkinData()->Active) << manager->LastLoadError();
  }

  test::TempDir dir;
  TOwned<TsSkinManager> manager = CreateOwned<TsSkinManager>(nullptr);
  TOwned<TForm> form = CreateOwned<TForm>(nullptr);
  TsSkinProvider* provider = new TsSkinProvider(form.get());
};

TEST_F(SystemMenuTest, ItemsShowAndWorkAsTheBorderAndStateAllow) {
  TsSystemMenu menu(provider);
  struct Case {
    const char* what;
    TFormBorderStyle style;
    TBorderIcons icons;
    TWindowState state;
    // Restore, Move, Size, Minimize, Maximize, Close: visible, then enabled.
    std::vector<bool> visible, enabled;
  };
  const TBorderIcons all{biSystemMenu, biMinimize, biMaximize};
  // Booleans follow the order Restore, Move, Size, Minimize, Maximize, Close. In "maximized
  // sizeable", for example, every item shows, but Move and Maximize are disabled.
  const Case cases[] = {
      {"dialog", bsDialog, all, wsNormal, {0, 1, 0, 0, 0, 1}, {0, 1, 1, 1, 0, 1}},
      {"maximized sizeable", bsSizeable, all, wsMaximized, {1, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 0, 1}},
      {"single without minimize", bsSingle, {biSystemMenu, biMaximize}, wsNormal, {1, 1, 1, 0, 1, 1},
       {0, 1, 0, 0, 1, 1}},
      {"tool window", bsToolWindow, all, wsNormal, {0, 1, 0, 0, 0, 1}, {0, 1, 1, 1, 0, 1}},
      {"no system menu", bsSizeable, {biMinimize, biMaximize}, wsNormal, {0, 1, 1, 0, 0, 0}, {0, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->SetBorderStyle(c.style);
    form->SetBorderIcons(c.icons);
    form->SetWindowState(c.state);
    // Items are only recomputed here, so this call must follow the form changes.
    menu.UpdateItems();
    const TMenuItem* items[] = {menu.ItemRestore, menu.ItemMove, menu.ItemSize,
                                menu.ItemMinimize, menu.ItemMaximize, menu.ItemClose};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(items[i]->Visible(), c.visible[i]) << items[i]->Name();
      EXPECT_EQ(items[i]->Enabled(), c.enabled[i]) << items[i]->Name();
    }
  }
  EXPECT_EQ(menu.ItemClose->ShortCut(), scAlt | VK_F4);
  // The sixth top-level entry is a separator line.
  EXPECT_EQ(menu.Items()->Items(5)->Caption(), "-");
}

TEST_F(SystemMenuTest, TheSkinListBreaksEveryTwentySkinsAndChoosesWithoutAmpersands) {
  MakeSkins();
  TsSystemMenu menu(provider);
  menu.MakeSkinItems();
  TMenuItem* skins = menu.Items()->Items(0);
  EXPECT_EQ(skins->Name(), "SkinSelectItem");
  EXPECT_EQ(skins->Caption(), "Available skins");
  EXPECT_EQ(menu.Items()->Items(1)->Caption(), "-");
  ASSERT_EQ(skins->Count(), 45);
  for (int i = 0; i < skins->Count(); ++i) {
    // A break starts a new column at items 20 and 40, so 45 skins fall into columns of 20, 20 and
    // 5.
    EXPECT_EQ(skins->Items(i)->Break() == mbBreak, i == 20 || i == 40) << i;
    EXPECT_TRUE(skins->Items(i)->RadioItem());
  }
  // Foo is the first entry and the only one checked, because it is the loaded skin.
  EXPECT_TRUE(skins->Items(0)->Checked()) << "the skin in use";
  EXPECT_FALSE(skins->Items(1)->Checked());
  EXPECT_EQ(skins->Items(2)->Name(), "SkinSelectItem2");

  // The click takes the caption without its ampersand: "Skin &04" selects the skin "Skin 04".
  skins->Items(3)->SetCaption("Skin &04");
  skins->Items(3)->Click();
  EXPECT_EQ(manager->SkinName(), "Skin 04");
}

TEST_F(SystemMenuTest, TheSystemMenuIsASkinnedPopupWithoutAnExtraLine) {
  MakeSkins();
  // The extra line is switched on so the next check shows the system menu leaves it out anyway.
  manager->MenuSupport()->UseExtraLine = true;
  TsSkinableMenus menus(manager.get());
  TsSystemMenu menu(provider);
  menu.MakeSkinItems();
  menu.UpdateItems();
  menus.HookPopupMenu(&menu, true);
  HDC screen = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(screen);
  int w = 0, h = 0;
  // Measuring an item is what fills in the width that ExtraLineWidth reports.
  menus.MeasureItem(menu.ItemMove, &canvas, w, h);
  EXPECT_EQ(menus.ExtraLineWidth(false), 0) << "a menu that starts with the skin list has no extra line";

  // An ordinary popup has one, with its reminder caption when nobody gives it one.
  TPopupMenu other(nullptr);
  auto* item = new TMenuItem(&other);
  item->SetCaption("Other");
  other.Items()->Add(item);
  menus.HookPopupMenu(&other, true);
  menus.MeasureItem(item, &canvas, w, h);
  EXPECT_EQ(menus.ExtraLineWidth(false), 32);
  std::string caption;
  // The handler records the extra-line text it is offered; the default text it sees is checked
  // below.
  manager->OnGetMenuExtraLineData = [&](TMenuItem*, std::string&, std::string& text, TBitmap*&, bool&) {
    caption = text;
  };
  TPopupMenu third(nullptr);
  auto* third_item = new TMenuItem(&third);
  third.Items()->Add(third_item);
  menus.MeasureItem(third_item, &canvas, w, h);
  EXPECT_EQ(caption, "Don`t forget OnGetExtraLineData event...");
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, screen);

  form->SetBounds(80, 80, 300, 200);
  form->Show();
  kwtest::PumpUntilIdle();
  SeenPopup = nullptr;
  SeenSkinned = false;
  SeenMenus = &menus;
  // The timer is set before Popup, because Popup blocks in the menu loop and only the timer
  // callback can inspect and close the menu.
  SetTimer(nullptr, 0, 50, LookAndDismiss);
  menu.Popup(form->Left() + 20, form->Top() + 30);
  EXPECT_NE(SeenPopup, nullptr);
  EXPECT_TRUE(SeenSkinned) << "the skinned menus drew the popup and took its window";
}

TEST(TitleButtons, ANewButtonIsNamedByItsClassAndKeepsACopyOfItsGlyph) {
  TsTitleButtons buttons(nullptr);
  TsTitleButton* button = buttons.Add();
  EXPECT_EQ(button->Name(), "TsTitleButton");
  EXPECT_EQ(button->GetDisplayName(), "TsTitleButton");
  EXPECT_TRUE(button->UseSkinData);
  EXPECT_TRUE(button->Enabled);
  button->SetName("Pin");
  EXPECT_EQ(button->GetDisplayName(), "Pin");
  TBitmap glyph(4, 3, pf24bit);
  button->SetGlyph(glyph);
  // The button's glyph keeps its 4-pixel width after the caller's bitmap is resized, so SetGlyph
  // stored a copy.
  glyph.SetSize(8, 8);
  EXPECT_EQ(button->Glyph()->Width(), 4) << "a copy, not the caller's bitmap";
  TsTitleIcon icon;
  EXPECT_EQ(icon.Width, 0);
  EXPECT_EQ(icon.Height, 0);
}

}  // namespace
