// A test form under the program's own skin for the skinned-control tests, with the pixel
// readers of SkinPixels.h.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "app/ProgramSkin.h"
#include "gui/Form.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/SkinPixels.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace kwtest {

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
    manager->ExtraForms().push_back(form.get());
    kw::AddProgramSkin(*manager->InternalSkins());
    manager->SetSkinName(kw::kProgramSkinName);
    ASSERT_TRUE(manager->SkinData()->Active);
    form->SetBounds(40, 40, 460, 320);
    form->SetColor(manager->GetGlobalColor());
    form->SetCaption("Skinned controls");
  }
  void TearDown() override {
    manager->ExtraForms().clear();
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
