// The skin provider on a shown form with the program's skin: the frame painted from the skin's
// cells, the region without the key-coloured corners, the hit test, caption buttons that turn
// hot and pressed and act, the own move/size frame, snapping, and the skin command answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "gui/Application.h"
#include "gui/Form.h"
#include "gui/MessageHook.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sMessages.h"
#include "skin/core/sFade.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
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
    form->Show();
    kwtest::PumpMessages(200);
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
    kwtest::PumpMessages(100);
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
  kwtest::PumpMessages(200);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(form->Handle(), region), ERROR) << "the form's own (none) stays";
  EXPECT_GE(asked, 1);
  const int before = asked;
  // After the first paint the form is not asked again, and its answer holds.
  form->SetBounds(form->Left(), form->Top(), 430, 310);
  kwtest::PumpMessages(200);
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
  kwtest::PumpMessages(50);
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-close-hot");

  PostButton(WM_NCLBUTTONDOWN, HTCLOSE, Center(close));
  EXPECT_EQ(provider->ButtonOf(HTCLOSE)->State, 2);
  EXPECT_TRUE(ButtonPressed);
  const std::vector<TColor> pressed = WindowPixels(close);
  EXPECT_NE(pressed, hot);
  EXPECT_NE(pressed, normal);
  kwtest::PumpMessages(50);
  kwtest::SaveScreenshot(form->Handle(), "skin-provider-close-pressed");

  // Moving off the button: normal again, pixel for pixel, and nothing pressed.
  EXPECT_EQ(HitTest({provider->FormWidth() / 2, 8}), HTCAPTION);
  EXPECT_EQ(provider->ButtonOf(HTCLOSE)->State, 0);
  EXPECT_FALSE(ButtonPressed);
  EXPECT_EQ(WindowPixels(close), normal);
  // A release there closes nothing.
  PostButton(WM_NCLBUTTONUP, HTCAPTION, {provider->FormWidth() / 2, 8});
  EXPECT_TRUE(IsWindowVisible(form->Handle()));

  // Pressed and released on the button: the form closes (hides).
  PostButton(WM_NCLBUTTONDOWN, HTCLOSE, Center(close));
  PostButton(WM_NCLBUTTONUP, HTCLOSE, Center(close));
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

// Counts the region changes of one window while it lives: the system tells a window of a new
// region as a frame change that neither moves nor sizes it.
class RegionChanges {
 public:
  explicit RegionChanges(HWND wnd) {
    watched_ = wnd;
    count_ = 0;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Count, nullptr, GetCurrentThreadId());
  }
  ~RegionChanges() { UnhookWindowsHookEx(hook_); }
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Count(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    constexpr UINT kRegionFlags = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE;
    if (code == HC_ACTION && call->hwnd == watched_ && call->message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags & kRegionFlags) == kRegionFlags)
      ++count_;
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static inline HWND watched_ = nullptr;
  static inline int count_ = 0;
  HHOOK hook_;
};

TEST_F(SkinProviderTest, TheRegionIsMadeOncePerSizeAndKeptWhileTheSizeStays) {
  ShowForm();
  {
    // Maximized, the form is painted at its new size, so its region is made for it once.
    RegionChanges changes(form->Handle());
    form->SetWindowState(wsMaximized);
    kwtest::PumpMessages(200);
    EXPECT_EQ(changes.Count(), 1);
  }
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form->Handle(), region), ERROR);
  RECT box{};
  GetRgnBox(region, &box);
  EXPECT_EQ(box.right, provider->FormWidth()) << "the region fits the maximized size";
  EXPECT_EQ(box.bottom, provider->FormHeight());
  form->SetWindowState(wsNormal);
  kwtest::PumpMessages(200);
  {
    // Moved and repainted at the same size, the region stands.
    RegionChanges changes(form->Handle());
    form->SetBounds(form->Left() + 30, form->Top() + 20, form->Width(), form->Height());
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    kwtest::PumpMessages(200);
    EXPECT_EQ(changes.Count(), 0);
  }
  GetWindowRgn(form->Handle(), region);
  GetRgnBox(region, &box);
  EXPECT_EQ(box.right, provider->FormWidth()) << "the region fits the normal size";
  DeleteObject(region);
}

TEST_F(SkinProviderTest, MinimizeMaximizeAndRestoreByTheCaptionButtons) {
  ShowForm();
  const RECT normal = form->BoundsRect();
  auto click = [&](int hitCode) {
    const POINT p = Center(provider->ButtonOf(hitCode)->Rect);
    PostButton(WM_NCLBUTTONDOWN, hitCode, p);
    EXPECT_TRUE(ButtonPressed) << hitCode << " " << p.x << "," << p.y << " " << provider->HitCode() << " " << provider->ButtonOf(hitCode)->State;
    PostButton(WM_NCLBUTTONUP, hitCode, p);
    kwtest::PumpMessages(200);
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
  kwtest::PumpMessages(200);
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
    kwtest::PumpMessages(50);
    ASSERT_EQ(GetCapture(), form->Handle()) << c.name;
    ASSERT_TRUE(DragActive) << c.name;
    auto client = [&](int x, int y) {
      POINT p{x, y};
      ScreenToClient(form->Handle(), &p);
      return MAKELPARAM(p.x, p.y);
    };
    PostMessageA(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, client(down.x, down.y));
    PostMessageA(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, client(down.x + c.dx / 2, down.y + c.dy / 2));
    PostMessageA(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, client(down.x + c.dx, down.y + c.dy));
    kwtest::PumpMessages(50);
    EXPECT_EQ(form->BoundsRect().left, start.left) << c.name << ": nothing moves before the release";
    // Released with Ctrl held: the key flags are no hit code, the frame ends.
    PostMessageA(form->Handle(), WM_LBUTTONUP, MK_CONTROL, client(down.x + c.dx, down.y + c.dy));
    kwtest::PumpMessages(150);
    EXPECT_FALSE(DragActive) << c.name;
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

TEST_F(SkinProviderTest, TheFormAnswersTheSkinCommands) {
  ShowForm();
  HWND wnd = form->Handle();
  EXPECT_EQ(SendSkinCmdToWnd(wnd, SKC_QUERYSKINNED), 1);
  EXPECT_EQ(reinterpret_cast<TsSkinProvider*>(SendSkinCmdToWnd(wnd, SKC_QUERYPROVIDER)), provider);
  ParentCacheReply = {};
  SendSkinCmdToWnd(wnd, SKC_QUERYCACHE);
  EXPECT_TRUE(ParentCacheReply.Ready);
  EXPECT_EQ(ParentCacheReply.Bmp, provider->FrameCache());
  RECT window, client;
  GetWindowRect(wnd, &window);
  GetClientRect(wnd, &client);
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  EXPECT_EQ(ParentCacheReply.X, origin.x - window.left);
  EXPECT_EQ(ParentCacheReply.Y, origin.y - window.top);
  ParentBgColor = clFuchsia;
  SendSkinCmdToWnd(wnd, SKC_QUERYCOLOR);
  EXPECT_EQ(ParentBgColor, manager->Sections[manager->GetSkinIndex("FORM")].HotColor);
  // A code the form does not know is eaten, its result unchanged.
  EXPECT_EQ(SendMessageA(wnd, SM_ALPHACMD, SkinCmdWParam(44), 0), 0);
  EXPECT_EQ(SendMessageA(wnd, WM_ERASEBKGND, 0, 0), 1);
  // Taken off, the provider leaves the form its window procedure.
  form->Hide();
  delete provider;
  provider = nullptr;
  EXPECT_EQ(SendSkinCmdToWnd(wnd, SKC_QUERYSKINNED), 0);
}

}  // namespace
