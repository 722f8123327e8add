// The skin provider on a shown form with the program's skin: the frame painted from the skin's
// cells, the region without the key-coloured corners, the hit test, caption buttons that turn
// hot and pressed and act, the own move/size frame, snapping, the work-area limits, the skin
// command answers, and MDI parents and children.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "gui/Application.h"
#include "gui/Form.h"
#include "gui/GdiHandle.h"
#include "gui/Icon.h"
#include "gui/Label.h"
#include "gui/Menus.h"
#include "gui/Panel.h"
#include "gui/Screen.h"
#include "gui/MessageHook.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/acSBUtils.h"
#include "skin/forms/sMDIForm.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/forms/sSkinProvider.h"
#include "support/SentMessageCount.h"
#include "skin/forms/sSystemMenu.h"
#include "support/MenuProbe.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using namespace kw;

std::string SourcePath(const std::string& relative) {
  std::string path = "Z:" + std::string(KW_SOURCE_DIR) + "/" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A colour value (red in the low byte) from a device context's pixel.
TColor DCPixel(HDC dc, int x, int y) { return static_cast<TColor>(GetPixel(dc, x, y)); }

TColor CachePixel(TBitmap* bmp, int x, int y) {
  TacFast24 f;
  f.Attach(bmp);
  return f.Pixel(x, y);
}

POINT Center(const TRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The program's skin, loaded before the form and its provider are made.
TOwned<TsSkinManager> ProgramSkinManager() {
  TOwned<TsSkinManager> manager = CreateOwned<TsSkinManager>(nullptr);
  manager->SetSkinDirectory(SourcePath("src/app/res"));
  manager->SetSkinName("skin");
  return manager;
}

class SkinProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->ResetTerminated();
    ASSERT_TRUE(manager->SkinData()->Active) << manager->LastLoadError();
    form->SetBounds(80, 60, 420, 300);
    form->SetCaption("Skinned frame");
  }

  void ShowForm() {
    // The cursor where an earlier test left it could make a caption button hot from the start.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    form->Show();
    kwtest::PumpUntilIdle();
    ASSERT_TRUE(provider->FirstPaintDone());
  }

  // A window point in screen coordinates.
  POINT Screen(POINT window) const {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    return {r.left + window.x, r.top + window.y};
  }

  // The cursor is put there too, so the window's own hit tests agree with the test's.
  LRESULT HitTest(POINT window) {
    const POINT s = Screen(window);
    SetCursorPos(s.x, s.y);
    return SendMessageA(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
  }

  // Every pixel of the rectangle as the window shows it.
  std::vector<TColor> WindowPixels(const TRect& r) {
    std::vector<TColor> pixels;
    HDC dc = GetWindowDC(form->Handle());
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pixels.push_back(DCPixel(dc, x, y));
    ReleaseDC(form->Handle(), dc);
    return pixels;
  }

  std::vector<TColor> CachePixels(const TRect& r) {
    std::vector<TColor> pixels;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pixels.push_back(CachePixel(provider->FrameCache(), x, y));
    return pixels;
  }

  void PostButton(UINT msg, int hitCode, POINT window) {
    const POINT s = Screen(window);
    SetCursorPos(s.x, s.y);
    PostMessageA(form->Handle(), msg, hitCode, MAKELPARAM(s.x, s.y));
    kwtest::PumpUntilIdle();
  }

  template <class T>
  T* Add() {
    T* control = Create<T>(form.get());
    control->SetParent(form.get());
    return control;
  }

  const TsMaskData& Mask(const std::string& section, const std::string& key) {
    const int index = manager->GetMaskIndex(manager->GetSkinIndex(section), section, key);
    EXPECT_TRUE(manager->IsValidMaskIndex(index)) << section << "." << key;
    return manager->Masks[index];
  }

  TOwned<TsSkinManager> manager = ProgramSkinManager();
  TOwned<TForm> form = CreateOwned<TForm>(nullptr);
  TsSkinProvider* provider = Create<TsSkinProvider>(form.get());
};

TEST_F(SkinProviderTest, TheFrameIsPaintedFromTheSkinsCells) {
  ShowForm();
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-frame");
  const int w = provider->FormWidth(), h = provider->FormHeight();
  ASSERT_EQ(provider->FrameCache()->Width(), w);
  ASSERT_EQ(provider->FrameCache()->Height(), h);
  EXPECT_EQ(GetWindowLongA(form->Handle(), GWL_STYLE) & WS_SYSMENU, 0) << "the system draws no caption buttons";

  // The window shows the picture: the title strip, both side strips and the bottom strip.
  const int header = provider->HeaderHeight(), bw = provider->SysBorderWidth(), bh = provider->BottomFrameHeight();
  for (const TRect& strip : {TRect{8, 0, w - 8, header}, TRect{0, header + 4, bw, h - 8},
                             TRect{w - bw, header + 4, w, h - 8}, TRect{8, h - bh, w - 8, h}})
    EXPECT_EQ(WindowPixels(strip), CachePixels(strip)) << strip.left << "," << strip.top;

  // The left border's columns are the frame image's left columns (its edge rows tiled).
  const TsMaskData& frame = Mask("FORM", "BORDERSMASK");
  TBitmap* master = manager->MasterBitmap();
  const int cellH = frame.R.bottom - frame.R.top, wt = manager->MaskWidthTop(provider->SkinData()->BorderIndex);
  for (int x = 0; x < bw; ++x) {
    std::set<TColor> column;
    for (int y = wt; y < cellH - wt; ++y) column.insert(CachePixel(master, frame.R.left + x, frame.R.top + y));
    EXPECT_TRUE(column.count(CachePixel(provider->FrameCache(), x, h / 2))) << "column " << x;
  }

  // Between the caption text and the buttons the title shows its image's first (active) cell.
  const TsMaskData& titleImage = Mask("FORMTITLE", "BORDERSMASK");
  const TRect close = provider->ButtonOf(HTCLOSE)->Rect;
  const TRect minimize = provider->ButtonOf(HTMINBUTTON)->Rect;
  std::set<TColor> activeCell;
  for (int y = titleImage.R.top; y < titleImage.R.bottom; ++y) activeCell.insert(CachePixel(master, titleImage.R.left + 12, y));
  const TColor titlePixel = CachePixel(provider->FrameCache(), minimize.left - 20, header / 2);
  EXPECT_TRUE(activeCell.count(titlePixel)) << std::hex << titlePixel;
  const TColor titleColor = manager->Sections[manager->GetSkinIndex("FORMTITLE")].Color;

  // Close, maximize and minimize stand right to left at the right end of the caption, each a
  // cell of its image drawn over the title.
  EXPECT_EQ(close.right, w - bw);
  EXPECT_EQ(provider->ButtonOf(HTMAXBUTTON)->Rect.right, close.left);
  EXPECT_EQ(minimize.right, provider->ButtonOf(HTMAXBUTTON)->Rect.left);
  const TsMaskData& closeImage = Mask("GLOBALINFO", "BICONCLOSE");
  EXPECT_EQ(close.right - close.left, (closeImage.R.right - closeImage.R.left) / closeImage.ImageCount);
  EXPECT_NE(CachePixels(close), std::vector<TColor>((close.right - close.left) * (close.bottom - close.top), titleColor));
}

TEST_F(SkinProviderTest, TheRegionLeavesOutTheKeyColouredCorners) {
  ShowForm();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form->Handle(), region), ERROR) << "the form has a region";
  const int w = provider->FormWidth(), h = provider->FormHeight();
  const TsMaskData& frame = Mask("FORM", "BORDERSMASK");
  TBitmap* master = manager->MasterBitmap();
  const int cellW = (frame.R.right - frame.R.left) / frame.ImageCount, cellH = frame.R.bottom - frame.R.top;
  int holes = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // Each corner of the window against the same corner of the frame's first cell.
      const struct {
        int wx, wy, mx, my;
      } corners[] = {{x, h - 1 - y, x, cellH - 1 - y},
                     {w - 1 - x, h - 1 - y, cellW - 1 - x, cellH - 1 - y},
                     {x, y, x, y},
                     {w - 1 - x, y, cellW - 1 - x, y}};
      for (const auto& c : corners) {
        const bool key = CachePixel(master, frame.R.left + c.mx, frame.R.top + c.my) == clFuchsia;
        if (key) {
          ++holes;
          EXPECT_FALSE(PtInRegion(region, c.wx, c.wy)) << c.wx << "," << c.wy;
        } else if (c.wy >= 6) {  // the title's own corners may cut more at the top
          EXPECT_TRUE(PtInRegion(region, c.wx, c.wy)) << c.wx << "," << c.wy;
        }
      }
    }
  EXPECT_GT(holes, 4) << "the program's frame has rounded corners";
  EXPECT_TRUE(PtInRegion(region, w / 2, h / 2));
  EXPECT_TRUE(PtInRegion(region, w / 2, 0));
  DeleteObject(region);
}

TEST_F(SkinProviderTest, TheChangeFadesWindowHasTheFormsShape) {
  ShowForm();
  PrepareForAnimation(form.get());
  HWND out = FindWindowA(nullptr, "acOutputWindow");
  ASSERT_NE(out, nullptr);
  // The fade draws straight into the window's DC; its shape is read as the window goes.
  int shapeKind = ERROR;
  bool cornerOpen = false, middleIn = false;
  TMessageHook watcher;
  watcher.Subclass(out, [&](TMessage& m) {
    if (m.Msg == WM_DESTROY) {
      HRGN shape = CreateRectRgn(0, 0, 0, 0);
      shapeKind = GetWindowRgn(out, shape);
      cornerOpen = !PtInRegion(shape, 0, 0);
      middleIn = PtInRegion(shape, provider->FormWidth() / 2, provider->FormHeight() / 2);
      DeleteObject(shape);
    }
    watcher.CallPrevious(m);
  });
  PlayChangeFade(form.get(), 16);
  EXPECT_FALSE(OutputWindowExists());
  EXPECT_EQ(shapeKind, COMPLEXREGION) << "the output window is cut like the form";
  EXPECT_TRUE(cornerOpen) << "a rounded corner stays open";
  EXPECT_TRUE(middleIn);
}

TEST_F(SkinProviderTest, AFormThatKeepsItsRegionIsAskedBeforeTheFirstPaintAndKeepsIt) {
  int asked = 0;
  TMessageHook keeper;
  keeper.Hook(form.get(), [&](TMessage& m) {
    if (m.Msg == WM_FORMKEEPSREGION && m.WParam == FormKeepsRegionAnswer) {
      ++asked;
      m.Result = FormKeepsRegionAnswer;
      return;
    }
    keeper.CallPrevious(m);
  });
  form->Show();
  kwtest::PumpUntilIdle();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(form->Handle(), region), ERROR) << "the form's own (none) stays";
  EXPECT_GE(asked, 1);
  const int before = asked;
  // After the first paint the form is not asked again, and its answer holds.
  form->SetBounds(form->Left(), form->Top(), 430, 310);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(asked, before);
  EXPECT_EQ(GetWindowRgn(form->Handle(), region), ERROR);
  DeleteObject(region);
}

TEST_F(SkinProviderTest, HitTestsOverTheFrameAndCaptionButtons) {
  ShowForm();
  const int w = provider->FormWidth(), h = provider->FormHeight();
  const TRect icon = provider->IconRect();
  const struct {
    const char* where;
    POINT p;
    LRESULT code;
  } cases[] = {
      {"close", Center(provider->ButtonOf(HTCLOSE)->Rect), HTCLOSE},
      {"maximize", Center(provider->ButtonOf(HTMAXBUTTON)->Rect), HTMAXBUTTON},
      {"minimize", Center(provider->ButtonOf(HTMINBUTTON)->Rect), HTMINBUTTON},
      {"icon", {icon.left + 2, (icon.top + icon.bottom) / 2}, HTSYSMENU},
      {"caption", {w / 2, provider->HeaderHeight() / 2}, HTCAPTION},
      {"left border", {1, h / 2}, HTLEFT},
      {"bottom border", {w / 2, h - 1}, HTBOTTOM},
      {"bottom-right corner", {w - 1, h - 1}, HTBOTTOMRIGHT},
      {"client", {w / 2, h / 2}, HTCLIENT},
  };
  for (const auto& c : cases) EXPECT_EQ(HitTest(c.p), c.code) << c.where;
  EXPECT_EQ(provider->HitCode(), 0) << "the last hit test cleared the hot button";
}

TEST_F(SkinProviderTest, AMaximizeButtonThatCannotActIsCaption) {
  TBorderIcons icons = form->BorderIcons();
  icons.Exclude(biMaximize);
  form->SetBorderIcons(icons);
  ShowForm();
  const POINT maximize = Center(provider->ButtonOf(HTMAXBUTTON)->Rect);
  ASSERT_FALSE(IsRectEmpty(&provider->ButtonOf(HTMAXBUTTON)->Rect)) << "a sizeable form shows it";
  EXPECT_EQ(HitTest(maximize), HTCAPTION);
  // A double click on the caption changes nothing either.
  PostButton(WM_NCLBUTTONDBLCLK, HTCAPTION, {provider->FormWidth() / 2, 8});
  EXPECT_FALSE(IsZoomed(form->Handle()));
}

TEST_F(SkinProviderTest, CaptionButtonsTurnHotAndPressedAndBackByteForByte) {
  ShowForm();
  const TRect close = provider->ButtonOf(HTCLOSE)->Rect;
  const std::vector<TColor> normal = WindowPixels(close);
  ASSERT_EQ(normal, CachePixels(close));

  EXPECT_EQ(HitTest(Center(close)), HTCLOSE);
  EXPECT_EQ(provider->ButtonOf(HTCLOSE)->State, 1);
  const std::vector<TColor> hot = WindowPixels(close);
  EXPECT_NE(hot, normal);
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-close-hot");

  PostButton(WM_NCLBUTTONDOWN, HTCLOSE, Center(close));
  EXPECT_EQ(provider->ButtonOf(HTCLOSE)->State, 2);
  EXPECT_TRUE(TsSkinProvider::CaptionButtonPressed());
  const std::vector<TColor> pressed = WindowPixels(close);
  EXPECT_NE(pressed, hot);
  EXPECT_NE(pressed, normal);
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-close-pressed");

  // Moving off the button: normal again, pixel for pixel, and nothing pressed.
  EXPECT_EQ(HitTest({provider->FormWidth() / 2, 8}), HTCAPTION);
  EXPECT_EQ(provider->ButtonOf(HTCLOSE)->State, 0);
  EXPECT_FALSE(TsSkinProvider::CaptionButtonPressed());
  EXPECT_EQ(WindowPixels(close), normal);
  // A release there closes nothing.
  PostButton(WM_NCLBUTTONUP, HTCAPTION, {provider->FormWidth() / 2, 8});
  EXPECT_TRUE(IsWindowVisible(form->Handle()));

  // Pressed and released on the button: the form closes (hides).
  PostButton(WM_NCLBUTTONDOWN, HTCLOSE, Center(close));
  PostButton(WM_NCLBUTTONUP, HTCLOSE, Center(close));
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

TEST_F(SkinProviderTest, TheMaximizeButtonSetsTheFormsStateAndPassesWaitingMessagesBeforeItReturns) {
  ShowForm();
  const UINT waiting = WM_APP + 7;
  bool waitingSeen = false;
  TMessageHook watch;
  watch.Hook(form.get(), TWndMethod([&](TMessage& m) {
    if (m.Msg == WM_SYSCOMMAND && (m.WParam & 0xFFF0) == SC_MAXIMIZE) {
      // The command is eaten here: the form is maximized all the same.
      PostMessageA(form->Handle(), waiting, 0, 0);
      m.Result = 0;
      return;
    }
    if (m.Msg == waiting) waitingSeen = true;
    watch.CallPrevious(m);
  }));
  const POINT maximize = Center(provider->ButtonOf(HTMAXBUTTON)->Rect);
  PostButton(WM_NCLBUTTONDOWN, HTMAXBUTTON, maximize);
  const POINT at = Screen(maximize);
  SendMessageA(form->Handle(), WM_NCLBUTTONUP, HTMAXBUTTON, MAKELPARAM(at.x, at.y));
  EXPECT_TRUE(waitingSeen);
  EXPECT_TRUE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->WindowState(), wsMaximized);
  watch.Remove();
  kwtest::PumpUntilIdle();
}

// Counts the region changes of one window while it lives: the system tells a window of a new
// region as a frame change that neither moves nor sizes it.
class RegionChanges : public kwtest::TSentMessageCount {
 public:
  explicit RegionChanges(HWND wnd) : TSentMessageCount(wnd, WM_WINDOWPOSCHANGED, &RegionChange) {}

 private:
  static bool RegionChange(const CWPSTRUCT& call) {
    constexpr UINT kRegionFlags = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE;
    return (reinterpret_cast<const WINDOWPOS*>(call.lParam)->flags & kRegionFlags) == kRegionFlags;
  }
};

TEST_F(SkinProviderTest, TheRegionIsMadeOncePerSizeAndKeptWhileTheSizeStays) {
  ShowForm();
  {
    // Maximized, the form is painted at its new size, so its region is made for it once.
    RegionChanges changes(form->Handle());
    form->SetWindowState(wsMaximized);
    kwtest::PumpUntilIdle();
    EXPECT_EQ(changes.Count(), 1);
  }
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form->Handle(), region), ERROR);
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_EQ(box.right, provider->FormWidth()) << "the region fits the maximized size";
  EXPECT_EQ(box.bottom, provider->FormHeight());
  form->SetWindowState(wsNormal);
  kwtest::PumpUntilIdle();
  {
    // Moved and repainted at the same size, the region stands.
    RegionChanges changes(form->Handle());
    form->SetBounds(form->Left() + 30, form->Top() + 20, form->Width(), form->Height());
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    kwtest::PumpUntilIdle();
    EXPECT_EQ(changes.Count(), 0);
  }
  GetWindowRgn(form->Handle(), region);
  GetRgnBox(region, &box);
  EXPECT_EQ(box.right, provider->FormWidth()) << "the region fits the normal size";
  DeleteObject(region);
}

TEST_F(SkinProviderTest, AFrameOfAnotherLookAtTheSameSizeGetsItsOwnCorners) {
  ShowForm();
  TRegionHandle before(CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(GetWindowRgn(form->Handle(), before.Get()), ERROR);
  // The form's section becomes the first of the skin whose frame cuts other corners.
  TRegionHandle expected;
  std::string other;
  for (const TsGeneralData& section : manager->Sections) {
    provider->SkinData()->SetSkinSection(section.Name);
    provider->FillRegionAreas();
    expected.Reset(provider->MakeFormRegion(0, 0));
    other = section.Name;
    if (!EqualRgn(before.Get(), expected.Get())) break;
  }
  ASSERT_FALSE(EqualRgn(before.Get(), expected.Get())) << "a frame of another look";
  // The frame is rebuilt at the same size; the next frame paint puts its corners on the window.
  provider->SkinData()->BGChanged = true;
  for (int paint = 0; paint < 2; ++paint)
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
  kwtest::PumpUntilIdle();
  TRegionHandle shown(CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(GetWindowRgn(form->Handle(), shown.Get()), ERROR);
  EXPECT_TRUE(EqualRgn(shown.Get(), expected.Get())) << other;
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-frame-of-another-look");
}

TEST_F(SkinProviderTest, MinimizeMaximizeAndRestoreByTheCaptionButtons) {
  ShowForm();
  const RECT normal = form->BoundsRect();
  auto click = [&](int hitCode) {
    const POINT p = Center(provider->ButtonOf(hitCode)->Rect);
    PostButton(WM_NCLBUTTONDOWN, hitCode, p);
    EXPECT_TRUE(TsSkinProvider::CaptionButtonPressed()) << hitCode << " " << p.x << "," << p.y << " " << provider->HitCode() << " " << provider->ButtonOf(hitCode)->State;
    PostButton(WM_NCLBUTTONUP, hitCode, p);
    kwtest::PumpUntilIdle();
  };
  click(HTMAXBUTTON);
  ASSERT_TRUE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->WindowState(), wsMaximized);
  EXPECT_EQ(provider->FrameCache()->Width(), provider->FormWidth()) << "the picture follows the new size";
  const int bw = provider->SysBorderWidth();  // the outer pixels of a maximized window lie off the screen
  const TRect title{bw, bw, provider->FormWidth() - bw, provider->HeaderHeight()};
  EXPECT_EQ(WindowPixels(title), CachePixels(title)) << "the whole title shows the picture";
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-maximized");
  // The outer two pixels of a maximized window let the mouse through.
  EXPECT_EQ(HitTest({1, provider->FormHeight() / 2}), HTTRANSPARENT);

  click(HTMAXBUTTON);  // now the restore button
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_EQ(form->BoundsRect().right - form->BoundsRect().left, normal.right - normal.left);
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-restored");

  // A minimize release outside the button does nothing but the default.
  const TRect minimize = provider->ButtonOf(HTMINBUTTON)->Rect;
  PostButton(WM_NCLBUTTONDOWN, HTMINBUTTON, Center(minimize));
  PostButton(WM_NCLBUTTONUP, HTMINBUTTON, {minimize.left - 30, Center(minimize).y});
  EXPECT_FALSE(IsIconic(form->Handle()));

  click(HTMINBUTTON);
  EXPECT_TRUE(IsIconic(form->Handle()));
  ShowWindow(form->Handle(), SW_RESTORE);
  kwtest::PumpUntilIdle();
  EXPECT_FALSE(IsIconic(form->Handle()));
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-after-minimize");
}

// The own frame: pressed on a border or the caption, moved with the mouse captured, released.
struct DragCase {
  const char* name;
  int hitCode;
  int dx, dy;
  RECT expected;  // relative to the start: left, top, width change, height change
};

TEST_F(SkinProviderTest, TheOwnFrameMovesAndSizesWhereTheMouseLeavesIt) {
  provider->SetResizeMode(rmBorder);
  form->Constraints().MinWidth = 300;
  ShowForm();
  const DragCase cases[] = {
      {"move", HTCAPTION, 30, 20, {30, 20, 0, 0}},
      {"size bottom-right", HTBOTTOMRIGHT, 40, 25, {0, 0, 40, 25}},
      {"size left", HTLEFT, -15, 0, {-15, 0, 15, 0}},
      {"size left below the minimum width", HTLEFT, 400, 0, {0, 0, 0, 0}},
  };
  for (const DragCase& c : cases) {
    const RECT start = form->BoundsRect();
    const int width = start.right - start.left, height = start.bottom - start.top;
    POINT down{};
    switch (c.hitCode) {
      case HTCAPTION: down = {start.left + width / 2, start.top + 8}; break;
      case HTBOTTOMRIGHT: down = {start.right - 1, start.bottom - 1}; break;
      case HTLEFT: down = {start.left + 1, start.top + height / 2}; break;
    }
    PostMessageA(form->Handle(), WM_NCLBUTTONDOWN, c.hitCode, MAKELPARAM(down.x, down.y));
    kwtest::PumpUntilIdle();
    ASSERT_EQ(GetCapture(), form->Handle()) << c.name;
    ASSERT_TRUE(TsSkinProvider::DragFrameActive()) << c.name;
    auto client = [&](int x, int y) {
      POINT p{x, y};
      ScreenToClient(form->Handle(), &p);
      return MAKELPARAM(p.x, p.y);
    };
    PostMessageA(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, client(down.x, down.y));
    PostMessageA(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, client(down.x + c.dx / 2, down.y + c.dy / 2));
    PostMessageA(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, client(down.x + c.dx, down.y + c.dy));
    kwtest::PumpUntilIdle();
    EXPECT_EQ(form->BoundsRect().left, start.left) << c.name << ": nothing moves before the release";
    // Released with Ctrl held: the key flags are no hit code, the frame ends.
    PostMessageA(form->Handle(), WM_LBUTTONUP, MK_CONTROL, client(down.x + c.dx, down.y + c.dy));
    kwtest::PumpUntilIdle();
    EXPECT_FALSE(TsSkinProvider::DragFrameActive()) << c.name;
    EXPECT_NE(GetCapture(), form->Handle()) << c.name;
    EXPECT_FALSE(IsIconic(form->Handle())) << c.name;
    const RECT end = form->BoundsRect();
    const int expectedWidth = c.hitCode == HTLEFT && c.dx > 0 ? 300 : width + c.expected.right;
    EXPECT_EQ(end.right - end.left, expectedWidth) << c.name;
    EXPECT_EQ(end.bottom - end.top, height + c.expected.bottom) << c.name;
    EXPECT_EQ(end.top, start.top + c.expected.top) << c.name;
    if (c.hitCode == HTLEFT && c.dx > 0)
      EXPECT_EQ(end.right, start.right) << c.name << ": the right edge stays";
    else
      EXPECT_EQ(end.left, start.left + c.expected.left) << c.name;
    kwtest::SaveScreenshot(form->Handle(), std::string("skin-provider-drag-") + std::to_string(&c - cases));
  }
}

// A 24-bit picture of one colour with a fuchsia (see-through) square in its middle.
std::unique_ptr<TBitmap> KeyedGlyph(int w, int h, TColor colour) {
  auto glyph = std::make_unique<TBitmap>(w, h, pf24bit);
  glyph->Canvas()->Brush()->SetColor(colour);
  glyph->Canvas()->FillRect({0, 0, w, h});
  glyph->Canvas()->Brush()->SetColor(clFuchsia);
  glyph->Canvas()->FillRect({w / 4, h / 4, w - w / 4, h - h / 4});
  return glyph;
}

TEST_F(SkinProviderTest, TitleButtonsStandLeftOfTheCaptionButtonsAndAnswerTheMouse) {
  std::vector<std::string> events;
  auto record = [&](const char* what) {
    return TMouseEvent([&events, what](TObject* sender, TMouseButton, TShiftState, int, int) {
      events.push_back(std::string(what) + " " + static_cast<TsTitleButton*>(sender)->Name());
    });
  };
  const struct {
    const char* name;
    int glyphWidth;  // 0: none
    bool enabled;
  } made[] = {{"Pin", 0, true}, {"Wide", 30, true}, {"Off", 0, false}};
  for (const auto& m : made) {
    TsTitleButton* button = provider->TitleButtons()->Add();
    button->SetName(m.name);
    button->Enabled = m.enabled;
    // A white glyph with a see-through middle: its bottom-left pixel names the key colour.
    if (m.glyphWidth) {
      auto glyph = KeyedGlyph(m.glyphWidth, 12, clWhite);
      glyph->Canvas()->SetPixel(0, 11, clFuchsia);
      button->SetGlyph(*glyph);
    }
    button->OnMouseDown = record("down");
    button->OnMouseUp = record("up");
  }
  ShowForm();
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-title-buttons");

  // Right to left after the minimize button, each as wide as its glyph and a pixel each side,
  // at least as the skin's title-button image, and as high as the caption buttons.
  const TsMaskData& image = Mask("GLOBALINFO", "TITLEBUTTON");
  const int imageWidth = (image.R.right - image.R.left) / image.ImageCount;
  const TRect minimize = provider->ButtonOf(HTMINBUTTON)->Rect;
  int right = minimize.left;
  for (int i = 0; i < 3; ++i) {
    const RECT r = provider->TitleButtons()->Items(i)->Rect;
    EXPECT_EQ(r.right, right) << i;
    EXPECT_EQ(r.right - r.left, std::max(made[i].glyphWidth + 2, imageWidth)) << i;
    EXPECT_EQ(r.top, minimize.top) << i;
    EXPECT_EQ(r.bottom, minimize.bottom) << i;
    right = r.left;
  }
  // The wide button shows its glyph: white around, the title through the middle, not the key.
  const RECT wide = provider->TitleButtons()->Items(1)->Rect;
  const POINT middle{(wide.left + wide.right) / 2, (wide.top + wide.bottom) / 2};
  EXPECT_EQ(CachePixel(provider->FrameCache(), middle.x - 13, middle.y), clWhite);
  EXPECT_NE(CachePixel(provider->FrameCache(), middle.x, middle.y), clFuchsia);
  EXPECT_NE(CachePixel(provider->FrameCache(), middle.x, middle.y), clWhite);

  // The hit test answers 1000 + index for an enabled one, the caption for a disabled one.
  const POINT pin = Center(provider->TitleButtons()->Items(0)->Rect);
  EXPECT_EQ(HitTest(pin), HTTITLEBUTTON);
  EXPECT_EQ(HitTest(Center(provider->TitleButtons()->Items(2)->Rect)), HTCAPTION);
  const TRect pinRect = provider->TitleButtons()->Items(0)->Rect;
  EXPECT_EQ(HitTest({provider->FormWidth() / 2, 8}), HTCAPTION);
  const std::vector<TColor> normal = WindowPixels(pinRect);
  EXPECT_EQ(HitTest(pin), HTTITLEBUTTON);
  EXPECT_EQ(provider->TitleButtons()->Items(0)->State, 1);
  const std::vector<TColor> hot = WindowPixels(pinRect);
  EXPECT_NE(hot, normal) << "the skin's image in its hot state";

  // Pressed and released on it: one press, one release, told to the button's handlers.
  PostButton(WM_NCLBUTTONDOWN, HTTITLEBUTTON, pin);
  EXPECT_EQ(provider->TitleButtons()->Items(0)->State, 2);
  EXPECT_NE(WindowPixels(pinRect), hot);
  PostButton(WM_NCLBUTTONUP, HTTITLEBUTTON, pin);
  EXPECT_EQ(events, (std::vector<std::string>{"down Pin", "up Pin"}));
  EXPECT_NE(provider->TitleButtons()->Items(0)->State, 2);
  // Left: normal again, pixel for pixel.
  EXPECT_EQ(HitTest({provider->FormWidth() / 2, 8}), HTCAPTION);
  EXPECT_EQ(provider->TitleButtons()->Items(0)->State, 0);
  EXPECT_EQ(WindowPixels(pinRect), normal);
}

TEST_F(SkinProviderTest, AHotTitleButtonOnAnInactiveFormIsDrawnPlainly) {
  TsTitleButton* button = provider->TitleButtons()->Add();
  button->SetName("Pin");
  ShowForm();
  SendMessageA(form->Handle(), WM_NCACTIVATE, FALSE, 0);
  kwtest::PumpUntilIdle();
  ASSERT_FALSE(provider->FormActive());
  // What the title shows under the button without the skin's image, and that image in its hot
  // state drawn plainly over it.
  button->UseSkinData = false;
  provider->RepaintFrameNow();
  const TRect r = button->Rect;
  auto expected = NewBitmap24(provider->FrameCache()->Width(), provider->FrameCache()->Height());
  BitBlt(expected->Canvas()->Handle(), 0, 0, expected->Width(), expected->Height(),
         provider->FrameCache()->Canvas()->Handle(), 0, 0, SRCCOPY);
  DrawSkinGlyph(expected.get(), {r.left, r.top}, ButtonStateHot, GlyphOpaque, Mask("GLOBALINFO", "TITLEBUTTON"));
  button->UseSkinData = true;
  provider->RepaintFrameNow();
  const std::vector<TColor> normal = WindowPixels(r);

  EXPECT_EQ(HitTest(Center(r)), HTTITLEBUTTON);
  ASSERT_EQ(button->State, ButtonStateHot);
  std::vector<TColor> want;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) want.push_back(CachePixel(expected.get(), x, y));
  EXPECT_EQ(WindowPixels(r), want);
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-title-button-hot-inactive");
  // Left again, it is faded like the rest of the inactive title.
  EXPECT_EQ(HitTest({provider->FormWidth() / 2, 8}), HTCAPTION);
  EXPECT_EQ(WindowPixels(r), normal);
}

TEST_F(SkinProviderTest, WithoutASystemMenuTheTitleButtonsStillShowAtTheRight) {
  form->SetBorderIcons({});
  provider->TitleButtons()->Add()->SetName("Alone");
  ShowForm();
  EXPECT_TRUE(IsRectEmpty(&provider->ButtonOf(HTCLOSE)->Rect)) << "no system buttons";
  const RECT r = provider->TitleButtons()->Items(0)->Rect;
  EXPECT_EQ(r.right, provider->FormWidth() - provider->SysBorderWidth());
  EXPECT_EQ(HitTest(Center(r)), HTTITLEBUTTON);
}

// An opaque 16x16 icon of one colour.
HICON SolidIcon(COLORREF colour) {
  TWindowDC screen(nullptr);
  TBitmapHandle picture(CreateCompatibleBitmap(screen.Get(), 16, 16));
  TBitmapHandle mask(CreateBitmap(16, 16, 1, 1, nullptr));
  {
    TMemoryDC dc(screen.Get());
    TSelectedObject selected(dc.Get(), picture.Get());
    TBrushHandle brush(CreateSolidBrush(colour));
    const RECT all{0, 0, 16, 16};
    FillRect(dc.Get(), &all, brush.Get());
  }
  ICONINFO info{TRUE, 0, 0, mask.Get(), picture.Get()};
  return CreateIconIndirect(&info);
}

TEST_F(SkinProviderTest, TheTitleShowsTheFormsIconAndItsNewOneOnceItChanges) {
  form->Icon()->SetHandle(SolidIcon(RGB(0xFF, 0, 0)));
  ShowForm();
  const POINT middle = Center(provider->IconRect());
  EXPECT_EQ(CachePixel(provider->FrameCache(), middle.x, middle.y), clRed);
  form->Icon()->SetHandle(SolidIcon(RGB(0, 0, 0xFF)));
  form->Hide();
  ShowForm();
  EXPECT_EQ(CachePixel(provider->FrameCache(), middle.x, middle.y), clBlue) << "not the icon drawn before";
}

TEST_F(SkinProviderTest, TheTitleIconsOwnGlyphIsDrawnWithItsKeyColourSeeThrough) {
  const struct {
    const char* what;
    int width, height;  // the title icon's own size (0: fitted to the title)
  } cases[] = {{"fitted", 0, 0}, {"sized", 12, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    provider->TitleIcon()->SetGlyph(*KeyedGlyph(16, 16, clRed));
    provider->TitleIcon()->Width = c.width;
    provider->TitleIcon()->Height = c.height;
    form->Hide();
    ShowForm();
    const int fit = provider->HeaderHeight() - 2 > 27 ? 32 : provider->HeaderHeight() - 2 > 16 ? 16 : 8;
    const int w = c.width ? c.width : fit, h = c.height ? c.height : fit;
    const TRect icon = provider->IconRect();
    EXPECT_EQ(icon.right - icon.left, c.width ? c.width : provider->IconWidth());
    TBitmap* cache = provider->FrameCache();
    EXPECT_EQ(CachePixel(cache, icon.left, icon.top), clRed);
    EXPECT_EQ(CachePixel(cache, icon.left + w - 1, icon.top + h - 1), clRed);
    const TColor middle = CachePixel(cache, icon.left + w / 2, icon.top + h / 2);
    EXPECT_NE(middle, clRed);
    EXPECT_NE(middle, clFuchsia) << "the title shows through";
    EXPECT_NE(CachePixel(cache, icon.left + w, icon.top + h / 2), clRed) << "no wider than asked";
  }
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-title-icon-glyph");
}

TEST_F(SkinProviderTest, ASkinAskingForTitleOnlyRepaintsLeavesTheRestOfThePictureStanding) {
  // A mark in the picture's client part shows whether a repaint rebuilt the whole picture.
  for (const bool titleOnly : {false, true}) {
    SCOPED_TRACE(titleOnly ? "title only" : "whole picture");
    manager->Sections[manager->GetSkinIndex("FORM")].ReservedBoolean = titleOnly;
    form->Hide();
    ShowForm();
    TBitmap* cache = provider->FrameCache();
    const POINT mark{provider->FormWidth() / 2, provider->FormHeight() / 2}, title{provider->FormWidth() / 2, 6};
    // Shown again after a hide, the form may have been deactivated by the X server's late news
    // of the hide: the active look is asked for by the message, as the inactive one is below.
    SendMessageA(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    ASSERT_TRUE(provider->FormActive());
    cache->Canvas()->SetPixel(mark.x, mark.y, clLime);
    const TColor active = CachePixel(cache, title.x, title.y);
    SendMessageA(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(provider->FormActive());
    EXPECT_NE(CachePixel(cache, title.x, title.y), active) << "the title shows its inactive look";
    EXPECT_EQ(CachePixel(cache, mark.x, mark.y) == clLime, titleOnly);
    // A new width rebuilds everything.
    form->SetBounds(form->Left(), form->Top(), form->Width() + 10, form->Height());
    kwtest::PumpUntilIdle();
    EXPECT_NE(CachePixel(cache, mark.x, mark.y), clLime);
    SendMessageA(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  }
}

TEST_F(SkinProviderTest, ABorderlessFormWithASizingFrameGetsOnlyItsFrameStrips) {
  form->SetBorderStyle(bsNone);
  ShowForm();
  HWND wnd = form->Handle();
  SetWindowLongA(wnd, GWL_STYLE, GetWindowLongA(wnd, GWL_STYLE) | WS_THICKFRAME);
  SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  kwtest::PumpUntilIdle();
  const int w = provider->FormWidth(), h = provider->FormHeight(), t = form->BorderWidth() + 3;
  ASSERT_EQ(provider->FrameCache()->Width(), w);
  for (const TRect& strip : {TRect{0, 0, w, t}, TRect{0, t, t, h - t}, TRect{0, h - t, w, h}, TRect{w - t, t, w, h - t}})
    EXPECT_EQ(WindowPixels(strip), CachePixels(strip)) << strip.left << "," << strip.top;
  // Inside the strips the frame paint leaves the window alone: a mark in the client's top rows
  // (within what a captioned form's header would cover) stays.
  const POINT mark{w / 2, provider->HeaderHeight() - 1};
  ASSERT_GT(mark.y, t);
  HDC dc = GetWindowDC(wnd);
  SetPixel(dc, mark.x, mark.y, RGB(0, 255, 0));
  ReleaseDC(wnd, dc);
  provider->RepaintFrame();
  EXPECT_EQ(WindowPixels({mark.x, mark.y, mark.x + 1, mark.y + 1}).front(), clLime);
}

// The form's own system menu, dropped by a right click on the caption (real input), with the
// item `choice` clicked in it; what it showed is in `menu`.
class SkinProviderMenuTest : public SkinProviderTest {
 protected:
  void RightClickCaption(TMenuItem* choice, const std::string& screenshot = {}) {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    const POINT caption{(r.left + r.right) / 2, r.top + provider->SysBorderHeight() + provider->CaptionHeight() / 2};
    ASSERT_EQ(HitTest({caption.x - r.left, caption.y - r.top}), HTCAPTION);
    kwtest::ProbeNextMenu(menu, choice ? choice->Command() : 0, screenshot, form->Handle());
    kwtest::SendMouse(MOUSEEVENTF_RIGHTDOWN, caption);
    kwtest::SendMouse(MOUSEEVENTF_RIGHTUP, caption);
    kwtest::RunUntil([&] { return menu.seen && !FindWindowA("#32768", nullptr); }, 5000);
    kwtest::PumpUntilIdle();
  }

  TsSystemMenu* sys() { return provider->SystemMenu(); }
  kwtest::MenuProbe menu;
};

TEST_F(SkinProviderMenuTest, ARightClickOnTheCaptionDropsTheSystemMenuWhoseChoicesAct) {
  ShowForm();
  ASSERT_NE(sys(), nullptr) << "made when the form was prepared";
  // The menu (and with it the caption buttons) follows a state the program sets itself.
  ShowWindow(form->Handle(), SW_MAXIMIZE);
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(provider->RestoreEnabled());
  EXPECT_FALSE(provider->MaximizeEnabled());
  ShowWindow(form->Handle(), SW_RESTORE);
  kwtest::PumpUntilIdle();
  EXPECT_FALSE(provider->RestoreEnabled());
  EXPECT_TRUE(provider->MaximizeEnabled());
  const struct {
    const char* choice;
    // After the choice: the window zoomed, iconic, shown.
    bool zoomed, iconic, shown;
  } steps[] = {
      {"ItemMaximize", true, false, true},
      {"ItemRestore", false, false, true},
      {"ItemMinimize", false, true, true},
      {"ItemClose", false, false, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.choice);
    auto* item = dynamic_cast<TMenuItem*>(sys()->FindComponent(step.choice));
    ASSERT_NE(item, nullptr);
    const bool maximized = IsZoomed(form->Handle());
    RightClickCaption(item, std::string("skin-provider-system-menu-") + step.choice);
    ASSERT_TRUE(menu.seen) << "the menu came up";
    // Every window command, drawn by the skin; what the form cannot do now is grayed.
    for (TMenuItem* shown : {sys()->ItemRestore, sys()->ItemMove, sys()->ItemSize, sys()->ItemMinimize,
                             sys()->ItemMaximize, sys()->ItemClose})
      EXPECT_TRUE(menu.Shows(shown->Command())) << shown->Name();
    EXPECT_EQ(menu.Grayed(sys()->ItemRestore->Command()), !maximized);
    EXPECT_EQ(menu.Grayed(sys()->ItemMaximize->Command()), maximized);
    EXPECT_EQ(menu.Grayed(sys()->ItemMove->Command()), maximized);
    EXPECT_FALSE(menu.Grayed(sys()->ItemClose->Command()));
    for (UINT type : menu.types) EXPECT_TRUE(type & (MFT_OWNERDRAW | MFT_SEPARATOR)) << "a skinned item";

    EXPECT_EQ(IsZoomed(form->Handle()) != 0, step.zoomed);
    EXPECT_EQ(IsIconic(form->Handle()) != 0, step.iconic);
    EXPECT_EQ(IsWindowVisible(form->Handle()) != 0, step.shown);
    if (step.iconic) {
      ShowWindow(form->Handle(), SW_RESTORE);
      kwtest::PumpUntilIdle();
    }
  }
}

TEST_F(SkinProviderMenuTest, WhatTheFormCannotDoIsGrayedOrLeftOut) {
  const struct {
    const char* what;
    TFormBorderStyle style;
    bool maximize;  // the border icon
    // Maximize, Minimize, Size: shown, then grayed.
    bool shown[3], grayed[3];
  } cases[] = {
      {"sizeable without a maximize icon", bsSizeable, false, {true, true, true}, {true, false, false}},
      {"dialog", bsDialog, true, {false, false, false}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form->Hide();
    form->SetBorderStyle(c.style);
    TBorderIcons icons{biSystemMenu, biMinimize};
    if (c.maximize) icons.Include(biMaximize);
    form->SetBorderIcons(icons);
    ShowForm();
    RightClickCaption(nullptr);
    ASSERT_TRUE(menu.seen);
    TMenuItem* items[] = {sys()->ItemMaximize, sys()->ItemMinimize, sys()->ItemSize};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(menu.Shows(items[i]->Command()), c.shown[i]) << items[i]->Name();
      if (c.shown[i]) {
        EXPECT_EQ(menu.Grayed(items[i]->Command()), c.grayed[i]) << items[i]->Name();
      }
    }
    EXPECT_TRUE(menu.Shows(sys()->ItemMove->Command()));
    EXPECT_TRUE(menu.Shows(sys()->ItemClose->Command()));
    // The caption buttons are those the menu allows: no maximize button on a dialog.
    EXPECT_EQ(IsRectEmpty(&provider->ButtonOf(HTMAXBUTTON)->Rect) != 0, !c.shown[0]);
  }
}

TEST_F(SkinProviderMenuTest, TheTitleIconDropsTheMenuBelowItselfWithTheSkinsListedOnce) {
  ShowForm();
  const TRect icon = provider->IconRect();
  RECT r;
  GetWindowRect(form->Handle(), &r);
  const POINT at{r.left + (icon.left + icon.right) / 2, r.top + (icon.top + icon.bottom) / 2};
  ASSERT_EQ(HitTest({at.x - r.left, at.y - r.top}), HTSYSMENU);
  kwtest::ProbeNextMenu(menu, 0, "skin-provider-system-menu-from-icon", form->Handle());
  kwtest::SendMouse(0, at);
  kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, at);
  kwtest::SendMouse(MOUSEEVENTF_LEFTUP, at);
  kwtest::RunUntil([&] { return menu.seen && !FindWindowA("#32768", nullptr); }, 5000);
  ASSERT_TRUE(menu.seen);
  EXPECT_EQ(menu.rect.left, r.left + provider->SysBorderWidth());
  EXPECT_EQ(menu.rect.top, r.top + (icon.bottom - icon.top) + provider->BottomFrameHeight());
  // The skins to choose from head the menu, above a separator.
  ASSERT_GE(sys()->Items()->Count(), 2);
  EXPECT_EQ(sys()->Items()->Items(0)->Name(), "SkinSelectItem");
  EXPECT_EQ(sys()->Items()->Items(0)->Count(), 1) << "the one skin of the folder";
  const size_t items = menu.ids.size();
  EXPECT_EQ(items, 9u) << "skins, separator, six commands, separator";

  // Dropped again, the skins list is made afresh, not added twice.
  RightClickCaption(nullptr);
  EXPECT_EQ(menu.ids.size(), items);
  EXPECT_EQ(sys()->Items()->Items(0)->Name(), "SkinSelectItem");
  EXPECT_NE(sys()->Items()->Items(2)->Name(), "SkinSelectItem");
}

TEST(SnapCoord, SnapsWithinTheBufferAndToTheEdgeItIsGiven) {
  const struct {
    int pos, edge, size, expected;
  } cases[] = {
      {1000 - 400 - 9, 1000, 400, 600},  // 9 pixels from the right edge: flush
      {1000 - 400 - 10, 1000, 400, 590}, // 10 pixels: stays
      {1000 - 400 + 9, 1000, 400, 600},  // 9 pixels over it: flush
      {1925, 1920, 0, 1920},             // the left edge of a monitor right of the first
      {5, 1920, 0, 5},                   // ... does not pull a window to the first monitor
      {-6, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int pos = c.pos;
    SnapCoord(pos, c.edge, c.size, 10);
    EXPECT_EQ(pos, c.expected) << c.pos << " to " << c.edge;
  }
}

TEST_F(SkinProviderTest, AWindowMovedNearTheWorkAreasEdgeSnapsToIt) {
  provider->SetScreenSnap(true);
  ShowForm();
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(form->Handle(), nullptr, work.right - form->Width() - 9, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(form->BoundsRect().right, work.right);
  SetWindowPos(form->Handle(), nullptr, work.left + 7, work.top + 12, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(form->Left(), work.left) << "7 pixels from the left edge";
  EXPECT_EQ(form->Top(), work.top + 12) << "12 pixels is beyond the buffer";
}

TEST_F(SkinProviderTest, TheLargestSizeAndPlaceAreTheWorkAreaWithTheBorderOutsideUnlessTheFormSetsThem) {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  form->HandleNeeded();
  const struct {
    const char* what;
    TFormBorderStyle style;
    int maxWidth, maxHeight;  // the form's own constraints, 0 none
  } cases[] = {{"sizeable", bsSizeable, 0, 0}, {"borderless", bsNone, 0, 0}, {"constrained", bsSizeable, 500, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form->SetBorderStyle(c.style);
    form->Constraints().MaxWidth = c.maxWidth;
    form->Constraints().MaxHeight = c.maxHeight;
    const int border = c.style == bsNone ? 0 : GetSystemMetrics(SM_CXFRAME);
    ASSERT_EQ(provider->SysBorderWidth(), border);
    MINMAXINFO info{};
    SendMessageA(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxPosition.x, work.left - border);
    EXPECT_EQ(info.ptMaxPosition.y, work.top - border) << "the horizontal border on both axes";
    EXPECT_EQ(info.ptMaxTrackSize.x, c.maxWidth ? c.maxWidth : work.right - work.left + 2 * border);
    EXPECT_EQ(info.ptMaxTrackSize.y, c.maxHeight ? c.maxHeight : work.bottom - work.top + 2 * border);
  }
}

// A form that notes what its own window procedure was given, under the provider's.
class TWatchedForm : public TForm {
 public:
  using TForm::TForm;
  // Whether a point of the caption was part of the window while the system drew a deactivation.
  bool captionInRegion = true;
  int deactivations = 0;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_NCACTIVATE && m.WParam == 0 && HandleAllocated()) {
      ++deactivations;
      HRGN region = CreateRectRgn(0, 0, 0, 0);
      captionInRegion = GetWindowRgn(Handle(), region) == ERROR ||
                        PtInRegion(region, Width() / 2, GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
      DeleteObject(region);
    }
    TForm::WndProc(m);
  }
};

TEST_F(SkinProviderTest, ABorderlessFormFilledByOneControlIsPaintedAgainWhenItsActivationChanges) {
  form->SetBorderStyle(bsNone);
  Add<TPanel>()->SetAlign(alClient);
  ShowForm();
  for (UINT msg : {WM_ACTIVATE, WM_NCACTIVATE}) {
    SCOPED_TRACE(msg == WM_ACTIVATE ? "WM_ACTIVATE" : "WM_NCACTIVATE");
    for (const WPARAM active : {WPARAM{0}, WPARAM{1}}) {
      ValidateRect(form->Handle(), nullptr);
      SendMessageA(form->Handle(), msg, active, 0);
      EXPECT_TRUE(GetUpdateRect(form->Handle(), nullptr, FALSE)) << active;
    }
  }
}

TEST_F(SkinProviderTest, TheFormAnswersTheSkinCommands) {
  ShowForm();
  HWND wnd = form->Handle();
  EXPECT_EQ(SendSkinCmdToWnd(wnd, SKC_QUERYSKINNED), 1);
  EXPECT_EQ(reinterpret_cast<TsSkinProvider*>(SendSkinCmdToWnd(wnd, SKC_QUERYPROVIDER)), provider);
  TsCacheSource cache;
  SendSkinCmdToWnd(wnd, SKC_QUERYCACHE, ReplyParam(cache));
  EXPECT_TRUE(cache.Ready);
  EXPECT_EQ(cache.Bmp, provider->FrameCache());
  RECT window, client;
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  EXPECT_EQ(cache.X, origin.x - window.left);
  EXPECT_EQ(cache.Y, origin.y - window.top);
  TColor color = clNoColor;
  SendSkinCmdToWnd(wnd, SKC_QUERYCOLOR, ReplyParam(color));
  EXPECT_EQ(color, manager->Sections[manager->GetSkinIndex("FORM")].HotColor);
  // A code the form does not know is eaten, its result unchanged.
  EXPECT_EQ(SendMessageA(wnd, SM_ALPHACMD, SkinCmdWParam(44), 0), 0);
  EXPECT_EQ(SendMessageA(wnd, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(SendMessageA(wnd, WM_PAINT, 0, 0), 1);
  // Taken off, the provider leaves the form its window procedure.
  form->Hide();
  delete provider;
  provider = nullptr;
  EXPECT_EQ(SendSkinCmdToWnd(wnd, SKC_QUERYSKINNED), 0);
}

// ---- the client area ------------------------------------------------------------------------

TEST_F(SkinProviderTest, AnAutoScrollFormsBarsAreSkinnedAndItsClientPictureStandsInsideThem) {
  auto* below = new TPanel(form.get());
  below->SetParent(form.get());
  below->SetBounds(10, 600, 120, 40);
  form->SetAutoScroll(true);
  ShowForm();
  TacScrollWnd* wnd = provider->ScrollWnd();
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(GetScrollWnd(form->Handle()), wnd);
  ASSERT_TRUE(wnd->VertBar->Visible);
  EXPECT_FALSE(wnd->HorzBar->Visible);
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-autoscroll");

  // The client's place in the window's picture, with the bar between client and frame.
  POINT origin{0, 0};
  ClientToScreen(form->Handle(), &origin);
  RECT window{};
  GetWindowRect(form->Handle(), &window);
  EXPECT_EQ(provider->ClientOffsetX(), origin.x - window.left);
  EXPECT_EQ(provider->ClientOffsetY(), origin.y - window.top);

  // The bar is drawn from the skin's bar section.
  RECT bar = wnd->BarRect(wnd->VertBar.get());
  OffsetRect(&bar, -window.left, -window.top);
  const std::vector<TColor> pixels = WindowPixels({bar.left, bar.top, bar.right, bar.bottom});
  const TColor track = manager->Sections[manager->GetSkinIndex("SCROLLBAR1V")].Color;
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), track), 0);

  // Clicks on the bar's track page the form's controls up to the last; the scroll window goes
  // with the skin.
  const POINT trackBottom{window.left + (bar.left + bar.right) / 2, window.top + bar.bottom - 30};
  for (int page = 0; page < 3 && below->Top() + below->Height() > form->ClientHeight(); ++page) {
    kwtest::ClickAt(trackBottom);
    kwtest::PumpUntilIdle();
  }
  EXPECT_EQ(below->Top() + below->Height(), form->ClientHeight());
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-autoscroll-bottom");
  SendMessageA(form->Handle(), SM_ALPHACMD, SkinCmdWParam(SKC_SKINREMOVED), reinterpret_cast<LPARAM>(manager.get()));
  EXPECT_EQ(provider->ScrollWnd(), nullptr);
  EXPECT_EQ(GetScrollWnd(form->Handle()), nullptr);
}

TEST_F(SkinProviderTest, OneChildNamedByTheCommandValueIsPaintedAloneOverTheFormsPicture) {
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetTransparent(true);
  label->SetBounds(30, 40, 150, 24);
  label->SetCaption("Painted alone");
  ShowForm();
  const int w = form->ClientWidth(), h = form->ClientHeight();
  auto bmp = NewBitmap24(w, h);
  FillDCRect(bmp->Canvas()->Handle(), {0, 0, w, h}, 0);
  SendMessageA(form->Handle(), SM_ALPHACMD, SkinCmdWParam(SKC_SETCMDVALUE), reinterpret_cast<LPARAM>(label));
  provider->PaintForm(bmp->Canvas()->Handle(), false);
  provider->SkinData()->CmdValue = 0;

  // Nothing outside the child; inside it the form's picture where it stands, with the text over it.
  EXPECT_EQ(CachePixel(bmp.get(), 5, 5), 0);
  EXPECT_EQ(CachePixel(bmp.get(), label->Left() + label->Width() + 5, label->Top() + 5), 0);
  int picture = 0, text = 0;
  for (int y = label->Top(); y < label->Top() + label->Height(); ++y)
    for (int x = label->Left(); x < label->Left() + label->Width(); ++x) {
      const TColor p = CachePixel(bmp.get(), x, y);
      if (p == CachePixel(provider->FrameCache(), x + provider->ClientOffsetX(), y + provider->ClientOffsetY()))
        ++picture;
      else if (p == static_cast<TColor>(ColorToRGB(label->Font()->Color())))
        ++text;
    }
  EXPECT_GT(picture, label->Width() * label->Height() / 2);
  EXPECT_GT(text, 0);
}

// ---- the menu line ---------------------------------------------------------------------------

// A form with a menu bar: File (with a popup), Edit and a disabled Help.
class SkinProviderMenuLineTest : public SkinProviderTest {
 protected:
  void SetUp() override {
    SkinProviderTest::SetUp();
    bar = new TMainMenu(form.get());
    file = AddItem(bar->Items(), "&File");
    AddItem(file, "&Open");
    AddItem(file, "E&xit");
    AddItem(bar->Items(), "&Edit");
    AddItem(bar->Items(), "&Help")->SetEnabled(false);
    bar->SetForm(form.get());
  }

  static TMenuItem* AddItem(TMenuItem* parent, const std::string& caption) {
    auto* item = new TMenuItem(parent->Owner() ? parent->Owner() : parent);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
  }

  // An item's rectangle in window coordinates, as the system's menu bar lays it out.
  TRect ItemRect(int pos) {
    RECT r{}, window{};
    EXPECT_TRUE(GetMenuItemRect(form->Handle(), GetMenu(form->Handle()), pos, &r));
    GetWindowRect(form->Handle(), &window);
    OffsetRect(&r, -window.left, -window.top);
    return TRect{r.left, r.top, r.right, r.top + provider->MenuHeight()};
  }

  void NCMouseMove(int hitCode, POINT window) { PostButton(WM_NCMOUSEMOVE, hitCode, window); }

  TMainMenu* bar = nullptr;
  TMenuItem* file = nullptr;
};

TEST_F(SkinProviderMenuLineTest, ItemsArePaintedOverTheMenuLinesPictureAndTurnHotUnderTheMouse) {
  ShowForm();
  ASSERT_TRUE(provider->HasMenuLine());
  EXPECT_EQ(provider->MenuLineCount(), 1);
  EXPECT_EQ(file->OnAdvancedDrawItem.Object(), manager->SkinableMenus()) << "the form's menus are skinned";
  const TRect fileRect = ItemRect(0), help = ItemRect(2);
  const int top = provider->MenuLineTop();
  EXPECT_GE(fileRect.top, top);
  EXPECT_LT(fileRect.top, top + provider->MenuHeight());
  EXPECT_EQ(fileRect.left, provider->SysBorderWidth());

  // The line's picture is the skin's menu-line section, and the window shows it beside the items.
  const TColor lineColor = manager->Sections[manager->GetSkinIndex("MENULINE")].Color;
  TBitmap* line = provider->MenuLineBmp();
  ASSERT_EQ(line->Width(), provider->FormWidth());
  ASSERT_EQ(line->Height(), provider->HeaderHeight() - top) << "the whole bar the system keeps";
  const POINT beside{help.right + 20, top + provider->MenuHeight() / 2};
  EXPECT_EQ(CachePixel(line, beside.x, beside.y - top), lineColor);
  EXPECT_EQ(WindowPixels({beside.x, beside.y, beside.x + 1, beside.y + 1})[0], lineColor);

  // Each item shows its caption in the menu line's text colour over that picture.
  const TColor textColor = manager->Sections[manager->GetSkinIndex("MENULINE")].FontColor;
  for (int pos = 0; pos < 2; ++pos) {
    const std::vector<TColor> pixels = WindowPixels(ItemRect(pos));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), textColor) > 0, true) << "item " << pos;
    EXPECT_EQ(pixels, CachePixels(ItemRect(pos))) << "item " << pos;
  }
  // The hit test leaves the line to the system's menu bar.
  EXPECT_EQ(HitTest(Center(fileRect)), HTMENU);

  // Under the mouse the item turns hot (the menu item's hot face), and back when the mouse leaves.
  const std::vector<TColor> normal = WindowPixels(fileRect);
  NCMouseMove(HTMENU, Center(fileRect));
  EXPECT_EQ(provider->HotMenuItem(), file);
  const std::vector<TColor> hot = WindowPixels(fileRect);
  const TColor hotFace = manager->Sections[manager->GetSkinIndex("MENUITEM")].HotColor;
  EXPECT_NE(hot, normal);
  EXPECT_GT(std::count(hot.begin(), hot.end(), hotFace), std::count(normal.begin(), normal.end(), hotFace));
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-menu-line-hot");
  const POINT caption{provider->FormWidth() / 2, provider->CaptionHeight() / 2};
  NCMouseMove(HTCAPTION, caption);
  EXPECT_EQ(provider->HotMenuItem(), nullptr);
  EXPECT_EQ(WindowPixels(fileRect), normal) << "back pixel for pixel";
  // A disabled item is its face blended with what lies under it in the line's picture.
  FillDCRect(line->Canvas()->Handle(), {0, 0, line->Width(), line->Height()}, RGB(0, 255, 0));
  NCMouseMove(HTMENU, Center(help));
  NCMouseMove(HTCAPTION, caption);
  const std::vector<TColor> marked = WindowPixels(help);
  const auto greenish = std::count_if(marked.begin(), marked.end(), [](TColor c) {
    return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40;
  });
  EXPECT_GT(greenish, static_cast<long>(marked.size() * 8 / 10)) << "the green shows through";
  // A disabled item does not turn hot.
  NCMouseMove(HTMENU, Center(ItemRect(2)));
  const std::vector<TColor> disabled = WindowPixels(ItemRect(2));
  EXPECT_EQ(std::count(disabled.begin(), disabled.end(), hotFace), 0);
  // The mouse itself does what the messages did.
  TMenuItem* edit = bar->Items()->Items(1);
  kwtest::SendMouse(0, Screen(Center(ItemRect(1))));
  EXPECT_TRUE(kwtest::RunUntil([&] { return provider->HotMenuItem() == edit; }, 2000));
  kwtest::SendMouse(0, Screen({provider->FormWidth() / 2, provider->FormHeight() / 2}));
  EXPECT_TRUE(kwtest::RunUntil([&] { return provider->HotMenuItem() == nullptr; }, 2000)) << "left for the client";
}

TEST_F(SkinProviderMenuLineTest, ANewSkinSwitchesTheSkinnedMenusOnAgain) {
  ShowForm();
  TsSkinableMenus* menus = manager->SkinableMenus();
  menus->SetActive(false);
  SendMessageA(form->Handle(), SM_ALPHACMD, SkinCmdWParam(SKC_SKINUPDATED), reinterpret_cast<LPARAM>(manager.get()));
  EXPECT_TRUE(menus->Active());
}

TEST_F(SkinProviderMenuLineTest, TheLineDrawsEveryItemWhereTheSystemsBarHasIt) {
  for (const char* caption : {"&View", "&Tools", "&Window"}) AddItem(bar->Items(), caption);
  const int count = bar->Items()->Count();
  ShowForm();
  ASSERT_EQ(ItemRect(count - 1).top, ItemRect(0).top) << "one line in the system's bar";
  // Each item records where the line draws it.
  std::vector<std::pair<TMenuItem*, TRect>> drawn;
  for (int i = 0; i < count; ++i)
    bar->Items()->Items(i)->OnAdvancedDrawItem = [&](TObject* sender, TCanvas*, const RECT& r, TOwnerDrawState) {
      drawn.push_back({static_cast<TMenuItem*>(sender), TRect{r.left, r.top, r.right, r.bottom}});
    };
  provider->RepaintFrameNow();
  EXPECT_EQ(provider->MenuLineCount(), 1);
  // Where the system's bar has an item is where it tracks the mouse and draws the item hot or
  // open: the line's picture of it stands there too, to the pixel.
  ASSERT_EQ(drawn.size(), static_cast<size_t>(count));
  for (int pos = 0; pos < count; ++pos) {
    EXPECT_EQ(drawn[pos].first, bar->Items()->Items(pos));
    const TRect system = ItemRect(pos);
    EXPECT_TRUE(EqualRect(&drawn[pos].second, &system)) << pos;
  }
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-menu-line-items");
}

TEST_F(SkinProviderMenuLineTest, ASystemColourChangeBuildsTheMenuBarAgainForTheSkin) {
  ShowForm();
  bar->SetOwnerDraw(false);
  SendMessageA(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_TRUE(bar->OwnerDraw());
}

// What a timer saw of the popup the click on the menu line opened.
struct TOpenedPopup {
  HWND window = nullptr;
  bool skinned = false;
  TColor fileItem = clFuchsia;
} Opened;
TsSkinManager* OpenedManager = nullptr;

void CALLBACK LookAtThePopup(HWND wnd, UINT, UINT_PTR id, DWORD) {
  Opened.window = FindWindowA("#32768", nullptr);
  if (!Opened.window) return;
  KillTimer(wnd, id);
  kwtest::SaveScreenshot(wnd, "skin-provider-menu-line-open");
  TsSkinableMenus* menus = OpenedManager->SkinableMenus();
  Opened.skinned = menus->PopupWindow() == Opened.window && menus->PopupPicture();
  EndMenu();
}

TEST_F(SkinProviderMenuLineTest, AClickOnAnItemOpensItsSkinnedPopup) {
  ShowForm();
  Opened = {};
  OpenedManager = manager.get();
  SetForegroundWindow(form->Handle());
  SetTimer(form->Handle(), 77, 50, LookAtThePopup);
  kwtest::ClickAt(Screen(Center(ItemRect(0))));
  EXPECT_TRUE(kwtest::RunUntil([] { return Opened.window != nullptr; }, 5000)) << "the popup opened";
  KillTimer(form->Handle(), 77);
  EXPECT_TRUE(Opened.skinned) << "its items are drawn from the skin";
}

// The messages a form handles, each with the menu changes it caused while it ran.
class TMenuChangesBy {
 public:
  explicit TMenuChangesBy(TCustomForm* form) {
    hook_.Hook(form, TWndMethod([this](TMessage& m) {
      if (m.Msg == CM_MENUCHANGED && !running_.empty()) ++changes[running_.back()];
      running_.push_back(m.Msg);
      hook_.CallPrevious(m);
      running_.pop_back();
    }));
  }
  ~TMenuChangesBy() { hook_.Remove(); }
  std::map<UINT, int> changes;

 private:
  TMessageHook hook_;
  std::vector<UINT> running_;
};

TEST_F(SkinProviderMenuLineTest, AFormShownWithItsAnimationBuildsItsMenuBarWhenActivatedBeforeAnyFramePaint) {
  // While the show animation runs the frame is not painted; the activation comes first, and
  // the fade's picture of the form finds the bar built already.
  manager->AnimEffects()->FormShow()->SetActive(true);
  manager->AnimEffects()->FormShow()->SetTime(16);
  form->HandleNeeded();
  TMenuChangesBy seen(form.get());
  ShowForm();
  EXPECT_GE(seen.changes[WM_NCACTIVATE], 1);
  EXPECT_EQ(seen.changes[WM_PRINT], 0);
  EXPECT_EQ(seen.changes[WM_NCPAINT], 0);
}

// ---- MDI ------------------------------------------------------------------------------------

// The form is an MDI parent with a menu bar; a child with its own provider lives in it.
class SkinProviderMDITest : public SkinProviderMenuLineTest {
 protected:
  void SetUp() override {
    SkinProviderMenuLineTest::SetUp();
    before = Application->MainForm();
    form->SetFormStyle(fsMDIForm);
    Application->SetMainForm(form.get());
    provider->InitMDIForm(true);
    provider->InitButtons();
    ShowForm();
    child = Create<TForm>(form.get());
    child->SetBounds(10, 10, 220, 140);
    child->SetCaption("Child");
    child->OnClose = TCloseEvent([](TObject*, TCloseAction& action) { action = caFree; });
    childProvider = Create<TsSkinProvider>(child);
    child->SetFormStyle(fsMDIChild);
    kwtest::PumpUntilIdle();
  }

  void Maximize() {
    child->SetWindowState(wsMaximized);
    kwtest::PumpUntilIdle();
    ASSERT_TRUE(IsZoomed(child->Handle()));
    ASSERT_TRUE(provider->ChildIsMaximized());
  }

  void TearDown() override { Application->SetMainForm(before); }

  TCustomForm* before = nullptr;
  TForm* child = nullptr;
  TsSkinProvider* childProvider = nullptr;
};

TEST_F(SkinProviderMDITest, AProviderOnAnMDIParentKeepsItsSupportUntilItGoes) {
  // A new child shows its skinned frame, though it was shown while its window was being made.
  const POINT title{child->Width() / 2, childProvider->CaptionHeight() / 2};
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(child->Handle(), region), ERROR);
  EXPECT_TRUE(PtInRegion(region, title.x, title.y)) << "the caption is part of the window";
  DeleteObject(region);
  HDC childDC = GetWindowDC(child->Handle());
  EXPECT_EQ(DCPixel(childDC, title.x, title.y), CachePixel(childProvider->FrameCache(), title.x, title.y));
  ReleaseDC(child->Handle(), childDC);
  EXPECT_EQ(TsSkinProvider::MDIParent(), provider);
  ASSERT_NE(provider->MDIForm(), nullptr);
  EXPECT_NE(provider->MDIForm()->ScrollWnd, nullptr) << "the client window is skinned";
  EXPECT_FALSE(childProvider->HasMenuLine()) << "an MDI child has no menu line of its own";
  // The skin's MDI area is painted where the client window stands, and the client shows it (in
  // a colour of its own here, that nothing else paints).
  const TColor area = 0x3050A0;
  const int mdiArea = manager->GetSkinIndex("MDIAREA");
  ASSERT_GE(mdiArea, 0);
  manager->Sections[mdiArea].Color = area;
  provider->RepaintFrameNow();
  RECT client{}, window{};
  GetWindowRect(form->ClientHandle(), &client);
  GetWindowRect(form->Handle(), &window);
  // (Beside the child, near the client's bottom right corner.)
  const POINT centre{client.right - 30 - window.left, client.bottom - 30 - window.top};
  EXPECT_EQ(CachePixel(provider->FrameCache(), centre.x, centre.y), area);
  RedrawWindow(form->ClientHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(WindowPixels({centre.x, centre.y, centre.x + 1, centre.y + 1})[0], area);
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-mdi-area");
  // A provider made on an MDI parent form makes its support itself; going, it leaves none.
  TOwned<TForm> other = CreateOwned<TForm>(nullptr);
  other->SetFormStyle(fsMDIForm);
  TsSkinProvider* otherProvider = Create<TsSkinProvider>(other.get());
  EXPECT_NE(otherProvider->MDIForm(), nullptr);
  EXPECT_EQ(TsSkinProvider::MDIParent(), otherProvider);
  other.reset();
  EXPECT_EQ(TsSkinProvider::MDIParent(), nullptr);
}

// What reached the parent while the maximized child was sized.
struct TParentSeen {
  int ncPaints = 0;
  bool bgChangedAtPaint = false;
  int menuLinesAtPaint = 0;
  bool updatingAtPaint = true;
};

TEST_F(SkinProviderMDITest, AMaximizedChildsSizeOnlyMarksTheParentsPictureStale) {
  Maximize();
  TParentSeen seen;
  TMessageHook watch;
  watch.Hook(form.get(), TWndMethod([&](TMessage& m) {
    if (m.Msg == WM_NCPAINT && seen.ncPaints++ == 0) {
      seen.bgChangedAtPaint = provider->SkinData()->BGChanged;
      seen.menuLinesAtPaint = provider->MenuLines();
      seen.updatingAtPaint = provider->SkinData()->Updating;
    }
    watch.CallPrevious(m);
  }));
  RECT client{};
  GetClientRect(child->Handle(), &client);
  // The child's picture has its size already, and then it has not: either way the parent's
  // picture is marked stale, and nothing else of the parent changes.
  for (bool cacheFits : {true, false}) {
    SCOPED_TRACE(cacheFits ? "child's picture fits" : "child's picture of another size");
    if (!cacheFits) childProvider->FrameCache()->SetSize(3, 3);
    seen = {};
    provider->SkinData()->BGChanged = false;
    const int menuLines = provider->MenuLines();
    ASSERT_GE(menuLines, 1);
    SendMessageA(child->Handle(), WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(client.right, client.bottom));
    EXPECT_GE(seen.ncPaints, 1) << "the parent paints its frame";
    EXPECT_TRUE(seen.bgChangedAtPaint);
    EXPECT_EQ(seen.menuLinesAtPaint, menuLines);
    EXPECT_FALSE(seen.updatingAtPaint);
  }
  watch.Remove();
}

TEST_F(SkinProviderMDITest, AMaximizedChildsButtonsStandInTheParentsMenuLineAndAct) {
  Maximize();
  provider->RepaintFrameNow();
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-mdi-maximized-child");
  const TRect close = provider->ButtonOf(HTMDICLOSE)->Rect, restore = provider->ButtonOf(HTMDIMAX)->Rect,
              minimize = provider->ButtonOf(HTMDIMIN)->Rect;
  const TsMaskData& closeImage = Mask("GLOBALINFO", "SICONCLOSE");
  const int w = (closeImage.R.right - closeImage.R.left) / closeImage.ImageCount;
  // Close, restore and minimize right to left at the line's right end, inside the line.
  EXPECT_EQ(close.right, provider->FormWidth() - provider->SysBorderWidth() - 1);
  EXPECT_EQ(close.right - close.left, w);
  EXPECT_EQ(restore.right, close.left - 1);
  EXPECT_EQ(minimize.right, restore.left - 1);
  for (const TRect& r : {close, restore, minimize}) {
    EXPECT_GE(r.top, provider->MenuLineTop());
    EXPECT_LE(r.bottom, provider->HeaderHeight());
  }
  // The close button is the small close image's first cell over the menu line's picture.
  auto expected = NewBitmap24(close.right - close.left, close.bottom - close.top);
  BitBlt(expected->Canvas()->Handle(), 0, 0, expected->Width(), expected->Height(),
         provider->MenuLineBmp()->Canvas()->Handle(), close.left, close.top - provider->MenuLineTop(), SRCCOPY);
  DrawSkinGlyph(expected.get(), {0, 0}, 0, provider->FormActive() ? 1 : 2, closeImage);
  std::vector<TColor> want;
  for (int y = 0; y < expected->Height(); ++y)
    for (int x = 0; x < expected->Width(); ++x) want.push_back(CachePixel(expected.get(), x, y));
  EXPECT_EQ(WindowPixels(close), want);

  // While the system's menu loop runs, a window over the buttons goes on showing them.
  SendMessageA(form->Handle(), WM_ENTERMENULOOP, FALSE, 0);
  TCustomForm* loop = provider->MenuLoopWindow();
  ASSERT_NE(loop, nullptr);
  const HWND loopWnd = loop->Handle();
  UpdateWindow(loopWnd);
  RECT onScreen{};
  GetWindowRect(loopWnd, &onScreen);
  const POINT at = Screen({minimize.left, minimize.top});
  EXPECT_EQ(onScreen.left, at.x);
  EXPECT_EQ(onScreen.top, at.y);
  EXPECT_EQ(onScreen.right - onScreen.left, close.right - minimize.left);
  std::vector<TColor> shown;
  HDC loopDC = GetDC(loopWnd);
  for (int y = 0; y < close.bottom - close.top; ++y)
    for (int x = close.left - minimize.left; x < close.right - minimize.left; ++x) shown.push_back(DCPixel(loopDC, x, y));
  ReleaseDC(loopWnd, loopDC);
  EXPECT_EQ(shown, want);
  SendMessageA(form->Handle(), WM_EXITMENULOOP, FALSE, 0);
  EXPECT_EQ(provider->MenuLoopWindow(), nullptr);
  EXPECT_FALSE(IsWindow(loopWnd));

  // They hit-test as their own codes, and restore gives the child back its own frame.
  EXPECT_EQ(HitTest(Center(close)), HTMDICLOSE);
  EXPECT_EQ(HitTest(Center(minimize)), HTMDIMIN);
  EXPECT_EQ(HitTest(Center(restore)), HTMDIMAX);
  PostButton(WM_NCLBUTTONDOWN, HTMDIMAX, Center(restore));
  EXPECT_EQ(provider->ButtonOf(HTMDIMAX)->State, 2);
  PostButton(WM_NCLBUTTONUP, HTMDIMAX, Center(restore));
  kwtest::PumpUntilIdle();
  EXPECT_FALSE(IsZoomed(child->Handle()));
  EXPECT_FALSE(provider->ChildIsMaximized());
  EXPECT_TRUE(IsRectEmpty(&provider->ButtonOf(HTMDICLOSE)->Rect)) << "the line has no child's buttons now";
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-mdi-restored-child");

  // Maximized again, its close button closes it.
  Maximize();
  provider->RepaintFrameNow();
  const TRect closeAgain = provider->ButtonOf(HTMDICLOSE)->Rect;
  PostButton(WM_NCLBUTTONDOWN, HTMDICLOSE, Center(closeAgain));
  PostButton(WM_NCLBUTTONUP, HTMDICLOSE, Center(closeAgain));
  kwtest::PumpUntilIdle();
  EXPECT_EQ(form->MDIChildCount(), 0);
  EXPECT_EQ(TsSkinProvider::ActiveChild(), nullptr);
  EXPECT_TRUE(IsRectEmpty(&provider->ButtonOf(HTMDICLOSE)->Rect)) << "the parent's frame was painted again";
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-mdi-child-closed");
}

TEST_F(SkinProviderMDITest, TheChildsMaximizeButtonAndTheLinesMinimizeButtonHoldTheParentsPaintingBack) {
  UINT command = 0;
  bool parentHeld = false;
  TMessageHook watch;
  watch.Hook(child, TWndMethod([&](TMessage& m) {
    if (m.Msg == WM_SYSCOMMAND) {
      command = m.WParam & 0xFFF0;
      parentHeld = provider->SkinData()->Updating;
    }
    watch.CallPrevious(m);
  }));
  // The child's own maximize button.
  const POINT maximize = Center(childProvider->ButtonOf(HTMAXBUTTON)->Rect);
  RECT childWindow{};
  GetWindowRect(child->Handle(), &childWindow);
  const LPARAM at = MAKELPARAM(childWindow.left + maximize.x, childWindow.top + maximize.y);
  SetCursorPos(childWindow.left + maximize.x, childWindow.top + maximize.y);
  PostMessageA(child->Handle(), WM_NCLBUTTONDOWN, HTMAXBUTTON, at);
  kwtest::PumpUntilIdle();
  PostMessageA(child->Handle(), WM_NCLBUTTONUP, HTMAXBUTTON, at);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(command, static_cast<UINT>(SC_MAXIMIZE));
  EXPECT_TRUE(parentHeld);
  ASSERT_TRUE(provider->ChildIsMaximized());
  EXPECT_FALSE(provider->SkinData()->Updating) << "the child's change lets the parent paint again";
  // The minimize button of the parent's menu line.
  provider->RepaintFrameNow();
  command = 0;
  parentHeld = false;
  const POINT minimize = Center(provider->ButtonOf(HTMDIMIN)->Rect);
  PostButton(WM_NCLBUTTONDOWN, HTMDIMIN, minimize);
  PostButton(WM_NCLBUTTONUP, HTMDIMIN, minimize);
  EXPECT_EQ(command, static_cast<UINT>(SC_MINIMIZE));
  EXPECT_TRUE(parentHeld);
  EXPECT_TRUE(IsIconic(child->Handle()));
  EXPECT_FALSE(provider->SkinData()->Updating);
  watch.Remove();
}

// An icon of one colour, owned by the caller.
HICON SolidIcon(TColor color) {
  auto picture = NewBitmap24(16, 16);
  FillDCRect(picture->Canvas()->Handle(), {0, 0, 16, 16}, color);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HDC maskDC = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(maskDC, mask);
  PatBlt(maskDC, 0, 0, 16, 16, BLACKNESS);  // every pixel opaque
  SelectObject(maskDC, old);
  DeleteDC(maskDC);
  ICONINFO info{TRUE, 0, 0, mask, picture->Handle()};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  return icon;
}

// The frame's bar: File (group 0), Edit (1), Help (9); the child's: its own Edit (1) and Tools
// (5, with a Run item). With the child active the bar holds File, the child's Edit, Tools, Help.
TEST_F(SkinProviderMDITest, WithAMaximizedChildTheLineDrawsItsIconAndTheMergedBarWhereTheSystemHasIt) {
  TMenuItem* frameEdit = bar->Items()->Items(1);
  TMenuItem* help = bar->Items()->Items(2);
  frameEdit->SetGroupIndex(1);
  help->SetGroupIndex(9);
  help->SetEnabled(true);
  auto* childBar = new TMainMenu(child);
  TMenuItem* childEdit = AddItem(childBar->Items(), "&Edit");
  childEdit->SetGroupIndex(1);
  TMenuItem* tools = AddItem(childBar->Items(), "&Tools");
  tools->SetGroupIndex(5);
  TMenuItem* run = AddItem(tools, "&Run");
  int runs = 0;
  run->OnClick = TNotifyEvent([&](TObject*) { ++runs; });
  childBar->SetForm(child);
  const TColor iconColor = RGB(200, 30, 40);
  child->Icon()->SetHandle(SolidIcon(iconColor));
  Maximize();
  kwtest::PumpUntilIdle();
  const std::vector<TMenuItem*> merged{file, childEdit, tools, help};

  // What the window shows, without any repaint asked for: the merged items in the skin's text
  // colour (the child's too), each where the system's bar has it.
  const TColor textColor = manager->Sections[manager->GetSkinIndex("MENULINE")].FontColor;
  HMENU systemBar = GetMenu(form->Handle());
  std::vector<std::pair<TMenuItem*, TRect>> inBar;
  for (int pos = 0; pos < GetMenuItemCount(systemBar); ++pos) {
    TRect at{};
    TMenuItem* item = provider->MenuItemAt(Screen(Center(ItemRect(pos))), at);
    if (item) inBar.push_back({item, ItemRect(pos)});
  }
  ASSERT_EQ(inBar.size(), merged.size());
  for (size_t i = 0; i < merged.size(); ++i) {
    EXPECT_EQ(inBar[i].first, merged[i]) << i;
    const std::vector<TColor> pixels = WindowPixels(inBar[i].second);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), textColor), 0) << merged[i]->Caption();
  }
  // The child's icon first, in the place the system's bar keeps for it, before the items.
  const int top = provider->MenuLineTop(), size = provider->MenuHeight() - 2;
  const TRect icon{provider->SysBorderWidth() + 1, top + 1, provider->SysBorderWidth() + 1 + size, top + 1 + size};
  const std::vector<TColor> iconPixels = WindowPixels(icon);
  EXPECT_GT(std::count(iconPixels.begin(), iconPixels.end(), iconColor), static_cast<long>(iconPixels.size() / 2));
  EXPECT_LT(icon.left, inBar[0].second.left) << "the icon stands before the first item";
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-mdi-merged-menu-line");

  // The line draws each item of the bar once, in the bar's order, in the bar's rectangle.
  std::vector<std::pair<TMenuItem*, TRect>> drawn;
  for (TMenuItem* item : {file, frameEdit, help, childEdit, tools})
    item->OnAdvancedDrawItem = [&](TObject* sender, TCanvas*, const RECT& r, TOwnerDrawState) {
      drawn.push_back({static_cast<TMenuItem*>(sender), TRect{r.left, r.top, r.right, r.bottom}});
    };
  provider->RepaintFrameNow();
  ASSERT_EQ(drawn.size(), merged.size());
  for (size_t i = 0; i < merged.size(); ++i) {
    EXPECT_EQ(drawn[i].first, merged[i]) << i;
    EXPECT_TRUE(EqualRect(&drawn[i].second, &inBar[i].second)) << merged[i]->Caption();
  }
  // The line counts the child's menu: with no item of its own shown, the frame still has it.
  for (TMenuItem* item : {file, frameEdit, help}) item->SetVisible(false);
  EXPECT_TRUE(provider->HasMenuLine());
  for (TMenuItem* item : {file, frameEdit, help}) item->SetVisible(true);
  for (TMenuItem* item : {file, frameEdit, help, childEdit, tools}) manager->SkinableMenus()->HookItem(item, true);
  provider->RepaintFrameNow();

  // The child's item turns hot under the mouse as the frame's own do.
  const TRect toolsRect = inBar[2].second;
  const std::vector<TColor> normal = WindowPixels(toolsRect);
  NCMouseMove(HTMENU, Center(toolsRect));
  EXPECT_EQ(provider->HotMenuItem(), tools);
  EXPECT_NE(WindowPixels(toolsRect), normal);
  NCMouseMove(HTCAPTION, {provider->FormWidth() / 2, provider->CaptionHeight() / 2});
  EXPECT_EQ(WindowPixels(toolsRect), normal);

  // The mouse and the keyboard open the child's item from the frame's line.
  kwtest::MenuProbe clicked;
  kwtest::ProbeNextMenu(clicked, run->Command(), "skin-provider-mdi-merged-item-open", form->Handle());
  SetForegroundWindow(form->Handle());
  kwtest::ClickAt(Screen(Center(toolsRect)));
  ASSERT_TRUE(kwtest::RunUntil([&] { return clicked.seen && !FindWindowA("#32768", nullptr); }, 5000));
  EXPECT_TRUE(clicked.Shows(run->Command()));
  EXPECT_TRUE(kwtest::RunUntil([&] { return runs == 1; }, 2000)) << "the child's item was chosen";
  kwtest::MenuProbe typed;
  kwtest::ProbeNextMenu(typed, run->Command());
  ASSERT_EQ(GetFocus(), child->Handle()) << "the keys go to the child";
  kwtest::PressWithAlt('T');
  ASSERT_TRUE(kwtest::RunUntil([&] { return typed.seen && !FindWindowA("#32768", nullptr); }, 5000));
  EXPECT_TRUE(typed.Shows(run->Command()));
  EXPECT_TRUE(kwtest::RunUntil([&] { return runs == 2; }, 2000));

  // Once the child goes, the frame's own items are back in the line.
  drawn.clear();
  for (TMenuItem* item : {file, frameEdit, help})
    item->OnAdvancedDrawItem = [&](TObject* sender, TCanvas*, const RECT& r, TOwnerDrawState) {
      drawn.push_back({static_cast<TMenuItem*>(sender), TRect{r.left, r.top, r.right, r.bottom}});
    };
  Free(child);
  kwtest::PumpUntilIdle();
  drawn.clear();
  provider->RepaintFrameNow();
  ASSERT_EQ(drawn.size(), 3u);
  for (int pos = 0; pos < 3; ++pos) EXPECT_EQ(drawn[pos].first, bar->Items()->Items(pos));
}

TEST_F(SkinProviderMDITest, TheLinesRestoreButtonGoesDownOnlyForAChildThatMayBeMaximized) {
  child->SetBorderIcons({biSystemMenu, biMinimize});
  Maximize();
  provider->RepaintFrameNow();
  ASSERT_FALSE(IsRectEmpty(&provider->ButtonOf(HTMDIMAX)->Rect));
  provider->SetPressedHT(HTMDIMAX);
  EXPECT_EQ(provider->ButtonOf(HTMDIMAX)->State, ButtonStateNormal);
  EXPECT_TRUE(TsSkinProvider::CaptionButtonPressed()) << "the press itself is taken";
  // The other buttons of the line go down as ever.
  provider->SetPressedHT(HTMDICLOSE);
  EXPECT_EQ(provider->ButtonOf(HTMDICLOSE)->State, ButtonStatePressed);
  provider->SetHotHT(0, true);
}

// The line's buttons act on the maximized child while they are still down, then turn back.
TEST_F(SkinProviderMDITest, TheLinesButtonsStayDownUntilTheChildHasItsCommand) {
  int hitAtCommand = -1;
  UINT commandSeen = 0;
  TMessageHook watch;
  watch.Hook(child, TWndMethod([&](TMessage& m) {
    if (m.Msg == WM_SYSCOMMAND && hitAtCommand < 0) {
      hitAtCommand = provider->HitCode();
      commandSeen = m.WParam & SysCommandMask;
    }
    watch.CallPrevious(m);
  }));
  const std::pair<int, UINT> cases[] = {{HTMDIMIN, SC_MINIMIZE}, {HTMDIMAX, SC_RESTORE}, {HTMDICLOSE, SC_CLOSE}};
  for (const auto& [code, command] : cases) {
    SCOPED_TRACE(code);
    Maximize();
    provider->RepaintFrameNow();
    const TRect place = provider->ButtonOf(code)->Rect;
    const POINT at = Center(place);
    PostButton(WM_NCLBUTTONDOWN, code, at);
    hitAtCommand = -1;
    PostButton(WM_NCLBUTTONUP, code, at);
    kwtest::PumpUntilIdle();
    EXPECT_EQ(commandSeen, command);
    EXPECT_EQ(hitAtCommand, code);
    EXPECT_EQ(provider->HitCode(), 0);
    EXPECT_FALSE(provider->ChildIsMaximized());
    EXPECT_EQ(WindowPixels(place), CachePixels(place)) << "nothing of the button is left over the line";
  }
  EXPECT_EQ(form->MDIChildCount(), 0);
}

TEST_F(SkinProviderMDITest, AMaximizedChildThatCannotBeMinimizedKeepsItsMinimizeButtonsPicture) {
  child->SetBorderIcons({biSystemMenu, biMaximize});
  Maximize();
  ASSERT_FALSE(childProvider->MinimizeEnabled());
  const TRect r = provider->ButtonOf(HTMDIMIN)->Rect;
  ASSERT_FALSE(IsRectEmpty(&r));
  {
    TWindowFrameDC dc(form->Handle());
    FillDCRect(dc.Get(), r, 0x123456);
  }
  const std::vector<TColor> marked = WindowPixels(r);
  ASSERT_EQ(marked, std::vector<TColor>(marked.size(), static_cast<TColor>(0x123456)));
  provider->RepaintButton(HTMDIMIN);
  EXPECT_EQ(WindowPixels(r), marked);
  // The restore button beside it is painted again.
  const TRect restore = provider->ButtonOf(HTMDIMAX)->Rect;
  {
    TWindowFrameDC dc(form->Handle());
    FillDCRect(dc.Get(), restore, 0x123456);
  }
  provider->RepaintButton(HTMDIMAX);
  EXPECT_EQ(WindowPixels(restore), CachePixels(restore));
}

TEST_F(SkinProviderMDITest, AMaximizedChildClosedRepaintsItsParentBeforeItIsAskedToClose) {
  Maximize();
  int parentPaints = 0, parentPaintsAtClose = -1;
  TMessageHook parentWatch, childWatch;
  parentWatch.Hook(form.get(), TWndMethod([&](TMessage& m) {
    if (m.Msg == WM_NCPAINT) ++parentPaints;
    parentWatch.CallPrevious(m);
  }));
  childWatch.Hook(child, TWndMethod([&](TMessage& m) {
    if (m.Msg == WM_CLOSE && parentPaintsAtClose < 0) parentPaintsAtClose = parentPaints;
    childWatch.CallPrevious(m);
  }));
  SendMessageA(child->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  childWatch.Remove();
  parentWatch.Remove();
  EXPECT_GE(parentPaintsAtClose, 1);
  EXPECT_GT(parentPaints, parentPaintsAtClose) << "and again once it is closed";
  kwtest::PumpUntilIdle();
}

TEST_F(SkinProviderMDITest, AChildsSystemMenuDropsBelowItsCaptionAndWhereTheMouseIsOnceMinimized) {
  kwtest::MenuProbe menu;
  RECT r{};
  GetWindowRect(child->Handle(), &r);
  const TRect icon = childProvider->IconRect();
  const POINT at{r.left + (icon.left + icon.right) / 2, r.top + (icon.top + icon.bottom) / 2};
  kwtest::ProbeNextMenu(menu, 0, "skin-provider-mdi-child-system-menu", form->Handle());
  PostMessageA(child->Handle(), WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(at.x, at.y));
  ASSERT_TRUE(kwtest::RunUntil([&] { return menu.seen && !FindWindowA("#32768", nullptr); }, 5000));
  const POINT origin = childProvider->FormLeftTop();
  EXPECT_EQ(menu.rect.left, origin.x);
  EXPECT_EQ(menu.rect.top, origin.y + childProvider->CaptionHeight() + 4);

  SendMessageA(child->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(kwtest::RunUntil([&] { return IsIconic(child->Handle()) != 0; }, 2000));
  GetWindowRect(child->Handle(), &r);
  const POINT mouse{r.left + 20, r.top + 5};
  SetCursorPos(mouse.x, mouse.y);
  kwtest::MenuProbe minimized;
  kwtest::ProbeNextMenu(minimized, 0, "skin-provider-mdi-minimized-child-system-menu", form->Handle());
  PostMessageA(child->Handle(), WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(mouse.x, mouse.y));
  ASSERT_TRUE(kwtest::RunUntil([&] { return minimized.seen && !FindWindowA("#32768", nullptr); }, 5000));
  EXPECT_EQ(minimized.rect.left, mouse.x);
  EXPECT_EQ(minimized.rect.top, mouse.y);
  for (UINT type : minimized.types) EXPECT_TRUE(type & (MFT_OWNERDRAW | MFT_SEPARATOR)) << "a skinned item";
}

TEST_F(SkinProviderMDITest, AChildsOwnMoveFrameStandsWhereTheChildIsOnTheScreen) {
  childProvider->SetResizeMode(rmBorder);
  RECT r{};
  GetWindowRect(child->Handle(), &r);
  const POINT caption{r.left + child->Width() / 2, r.top + childProvider->SysBorderHeight() + 4};
  SendMessageA(child->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
  ASSERT_TRUE(TsSkinProvider::DragFrameActive());
  const TRect frame = childProvider->DragFrameRect();
  SendMessageA(child->Handle(), WM_LBUTTONUP, 0, 0);
  EXPECT_FALSE(TsSkinProvider::DragFrameActive());
  EXPECT_EQ(frame.left, r.left);
  EXPECT_EQ(frame.top, r.top);
  EXPECT_EQ(frame.right, r.right);
  EXPECT_EQ(frame.bottom, r.bottom);
}

TEST_F(SkinProviderMDITest, TheParentsActivationRepaintsItsMaximizedChild) {
  Maximize();
  for (const WPARAM state : {WPARAM{WA_INACTIVE}, WPARAM{WA_ACTIVE}}) {
    UpdateWindow(child->Handle());
    ValidateRect(child->Handle(), nullptr);
    SendMessageA(form->Handle(), WM_ACTIVATE, state, 0);
    EXPECT_TRUE(GetUpdateRect(child->Handle(), nullptr, FALSE)) << state;
  }
}

TEST_F(SkinProviderMDITest, AChildsDeactivationKeepsTheSystemsCaptionOutOfItsWindow) {
  auto* watched = Create<TWatchedForm>(form.get());
  watched->SetBounds(40, 40, 200, 120);
  watched->SetCaption("Watched");
  TsSkinProvider* watchedProvider = Create<TsSkinProvider>(watched);
  watched->SetFormStyle(fsMDIChild);
  // Once its frame is painted at its size, the child's region stands until the frame changes.
  ASSERT_TRUE(kwtest::RunUntil(
      [&] {
        return watchedProvider->FirstPaintDone() && watchedProvider->FrameCache()->Width() == watched->Width() &&
               watchedProvider->FrameCache()->Height() == watched->Height();
      },
      2000));
  watched->deactivations = 0;
  SendMessageA(watched->Handle(), WM_NCACTIVATE, FALSE, 0);
  ASSERT_EQ(watched->deactivations, 1);
  EXPECT_FALSE(watched->captionInRegion);
}

TEST_F(SkinProviderMDITest, AChildBehindAMaximizedSiblingPrintsNothing) {
  auto* second = Create<TForm>(form.get());
  second->SetBounds(30, 30, 200, 120);
  second->SetCaption("Minimized");
  Create<TsSkinProvider>(second);
  second->SetFormStyle(fsMDIChild);
  SendMessageA(second->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(kwtest::RunUntil([&] { return IsIconic(second->Handle()) != 0; }, 2000));
  SendMessageA(form->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
  Maximize();
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-mdi-maximized-and-minimized-child");

  auto target = NewBitmap24(second->Width(), second->Height());
  const TColor mark = RGB(0, 255, 0);
  FillDCRect(target->Canvas()->Handle(), {0, 0, target->Width(), target->Height()}, mark);
  SendMessageA(second->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(target->Canvas()->Handle()),
               PRF_NONCLIENT | PRF_CLIENT);
  for (POINT p : {POINT{2, 2}, POINT{target->Width() / 2, target->Height() / 2}})
    EXPECT_EQ(CachePixel(target.get(), p.x, p.y), mark) << p.x << "," << p.y;

}

TEST_F(SkinProviderMDITest, LoadingTheProviderAgainHooksTheClientWindowAgain) {
  ASSERT_NE(provider->MDIForm(), nullptr);
  provider->MDIForm()->UnhookClient();
  ASSERT_EQ(GetScrollWnd(form->ClientHandle()), nullptr);
  provider->Loaded();
  EXPECT_NE(provider->MDIForm()->ScrollWnd, nullptr);
  EXPECT_EQ(GetScrollWnd(form->ClientHandle()), provider->MDIForm()->ScrollWnd.get());
}

TEST_F(SkinProviderMDITest, ASkinLoadedAgainShowsTheParentActiveWhileItsChildIsTheActiveFormWithoutAnError) {
  SendMessageA(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  SendMessageA(child->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_EQ(kw::Screen->ActiveForm(), child);
  ASSERT_FALSE(provider->FormActive());
  manager->ExtraForms().push_back(form.get());  // the manager's word reaches the form
  std::vector<std::string> errors;
  Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
    errors.push_back(text);
    return IDOK;
  };
  manager->SetActive(false);
  manager->SetActive(true);
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Application->MessageBoxHook = nullptr;
  manager->ExtraForms().clear();
  EXPECT_TRUE(provider->FormActive());
  EXPECT_TRUE(errors.empty()) << errors.front() << ": the client window painted from an empty picture";
}

TEST_F(SkinProviderMDITest, RestoringAChildBehindAMaximizedSiblingRestoresTheSiblingToo) {
  auto* second = Create<TForm>(form.get());
  second->SetBounds(30, 30, 200, 120);
  second->SetCaption("Behind");
  Create<TsSkinProvider>(second);
  second->SetFormStyle(fsMDIChild);
  kwtest::PumpUntilIdle();
  SendMessageA(form->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
  Maximize();
  // The system leaves the maximized child as it is when a child behind it is restored.
  SendMessageA(second->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(child->Handle()));
  EXPECT_EQ(child->WindowState(), wsNormal);
  EXPECT_FALSE(provider->ChildIsMaximized());
}

TEST_F(SkinProviderMDITest, LoadingTheProviderWithAMaximizedChildPassesWaitingMessagesUnderTheFrameLockAndRepaintsIt) {
  Maximize();
  constexpr UINT waiting = WM_APP + 7;
  int waitingSeen = 0;
  bool lockedAtWaiting = false, repaintedAfter = false;
  TMessageHook watch;
  watch.Hook(form.get(), TWndMethod([&](TMessage& m) {
    if (m.Msg == waiting) {
      ++waitingSeen;
      lockedAtWaiting = provider->SkinData()->Updating;
    }
    if (m.Msg == WM_NCPAINT && waitingSeen > 0 && provider->SkinData()->BGChanged) repaintedAfter = true;
    watch.CallPrevious(m);
  }));
  PostMessageA(form->Handle(), waiting, 0, 0);
  provider->Loaded();
  watch.Remove();
  EXPECT_EQ(waitingSeen, 1);
  EXPECT_TRUE(lockedAtWaiting) << "the frame is held back while the waiting messages pass";
  EXPECT_FALSE(provider->SkinData()->Updating);
  EXPECT_TRUE(repaintedAfter) << "then the frame is rebuilt and painted";
}

}  // namespace
