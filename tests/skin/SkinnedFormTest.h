// A test form with the program's own skin loaded from its folder in the source tree, for the
// skinned window tests: the manager, the form and a helper that puts a control on the form.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gui/Application.h"
#include "gui/Form.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw::test {

// A file of the source tree, as Wine sees it.
inline std::string SourcePath(const std::string& relative) {
  std::string path = "Z:" + std::string(KW_SOURCE_DIR) + "/" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

class SkinnedFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->ResetTerminated();
    manager->SetSkinDirectory(SourcePath("src/app/res"));
    manager->SetSkinName("skin");
    ASSERT_TRUE(manager->SkinData()->Active) << manager->LastLoadError();
  }

  // Places the form and gives it a caption and a client size.
  void PlaceForm(const std::string& caption, int clientWidth, int clientHeight) {
    form->SetBounds(60, 60, 0, 0);
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(clientHeight);
    form->SetCaption(caption);
    form->SetColor(ColorToRGB(manager->GetGlobalColor()));
  }

  template <class T>
  T* Add(int left, int top, int width, int height) {
    T* control = new T(form.get());
    control->SetParent(form.get());
    control->SetBounds(left, top, width, height);
    return control;
  }

  TOwned<TsSkinManager> manager = CreateOwned<TsSkinManager>(nullptr);
  TOwned<TForm> form = CreateOwned<TForm>(nullptr);
};

}  // namespace kw::test
