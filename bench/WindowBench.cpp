// The window's own cost on top of the engine, both in the Windows build:
//   window_bench [--engine] DRIVE DIR   (under Wine, DRIVE a letter mapped to a volume, e.g. E:)
// The real main window, driven in-process as a user drives it, scans the drive and recovers
// every file it found into DIR: it ticks the drive's row, clicks "Start Scan" and waits for the
// completion box; then ticks every entry ("All Files", "Select All"), clicks "Recover", types
// DIR and clicks "Start Recovery!", and waits for the box that ends the run. Message boxes are
// answered through the application's hook (the same-drive question with Yes). With --engine,
// the engine alone does the same: one scan, then every found file recovered with the folders
// kept, named as the window names them. Prints: scan_s=... [click_s=...] files=... recover_s=...
// bytes=..., click_s for the window alone.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/skMainForm.h"
#include "Files.h"
#include "base/FileUtils.h"
#include "base/StringList.h"
#include "base/Thread.h"
#include "engine/FilesMasterList.h"
#include "engine/RecoveryTargets.h"
#include "engine/UndeleteErr.h"
#include "gui/Application.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The shortest time between a window appearing and a user's first click on it.
constexpr DWORD kUserPauseMs = 300;

double Seconds(Clock::time_point From) { return std::chrono::duration<double>(Clock::now() - From).count(); }

// The program's own message loop (as Application->Run runs it) until Done holds; a timer wakes
// it now and then to look.
template <class F>
bool RunUntil(F&& Done, DWORD Ms = 600000) {
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
  const DWORD start = GetTickCount();
  while (!Done() && GetTickCount() - start <= Ms) kw::Application->HandleMessage();
  KillTimer(nullptr, timer);
  return Done();
}

std::string Cell(kw::TCustomListView* List, int Row) {
  char text[256] = {};
  LVITEMA item{};
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(List->Handle(), LVM_GETITEMTEXTA, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// ClickSeconds (the window only, else negative): the part of the scan spent in the Start Scan
// click itself, where the window turns to its maximized second step while the engine scans.
void Report(double ScanSeconds, int32_t Files, double RecoverSeconds, const std::string& Dest,
            double ClickSeconds = -1) {
  std::printf("scan_s=%.3f ", ScanSeconds);
  if (ClickSeconds >= 0) std::printf("click_s=%.3f ", ClickSeconds);
  std::printf("files=%d recover_s=%.3f bytes=%llu\n", Files, RecoverSeconds,
              static_cast<unsigned long long>(kw::bench::BytesBelow(Dest)));
}

// The engine without the window: its own threads, this thread serving their calls.
int RunEngine(const std::string& Drive, const std::string& Dest) {
  const auto scanStart = Clock::now();
  kw::CreateEngine();
  std::atomic<bool> scanned{false};
  kw::UndeleteMaster->SetOnScanComplete([&](int32_t) { scanned = true; });
  kw::UndeleteMaster->RefreshDisks();
  kw::TStringList roots;
  roots.Add(Drive + "\\");
  kw::TScanMask mask;
  mask.Filter.Masks = "*.*";
  mask.Folders = &roots;
  if (kw::IsFatalError(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN))) {
    std::cerr << "window_bench: the scan did not start\n";
    return 1;
  }
  while (!scanned) kw::CheckSynchronize(10);
  const double scanSeconds = Seconds(scanStart);

  std::vector<kw::PFileInfo> files;
  {
    kw::TEngineGuard guard(kw::EngineLock());
    for (int32_t i = 0; i < kw::MasterList->Count(); ++i)
      if (!kw::MasterList->GetEntry(i)->IsFolder) files.push_back(kw::MasterList->GetEntry(i));
  }
  const std::string dir = kw::IncludeTrailingBackslash(Dest);
  kw::UndeleteMaster->OnRecoveryQuery = [&](kw::TRecoveryQuery Stage, std::string& Name) {
    if (Stage == kw::rqTargetName) {
      const kw::TTargetPlan plan = kw::PlanTarget(kw::SplitSourcePath(Name), dir, true);
      kw::MakeTargetFolders(plan);
      Name = plan.FileName;
    }
    if (Stage == kw::rqTargetExists) Name = kw::FirstFreeName(Name, kw::TargetNameTaken);
  };
  std::atomic<bool> recovered{false};
  kw::UndeleteMaster->OnRecoveryDone = [&] { recovered = true; };
  const auto recoverStart = Clock::now();
  kw::UndeleteMaster->RecoverFiles(files);
  while (!recovered) kw::CheckSynchronize(10);
  const double recoverSeconds = Seconds(recoverStart);
  kw::FreeEngine();
  Report(scanSeconds, static_cast<int32_t>(files.size()), recoverSeconds, Dest);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool engineAlone = argc == 4 && std::string(argv[1]) == "--engine";
  if (engineAlone) ++argv, --argc;
  if (argc != 3 || std::string(argv[1]).size() != 2 || argv[1][1] != ':') {
    std::cerr << "usage: window_bench [--engine] DRIVE DIR\n";
    return 2;
  }
  const std::string drive = argv[1], dest = argv[2];
  fs::create_directories(dest);

  kw::StartUnits();
  if (engineAlone) {
    const int result = RunEngine(drive, dest);
    kw::StopUnits();
    return result;
  }
  int result = 1;
  {
    auto form = kw::CreateOwned<kw::TfrmMainFormSk>(nullptr);
    form->Show();
    // The user clicks a window that has been drawn and has sat on the screen for a moment, as
    // no hand clicks sooner: the window's messages of that moment are handled first.
    const DWORD shown = GetTickCount();
    RunUntil([&] { return GetTickCount() - shown >= kUserPauseMs; });
    std::string lastBox;
    int boxes = 0;
    kw::Application->MessageBoxHook = [&](const std::string& Text, const std::string& Caption, UINT) {
      lastBox = Caption + ": " + Text;
      ++boxes;
      return Caption == "Warning" ? IDYES : IDOK;
    };
    kw::TsListView* disks = form->lvDisks;
    const std::string prefix = std::string(1, static_cast<char>(std::tolower(drive[0]))) + ":";
    for (int row = 0; row < disks->Items()->Count(); ++row)
      if (Cell(disks, row).starts_with(prefix)) ListView_SetCheckState(disks->Handle(), row, TRUE);

    const auto scanStart = Clock::now();
    SendMessageA(form->btnStartScan->Handle(), BM_CLICK, 0, 0);
    const double clickSeconds = Seconds(scanStart);
    const bool scanned = RunUntil([&] { return boxes > 0; });
    const double scanSeconds = Seconds(scanStart);
    const int32_t files = kw::MasterList ? kw::MasterList->FileCount() : 0;

    form->acFilesSelectAll->Execute();
    SendMessageA(form->btnRecover->Handle(), BM_CLICK, 0, 0);
    form->edDestFolder->SetText(dest);
    boxes = 0;
    const auto recoverStart = Clock::now();
    SendMessageA(form->btnStartRecovery->Handle(), BM_CLICK, 0, 0);
    const bool recovered = RunUntil([&] { return boxes > 0 && !form->btnStopRecovery->Enabled(); });
    const double recoverSeconds = Seconds(recoverStart);
    kw::Application->MessageBoxHook = nullptr;

    if (!scanned || !recovered) {
      std::cerr << "window_bench: the " << (scanned ? "recovery" : "scan") << " did not end\n";
    } else {
      std::fprintf(stderr, "window_bench: %s\n", lastBox.c_str());
      Report(scanSeconds, files, recoverSeconds, dest, clickSeconds);
      result = 0;
    }
  }
  kw::StopUnits();
  return result;
}
