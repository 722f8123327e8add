// Bitmaps as DIB sections, BMP and JPEG reading, icons, pictures and canvas drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>

#include "base/Stream.h"
#include "gui/Application.h"
#include "gui/Bitmap.h"
#include "gui/Form.h"
#include "gui/JpegImage.h"
#include "gui/Picture.h"

namespace {

using kw::TBitmap;

// An RGB picture encoded by libjpeg: the left half red, the right half blue.
std::vector<std::uint8_t> EncodeJpeg(int width, int height) {
  // libjpeg writes into a buffer it allocates through jpeg_mem_dest; the bytes are copied out
  // before the compressor is destroyed, and the buffer is then released with free.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // The row is zero-initialised, so green stays 0. Only red (x < width / 2, e.g. x < 16 for 32) or
  // blue is set, and the same row is written for every scanline.
  std::vector<unsigned char> row(3 * width);
  for (int x = 0; x < width; ++x) {
    const bool left = x < width / 2;
    row[3 * x] = left ? 255 : 0;
    row[3 * x + 2] = left ? 0 : 255;
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// Memory holds blue, green, red, so the bytes are reassembled with red in the low byte to match
// colour constants. Pure red at (B=0, G=0, R=255) gives 0x0000FF. The stride is BitsPerPixel / 8,
// so this assumes 24- or 32-bit rows.
std::uint32_t PixelAt(TBitmap& bmp, int x, int y) {
  const std::uint8_t* p = bmp.ScanLine(y) + x * (bmp.BitsPerPixel() / 8);
  return static_cast<std::uint32_t>(p[2] | p[1] << 8 | p[0] << 16);  // as a colour value (red low)
}

// Each of the three channels may differ by at most `tolerance`, which absorbs JPEG loss: 0xF0
// against 0xFF differs by 15 and passes.
bool Near(std::uint32_t color, std::uint32_t expected, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    const int a = (color >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
    if (a - b > tolerance || b - a > tolerance) return false;
  }
  return true;
}

// Serialising to memory lets two bitmaps be compared byte for byte.
std::vector<std::uint8_t> Saved(TBitmap& bmp) {
  kw::TMemoryStream stream;
  bmp.SaveToStream(stream);
  return {stream.Memory(), stream.Memory() + stream.Size()};
}

TEST(Bitmap, PixelsRoundTripThroughScanLineAndCanvas) {
  for (kw::TPixelFormat format : {kw::pf24bit, kw::pf32bit}) {
    TBitmap bmp(7, 5, format);
    // Rows are stored bottom-up, so row 1 lies one stride below row 0. Each stride is padded to a
    // multiple of 4: 7 x 3 = 21 bytes becomes 24.
    EXPECT_EQ(bmp.ScanLine(1) - bmp.ScanLine(0), -bmp.BytesPerRow()) << "rows are stored bottom-up";
    EXPECT_EQ(bmp.BytesPerRow() % 4, 0);
    for (int y = 0; y < 5; ++y) {
      std::uint8_t* row = bmp.ScanLine(y);
      for (int x = 0; x < 7; ++x) {
        std::uint8_t* p = row + x * bmp.BitsPerPixel() / 8;
        p[0] = static_cast<std::uint8_t>(10 * x);  // blue
        p[1] = static_cast<std::uint8_t>(40 * y);  // green
        p[2] = 200;                                // red
      }
    }
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        EXPECT_EQ(static_cast<std::uint32_t>(bmp.Canvas()->Pixel(x, y)), kw::RGBColor(200, 40 * y, 10 * x))
            << x << "," << y << " format " << static_cast<int>(format);
    bmp.Canvas()->Brush()->SetColor(kw::clTeal);
    // GDI excludes the right and bottom edges, so {2,1,4,3} covers x 2..3 and y 1..2. That makes
    // (3,2) teal while (4,2) keeps RGB(200, 40 x 2, 10 x 4).
    bmp.Canvas()->FillRect({2, 1, 4, 3});
    EXPECT_EQ(PixelAt(bmp, 3, 2), static_cast<std::uint32_t>(kw::clTeal)) << "canvas drawing shows in ScanLine";
    EXPECT_EQ(PixelAt(bmp, 4, 2), kw::RGBColor(200, 80, 40));
  }
}

TEST(Bitmap, ConversionsAndResizingKeepThePicture) {
  TBitmap bmp(6, 4, kw::pf24bit);
  bmp.Canvas()->Brush()->SetColor(kw::clRed);
  bmp.Canvas()->FillRect({0, 0, 3, 4});
  // The red left half and the white right half must survive every conversion in turn, including
  // through the 8- and 16-bit formats.
  for (kw::TPixelFormat format : {kw::pf32bit, kw::pf8bit, kw::pf16bit, kw::pf24bit}) {
    bmp.SetPixelFormat(format);
    EXPECT_EQ(bmp.PixelFormat(), format);
    EXPECT_EQ(static_cast<std::uint32_t>(bmp.Canvas()->Pixel(1, 1)), static_cast<std::uint32_t>(kw::clRed))
        << static_cast<int>(format);
    EXPECT_EQ(static_cast<std::uint32_t>(bmp.Canvas()->Pixel(4, 1)), static_cast<std::uint32_t>(kw::clWhite));
  }
  // Growing to 10 x 2 keeps the top-left content, so (2,1) is still red and the new columns are
  // white.
  bmp.SetSize(10, 2);
  EXPECT_EQ(PixelAt(bmp, 2, 1), static_cast<std::uint32_t>(kw::clRed)) << "the top-left part stays";
  EXPECT_EQ(PixelAt(bmp, 8, 0), static_cast<std::uint32_t>(kw::clWhite)) << "new area is white";
  TBitmap copy;
  copy.Assign(bmp);
  EXPECT_EQ(Saved(copy), Saved(bmp));
}

TEST(Bitmap, BmpFilesRoundTripInEveryFormat) {
  // Black and white must survive a save and load in every depth, down to 1 bit. (1,0) lies inside
  // the filled rectangle, and (6,2) lies outside it.
  for (kw::TPixelFormat format : {kw::pf1bit, kw::pf4bit, kw::pf8bit, kw::pf16bit, kw::pf24bit, kw::pf32bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    TBitmap bmp(9, 3, format);
    bmp.Canvas()->Brush()->SetColor(kw::clBlack);
    bmp.Canvas()->FillRect({0, 0, 4, 2});
    const std::vector<std::uint8_t> file = Saved(bmp);
    TBitmap read;
    ASSERT_NO_THROW(read.LoadFromBytes(file.data(), file.size())) << file.size();
    EXPECT_EQ(read.Width(), 9);
    EXPECT_EQ(read.Height(), 3);
    EXPECT_EQ(static_cast<std::uint32_t>(read.Canvas()->Pixel(1, 0)), 0u) << static_cast<int>(format);
    EXPECT_EQ(static_cast<std::uint32_t>(read.Canvas()->Pixel(6, 2)), 0xFFFFFFu) << static_cast<int>(format);
  }
}

// A 2 x 2, 24-bit BMP file stored top-down: red, green / blue, white.
std::vector<std::uint8_t> TopDownFile() {
  std::vector<std::uint8_t> f = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   // file header
                                 40, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,  // size, width 2, height -2
                                 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,             // planes, bits, BI_RGB
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 255, 0, 255, 0, 0, 0,                        // red, green, pad
                                 255, 0, 0, 255, 255, 255, 0, 0};                   // blue, white, pad
  return f;
}

// The file is stored top-down, yet ScanLine(0) is expected to read as the top row after loading,
// so red is at (0,0) and blue at (0,1); clLime is pure green.
TEST(Bitmap, ReadsTopDownFilesAndRefusesBrokenOnes) {
  const std::vector<std::uint8_t> good = TopDownFile();
  TBitmap bmp;
  bmp.LoadFromBytes(good.data(), good.size());
  EXPECT_EQ(PixelAt(bmp, 0, 0), static_cast<std::uint32_t>(kw::clRed));
  EXPECT_EQ(PixelAt(bmp, 1, 0), static_cast<std::uint32_t>(kw::clLime));
  EXPECT_EQ(PixelAt(bmp, 0, 1), static_cast<std::uint32_t>(kw::clBlue));

  // Each broken variant copies the good file and changes a single byte, so every case differs from
  // a valid file in just one field.
  auto with = [&](size_t at, std::uint8_t value) {
    auto f = good;
    f[at] = value;
    return f;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } broken[] = {
      {"empty", {}},
      {"not a bitmap", with(0, 'X')},
      {"truncated pixels", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
      {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
      {"zero width", with(18, 0)},
      {"width beyond any limit", with(21, 0x7F)},
      {"unknown bit count", with(28, 7)},
      {"unknown compression", with(30, 9)},
      {"pixels offset past the end", with(10, 200)},
  };
  for (const Case& c : broken) {
    // A fresh target per case keeps one failure from affecting the next.
    TBitmap target;
    EXPECT_THROW(target.LoadFromBytes(c.bytes.data(), c.bytes.size()), kw::EInvalidGraphic) << c.name;
  }
}

TEST(Bitmap, DrawsTransparentlyWithItsKeyColour) {
  TBitmap sprite(4, 4, kw::pf24bit);
  sprite.Canvas()->Brush()->SetColor(kw::clFuchsia);
  sprite.Canvas()->FillRect({0, 0, 4, 4});
  sprite.Canvas()->Brush()->SetColor(kw::clNavy);
  sprite.Canvas()->FillRect({1, 1, 3, 3});
  // The default key is the bottom-left pixel, here part of the fuchsia border.
  EXPECT_EQ(sprite.TransparentColor(), kw::clFuchsia) << "the bottom-left pixel by default";
  sprite.SetTransparent(true);
  TBitmap target(8, 8, kw::pf24bit);
  target.Canvas()->Draw(2, 2, &sprite);
  // Target (2,2) maps to sprite (0,0), which is the key colour, so the target's white shows
  // through; (4,4) maps to sprite (2,2), which is navy.
  EXPECT_EQ(PixelAt(target, 2, 2), static_cast<std::uint32_t>(kw::clWhite));
  EXPECT_EQ(PixelAt(target, 4, 4), static_cast<std::uint32_t>(kw::clNavy));
}

TEST(Canvas, XorPenDrawnTwiceLeavesNoTrace) {
  TBitmap bmp(20, 10, kw::pf24bit);
  kw::TCanvas* c = bmp.Canvas();
  c->Pen()->SetMode(kw::pmXor);
  c->Pen()->SetColor(kw::clWhite);
  c->Pen()->SetStyle(kw::psDot);
  const POINT line[] = {{0, 5}, {19, 5}};
  c->Polyline(line);
  // The bitmap starts white, so a white XOR pen turns the first pixel black.
  EXPECT_EQ(PixelAt(bmp, 0, 5), 0u) << "white xor white";
  c->Polyline(line);
  // Every pixel the dotted pen touched is toggled twice, so the whole row is white again whatever
  // the dot pattern.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(PixelAt(bmp, x, 5), 0xFFFFFFu) << x;
  EXPECT_GT(c->TextWidth("Kestrowin"), c->TextWidth("K"));
}

// Canvases that took a DC of their own give it back when the program goes idle; drawing again
// takes a new one, and what was drawn stays.
TEST(Canvas, IdleCanvasesGiveBackTheirDeviceContexts) {
  // Two hundred bitmaps each draw once, taking a DC for each canvas.
  std::vector<std::unique_ptr<TBitmap>> cache;
  for (int i = 0; i < 200; ++i) {
    cache.push_back(std::make_unique<TBitmap>(8, 8, kw::pf24bit));
    cache.back()->Canvas()->Brush()->SetColor(kw::clRed);
    cache.back()->Canvas()->FillRect({0, 0, 8, 8});
  }
  auto form = kw::CreateOwned<kw::TForm>(nullptr);
  form->Canvas()->Handle();  // a control canvas asked for a DC outside painting
  ASSERT_TRUE(form->Canvas()->HandleAllocated());

  kw::Application->ProcessMessages();
  kw::Application->OnIdle = kw::TNotifyEvent([](kw::TObject*) { PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0); });
  // OnIdle posts a WM_NULL, so HandleMessage, after idling once on the empty queue, has a message
  // to return with instead of waiting.
  kw::Application->HandleMessage();  // nothing queued: the application goes idle once
  kw::Application->OnIdle = nullptr;
  kw::Application->ProcessMessages();

  EXPECT_FALSE(form->Canvas()->HandleAllocated());
  for (const auto& bitmap : cache) EXPECT_FALSE(bitmap->Canvas()->HandleAllocated());
  // Reading a pixel takes a new DC, and the red fill drawn before the DC was given back is still
  // there.
  EXPECT_EQ(cache[7]->Canvas()->Pixel(3, 3), kw::clRed) << "drawn again on a new DC";
}

TEST(JpegImage, DecodesAGoodFileAndRefusesBrokenOnes) {
  const std::vector<std::uint8_t> good = EncodeJpeg(32, 16);
  kw::TJPEGImage jpeg;
  jpeg.LoadFromBytes(good.data(), good.size());
  EXPECT_EQ(jpeg.Width(), 32);
  EXPECT_EQ(jpeg.Height(), 16);
  EXPECT_EQ(jpeg.Bitmap()->PixelFormat(), kw::pf24bit);
  // Sample points sit well away from the colour boundary at x = 16, where JPEG blurs red into
  // blue.
  EXPECT_TRUE(Near(PixelAt(*jpeg.Bitmap(), 4, 8), kw::clRed));
  EXPECT_TRUE(Near(PixelAt(*jpeg.Bitmap(), 27, 8), kw::clBlue));

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } broken[] = {
      {"empty", {}},
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
      {"not a JPEG", std::vector<std::uint8_t>(64, 0x42)},
  };
  for (const Case& c : broken) {
    kw::TJPEGImage target;
    EXPECT_THROW(target.LoadFromBytes(c.bytes.data(), c.bytes.size()), kw::EInvalidGraphic) << c.name;
    // A failed load leaves the image empty rather than half decoded.
    EXPECT_TRUE(target.Empty()) << c.name;
  }
}

// A one-image .ico file: 16 x 16, 32 bits, all pixels `argb`.
std::vector<std::uint8_t> IconFile(std::uint32_t argb) {
  std::vector<std::uint8_t> f = {0, 0, 1, 0, 1, 0,                                      // ICONDIR
                                 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};  // entry
  const std::uint8_t header[40] = {40, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 32, 0};
  f.insert(f.end(), header, header + 40);
  // 16 x 16 = 256 pixels, each written as the four bytes of `argb` in little-endian order, so
  // 0xFF00FF00 is stored as blue 0, green 255, red 0, alpha 255.
  for (int i = 0; i < 256; ++i)
    for (int b = 0; b < 4; ++b) f.push_back(static_cast<std::uint8_t>(argb >> (8 * b)));
  f.insert(f.end(), 16 * 4, 0);  // AND mask: all opaque
  // The image size counts everything after the 6 + 16 header bytes and is written into the
  // directory entry's size field at byte 14.
  const auto size = static_cast<std::uint32_t>(f.size() - 22);
  std::memcpy(&f[14], &size, 4);
  return f;
}

TEST(Icon, LoadsIconFilesAndRefusesBrokenOnes) {
  const std::vector<std::uint8_t> file = IconFile(0xFF00FF00);  // opaque green
  kw::TIcon icon;
  icon.LoadFromBytes(file.data(), file.size());
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_EQ(icon.Height(), 16);
  TBitmap target(16, 16, kw::pf24bit);
  target.Canvas()->Draw(0, 0, &icon);
  // Opaque pure green draws as clLime.
  EXPECT_EQ(PixelAt(target, 8, 8), static_cast<std::uint32_t>(kw::clLime));

  auto broken = file;
  broken[18] = 0xF0;  // image offset far past the end
  // Both a bad offset and a file cut to 10 bytes must throw rather than read past the data.
  EXPECT_THROW(icon.LoadFromBytes(broken.data(), broken.size()), kw::EInvalidGraphic);
  EXPECT_THROW(icon.LoadFromBytes(file.data(), 10), kw::EInvalidGraphic);
}

TEST(Resources, BitmapIconAndJpegOfTheModuleLoad) {
  // The resources are looked up in the test executable's own module.
  HINSTANCE module = GetModuleHandleA(nullptr);
  TBitmap folders;
  folders.LoadFromResourceName(module, "FOLDERS");
  EXPECT_EQ(folders.Width(), 48);
  EXPECT_EQ(folders.Height(), 16);
  EXPECT_EQ(folders.PixelFormat(), kw::pf24bit);
  EXPECT_THROW(folders.LoadFromResourceName(module, "NO_SUCH_BITMAP"), kw::EInvalidGraphic);
  // The failed load leaves the 48 x 16 bitmap in place.
  EXPECT_EQ(folders.Width(), 48) << "a failed load keeps the picture";

  kw::TIcon icon;
  icon.LoadFromResourceName(module, "MAINICON");
  EXPECT_EQ(icon.Width(), GetSystemMetrics(SM_CXICON));

  HRSRC found = FindResourceA(module, "BANNER", MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  ASSERT_NE(found, nullptr);
  // The resource pointer points into the loaded module; SizeofResource supplies the byte count the
  // decoder needs.
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  kw::TJPEGImage banner;
  banner.LoadFromBytes(data, SizeofResource(module, found));
  EXPECT_EQ(banner.Width(), 600);
  EXPECT_EQ(banner.Height(), 60);
}

TEST(Picture, PicksTheFormatByExtension) {
  const std::string dir = std::string(KW_BINARY_DIR) + "/";
  TBitmap bmp(5, 3, kw::pf24bit);
  // The upper-case extension is still expected to be recognised as a bitmap.
  bmp.SaveToFile(dir + "picture-test.BMP");
  {
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(8, 8);
    kw::TFileStream out(dir + "picture-test.jpeg", kw::fmCreate);
    out.WriteBuffer(jpeg.data(), static_cast<std::int32_t>(jpeg.size()));
  }
  kw::TPicture picture;
  int changes = 0;
  picture.OnChange = kw::TNotifyEvent([&](kw::TObject*) { ++changes; });
  picture.LoadFromFile(dir + "picture-test.BMP");
  EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 5);
  picture.LoadFromFile(dir + "picture-test.jpeg");
  EXPECT_NE(dynamic_cast<kw::TJPEGImage*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Height(), 8);
  // Each successful load fires OnChange once, so two loads give 2; the failing .xyz load below
  // neither changes the graphic nor is counted.
  EXPECT_EQ(changes, 2);
  EXPECT_THROW(picture.LoadFromFile(dir + "picture-test.xyz"), kw::EInvalidGraphic);
  EXPECT_NE(dynamic_cast<kw::TJPEGImage*>(picture.Graphic()), nullptr) << "a failed load keeps the picture";
}

}  // namespace
