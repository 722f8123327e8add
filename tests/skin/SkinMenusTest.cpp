// Skinned menus on a shown form with the program's skin: a popup with normal, checked, disabled,
// caption and divider items is measured and drawn from the skin while a timer looks at it and
// dismisses it; the menu bar's items take the top-line handlers; items with their own handlers
// keep them; unhooking takes only the menus' own handlers off. The manager's own menus follow
// its skin and its popups setting, and its hook on the application window hands them the popup
// windows it is told of.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>

#include "gui/Form.h"
#include "gui/Menus.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/SkinnedFormTest.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using namespace kw;

// What the timer saw while the popup was open.
struct TSeen {
  TsSkinableMenus* menus = nullptr;
  HWND popup = nullptr;
  bool hooked = false;
  bool pictureReady = false;
  COLORREF frameOnScreen = CLR_INVALID;
  COLORREF frameInPicture = CLR_INVALID;
  const char* shot = "skin-menus-popup";
} Seen;

void CALLBACK LookAndDismiss(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  Seen.popup = FindWindowA("#32768", nullptr);
  if (Seen.popup) {
    kwtest::SaveScreenshot(Seen.popup, Seen.shot);
    Seen.hooked = Seen.menus->PopupWindow() == Seen.popup;
    Seen.pictureReady = Seen.menus->PopupPicture() != nullptr;
    if (Seen.pictureReady) {
      HDC dc = GetWindowDC(Seen.popup);
      Seen.frameOnScreen = GetPixel(dc, 1, 1);
      ReleaseDC(Seen.popup, dc);
      Seen.frameInPicture = GetPixel(Seen.menus->PopupPicture()->Canvas()->Handle(), 1, 1);
    }
  }
  EndMenu();
}

class SkinMenusTest : public test::SkinnedFormTest {
 protected:
  void SetUp() override {
    SkinnedFormTest::SetUp();
    form->SetBounds(60, 60, 360, 240);
    form->SetCaption("Skinned menus");
  }

  TMenuItem* AddItem(TMenuItem* parent, const std::string& caption) {
    auto* item = new TMenuItem(form.get());
    item->SetCaption(caption);
    parent->Add(item);
    return item;
  }
};

TEST_F(SkinMenusTest, APopupIsMeasuredAndDrawnFromTheSkinAndItsWindowTakesThePicturesFrame) {
  TsSkinableMenus menus(manager.get());
  auto* popup = new TPopupMenu(form.get());
  TMenuItem* open = AddItem(popup->Items(), "&Open");
  open->SetShortCut(scCtrl | 'O');
  AddItem(popup->Items(), "-Group-");
  TMenuItem* radio = AddItem(popup->Items(), "Radio choice");
  radio->SetRadioItem(true);
  radio->SetChecked(true);
  AddItem(popup->Items(), "-");
  AddItem(popup->Items(), "Disabled")->SetEnabled(false);
  TMenuItem* own = AddItem(popup->Items(), "Own measure");
  bool ownMeasured = false;
  own->OnMeasureItem = [&](TObject*, TCanvas*, int& w, int& h) {
    ownMeasured = true;
    w = 120;
    h = 20;
  };
  menus.HookPopupMenu(popup, true);
  EXPECT_TRUE(popup->OwnerDraw());
  EXPECT_EQ(open->OnMeasureItem.Object(), &menus);
  EXPECT_NE(own->OnMeasureItem.Object(), &menus) << "an item's own handler stays";

  // Measures: a divider is 2 high, a caption item has no glyph room in its height.
  HDC screen = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(screen);
  int w = 0, h = 0;
  menus.MeasureItem(popup->Items()->Items(3), &canvas, w, h);
  EXPECT_EQ(h, 2);
  menus.MeasureItem(open, &canvas, w, h);
  const int line = static_cast<int>(std::lround(canvas.TextHeight("W") * 1.25));
  EXPECT_EQ(h, std::max(line, 16) + 2 * menus.Margin);
  EXPECT_GT(w, canvas.TextWidth("&Open"));
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(MenuItemType(popup->Items()->Items(1)), smCaption);
  EXPECT_EQ(MenuItemType(popup->Items()->Items(3)), smDivider);
  EXPECT_EQ(MenuItemType(open), smNormal);

  form->Show();
  kwtest::PumpUntilIdle();
  Seen = TSeen{};
  Seen.menus = &menus;
  SetTimer(nullptr, 0, 400, LookAndDismiss);
  popup->Popup(form->Left() + 40, form->Top() + 60);
  ASSERT_NE(Seen.popup, nullptr) << "the popup was open when the timer came";
  EXPECT_TRUE(ownMeasured);
  EXPECT_TRUE(Seen.pictureReady) << "the popup's picture was made from the skin";
  EXPECT_TRUE(Seen.hooked) << "the popup window is subclassed";
  EXPECT_EQ(Seen.frameOnScreen, Seen.frameInPicture) << "the window's frame is the picture's";
  kwtest::PumpUntilIdle();
  EXPECT_EQ(menus.PopupPicture(), nullptr) << "the popup's picture goes with its window";

  menus.HookPopupMenu(popup, false);
  EXPECT_FALSE(open->OnMeasureItem);
  EXPECT_TRUE(own->OnMeasureItem) << "unhooking leaves other handlers alone";
}

TEST_F(SkinMenusTest, TheMenuBarsItemsAreDrawnOverTheMenuLine) {
  TsSkinableMenus menus(manager.get());
  auto* bar = new TMainMenu(form.get());
  TMenuItem* file = AddItem(bar->Items(), "&File");
  AddItem(file, "E&xit");
  AddItem(bar->Items(), "&Help")->SetEnabled(false);
  bar->SetForm(form.get());
  menus.HookMainMenu(bar, true);
  EXPECT_TRUE(bar->OwnerDraw());
  EXPECT_EQ(file->OnAdvancedDrawItem.Object(), &menus);
  EXPECT_EQ(file->Items(0)->OnAdvancedDrawItem.Object(), &menus) << "its popup items are skinned too";
  form->Show();
  kwtest::PumpUntilIdle();
  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(form->Handle(), GetMenu(form->Handle()), 0, &item));
  EXPECT_EQ(item.bottom - item.top, GetSystemMetrics(SM_CYMENU) - 1);
  kwtest::SaveScreenshot(form->Handle(), "skin-menus-bar");
  menus.HookMainMenu(bar, false);
  EXPECT_FALSE(file->OnAdvancedDrawItem);
  EXPECT_FALSE(bar->OwnerDraw());
}

// The skinned menus the manager keeps: they follow the skin and the popups setting, and their
// border width is found again for each new skin.
TEST_F(SkinMenusTest, TheManagersMenusFollowTheSkinAndThePopupsSetting) {
  TsSkinableMenus* menus = manager->SkinableMenus();
  ASSERT_NE(menus, nullptr);
  TPopupMenu* popup = Create<TPopupMenu>(Application);
  TMenuItem* item = AddItem(popup->Items(), "Item");
  manager->SetActive(false);
  EXPECT_FALSE(menus->Active());
  EXPECT_FALSE(popup->OwnerDraw()) << "no skin, no skinned menus";
  manager->SetActive(true);
  EXPECT_TRUE(menus->Active());
  EXPECT_TRUE(popup->OwnerDraw()) << "a new skin hooks the application's popups";
  EXPECT_EQ(item->OnMeasureItem.Object(), menus);

  manager->SetSkinnedPopups(false);
  EXPECT_FALSE(popup->OwnerDraw()) << "popups are let go at once";
  EXPECT_FALSE(item->OnMeasureItem);
  manager->SetSkinnedPopups(true);
  EXPECT_TRUE(popup->OwnerDraw());
  EXPECT_EQ(item->OnMeasureItem.Object(), menus);

  // A skin without "MAINMENU" has no menu border; the program's skin has one again.
  const int border = menus->SkinBorderWidth();
  EXPECT_GT(border, 0);
  TsStoredSkin* bare = manager->InternalSkins()->Add();
  bare->Name = "Bare";
  TsSkinGeneral* global = bare->GeneralData.Add();
  global->SectionName = "GLOBALINFO";
  global->GradientData = " ";
  manager->SetSkinName("Bare");
  EXPECT_EQ(menus->SkinBorderWidth(), 0);
  manager->SetSkinName("skin");
  EXPECT_EQ(menus->SkinBorderWidth(), border);
  Free(popup);
}

// The hook on the application window takes the popup windows it is told of. Without the NT
// family's window lookup, a drawn item posts the message itself and the hook finds its window.
TEST_F(SkinMenusTest, TheApplicationWindowsHookSubclassesThePopupOfAPostedItem) {
  TMessage none{WM_ACPOPUPWINDOW, 0, 0, 0};
  EXPECT_TRUE(manager->MainWindowHook(none)) << "no item: nothing to do, but handled";
  TMessage theme{WM_THEMECHANGED, 0, 0, 0};
  EXPECT_TRUE(manager->MainWindowHook(theme));
  TMessage other{WM_USER, 0, 0, 0};
  EXPECT_FALSE(manager->MainWindowHook(other));

  TsSkinableMenus* menus = manager->SkinableMenus();
  auto* popup = new TPopupMenu(form.get());
  TMenuItem* hidden = AddItem(popup->Items(), "Hidden");
  hidden->SetVisible(false);
  // The one item shown is the first of the native menu, not the second.
  TMenuItem* first = AddItem(popup->Items(), "Shown");
  menus->HookPopupMenu(popup, true);
  // A closed menu has no window to take.
  TMessage closed{WM_ACPOPUPWINDOW, 0, reinterpret_cast<LPARAM>(first), 0};
  EXPECT_TRUE(manager->MainWindowHook(closed));
  EXPECT_EQ(menus->PopupWindow(), nullptr);

  form->Show();
  kwtest::PumpUntilIdle();
  const bool nt = IsNTFamily;
  IsNTFamily = false;
  Seen = TSeen{};
  Seen.menus = menus;
  Seen.shot = "skin-menus-popup-posted";
  SetTimer(nullptr, 0, 400, LookAndDismiss);
  popup->Popup(form->Left() + 40, form->Top() + 60);
  IsNTFamily = nt;
  ASSERT_NE(Seen.popup, nullptr);
  EXPECT_TRUE(Seen.pictureReady);
  EXPECT_TRUE(Seen.hooked) << "the posted item led the hook to its popup window";
  kwtest::PumpUntilIdle();
  menus->HookPopupMenu(popup, false);
}

// A popup window named by the message is taken as it is. The items post nothing while a
// message of the kind is waiting, so the window is known only from the one sent here.
struct TNamed {
  TsSkinableMenus* menus = nullptr;
  bool hookedBefore = true;
  bool hookedAfter = false;
} Named;

void CALLBACK NameThePopupAndDismiss(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND popup = FindWindowA("#32768", nullptr);
  Named.hookedBefore = popup && Named.menus->PopupWindow() == popup;
  SendMessageA(Application->Handle(), WM_ACPOPUPWINDOW2, 0, reinterpret_cast<LPARAM>(popup));
  Named.hookedAfter = popup && Named.menus->PopupWindow() == popup;
  EndMenu();
}

TEST_F(SkinMenusTest, TheHookTakesAPopupWindowItIsGiven) {
  TsSkinableMenus* menus = manager->SkinableMenus();
  auto* popup = new TPopupMenu(form.get());
  AddItem(popup->Items(), "Only");
  menus->HookPopupMenu(popup, true);
  form->Show();
  kwtest::PumpUntilIdle();
  const bool nt = IsNTFamily;
  IsNTFamily = false;
  PostMessageA(Application->Handle(), WM_ACPOPUPWINDOW2, 0, 0);
  Named = TNamed{};
  Named.menus = menus;
  SetTimer(nullptr, 0, 400, NameThePopupAndDismiss);
  popup->Popup(form->Left() + 40, form->Top() + 60);
  IsNTFamily = nt;
  EXPECT_FALSE(Named.hookedBefore);
  EXPECT_TRUE(Named.hookedAfter);
  kwtest::PumpUntilIdle();
  menus->HookPopupMenu(popup, false);
}

}  // namespace
