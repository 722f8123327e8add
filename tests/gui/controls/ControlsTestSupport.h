#pragma once
// What the control tests share besides the window probes: a shown test form and closers for
// modal dialogs and menus.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "gui/Application.h"
#include "gui/Form.h"
#include "support/WindowProbes.h"

namespace kwtest {

// Answers the next dialog window of this process (class "#32770", or any when `cls` is empty)
// with WM_COMMAND `command`, from another thread, after optionally running `prepare` on it.
class DialogAnswer {
 public:
  explicit DialogAnswer(WPARAM command, void (*prepare)(HWND) = nullptr);
  ~DialogAnswer();
  HWND Seen() const { return seen_; }

 private:
  static DWORD WINAPI Run(void* self);
  WPARAM command_;
  void (*prepare_)(HWND);
  HWND seen_ = nullptr;
  HANDLE thread_ = nullptr;
};

// A form shown on the screen for a test, freed after it.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { form.reset(); }
  kw::TOwned<kw::TForm> form = kw::CreateOwned<kw::TForm>(nullptr);
};

}  // namespace kwtest
