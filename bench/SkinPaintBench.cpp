// The skin painters at the sizes a user waits for on every hover and resize: a nine-part image
// stretched (and tiled) to 800 x 600, a texture tiled over 1920 x 1080, and an 800 x 600 section
// painted with its gradient and border. A Windows program: run it under Wine. Prints one line
// per measure with the fastest and the mean of its runs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/Bitmap.h"
#include "skin/core/sGradient.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "Timing.h"

namespace {

using namespace kw;

// Every measure runs 20 times; Report then prints the fastest run and the mean of all of them.
constexpr int Runs = 20;

// Hands Work to MeasureRuns, which times each call with the steady clock, and prints one line for
// the label.
template <class F>
void Measure(const char* What, F&& Work) {
  bench::Report(What, bench::MeasureRuns(Runs, Work));
}

// Spreads neighbouring values over 0..250 so the painters never copy a flat picture; for example,
// Wave(7) = 259 % 251 = 8.
std::uint8_t Wave(int v) { return static_cast<std::uint8_t>(v * 37 % 251); }

// A master bitmap of busy pixels, with black alpha halves under the images that have them.
std::unique_ptr<TBitmap> DrawMaster() {
  // Fills every pixel with a pattern, then paints two blocks that lie under the lower halves of
  // the two masks added with type 1.
  auto master = NewBitmap24(256, 256);
  const TacPixelRows rows = PixelRows(master.get());
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Each channel follows a different coordinate: at (7, 0), p[0] = Wave(7) = 8 while p[1] =
      // Wave(0) = 0.
      std::uint8_t* p = rows.At(x, y);
      p[0] = Wave(x), p[1] = Wave(y), p[2] = Wave(x + y);
    }
  // Rows 48..95 of columns 48..95 are the lower half of the mask at {48, 0, 96, 96}.
  for (int y = 48; y < 96; ++y)
    for (int x = 48; x < 96; ++x) rows.At(x, y)[0] = rows.At(x, y)[1] = rows.At(x, y)[2] = 40;
  // Rows 64..127 of columns 160..223 are the lower half of the mask at {160, 0, 224, 128}.
  for (int y = 64; y < 128; ++y)
    for (int x = 160; x < 224; ++x) rows.At(x, y)[0] = rows.At(x, y)[1] = rows.At(x, y)[2] = 0;
  return master;
}

// Appends a mask whose four border widths all take the same value, and returns its index in
// m.Masks for the measures to look up.
int AddMask(TsSkinManager& m, const char* section, const char* key, TRect r, int maskType, int borders,
            int stretch) {
  TsMaskData mask;
  mask.ClassName = section;
  mask.PropertyName = key;
  mask.R = r;
  mask.MaskType = static_cast<std::int16_t>(maskType);
  mask.StretchMode = static_cast<std::int16_t>(stretch);
  mask.WL = mask.WT = mask.WR = mask.WB = static_cast<std::int16_t>(borders);
  mask.Manager = &m;
  m.Masks.push_back(mask);
  // After the clear below, the first mask added gets index 0, the second 1, and so on.
  return static_cast<int>(m.Masks.size()) - 1;
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kw-skin-paint-bench";
  std::filesystem::create_directories(dir / "B");
  DrawMaster()->SaveToFile((dir / "B" / "master.bmp").string());
  // A skin folder with its master bitmap and the least Options.dat that names it, so SetSkinName
  // has a skin to load.
  std::ofstream(dir / "B" / "Options.dat", std::ios::binary) << "[GLOBALINFO]\r\nMASTERBITMAP=master.bmp\r\n";
  TsSkinManager manager(nullptr);
  manager.SetSkinDirectory(dir.string());
  manager.SetSkinName("B");
  if (!manager.MasterBitmap()) {
    std::fprintf(stderr, "the benchmark's skin did not load\n");
    return 1;
  }
  // Drops what the loaded skin defined, so the indices returned by AddMask start at 0 and only the
  // benchmark's sections exist.
  manager.Masks.clear();
  manager.Sections.clear();
  const int stretched = AddMask(manager, "FRAME", "BORDERSMASK", {0, 0, 48, 48}, 0, 12, 1);
  // The same image as the mask above; only the stretch argument differs (1 there, 0 here).
  const int tiled = AddMask(manager, "FRAME", "BORDERSMASK", {0, 0, 48, 48}, 0, 12, 0);
  const int alpha = AddMask(manager, "BENCH", "BORDERSMASK", {48, 0, 96, 96}, 1, 12, 0);
  const int texture = AddMask(manager, "TEXTURE", "PATTERN", {96, 0, 160, 64}, 0, 0, 0);
  const int alphaTexture = AddMask(manager, "TEXTURE", "HOTPATTERN", {160, 0, 224, 128}, 1, 0, 0);
  TsGeneralData gd;
  gd.Name = "BENCH";
  gd.Color = 0x808080;
  gd.GradientPercent = 100;
  gd.GradientData = "16777215;8421504;50;0;0;8421504;0;50;0;0";
  // The second section is a copy of gd and keeps this parsed gradient; only the percents and
  // transparency change.
  ParseGradient(gd.GradientData, gd.GradientArray);
  manager.Sections.push_back(gd);
  gd.Name = "BENCHTEXTURED";
  gd.GradientPercent = 40;
  gd.ImagePercent = 40;
  gd.Transparency = 30;
  manager.Sections.push_back(gd);
  AddMask(manager, "BENCHTEXTURED", "PATTERN", {96, 0, 160, 64}, 0, 0, 0);
  AddMask(manager, "BENCHTEXTURED", "BORDERSMASK", {48, 0, 96, 96}, 1, 12, 0);

  auto window = NewBitmap24(800, 600);
  auto screen = NewBitmap24(1920, 1080);
  auto parent = NewBitmap24(1920, 1080);
  const TRect window800{0, 0, 800, 600}, screenRect{0, 0, 1920, 1080};
  const TsCacheSource parentSource{parent.get(), 40, 30, true};

  // Each mask is painted over the whole 800 x 600 window.
  Measure("DrawSkinMask 800x600, stretched", [&] {
    DrawSkinMask(window.get(), window800, true, EmptyCacheSource, manager.Masks[stretched], 0, false);
  });
  Measure("DrawSkinMask 800x600, tiled", [&] {
    DrawSkinMask(window.get(), window800, true, EmptyCacheSource, manager.Masks[tiled], 0, false);
  });
  Measure("DrawSkinMask 800x600, alpha half", [&] {
    DrawSkinMask(window.get(), window800, true, parentSource, manager.Masks[alpha], 0, true);
  });
  Measure("PaintTexture 1920x1080, 64x64 cell tiled", [&] {
    // Each run starts from a fresh copy of screenRect, so every run paints the same 1920 x 1080
    // area.
    TRect r = screenRect;
    PaintTexture(screen->Canvas(), r, nullptr, 0, manager.Masks[texture]);
  });
  Measure("PaintMaskedTexture 1920x1080, alpha half", [&] {
    TRect r = screenRect;
    PaintMaskedTexture(screen.get(), r, EmptyCacheSource, 0, manager.Masks[alphaTexture]);
  });
  Measure("PaintSection 800x600, gradient and border", [&] {
    // The first argument, 0 here and 1 below, follows the order the two sections were pushed into
    // manager.Sections.
    PaintSection(0, "BENCH", parentSource, true, 0, window800, {0, 0}, window.get(), &manager);
  });
  Measure("PaintSection 800x600, texture, 30 % parent", [&] {
    PaintSection(1, "BENCHTEXTURED", parentSource, true, 0, window800, {0, 0}, window.get(), &manager);
  });
  // Removes the skin folder written at the start.
  std::filesystem::remove_all(dir);
  return 0;
}
