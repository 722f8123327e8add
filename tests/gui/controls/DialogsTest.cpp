// The save dialog, the folder browser and a message box, each answered as a user would answer.
#include <shlobj.h>

#include <string>

#include "ControlsTestSupport.h"
#include "gui/Dialogs.h"

namespace {

using kwtest::DialogAnswer;
using kwtest::FormTest;

class Dialogs : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->Show();
    kwtest::Settle(50);
  }
};

TEST_F(Dialogs, SaveDialogGivesTheConfirmedFileName) {
  auto* save = kw::Create<kw::TSaveDialog>(form.get());
  save->SetInitialDir("C:\\");
  save->SetFileName("recovered_1.txt");
  save->SetFilter("Text files|*.txt|All files|*.*");
  // Static because the prepare callback is a plain function pointer, so the lambda cannot capture
  // and must write to a variable it can reach without capturing.
  static HWND owner = nullptr;
  {
    DialogAnswer ok(IDOK, [](HWND dialog) { owner = GetWindow(dialog, GW_OWNER); });
    EXPECT_TRUE(save->Execute(form->Handle()));
  }
  // The confirmed name is the initial directory joined with the file name.
  EXPECT_EQ(save->FileName(), "C:\\recovered_1.txt");
  EXPECT_EQ(owner, form->Handle()) << "the form owns the dialog";

  DialogAnswer cancel(IDCANCEL);
  EXPECT_FALSE(save->Execute(form->Handle()));
  EXPECT_EQ(save->FileName(), "C:\\recovered_1.txt") << "a cancelled dialog keeps the name";
}

TEST_F(Dialogs, BrowseForFolderGivesThePathOrNothing) {
  {
    DialogAnswer ok(IDOK, [](HWND dialog) {
      SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("C:\\windows"));
    });
    EXPECT_EQ(kw::BrowseForFolder(form->Handle(), "Select Destination Folder:"), "C:\\windows");
  }
  DialogAnswer cancel(IDCANCEL);
  EXPECT_EQ(kw::BrowseForFolder(form->Handle(), "Select Folder:"), "");
}

// Runs from the message box's own modal loop. It retries on each tick until a box titled
// "Confirmation" exists, then stops the timer and answers No.
void CALLBACK AnswerNo(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = FindWindowA("#32770", "Confirmation");
  if (!box) return;
  KillTimer(nullptr, id);
  PostMessageA(box, WM_COMMAND, IDNO, 0);
}

TEST_F(Dialogs, AMessageBoxIsAnsweredInsideItsOwnLoop) {
  // A thread timer with no window; the system picks the id that AnswerNo later kills.
  SetTimer(nullptr, 0, 100, AnswerNo);
  EXPECT_EQ(kw::Application->MessageBox("File a.txt already exists. Overwrite?", "Confirmation", MB_YESNOCANCEL),
            IDNO);
}

}  // namespace
