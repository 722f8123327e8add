// The skinned main window maximised on a 1280 x 1024 screen as a user waits on it: a full repaint
// of each step, a page of scrolling in a found-files list of 100 000 rows (idle, and while a scan
// of drive J: runs when the session maps it), a hover moved across ten buttons (each button
// fading in and out), and the timer messages that still arrive in a quiet second after the
// fades. A Windows program: run it under Wine with a display (scripts/wine-session, with
// --drives-from for the scan). Prints one line per measure with the fastest and the mean of its
// runs, and the GUI thread's processor time; a frame at 60 Hz is 16.7 ms. "scroll" as the
// argument measures only the idle paging, many times over (for a profiler). "mask" as the
// argument measures instead how long name masks over 1 000 000 found files named like
// "$000123X.TXT" in 500 folders hold the window: the longest the GUI thread spent on one
// message, from "Set Filter" until the list shows the mask's rows, and the time until then.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "app/skMainForm.h"
#include "base/StringList.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "gui/Application.h"
#include "skin/controls/sBitBtn.h"
#include "support/TimerMessageCount.h"
#include "NumberedFiles.h"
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

// The processor time the calling thread used, in milliseconds.
double ThreadCpuMs() {
  FILETIME created, ended, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
  auto ms = [](FILETIME t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 10000.0; };
  return ms(kernel) + ms(user);
}

// Runs and reports a measure, with the GUI thread's processor time per run.
template <class F>
void Measure(const char* what, int runs, F&& work) {
  const double cpu = ThreadCpuMs();
  const std::vector<double> ms = bench::MeasureRuns(runs, work);
  char note[64];
  std::snprintf(note, sizeof note, "cpu %.2f ms", (ThreadCpuMs() - cpu) / runs);
  bench::Report(what, ms, note);
}

// A scan of drive J: kept running (started again whenever it ends) while the list is paged. Its
// finds reach the GUI thread through the engine's marshalled calls, served between the pages;
// the list keeps its own 100 000 rows.
class TScanLoad {
 public:
  TScanLoad() {
    roots_.Add("J:\\");
    mask_.Filter.Masks = "*.*";
    mask_.Filter.Attributes = 0xFFFFFFFF;
    mask_.Folders = &roots_;
    UndeleteMaster->SetOnFileFound([this](const std::string&, PFileInfo) { ++found_; });
    UndeleteMaster->SetOnScanProgress([](int32_t) {});
    UndeleteMaster->SetOnScanComplete([](int32_t) {});
  }
  ~TScanLoad() {
    UndeleteMaster->StopScan();
    while (UndeleteMaster->Scanning()) PumpFor(10);
  }
  static bool Possible() { return UndeleteMaster && GetDriveTypeA("J:\\") != DRIVE_NO_ROOT_DIR; }
  // Keeps the scan going; false when it cannot start.
  bool Running() { return UndeleteMaster->Scanning() || UndeleteMaster->StartScan(mask_, OP_SCAN) == 0; }
  int Found() const { return found_; }

 private:
  TStringList roots_;
  TScanMask mask_{};
  std::atomic<int> found_{0};
};

// Sets each mask with "Set Filter" (the next one as soon as the window takes input again) and
// pumps until the list shows the last one's rows: the longest message and the whole time.
void MaskHold(TfrmMainFormSk* form, const char* what, const std::vector<std::string>& masks) {
  using clock = std::chrono::steady_clock;
  double longest = 0;
  int messages = 0;
  const auto start = clock::now();
  auto timed = [&](auto&& work) {
    const auto at = clock::now();
    work();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(clock::now() - at).count());
    ++messages;
  };
  for (const std::string& mask : masks) {
    form->edNameFilter->SetText(mask);
    timed([&] { SendMessageA(form->btnSetFilter->Handle(), BM_CLICK, 0, 0); });
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      timed([&] {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      });
    }
  }
  for (MSG msg; form->ViewFilterRun().Running();) {
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      continue;
    }
    timed([&] {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    });
  }
  timed([&] { UpdateWindow(form->lvFiles->Handle()); });
  const double total = std::chrono::duration<double, std::milli>(clock::now() - start).count();
  std::printf("%-44s longest message %8.1f ms  until shown %8.1f ms  %d rows\n", what, longest, total,
              form->lvFiles->Items()->Count());
}

int MeasureMasks(TfrmMainFormSk* form) {
  form->pcMainView->SetActivePageIndex(1);
  bench::AddNumberedFiles(1000000, 500);
  form->acListView->Execute();
  while (form->ViewFilterRun().Running()) Pump();
  PumpFor(300);
  const std::string tens = "*0*0*0*0*0*0*0*0*0*0*";
  const std::string pairs = "*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*0*";
  MaskHold(form, "mask *0* (10 pairs)", {tens});
  MaskHold(form, "mask *.txt", {"*.txt"});
  MaskHold(form, "mask *0* (14 pairs)", {pairs});
  MaskHold(form, "three masks set in a row", {tens, pairs, "*1*1*1*1*1*1*1*1*1*1*"});
  // The pass whole inside the click, as the window ran it before it filtered in slices.
  form->ViewFilterRun().SetSliceLimits(INT32_MAX, INT32_MAX);
  MaskHold(form, "  mask *0* (10 pairs) in one piece", {tens});
  MaskHold(form, "  three masks in a row in one piece", {tens, pairs, "*1*1*1*1*1*1*1*1*1*1*"});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool scrollOnly = argc > 1 && std::string(argv[1]) == "scroll";
  const bool masksOnly = argc > 1 && std::string(argv[1]) == "mask";
  Application->Initialize();
  auto form = CreateOwned<TfrmMainFormSk>(nullptr);
  form->Show();
  form->SetWindowState(wsMaximized);
  PumpFor(500);
  if (masksOnly) return MeasureMasks(form.get());
  for (int step = 0; step < (scrollOnly ? 0 : 3); ++step) {
    form->pcMainView->SetActivePageIndex(step);
    PumpFor(200);
    char what[64];
    std::snprintf(what, sizeof what, "full repaint of step %d", step + 1);
    Measure(what, Runs, [&] { RepaintAll(form->Handle()); });
  }

  form->pcMainView->SetActivePageIndex(1);
  TsListView* list = form->lvFiles;
  // Rows as the window shows them: a file-type icon, a tick, six columns.
  TBitmap icon;
  icon.SetSize(16, 16);
  icon.Canvas()->Brush()->SetColor(clTeal);
  icon.Canvas()->FillRect({2, 1, 14, 15});
  const int iconIndex = form->ilFileIcons->Count();
  form->ilFileIcons->Add(&icon, nullptr);
  list->OnData = TLVOwnerDataEvent([iconIndex](TObject*, TListItem* item) {
    item->SetCaption("File " + std::to_string(item->Index()) + ".dat");
    for (int i = 0; i < 5; ++i) item->SubItems()->Add(std::to_string(item->Index() * (i + 3)));
    item->SetImageIndex(iconIndex);
  });
  list->Items()->SetCount(100000);
  PumpFor(200);
  // A page down, timed; between pages the message loop runs (untimed), as a user's clicks
  // leave it room, and serves the scan's finds when one runs.
  auto pages = [&](int runs, const char* what, const char* extra, auto&& between) {
    std::vector<double> ms;
    const double cpu = ThreadCpuMs();
    for (int i = 0; i < runs; ++i) {
      ms.push_back(bench::MeasureRuns(1, [&] {
        SendMessageA(list->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(list->Handle());
      })[0]);
      PumpFor(10);
      between();
    }
    char note[96];
    std::snprintf(note, sizeof note, "cpu %.2f ms%s", (ThreadCpuMs() - cpu) / runs, extra);
    bench::Report(what, ms, note);
  };
  pages(scrollOnly ? 300 : 2 * Runs, "a page of scrolling in 100 000 rows", "", [] {});
  if (scrollOnly) return 0;

  if (TScanLoad::Possible()) {
    TScanLoad scan;
    SendMessageA(list->Handle(), WM_VSCROLL, SB_TOP, 0);
    PumpFor(100);
    bool running = scan.Running();
    pages(2 * Runs, "  the same during a scan of J:", " (and the finds served)", [&] { running = running && scan.Running(); });
    std::printf("%-44s %d%s\n", "  finds served meanwhile", scan.Found(), running ? "" : " (the scan stopped running)");
  }

  form->pcMainView->SetActivePageIndex(2);
  PumpFor(200);
  std::vector<TControl*> buttons;
  for (int i = 0; i < form->ComponentCount() && buttons.size() < 10; ++i)
    if (auto* button = dynamic_cast<TsBitBtn*>(form->Components(i)); button && button->Showing())
      buttons.push_back(button);
  while (buttons.size() < 10 && !buttons.empty()) buttons.push_back(buttons[buttons.size() % 3]);
  Measure("a hover moved across ten buttons", Runs, [&] {
    for (TControl* button : buttons) {
      button->Perform(CM_MOUSEENTER, 0, 0);
      Pump();
      button->Perform(CM_MOUSELEAVE, 0, 0);
      Pump();
    }
  });
  PumpFor(1000);  // the fades play out
  {
    kwtest::TTimerMessageCount timers;
    PumpFor(1000);
    std::printf("%-44s %d\n", "timer messages in a quiet second after", timers.Count());
  }
  return 0;
}
