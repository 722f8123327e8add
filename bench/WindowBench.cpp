// The window's own cost on top of the engine: the real main window, driven in-process as a user
// drives it, scans one drive and recovers every file it found:
//   window_bench DRIVE DIR        (under Wine, DRIVE a letter mapped to a volume, e.g. E:)
// Ticks the drive's row, clicks "Start Scan" and waits for the completion box; then ticks every
// entry ("All Files", "Select All"), clicks "Recover", types DIR and clicks "Start Recovery!",
// and waits for the box that ends the run. Message boxes are answered through the application's
// hook (the same-drive question with Yes). Prints: scan_s=... files=... recover_s=... bytes=...
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/Startup.h"
#include "app/skMainForm.h"
#include "engine/FilesMasterList.h"
#include "gui/Application.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

uint64_t BytesBelow(const fs::path& Dir) {
  uint64_t total = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(Dir, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_regular_file()) total += it->file_size();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]).size() != 2 || argv[1][1] != ':') {
    std::cerr << "usage: window_bench DRIVE DIR\n";
    return 2;
  }
  const std::string drive = argv[1], dest = argv[2];
  fs::create_directories(dest);

  kw::StartUnits();
  int result = 1;
  {
    auto form = kw::CreateOwned<kw::TfrmMainFormSk>(nullptr);
    form->Show();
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
      std::printf("scan_s=%.3f files=%d recover_s=%.3f bytes=%llu\n", scanSeconds, files, recoverSeconds,
                  static_cast<unsigned long long>(BytesBelow(dest)));
      result = 0;
    }
  }
  kw::StopUnits();
  return result;
}
