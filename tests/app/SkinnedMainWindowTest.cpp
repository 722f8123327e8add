// The main window wears the program's skin whole: frame and title painted from the skin's cells,
// the caption buttons, and a window region with rounded corners; it keeps them when maximized,
// restored and minimized by its caption buttons, and its own system menu drops from the caption.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/skMainForm.h"
#include "gui/Application.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/controls/sButton.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSystemMenu.h"
#include "support/CaptionButtonClick.h"
#include "support/MenuProbe.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using kw::TColor;

// Reads one pixel of a skin bitmap through a TacFast24 attached to it. This lets the tests compare
// the frame cache and the skin's master bitmap with what the window DC shows, all as TColor
// values.
TColor CachePixel(kw::TBitmap* bmp, int x, int y) {
  kw::TacFast24 f;
  f.Attach(bmp);
  return f.Pixel(x, y);
}

// Each test gets a newly created and shown skinned main form. provider and manager point at that
// form's own components and do not own them. menu holds what ProbeNextMenu records in the
// system-menu tests.
class SkinnedMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    form = kw::CreateOwned<kw::TfrmMainFormSk>(nullptr);
    form->Show();
    // Pumping after Show lets the show's sizing and paint messages run before the provider is
    // read.
    kwtest::PumpUntilIdle();
    provider = form->sSkinProvider1;
    manager = form->sSkinManager1;
  }

  // The window's strips as it shows them equal the provider's picture of it.
  void ExpectFrameShown(const char* step) {
    // Samples every second pixel of three strips and counts those that differ from the provider's
    // FrameCache at the same coordinates. The strips are the title bar between 8-pixel insets, and
    // the left and right borders from 4 pixels below the header to 8 above the bottom. For
    // example, with w = 800, bw = 4 and header = 30, the title strip covers x 8..791 and y 4..29,
    // and the corners stay out of the sample.
    const int w = provider->FormWidth(), h = provider->FormHeight(), header = provider->HeaderHeight();
    const int bw = provider->SysBorderWidth();
    // GetWindowDC's origin is the window's top-left, non-client frame included, so its coordinates
    // match the cache's.
    HDC dc = GetWindowDC(form->Handle());
    int differing = 0;
    for (const RECT& r : {RECT{8, bw, w - 8, header}, RECT{0, header + 4, bw, h - 8}, RECT{w - bw, header + 4, w, h - 8}})
      for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2)
          differing += static_cast<TColor>(GetPixel(dc, x, y)) != CachePixel(provider->FrameCache(), x, y);
    ReleaseDC(form->Handle(), dc);
    EXPECT_EQ(differing, 0) << step;
  }

  // Clicks the provider's caption button for the given hit-test code. It then pumps so the
  // resulting size or state change is handled before the caller checks it.
  void Click(int hitCode) {
    kwtest::ClickCaptionButton(provider, form->Handle(), hitCode);
    kwtest::PumpUntilIdle();
  }

  kw::TOwned<kw::TfrmMainFormSk> form;
  kw::TsSkinProvider* provider = nullptr;
  kw::TsSkinManager* manager = nullptr;
  kwtest::MenuProbe menu;
};

TEST_F(SkinnedMainWindow, FrameTitleButtonsAndRoundedCornersComeFromTheSkin) {
  // The pixel comparisons below only mean something once the skin is active and its first paint is
  // done.
  ASSERT_TRUE(provider->SkinData()->Skinned(true));
  ASSERT_TRUE(provider->FirstPaintDone());
  kwtest::SaveScreenshot(form->Handle(), "main-window-skinned");
  ExpectFrameShown("shown");

  // The left border is the frame image's left columns; the title its first (active) cell.
  const kw::TsMaskData& frame = manager->Masks[provider->SkinData()->BorderIndex];
  // Skipping MaskWidthTop rows at both ends of the frame image keeps the sampled rows off the
  // image's top and bottom parts.
  const int top = manager->MaskWidthTop(provider->SkinData()->BorderIndex);
  // Each border column x gathers every colour the frame image has in that column. The window's
  // pixel at x, halfway down, must be one of them, so it does not matter which image row lands at
  // that height.
  for (int x = 0; x < provider->SysBorderWidth(); ++x) {
    std::set<TColor> column;
    for (int y = top; y < frame.R.bottom - frame.R.top - top; ++y)
      column.insert(CachePixel(manager->MasterBitmap(), frame.R.left + x, frame.R.top + y));
    EXPECT_TRUE(column.count(CachePixel(provider->FrameCache(), x, provider->FormHeight() / 2))) << "column " << x;
  }
  // The title mask is looked up by section and property name, and IsValidMaskIndex guards it
  // before it indexes Masks.
  const int title = manager->GetMaskIndex(manager->GetSkinIndex("FORMTITLE"), "FORMTITLE", "BORDERSMASK");
  ASSERT_TRUE(manager->IsValidMaskIndex(title));
  std::set<TColor> activeCell;
  const kw::TsMaskData& titleImage = manager->Masks[title];
  // One column of the title image, read top to bottom, gives the set of colours the active cell
  // can put in the title bar.
  for (int y = titleImage.R.top; y < titleImage.R.bottom; ++y)
    activeCell.insert(CachePixel(manager->MasterBitmap(), titleImage.R.left + 12, y));
  const RECT minimize = provider->ButtonOf(HTMINBUTTON)->Rect;
  // A point 30 pixels left of the minimize button, halfway down the header, lies in the title bar
  // but off the buttons.
  EXPECT_TRUE(activeCell.count(CachePixel(provider->FrameCache(), minimize.left - 30, provider->HeaderHeight() / 2)));

  // Three caption buttons of the skin; the system draws none of its own.
  for (int code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) EXPECT_FALSE(IsRectEmpty(&provider->ButtonOf(code)->Rect)) << code;
  // WS_SYSMENU is the style bit under which Windows draws its standard caption buttons and system
  // menu, so it must be clear.
  EXPECT_EQ(GetWindowLongA(form->Handle(), GWL_STYLE) & WS_SYSMENU, 0);

  // Rounded top corners (the program's frame is square at the bottom): the corner pixels are
  // outside the window's region, the edges' middles inside.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // GetWindowRgn copies the window's region into the empty one made above. It returns ERROR when
  // the window has no region, in which case no corner is cut.
  ASSERT_NE(GetWindowRgn(form->Handle(), region), ERROR);
  const int w = provider->FormWidth(), h = provider->FormHeight();
  // Testing (1,0) and (0,1) as well as (0,0) shows that the top-left curve removes more than a
  // single pixel.
  for (POINT corner : {POINT{0, 0}, POINT{w - 1, 0}, POINT{1, 0}, POINT{0, 1}})
    EXPECT_FALSE(PtInRegion(region, corner.x, corner.y)) << corner.x << "," << corner.y;
  for (POINT edge : {POINT{w / 2, 0}, POINT{0, h / 2}, POINT{w - 1, h / 2}, POINT{w / 2, h - 1}})
    EXPECT_TRUE(PtInRegion(region, edge.x, edge.y)) << edge.x << "," << edge.y;
  DeleteObject(region);
}

TEST_F(SkinnedMainWindow, MaximizedRestoredAndMinimizedByItsCaptionButtons) {
  // The normal bounds are saved first, so the width after the restore can be compared with the
  // width before maximizing.
  const RECT normal = form->BoundsRect();
  Click(HTMAXBUTTON);
  ASSERT_TRUE(IsZoomed(form->Handle()));
  kwtest::SaveScreenshot(form->Handle(), "main-window-skinned-maximized");
  ExpectFrameShown("maximized");

  // A second click on the same hit code restores, because the maximize button toggles while the
  // window is zoomed.
  Click(HTMAXBUTTON);
  ASSERT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->BoundsRect().right - form->BoundsRect().left, normal.right - normal.left);
  kwtest::SaveScreenshot(form->Handle(), "main-window-skinned-restored");
  ExpectFrameShown("restored");

  Click(HTMINBUTTON);
  EXPECT_TRUE(IsIconic(form->Handle()));
  // Here the window comes back through ShowWindow rather than the skin. Pumping lets its repaint
  // finish before the frame is compared.
  ShowWindow(form->Handle(), SW_RESTORE);
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "main-window-skinned-after-minimize");
  ExpectFrameShown("after minimize");
}

// The program's window minimised is its own strip; the strip's restore button brings it back
// whole, and Tab then walks step 1 as before.
TEST_F(SkinnedMainWindow, TheMinimisedStripsOwnButtonRestoresAndTabStillWalksStep1) {
  kw::Application->SetMainForm(form.get());
  Click(HTMINBUTTON);
  // The minimise is awaited with a time limit instead of a single pump.
  ASSERT_TRUE(kwtest::RunUntil([&] { return IsIconic(form->Handle()) != 0; }, 5000));
  kwtest::SaveScreenshot(form->Handle(), "main-window-minimised");
  // The second click on HTMINBUTTON lands on the minimised strip's restore button.
  Click(HTMINBUTTON);
  const bool restored = kwtest::RunUntil([&] { return !IsIconic(form->Handle()); }, 5000);
  // The main form is unset before the ASSERT, so a failed restore still leaves later tests without
  // it.
  kw::Application->SetMainForm(nullptr);
  ASSERT_TRUE(restored) << "the strip's restore button restores";
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "main-window-restored-from-strip");
  ExpectFrameShown("restored from the strip");

  form->btnAddFolder->SetFocus();
  kwtest::PressKey(VK_TAB);
  // Focus starts on btnAddFolder. One Tab must reach btnStartScan and a second must leave it,
  // which shows the tab order still moves after the restore.
  EXPECT_TRUE(kwtest::RunUntil([&] { return form->ActiveControl() == form->btnStartScan; }, 5000));
  kwtest::PressKey(VK_TAB);
  EXPECT_TRUE(kwtest::RunUntil([&] { return form->ActiveControl() != form->btnStartScan; }, 5000));
}

TEST_F(SkinnedMainWindow, AltSpaceDropsTheSkinnedSystemMenuAtTheTopLeftCorner) {
  form->btnAddFolder->SetFocus();
  // The probe is armed before the keystroke. Unlike the caption test, it is given no item command,
  // and it records the popup's rectangle, item ids and a screenshot.
  kwtest::ProbeNextMenu(menu, 0, "main-window-system-menu-alt-space", form->Handle());
  kwtest::PressWithAlt(VK_SPACE);
  // #32768 is the system class of popup menu windows, so waiting for it to disappear waits until
  // the menu has closed.
  ASSERT_TRUE(kwtest::RunUntil([&] { return menu.seen && !FindWindowA("#32768", nullptr); }, 5000));
  kwtest::PumpUntilIdle();
  RECT window;
  GetWindowRect(form->Handle(), &window);
  // The menu must open within the border width (plus 2) of the window's left edge and within the
  // header of its top, not under the focused control.
  EXPECT_LT(menu.rect.left - window.left, provider->SysBorderWidth() + 2);
  EXPECT_LT(menu.rect.top - window.top, provider->HeaderHeight());
  EXPECT_EQ(menu.ids.front(), provider->SystemMenu()->ItemRestore->Command());
  EXPECT_FALSE(form->btnAddFolder->Pressed) << "Alt+Space is not a press of the focused button";
}

TEST_F(SkinnedMainWindow, ARightClickOnTheCaptionDropsItsSkinnedSystemMenu) {
  kw::TsSystemMenu* sys = provider->SystemMenu();
  ASSERT_NE(sys, nullptr);
  // Right-clicks a caption point 240 pixels in from the window's left and half a caption below the
  // border, after a first SendMouse with no button flags. It then waits for the probe to choose
  // the given item and for the menu to close.
  auto dropAndChoose = [&](kw::TMenuItem* choice, const std::string& screenshot) {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    const POINT caption{r.left + 240, r.top + provider->SysBorderHeight() + provider->CaptionHeight() / 2};
    kwtest::ProbeNextMenu(menu, choice->Command(), screenshot, form->Handle());
    kwtest::SendMouse(0, caption);
    kwtest::SendMouse(MOUSEEVENTF_RIGHTDOWN, caption);
    kwtest::SendMouse(MOUSEEVENTF_RIGHTUP, caption);
    kwtest::RunUntil([&] { return menu.seen && !FindWindowA("#32768", nullptr); }, 5000);
    kwtest::PumpUntilIdle();
    ASSERT_TRUE(menu.seen);
  };
  dropAndChoose(sys->ItemMaximize, "main-window-system-menu");
  // The program asks for no skins list: the window's commands alone, drawn by the skin.
  ASSERT_FALSE(menu.ids.empty());
  EXPECT_EQ(menu.ids.front(), sys->ItemRestore->Command());
  EXPECT_EQ(menu.ids.size(), 7u);
  // Restore is grayed while the window is normal, and Maximize while it is maximized further down,
  // so the menu follows the window's state.
  EXPECT_TRUE(menu.Grayed(sys->ItemRestore->Command()));
  // Each entry is owner-drawn or a separator, which leaves the drawing of every visible item to
  // the skin.
  for (UINT type : menu.types) EXPECT_TRUE(type & (MFT_OWNERDRAW | MFT_SEPARATOR));
  EXPECT_TRUE(IsZoomed(form->Handle())) << "Maximize chosen";
  ExpectFrameShown("maximized from the menu");

  dropAndChoose(sys->ItemRestore, "main-window-system-menu-maximized");
  EXPECT_TRUE(menu.Grayed(sys->ItemMaximize->Command()));
  EXPECT_FALSE(IsZoomed(form->Handle())) << "Restore chosen";
  ExpectFrameShown("restored from the menu");
}

// The program's own icon, at the title's icon size, as the window shows it: the icon's picture of
// that size (not its large one shrunk), each opaque pixel exactly.
TEST_F(SkinnedMainWindow, TheTitleShowsTheProgramsIconAtItsSmallSize) {
  // The width of IconRect fixes the size the icon is loaded at, so the comparison uses the picture
  // made for that size.
  const RECT cell = provider->IconRect();
  const int size = cell.right - cell.left;
  ASSERT_EQ(size, 16);
  // Given an explicit size, LoadImageA takes the icon's image that fits that size from the
  // executable's resources.
  HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, size, size, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAPINFO bi{};
  // A negative height makes the DIB top-down, so argb[y * size + x] is pixel (x, y) counted from
  // the top.
  bi.bmiHeader = {sizeof bi.bmiHeader, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<std::uint32_t> argb(size * size);
  HDC screen = GetDC(nullptr);
  // GetDIBits returns the number of scan lines it copied, so a full read equals size.
  ASSERT_EQ(GetDIBits(screen, info.hbmColor, 0, size, argb.data(), &bi, DIB_RGB_COLORS), size);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);

  HDC dc = GetWindowDC(form->Handle());
  int opaque = 0, differing = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const std::uint32_t p = argb[y * size + x];
      // Only fully opaque pixels are compared, because partly transparent ones blend with the
      // title behind them.
      if (p >> 24 != 0xFF) continue;
      ++opaque;
      // The DIB pixel is 0xAARRGGBB, while GetPixel's COLORREF is 0x00BBGGRR, so red and blue
      // swap: 0xFF102030 becomes 0x302010.
      const TColor expected = static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
      differing += static_cast<TColor>(GetPixel(dc, cell.left + x, cell.top + y)) != expected;
    }
  ReleaseDC(form->Handle(), dc);
  EXPECT_GT(opaque, 100) << "the icon's 16 x 16 picture is mostly opaque";
  EXPECT_EQ(differing, 0);
  kwtest::SaveScreenshot(form->Handle(), "main-window-title-icon");
}

}  // namespace
