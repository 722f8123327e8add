// The skinned main window at 1280 x 1024 as a user waits on it: a full repaint of each step, a
// page of scrolling in a found-files list of 100 000 rows, and a hover moved across ten buttons
// (each button fading in and out). A Windows program: run it under Wine with a display. Prints
// one line per measure with the fastest and the mean of its runs; a frame at 60 Hz is 16.7 ms.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <vector>

#include "app/skMainForm.h"
#include "gui/Application.h"
#include "skin/controls/sBitBtn.h"
#include "Timing.h"

namespace {

using namespace kw;

constexpr int Runs = 20;

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void PumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  do {
    Pump();
    Sleep(2);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

void RepaintAll(HWND wnd) {
  RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

int main() {
  Application->Initialize();
  auto form = CreateOwned<TfrmMainFormSk>(nullptr);
  form->SetBounds(0, 0, 1280, 1024);
  form->Show();
  PumpFor(500);
  for (int step = 0; step < 3; ++step) {
    form->pcMainView->SetActivePageIndex(step);
    PumpFor(200);
    char what[64];
    std::snprintf(what, sizeof what, "full repaint of step %d", step + 1);
    bench::Report(what, bench::MeasureRuns(Runs, [&] { RepaintAll(form->Handle()); }));
  }

  form->pcMainView->SetActivePageIndex(1);
  TsListView* list = form->lvFiles;
  list->OnData = TLVOwnerDataEvent([](TObject*, TListItem* item) {
    item->SetCaption("File " + std::to_string(item->Index()) + ".dat");
    for (int i = 0; i < 5; ++i) item->SubItems()->Add(std::to_string(item->Index() * (i + 3)));
  });
  list->Items()->SetCount(100000);
  PumpFor(200);
  bench::Report("a page of scrolling in 100 000 rows", bench::MeasureRuns(Runs, [&] {
                  SendMessageA(list->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
                  UpdateWindow(list->Handle());
                }));

  form->pcMainView->SetActivePageIndex(2);
  PumpFor(200);
  std::vector<TControl*> buttons;
  for (int i = 0; i < form->ComponentCount() && buttons.size() < 10; ++i)
    if (auto* button = dynamic_cast<TsBitBtn*>(form->Components(i)); button && button->Showing())
      buttons.push_back(button);
  while (buttons.size() < 10 && !buttons.empty()) buttons.push_back(buttons[buttons.size() % 3]);
  bench::Report("a hover moved across ten buttons", bench::MeasureRuns(Runs, [&] {
                  for (TControl* button : buttons) {
                    button->Perform(CM_MOUSEENTER, 0, 0);
                    Pump();
                    button->Perform(CM_MOUSELEAVE, 0, 0);
                    Pump();
                  }
                }));
  PumpFor(500);
  return 0;
}
