/*
 * Support for the control tests: finds and answers modal dialogs from a second thread, and gives
 * each test a fresh form. DialogAnswer's constructor starts a thread that checks the top-level
 * windows every 50 ms, for up to 8 seconds, for a visible "#32770" window of this process. When it
 * finds one, it waits 200 ms, runs `prepare` on it, records it, and posts the WM_COMMAND. The
 * answerer must therefore be made before the call that opens the dialog and blocks; its destructor
 * waits for the thread. FormTest::SetUp clears the application's terminated flag and places the
 * form at (80, 80) with a 420 by 300 client area.
 */
#include "ControlsTestSupport.h"

#include "support/Screenshot.h"

namespace kwtest {

namespace {

struct Finder {
  HWND found = nullptr;
  static BOOL CALLBACK Each(HWND wnd, LPARAM param) {
    auto* self = reinterpret_cast<Finder*>(param);
    DWORD pid = 0;
    char cls[32] = {};
    GetWindowThreadProcessId(wnd, &pid);
    GetClassNameA(wnd, cls, sizeof cls);
    if (pid == GetCurrentProcessId() && IsWindowVisible(wnd) && lstrcmpA(cls, "#32770") == 0) {
      self->found = wnd;
      // Returning FALSE stops EnumWindows at the first match.
      return FALSE;
    }
    return TRUE;
  }
};

}  // namespace

DialogAnswer::DialogAnswer(WPARAM command, void (*prepare)(HWND)) : command_(command), prepare_(prepare) {
  thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

DialogAnswer::~DialogAnswer() {
  if (!thread_) return;
  // Waits at most 10 seconds, so a dialog that never closes cannot hang the test forever.
  WaitForSingleObject(thread_, 10000);
  CloseHandle(thread_);
}

DWORD WINAPI DialogAnswer::Run(void* param) {
  auto* self = static_cast<DialogAnswer*>(param);
  Finder finder;
  for (int waited = 0; waited < 8000 && !finder.found; waited += 50) {
    Sleep(50);
    EnumWindows(Finder::Each, reinterpret_cast<LPARAM>(&finder));
  }
  // When no dialog appears, nothing is posted and Seen() stays null.
  if (!finder.found) return 0;
  Sleep(200);  // the dialog finishes setting itself up
  if (self->prepare_) self->prepare_(finder.found);
  self->seen_ = finder.found;
  // Posting rather than sending keeps this thread from waiting on the dialog's own thread.
  PostMessageA(finder.found, WM_COMMAND, self->command_, 0);
  return 0;
}

void FormTest::SetUp() {
  kw::Application->ResetTerminated();
  form->SetBounds(80, 80, 0, 0);
  form->SetClientWidth(420);
  form->SetClientHeight(300);
  form->SetCaption("Controls under test");
}

}  // namespace kwtest
