/*
 * Shows the stub main window, pumps its messages, then checks its caption and a saved screenshot
 * and closes it.
 */
#include <gtest/gtest.h>

#include "app/MainWindowStub.h"
#include "support/Screenshot.h"

TEST(MainWindowStub, ShowsItsCaptionAndClosesCleanly) {
  HWND wnd = kw::CreateMainWindowStub(GetModuleHandleA(nullptr));
  ASSERT_NE(wnd, nullptr);
  ShowWindow(wnd, SW_SHOW);
  UpdateWindow(wnd);
  kwtest::PumpMessages(200);

  char caption[128] = {};
  GetWindowTextA(wnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Kestrowin 2.5 [FAT Only]");
  EXPECT_FALSE(kwtest::SaveScreenshot(wnd, "main-window-stub").empty());

  // The close is sent, not posted, so it has been handled by the time IsWindow is asked.
  SendMessageA(wnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(wnd));
}
