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

TColor RowColor(int Row) { return Row % 2 ? kOddRowColor : kEvenRowColor; }

// A log line without the "[date time] " the journal puts before it.
std::string WithoutTimeStamp(const std::string& Line) {
  const size_t end = Line.starts_with('[') ? Line.find("] ") : std::string::npos;
  return end == std::string::npos ? Line : Line.substr(end + 2);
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

void TfrmMainFormSk::InitScanMask(TScanMask& Mask) {
  Mask = TScanMask{};
  Mask.Filter.Masks = "*.*";
  Mask.Filter.Attributes = 0xFFFFFFFF;
}

void TfrmMainFormSk::StartScanSession(const TScanMask& Mask, uint8_t Operation) {
  ClearScanView();
  btnAbortScan->SetEnabled(true);
  btnRecover->SetEnabled(false);
  LogJournal->Log(mtInformation, "New scan session started");
  const TScanChannel::TSession session = ScanSession = ScanChannel.BeginSession();
  ScanProblems.clear();
  UnreadVolumes.clear();
  UnscannedDrives.clear();
  UndeleteMaster->SetOnFileFound([this](const std::string& path, PFileInfo entry) { EngineFileFound(path, entry); });
  UndeleteMaster->SetOnScanComplete([this, session](int32_t found) {
    // Read here, on the thread that ends the scan: by the time the call arrives, another scan
    // may have begun.
    ScanChannel.Post(session, [this, found, unread = UndeleteMaster->ScanReadErrors(),
                               unscanned = UndeleteMaster->UnscannedDrives()] {
      UnreadVolumes = unread;
      UnscannedDrives = unscanned;
      EngineScanComplete(found);
    });
  });
  UndeleteMaster->SetOnScanProgress([this, session](int32_t percent) {
    ScanChannel.Post(session, [this, percent] { EngineScanProgress(percent); });
  });
  UndeleteMaster->ApplyFilter(ViewFilter);
  if (!IsFatalError(UndeleteMaster->StartScan(Mask, Operation))) return;
  std::string reason;
  EngineErrorName(TakeEngineError(), reason);
  LogJournal->LogFmt(mtError, "Couldn't start scan: %s", reason);
  // No scan runs, so none will end: the session ends here, after this click, with the reason,
  // in a box that says the scan did not start.
  ScanChannel.Post(session, [this] {
    ScanChannel.EndSession();
    EngineScanProgress(0);
    btnAbortScan->SetEnabled(false);
    btnRecover->SetEnabled(true);
    std::string text = "The scan could not start.";
    for (size_t i = 0; i < ScanProblems.size(); ++i) text += (i == 0 ? "\r\n\r\n" : "\r\n") + ScanProblems[i];
    ScanProblems.clear();
    Application->MessageBox(text, "Scan failed", MB_ICONERROR);
  });
}

void TfrmMainFormSk::ClearScanView() {
  view_filter_run_.Cancel();
  if (ScanChannel.SessionOpen(ScanSession)) ScanChannel.EndSession();
  tvDirs->Items()->Clear();
  FolderNodes.clear();
  RowCountPosted = false;  // a call of the ended session no longer runs
  ViewFilter.Folder = nullptr;
  lvFiles->Items()->SetCount(0);
}

void TfrmMainFormSk::btnAbortScanClick(TObject*) {
  if (UndeleteMaster) UndeleteMaster->StopScan();
}

void TfrmMainFormSk::EngineScanProgress(int32_t Percent) {
  pbScanProgress->SetPosition(Percent);
  lblScanPercent->SetCaption(IntToStr(Percent) + "%");
}

void TfrmMainFormSk::EngineScanComplete(int32_t FilesFound) {
  ScanChannel.EndSession();
  EngineScanProgress(100);
  btnAbortScan->SetEnabled(false);
  btnRecover->SetEnabled(true);
  const std::string text = ScanCompletionText(FilesFound, UnreadVolumes, ScanProblems);
  // A drive that could not be scanned, or not read whole, is no clean scan: its box warns.
  const UINT icon = UnreadVolumes.empty() && UnscannedDrives.empty() ? MB_ICONINFORMATION : MB_ICONWARNING;
  ScanProblems.clear();
  UnreadVolumes.clear();
  UnscannedDrives.clear();
  Application->MessageBox(text, "Information", icon);
}

void TfrmMainFormSk::JournalLog(TMessageType Level, const std::string& Line) {
  // Warnings and errors of a running scan are shown with its completion; the channel drops
  // those logged outside a scan.
  if (Level < mtWarning) return;
  ScanChannel.Post(ScanSession, [this, problem = WithoutTimeStamp(Line)] { ScanProblems.push_back(problem); });
}

void TfrmMainFormSk::EngineFileFound(const std::string& FullPath, PFileInfo Entry) {
  // A scan the window has left behind still reports while it ends.
  if (!ScanChannel.SessionOpen(ScanSession)) return;
  if (!RowCountPosted) {
    RowCountPosted = true;
    ScanChannel.Post(ScanSession, [this] { SyncRowCount(); });
  }
  PFileInfo folder = nullptr;
  {
    TEngineGuard guard(EngineLock());
    if (!(Entry = MasterList->CheckEntry(Entry))) return;
    Entry->Tick = 0;
    folder = Entry->Parent;
  }
  if (!folder || FolderNodes.contains(folder)) return;
  TTreeNode* node = AddFolderChain(*tvDirs->Items(), FullPath, folder);
  if (!node) return;
  FolderNodes.insert(folder);
  MasterList->AddData(folder, DATA_TREE_NODE, node);
}

void TfrmMainFormSk::SyncRowCount() {
  RowCountPosted = false;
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

void TfrmMainFormSk::edNameFilterKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) btnSetFilter->Click();
}

void TfrmMainFormSk::tvDirsChange(TObject*, TTreeNode* Node) {
  if (Node) ViewFilter.Folder = static_cast<PFileInfo>(Node->Data());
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

void TfrmMainFormSk::CountSelection(PFileInfo Entry) {
  // The line counts files: a ticked folder's files are counted on their own.
  if (Entry->IsFolder) return;
  if (Entry->Tick == 1) {
    ++SelectedCount;
    SelectedSize += Entry->Size;
  } else {
    --SelectedCount;
    SelectedSize -= Entry->Size;
  }
}

void TfrmMainFormSk::UpdateSelectionLabel() {
  lblSelectedFiles->SetCaption(SelectionText(SelectedSize, SelectedCount));
}

void TfrmMainFormSk::ChangeTicks(bool AllEntries, TTickChange Change) {
  if (MasterList) {
    TEngineGuard guard(EngineLock());
    TListFilter& view = MasterList->ListFilter();
    const int32_t count = AllEntries ? MasterList->Count() : lvFiles->Items()->Count();
    for (int32_t i = 0; i < count; ++i) {
      PFileInfo entry = AllEntries ? MasterList->GetEntry(i) : view.GetRow(i);
      if (!entry) continue;
      const uint8_t tick = Change == tcTick ? 1 : Change == tcUntick ? 0 : uint8_t(entry->Tick ^ 1);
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

void TfrmMainFormSk::ToggleTick(int Index) {
  if (!MasterList) return;
  {
    TEngineGuard guard(EngineLock());
    PFileInfo entry = MasterList->ListFilter().GetRow(Index);
    if (!entry) return;
    entry->Tick ^= 1;
    CountSelection(entry);
  }
  UpdateSelectionLabel();
  lvFiles->UpdateItems(Index, Index);
}

void TfrmMainFormSk::lvFilesKeyPress(TObject*, char& Key) {
  if (Key != ' ') return;
  if (TListItem* row = lvFiles->Selected()) ToggleTick(row->Index());
}

void TfrmMainFormSk::lvFilesMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  TListItem* row = lvFiles->GetItemAt(X, Y);
  if (!row) return;
  const int index = row->Index();
  const RECT bounds = row->DisplayRect(drBounds);
  // Only the square at the row's left end, as wide as the row is high, holds the tick.
  if (X < bounds.left + (bounds.bottom - bounds.top) && Y < bounds.bottom - 2) ToggleTick(index);
}

void TfrmMainFormSk::lvFilesData(TObject*, TListItem* Item) {
  if (!MasterList) return;
  std::string name;
  {
    TEngineGuard guard(EngineLock());
    TListFilter& view = MasterList->ListFilter();
    PFileInfo entry = view.GetRow(Item->Index());
    if (!entry) return;
    Item->SetChecked(entry->Tick == 1);
    TStringList texts;
    view.GetRowTexts(Item->Index(), texts);
    if (texts.Count() > 0) {
      Item->SetCaption(texts[0]);
      for (int i = 1; i < texts.Count(); ++i) Item->SubItems()->Add(texts[i]);
    }
    name = entry->Name;
  }
  Item->SetImageIndex(Icons->GetIconIndex(name));
}

// An image list drawn onto a window's DC is slow under Wine (a temporary bitmap compatible with
// the screen for every picture); the ticks come from pictures drawn once over each row colour.
TBitmap* TfrmMainFormSk::TickOnRow(int picture, TColor rowColor) {
  for (const auto& kept : TickPictures)
    if (kept.Picture == picture && kept.RowColor == rowColor) return kept.Bmp.get();
  std::unique_ptr<TBitmap> bmp = NewBitmap24(imgTreeStates->Width(), imgTreeStates->Height());
  bmp->Canvas()->Brush()->SetColor(rowColor);
  bmp->Canvas()->FillRect({0, 0, bmp->Width(), bmp->Height()});
  imgTreeStates->Draw(bmp->Canvas(), 0, 0, picture);
  TickPictures.push_back({picture, rowColor, std::move(bmp)});
  return TickPictures.back().Bmp.get();
}

void TfrmMainFormSk::lvFilesAdvancedCustomDrawItem(TCustomListView* Sender, TListItem* Item, TCustomDrawState State,
                                                   TCustomDrawStage Stage, bool& DefaultDraw) {
  if (Stage == cdPostPaint) {
    // The row's tick in the program's own picture, over the place the list keeps for its
    // check box.
    const RECT bounds = Item->DisplayRect(drBounds);
    const RECT icon = Item->DisplayRect(drIcon);
    TCanvas* canvas = Sender->Canvas();
    const RECT place{bounds.left, bounds.top, icon.left, bounds.bottom - 1};
    canvas->Brush()->SetColor(RowColor(Item->Index()));
    canvas->FillRect(place);
    const int top = bounds.top + (bounds.bottom - bounds.top - imgTreeStates->Height()) / 2;
    const int picture = Item->Checked() ? pictures::kTickTicked : pictures::kTickUnticked;
    const RECT tick{bounds.left, top, bounds.left + imgTreeStates->Width(), top + imgTreeStates->Height()};
    if (tick.left >= place.left && tick.top >= place.top && tick.right <= place.right && tick.bottom <= place.bottom)
      BitBlt(canvas->Handle(), tick.left, tick.top, tick.right - tick.left, tick.bottom - tick.top,
             TickOnRow(picture, RowColor(Item->Index()))->Canvas()->Handle(), 0, 0, SRCCOPY);
    else
      imgTreeStates->Draw(canvas, bounds.left, top, picture);
    return;
  }
  lvFilesAdvancedCustomDrawSubItem(Sender, Item, 0, State, Stage, DefaultDraw);
}

void TfrmMainFormSk::lvFilesAdvancedCustomDrawSubItem(TCustomListView* Sender, TListItem* Item, int,
                                                      TCustomDrawState State, TCustomDrawStage, bool&) {
  TCanvas* canvas = Sender->Canvas();
  // The selected row keeps the selection's colours, so that it shows which row Space ticks.
  const bool selected = State.Contains(cdsSelected);
  canvas->Brush()->SetColor(selected ? clHighlight : RowColor(Item->Index()));
  if (selected) canvas->Font()->SetColor(clHighlightText);
  canvas->Font()->SetName(kRowFontName);
}

}  // namespace kw
