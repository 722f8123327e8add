#include "app/skMainForm.h"

#include <windows.h>

#include "app/DiskUtils.h"
#include "app/IconList.h"
#include "app/Startup.h"
#include "base/TextUtils.h"
#include "base/Thread.h"
#include "engine/FilesMasterList.h"
#include "gui/Application.h"

namespace kw {

TfrmMainFormSk* frmMainFormSk = nullptr;

namespace {

constexpr const char* kNotSupported = " - Not Supported!";
constexpr TColor kSupportedRowColor = clBlack;
constexpr TColor kUnsupportedRowColor = 0xC0C0C0;  // silver

}  // namespace

std::string DiskFileSystemText(const std::string& fileSystemName) {
  if (SameText(fileSystemName, "FAT") || SameText(fileSystemName, "FAT32")) return fileSystemName;
  return fileSystemName + kNotSupported;
}

bool IsNotSupportedRow(const std::string& fileSystemText) {
  return LowerCase(fileSystemText).find(LowerCase(kNotSupported)) != std::string::npos;
}

TfrmMainFormSk::TfrmMainFormSk(TComponent* owner) : TForm(owner) {
  // Loading first: the window is made after the components (a hook made with them sees its
  // first messages). The client size is the design's: the frame around it is the system's.
  BeginLoading();
  SetClientWidth(635);
  SetClientHeight(514);
  CreateComponents();
  EndLoading();
  AnchorControls();
}

TfrmMainFormSk::~TfrmMainFormSk() = default;

// ---------------------------------------------------------------------------------------------
// Creation, destruction, steps

void TfrmMainFormSk::FormCreate(TObject*) {
  SetCaption(kProgramTitle);
  Application->OnException = TExceptionEvent(this, &TfrmMainFormSk::AppException);
  Icons = std::make_unique<TFileIcons>(ilFileIcons);
  EngineMustInit = true;
  pcMainView->SetActivePageIndex(0);
  banner_ = std::make_shared<TBannerSlot>([this](TGraphic& picture) { Image1->Picture()->Assign(picture); });

  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(drives & (1u << i))) continue;
    const char letter = static_cast<char>('a' + i);
    AddDiskRow(std::string(1, letter) + ": (" + GetVolumeLabel(letter) + ")", letter, std::string(1, letter) + ":\\");
  }
  SetErrorMode(oldMode);
}

void TfrmMainFormSk::FormDestroy(TObject*) {
  if (banner_) banner_->Close();  // a loader still running drops its picture
  ReleaseEngine();
  Icons.reset();
  if (Application->OnException == TExceptionEvent(this, &TfrmMainFormSk::AppException))
    Application->OnException = nullptr;
}

void TfrmMainFormSk::FormClose(TObject*, TCloseAction& action) {
  if (question_open_) {
    // The close came through the modal loop of a question the recovery thread waits on: the
    // engine cannot end before the question does.
    action = caNone;
    close_after_run_ = true;
    CancelOpenQuestion();
    return;
  }
  ReleaseEngine();
}

void TfrmMainFormSk::sTabSheet1Show(TObject*) {
  StepsAheadTimer->SetEnabled(true);
  if (!EngineMustInit) return;
  InitEngine();
  EngineMustInit = false;
}

void TfrmMainFormSk::StepsAheadTimerTimer(TObject*) {
  StepsAheadTimer->SetEnabled(false);
  // A timer's message comes once step 1 is painted and nothing else waits: making step 2's
  // windows here keeps that work out of the Start Scan click, which then only shows them.
  if (Step == 0 && Showing()) sTabSheet2->MakeWindowsAhead();
}

void TfrmMainFormSk::sTabSheet2Resize(TObject*) {
  tvDirs->SetWidth(Width() / 5);
  FitFilterRow();
}

// The steps move by their buttons alone: a tab click is refused before the tab strip shows
// another step chosen.
void TfrmMainFormSk::pcMainViewChanging(TObject*, bool& allowChange) { allowChange = false; }

void TfrmMainFormSk::pcMainViewChange(TObject*) { pcMainView->SetActivePageIndex(Step); }

void TfrmMainFormSk::ShowStep(int step, TWindowState state) {
  Step = step;
  pcMainView->SetActivePageIndex(step);
  SetWindowState(state);
}

void TfrmMainFormSk::btnRecoverClick(TObject*) { ShowStep(2, wsNormal); }

void TfrmMainFormSk::btnGotoStep2Click(TObject*) { ShowStep(1, wsMaximized); }

void TfrmMainFormSk::btnGotoStep1Click(TObject*) {
  ReleaseEngine();
  ShowStep(0, wsNormal);
}

void TfrmMainFormSk::btnGotoStep1_1Click(TObject*) {
  ReleaseEngine();
  ShowStep(0, wsNormal);
}

void TfrmMainFormSk::AppException(TObject*, const Exception&) {}

// ---------------------------------------------------------------------------------------------
// The engine

void TfrmMainFormSk::InitEngine() {
  CreateEngine();
  LogJournal->AddListener([this](TMessageType level, const std::string& line) { JournalLog(level, line); });
  LogJournal->Log(mtInformation, "Application started");
  MasterList->ListFilter().SetColumns(
      {dffFileName, dffCondition, dffFileType, dffFilePath, dffFileSize, dffLastWriteTime});
  UndeleteMaster->OnFilterApplied = [this] { EngineFilterApplied(); };
  UndeleteMaster->OnRecoveryQuery = [this](TRecoveryQuery stage, std::string& name) {
    EngineRecoveryQuery(stage, name);
  };
  UndeleteMaster->OnRecoveryDone = [this] { EngineRecoveryDone(); };
  UndeleteMaster->OnFileDone = [this](TFileOutcome outcome) { EngineFileDone(outcome); };
  UndeleteMaster->OnFileProgress = [this](int32_t percent) { EngineFileProgress(percent); };
  UndeleteMaster->OnOverallProgress = [this](int32_t percent) { EngineOverallProgress(percent); };
  UndeleteMaster->RefreshDisks();
}

void TfrmMainFormSk::ReleaseEngine() {
  EngineMustInit = true;
  ClearScanView();
  if (!UndeleteMaster) return;
  EndRecoveryBeforeRelease();
  // What was running is abandoned: its end is not announced.
  UndeleteMaster->SetOnScanComplete(nullptr);
  UndeleteMaster->OnRecoveryDone = nullptr;
  UndeleteMaster->StopScan();
  if (UndeleteMaster->Recovering()) UndeleteMaster->StopRecovery();
  WaitForEngine([] { return UndeleteMaster->Scanning() || UndeleteMaster->Recovering(); });
  FreeEngine();
}

void TfrmMainFormSk::WaitForEngine(const std::function<bool()>& busy) {
  // The scanners and the recovery call into this thread (and wait for it) until they end.
  const DWORD start = GetTickCount();
  while (busy()) {
    if (GetTickCount() - start > EngineStopWaitMs) {
      LogJournal->Log(mtWarning, "The engine's threads did not end in time; waiting for them while freeing it");
      return;
    }
    CheckSynchronize(10);
  }
}

// ---------------------------------------------------------------------------------------------
// The disk list

TListItem* TfrmMainFormSk::AddDiskRow(const std::string& caption, char drive, const std::string& iconPath) {
  TListItem* row = lvDisks->Items()->Add();
  row->SetCaption(caption);
  row->SubItems()->Add(DiskFileSystemText(GetFileSystemName(drive)));
  row->SubItems()->Add(SizeToText(GetDiskFree(drive)));
  row->SubItems()->Add(SizeToText(GetDiskTotal(drive)));
  const auto icon = GetPathIcon(iconPath);
  row->SetImageIndex(ilDiskIcons->AddIcon(icon.get()));
  return row;
}

void TfrmMainFormSk::btnAddFolderClick(TObject*) {
  const std::string path = PickFolder("Select Folder:");
  if (path.empty()) return;
  // Ticked once its file system is known, so an unsupported one unticks itself at once.
  AddDiskRow(path, path[0], path)->SetChecked(true);
}

std::string TfrmMainFormSk::PickFolder(const std::string& title) {
  return FolderPickerHook ? FolderPickerHook(Handle(), title) : BrowseForFolder(Handle(), title);
}

void TfrmMainFormSk::lvDisksChange(TObject*, TListItem* item, TItemChange change) {
  if (change != ctState || !item->Checked() || item->SubItems()->Count() < 1) return;
  if (IsNotSupportedRow(item->SubItems()->Strings(0))) item->SetChecked(false);
}

void TfrmMainFormSk::lvDisksAdvancedCustomDrawItem(TCustomListView* sender, TListItem* item, TCustomDrawState,
                                                   TCustomDrawStage, bool&) {
  const bool unsupported = item->SubItems()->Count() > 0 && IsNotSupportedRow(item->SubItems()->Strings(0));
  sender->Canvas()->Font()->SetColor(unsupported ? kUnsupportedRowColor : kSupportedRowColor);
}

void TfrmMainFormSk::lvDisksAdvancedCustomDrawSubItem(TCustomListView* sender, TListItem* item, int,
                                                      TCustomDrawState state, TCustomDrawStage stage,
                                                      bool& defaultDraw) {
  lvDisksAdvancedCustomDrawItem(sender, item, state, stage, defaultDraw);
}

// ---------------------------------------------------------------------------------------------
// Step 2: the scan, the found-files list, the folder tree and the filter are in skMainFormScan.cpp

// ---------------------------------------------------------------------------------------------
// Step 3: the recovery is in skMainFormRecovery.cpp

// ---------------------------------------------------------------------------------------------
// The banner

// A tick while a loader still runs starts nothing.
void TfrmMainFormSk::Timer1Timer(TObject*) {
  if (banner_) StartBannerLoader(banner_, BannerSource);
}

void TfrmMainFormSk::Image1Click(TObject*) { OpenBannerHomePage(Handle(), BannerSource.ServerRoot); }

}  // namespace kw
