// A skin for painter tests: a manager loaded from a folder written by the test (so it has a
// master bitmap), whose tables the test then fills in code: images cut from the master or with
// bitmaps of their own, and sections.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "base/FileUtils.h"
#include "gui/Bitmap.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sSkinManager.h"
#include "support/TempDir.h"

namespace kw::test {

// What a destination holds before a paint.
inline constexpr TColor Old = 0x405060;

// Red in the low byte, as colour values hold it.
inline TColor Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

inline std::unique_ptr<TBitmap> FilledBitmap(int w, int h, TColor color) {
  auto bmp = NewBitmap24(w, h);
  bmp->Canvas()->Brush()->SetColor(color);
  bmp->Canvas()->FillRect({0, 0, w, h});
  return bmp;
}

inline TColor PixelOf(TBitmap* bmp, int x, int y) {
  TacFast24 f;
  f.Attach(bmp);
  return f.Pixel(x, y);
}

inline void SetPixelOf(TBitmap* bmp, int x, int y, TColor color) {
  std::uint8_t* p = PixelRows(bmp).At(x, y);
  p[0] = static_cast<std::uint8_t>(color >> 16), p[1] = static_cast<std::uint8_t>(color >> 8),
  p[2] = static_cast<std::uint8_t>(color);
}

class TestSkin {
 public:
  // `drawMaster` paints the master bitmap (w×h, white to start with). Without `sections` (the
  // text of Options.dat after its GLOBALINFO lines) the tables start empty, for the test to fill.
  template <class F>
  TestSkin(int w, int h, F&& drawMaster, const std::string& sections = "")
      : manager_(std::make_unique<TsSkinManager>(nullptr)) {
    master_ = FilledBitmap(w, h, 0xFFFFFF);
    drawMaster(master_.get());
    manager_->SetSkinDirectory(dir_.Path());
    Switch("T", sections);
    if (sections.empty()) {
      manager_->Masks.clear();
      manager_->Sections.clear();
    }
  }

  // Loads another skin folder of the same master bitmap.
  void Switch(const std::string& name, const std::string& sections) {
    CreateDir(dir_.Path(name));
    master_->SaveToFile(dir_.Path(name + "\\master.bmp"));
    std::ofstream(dir_.Path(name + "\\Options.dat"), std::ios::binary)
        << "[GLOBALINFO]\r\nVERSION=4.8\r\nMASTERBITMAP=master.bmp\r\n" << sections;
    manager_->SetSkinName(name);
  }

  TsSkinManager* Manager() { return manager_.get(); }
  TBitmap* Master() { return manager_->MasterBitmap(); }

  // An image cut from the master bitmap.
  int AddMask(const std::string& section, const std::string& key, TRect r, int count, int maskType,
              int borders = 0, int stretch = 0) {
    TsMaskData m;
    m.ClassName = section;
    m.PropertyName = key;
    m.R = r;
    m.ImageCount = static_cast<std::int16_t>(count);
    m.MaskType = static_cast<std::int16_t>(maskType);
    m.StretchMode = static_cast<std::int16_t>(stretch);
    m.WL = m.WT = m.WR = m.WB = static_cast<std::int16_t>(borders);
    m.Manager = manager_.get();
    manager_->Masks.push_back(m);
    return static_cast<int>(manager_->Masks.size()) - 1;
  }
  // An image with a bitmap of its own.
  int AddOwnMask(const std::string& section, const std::string& key, std::shared_ptr<TBitmap> bmp, int count,
                 int maskType, int borders = 0) {
    const int index = AddMask(section, key, {0, 0, bmp->Width(), bmp->Height()}, count, maskType, borders);
    manager_->Masks[index].Bmp = std::move(bmp);
    return index;
  }
  int AddSection(const TsGeneralData& gd) {
    manager_->Sections.push_back(gd);
    return static_cast<int>(manager_->Sections.size()) - 1;
  }

 private:
  TempDir dir_;
  std::unique_ptr<TBitmap> master_;
  std::unique_ptr<TsSkinManager> manager_;
};

}  // namespace kw::test
