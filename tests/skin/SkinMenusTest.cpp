// Skinned menus on a shown form with the program's skin: a popup with normal, checked, disabled,
// caption and divider items is measured and drawn from the skin while a timer looks at it and
// dismisses it; the menu bar's items take the top-line handlers; items with their own handlers
// keep them; unhooking takes only the menus' own handlers off.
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
} Seen;

void CALLBACK LookAndDismiss(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  Seen.popup = FindWindowA("#32768", nullptr);
  if (Seen.popup) {
    kwtest::SaveScreenshot(Seen.popup, "skin-menus-popup");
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
  kwtest::PumpMessages(100);
  Seen = TSeen{};
  Seen.menus = &menus;
  SetTimer(nullptr, 0, 400, LookAndDismiss);
  popup->Popup(form->Left() + 40, form->Top() + 60);
  ASSERT_NE(Seen.popup, nullptr) << "the popup was open when the timer came";
  EXPECT_TRUE(ownMeasured);
  EXPECT_TRUE(Seen.pictureReady) << "the popup's picture was made from the skin";
  EXPECT_TRUE(Seen.hooked) << "the popup window is subclassed";
  EXPECT_EQ(Seen.frameOnScreen, Seen.frameInPicture) << "the window's frame is the picture's";
  kwtest::PumpMessages(100);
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
  kwtest::PumpMessages(200);
  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(form->Handle(), GetMenu(form->Handle()), 0, &item));
  EXPECT_EQ(item.bottom - item.top, GetSystemMetrics(SM_CYMENU) - 1);
  kwtest::SaveScreenshot(form->Handle(), "skin-menus-bar");
  menus.HookMainMenu(bar, false);
  EXPECT_FALSE(file->OnAdvancedDrawItem);
  EXPECT_FALSE(bar->OwnerDraw());
}

}  // namespace
