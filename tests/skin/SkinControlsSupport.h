// A test form under the program's own skin, with the pixel readers the skinned-control tests
// share: a control's cache picture, the skin's own cells in its master bitmap.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "app/ProgramSkin.h"
#include "gui/Form.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace kwtest {

inline kw::TColor PixelAt(kw::TBitmap* bmp, int x, int y) {
  kw::TacFast24 pixels;
  pixels.Attach(bmp);
  return pixels.Pixel(x, y);
}

// The colour value of a pixel of a skin image's cell `state`, where the image's alpha half (if
// any) keeps it whole, as the skin draws it.
inline kw::TColor CellPixel(kw::TsSkinManager* manager, int maskIndex, int state, int x, int y) {
  const kw::TsMaskData& mask = manager->Masks.at(maskIndex);
  const int cellWidth = (mask.R.right - mask.R.left) / mask.ImageCount;
  kw::TBitmap* image = mask.Bmp ? mask.Bmp.get() : manager->MasterBitmap();
  return PixelAt(image, mask.R.left + state * cellWidth + x, mask.R.top + y);
}

inline int Channel(kw::TColor c, int shift) { return static_cast<int>(c >> shift & 0xFF); }
// Every channel within `tolerance` of the other colour's.
inline bool Near(kw::TColor a, kw::TColor b, int tolerance = 2) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}

// The process's live GDI objects. Wine does not count them for GetGuiResources, but takes a
// handle's table index alone for the handle: every index that names an object is counted then.
inline int GdiObjects() {
  if (const DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(counted);
  int live = 0;
  for (UINT_PTR index = 1; index < 0x10000; ++index) live += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
  return live;
}

class SkinnedForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // A form made by the test is none of the application's: the manager reaches it as an extra.
    kw::ExtraForms.push_back(form.get());
    kw::AddProgramSkin(*manager->InternalSkins());
    manager->SetSkinName(kw::kProgramSkinName);
    ASSERT_TRUE(manager->SkinData()->Active);
    form->SetBounds(40, 40, 460, 320);
    form->SetColor(manager->GetGlobalColor());
    form->SetCaption("Skinned controls");
  }
  void TearDown() override {
    kw::ExtraForms.clear();
    PumpUntilIdle();
  }
  void ShowForm() {
    // The mouse stays off the form unless a test moves it there (hot looks follow it).
    SendMouse(0, {GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5});
    form->Show();
    PumpUntilIdle();
  }
  template <class T>
  T* Add(int left, int top, int width, int height, const char* caption = "") {
    T* control = kw::Create<T>(form.get());
    control->SetParent(form.get());
    control->SetBounds(left, top, width, height);
    control->SetCaption(caption);
    return control;
  }

  kw::TOwned<kw::TsSkinManager> manager = kw::CreateOwned<kw::TsSkinManager>(nullptr);
  kw::TOwned<kw::TForm> form = kw::CreateOwned<kw::TForm>(nullptr);
};

}  // namespace kwtest
