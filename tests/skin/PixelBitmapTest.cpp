// The pixel layer on the window system's DIB bitmaps: rows agree with what GDI draws, the
// shadow and the triangle gradient (which draw through a device context), and the skin's
// routines that ask the system.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "base/FileUtils.h"
#include "gui/Bitmap.h"
#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/Icon.h"
#include "skin/core/sGradient.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sVclUtils.h"

namespace kw {
namespace {

std::unique_ptr<TBitmap> Filled(int w, int h, TColor color) {
  auto bmp = NewBitmap24(w, h);
  bmp->Canvas()->Brush()->SetColor(color);
  bmp->Canvas()->FillRect(MakeRect(0, 0, w, h));
  return bmp;
}

int ChannelDistance(TColor a, TColor b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8) d = std::max(d, std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)));
  return d;
}

TEST(PixelBitmap, RowsAgreeWithGdi) {
  auto bmp = Filled(5, 3, 0);
  bmp->Canvas()->SetPixel(4, 2, 0x123456);
  TacFast24 f;
  ASSERT_TRUE(f.Attach(bmp.get()));
  EXPECT_EQ(f.Bitmap, bmp.get());
  EXPECT_LT(f.Stride, 0);  // stored bottom-up
  EXPECT_EQ(f.Pixel(4, 2), 0x123456);
  BlendColorRect(bmp.get(), MakeRect(0, 0, 0, 0), 0, 0x00FF00);
  EXPECT_EQ(bmp->Canvas()->Pixel(0, 0), 0x00FF00);
  EXPECT_EQ(bmp->Canvas()->Pixel(1, 0), 0);
}

TEST(PixelBitmap, NewBitmapsAndTinyOnes) {
  auto empty = NewBitmap24(0, 0);
  EXPECT_TRUE(empty->Empty());
  EXPECT_TRUE(NewBitmap24(-3, 5)->Empty());
  EXPECT_EQ(NewBitmap24(4, 2)->PixelFormat(), pf24bit);
  EXPECT_EQ(NewBitmap32(4, 2)->PixelFormat(), pf32bit);
  auto other = Filled(4, 4, 0xFFFFFF);
  TacFastSum24 sum;
  EXPECT_FALSE(sum.Attach(empty.get(), other.get()));
  BlendBitmaps(empty.get(), other.get(), 0);
  BlendBitmapFast(other.get(), empty.get(), 0, TPoint{0, 0}, MakeRect(0, 0, 4, 4));
  CopyTransparentRect(other.get(), empty.get(), 0, 0, MakeRect(0, 0, 3, 3), 0xFF00FF, EmptyCacheSource, true);
  PaintShadow(empty.get(), MakeRect(0, 0, 4, 4), 0, 0, 3, 3);
  PaintGradient(empty.get(), MakeRect(0, 0, 4, 4), {{0, 0, 100, 2}});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(other->Canvas()->Pixel(x, y), 0xFFFFFF) << "nothing from an empty source";
  // A picture one pixel wide is below what the pixel routines work on: left as it was.
  auto thin = Filled(1, 3, 0x123456);
  auto thinSource = Filled(1, 3, 0xFFFFFF);
  EXPECT_FALSE(sum.Attach(thinSource.get(), thin.get()));
  BlendBitmaps(thin.get(), thinSource.get(), 0);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(thin->Canvas()->Pixel(0, y), 0x123456) << y;
  // A bitmap of another format is left alone.
  auto eight = std::make_unique<TBitmap>(4, 4, pf8bit);
  EXPECT_TRUE(PixelRows(eight.get()).Empty());
}

TEST(PixelBitmap, BlendsAndCopiesOverBitmaps) {
  auto dst = Filled(4, 4, RGBColor(0, 0, 200));
  auto src = Filled(4, 4, RGBColor(255, 0, 0));
  BlendBitmaps(dst.get(), src.get(), 255);
  EXPECT_EQ(dst->Canvas()->Pixel(3, 3), RGBColor(0, 0, 199));
  src->Canvas()->SetPixel(1, 1, 0xFF00FF);
  CopyTransparentRect(dst.get(), src.get(), 0, 0, MakeRect(0, 0, 3, 3), 0xFF00FF, EmptyCacheSource, true);
  EXPECT_EQ(dst->Canvas()->Pixel(0, 0), RGBColor(255, 0, 0));
  EXPECT_EQ(dst->Canvas()->Pixel(1, 1), RGBColor(0, 0, 199));
  // Over a ready parent picture the key pixel shows the parent at the target plus the offset.
  auto parent = Filled(6, 6, 0x00FF00);
  parent->Canvas()->SetPixel(3, 2, 0x0000AA);
  CopyTransparentRect(dst.get(), src.get(), 0, 0, MakeRect(0, 0, 3, 3), 0xFF00FF, MakeCacheSource(parent.get(), 2, 1), true);
  EXPECT_EQ(dst->Canvas()->Pixel(1, 1), 0x0000AA);

  auto out = NewBitmap32(4, 4);
  BlendIntoBitmap32(out.get(), src.get(), dst.get(), nullptr, 256);
  EXPECT_EQ(PixelRows(out.get()).At(0, 0)[2], 255);
}

TEST(PixelBitmap, ShadowRingsFadeFromTheEdge) {
  const TColor white = 0xFFFFFF, shadow = RGBColor(0, 0, 90);
  auto expected = [&](int mask) {
    const int c = ClampToByte(((255 - 0) * mask + 0 * 256) >> 8), b = ClampToByte(((255 - 90) * mask + 90 * 256) >> 8);
    return RGBColor(c, c, b);
  };
  // Blur 3, no transparency: rings of 255, 191, 128, then the colour at full strength.
  auto bmp = Filled(30, 20, white);
  PaintShadow(bmp.get(), MakeRect(5, 0, 25, 20), 0, shadow, 3, 3);
  EXPECT_EQ(bmp->Canvas()->Pixel(10, 10), shadow);
  EXPECT_EQ(bmp->Canvas()->Pixel(5, 10), expected(255));
  EXPECT_EQ(bmp->Canvas()->Pixel(6, 10), expected(191));
  EXPECT_EQ(bmp->Canvas()->Pixel(7, 10), expected(128));
  EXPECT_EQ(bmp->Canvas()->Pixel(8, 10), shadow);
  EXPECT_EQ(bmp->Canvas()->Pixel(4, 10), white);  // outside R
  // Blur 0: one step; 50 % transparency.
  auto flat = Filled(20, 20, white);
  PaintShadow(flat.get(), MakeRect(0, 0, 20, 20), 50, shadow, 0, 0);
  EXPECT_EQ(flat->Canvas()->Pixel(10, 10), expected(127));
  EXPECT_EQ(flat->Canvas()->Pixel(0, 10), expected(127));
  // A blur beyond half the height uses half the height, and a negative one counts as 0.
  auto deep = Filled(40, 10, white), half = Filled(40, 10, white);
  PaintShadow(deep.get(), MakeRect(0, 0, 40, 10), 0, shadow, 50, 0);
  PaintShadow(half.get(), MakeRect(0, 0, 40, 10), 0, shadow, 5, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(deep->Canvas()->Pixel(x, y), half->Canvas()->Pixel(x, y)) << x << "," << y;
  EXPECT_NE(deep->Canvas()->Pixel(20, 4), white);
  auto negative = Filled(10, 10, white);
  PaintShadow(negative.get(), MakeRect(0, 0, 10, 10), 0, shadow, -1, -4);
  EXPECT_EQ(negative->Canvas()->Pixel(5, 5), shadow);
}

TEST(PixelBitmap, TriangleGradientMeetsInTheCentre) {
  auto bmp = Filled(41, 41, 0);
  const TsGradArray data = {{RGBColor(255, 0, 0), 0, 100, 2}, {RGBColor(0, 0, 255), 0, 0, 0}, {RGBColor(0, 255, 0), 0, 0, 0}};
  PaintGradient(bmp.get(), MakeRect(0, 0, 41, 41), data);
  // The platform interpolates; corners lie within a pixel of their vertex.
  EXPECT_LE(ChannelDistance(bmp->Canvas()->Pixel(0, 0), RGBColor(255, 0, 0)), 32);
  EXPECT_LE(ChannelDistance(bmp->Canvas()->Pixel(20, 20), RGBColor(0, 0, 255)), 32);
  EXPECT_LE(ChannelDistance(bmp->Canvas()->Pixel(40, 0), RGBColor(0, 255, 0)), 32);
  // Vertices without a step of their own keep the colour of the one before: green to the end.
  EXPECT_LE(ChannelDistance(bmp->Canvas()->Pixel(40, 40), RGBColor(0, 255, 0)), 32);
  EXPECT_LE(ChannelDistance(bmp->Canvas()->Pixel(0, 40), RGBColor(0, 255, 0)), 32);
  // The row modes go through the rows.
  PaintGradient(bmp.get(), MakeRect(0, 0, 41, 41), {{0x0000FF, 0x0000FF, 100, 0}});
  EXPECT_EQ(bmp->Canvas()->Pixel(40, 40), 0x0000FF);
}

TEST(SkinSystem, MetricsFoldersAndIcons) {
  EXPECT_NE(GetCaptionFontSize(), 0);
  const TRect area = GetWorkArea();
  EXPECT_GT(WidthOf(area), 0);
  EXPECT_GT(HeightOf(area), 0);
  // The arrow of a horizontal bar as the system lays it out on a window of its own.
  HWND plain = CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_HSCROLL | ES_AUTOHSCROLL, 0, 0, 200, 80, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  SCROLLBARINFO bar{};
  bar.cbSize = sizeof bar;
  ASSERT_TRUE(GetScrollBarInfo(plain, OBJID_HSCROLL, &bar));
  DestroyWindow(plain);
  EXPECT_EQ(HScrollArrowWidth(), bar.dxyLineButton);
  // Where the build puts this program, as Wine shows the host's folders.
  std::string folder = "Z:" KW_BINARY_DIR "/tests/skin/";
  for (char& c : folder)
    if (c == '/') c = '\\';
  EXPECT_EQ(GetAppFolder(), folder);
  const std::string exe = ApplicationExeName();
  auto icon = GetFileIcon(exe, SHGFI_SMALLICON);
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->Empty());
  EXPECT_EQ(GetFileIcon(GetAppFolder() + "no such file.txt", SHGFI_SMALLICON), nullptr);
}

TEST(SkinSystem, OwnerFormAndTextFlags) {
  auto form = CreateOwned<TForm>(nullptr);
  auto* button = Create<TButton>(form.get());
  EXPECT_EQ(GetOwnerForm(button), form.get());
  EXPECT_EQ(GetOwnerForm(form.get()), form.get());
  EXPECT_EQ(GetOwnerForm(nullptr), nullptr);
  EXPECT_EQ(DrawTextFlagsFor(button, taCenter), UINT(DT_CENTER | DT_VCENTER | DT_EXPANDTABS));
  button->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(DrawTextFlagsFor(button, taLeftJustify), UINT(DT_RIGHT | DT_VCENTER | DT_EXPANDTABS | DT_RTLREADING));
}

}  // namespace
}  // namespace kw
