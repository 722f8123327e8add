// Compares two managers' loaded skins field by field (sections, images with their pixels, JPEG
// textures, the master bitmap and the skin's data), reporting the first differences.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "gui/Bitmap.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw::test {

// Two null bitmaps count as equal and one null does not. Otherwise size and pixel format must
// match, and then each row is compared over its first Width × BitsPerPixel / 8 bytes only. A
// 10-pixel 24-bit image compares 30 bytes per row, so any padding past that count is ignored.
inline bool SamePixels(TBitmap* a, TBitmap* b) {
  if (!a || !b) return a == b;
  if (a->Width() != b->Width() || a->Height() != b->Height() || a->PixelFormat() != b->PixelFormat()) return false;
  const int bytes = a->Width() * a->BitsPerPixel() / 8;
  for (int y = 0; y < a->Height(); ++y)
    if (std::memcmp(a->ScanLine(y), b->ScanLine(y), bytes) != 0) return false;
  return true;
}

// Turns a gradient into text, so that a failed EXPECT_EQ prints both gradients readably. Each step
// becomes "Color1;Color2;Percent;Mode " and an empty array gives an empty string.
inline std::string Steps(const TsGradArray& steps) {
  std::string text;
  for (const TsGradStep& s : steps)
    text += std::to_string(s.Color1) + ";" + std::to_string(s.Color2) + ";" + std::to_string(s.Percent) + ";" +
            std::to_string(s.Mode) + " ";
  return text;
}

// The ASSERT_EQ on the table sizes returns from this function on a mismatch, so the index loops
// below never run past the shorter table. SkinData() is dereferenced without a check, so both
// managers must have skin data.
inline void ExpectSameSkin(TsSkinManager& a, TsSkinManager& b) {
  ASSERT_EQ(a.Sections.size(), b.Sections.size());
  for (size_t i = 0; i < a.Sections.size(); ++i) {
    const TsGeneralData &x = a.Sections[i], &y = b.Sections[i];
    // Every failure inside the loop is labelled with its section name, which the plain index loop
    // would not show.
    SCOPED_TRACE("section " + x.Name);
    EXPECT_EQ(x.Name, y.Name);
    EXPECT_EQ(x.ParentClass, y.ParentClass);
    // Related fields are packed into arrays so one failure prints the whole group side by side.
    EXPECT_EQ((std::array{x.Color, x.FontColor, x.HotColor, x.HotFontColor, x.BorderColor1, x.BorderColor2,
                          x.ShadowColor}),
              (std::array{y.Color, y.FontColor, y.HotColor, y.HotFontColor, y.BorderColor1, y.BorderColor2,
                          y.ShadowColor}));
    EXPECT_EQ((std::array{x.TCLeft, x.TCTop, x.TCRight, x.TCBottom, x.HotTCLeft, x.HotTCTop, x.HotTCRight,
                          x.HotTCBottom}),
              (std::array{y.TCLeft, y.TCTop, y.TCRight, y.TCBottom, y.HotTCLeft, y.HotTCTop, y.HotTCRight,
                          y.HotTCBottom}));
    EXPECT_EQ((std::array{x.ShadowBlur, x.ShadowOffset, x.ShadowTransparency, x.Transparency, x.GradientPercent,
                          x.ImagePercent, x.FadingIntervalIn, x.FadingIntervalOut, x.FadingIterations,
                          x.HotTransparency, x.HotGradientPercent, x.HotImagePercent}),
              (std::array{y.ShadowBlur, y.ShadowOffset, y.ShadowTransparency, y.Transparency, y.GradientPercent,
                          y.ImagePercent, y.FadingIntervalIn, y.FadingIntervalOut, y.FadingIterations,
                          y.HotTransparency, y.HotGradientPercent, y.HotImagePercent}));
    EXPECT_EQ((std::array{x.ReservedBoolean, x.ShadowEnabled, x.ShowFocus, x.FadingEnabled}),
              (std::array{y.ReservedBoolean, y.ShadowEnabled, y.ShowFocus, y.FadingEnabled}));
    EXPECT_EQ(x.Bevel, y.Bevel);
    EXPECT_EQ(x.HotBevel, y.HotBevel);
    EXPECT_EQ(x.GradientData, y.GradientData);
    EXPECT_EQ(x.HotGradientData, y.HotGradientData);
    EXPECT_EQ(Steps(x.GradientArray), Steps(y.GradientArray));
    EXPECT_EQ(Steps(x.HotGradientArray), Steps(y.HotGradientArray));
  }
  // This check stops the function, as the section count does, before the image loop indexes into
  // b.
  ASSERT_EQ(a.Masks.size(), b.Masks.size());
  for (size_t i = 0; i < a.Masks.size(); ++i) {
    const TsMaskData &x = a.Masks[i], &y = b.Masks[i];
    SCOPED_TRACE("image " + x.ClassName + "." + x.PropertyName);
    EXPECT_EQ(x.ClassName, y.ClassName);
    EXPECT_EQ(x.PropertyName, y.PropertyName);
    EXPECT_EQ((std::array{x.R.left, x.R.top, x.R.right, x.R.bottom}),
              (std::array{y.R.left, y.R.top, y.R.right, y.R.bottom}));
    // Border widths that add up to 0 (the glyph, border and texture columns give them as they
    // are) come back from a stored skin as the default ones: BorderWidth, else a third of a cell.
    std::array<int, 4> widths{x.WL, x.WT, x.WR, x.WB};
    // Only x's widths are replaced, so the argument order matters: a is the side whose zero widths
    // get the defaults. With R 90×60, ImageCount 3, MaskType 1 and BorderWidth 0: across = 90 /
    // (3×3) = 10 and down = 60 / (2×3) = 10. The max() calls keep a count below 1, or a MaskType
    // below 0, from dividing by zero or by a negative number.
    if (x.WL + x.WT + x.WR + x.WB == 0) {
      const int across = (x.R.right - x.R.left) / (std::max<int>(x.ImageCount, 1) * 3);
      const int down = (x.R.bottom - x.R.top) / ((std::max<int>(x.MaskType, 0) + 1) * 3);
      widths = x.BorderWidth != 0 ? std::array<int, 4>{x.BorderWidth, x.BorderWidth, x.BorderWidth, x.BorderWidth}
                                  : std::array<int, 4>{across, down, across, down};
    }
    EXPECT_EQ((std::array{x.ImageCount, x.MaskType, x.BorderWidth, x.StretchMode}),
              (std::array{y.ImageCount, y.MaskType, y.BorderWidth, y.StretchMode}));
    EXPECT_EQ(widths, (std::array<int, 4>{y.WL, y.WT, y.WR, y.WB}));
    EXPECT_EQ(x.ImgType, y.ImgType);
    // Compares the image's own bitmap, which may be null on both sides; cut-out images are covered
    // by the master bitmap check further down.
    EXPECT_TRUE(SamePixels(x.Bmp.get(), y.Bmp.get()));
  }
  // Patterns are compared by count only, not by content.
  EXPECT_EQ(a.Patterns.size(), b.Patterns.size());
  EXPECT_TRUE(SamePixels(a.MasterBitmap(), b.MasterBitmap()));
  const TsSkinData &x = *a.SkinData(), &y = *b.SkinData();
  EXPECT_EQ(x.Version, y.Version);
  EXPECT_EQ(x.Author, y.Author);
  EXPECT_EQ(x.Description, y.Description);
  EXPECT_EQ((std::array{x.Shadow1Color, x.Shadow1Offset, x.Shadow1Blur, x.Shadow1Transparency}),
            (std::array{y.Shadow1Color, y.Shadow1Offset, y.Shadow1Blur, y.Shadow1Transparency}));
}

}  // namespace kw::test
