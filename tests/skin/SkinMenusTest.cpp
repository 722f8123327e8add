// Skinned menus on a shown form with the program's skin: a popup with normal, checked, disabled,
// caption and divider items is measured and drawn from the skin while a timer looks at it and
// dismisses it; one item's picture is the skin's item face with its check glyph, blended into the
// popup when disabled; the menu bar's items take the top-line handlers and show their shortcuts;
// items with their own handlers keep them; unhooking takes only the menus' own handlers off. The
// manager's own menus follow its skin and its popups setting, its hook on the application window
// hands them the popup windows it is told of, and a popup's picture goes with the skin.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/Canvas.h"
#include "gui/Form.h"
#include "gui/ImgList.h"
#include "gui/Menus.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/SkinPixels.h"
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

  // One item painted as its menu paints it, on a picture of its own (no popup window).
  std::unique_ptr<TBitmap> PaintItem(TsSkinableMenus& menus, TMenuItem* item, TOwnerDrawState state = {}) {
    auto bmp = NewBitmap24(ItemWidth, ItemHeight);
    menus.DrawItem(item, bmp->Canvas(), RECT{0, 0, ItemWidth, ItemHeight}, state);
    return bmp;
  }
  static constexpr int ItemWidth = 160, ItemHeight = 24;

  // Items painted without a popup window post their word to the application window; the items
  // go with the test, so their words go too.
  static void DropPostedItems() {
    MSG msg;
    while (PeekMessageA(&msg, Application->Handle(), WM_ACPOPUPWINDOW, WM_ACPOPUPWINDOW2, PM_REMOVE)) {
    }
  }

  int MaskIndex(const std::string& section, const std::string& key) {
    return manager->GetMaskIndex(manager->GetSkinIndex(section), section, key);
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

TEST_F(SkinMenusTest, AnItemIsTheSkinsItemFaceWithItsCheckGlyphAndADisabledOneIsBlendedIntoThePopup) {
  TsSkinableMenus menus(manager.get());
  auto* popup = new TPopupMenu(form.get());
  TMenuItem* plain = AddItem(popup->Items(), "Plain");
  TMenuItem* radio = AddItem(popup->Items(), "Radio");
  radio->SetRadioItem(true);
  AddItem(popup->Items(), "A caption long enough to make the popup wider than the items painted here");
  menus.HookPopupMenu(popup, true);

  // The face, right of the caption: the popup's picture through the skin's see-through normal
  // item, the centre of the item image's hot cell when selected.
  const int face = MaskIndex("MENUITEM", "BORDERSMASK");
  ASSERT_TRUE(manager->IsValidMaskIndex(face));
  const TacMaskShape faceShape = MaskShape(manager->Masks[face]);
  const POINT onFace{ItemWidth - 12, ItemHeight / 2};
  const auto normal = PaintItem(menus, plain);
  ASSERT_NE(menus.PopupPicture(), nullptr);
  EXPECT_TRUE(kwtest::Near(kwtest::PixelAt(normal.get(), onFace.x, onFace.y),
                           kwtest::PixelAt(menus.PopupPicture(), onFace.x + menus.BorderWidth, onFace.y + menus.BorderWidth)));
  TOwnerDrawState selected;
  selected.Include(odSelected);
  const TColor hotFace =
      kwtest::CellPixel(manager.get(), face, 1, faceShape.CellWidth() / 2, faceShape.CellHeight() / 2);
  EXPECT_TRUE(kwtest::Near(kwtest::PixelAt(PaintItem(menus, plain, selected).get(), onFace.x, onFace.y), hotFace));
  EXPECT_NE(kwtest::PixelAt(normal.get(), onFace.x, onFace.y), hotFace);

  // A checked item shows the check image of its kind, or the checked box where the skin lacks it.
  const struct {
    TMenuItem* item;
    const char* hidden;  // an image taken out of the skin for the case, or nullptr
    const char* shown;
  } cases[] = {{plain, nullptr, "CHECK"},
               {radio, nullptr, "RADIOCHECKED"},
               {plain, "CHECK", "BOXCHECKED"},
               {radio, "RADIOCHECKED", "BOXCHECKED"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item->Caption()) + (c.hidden ? std::string(" without ") + c.hidden : ""));
    const int hidden = c.hidden ? MaskIndex("GLOBALINFO", c.hidden) : -1;
    if (c.hidden) manager->Masks[hidden].PropertyName = "TAKEN OUT";
    c.item->SetChecked(false);
    const auto expected = PaintItem(menus, c.item);
    const int glyph = MaskIndex("GLOBALINFO", c.shown);
    ASSERT_TRUE(manager->IsValidMaskIndex(glyph));
    const TacMaskShape shape = MaskShape(manager->Masks[glyph]);
    const POINT at{menus.Margin, (ItemHeight - shape.CellHeight()) / 2};
    DrawSkinGlyph(expected.get(), {at.x, at.y}, 0, 1, manager->Masks[glyph]);
    c.item->SetChecked(true);
    const auto bmp = PaintItem(menus, c.item);
    c.item->SetChecked(false);
    if (c.hidden) manager->Masks[hidden].PropertyName = c.hidden;
    int differing = 0;
    for (int y = at.y; y < at.y + shape.CellHeight(); ++y)
      for (int x = at.x; x < at.x + shape.CellWidth(); ++x)
        differing += kwtest::PixelAt(bmp.get(), x, y) != kwtest::PixelAt(expected.get(), x, y);
    EXPECT_EQ(differing, 0);
  }

  // A disabled item is four parts its own picture to six parts the popup's picture under it,
  // not its own face: seen in the icon column, where the item's face covers the popup's
  // picture with another colour.
  const POINT inIconColumn{4, 6};
  const auto faceOnly = PaintItem(menus, plain);
  ASSERT_NE(menus.PopupPicture(), nullptr);
  ASSERT_LT(inIconColumn.x, menus.Margin + 16 + menus.Spacing) << "left of the caption";
  const TColor under = kwtest::PixelAt(menus.PopupPicture(), inIconColumn.x + menus.BorderWidth,
                                       inIconColumn.y + menus.BorderWidth);
  ASSERT_FALSE(kwtest::Near(kwtest::PixelAt(faceOnly.get(), inIconColumn.x, inIconColumn.y), under, 8))
      << "the face and the popup's picture differ there";
  const TColor red = RGB(255, 0, 0);
  TMenuItem* disabled = AddItem(popup->Items(), "Disabled");
  disabled->SetEnabled(false);
  menus.OnDrawItem = [&](TObject*, TCanvas* canvas, const RECT&, TOwnerDrawState, TsMenuItemType) {
    FillDCRect(canvas->Handle(), {2, 4, 8, 10}, red);
  };
  EXPECT_EQ(kwtest::PixelAt(PaintItem(menus, plain).get(), inIconColumn.x, inIconColumn.y), red);
  const auto bmp = PaintItem(menus, disabled);
  const TColor blended = RGB(std::lround(0.4 * 255 + 0.6 * GetRValue(under)), std::lround(0.6 * GetGValue(under)),
                             std::lround(0.6 * GetBValue(under)));
  EXPECT_TRUE(kwtest::Near(kwtest::PixelAt(bmp.get(), inIconColumn.x, inIconColumn.y), blended, 1))
      << std::hex << kwtest::PixelAt(bmp.get(), inIconColumn.x, inIconColumn.y) << " " << blended;
  menus.OnDrawItem = nullptr;
  DropPostedItems();
}

TEST_F(SkinMenusTest, ItemsAndTheMenuLineUseTheCharsetOfTheirForm) {
  Create<TsSkinProvider>(form.get());
  form->HandleNeeded();
  form->Font()->SetCharset(GREEK_CHARSET);
  TsSkinableMenus menus(manager.get());
  auto* popup = new TPopupMenu(form.get());
  TMenuItem* item = AddItem(popup->Items(), "Item");
  auto* bar = new TMainMenu(form.get());
  TMenuItem* file = AddItem(bar->Items(), "&File");
  bar->SetForm(form.get());
  std::vector<int> drawnIn;
  menus.OnDrawItem = [&](TObject*, TCanvas* canvas, const RECT&, TOwnerDrawState, TsMenuItemType) {
    drawnIn.push_back(canvas->Font()->Charset());
  };
  auto measured = NewBitmap24(10, 10);
  int w = 0, h = 0;
  menus.MeasureItem(item, measured->Canvas(), w, h);
  EXPECT_EQ(measured->Canvas()->Font()->Charset(), GREEK_CHARSET);
  PaintItem(menus, item);
  const int top = GetFormProvider(form.get())->MenuLineTop();
  auto line = NewBitmap24(120, top + 19);
  menus.DrawTopLineItem(file, line->Canvas(), RECT{0, top, 120, top + 19}, {});
  EXPECT_EQ(drawnIn, (std::vector<int>{GREEK_CHARSET, GREEK_CHARSET}));
  menus.OnDrawItem = nullptr;
  DropPostedItems();
}

TEST_F(SkinMenusTest, ADisabledItemsImageFromTheListIsDrawnDisabled) {
  TsSkinableMenus menus(manager.get());
  auto* images = new TImageList(form.get());
  images->SetSize(16, 16);
  auto red = NewBitmap24(16, 16);
  FillDCRect(red->Canvas()->Handle(), {0, 0, 16, 16}, RGB(255, 0, 0));
  images->Add(red.get(), nullptr);
  auto* popup = new TPopupMenu(form.get());
  popup->SetImages(images);
  TMenuItem* enabled = AddItem(popup->Items(), "Enabled");
  TMenuItem* disabled = AddItem(popup->Items(), "Disabled");
  enabled->SetImageIndex(0);
  disabled->SetImageIndex(0);
  disabled->SetEnabled(false);
  menus.HookPopupMenu(popup, true);
  // The middle of the glyph: red on the enabled item; on the disabled one the list's disabled
  // look in the system's grey shades, faded into the popup, and no red.
  const int at = (ItemHeight - 16) / 2 + 8;
  auto redness = [](TColor c) { return int(GetRValue(c)) - std::max<int>(GetGValue(c), GetBValue(c)); };
  EXPECT_EQ(kwtest::PixelAt(PaintItem(menus, enabled).get(), at, at), RGB(255, 0, 0));
  const auto bmp = PaintItem(menus, disabled);
  EXPECT_LT(redness(kwtest::PixelAt(bmp.get(), at, at)), 30) << std::hex << kwtest::PixelAt(bmp.get(), at, at);
  DropPostedItems();
}

TEST_F(SkinMenusTest, EachItemBringsItsPartOfThePopupsFrameAndAFramePaintAloneRestoresAllOfIt) {
  TsSkinableMenus menus(manager.get());
  auto* popup = new TPopupMenu(form.get());
  TMenuItem* items[] = {AddItem(popup->Items(), "First"), AddItem(popup->Items(), "Second"),
                        AddItem(popup->Items(), "Third")};
  menus.HookPopupMenu(popup, true);
  // A window standing in for the popup's, its items 24 high inside a 3-pixel frame.
  const int w = 166, h = 3 * 24 + 6;
  form->SetBorderStyle(bsNone);
  form->SetBounds(60, 60, w, h);
  form->Show();
  kwtest::PumpUntilIdle();
  HWND wnd = form->Handle();
  auto rectOf = [](int i) { return RECT{3, 3 + 24 * i, w - 3, 27 + 24 * i}; };
  auto draw = [&](int i) {
    HDC dc = GetDC(wnd);
    TCanvas canvas;
    canvas.SetHandle(dc);
    menus.DrawItem(items[i], &canvas, rectOf(i), {});
    canvas.SetHandle(nullptr);
    ReleaseDC(wnd, dc);
  };
  const TColor junk = RGB(1, 2, 3);
  auto spoil = [&] {
    HDC dc = GetWindowDC(wnd);
    FillDCRect(dc, {0, 0, w, h}, junk);
    ReleaseDC(wnd, dc);
  };
  auto shown = [&](int x, int y) {
    HDC dc = GetWindowDC(wnd);
    const TColor c = static_cast<TColor>(GetPixel(dc, x, y));
    ReleaseDC(wnd, dc);
    return c;
  };
  draw(0);
  ASSERT_EQ(menus.PopupWindow(), wnd);
  TBitmap* picture = menus.PopupPicture();
  ASSERT_NE(picture, nullptr);
  auto frame = [&](int x, int y) { return kwtest::PixelAt(picture, x, y); };
  const int mid[] = {15, 39, 63};
  ASSERT_NE(frame(1, mid[1]), junk);

  spoil();
  draw(1);
  EXPECT_EQ(shown(1, mid[1]), frame(1, mid[1])) << "the left strip beside the item";
  EXPECT_EQ(shown(w - 2, mid[1]), frame(w - 2, mid[1])) << "the right strip beside the item";
  EXPECT_EQ(shown(1, mid[0]), junk) << "not beside another item";
  EXPECT_EQ(shown(w / 2, 1), junk) << "the top strip comes with the first item";
  EXPECT_EQ(shown(w / 2, h - 2), junk) << "the bottom strip comes with the last item";
  draw(0);
  EXPECT_EQ(shown(w / 2, 1), frame(w / 2, 1));
  draw(2);
  EXPECT_EQ(shown(w / 2, h - 2), frame(w / 2, h - 2));

  // The frame painted again alone, with no item: all of it shows the picture.
  spoil();
  EXPECT_EQ(SendMessageA(wnd, WM_NCPAINT, 1, 0), 1);
  for (const POINT p : {POINT{1, mid[0]}, POINT{w / 2, 1}, POINT{w - 2, mid[2]}, POINT{w / 2, h - 2}})
    EXPECT_EQ(shown(p.x, p.y), frame(p.x, p.y)) << p.x << "," << p.y;
  form->Hide();
}

TEST_F(SkinMenusTest, AMenuBarItemShowsItsShortcutBesideItsCaption) {
  Create<TsSkinProvider>(form.get());
  form->HandleNeeded();
  TsSkinableMenus menus(manager.get());
  auto* bar = new TMainMenu(form.get());
  TMenuItem* file = AddItem(bar->Items(), "&File");
  bar->SetForm(form.get());
  TsSkinProvider* provider = GetFormProvider(form.get());
  ASSERT_NE(provider, nullptr);
  const int top = provider->MenuLineTop();
  auto paint = [&] {
    auto bmp = NewBitmap24(120, top + 19);
    menus.DrawTopLineItem(file, bmp->Canvas(), RECT{0, top, 120, top + 19}, {});
    return bmp;
  };
  const auto without = paint();
  file->SetShortCut(scCtrl | 'F');
  const auto with = paint();
  int differing = 0;
  for (int x = 0; x < 120; ++x) differing += kwtest::PixelAt(with.get(), x, top + 9) != kwtest::PixelAt(without.get(), x, top + 9);
  EXPECT_GT(differing, 10) << "the shortcut's text shows";
}

TEST_F(SkinMenusTest, APopupsPictureGoesWithTheSkinItWasDrawnWith) {
  Create<TsSkinProvider>(form.get());
  form->HandleNeeded();
  TsSkinableMenus* menus = manager->SkinableMenus();
  auto* popup = new TPopupMenu(form.get());
  TMenuItem* item = AddItem(popup->Items(), "Item");
  for (const int code : {SKC_SKINREMOVED, SKC_SKINLOADED}) {
    SCOPED_TRACE(code);
    PaintItem(*menus, item);
    ASSERT_NE(menus->PopupPicture(), nullptr);
    SendMessageA(form->Handle(), SM_ALPHACMD, SkinCmdWParam(code), reinterpret_cast<LPARAM>(manager.get()));
    EXPECT_EQ(menus->PopupPicture(), nullptr);
  }
  DropPostedItems();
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
  const bool nt = manager->IsNTFamily();
  manager->SetIsNTFamily(false);
  Seen = TSeen{};
  Seen.menus = menus;
  Seen.shot = "skin-menus-popup-posted";
  SetTimer(nullptr, 0, 400, LookAndDismiss);
  popup->Popup(form->Left() + 40, form->Top() + 60);
  manager->SetIsNTFamily(nt);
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
  const bool nt = manager->IsNTFamily();
  manager->SetIsNTFamily(false);
  PostMessageA(Application->Handle(), WM_ACPOPUPWINDOW2, 0, 0);
  Named = TNamed{};
  Named.menus = menus;
  SetTimer(nullptr, 0, 400, NameThePopupAndDismiss);
  popup->Popup(form->Left() + 40, form->Top() + 60);
  manager->SetIsNTFamily(nt);
  EXPECT_FALSE(Named.hookedBefore);
  EXPECT_TRUE(Named.hookedAfter);
  kwtest::PumpUntilIdle();
  menus->HookPopupMenu(popup, false);
}

}  // namespace
