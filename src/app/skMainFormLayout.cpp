// The main window's resource: every component, where it sits and the properties it is designed
// with. Positions inside the panels are the window's own design; the panels keep the sizes and
// places they were designed with.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/Pictures.h"
#include "app/ProgramSkin.h"
#include "app/skMainForm.h"
#include "gui/GdiHandle.h"
#include "gui/JpegImage.h"
#include "skin/core/sGraphUtils.h"

namespace kw {

namespace {

constexpr TColor kBarColor = 0xF9EEDF;  // the menu bars and the selection's pale blue

// A control of the window with its parent and bounds.
template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  T* control = Create<T>(owner);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

template <class T>
T* PlaceAligned(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int size) {
  T* control = Place<T>(owner, parent, name, 0, 0, size, size);
  control->SetAlign(align);
  return control;
}

TsLabel* PlaceLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left, int top) {
  auto* label = Place<TsLabel>(owner, parent, name, left, top, 0, 0);
  label->SetCaption(caption);
  return label;
}

template <class T>
T* PlaceButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int left, int top,
               int width, int height, void (TfrmMainFormSk::*click)(TObject*), TfrmMainFormSk* form) {
  T* button = Place<T>(owner, parent, name, left, top, width, height);
  button->SetCaption(caption);
  button->OnClick = TNotifyEvent(form, click);
  return button;
}

void UseFont(TControl* control, const char* name, int height) {
  control->Font()->SetName(name);
  control->Font()->SetHeight(height);
}

// The skinned header writes a caption 4 pixels in from the column's left and stops 8 short of
// its right, breaking it between words and showing the first line only.
constexpr int kHeaderCaptionMargins = 4 + 8;

// The width a column needs to show its caption on one line in the list's font.
int CaptionWidth(TCustomListView* list, const char* caption) {
  TMemoryDC measure;
  TSelectedObject font(measure.Get(), list->Font()->Handle());
  SIZE size{};
  GetTextExtentPoint32A(measure.Get(), caption, static_cast<int>(std::strlen(caption)), &size);
  return size.cx + kHeaderCaptionMargins;
}

// A column takes its designed width, or more where the font is wider than the one it was
// designed for (Wine's Tahoma is), so that "Free Space" never shows as "Free".
TListColumn* AddColumn(TCustomListView* list, const char* caption, int width = -1) {
  TListColumn* column = list->Columns()->Add();
  column->SetCaption(caption);
  if (width >= 0) column->SetWidth(std::max(width, CaptionWidth(list, caption)));
  return column;
}

// A page of the wizard. The pages keep the window's font: the page control's larger one is its
// tabs' alone.
TsTabSheet* PlaceSheet(TCustomForm* form, TsPageControl* pages, const char* name, const char* caption) {
  auto* sheet = Create<TsTabSheet>(form);
  sheet->SetName(name);
  sheet->SetPageControl(pages);
  sheet->SetCaption(caption);
  sheet->SetFont(*form->Font());
  return sheet;
}

// An image list cut from a strip of 16 x 16 cells, fuchsia where transparent.
void LoadStrip(TImageList* list, const char* resource) {
  TBitmap strip;
  strip.LoadFromResourceName(GetModuleHandleA(nullptr), resource);
  list->AddMasked(&strip, clFuchsia);
}

void LoadGlyph(TsBitBtn* button, const char* resource) {
  button->Glyph()->LoadFromResourceName(GetModuleHandleA(nullptr), resource);
}

}  // namespace

void TfrmMainFormSk::CreateComponents() {
  SetName("frmMainFormSk");
  SetColor(clBtnFace);
  UseFont(this, "Tahoma", -11);
  OnCreate = TNotifyEvent(this, &TfrmMainFormSk::FormCreate);
  OnDestroy = TNotifyEvent(this, &TfrmMainFormSk::FormDestroy);
  OnClose = TCloseEvent(this, &TfrmMainFormSk::FormClose);

  sSkinManager1 = Create<TsSkinManager>(this);
  sSkinManager1->SetName("sSkinManager1");
  // The stored skins come before the skin's name, which loads the skin.
  AddProgramSkin(*sSkinManager1->InternalSkins());
  sSkinManager1->SetSkinName(kProgramSkinName);
  sSkinManager1->MenuSupport()->SetIcoLineSkin("ICOLINE");
  sSkinManager1->MenuSupport()->ExtraLineFont()->SetName("Tahoma");
  sSkinManager1->MenuSupport()->ExtraLineFont()->SetHeight(-11);
  sSkinProvider1 = Create<TsSkinProvider>(this);
  sSkinProvider1->SetName("sSkinProvider1");
  sSkinProvider1->SetMakeSkinMenu(false);

  CreateImageLists();
  CreateActions();
  CreateBanner();

  pcMainView = PlaceAligned<TsPageControl>(this, this, "pcMainView", alClient, 0);
  UseFont(pcMainView, "Arial", -16);
  pcMainView->OnChanging = TTabChangingEvent(this, &TfrmMainFormSk::pcMainViewChanging);
  pcMainView->OnChange = TNotifyEvent(this, &TfrmMainFormSk::pcMainViewChange);
  CreateStep1();
  CreateStep2();
  CreateStep3();

  SaveDialog = Create<TSaveDialog>(this);
  SaveDialog->SetName("SaveDialog");
  Timer1 = Create<TTimer>(this);
  Timer1->SetName("Timer1");
  Timer1->SetInterval(30000);
  Timer1->SetOnTimer(TNotifyEvent(this, &TfrmMainFormSk::Timer1Timer));
  StepsAheadTimer = Create<TTimer>(this);
  StepsAheadTimer->SetName("StepsAheadTimer");
  StepsAheadTimer->SetEnabled(false);
  StepsAheadTimer->SetInterval(1);
  StepsAheadTimer->SetOnTimer(TNotifyEvent(this, &TfrmMainFormSk::StepsAheadTimerTimer));
}

void TfrmMainFormSk::CreateBanner() {
  sPanel3 = PlaceAligned<TsPanel>(this, this, "sPanel3", alTop, 64);
  sPanel3->SetCaption("");
  sPanel3->SetBevelOuter(bvNone);
  sPanel3->SetColor(clWhite);
  Image1 = PlaceAligned<TImage>(this, sPanel3, "Image1", alClient, 0);
  Image1->SetCenter(true);
  Image1->SetCursor(crHandPoint);
  Image1->OnClick = TNotifyEvent(this, &TfrmMainFormSk::Image1Click);
  // The picture shown until the first banner arrives: a JPEG among the program's resources.
  HMODULE module = GetModuleHandleA(nullptr);
  if (HRSRC found = FindResourceA(module, pictures::kBanner, RT_RCDATA)) {
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    TJPEGImage picture;
    try {
      picture.LoadFromBytes(bytes, SizeofResource(module, found));
      Image1->Picture()->SetGraphic(&picture);
    } catch (const Exception&) {
      // A damaged default leaves the strip white.
    }
  }
}

void TfrmMainFormSk::CreateStep1() {
  sTabSheet1 = PlaceSheet(this, pcMainView, "sTabSheet1", "1. Select scan source");
  sTabSheet1->OnShow = TNotifyEvent(this, &TfrmMainFormSk::sTabSheet1Show);

  sPanel1 = Place<TsPanel>(this, sTabSheet1, "sPanel1", 36, 19, 561, 381);
  sPanel1->SetCaption("");
  sPanel1->SetAnchors({});
  sLabel3 = PlaceLabel(this, sPanel1, "sLabel3", "Select a disk(s) or folder(s) you wish to scan:", 12, 10);

  lvDisks = Place<TsListView>(this, sPanel1, "lvDisks", 12, 34, 537, 286);
  lvDisks->SetViewStyle(vsReport);
  lvDisks->SetCheckboxes(true);
  lvDisks->SetReadOnly(true);
  lvDisks->SetRowSelect(true);
  lvDisks->SetColor(clWhite);
  lvDisks->SetSmallImages(ilDiskIcons);
  lvDisks->SetLargeImages(ilDiskIcons);
  lvDisks->SetStateImages(ilDiskStates);
  AddColumn(lvDisks, "Disk or Folder", 170);
  AddColumn(lvDisks, "File System", 100);
  AddColumn(lvDisks, "Free Space", 70);
  AddColumn(lvDisks, "Total Space", 70);
  lvDisks->OnAdvancedCustomDrawItem =
      TLVAdvancedCustomDrawItemEvent(this, &TfrmMainFormSk::lvDisksAdvancedCustomDrawItem);
  lvDisks->OnAdvancedCustomDrawSubItem =
      TLVAdvancedCustomDrawSubItemEvent(this, &TfrmMainFormSk::lvDisksAdvancedCustomDrawSubItem);
  lvDisks->OnChange = TLVChangeEvent(this, &TfrmMainFormSk::lvDisksChange);

  sBevel1 = Place<TsBevel>(this, sPanel1, "sBevel1", 12, 330, 537, 2);
  sBevel1->SetShape(bsTopLine);
  sBevel1->SetStyle(bsRaised);
  btnAddFolder = PlaceButton<TsButton>(this, sPanel1, "btnAddFolder", "Add Folder", 12, 340, 120, 30,
                                       &TfrmMainFormSk::btnAddFolderClick, this);
  btnStartScan = PlaceButton<TsBitBtn>(this, sPanel1, "btnStartScan", "Start Scan", 409, 340, 140, 30,
                                       &TfrmMainFormSk::btnStartScanClick, this);
  LoadGlyph(btnStartScan, pictures::kGlyphStartScan);
}

void TfrmMainFormSk::CreateStep2() {
  sTabSheet2 = PlaceSheet(this, pcMainView, "sTabSheet2", "2. Scan");
  sTabSheet2->OnResize = TNotifyEvent(this, &TfrmMainFormSk::sTabSheet2Resize);

  sPanel2 = PlaceAligned<TsPanel>(this, sTabSheet2, "sPanel2", alTop, 97);
  sPanel2->SetCaption("");
  sPanel2->SetBevelOuter(bvNone);
  ActionMainMenuBar2 = PlaceAligned<TActionMainMenuBar>(this, sPanel2, "ActionMainMenuBar2", alTop, 24);
  ActionMainMenuBar2->SetActionManager(ActionManager1);
  ActionMainMenuBar2->SetColorMap(StandardColorMap1);
  ActionMainMenuBar2->SetColor(kBarColor);
  UseFont(ActionMainMenuBar2, "Segoe UI", -12);
  ActionMainMenuBar2->AddCategory("All Files");
  ActionMainMenuBar2->AddCategory("View");

  btnAbortScan = PlaceButton<TsBitBtn>(this, sPanel2, "btnAbortScan", "Abort", 4, 28, 66, 66,
                                       &TfrmMainFormSk::btnAbortScanClick, this);
  btnAbortScan->SetLayout(blGlyphTop);
  LoadGlyph(btnAbortScan, pictures::kGlyphAbort);
  btnRecover = PlaceButton<TsBitBtn>(this, sPanel2, "btnRecover", "Recover", 74, 28, 66, 66,
                                     &TfrmMainFormSk::btnRecoverClick, this);
  btnRecover->SetLayout(blGlyphTop);
  LoadGlyph(btnRecover, pictures::kGlyphRecover);
  btnRecover->SetEnabled(false);

  edNameFilter = Place<TsEdit>(this, sPanel2, "edNameFilter", 152, 66, kFilterBoxWidth, 22);
  edNameFilter->SetText("*.*");
  edNameFilter->SetColor(clWhite);
  edNameFilter->BoundLabel()->SetCaption("Filter by name (leave blank to show all files):");
  edNameFilter->BoundLabel()->SetLayout(sclTopLeft);
  edNameFilter->BoundLabel()->SetIndent(4);
  edNameFilter->BoundLabel()->SetActive(true);
  edNameFilter->OnKeyDown = TKeyEvent(this, &TfrmMainFormSk::edNameFilterKeyDown);
  btnSetFilter = PlaceButton<TsBitBtn>(this, sPanel2, "btnSetFilter", "Set Filter", 398, 63, 110, 28,
                                       &TfrmMainFormSk::btnSetFilterClick, this);
  LoadGlyph(btnSetFilter, pictures::kGlyphSetFilter);
  // Kept to the strip's right edge (anchored once the window is laid out: AnchorControls).
  btnGotoStep1 = PlaceButton<TsBitBtn>(this, sPanel2, "btnGotoStep1", "Return back to disks selection", 0, 63, 240,
                                       28, &TfrmMainFormSk::btnGotoStep1Click, this);
  btnGotoStep1->SetMargin(0);
  btnGotoStep1->SetSpacing(7);
  LoadGlyph(btnGotoStep1, pictures::kGlyphBack);

  tvDirs = PlaceAligned<TsTreeView>(this, sTabSheet2, "tvDirs", alLeft, 166);
  tvDirs->SetColor(clWhite);
  tvDirs->SetImages(Folders);
  tvDirs->SetIndent(19);
  // The folders are the volume's, and choosing one only filters the list: their names are not
  // edited here, so a second click on the chosen folder opens no name editor that would take
  // the keys from the next control clicked.
  tvDirs->SetReadOnly(true);
  // The folder the list shows stays marked while the user works in the list.
  tvDirs->SetHideSelection(false);
  tvDirs->OnChange = TTVChangedEvent(this, &TfrmMainFormSk::tvDirsChange);
  sSplitter1 = PlaceAligned<TsSplitter>(this, sTabSheet2, "sSplitter1", alLeft, 4);
  sSplitter1->SetLeft(tvDirs->Width());

  sPanel4 = PlaceAligned<TsPanel>(this, sTabSheet2, "sPanel4", alClient, 0);
  sPanel4->SetCaption("");
  ActionMainMenuBar1 = PlaceAligned<TActionMainMenuBar>(this, sPanel4, "ActionMainMenuBar1", alTop, 24);
  ActionMainMenuBar1->SetActionManager(ActionManager1);
  ActionMainMenuBar1->SetColorMap(StandardColorMap1);
  ActionMainMenuBar1->SetColor(kBarColor);
  UseFont(ActionMainMenuBar1, "Segoe UI", -12);
  ActionMainMenuBar1->AddCategory("Files");

  sPanel6 = PlaceAligned<TsPanel>(this, sPanel4, "sPanel6", alBottom, 19);
  sPanel6->SetCaption("");
  sPanel6->SetBevelOuter(bvNone);
  sLabel1 = PlaceLabel(this, sPanel6, "sLabel1", "    ", 0, 0);
  sLabel1->SetAlign(alLeft);
  lblSelectedFiles = PlaceLabel(this, sPanel6, "lblSelectedFiles", "Total 0 bytes in 0 file(s) selected", 8, 0);
  lblSelectedFiles->SetAlign(alLeft);
  lblSelectedFiles->SetLayout(tlCenter);
  lblSelectedFiles1 = PlaceLabel(this, sPanel6, "lblSelectedFiles1", "    ", 300, 0);
  lblSelectedFiles1->SetAlign(alLeft);
  lblScanPercent = PlaceLabel(this, sPanel6, "lblScanPercent", "100%", 500, 0);
  lblScanPercent->SetAlign(alRight);
  lblScanPercent->SetAlignment(taRightJustify);
  lblScanPercent->SetLayout(tlCenter);
  pbScanProgress = PlaceAligned<TsProgressBar>(this, sPanel6, "pbScanProgress", alClient, 0);
  pbScanProgress->SetSmooth(true);

  lvFiles = PlaceAligned<TsListView>(this, sPanel4, "lvFiles", alClient, 0);
  lvFiles->SetViewStyle(vsReport);
  lvFiles->SetCheckboxes(true);
  lvFiles->SetGridLines(true);
  lvFiles->SetOwnerData(true);
  lvFiles->SetReadOnly(true);
  lvFiles->SetRowSelect(true);
  lvFiles->SetColor(clWhite);
  lvFiles->SetSmallImages(ilFileIcons);
  AddColumn(lvFiles, "Name", 120);
  AddColumn(lvFiles, "Expected Condition", 80);
  AddColumn(lvFiles, "Type");
  AddColumn(lvFiles, "Path", 200);
  AddColumn(lvFiles, "Size", 110);
  AddColumn(lvFiles, "Last Access Time", 120);
  lvFiles->OnAdvancedCustomDrawItem =
      TLVAdvancedCustomDrawItemEvent(this, &TfrmMainFormSk::lvFilesAdvancedCustomDrawItem);
  lvFiles->OnAdvancedCustomDrawSubItem =
      TLVAdvancedCustomDrawSubItemEvent(this, &TfrmMainFormSk::lvFilesAdvancedCustomDrawSubItem);
  lvFiles->OnData = TLVOwnerDataEvent(this, &TfrmMainFormSk::lvFilesData);
  lvFiles->OnKeyPress = TKeyPressEvent(this, &TfrmMainFormSk::lvFilesKeyPress);
  lvFiles->OnMouseDown = TMouseEvent(this, &TfrmMainFormSk::lvFilesMouseDown);
}

void TfrmMainFormSk::CreateStep3() {
  sTabSheet3 = PlaceSheet(this, pcMainView, "sTabSheet3", "3. Recover");

  sPanel5 = Place<TsPanel>(this, sTabSheet3, "sPanel5", 35, 51, 558, 334);
  sPanel5->SetCaption("");
  sPanel5->SetAnchors({});
  sPanel5->SetBevelOuter(bvNone);

  edDestFolder = Place<TsEdit>(this, sPanel5, "edDestFolder", 12, 30, 426, 24);
  UseFont(edDestFolder, "Tahoma", -13);
  edDestFolder->BoundLabel()->SetCaption("Select Destination Folder:");
  edDestFolder->BoundLabel()->SetLayout(sclTopLeft);
  edDestFolder->BoundLabel()->SetActive(true);
  btnBrowse = PlaceButton<TsBitBtn>(this, sPanel5, "btnBrowse", "Browse", 446, 28, 100, 28,
                                    &TfrmMainFormSk::btnBrowseClick, this);
  LoadGlyph(btnBrowse, pictures::kGlyphBrowse);
  cbxCreateFolders = Place<TsCheckBox>(this, sPanel5, "cbxCreateFolders", 12, 62, 260, 22);
  cbxCreateFolders->SetCaption("Keep folders structure");
  cbxCreateFolders->SetChecked(true);
  cbxCreateFolders->SetImgChecked(0);
  cbxCreateFolders->SetImgUnchecked(0);

  sLabel4 = PlaceLabel(this, sPanel5, "sLabel4", "If file already exist:", 12, 92);
  struct Policy {
    TsRadioButton*& button;
    const char* name;
    const char* caption;
    int left, width;
  };
  const Policy policies[] = {{rbRename, "rbRename", "Rename", 24, 110},
                             {rbOverwrite, "rbOverwrite", "Overwrite", 138, 120},
                             {rbSkip, "rbSkip", "Skip", 262, 90},
                             {rbPrompt, "rbPrompt", "Prompt for action", 356, 190}};
  for (const Policy& policy : policies) {
    policy.button = Place<TsRadioButton>(this, sPanel5, policy.name, policy.left, 114, policy.width, 22);
    policy.button->SetCaption(policy.caption);
  }
  rbRename->SetChecked(true);

  sGroupBox2 = Place<TsGroupBox>(this, sPanel5, "sGroupBox2", 12, 146, 534, 134);
  sGroupBox2->SetCaption("Recovery progress");
  UseFont(sGroupBox2, "Tahoma", -13);
  sLabel5 = PlaceLabel(this, sGroupBox2, "sLabel5", "File:", 12, 30);
  lblRecoversFile = PlaceLabel(this, sGroupBox2, "lblRecoversFile", "", 140, 30);
  sLabel6 = PlaceLabel(this, sGroupBox2, "sLabel6", "Current File:", 12, 62);
  pbFileProgress = Place<TsProgressBar>(this, sGroupBox2, "pbFileProgress", 140, 60, 270, 20);
  sLabel9 = PlaceLabel(this, sGroupBox2, "sLabel9", "Overall progress:", 12, 94);
  pbEntireProgress = Place<TsProgressBar>(this, sGroupBox2, "pbEntireProgress", 140, 92, 270, 20);
  for (TsProgressBar* bar : {pbFileProgress, pbEntireProgress}) {
    bar->SetSmooth(true);
    bar->SetProgressSkin("PROGRESSH");
  }
  btnStopRecovery = PlaceButton<TsBitBtn>(this, sGroupBox2, "btnStopRecovery", "Stop", 424, 70, 98, 32,
                                          &TfrmMainFormSk::btnStopRecoveryClick, this);
  btnStopRecovery->SetEnabled(false);
  LoadGlyph(btnStopRecovery, pictures::kGlyphStop);

  btnGotoStep1_1 = PlaceButton<TsBitBtn>(this, sPanel5, "btnGotoStep1_1", "Return back to disks selection", 12, 294,
                                         232, 32, &TfrmMainFormSk::btnGotoStep1_1Click, this);
  btnGotoStep1_1->SetMargin(6);
  LoadGlyph(btnGotoStep1_1, pictures::kGlyphBack);
  btnGotoStep2 = PlaceButton<TsBitBtn>(this, sPanel5, "btnGotoStep2", "Select another files", 250, 294, 160, 32,
                                       &TfrmMainFormSk::btnGotoStep2Click, this);
  btnGotoStep2->SetMargin(10);
  LoadGlyph(btnGotoStep2, pictures::kGlyphSelectFiles);
  btnStartRecovery = PlaceButton<TsBitBtn>(this, sPanel5, "btnStartRecovery", "Start Recovery!", 416, 294, 130, 32,
                                           &TfrmMainFormSk::btnStartRecoveryClick, this);
  LoadGlyph(btnStartRecovery, pictures::kGlyphStartRecovery);
}

void TfrmMainFormSk::AnchorControls() {
  // An anchor keeps the distance a control has to its parent's edges when it is set; the strip
  // has its laid-out size only now.
  sPanel2->HandleNeeded();
  btnGotoStep1->SetLeft(sPanel2->ClientWidth() - kStripMargin - btnGotoStep1->Width());
  btnGotoStep1->SetAnchors({akTop, akRight});
  FitFilterRow();
  // The file in progress keeps to the group box, with the margin "File:" has on the left: a
  // longer path loses its middle to "...", never the file's own name.
  lblRecoversFile->SetAutoSize(false);
  lblRecoversFile->SetEllipsisPosition(epPathEllipsis);
  lblRecoversFile->SetWidth(sGroupBox2->ClientWidth() - sLabel5->Left() - lblRecoversFile->Left());
  LimitSmallestSize();
}

void TfrmMainFormSk::FitFilterRow() {
  // The strip is designed for a maximised window; in a narrower one the filter box gives up
  // width so that "Set Filter" and the right-anchored return button still sit beside it.
  const int room = btnGotoStep1->Left() - 2 * kFilterRowGap - btnSetFilter->Width() - edNameFilter->Left();
  const int width = std::clamp(room, kFilterBoxMinWidth, kFilterBoxWidth);
  edNameFilter->SetWidth(width);
  btnSetFilter->SetLeft(edNameFilter->Left() + width + kFilterRowGap);
}

void TfrmMainFormSk::LimitSmallestSize() {
  // Steps 1 and 3 show their centred panels whole, with a margin; step 2 keeps its filter row
  // beside the return button and a list of a few rows under its strip.
  constexpr int kPanelMargin = 8, kSmallestListHeight = 120;
  const int panelsWidth = std::max(sPanel1->Width(), sPanel5->Width()) + 2 * kPanelMargin;
  const int panelsHeight = std::max(sPanel1->Height(), sPanel5->Height()) + 2 * kPanelMargin;
  const int filterRowWidth = edNameFilter->Left() + kFilterBoxMinWidth + 2 * kFilterRowGap + btnSetFilter->Width() +
                             btnGotoStep1->Width() + kStripMargin;
  const int scanStepHeight =
      sPanel2->Height() + ActionMainMenuBar1->Height() + kSmallestListHeight + sPanel6->Height();
  // What the window puts around a page (frame, banner, tabs) stays as the window is sized.
  Constraints().MinWidth = std::max(panelsWidth, filterRowWidth) + Width() - sTabSheet1->Width();
  Constraints().MinHeight = std::max(panelsHeight, scanStepHeight) + Height() - sTabSheet1->Height();
}

void TfrmMainFormSk::CreateActions() {
  StandardColorMap1 = Create<TStandardColorMap>(this);
  StandardColorMap1->SetName("StandardColorMap1");
  StandardColorMap1->Color = kBarColor;
  StandardColorMap1->BtnFrameColor = kBarColor;
  StandardColorMap1->SelectedColor = kBarColor;
  StandardColorMap1->UnusedColor = 0xFCF9F4;
  StandardColorMap1->HighlightColor = clWhite;
  StandardColorMap1->MenuColor = clMenu;

  ActionManager1 = Create<TActionManager>(this);
  ActionManager1->SetName("ActionManager1");
  ActionManager1->SetStyle("XP Style");
  struct Item {
    TAction*& action;
    const char* name;
    const char* category;
    const char* caption;
    void (TfrmMainFormSk::*execute)(TObject*);
  };
  const Item items[] = {
      {acSelectAll, "acSelectAll", "Files", "Select All", &TfrmMainFormSk::acSelectAllExecute},
      {acSelectNone, "acSelectNone", "Files", "Select None", &TfrmMainFormSk::acSelectNoneExecute},
      {acInvertSel, "acInvertSel", "Files", "Invert Selection", &TfrmMainFormSk::acInvertSelExecute},
      {acFilesSelectAll, "acFilesSelectAll", "All Files", "Select All", &TfrmMainFormSk::acFilesSelectAllExecute},
      {acFilesSelectNone, "acFilesSelectNone", "All Files", "Select None",
       &TfrmMainFormSk::acFilesSelectNoneExecute},
      {acFilesInvertSel, "acFilesInvertSel", "All Files", "Invert Selection",
       &TfrmMainFormSk::acFilesInvertSelExecute},
      {acTreeView, "acTreeView", "View", "Tree View", &TfrmMainFormSk::acTreeViewExecute},
      {acListView, "acListView", "View", "List View", &TfrmMainFormSk::acListViewExecute},
  };
  for (const Item& item : items) {
    item.action = Create<TAction>(this);
    item.action->SetName(item.name);
    item.action->SetCategory(item.category);
    item.action->SetCaption(item.caption);
    item.action->OnExecute = TNotifyEvent(this, item.execute);
    item.action->SetActionList(ActionManager1);
  }
  for (TAction* view : {acTreeView, acListView}) {
    view->SetAutoCheck(true);
    view->SetGroupIndex(1);
  }
  acTreeView->SetChecked(true);
}

void TfrmMainFormSk::CreateImageLists() {
  ilDiskIcons = Create<TImageList>(this);
  ilDiskIcons->SetName("ilDiskIcons");
  ilDiskIcons->SetSize(32, 32);
  ilDiskIcons->SetBkColor(clWhite);
  ilDiskIcons->SetDrawingStyle(dsTransparent);
  ilFileIcons = Create<TImageList>(this);
  ilFileIcons->SetName("ilFileIcons");
  ilFileIcons->SetBkColor(clWhite);
  Folders = Create<TImageList>(this);
  Folders->SetName("Folders");
  LoadStrip(Folders, pictures::kFolders);
  imgTreeStates = Create<TImageList>(this);
  imgTreeStates->SetName("imgTreeStates");
  LoadStrip(imgTreeStates, pictures::kTreeStates);
  // The disk list's check boxes: the tick pictures centred in cells as tall as a disk icon, as
  // the list puts a row's check box at the row's top.
  ilDiskStates = Create<TImageList>(this);
  ilDiskStates->SetName("ilDiskStates");
  ilDiskStates->SetSize(imgTreeStates->Width(), ilDiskIcons->Height());
  for (int picture : {pictures::kTickUnticked, pictures::kTickTicked}) {
    std::unique_ptr<TBitmap> cell = NewBitmap24(ilDiskStates->Width(), ilDiskStates->Height());
    cell->Canvas()->Brush()->SetColor(clFuchsia);
    cell->Canvas()->FillRect({0, 0, cell->Width(), cell->Height()});
    imgTreeStates->Draw(cell->Canvas(), 0, (cell->Height() - imgTreeStates->Height()) / 2, picture);
    ilDiskStates->AddMasked(cell.get(), clFuchsia);
  }
}

}  // namespace kw
