// The program's pictures are in its resources under the names the window loads, with the
// sizes and cell order it relies on. This test executable embeds the program's resource script.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Pictures.h"
#include "skin/controls/acResourceGlyphs.h"

namespace {

namespace pictures = kw::pictures;

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, top row first
  std::uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Pixels LoadBitmapPixels(const char* name) {
  Pixels out;
  HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(Module(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bitmap) return out;
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  out.width = info.bmWidth;
  out.height = info.bmHeight;
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = info.bmWidth;
  request.bmiHeader.biHeight = -info.bmHeight;  // top row first
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, out.height, out.rgb.data(), &request, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  DeleteObject(bitmap);
  for (auto& pixel : out.rgb) pixel &= 0xFFFFFF;
  return out;
}

constexpr std::uint32_t kKey = 0xFF00FF;

// Pixels in cell `cell` (16 wide) that are dark and mostly green: the tick's stroke.
int TickPixels(const Pixels& strip, int cell) {
  int count = 0;
  for (int y = 0; y < strip.height; ++y)
    for (int x = cell * 16; x < cell * 16 + 16; ++x) {
      const std::uint32_t p = strip.at(x, y);
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      if (p != kKey && g > r + 40 && g > b + 40 && g < 160) ++count;
    }
  return count;
}

}  // namespace

TEST(Pictures, BitmapsHaveTheirSizesAndTransparentCorners) {
  const struct {
    const char* name;
    int width, height;
  } cases[] = {
      {pictures::kGlyphStartScan, 16, 16},  {pictures::kGlyphAbort, 32, 32},   {pictures::kGlyphRecover, 32, 32},
      {pictures::kGlyphSetFilter, 16, 16},  {pictures::kGlyphBack, 16, 16},    {pictures::kGlyphBrowse, 16, 16},
      {pictures::kGlyphSelectFiles, 16, 16}, {pictures::kGlyphStartRecovery, 16, 16},
      {pictures::kGlyphStop, 16, 16},       {pictures::kFolders, 48, 16},      {pictures::kTreeStates, 48, 16},
  };
  for (const auto& c : cases) {
    const Pixels pixels = LoadBitmapPixels(c.name);
    ASSERT_EQ(pixels.width, c.width) << c.name;
    ASSERT_EQ(pixels.height, c.height) << c.name;
    EXPECT_EQ(pixels.at(0, 0), kKey) << c.name;
    EXPECT_EQ(pixels.at(c.width - 1, c.height - 1), kKey) << c.name;
  }
}

TEST(Pictures, TickImagesAreUntickedAtZeroAndTickedAtTwo) {
  const Pixels states = LoadBitmapPixels(pictures::kTreeStates);
  ASSERT_EQ(states.width, 48);
  EXPECT_EQ(pictures::kTickUnticked, 0);
  EXPECT_EQ(pictures::kTickTicked, 2);
  EXPECT_EQ(TickPixels(states, pictures::kTickUnticked), 0);
  EXPECT_EQ(TickPixels(states, pictures::kTickPartly), 0);
  EXPECT_GT(TickPixels(states, pictures::kTickTicked), 10);
  EXPECT_EQ(states.at(8, 8), 0xFFFFFFu) << "an unticked box is white inside";
}

// An object that says when it is freed.
class TFreeWatched : public kw::TObject {
 public:
  explicit TFreeWatched(bool& freed) : freed_(freed) {}
  ~TFreeWatched() override { freed_ = true; }

 private:
  bool& freed_;
};

// The glyph units load their marks from the program's resources at start-up, each of its size
// with a transparent corner, and free them at exit; the third unit's object starts empty and is
// freed with them.
TEST(Pictures, TheGlyphUnitsLoadTheirMarksAtStartUpAndFreeThemAtExit) {
  kw::InitResourceGlyphs();
  auto expectGlyphs = [](const auto& glyphs, const auto& names, int size) {
    for (size_t i = 0; i < glyphs.size(); ++i) {
      ASSERT_NE(glyphs[i], nullptr) << names[i];
      EXPECT_EQ(glyphs[i]->Width(), size) << names[i];
      EXPECT_EQ(glyphs[i]->Height(), size) << names[i];
      EXPECT_EQ(LoadBitmapPixels(names[i]).at(0, 0), kKey) << names[i];
    }
  };
  expectGlyphs(kw::FontTypeGlyphs, kw::kFontTypeGlyphNames, 16);
  expectGlyphs(kw::SortGlyphs, kw::kSortGlyphNames, 9);
  EXPECT_EQ(kw::GlyphObject, nullptr);
  // Whatever the third unit's object holds at exit goes with the glyphs.
  bool freed = false;
  kw::GlyphObject = std::make_unique<TFreeWatched>(freed);
  kw::DoneResourceGlyphs();
  for (const auto& glyph : kw::FontTypeGlyphs) EXPECT_EQ(glyph, nullptr);
  for (const auto& glyph : kw::SortGlyphs) EXPECT_EQ(glyph, nullptr);
  EXPECT_TRUE(freed);
  EXPECT_EQ(kw::GlyphObject, nullptr);
}

TEST(Pictures, IconsAndBannerAreThere) {
  const char* const icons[] = {pictures::kProgramIcon, MAKEINTRESOURCEA(pictures::kDirectoryIconId),
                               MAKEINTRESOURCEA(pictures::kDocumentIconId)};
  for (const char* name : icons) {
    for (int size : {16, 32}) {
      HICON icon = static_cast<HICON>(LoadImageA(Module(), name, IMAGE_ICON, size, size, 0));
      ASSERT_NE(icon, nullptr) << size;
      ICONINFO info{};
      ASSERT_TRUE(GetIconInfo(icon, &info));
      BITMAP mask{};
      GetObjectA(info.hbmMask, sizeof mask, &mask);
      EXPECT_EQ(mask.bmWidth, size);
      if (info.hbmColor) DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
      DestroyIcon(icon);
    }
  }

  HRSRC found = FindResourceA(Module(), pictures::kBanner, RT_RCDATA);
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(Module(), found)));
  const DWORD size = SizeofResource(Module(), found);
  ASSERT_GT(size, 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);  // a JPEG's start-of-image marker
  // The frame header gives the picture's height and width.
  int height = 0, width = 0;
  for (DWORD i = 2; i + 8 < size; ++i)
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
      height = bytes[i + 5] << 8 | bytes[i + 6];
      width = bytes[i + 7] << 8 | bytes[i + 8];
      break;
    }
  EXPECT_EQ(width, 600);
  EXPECT_EQ(height, 60);
}
