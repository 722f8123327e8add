// An MDI parent form with the program's skin: its client window is hooked and shows the form's
// picture, with nothing of the skin painted while a child is maximized; a removed skin leaves
// the client unhooked.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "gui/Form.h"
#include "gui/Menus.h"
#include "gui/MessageHook.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/acSBUtils.h"
#include "skin/forms/sMDIForm.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/SkinPixels.h"
#include "skin/SkinnedFormTest.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using namespace kw;

constexpr COLORREF FramePicture = RGB(90, 140, 200);
constexpr UINT PendingMessage = WM_APP + 7;


class MDIFormTest : public test::SkinnedFormTest {
 protected:
  void SetUp() override {
    SkinnedFormTest::SetUp();
    before = Application->MainForm();
    form->SetFormStyle(fsMDIForm);
    form->SetBounds(60, 60, 420, 300);
    form->SetCaption("Skinned MDI parent");
    Application->SetMainForm(form.get());
    provider->SkinData()->SetSkinSection("FORM");
    ASSERT_TRUE(provider->SkinData()->Skinned());
    form->Show();
    kwtest::PumpUntilIdle();
    // The provider's picture of the whole window stands in one colour.
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    provider->SkinData()->InitCacheBmp();
    TBitmap* cache = provider->SkinData()->CacheBmp();
    cache->SetSize(r.right - r.left, r.bottom - r.top);
    cache->Canvas()->Brush()->SetColor(FramePicture);
    cache->Canvas()->FillRect({0, 0, cache->Width(), cache->Height()});
  }
  void TearDown() override { Application->SetMainForm(before); }

  // What the client window's background erase paints into a black memory picture.
  COLORREF ErasedCentre() {
    auto bmp = NewBitmap24(64, 64);
    bmp->Canvas()->Brush()->SetColor(0);
    bmp->Canvas()->FillRect({0, 0, 64, 64});
    SendMessageA(form->ClientHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), 0);
    return GetPixel(bmp->Canvas()->Handle(), 32, 32);
  }

  TCustomForm* before = nullptr;
  TsSkinProvider* provider = new TsSkinProvider(form.get());
};

TEST_F(MDIFormTest, TheClientShowsTheFormsPictureUnlessAChildIsMaximized) {
  TsMDIForm mdi(provider);
  EXPECT_EQ(mdi.Form, form.get());
  mdi.ConnectToClient();
  ASSERT_NE(mdi.ScrollWnd, nullptr);
  EXPECT_EQ(GetScrollWnd(form->ClientHandle()), mdi.ScrollWnd.get());
  EXPECT_EQ(ErasedCentre(), FramePicture);
  RedrawWindow(form->ClientHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-mdi-parent");

  auto* child = Create<TForm>(form.get());
  child->SetCaption("Child");
  child->SetBounds(10, 10, 200, 120);
  child->SetFormStyle(fsMDIChild);
  child->SetWindowState(wsMaximized);
  kwtest::PumpUntilIdle();
  ASSERT_TRUE(IsZoomed(child->Handle()));
  EXPECT_EQ(ErasedCentre(), RGB(0, 0, 0)) << "nothing of the skin under a maximized child";
  auto* bar = new TMainMenu(form.get());
  auto* item = new TMenuItem(bar);
  item->SetCaption("&Window");
  bar->Items()->Add(item);
  bar->SetForm(form.get());
  // Messages waiting for the form pass while its frame is held back; then the frame is painted
  // anew from the skin.
  TBitmap* cache = provider->SkinData()->CacheBmp();
  FillDCRect(cache->Canvas()->Handle(), {0, 0, cache->Width(), cache->Height()}, FramePicture);
  provider->SkinData()->BGChanged = false;
  int pendingSeen = 0;
  bool heldAtPending = false;
  TMessageHook watch;
  watch.Hook(form.get(), TWndMethod([&](TMessage& m) {
    if (m.Msg == PendingMessage) {
      ++pendingSeen;
      heldAtPending = provider->SkinData()->Updating;
    }
    watch.CallPrevious(m);
  }));
  PostMessageA(form->Handle(), PendingMessage, 0, 0);
  mdi.UpdateMaximizedChild();
  watch.Remove();
  EXPECT_EQ(pendingSeen, 1);
  EXPECT_TRUE(heldAtPending);
  EXPECT_FALSE(provider->SkinData()->Updating) << "the frame's paint lock ends after the pending messages";
  EXPECT_NE(kwtest::PixelAt(cache, cache->Width() / 2, 2), static_cast<TColor>(FramePicture)) << "the frame was painted from the skin";
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-mdi-maximized-child");

  child->SetWindowState(wsNormal);
  kwtest::PumpUntilIdle();
  // The frame was painted again from the skin on the way: the client shows that picture.
  RECT client{}, frame{};
  GetWindowRect(form->ClientHandle(), &client);
  GetWindowRect(form->Handle(), &frame);
  const COLORREF picture = GetPixel(provider->SkinData()->CacheBmp()->Canvas()->Handle(),
                                    client.left - frame.left + 2 + 32, client.top - frame.top + 2 + 32);
  EXPECT_NE(picture, RGB(0, 0, 0));
  EXPECT_EQ(ErasedCentre(), picture);
}

TEST_F(MDIFormTest, WithoutTheSkinTheClientIsLeftUnhooked) {
  TsMDIForm mdi(provider);
  mdi.HookClient();
  ASSERT_NE(mdi.ScrollWnd, nullptr);
  provider->SkinData()->SetSkinSection("NO SUCH SECTION");
  mdi.HookClient();
  EXPECT_EQ(mdi.ScrollWnd, nullptr);
  EXPECT_EQ(GetScrollWnd(form->ClientHandle()), nullptr);
  EXPECT_NE(ErasedCentre(), FramePicture);
}

}  // namespace
