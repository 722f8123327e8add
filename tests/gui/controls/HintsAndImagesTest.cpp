// Hints shown through CM_HINTSHOW, and image lists adding icons and drawing them.
#include <string>

#include "ControlsTestSupport.h"
#include "gui/Button.h"
#include "gui/GdiHandle.h"
#include "gui/HintWindow.h"
#include "gui/ImgList.h"

namespace {

using kwtest::FormTest;

// Fixture with a shown form holding one button that has a hint; the button's WindowProc is swapped
// for a hook that records the CM_HINTSHOW hint info, appends "!" to the hint, and sets a nonzero
// result while `refuse` is true. Every other message goes on to the saved procedure.
class Hints : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    button->SetParent(form.get());
    button->SetBounds(20, 20, 120, 30);
    button->SetCaption("Start Scan");
    button->SetHint("Scans the ticked drives");
    button->SetShowHint(true);
    // A hook on the button, as the skin installs one: it sees and may change the hint.
    saved = button->WindowProc;
    button->WindowProc = kw::TWndMethod([this](kw::TMessage& m) {
      if (m.Msg == kw::CM_HINTSHOW) {
        auto* info = m.LParamAs<kw::THintInfo>();
        seen = info->HintStr;
        seen_control = info->HintControl;
        // The appended "!" lets the test see that the hint window shows the string as the hook
        // left it.
        info->HintStr += "!";
        // A nonzero result refuses the hint; with `refuse` set the test expects ActivateHint to
        // return false and the window to stay hidden.
        m.Result = refuse ? 1 : 0;
        // Returning here keeps CM_HINTSHOW away from the saved procedure, so the hook's answer
        // stands.
        return;
      }
      saved(m);
    });
    form->Show();
    kwtest::Settle(50);
  }
  void TearDown() override {
    // Restored before the base teardown, because the hook's lambda captures this fixture.
    button->WindowProc = saved;
    kw::Hints()->CancelHint();
    FormTest::TearDown();
  }
  kw::TButton* button = kw::Create<kw::TButton>(form.get());
  kw::TWndMethod saved;
  std::string seen;
  kw::TControl* seen_control = nullptr;
  bool refuse = false;
};

TEST_F(Hints, TheControlSeesTheHintBeforeItShows) {
  EXPECT_TRUE(kw::Hints()->ActivateHint(button, button->ClientToScreen({10, 10})));
  EXPECT_EQ(seen, "Scans the ticked drives");
  EXPECT_EQ(seen_control, button);
  kw::THintWindow* window = kw::Hints()->Window();
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  EXPECT_EQ(window->Caption(), "Scans the ticked drives!");

  // Cancelled first so that the visibility check that follows shows the refusal and not the hint
  // left from the first call.
  kw::Hints()->CancelHint();
  refuse = true;
  EXPECT_FALSE(kw::Hints()->ActivateHint(button, button->ClientToScreen({10, 10})));
  EXPECT_FALSE(IsWindowVisible(window->Handle()));
}

TEST_F(Hints, RestingTheMouseOnTheControlShowsItsHint) {
  // The pause is 100 ms, well under RunUntil's 5000 ms limit.
  kw::Hints()->SetHintPause(100);
  kwtest::ClickAt({5, 5});  // away from the form first
  kwtest::Settle(100);
  const POINT over = button->ClientToScreen({30, 10});
  SetCursorPos(over.x, over.y);
  INPUT move{};
  move.type = INPUT_MOUSE;
  // Absolute mouse input is normalized to 0..65535 across the screen; on a 1920-pixel-wide screen,
  // x = 960 gives MulDiv(960, 65535, 1919), about 32785.
  move.mi.dx = MulDiv(over.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  move.mi.dy = MulDiv(over.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &move, sizeof move);
  EXPECT_TRUE(kwtest::RunUntil([] { return kw::Hints()->Window()->Active(); }, 5000));
  EXPECT_EQ(kw::Hints()->HintControl(), button);
}

// A 16 x 16 icon: red where `shape` is set, transparent elsewhere.
HICON MakeIcon(bool (*shape)(int x, int y)) {
  BITMAPINFO bi{};
  // A negative height makes the DIB top-down, so row 0 of `bits` is the top row; 32 bits per pixel
  // gives one DWORD per pixel.
  bi.bmiHeader = {sizeof bi.bmiHeader, 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  kw::TWindowDC screen(nullptr);
  kw::TBitmapHandle color(CreateDIBSection(screen.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  // Each DWORD holds the bytes blue, green, red and reserved in that order, so 0x00FF0000 is pure
  // red; outside the shape it is zero.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) static_cast<DWORD*>(bits)[y * 16 + x] = shape(x, y) ? 0x00FF0000 : 0;
  // The mask's set bits are transparent; each row is two bytes, the leftmost pixel the top bit.
  WORD mask_rows[16] = {};
  // Example: x = 3 sets bit 4 of the low byte, which comes first in memory, and x = 10 sets bit 13
  // of the high byte.
  for (int y = 0; y < 16; ++y) {
    WORD row = 0;
    for (int x = 0; x < 16; ++x)
      if (!shape(x, y)) row |= static_cast<WORD>(1u << (x < 8 ? 7 - x : 15 - (x - 8)));
    mask_rows[y] = row;
  }
  kw::TBitmapHandle mask(CreateBitmap(16, 16, 1, 1, mask_rows));
  // The icon keeps its own copies of both bitmaps, so their handles may go when this function
  // returns.
  ICONINFO info{TRUE, 0, 0, mask.Get(), color.Get()};
  return CreateIconIndirect(&info);
}

TEST(ImageLists, AddsIconsAndDrawsThemEnabledAndDisabled) {
  auto owner = kw::CreateOwned<kw::TForm>(nullptr);
  auto* images = kw::Create<kw::TImageList>(owner.get());
  images->SetSize(16, 16);
  images->SetBkColor(kw::clWhite);

  kw::TIcon none;
  // Both an icon with no handle and a null pointer give -1 and leave the count at zero.
  EXPECT_EQ(images->AddIcon(&none), -1) << "an icon without a handle adds nothing";
  EXPECT_EQ(images->AddIcon(nullptr), -1);
  kw::TIcon square;
  // The opaque part is the 8 x 8 square from (4,4) to (11,11); the rest of the icon is
  // transparent.
  square.SetHandle(MakeIcon([](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12; }));
  EXPECT_EQ(images->AddIcon(&square), 0);
  EXPECT_EQ(images->Count(), 1);

  kw::TWindowDC screen(nullptr);
  kw::TMemoryDC dc(screen.Get());
  kw::TBitmapHandle surface(CreateCompatibleBitmap(screen.Get(), 40, 20));
  kw::TSelectedObject selected(dc.Get(), surface.Get());
  RECT all{0, 0, 40, 20};
  FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  images->SetDrawingStyle(kw::dsTransparent);
  // The first draw at x 0 is enabled and the second at x 20 is disabled; (8,8) and (28,8) are both
  // inside the square of their copy.
  images->Draw(dc.Get(), 0, 0, 0, true);
  images->Draw(dc.Get(), 20, 0, 0, false);
  EXPECT_EQ(GetPixel(dc.Get(), 8, 8), RGB(255, 0, 0)) << "the icon's colour";
  EXPECT_EQ(GetPixel(dc.Get(), 1, 1), RGB(0, 0, 0)) << "transparent around it";
  const COLORREF greyed = GetPixel(dc.Get(), 28, 8);
  EXPECT_NE(greyed, RGB(255, 0, 0)) << "the disabled picture loses its colour";
  // The red and green parts being equal shows the disabled copy is drawn in a grey and not in red.
  EXPECT_EQ(GetRValue(greyed), GetGValue(greyed));

  kw::TIcon copy;
  images->GetIcon(0, &copy);
  EXPECT_FALSE(copy.Empty());
  images->Delete(0);
  EXPECT_EQ(images->Count(), 0);
}

TEST(ImageLists, BitmapsWithAMaskAndBackAgain) {
  auto owner = kw::CreateOwned<kw::TForm>(nullptr);
  auto* images = kw::Create<kw::TImageList>(owner.get());
  images->SetSize(16, 16);
  images->SetBkColor(kw::clWhite);
  // Two pictures side by side: green, with the mask's white (set) pixels see-through.
  kw::TBitmap strip(32, 16), mask(32, 16);
  strip.Canvas()->Brush()->SetColor(kw::clGreen);
  strip.Canvas()->FillRect({0, 0, 32, 16});
  mask.Canvas()->Brush()->SetColor(kw::clWhite);
  mask.Canvas()->FillRect({0, 0, 32, 16});
  mask.Canvas()->Brush()->SetColor(kw::clBlack);
  // Black mask pixels are opaque: the square from (4,4) to (11,11) in the first picture and all of
  // the second one.
  mask.Canvas()->FillRect({4, 4, 12, 12});
  mask.Canvas()->FillRect({16, 0, 32, 16});
  // Add returns the index of the first new image; the 32-pixel strip is cut into two 16-wide
  // images.
  EXPECT_EQ(images->Add(&strip, &mask), 0);
  EXPECT_EQ(images->Count(), 2);

  kw::TBitmap first, second;
  images->GetBitmap(0, &first);
  images->GetBitmap(1, &second);
  EXPECT_EQ(first.Width(), 16);
  EXPECT_EQ(first.Canvas()->Pixel(8, 8), kw::clGreen);
  EXPECT_EQ(first.Canvas()->Pixel(1, 1), kw::clWhite) << "the background colour shows where the mask is set";
  EXPECT_EQ(second.Canvas()->Pixel(1, 1), kw::clGreen);
}

}  // namespace
