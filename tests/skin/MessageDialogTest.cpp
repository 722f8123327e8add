// The skinned message dialog: its layout in dialog units of its font for short, long and
// button-less messages, its caption and icon by type, the default and cancel buttons, modal
// runs answered by a timer for each button set, its help button and its reading order.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "gui/Application.h"
#include "gui/Image.h"
#include "gui/Screen.h"
#include "skin/controls/sBitBtn.h"
#include "skin/controls/sLabel.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/sVclUtils.h"
#include "skin/forms/sDialogs.h"
#include "skin/forms/sSkinProvider.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"
#include "RectCompare.h"

namespace {

using namespace kw;
using enum TMsgDlgBtn;

// Builds a Windows path under drive Z: from the compile-time source directory by turning every
// forward slash into a backslash. For example, "src/app/res" under a source directory "/k" becomes
// "Z:\k\src\app\res".
std::string SourcePath(const std::string& relative) {
  std::string path = "Z:" + std::string(KW_SOURCE_DIR) + "/" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Dialog units and text of the dialog's font, measured as a person checking the layout would.
struct Units {
  // Selects the form's font into a memory DC and derives the average character width from all 52
  // letters with integer division, and the line height from their extent. Later code uses these as
  // dialog units: a horizontal unit is x/4 and a vertical unit is y/8.
  explicit Units(TCustomForm* form) : dc(CreateCompatibleDC(nullptr)) {
    old = SelectObject(dc, form->Font()->Handle());
    SIZE s{};
    GetTextExtentPointA(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &s);
    x = s.cx / 52;
    y = s.cy;
  }
  // Puts the original object back before deleting the DC, so the form's font handle is not left
  // selected into it.
  ~Units() {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  // The text is laid out with its terminating character, which gives a little room after it.
  RECT Text(const std::string& text) {
    // The width is capped at half the screen. DT_CALCRECT only measures, so right and bottom
    // return the wrapped size without drawing anything.
    RECT r{0, 0, Screen->Width() / 2, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()) + 1, &r, DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK);
    return r;
  }
  HDC dc;
  HGDIOBJ old;
  int x = 0, y = 0;
};

RECT Bounds(TControl* control) { return control->BoundsRect(); }

TsBitBtn* ButtonOf(TCustomForm* form, const char* name) { return dynamic_cast<TsBitBtn*>(form->FindComponent(name)); }

class MessageDialog : public ::testing::Test {
 protected:
  // Each test starts from an application that is not terminated and a loaded skin. The assertion
  // fails the test with the manager's load error if the skin did not become active.
  void SetUp() override {
    Application->ResetTerminated();
    manager->SetSkinDirectory(SourcePath("src/app/res"));
    manager->SetSkinName("skin");
    ASSERT_TRUE(manager->SkinData()->Active) << manager->LastLoadError();
  }
  TOwned<TsSkinManager> manager = CreateOwned<TsSkinManager>(nullptr);
};

TEST_F(MessageDialog, AShortMessageWithOneButton) {
  TOwned<TsMessageForm> form = BuildMessageForm("", "Recovery completed!", TMsgDlgType::mtInformation, {mbOK});
  Units u(form.get());
  // With x = 8 and y = 16: margin = 32, top = 24, spacing = 20, button 100×28.
  const int margin = MulDiv(16, u.x, 4), top = MulDiv(12, u.y, 8), spacing = MulDiv(10, u.y, 8);
  const int buttonW = MulDiv(50, u.x, 4), buttonH = MulDiv(14, u.y, 8);
  const RECT text = u.Text("Recovery completed!");
  // The icon is 32×32, with a 10-unit gap before the text. With a text width of 110, iconTextW =
  // 110 + 20 + 32 = 162, and the height is the taller of text and icon.
  const int iconTextW = text.right + MulDiv(10, u.x, 4) + 32, iconTextH = std::max<int>(text.bottom, 32);

  EXPECT_EQ(form->Caption(), "Information");
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  EXPECT_EQ(form->Provider()->SkinData()->SkinSection(), "DIALOG");
  // The width is the wider of icon-plus-text and the button, with a margin on each side. The
  // height stacks the content, the spacing and the button, with top padding above and below: 162 +
  // 64 = 226 wide in the example.
  EXPECT_EQ(form->ClientWidth(), std::max(iconTextW, buttonW) + 2 * margin);
  EXPECT_EQ(form->ClientHeight(), iconTextH + buttonH + spacing + 2 * top);
  auto* image = dynamic_cast<TImage*>(form->FindComponent("Image"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Bounds(image), (RECT{margin, top, margin + 32, top + 32}));
  auto* label = dynamic_cast<TsLabel*>(form->FindComponent("Message"));
  ASSERT_NE(label, nullptr);
  // The label starts right after the icon and its gap, that is at margin + 32 + gap, and is
  // exactly the measured text size.
  EXPECT_EQ(Bounds(label), (RECT{iconTextW - text.right + margin, top, iconTextW - text.right + margin + text.right,
                                 top + text.bottom}));
  TsBitBtn* ok = ButtonOf(form.get(), "OK");
  ASSERT_NE(ok, nullptr);
  // The single button is centred horizontally and sits one spacing below the taller of the icon
  // and the text.
  const int x = (form->ClientWidth() - buttonW) / 2;
  EXPECT_EQ(Bounds(ok), (RECT{x, iconTextH + top + spacing, x + buttonW, iconTextH + top + spacing + buttonH}));
  EXPECT_TRUE(ok->Default());
  EXPECT_TRUE(ok->Cancel()) << "without Cancel or No, OK answers Escape";
  EXPECT_EQ(ok->ModalResult(), mrOk);
  // Centred on the screen.
  EXPECT_EQ(form->Left(), Screen->Width() / 2 - form->Width() / 2);
  EXPECT_EQ(form->Top(), Screen->Height() / 2 - form->Height() / 2);
  form->Show();
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-message-dialog-short");
  // Around the icon and the text the dialog's own background shows, as its picture holds it.
  TsSkinProvider* provider = form->Provider();
  HDC dc = GetDC(form->Handle());
  for (POINT p : {POINT{image->Left(), image->Top()}, POINT{label->Left() + label->Width() - 2, label->Top() + 1},
                  POINT{label->Left() + 1, label->Top() + label->Height() - 1}})
    EXPECT_EQ(static_cast<TColor>(GetPixel(dc, p.x, p.y)),
              GetPixel(provider->FrameCache()->Canvas()->Handle(), p.x + provider->ClientOffsetX(),
                       p.y + provider->ClientOffsetY()))
        << p.x << "," << p.y;
  // Releases the window DC taken by GetDC above.
  ReleaseDC(form->Handle(), dc);
}

TEST_F(MessageDialog, ALongMessageWrapsAtHalfTheScreen) {
  std::string msg;
  // Sixty copies of the sentence are far wider than half the screen, so the label must wrap.
  for (int i = 0; i < 60; ++i) msg += "The destination is on the drive the files were deleted from. ";
  TOwned<TsMessageForm> form = BuildMessageForm("Destination", msg, TMsgDlgType::mtWarning, {mbYes, mbNo});
  auto* label = dynamic_cast<TsLabel*>(form->FindComponent("Message"));
  ASSERT_NE(label, nullptr);
  Units u(form.get());
  EXPECT_LE(label->Width(), Screen->Width() / 2);
  // The label may not exceed half the screen, but wrapped lines should come within 80 pixels of
  // it.
  EXPECT_GT(label->Width(), Screen->Width() / 2 - 80) << "the lines fill the half screen";
  EXPECT_GT(label->Height(), 4 * u.y) << "several lines";
  EXPECT_EQ(form->Caption(), "Destination");
  EXPECT_TRUE(ButtonOf(form.get(), "Yes")->Default());
  EXPECT_TRUE(ButtonOf(form.get(), "No")->Cancel());
  // The buttons stand side by side, centred, under the text.
  const RECT yes = Bounds(ButtonOf(form.get(), "Yes")), no = Bounds(ButtonOf(form.get(), "No"));
  // The gap between the buttons is 4 horizontal dialog units, which is one average character
  // width. The next check shows equal space on both sides, so the pair is centred.
  EXPECT_EQ(no.left - yes.right, MulDiv(4, u.x, 4));
  EXPECT_EQ(yes.left, form->ClientWidth() - no.right);
  EXPECT_GE(yes.top, label->Top() + label->Height());
}

// However long its message, the dialog keeps its caption, text and button inside the work area:
// a path without spaces is broken, and the lines there is no room for are counted.
TEST_F(MessageDialog, AMessageTallerAndWiderThanTheScreenStaysInTheWorkArea) {
  std::string msg = "The skin could not be read:";
  // Two hundred lines, each holding a 300-character path part with no spaces, so neither word
  // wrapping nor the screen height can fit them. The label must break the text and end with a
  // count of the lines left out.
  for (int i = 0; i < 200; ++i) msg += "\r\nC:\\Skins\\" + std::string(300, 'x') + "\\Options.dat";
  TOwned<TsMessageForm> form = BuildMessageForm("", msg, TMsgDlgType::mtError, {mbOK});
  form->Show();
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-message-dialog-too-long");
  RECT window{}, ok{};
  GetWindowRect(form->Handle(), &window);
  EXPECT_TRUE(kwtest::InWorkArea(window)) << window.left << "," << window.top << " " << window.right << ","
                                          << window.bottom;
  GetWindowRect(ButtonOf(form.get(), "OK")->Handle(), &ok);
  EXPECT_TRUE(kwtest::InWorkArea(ok)) << "the OK button";
  EXPECT_LE(ok.bottom, window.bottom);
  auto* label = dynamic_cast<TsLabel*>(form->FindComponent("Message"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->Caption().starts_with("The skin could not be read:\r\nC:\\Skins\\")) << label->Caption();
  EXPECT_TRUE(label->Caption().ends_with(" more line(s)")) << label->Caption();
}

TEST_F(MessageDialog, WithoutButtonsTheTextAloneGivesTheWidth) {
  // A custom message with an empty caption takes the application's title instead.
  Application->SetTitle("Kestrowin 2.5");
  TOwned<TsMessageForm> form = BuildMessageForm("", "Scanning...", TMsgDlgType::mtCustom, {});
  Units u(form.get());
  EXPECT_EQ(form->FindComponent("Image"), nullptr) << "a custom box has no icon";
  EXPECT_EQ(form->Caption(), "Kestrowin 2.5");
  // Without icon or buttons, the width is only the text plus the two horizontal margins.
  EXPECT_EQ(form->ClientWidth(), u.Text("Scanning...").right + 2 * MulDiv(16, u.x, 4));
  for (int i = 0; i < form->ComponentCount(); ++i) EXPECT_EQ(dynamic_cast<TsBitBtn*>(form->Components(i)), nullptr);
}

// Clicks a button of the dialog that is up, from a timer of the modal loop.
const char* g_answer = nullptr;
// These globals are shared with the timer callbacks, which run inside the modal loop while the
// test is blocked in the dialog call.
bool g_screenshot = false;
std::string g_seen;
// Fires every 150 ms until a visible message form exists. It then kills its own timer so it
// answers only once, and lists, in enum order, the names of the first 11 button kinds the form
// owns, separated by spaces. The click is posted rather than sent, so it is handled after the
// callback returns, by the dialog's own loop.
void CALLBACK Answer(HWND, UINT, UINT_PTR id, DWORD) {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* dialog = dynamic_cast<TsMessageForm*>(Screen->Forms(i)); dialog && IsWindowVisible(dialog->Handle())) {
      KillTimer(nullptr, id);
      g_seen.clear();
      for (int k = 0; k < 11; ++k)
        if (dialog->FindComponent(MessageButtonName(static_cast<TMsgDlgBtn>(k))))
          g_seen += std::string(g_seen.empty() ? "" : " ") + MessageButtonName(static_cast<TMsgDlgBtn>(k));
      if (g_screenshot) kwtest::SaveScreenshot(dialog->Handle(), "skin-message-dialog");
      PostMessageA(ButtonOf(dialog, g_answer)->Handle(), BM_CLICK, 0, 0);
      return;
    }
}

TEST_F(MessageDialog, EachButtonSetIsAnsweredByTheButtonClicked) {
  const struct {
    TMsgDlgButtons buttons;
    const char* seen;
    const char* click;
    TModalResult result;
  } cases[] = {
      {{mbOK}, "OK", "OK", mrOk},
      {{mbOK, mbCancel}, "OK Cancel", "Cancel", mrCancel},
      {{mbYes, mbNo}, "Yes No", "No", mrNo},
      {{mbYes, mbNo, mbCancel}, "Yes No Cancel", "Yes", mrYes},
      {{mbAbort, mbRetry, mbIgnore}, "Abort Retry Ignore", "Ignore", mrIgnore},
      {{mbYes, mbNo, mbAll, mbNoToAll, mbYesToAll}, "Yes No All NoToAll YesToAll", "YesToAll", mrYesToAll},
      {{mbOK, mbHelp}, "OK Help", "OK", mrOk},
  };
  for (const auto& c : cases) {
    g_answer = c.click;
    // Only the Yes/No/Cancel case saves a screenshot.
    g_screenshot = c.buttons == TMsgDlgButtons{mbYes, mbNo, mbCancel};
    // The timer is set before the blocking call; with a null window, its callback is dispatched by
    // the dialog's message loop.
    SetTimer(nullptr, 0, 150, Answer);
    const TModalResult result = ShowSkinnedMessage("Overwrite \"report.doc\"?", TMsgDlgType::mtConfirmation, c.buttons, 0);
    EXPECT_EQ(result, c.result) << c.click;
    EXPECT_EQ(g_seen, c.seen);
  }
}

// Posts WM_COMMAND with IDRETRY and no control handle. The dialog must map the bare command id to
// its Retry button.
void CALLBACK AnswerRetryByCommand(HWND, UINT, UINT_PTR id, DWORD) {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* dialog = dynamic_cast<TsMessageForm*>(Screen->Forms(i)); dialog && IsWindowVisible(dialog->Handle())) {
      KillTimer(nullptr, id);
      PostMessageA(dialog->Handle(), WM_COMMAND, IDRETRY, 0);
    }
}

TEST_F(MessageDialog, ACommandWithoutAControlAnswersAsItsButton) {
  // As a system box takes IDOK: a program that answers boxes by command id answers these too.
  SetTimer(nullptr, 0, 150, AnswerRetryByCommand);
  // The positioned variant, placed at 40,30 with an empty help file, must still return mrRetry for
  // the command.
  EXPECT_EQ(ShowSkinnedMessagePos("Read error", "The drive could not be read.", TMsgDlgType::mtError,
                                  {mbAbort, mbRetry, mbIgnore}, 0, 40, 30, ""),
            mrRetry);
}

// What the skin library's error box showed: its caption, buttons and text.
std::string g_caption, g_text;
bool g_icon = false;
// Records the caption, button names, message text and whether an image exists, then clicks OK.
void CALLBACK LookAndAnswerOK(HWND, UINT, UINT_PTR id, DWORD) {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* dialog = dynamic_cast<TsMessageForm*>(Screen->Forms(i)); dialog && IsWindowVisible(dialog->Handle())) {
      KillTimer(nullptr, id);
      g_caption = dialog->Caption();
      g_seen.clear();
      for (int k = 0; k < 11; ++k)
        if (dialog->FindComponent(MessageButtonName(static_cast<TMsgDlgBtn>(k))))
          g_seen += std::string(g_seen.empty() ? "" : " ") + MessageButtonName(static_cast<TMsgDlgBtn>(k));
      if (auto* label = dynamic_cast<TsLabel*>(dialog->FindComponent("Message"))) g_text = label->Caption();
      g_icon = dialog->FindComponent("Image") != nullptr;
      kwtest::SaveScreenshot(dialog->Handle(), "skin-error-box");
      PostMessageA(ButtonOf(dialog, "OK")->Handle(), BM_CLICK, 0, 0);
      return;
    }
}

TEST_F(MessageDialog, TheSkinnedErrorBoxIsTheErrorDialogWithAnOKButton) {
  // Cleared first, so values left over from an earlier test cannot satisfy the checks.
  g_caption.clear();
  g_text.clear();
  g_icon = false;
  SetTimer(nullptr, 0, 150, LookAndAnswerOK);
  ShowSkinnedError("The picture could not be drawn.");
  EXPECT_EQ(g_caption, "Error");
  EXPECT_EQ(g_seen, "OK");
  EXPECT_EQ(g_text, "The picture could not be drawn.");
  EXPECT_TRUE(g_icon) << "with the error icon";
}

TEST_F(MessageDialog, TheHelpButtonAsksTheApplicationForTheDialogsHelpTopic) {
  TOwned<TsMessageForm> form = BuildMessageForm("", "Which drive?", TMsgDlgType::mtConfirmation, {mbOK, mbHelp});
  form->SetHelpContext(42);
  form->SetHelpFile("kestrowin.hlp");
  std::vector<std::pair<WORD, std::intptr_t>> asked;
  // Records each help request and sets callHelp to false, so no help system is started.
  Application->OnHelp = [&](WORD command, std::intptr_t data, bool& callHelp) {
    asked.emplace_back(command, data);
    callHelp = false;
    return true;
  };
  TsBitBtn* help = ButtonOf(form.get(), "Help");
  ASSERT_NE(help, nullptr);
  help->Click();
  // Cleared before the assertions, because a failing ASSERT returns early and would otherwise
  // leave the handler holding a reference to the local vector.
  Application->OnHelp = nullptr;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, HELP_CONTEXT);
  EXPECT_EQ(asked[0].second, 42);
  // A help click must not give the dialog a modal result, so the dialog would stay open.
  EXPECT_EQ(form->ModalResult(), mrNone) << "the dialog stays open";
}

TEST_F(MessageDialog, TheDialogReadsInTheApplicationsOrder) {
  // The mode is read when the form is built. Restoring the application's mode afterwards shows
  // that the form and its label keep right-to-left.
  Application->SetBiDiMode(bdRightToLeft);
  TOwned<TsMessageForm> form = BuildMessageForm("", "Recovery completed!", TMsgDlgType::mtInformation, {mbOK});
  Application->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(form->BiDiMode(), bdRightToLeft);
  auto* label = dynamic_cast<TsLabel*>(form->FindComponent("Message"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->BiDiMode(), bdRightToLeft);
}

}  // namespace
