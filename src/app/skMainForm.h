// The program's main window: a three-step wizard on a page control.
//   Step 1 lists the drives (and added folders) to scan, step 2 scans and shows what was found,
//   step 3 recovers the ticked entries.
// The window owns the icon cache; it creates the engine when step 1 shows and frees it whenever
// the user goes back to step 1 (and when the window goes), after the engine's threads have ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/BannerLoader.h"
#include "app/RecoveryRun.h"
#include "app/ScanChannel.h"
#include "app/ViewFilterRun.h"
#include "engine/UndeleteCore.h"
#include "engine/UndeleteTypes.h"
#include "gui/ActnMan.h"
#include "gui/Dialogs.h"
#include "gui/Form.h"
#include "gui/Image.h"
#include "gui/ImgList.h"
#include "gui/Timer.h"
#include "skin/controls/acProgressBar.h"
#include "skin/controls/sBevel.h"
#include "skin/controls/sBitBtn.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sCheckBox.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sGroupBox.h"
#include "skin/controls/sLabel.h"
#include "skin/controls/sListView.h"
#include "skin/controls/sPageControl.h"
#include "skin/controls/sPanel.h"
#include "skin/controls/sRadioButton.h"
#include "skin/controls/sSplitter.h"
#include "skin/controls/sTreeView.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"

namespace kw {

class TFileIcons;

// The folder picker the window shows; tests answer in its place. Empty: the shell's browser.
using TFolderPickerHook = std::function<std::string(HWND Owner, const std::string& Title)>;

class TfrmMainFormSk : public TForm {
 public:
  explicit TfrmMainFormSk(TComponent* owner);
  ~TfrmMainFormSk() override;

  // The banner strip.
  TsPanel* sPanel3;
  TImage* Image1;
  // The wizard and its step 1.
  TsPageControl* pcMainView;
  TsTabSheet* sTabSheet1;
  TsPanel* sPanel1;
  TsLabel* sLabel3;
  TsListView* lvDisks;
  TsButton* btnAddFolder;
  TsBevel* sBevel1;
  TsBitBtn* btnStartScan;
  // Step 2.
  TsTabSheet* sTabSheet2;
  TsPanel* sPanel2;
  TActionMainMenuBar* ActionMainMenuBar2;
  TsBitBtn* btnAbortScan;
  TsBitBtn* btnRecover;
  TsEdit* edNameFilter;
  TsBitBtn* btnSetFilter;
  TsBitBtn* btnGotoStep1;
  TsTreeView* tvDirs;
  TsSplitter* sSplitter1;
  TsPanel* sPanel4;
  TActionMainMenuBar* ActionMainMenuBar1;
  TsListView* lvFiles;
  TsPanel* sPanel6;
  TsLabel* sLabel1;
  TsLabel* lblSelectedFiles;
  TsLabel* lblSelectedFiles1;
  TsProgressBar* pbScanProgress;
  TsLabel* lblScanPercent;
  // Step 3.
  TsTabSheet* sTabSheet3;
  TsPanel* sPanel5;
  TsEdit* edDestFolder;
  TsBitBtn* btnBrowse;
  TsCheckBox* cbxCreateFolders;
  TsLabel* sLabel4;
  TsRadioButton* rbRename;
  TsRadioButton* rbOverwrite;
  TsRadioButton* rbSkip;
  TsRadioButton* rbPrompt;
  TsBitBtn* btnGotoStep1_1;
  TsBitBtn* btnGotoStep2;
  TsBitBtn* btnStartRecovery;
  TsGroupBox* sGroupBox2;
  TsLabel* sLabel5;
  TsLabel* lblRecoversFile;
  TsLabel* sLabel6;
  TsProgressBar* pbFileProgress;
  TsLabel* sLabel9;
  TsProgressBar* pbEntireProgress;
  TsBitBtn* btnStopRecovery;
  // Components without a look of their own.
  TsSkinManager* sSkinManager1;
  TsSkinProvider* sSkinProvider1;
  TImageList* ilDiskIcons;
  TImageList* ilFileIcons;
  TImageList* Folders;
  TImageList* imgTreeStates;
  TImageList* ilDiskStates;
  TSaveDialog* SaveDialog;
  TActionManager* ActionManager1;
  TStandardColorMap* StandardColorMap1;
  TTimer* Timer1;
  // Makes step 2's windows while the user reads step 1 (see StepsAheadTimerTimer).
  TTimer* StepsAheadTimer;
  TAction* acSelectAll;
  TAction* acSelectNone;
  TAction* acInvertSel;
  TAction* acFilesSelectAll;
  TAction* acFilesSelectNone;
  TAction* acFilesInvertSel;
  TAction* acTreeView;
  TAction* acListView;

  // The window, its steps and the disk list.
  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void sTabSheet1Show(TObject* sender);
  void sTabSheet2Resize(TObject* sender);
  void pcMainViewChanging(TObject* sender, bool& allowChange);
  void pcMainViewChange(TObject* sender);
  void btnGotoStep1Click(TObject* sender);
  void btnGotoStep1_1Click(TObject* sender);
  void btnGotoStep2Click(TObject* sender);
  void btnRecoverClick(TObject* sender);
  void lvDisksAdvancedCustomDrawItem(TCustomListView* sender, TListItem* item, TCustomDrawState state,
                                     TCustomDrawStage stage, bool& defaultDraw);
  void lvDisksAdvancedCustomDrawSubItem(TCustomListView* sender, TListItem* item, int subItem,
                                        TCustomDrawState state, TCustomDrawStage stage, bool& defaultDraw);
  void lvDisksChange(TObject* sender, TListItem* item, TItemChange change);
  void btnAddFolderClick(TObject* sender);

  // Step 2: the scan, the found-files list, the folder tree and the filter.
  void btnStartScanClick(TObject* sender);
  void btnAbortScanClick(TObject* sender);
  void btnSetFilterClick(TObject* sender);
  void edNameFilterKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void tvDirsChange(TObject* sender, TTreeNode* node);
  void acTreeViewExecute(TObject* sender);
  void acListViewExecute(TObject* sender);
  void acSelectAllExecute(TObject* sender);
  void acSelectNoneExecute(TObject* sender);
  void acInvertSelExecute(TObject* sender);
  void acFilesSelectAllExecute(TObject* sender);
  void acFilesSelectNoneExecute(TObject* sender);
  void acFilesInvertSelExecute(TObject* sender);
  void lvFilesData(TObject* sender, TListItem* item);
  void lvFilesAdvancedCustomDrawItem(TCustomListView* sender, TListItem* item, TCustomDrawState state,
                                     TCustomDrawStage stage, bool& defaultDraw);
  void lvFilesAdvancedCustomDrawSubItem(TCustomListView* sender, TListItem* item, int subItem,
                                        TCustomDrawState state, TCustomDrawStage stage, bool& defaultDraw);
  // A tick picture drawn over a row's colour.
  TBitmap* TickOnRow(int picture, TColor rowColor);
  void lvFilesKeyPress(TObject* sender, char& key);
  void lvFilesMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

  // Step 3: the recovery.
  void btnBrowseClick(TObject* sender);
  void btnStartRecoveryClick(TObject* sender);
  void btnStopRecoveryClick(TObject* sender);

  // The banner.
  void Timer1Timer(TObject* sender);
  void StepsAheadTimerTimer(TObject* sender);
  void Image1Click(TObject* sender);

  // Answers the folder pickers of "Add Folder" and "Browse" when set.
  TFolderPickerHook FolderPickerHook;
  // Where the banner comes from and where its files go; tests point it at a server of their own.
  TBannerSource BannerSource = ProgramBannerSource();
  // The longest the window serves the engine's calls while it waits for the engine's threads to
  // end before it frees the engine anyway (freeing still joins them).
  DWORD EngineStopWaitMs = 10000;
  // The name and folder filters applied to the found-files list, slice by slice.
  TViewFilterRun& ViewFilterRun() { return view_filter_run_; }

 private:
  // The window's resource: every component with the properties it is designed with.
  void CreateComponents();
  void CreateBanner();
  void CreateStep1();
  void CreateStep2();
  void CreateStep3();
  void CreateActions();
  void CreateImageLists();
  // What needs the laid-out window: anchors, the filter row, the file line and the smallest size.
  void AnchorControls();
  // Narrows the name filter in a strip too narrow for its designed row.
  void FitFilterRow();
  static constexpr int kFilterBoxWidth = 240, kFilterBoxMinWidth = 60;
  static constexpr int kFilterRowGap = 6;  // between the filter box, "Set Filter" and the return button
  static constexpr int kStripMargin = 8;   // right of the return button
  // The smallest window at which every step's layout holds.
  void LimitSmallestSize();

  // Makes the engine and wires its events to the window.
  void InitEngine();
  // Stops what the engine runs, waits (serving its calls into this thread) until its threads
  // have ended, and frees it. The next showing of step 1 makes a new one.
  void ReleaseEngine();
  // Serves the engine's calls into this thread while `busy` holds, for at most EngineStopWaitMs.
  void WaitForEngine(const std::function<bool()>& busy);
  // Shows step 0, 1 or 2 in the given window state.
  void ShowStep(int step, TWindowState state);
  // Adds a row to the disk list: caption, file system (marked when it cannot be scanned),
  // free and total space of `drive`, and the shell icon of `iconPath`.
  TListItem* AddDiskRow(const std::string& caption, char drive, const std::string& iconPath);
  std::string PickFolder(const std::string& title);

  void JournalLog(TMessageType level, const std::string& line);
  void AppException(TObject* sender, const Exception& e);

  // The engine's events (set by InitEngine and, for the scan, per scan).
  void EngineFileFound(const std::string& fullPath, PFileInfo entry);
  void EngineScanProgress(int32_t percent);
  void EngineScanComplete(int32_t filesFound);
  void EngineFilterApplied();
  void EngineRecoveryQuery(TRecoveryQuery stage, std::string& fileName);
  void EngineFileDone(TFileOutcome outcome);
  void EngineFileProgress(int32_t percent);
  void EngineOverallProgress(int32_t percent);
  void EngineRecoveryDone();

  // Step 2: the scan, the view filter and the ticks (skMainFormScan.cpp).
  enum TTickChange { tcTick, tcUntick, tcInvert };
  void InitScanMask(TScanMask& mask);
  void StartScanSession(const TScanMask& mask, std::uint8_t operation);
  // Empties the tree and the list and ends the scan session, so that nothing the window shows
  // points into an engine that goes.
  void ClearScanView();
  void ApplyViewFilter();
  // Applies ViewFilter to the view in slices; the view is updated once, when it has been applied.
  TViewFilterRun view_filter_run_{[this] { EngineFilterApplied(); }};
  void CountSelection(PFileInfo entry);
  void UpdateSelectionLabel();
  // Ticks, unticks or inverts the visible rows, or every entry, folders included.
  void ChangeTicks(bool allEntries, TTickChange change);
  void ToggleTick(int row);
  std::atomic<TScanChannel::TSession> scan_session_{0};
  std::vector<std::string> scan_problems_;      // what went wrong in this scan session
  std::vector<TVolumeReadErrors> unread_volumes_;  // the drives it could not read whole
  std::vector<char> unscanned_drives_;            // the drives it could not scan at all
  std::unordered_set<PFileInfo> folder_nodes_;  // folder entries that have their node in tvDirs
  // Found files change the list's row count; it is set once for all that arrive together, by a
  // call queued behind them, as setting it costs the list view a relayout each time.
  bool row_count_posted_ = false;
  void SyncRowCount();

  // Step 3: the recovery (skMainFormRecovery.cpp).
  void FinishRecovery();
  // Ends a recovery still running when the engine is about to be freed, without announcing it.
  void EndRecoveryBeforeRelease();
  // Back to idle: the controls unlocked, the bars and "Stop" disabled, the run gone.
  void LeaveRecovery();
  void SetRecoveryControlsEnabled(bool enabled);
  std::vector<PFileInfo> TickedFiles() const;
  TExistsPolicy ExistsPolicy() const;
  // The run in progress, from "Start Recovery!" until its end has been handled.
  std::shared_ptr<TRecoveryRun> recovery_;
  // The same run for the engine's thread, from the start of the run until its end was handled.
  std::mutex engine_run_lock_;
  std::shared_ptr<TRecoveryRun> engine_run_;
  // Asks the user on the GUI thread, from the engine's thread (waiting for the answer).
  void AskUser(const std::function<void()>& ask);
  // A question of the run is on screen: this thread is inside its modal loop.
  bool question_open_ = false;
  // The window was closed during a question: it closes once the run has ended.
  bool close_after_run_ = false;
  // Answers the open question as Cancel and stops the run (a close arrived meanwhile).
  void CancelOpenQuestion();
  TScanChannel::TSession recovery_session_ = 0;
  std::atomic<bool> recovery_ended_{false};
  // The run's progress as its latest values: the engine's thread stores them, and one call at
  // most is on its way to show them, so a run of large files never queues a call per percent
  // ahead of the user's clicks.
  std::atomic<int32_t> last_file_percent_{-1};
  std::atomic<int32_t> last_overall_percent_{-1};
  // The file in progress: named by the run on the engine's thread, shown on the GUI thread.
  void FileStarted(const std::string& path);
  void ShowPendingFileName();
  std::mutex file_name_lock_;
  std::string pending_file_name_;  // the latest file started
  // Queues the call that shows the latest values, unless one is on its way.
  void PostRecoveryProgress();
  void ShowRecoveryProgress();
  std::atomic<bool> progress_posted_{false};
  int32_t recovery_listener_ = -1;
  // The engine's threads reach the window through it, in order: the scan's progress and end,
  // and the recovery's.
  TScanChannel scan_channel_;

 public:
  // The engine's calls on their way to the window and not yet run.
  size_t PendingEngineCalls() const { return scan_channel_.Pending(); }

 private:

  std::string DestFolder;
  TFileFilter ViewFilter{};
  int Step = 0;
  int SelectedCount = 0;
  std::int64_t SelectedSize = 0;
  std::unique_ptr<TFileIcons> Icons;
  struct TTickPicture {
    int Picture;
    TColor RowColor;
    std::unique_ptr<TBitmap> Bmp;
  };
  std::vector<TTickPicture> tick_pictures_;
  bool EngineMustInit = true;
  // Shows the pictures the banner loaders bring while the window stands.
  std::shared_ptr<TBannerSlot> banner_;
};

// The main window while the program runs.
extern TfrmMainFormSk* frmMainFormSk;

// The file-system text of a disk row: the volume's file-system name, marked with
// " - Not Supported!" unless it is "FAT" or "FAT32" (in any case).
std::string DiskFileSystemText(const std::string& fileSystemName);
// Whether a disk row's file-system text marks a volume the program cannot scan.
bool IsNotSupportedRow(const std::string& fileSystemText);

}  // namespace kw
