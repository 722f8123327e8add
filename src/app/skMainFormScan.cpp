// Step 2 of the main window: the scan, the found-files list, the folder tree and the filter.
//
// The engine raises scan progress and completion on its worker threads; they come to the GUI
// thread through the window's ordered channel, tagged with the scan session, together with the
// warnings and errors the engine logs meanwhile. The window reads entries and rows under the
// engine lock, never while it calls the engine.
#include <windows.h>

#include "app/FoundFilesView.h"
#include "app/IconList.h"
#include "app/Pictures.h"
#include "app/skMainForm.h"
#include "base/StringList.h"
#include "base/TextUtils.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteErr.h"
#include "gui/Application.h"
#include "skin/core/sGraphUtils.h"

namespace kw {

namespace {

constexpr int32_t kScanOperation = 1;
constexpr TColor kOddRowColor = 0xFFFEFE;
constexpr TColor kEvenRowColor = 0xF9EEDF;
constexpr const char* kRowFontName = "Tahoma";

TColor RowColor(int row) { return row % 2 ? kOddRowColor : kEvenRowColor; }

// A log line without the "[date time] " the journal puts before it.
std::string WithoutTimeStamp(const std::string& line) {
  const size_t end = line.starts_with('[') ? line.find("] ") : std::string::npos;
  return end == std::string::npos ? line : line.substr(end + 2);
}

}  // namespace

void TfrmMainFormSk::btnStartScanClick(TObject*) {
  if (!UndeleteMaster) return;
  EngineScanProgress(0);
  TStringList roots;
  for (int i = 0; i < lvDisks->Items()->Count(); ++i) {
    TListItem* row = lvDisks->Items()->Item(i);
    if (row->Checked()) roots.Add(ScanRootOfCaption(row->Caption()));
  }
  if (roots.Count() == 0) {
    Application->MessageBox("Please select at least one disk or folder", "No disks were selected",
                            MB_ICONINFORMATION);
    return;
  }
  TScanMask mask;
  InitScanMask(mask);
  mask.Folders = &roots;
  // The view starts in tree mode with no folder chosen and no name filter; it is applied
  // before the scan starts.
  ViewFilter = TFileFilter{};
  ViewFilter.Flags = FILTER_FOLDER;
  edNameFilter->SetText("*.*");
  StartScanSession(mask, kScanOperation);
  tvDirs->SetVisible(true);
  acTreeView->SetChecked(true);
  SelectedCount = 0;
  SelectedSize = 0;
  UpdateSelectionLabel();
  btnAbortScan->SetEnabled(true);
  ShowStep(1, wsMaximized);
}

void TfrmMainFormSk::InitScanMask(TScanMask& mask) {
  mask = TScanMask{};
  mask.Filter.Masks = "*.*";
  mask.Filter.Attributes = 0xFFFFFFFF;
}

void TfrmMainFormSk::StartScanSession(const TScanMask& mask, uint8_t operation) {
  ClearScanView();
  btnAbortScan->SetEnabled(true);
  btnRecover->SetEnabled(false);
  LogJournal->Log(mtInformation, "New scan session started");
  const TScanChannel::TSession session = scan_session_ = scan_channel_.BeginSession();
  scan_problems_.clear();
  unread_volumes_.clear();
  unscanned_drives_.clear();
  UndeleteMaster->SetOnFileFound([this](const std::string& path, PFileInfo entry) { EngineFileFound(path, entry); });
  UndeleteMaster->SetOnScanComplete([this, session](int32_t found) {
    // Read here, on the thread that ends the scan: by the time the call arrives, another scan
    // may have begun.
    scan_channel_.Post(session, [this, found, unread = UndeleteMaster->ScanReadErrors(),
                               unscanned = UndeleteMaster->UnscannedDrives()] {
      unread_volumes_ = unread;
      unscanned_drives_ = unscanned;
      EngineScanComplete(found);
    });
  });
  UndeleteMaster->SetOnScanProgress([this, session](int32_t percent) {
    scan_channel_.Post(session, [this, percent] { EngineScanProgress(percent); });
  });
  UndeleteMaster->ApplyFilter(ViewFilter);
  if (!IsFatalError(UndeleteMaster->StartScan(mask, operation))) return;
  std::string reason;
  EngineErrorName(TakeEngineError(), reason);
  LogJournal->LogFmt(mtError, "Couldn't start scan: %s", reason);
  // No scan runs, so none will end: the session ends here, after this click, with the reason,
  // in a box that says the scan did not start.
  scan_channel_.Post(session, [this] {
    scan_channel_.EndSession();
    EngineScanProgress(0);
    btnAbortScan->SetEnabled(false);
    btnRecover->SetEnabled(true);
    std::string text = "The scan could not start.";
    for (size_t i = 0; i < scan_problems_.size(); ++i) text += (i == 0 ? "\r\n\r\n" : "\r\n") + scan_problems_[i];
    scan_problems_.clear();
    Application->MessageBox(text, "Scan failed", MB_ICONERROR);
  });
}

void TfrmMainFormSk::ClearScanView() {
  view_filter_run_.Cancel();
  if (scan_channel_.SessionOpen(scan_session_)) scan_channel_.EndSession();
  tvDirs->Items()->Clear();
  folder_nodes_.clear();
  row_count_posted_ = false;  // a call of the ended session no longer runs
  ViewFilter.Folder = nullptr;
  lvFiles->Items()->SetCount(0);
}

void TfrmMainFormSk::btnAbortScanClick(TObject*) {
  if (UndeleteMaster) UndeleteMaster->StopScan();
}

void TfrmMainFormSk::EngineScanProgress(int32_t percent) {
  pbScanProgress->SetPosition(percent);
  lblScanPercent->SetCaption(IntToStr(percent) + "%");
}

void TfrmMainFormSk::EngineScanComplete(int32_t filesFound) {
  scan_channel_.EndSession();
  EngineScanProgress(100);
  btnAbortScan->SetEnabled(false);
  btnRecover->SetEnabled(true);
  const std::string text = ScanCompletionText(filesFound, unread_volumes_, scan_problems_);
  // A drive that could not be scanned, or not read whole, is no clean scan: its box warns.
  const UINT icon = unread_volumes_.empty() && unscanned_drives_.empty() ? MB_ICONINFORMATION : MB_ICONWARNING;
  scan_problems_.clear();
  unread_volumes_.clear();
  unscanned_drives_.clear();
  Application->MessageBox(text, "Information", icon);
}

void TfrmMainFormSk::JournalLog(TMessageType level, const std::string& line) {
  // Warnings and errors of a running scan are shown with its completion; the channel drops
  // those logged outside a scan.
  if (level < mtWarning) return;
  scan_channel_.Post(scan_session_, [this, problem = WithoutTimeStamp(line)] { scan_problems_.push_back(problem); });
}

void TfrmMainFormSk::EngineFileFound(const std::string& fullPath, PFileInfo entry) {
  // A scan the window has left behind still reports while it ends.
  if (!scan_channel_.SessionOpen(scan_session_)) return;
  if (!row_count_posted_) {
    row_count_posted_ = true;
    scan_channel_.Post(scan_session_, [this] { SyncRowCount(); });
  }
  PFileInfo folder = nullptr;
  {
    TEngineGuard guard(EngineLock());
    // The tick is left alone: a new entry starts unticked, and a filter set meanwhile may have
    // listed the file, and the user ticked it, before this call came.
    if (!(entry = MasterList->CheckEntry(entry))) return;
    folder = entry->Parent;
  }
  if (!folder || folder_nodes_.contains(folder)) return;
  TTreeNode* node = AddFolderChain(*tvDirs->Items(), fullPath, folder);
  if (!node) return;
  folder_nodes_.insert(folder);
  MasterList->AddData(folder, DATA_TREE_NODE, node);
}

void TfrmMainFormSk::SyncRowCount() {
  row_count_posted_ = false;
  if (!MasterList) return;
  const int32_t rows = MasterList->ListFilter().Count();
  if (lvFiles->Items()->Count() != rows) lvFiles->Items()->SetCount(rows);
}

void TfrmMainFormSk::EngineFilterApplied() {
  lvFiles->Items()->SetCount(MasterList->ListFilter().Count());
  lvFiles->Invalidate();
}

void TfrmMainFormSk::ApplyViewFilter() {
  // In slices between the window's input: a mask over a long list can take seconds, and the
  // next one the user sets ends it.
  if (UndeleteMaster) view_filter_run_.Start(ViewFilter);
}

void TfrmMainFormSk::btnSetFilterClick(TObject*) {
  std::string masks;
  if (NameFilterMasks(edNameFilter->Text(), masks)) {
    ViewFilter.Masks = masks;
    ViewFilter.Flags |= FILTER_NAME;
  } else {
    ViewFilter.Masks = std::string();
    ViewFilter.Flags &= ~FILTER_NAME;
  }
  ApplyViewFilter();
}

void TfrmMainFormSk::edNameFilterKeyDown(TObject*, WORD& key, TShiftState) {
  if (key == VK_RETURN) btnSetFilter->Click();
}

void TfrmMainFormSk::tvDirsChange(TObject*, TTreeNode* node) {
  if (node) ViewFilter.Folder = static_cast<PFileInfo>(node->Data());
  ApplyViewFilter();
}

void TfrmMainFormSk::acTreeViewExecute(TObject*) {
  tvDirs->SetVisible(true);
  ViewFilter.Flags |= FILTER_FOLDER;
  ViewFilter.Folder = nullptr;
  ApplyViewFilter();
}

void TfrmMainFormSk::acListViewExecute(TObject*) {
  tvDirs->SetVisible(false);
  ViewFilter.Flags &= ~FILTER_FOLDER;
  ViewFilter.Folder = nullptr;
  ApplyViewFilter();
}

void TfrmMainFormSk::CountSelection(PFileInfo entry) {
  // The line counts files: a ticked folder's files are counted on their own.
  if (entry->IsFolder) return;
  if (entry->Tick == 1) {
    ++SelectedCount;
    SelectedSize += entry->Size;
  } else {
    --SelectedCount;
    SelectedSize -= entry->Size;
  }
}

void TfrmMainFormSk::UpdateSelectionLabel() {
  lblSelectedFiles->SetCaption(SelectionText(SelectedSize, SelectedCount));
}

void TfrmMainFormSk::ChangeTicks(bool allEntries, TTickChange change) {
  if (MasterList) {
    TEngineGuard guard(EngineLock());
    TListFilter& view = MasterList->ListFilter();
    const int32_t count = allEntries ? MasterList->Count() : lvFiles->Items()->Count();
    for (int32_t i = 0; i < count; ++i) {
      PFileInfo entry = allEntries ? MasterList->GetEntry(i) : view.GetRow(i);
      if (!entry) continue;
      const uint8_t tick = change == tcTick ? 1 : change == tcUntick ? 0 : uint8_t(entry->Tick ^ 1);
      if (tick == entry->Tick) continue;
      entry->Tick = tick;
      CountSelection(entry);
    }
  }
  UpdateSelectionLabel();
  lvFiles->Invalidate();
}

void TfrmMainFormSk::acSelectAllExecute(TObject*) { ChangeTicks(false, tcTick); }
void TfrmMainFormSk::acSelectNoneExecute(TObject*) { ChangeTicks(false, tcUntick); }
void TfrmMainFormSk::acInvertSelExecute(TObject*) { ChangeTicks(false, tcInvert); }
void TfrmMainFormSk::acFilesSelectAllExecute(TObject*) { ChangeTicks(true, tcTick); }
void TfrmMainFormSk::acFilesSelectNoneExecute(TObject*) { ChangeTicks(true, tcUntick); }
void TfrmMainFormSk::acFilesInvertSelExecute(TObject*) { ChangeTicks(true, tcInvert); }

void TfrmMainFormSk::ToggleTick(int index) {
  if (!MasterList) return;
  {
    TEngineGuard guard(EngineLock());
    PFileInfo entry = MasterList->ListFilter().GetRow(index);
    if (!entry) return;
    entry->Tick ^= 1;
    CountSelection(entry);
  }
  UpdateSelectionLabel();
  lvFiles->UpdateItems(index, index);
}

void TfrmMainFormSk::lvFilesKeyPress(TObject*, char& key) {
  if (key != ' ') return;
  if (TListItem* row = lvFiles->Selected()) ToggleTick(row->Index());
}

void TfrmMainFormSk::lvFilesMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
  if (button != mbLeft) return;
  TListItem* row = lvFiles->GetItemAt(x, y);
  if (!row) return;
  const int index = row->Index();
  const RECT bounds = row->DisplayRect(drBounds);
  // Only the square at the row's left end, as wide as the row is high, holds the tick.
  if (x < bounds.left + (bounds.bottom - bounds.top) && y < bounds.bottom - 2) ToggleTick(index);
}

void TfrmMainFormSk::lvFilesData(TObject*, TListItem* item) {
  if (!MasterList) return;
  std::string name;
  {
    TEngineGuard guard(EngineLock());
    TListFilter& view = MasterList->ListFilter();
    PFileInfo entry = view.GetRow(item->Index());
    if (!entry) return;
    item->SetChecked(entry->Tick == 1);
    TStringList texts;
    view.GetRowTexts(item->Index(), texts);
    if (texts.Count() > 0) {
      item->SetCaption(texts[0]);
      for (int i = 1; i < texts.Count(); ++i) item->SubItems()->Add(texts[i]);
    }
    name = entry->Name;
  }
  item->SetImageIndex(Icons->GetIconIndex(name));
}

// An image list drawn onto a window's DC is slow under Wine (a temporary bitmap compatible with
// the screen for every picture); the ticks come from pictures drawn once over each row colour.
TBitmap* TfrmMainFormSk::TickOnRow(int picture, TColor rowColor) {
  for (const auto& kept : tick_pictures_)
    if (kept.Picture == picture && kept.RowColor == rowColor) return kept.Bmp.get();
  std::unique_ptr<TBitmap> bmp = NewBitmap24(imgTreeStates->Width(), imgTreeStates->Height());
  bmp->Canvas()->Brush()->SetColor(rowColor);
  bmp->Canvas()->FillRect({0, 0, bmp->Width(), bmp->Height()});
  imgTreeStates->Draw(bmp->Canvas(), 0, 0, picture);
  tick_pictures_.push_back({picture, rowColor, std::move(bmp)});
  return tick_pictures_.back().Bmp.get();
}

void TfrmMainFormSk::lvFilesAdvancedCustomDrawItem(TCustomListView* sender, TListItem* item, TCustomDrawState state,
                                                   TCustomDrawStage stage, bool& defaultDraw) {
  if (stage == cdPostPaint) {
    // The row's tick in the program's own picture, over the place the list keeps for its
    // check box.
    const RECT bounds = item->DisplayRect(drBounds);
    const RECT icon = item->DisplayRect(drIcon);
    TCanvas* canvas = sender->Canvas();
    const RECT place{bounds.left, bounds.top, icon.left, bounds.bottom - 1};
    canvas->Brush()->SetColor(RowColor(item->Index()));
    canvas->FillRect(place);
    const int top = bounds.top + (bounds.bottom - bounds.top - imgTreeStates->Height()) / 2;
    const int picture = item->Checked() ? pictures::kTickTicked : pictures::kTickUnticked;
    const RECT tick{bounds.left, top, bounds.left + imgTreeStates->Width(), top + imgTreeStates->Height()};
    if (tick.left >= place.left && tick.top >= place.top && tick.right <= place.right && tick.bottom <= place.bottom)
      BitBlt(canvas->Handle(), tick.left, tick.top, tick.right - tick.left, tick.bottom - tick.top,
             TickOnRow(picture, RowColor(item->Index()))->Canvas()->Handle(), 0, 0, SRCCOPY);
    else
      imgTreeStates->Draw(canvas, bounds.left, top, picture);
    return;
  }
  lvFilesAdvancedCustomDrawSubItem(sender, item, 0, state, stage, defaultDraw);
}

void TfrmMainFormSk::lvFilesAdvancedCustomDrawSubItem(TCustomListView* sender, TListItem* item, int,
                                                      TCustomDrawState state, TCustomDrawStage, bool&) {
  TCanvas* canvas = sender->Canvas();
  // The selected row keeps the selection's colours, so that it shows which row Space ticks.
  const bool selected = state.Contains(cdsSelected);
  canvas->Brush()->SetColor(selected ? clHighlight : RowColor(item->Index()));
  if (selected) canvas->Font()->SetColor(clHighlightText);
  canvas->Font()->SetName(kRowFontName);
}

}  // namespace kw
