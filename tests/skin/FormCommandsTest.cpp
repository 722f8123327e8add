// The skinned form's window commands as a user gives them: minimised by its caption button and
// restored by the minimised strip's own button, then tabbed through; the skinned system menu
// opened by Alt+Space and driven by its letters, arrows, Enter and Escape; Alt+F4.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/Application.h"
#include "skin/SkinControlsSupport.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sCheckBox.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sPageControl.h"
#include "skin/core/sSkinFormat.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSystemMenu.h"
#include "support/CaptionButtonClick.h"
#include "support/MenuProbe.h"

namespace {

using namespace kw;

class FormCommands : public kwtest::SkinnedForm {
 protected:
  void SetUp() override {
    SkinnedForm::SetUp();
    provider = Create<TsSkinProvider>(form.get());
    provider->SetMakeSkinMenu(false);  // the window's commands alone, as the program has them
    form->SetCaption("Window commands");
    pages = Add<TsPageControl>(0, 0, 0, 0);
    pages->SetAlign(alClient);
    for (const char* caption : {"1. Select scan source", "2. Scan", "3. Recover"}) {
      auto* sheet = Create<TsTabSheet>(form.get());
      sheet->SetPageControl(pages);
      sheet->SetCaption(caption);
    }
    pages->SetActivePageIndex(0);
    TWinControl* sheet = pages->ActivePage();
    auto* edit = Create<TsEdit>(form.get());
    auto* addFolder = Create<TsButton>(form.get());
    auto* keep = Create<TsCheckBox>(form.get());
    startScan = Create<TsButton>(form.get());
    int top = 16;
    for (TWinControl* control : std::vector<TWinControl*>{edit, addFolder, keep, startScan}) {
      control->SetParent(sheet);
      control->SetBounds(16, top, 140, 24);
      control->SetTabStop(true);
      top += 34;
    }
    addFolder->SetCaption("Add Folder");
    keep->SetCaption("Keep folders structure");
    startScan->SetCaption("Start Scan");
    startScan->OnClick = TNotifyEvent([this](TObject*) { ++startScanClicks; });
    tabStops = {pages, edit, addFolder, keep, startScan};
  }

  bool Iconic() { return IsIconic(form->Handle()) != 0; }

  void MinimiseByTheCaptionButton() {
    kwtest::ClickCaptionButton(provider, form->Handle(), HTMINBUTTON);
    ASSERT_TRUE(kwtest::RunUntil([&] { return Iconic(); }, 5000));
    kwtest::Settle(100);
    kwtest::SaveScreenshot(form->Handle(), "form-minimised-strip");
  }

  // The strip shows its restore button where the minimise button was.
  void RestoreByTheStripsButton() {
    kwtest::ClickCaptionButton(provider, form->Handle(), HTMINBUTTON);
    ASSERT_TRUE(kwtest::RunUntil([&] { return !Iconic(); }, 5000)) << "the strip's restore button restores";
    kwtest::Settle(100);
    kwtest::SaveScreenshot(form->Handle(), "form-restored-from-strip");
  }

  // Alt+Space, then `keys` pressed in the menu it drops; true once the menu was up and is gone.
  bool AltSpaceThen(std::vector<WORD> keys, const std::string& screenshot = {}) {
    kwtest::ProbeNextMenuKeys(menu, std::move(keys), screenshot, screenshot.empty() ? nullptr : form->Handle());
    kwtest::PressWithAlt(VK_SPACE);
    const bool done = kwtest::RunUntil([&] { return menu.seen && !FindWindowA("#32768", nullptr); }, 5000);
    kwtest::Settle(100);
    return done;
  }

  TsSkinProvider* provider = nullptr;
  TsPageControl* pages = nullptr;
  TsButton* startScan = nullptr;
  int startScanClicks = 0;
  std::vector<TWinControl*> tabStops;
  kwtest::MenuProbe menu;
};

// The program's window is the application's main form: minimised, it is its own strip, and the
// strip's button restores it.
TEST_F(FormCommands, TheMainFormsMinimisedStripIsRestoredByItsOwnButton) {
  Application->SetMainForm(form.get());
  ShowForm();
  const RECT normal = form->BoundsRect();
  MinimiseByTheCaptionButton();
  RestoreByTheStripsButton();
  Application->SetMainForm(nullptr);
  EXPECT_EQ(form->BoundsRect().right - form->BoundsRect().left, normal.right - normal.left);
  EXPECT_EQ(form->BoundsRect().bottom - form->BoundsRect().top, normal.bottom - normal.top);
}

// Minimised, the page control is too narrow for its tabs and gets its arrows; restored, it frees
// them. Tab then reaches every control once and comes back to where it started.
TEST_F(FormCommands, MinimisedRestoredAndTabbedThroughEveryControlOnce) {
  ShowForm();
  MinimiseByTheCaptionButton();
  ASSERT_NE(pages->UpDown(), nullptr) << "the tabs no longer fit the minimised form";
  RestoreByTheStripsButton();
  ASSERT_EQ(pages->UpDown(), nullptr) << "all tabs fit again";
  ASSERT_TRUE(kwtest::RunUntil([&] { return form->ActiveControl() != nullptr; }, 5000));
  TWinControl* start = form->ActiveControl();
  std::vector<TWinControl*> reached;
  for (size_t i = 0; i < tabStops.size(); ++i) {
    TWinControl* before = form->ActiveControl();
    kwtest::PressKey(VK_TAB);
    ASSERT_TRUE(kwtest::RunUntil([&] { return form->ActiveControl() != before; }, 5000)) << "press " << i + 1;
    reached.push_back(form->ActiveControl());
  }
  EXPECT_EQ(reached.back(), start) << "round to the start";
  std::sort(reached.begin(), reached.end());
  std::vector<TWinControl*> expected = tabStops;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reached, expected) << "each control once";
}

// The form has no system menu of the system's own: Alt+Space drops the skinned one under the
// title icon and reaches no control; its letters, arrows and Enter choose; Escape closes it.
TEST_F(FormCommands, AltSpaceDropsTheSkinnedSystemMenuThatTheKeyboardDrives) {
  ShowForm();
  startScan->SetFocus();
  TsSystemMenu* sys = provider->SystemMenu();
  ASSERT_NE(sys, nullptr);

  ASSERT_TRUE(AltSpaceThen({VK_ESCAPE}, "form-system-menu-alt-space"));
  RECT window;
  GetWindowRect(form->Handle(), &window);
  const TRect icon = provider->IconRect();
  EXPECT_EQ(menu.rect.left, window.left + provider->SysBorderWidth());
  EXPECT_EQ(menu.rect.top, window.top + (icon.bottom - icon.top) + provider->BottomFrameHeight());
  EXPECT_EQ(menu.ids.front(), sys->ItemRestore->Command());
  EXPECT_EQ(startScanClicks, 0) << "the focused button is not pressed";
  EXPECT_FALSE(startScan->Pressed);
  EXPECT_TRUE(startScan->Focused());
  EXPECT_FALSE(IsZoomed(form->Handle()) || Iconic()) << "Escape chose nothing";

  struct Case {
    const char* what;
    std::vector<WORD> keys;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {"x: Maximize", {'X'}, [&] { return IsZoomed(form->Handle()) != 0; }},
      {"down to Restore, Enter", {VK_DOWN, VK_RETURN}, [&] { return !IsZoomed(form->Handle()); }},
      {"up past Close to Maximize, Enter", {VK_UP, VK_UP, VK_RETURN}, [&] { return IsZoomed(form->Handle()) != 0; }},
      {"r: Restore", {'R'}, [&] { return !IsZoomed(form->Handle()); }},
      {"n: Minimize", {'N'}, [&] { return Iconic(); }},
  };
  for (const Case& c : cases) {
    std::vector<WORD> keys = c.keys;
    keys.push_back(VK_ESCAPE);  // only reaches the menu when the keys before left it up
    ASSERT_TRUE(AltSpaceThen(keys)) << c.what;
    EXPECT_TRUE(kwtest::RunUntil(c.done, 3000)) << c.what;
  }
  EXPECT_EQ(startScanClicks, 0);
}

// A disabled item fades into the popup's picture under it: beside its caption, where an enabled
// item's face covers the picture's icon column, the disabled one lets six parts of the column
// through to four of its face.
TEST_F(FormCommands, ADisabledSystemMenuItemFadesIntoThePopupsPicture) {
  ShowForm();
  TsSystemMenu* sys = provider->SystemMenu();
  ASSERT_TRUE(AltSpaceThen({VK_ESCAPE}, "form-system-menu-disabled-item"));
  auto placeOf = [&](TMenuItem* item) {
    const auto it = std::find(menu.ids.begin(), menu.ids.end(), item->Command());
    return it == menu.ids.end() ? RECT{} : menu.itemRects[it - menu.ids.begin()];
  };
  ASSERT_TRUE(menu.Grayed(sys->ItemRestore->Command())) << "Restore, of a window in its normal size";
  ASSERT_FALSE(menu.Grayed(sys->ItemMove->Command()));
  const RECT disabled = placeOf(sys->ItemRestore), enabled = placeOf(sys->ItemMove);
  ASSERT_FALSE(IsRectEmpty(&disabled) || IsRectEmpty(&enabled));
  const int iconLine = manager->GetSkinIndex(skinfile::IcoLine);
  ASSERT_TRUE(manager->IsValidSkinIndex(iconLine));
  const TColor column = ColorToRGB(manager->Sections[iconLine].Color);
  const int height = disabled.bottom - disabled.top;
  for (int y = 2; y < height - 2; ++y)
    for (int x : {8, 12, 16, 20}) {
      const TColor face = menu.PixelAt({enabled.left + x, enabled.top + y});
      ASSERT_FALSE(kwtest::Near(face, column, 8)) << "the enabled item's face covers the column";
      const TColor shown = menu.PixelAt({disabled.left + x, disabled.top + y});
      ASSERT_TRUE(kwtest::Near(shown, MixColors(face, column, 0.4), 2)) << x << "," << y << " " << std::hex << shown;
    }
}

TEST_F(FormCommands, AltF4AndTheSystemMenusCloseItemBothCloseTheWindow) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Alt+F4", [] { kwtest::PressWithAlt(VK_F4); }},
      {"Alt+Space, c", [&] { AltSpaceThen({'C', VK_ESCAPE}); }},
  };
  for (const auto& [what, close] : ways) {
    ShowForm();
    startScan->SetFocus();
    close();
    EXPECT_TRUE(kwtest::RunUntil([&] { return !IsWindowVisible(form->Handle()); }, 5000)) << what;
  }
  EXPECT_EQ(startScanClicks, 0);
}

}  // namespace
