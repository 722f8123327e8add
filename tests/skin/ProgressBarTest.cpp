// The skinned progress bar: where its chunks go, and its cache picture under the program's
// skin, smooth and in chunks, at 0, 1, 50 and 100 %.
#include <gtest/gtest.h>

#include "skin/SkinControlsSupport.h"
#include "skin/controls/acProgressBar.h"

namespace {

using namespace kw;
using kwtest::PixelAt;

TEST(ProgressChunks, LayoutAndFilledCount) {
  // A bar 100 x 20 inside: chunks 11 wide (20 × 0.66 rounded, less 2) in 98 pixels.
  const TacChunkLayout layout = ChunkLayout(98, 11);
  EXPECT_EQ(layout.Count, 7);
  EXPECT_EQ(layout.Gap, 3);
  EXPECT_EQ(FilledChunks(50, 0, 100, layout.Count), 3);
  EXPECT_EQ(FilledChunks(100, 0, 100, layout.Count), 7);
  // One chunk or none: no gap to divide by.
  EXPECT_EQ(ChunkLayout(20, 11).Count, 1);
  EXPECT_EQ(ChunkLayout(20, 11).Gap, 0);
  EXPECT_EQ(ChunkLayout(5, 11).Count, 0);
  EXPECT_EQ(ChunkLayout(5, 11).Gap, 0);
  // A range that is empty or reversed fills nothing.
  EXPECT_EQ(FilledChunks(0, 0, 0, 7), 0);
  EXPECT_EQ(FilledChunks(5, 10, 5, 7), 0);
  // A Min below 0 counts from Min.
  EXPECT_EQ(FilledChunks(0, -100, 0, 10), 10);
  EXPECT_EQ(FilledChunks(-50, -100, 0, 10), 5);
}

class SkinnedProgressBar : public kwtest::SkinnedForm {
 protected:
  TsProgressBar* AddBar(int top, bool smooth, int position) {
    TsProgressBar* bar = Add<TsProgressBar>(20, top, 300, 22);
    bar->SetSmooth(smooth);
    bar->SetPosition(position);
    return bar;
  }
  // Paints the bar now and reads its cache at x along the middle.
  TColor At(TsProgressBar* bar, int x) { return PixelAt(bar->SkinData()->CacheBmp(), x, bar->Height() / 2); }
};

TEST_F(SkinnedProgressBar, FillsItsShareFromTheFillSection) {
  const int positions[] = {0, 1, 50, 100};
  std::vector<TsProgressBar*> smooth, chunked;
  int top = 10;
  for (int p : positions) smooth.push_back(AddBar(top += 28, true, p));
  for (int p : positions) chunked.push_back(AddBar(top += 28, false, p));
  ShowForm();
  kwtest::SaveScreenshot(form->Handle(), "skinned-progress-bars");

  for (TsProgressBar* bar : smooth) {
    ASSERT_TRUE(bar->SkinData()->Skinned(true));
    EXPECT_EQ(bar->SkinData()->SkinSection(), "GAUGE");
    EXPECT_EQ(bar->FillSection(), "PROGRESSH");
  }
  const int b = 1;
  // Smooth: the filled rectangle ends at the share of the inner width, exactly at Width - b
  // when full.
  EXPECT_EQ(smooth[0]->ProgressRect().right, b);
  EXPECT_EQ(smooth[1]->ProgressRect().right, b + 3);  // 1 % of 298 rounds to 3
  EXPECT_EQ(smooth[2]->ProgressRect().right, b + 149);
  EXPECT_EQ(smooth[3]->ProgressRect().right, 300 - b);

  const int x = 100;  // filled at 50 % and 100 %, trough at 0 % and 1 %
  const TColor trough = At(smooth[0], x);
  EXPECT_EQ(At(smooth[1], x), trough);
  EXPECT_NE(At(smooth[2], x), trough);
  EXPECT_EQ(At(smooth[2], 200), trough) << "past the fill";
  EXPECT_NE(At(smooth[3], 290), trough);

  // In chunks: 1 % of 7 chunks is none, 50 % three, 100 % every chunk and the end closed.
  const TColor chunkTrough = At(chunked[0], 10);
  EXPECT_EQ(At(chunked[1], 10), chunkTrough);
  const SIZE chunk = chunked[2]->ChunkSize();
  EXPECT_EQ(chunk.cx, 13);  // 22 × 0.66 = 14.52 → 15, less 2
  EXPECT_NE(At(chunked[2], b + chunk.cx / 2), chunkTrough);
  EXPECT_EQ(At(chunked[2], 250), chunkTrough);
  EXPECT_NE(At(chunked[3], 300 - b - 2), chunkTrough);
}

TEST_F(SkinnedProgressBar, EmptyRangeKeepsThePictureAndVerticalUsesItsSection) {
  TsProgressBar* bar = AddBar(40, true, 50);
  ShowForm();
  const TColor filled = At(bar, 60);
  bar->SetMax(0);
  bar->SetMin(0);
  bar->Repaint();
  kwtest::PumpUntilIdle();
  EXPECT_EQ(At(bar, 60), filled) << "Min = Max leaves the last picture";

  bar->SetOrientation(pbVertical);
  EXPECT_EQ(bar->FillSection(), "PROGRESSV");
  bar->SetProgressSkin("BUTTON");
  EXPECT_EQ(bar->FillSection(), "BUTTON");
}

// A vertical bar fills from the bottom up, smooth or in chunks, from its vertical section, and
// shows it on the screen.
TEST_F(SkinnedProgressBar, AVerticalBarFillsUpwardFromTheBottom) {
  auto vertical = [&](int left, bool smooth, int position) {
    TsProgressBar* bar = Add<TsProgressBar>(left, 20, 22, 200);
    bar->SetOrientation(pbVertical);
    bar->SetSmooth(smooth);
    bar->SetPosition(position);
    return bar;
  };
  TsProgressBar* empty = vertical(20, true, 0);
  TsProgressBar* half = vertical(60, true, 50);
  TsProgressBar* chunkedHalf = vertical(100, false, 50);
  TsProgressBar* full = vertical(140, true, 100);
  ShowForm();
  kwtest::SaveScreenshot(form->Handle(), "skinned-progress-bars-vertical");
  const int b = 1;
  EXPECT_EQ(half->FillSection(), "PROGRESSV");
  EXPECT_EQ(half->ProgressRect().bottom, 200 - b);
  EXPECT_EQ(half->ProgressRect().top, 200 - b - 99);  // half of 198
  EXPECT_EQ(full->ProgressRect().top, b);
  auto shown = [](TsProgressBar* bar, int y) {
    UpdateWindow(bar->Handle());
    HDC dc = GetDC(bar->Handle());
    const COLORREF c = GetPixel(dc, bar->Width() / 2, y);
    ReleaseDC(bar->Handle(), dc);
    return c;
  };
  for (TsProgressBar* bar : {half, chunkedHalf}) {
    EXPECT_NE(shown(bar, 193), shown(empty, 193)) << "filled at the bottom, smooth " << bar->Smooth();
    EXPECT_EQ(shown(bar, 20), shown(empty, 20)) << "empty at the top, smooth " << bar->Smooth();
  }
  EXPECT_NE(shown(full, b + 3), shown(empty, b + 3)) << "full to the top";
}

// The smooth fill is one piece as thick as a chunked bar's chunks: down a column through the
// middle of the fill and through the middle of a chunk the pictures read alike.
TEST_F(SkinnedProgressBar, TheSmoothFillIsAsThickAsAChunk) {
  TsProgressBar* smooth = AddBar(20, true, 100);
  TsProgressBar* chunked = AddBar(60, false, 100);
  ShowForm();
  const SIZE chunk = chunked->ChunkSize();
  EXPECT_EQ(smooth->ChunkSize().cy, chunk.cy);
  const RECT filled = smooth->ProgressRect();
  const int inSmooth = (filled.left + filled.right) / 2, inChunk = filled.left + chunk.cx / 2;
  for (int y = 0; y < smooth->Height(); ++y)
    EXPECT_EQ(PixelAt(smooth->SkinData()->CacheBmp(), inSmooth, y), PixelAt(chunked->SkinData()->CacheBmp(), inChunk, y))
        << "row " << y;
}

}  // namespace
