// The skinned panel, edit and labels on a test form under the program's own skin: the panel's
// face and its OnPaint (printed and erasing when plain), the edit's border from its cache (none without a border) and its
// password text, labels in the skin's text colour, blended when disabled, and back to the
// system's colour when the skin goes.
#include <gtest/gtest.h>

#include "skin/SkinControlsSupport.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sLabel.h"
#include "skin/controls/sPanel.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

// Fixture: a 300 x 150 panel at (10, 10) with no outer bevel, holding an edit at (20, 40) and an
// auto-sized label at (20, 90). Both children are owned by the form but parented to the panel, so
// their bounds are in the panel's client coordinates.
class SkinnedContainers : public kwtest::SkinnedForm {
 protected:
  void SetUp() override {
    SkinnedForm::SetUp();
    panel = Add<TsPanel>(10, 10, 300, 150, "");
    panel->SetBevelOuter(bvNone);
    edit = kw::Create<TsEdit>(form.get());
    edit->SetParent(panel);
    edit->SetBounds(20, 40, 160, 22);
    edit->SetText("*.*");
    label = kw::Create<TsLabel>(form.get());
    label->SetParent(panel);
    // The width and height of 0 are placeholders: AutoSize is turned on next, so the caption sets
    // the label's real size.
    label->SetBounds(20, 90, 0, 0);
    label->SetAutoSize(true);
    label->SetCaption("Filter by name");
  }
  // The darkest pixel the window shows in a rectangle of its client area.
  static TColor Darkest(HWND wnd, const RECT& r) {
    // Reads every pixel of the rectangle through the window's DC and keeps the one whose R+G+B sum
    // is lowest. It starts from white with the largest possible sum (765), so an empty or
    // all-white rectangle returns white. On a tie the first pixel in row order wins.
    HDC dc = GetDC(wnd);
    TColor darkest = 0xFFFFFF;
    int best = 3 * 255;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
        // The comma operator updates both the best sum and its colour in one statement.
        if (sum < best) best = sum, darkest = c;
      }
    ReleaseDC(wnd, dc);
    return darkest;
  }
  // The label's ink is looked for in the panel's window at the label's bounds, which works because
  // the label's coordinates are relative to the panel it is parented to.
  TColor LabelInk() { return Darkest(panel->Handle(), label->BoundsRect()); }

  TsPanel* panel = nullptr;
  TsEdit* edit = nullptr;
  TsLabel* label = nullptr;
};

TEST_F(SkinnedContainers, ThePanelsFaceIsItsSectionsColourAndOnPaintDrawsOverIt) {
  std::vector<TCanvas*> canvases;
  // The handler only records the canvas it is given and draws nothing, so the pixel sampled below
  // still shows the bare face.
  panel->OnPaint = TPaintEvent([&](TObject*, TCanvas* canvas) { canvases.push_back(canvas); });
  ShowForm();
  ASSERT_TRUE(panel->SkinData()->Skinned(true));
  const TsGeneralData* section = panel->SkinData()->Section();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(panel->SkinData()->SkinSection(), "PANEL");
  // (250, 130) lies inside the panel but clear of the edit (20..180, 40..62) and of the label, so
  // it shows the section's colour alone.
  EXPECT_EQ(PixelAt(panel->SkinData()->CacheBmp(), 250, 130), ColorToRGB(section->Color));
  ASSERT_FALSE(canvases.empty());
  // While skinned, OnPaint is handed the cache bitmap's canvas, so anything it draws becomes part
  // of the cached picture.
  EXPECT_EQ(canvases.back(), panel->SkinData()->CacheBmp()->Canvas()) << "skinned: the cache's canvas";
  kwtest::SaveScreenshot(form->Handle(), "skinned-panel-edit-label");

  manager->SetActive(false);
  // The list is cleared so that only canvases from the repaint after deactivation are checked.
  canvases.clear();
  panel->Repaint();
  ASSERT_FALSE(canvases.empty());
  EXPECT_EQ(canvases.back(), panel->Canvas()) << "plain: the panel's own";
}

TEST_F(SkinnedContainers, APlainPanelWithOnPaintPrintsWhatOnPaintDrawsAndKeepsItsBackground) {
  // A panel without children: nothing else would bring its OnPaint into a print.
  TsPanel* plain = Add<TsPanel>(10, 170, 60, 40, "");
  // The panel's own colour, the ink and the marker are three distinct colours, so each pixel read
  // shows which step last wrote it.
  plain->SetColor(0x00FF00);
  constexpr TColor kInk = 0x0000E0, kMarker = 0xFF0000;
  std::vector<TCanvas*> canvases;
  const TPaintEvent drawInk([&](TObject*, TCanvas* canvas) {
    canvases.push_back(canvas);
    canvas->Brush()->SetColor(kInk);
    canvas->FillRect({5, 5, 25, 25});
  });
  ShowForm();
  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  // Every case below exercises the unskinned path, so the panel must no longer be skinned.
  ASSERT_FALSE(plain->SkinData()->Skinned(false));

  struct Case {
    const char* name;
    bool withOnPaint;
    UINT message;
    LPARAM flags;
    TColor inside, outside;  // at (10, 10) and (40, 30) of the DC afterwards
  };
  // (10, 10) lies inside the ink square (5..25) and (40, 30) lies outside it. A print with OnPaint
  // erases to the panel's colour and then draws the ink. A print without OnPaint leaves the marker
  // everywhere. An erase is swallowed when OnPaint is set and fills with the panel's colour when
  // it is not.
  const Case cases[] = {
      {"print with OnPaint", true, WM_PRINT, PRF_CLIENT, kInk, 0x00FF00},
      {"print without", false, WM_PRINT, PRF_CLIENT, kMarker, kMarker},
      {"erase with OnPaint: swallowed", true, WM_ERASEBKGND, 0, kMarker, kMarker},
      {"erase without: the panel's colour", false, WM_ERASEBKGND, 0, 0x00FF00, 0x00FF00},
  };
  for (const Case& c : cases) {
    // A default-constructed TPaintEvent means no handler for this case.
    plain->OnPaint = c.withOnPaint ? drawInk : TPaintEvent();
    canvases.clear();
    // Each case gets a fresh bitmap pre-filled with the marker, so nothing from an earlier case
    // can show through.
    std::unique_ptr<TBitmap> target = NewBitmap24(plain->Width(), plain->Height());
    target->Canvas()->Brush()->SetColor(kMarker);
    target->Canvas()->FillRect({0, 0, plain->Width(), plain->Height()});
    // The bitmap's DC handle travels in WPARAM, as both WM_PRINT and WM_ERASEBKGND expect. Only
    // the print cases pass PRF_CLIENT in LPARAM.
    plain->Perform(c.message, reinterpret_cast<WPARAM>(target->Canvas()->Handle()), c.flags);
    EXPECT_EQ(PixelAt(target.get(), 10, 10), c.inside) << c.name;
    EXPECT_EQ(PixelAt(target.get(), 40, 30), c.outside) << c.name;
    // Only the print with a handler calls OnPaint, exactly once, and it gets the panel's own
    // canvas even though the ink ends up in the target DC.
    if (c.message == WM_PRINT && c.withOnPaint) {
      ASSERT_EQ(canvases.size(), 1u) << c.name;
      EXPECT_EQ(canvases.front(), plain->Canvas()) << "the panel's own canvas";
    }
  }
}

TEST_F(SkinnedContainers, TheEditsBorderComesFromItsCache) {
  ShowForm();
  ASSERT_TRUE(edit->SkinData()->Skinned(true));
  EXPECT_EQ(edit->SkinData()->SkinSection(), "EDIT");
  // A bordered skinned edit reports a 2-pixel frame.
  EXPECT_EQ(edit->BorderWidthOfFrame(), 2);
  EXPECT_FALSE(QuerySkinCmd(edit, SKC_QUERYTEXTURED)) << "an edit never offers a textured background";
  // Under Win32, a WPARAM of 1 for WM_NCPAINT means the whole frame is repainted.
  edit->Perform(WM_NCPAINT, 1, 0);
  HDC dc = GetWindowDC(edit->Handle());
  TBitmap* cache = edit->SkinData()->CacheBmp();
  ASSERT_EQ(cache->Width(), edit->Width()) << "the border was painted from a built cache";
  // The sample points all lie on the frame: the top-left corner, the left side, the middle of the
  // top row and of the bottom row (row 21 of 22), and the right column (159 of 160).
  for (POINT p : {POINT{0, 0}, POINT{1, 10}, POINT{80, 0}, POINT{80, 21}, POINT{159, 10}})
    EXPECT_EQ(GetPixel(dc, p.x, p.y), PixelAt(cache, p.x, p.y)) << p.x << "," << p.y;
  ReleaseDC(edit->Handle(), dc);

  // Without a border there is nothing of the skin's to paint around the text: the window's
  // edges keep what they show.
  edit->SetBorderStyle(bsNone);
  // Without a border the frame width drops to 0.
  EXPECT_EQ(edit->BorderWidthOfFrame(), 0);
  // This flushes the repaint that the style change queued, so it cannot cover the marks painted
  // next.
  UpdateWindow(edit->Handle());
  constexpr TColor mark = 0x00FF00;
  const POINT edges[] = {{0, 0}, {0, 10}, {80, edit->Height() - 1}, {edit->Width() - 1, 10}};
  dc = GetWindowDC(edit->Handle());
  // The marks go straight into the window DC. If the following WM_NCPAINT painted anything over
  // the edges, they would be lost.
  for (POINT p : edges) SetPixel(dc, p.x, p.y, mark);
  edit->Perform(WM_NCPAINT, 1, 0);
  for (POINT p : edges) EXPECT_EQ(GetPixel(dc, p.x, p.y), mark) << p.x << "," << p.y;
  ReleaseDC(edit->Handle(), dc);
}

TEST_F(SkinnedContainers, APasswordEditsPictureShowsItsPasswordCharacters) {
  // A plain edit whose text is four literal asterisks, placed at the same bounds, gives the
  // reference picture for the password edit.
  auto* plain = kw::Create<TsEdit>(form.get());
  plain->SetParent(panel);
  plain->SetBounds(20, 100, 160, 22);
  plain->SetText("****");
  edit->SetPasswordChar('*');
  edit->SetText("abcd");
  // The password edit is moved onto the same bounds so both caches have the same size and the same
  // background behind them.
  edit->SetBounds(20, 100, 160, 22);
  ShowForm();
  // Both caches are built now rather than waiting for a paint message.
  edit->PrepareCache();
  plain->PrepareCache();
  TBitmap* a = edit->SkinData()->CacheBmp();
  TBitmap* b = plain->SkinData()->CacheBmp();
  int differing = 0;
  // The comparison skips three pixels at each edge (past the 2-pixel frame) and checks only the
  // text area of the 160 x 22 pictures.
  for (int y = 3; y < 19; ++y)
    for (int x = 3; x < 157; ++x) differing += PixelAt(a, x, y) != PixelAt(b, x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(SkinnedContainers, LabelsTakeTheSkinsTextColourAndBlendWhenDisabled) {
  auto* own = kw::Create<TsLabel>(form.get());
  own->SetParent(panel);
  own->SetBounds(150, 90, 0, 0);
  own->SetAutoSize(true);
  own->SetCaption("Own colour");
  // With UseSkinColor off, the label keeps the font colour set on the next line.
  own->SetUseSkinColor(false);
  own->Font()->SetColor(0x0000C0);
  ShowForm();
  const TColor skinText = manager->GetGlobalFontColor();
  ASSERT_NE(skinText, clFuchsia);
  EXPECT_EQ(ColorToRGB(label->Font()->Color()), skinText);
  EXPECT_TRUE(kwtest::Near(LabelInk(), skinText, 24)) << std::hex << LabelInk();
  EXPECT_EQ(own->Font()->Color(), 0x0000C0) << "UseSkinColor off keeps the label's own";
  EXPECT_TRUE(kwtest::Near(Darkest(panel->Handle(), own->BoundsRect()), 0x0000C0, 24)) << "and shows it in its place";

  label->SetEnabled(false);
  // The panel is repainted and the queue drained so the disabled label has actually been drawn
  // before it is read.
  panel->Repaint();
  kwtest::PumpUntilIdle();
  const TColor panelColour = ColorToRGB(panel->SkinData()->Section()->Color);
  // The expected disabled ink lies between the skin's text colour and the panel's face, mixed with
  // a weight of 0.4.
  const TColor blended = MixColors(skinText, panelColour, 0.4);
  EXPECT_TRUE(kwtest::Near(LabelInk(), blended, 24)) << std::hex << LabelInk() << " " << blended;
  // This guards against a disabled label that simply keeps its normal ink.
  EXPECT_FALSE(kwtest::Near(LabelInk(), skinText, 24));
  kwtest::SaveScreenshot(form->Handle(), "skinned-label-disabled");

  // Turning the skin off resets even the label whose colour had been set explicitly.
  manager->SetActive(false);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(label->Font()->Color(), clWindowText);
  EXPECT_EQ(own->Font()->Color(), clWindowText) << "a removal gives every label the system's colour";
}

TEST_F(SkinnedContainers, AnEmptyAutoSizedLabelKeepsOneLine) {
  ShowForm();
  // The one-line height is captured while the caption is not empty, to compare with the height
  // after the caption is cleared.
  const int oneLine = label->Height();
  label->SetCaption("");
  EXPECT_EQ(label->Height(), oneLine);
  EXPECT_GT(label->Width(), 0);
}

TEST_F(SkinnedContainers, TheBoundLabelsFontAndSkinColourReachItsLabel) {
  TsBoundLabel* bound = edit->BoundLabel();
  EXPECT_TRUE(bound->UseSkinColor()) << "without a label";
  bound->Font()->SetColor(0x008000);
  bound->SetCaption("Filter:");
  // The bound label's TsEditLabel exists only after it is activated. The check at 209 ran before
  // any label existed.
  bound->SetActive(true);
  TsEditLabel* label = bound->Label();
  ASSERT_NE(label, nullptr);
  // Pointer equality: the bound label and its label share a single font object, so the colour set
  // at 210 already applies to the label.
  EXPECT_EQ(bound->Font(), label->Font());
  TFont font;
  font.SetName("Tahoma");
  font.SetHeight(-16);
  // Assigning a whole font through the bound label reaches the label and turns ParentFont off, so
  // the parent's font cannot replace it later.
  bound->SetFont(font);
  EXPECT_EQ(label->Font()->Height(), -16);
  EXPECT_FALSE(label->ParentFont());
  // The UseSkinColor setting passes down to the label as well, and the bound label reports the new
  // value.
  bound->SetUseSkinColor(false);
  EXPECT_FALSE(label->UseSkinColor());
  EXPECT_FALSE(bound->UseSkinColor());
}

// A skin's removal goes through the panels to every control on them, however deep: the button
// on a panel on a panel gives its skin shape back, and takes it again with the skin.
TEST_F(SkinnedContainers, ASkinsRemovalReachesThePanelsChildrenAndTheirs) {
  // The button sits two panels deep (form → panel → inner → button), which is the depth the skin's
  // removal must reach.
  auto* inner = kw::Create<TsPanel>(form.get());
  inner->SetParent(panel);
  inner->SetBounds(190, 20, 100, 100);
  inner->SetBevelOuter(bvNone);
  auto* button = kw::Create<TsButton>(form.get());
  button->SetParent(inner);
  button->SetBounds(10, 10, 80, 26);
  button->SetCaption("Stop");
  ShowForm();
  // GetWindowRgn returns ERROR when the window has no region. The temporary region is deleted on
  // every call so repeated polling leaks nothing.
  auto shaped = [&] {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(button->Handle(), region);
    DeleteObject(region);
    return kind != ERROR;
  };
  // Polls for up to 3000 ms because the region is applied after the form is shown rather than at
  // once.
  ASSERT_TRUE(kwtest::RunUntil(shaped, 3000)) << "the skin shapes the button";
  manager->SetActive(false);
  // Checked at once with no pumping: the region is gone as soon as the skin is deactivated.
  EXPECT_FALSE(shaped());
  manager->SetActive(true);
  EXPECT_TRUE(kwtest::RunUntil(shaped, 3000));
}

// Every paint of a panel whose border image has open corners fills them from the parent again,
// so the parent shows there even when the picture was not made anew.
TEST_F(SkinnedContainers, APanelsPaintFillsTheOpenCornersOfItsBorderFromTheParent) {
  // A panel beside the main one, given the FORM section for a border image with open corners.
  auto* framed = Add<TsPanel>(320, 10, 120, 60, "");
  framed->SkinData()->SetSkinSection("FORM");  // a frame whose corners are open
  ShowForm();
  TsCommonData* sd = framed->SkinData();
  ASSERT_TRUE(sd->Skinned(true));
  // A BorderIndex above 0 is needed to read cells of the border's image below.
  ASSERT_GT(sd->BorderIndex, 0);
  POINT hole{-1, -1};
  // Scans the top-left 6 x 6 of cell 0 of the border image and keeps the first clFuchsia pixel in
  // row order as the open corner.
  for (int y = 0; y < 6 && hole.x < 0; ++y)
    for (int x = 0; x < 6 && hole.x < 0; ++x)
      if (kwtest::CellPixel(manager.get(), sd->BorderIndex, 0, x, y) == clFuchsia) hole = {x, y};
  ASSERT_GE(hole.x, 0) << "an open corner";
  const TColor parent = ColorToRGB(form->Color());
  ASSERT_TRUE(kwtest::Near(PixelAt(sd->CacheBmp(), hole.x, hole.y), parent));
  constexpr TColor mark = 0x00FF00;
  // A mark is written into the cache at the hole. If the next paint reused the cache without
  // refilling the corner, the mark would remain.
  sd->CacheBmp()->Canvas()->SetPixel(hole.x, hole.y, mark);
  // BGChanged being false means the repaint does not rebuild the picture, so only the corner
  // refill can remove the mark.
  ASSERT_FALSE(sd->BGChanged);
  framed->Repaint();
  EXPECT_TRUE(kwtest::Near(PixelAt(sd->CacheBmp(), hole.x, hole.y), parent));
  HDC dc = GetDC(framed->Handle());
  // The screen shows the parent's colour at the corner too, not just the cache.
  EXPECT_TRUE(kwtest::Near(GetPixel(dc, hole.x, hole.y), parent));
  ReleaseDC(framed->Handle(), dc);
}

}  // namespace
