// Step 2 of the main window as a user meets it, in-process on the session's drives (E: FAT16
// with the demo tree, J: FAT16 with 10000 deleted files in 200 folders): the scan with its
// progress and completion box, the folder tree, the found-files list, the name filter, the
// ticks and the selection commands.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/FoundFilesView.h"
#include "app/IconList.h"
#include "app/Pictures.h"
#include "app/skMainForm.h"
#include "base/Format.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "engine/UndeleteErr.h"
#include "gui/Application.h"
#include "gui/MessageHook.h"
#include "skin/core/sGraphUtils.h"
#include "support/FatImageWriter.h"
#include "support/MappedImage.h"
#include "support/MenuProbe.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using kw::TfrmMainFormSk;
using Names = std::vector<std::string>;

// The deleted files of the demo tree on E:, as the scan names them (a deleted entry's first
// letter is lost), with their sizes.
constexpr int kDemoFiles = 5;
constexpr int64_t kDemoBytes = 1200 + 0 + 70000 + 150000 + 10;
constexpr int kDemoFolders = 4;  // E:, Documents, Old Letters, Pictures from the holiday
constexpr int kLargeFiles = 10000;

// The names the list shows, sorted.
Names ListedNames(kw::TCustomListView* list) {
  Names names;
  for (int row = 0; row < kwtest::ListRows(list); ++row) names.push_back(kwtest::ListCell(list, row, 0));
  std::sort(names.begin(), names.end());
  return names;
}

bool Logged(const std::string& text) {
  return kw::LogJournal && std::ranges::any_of(kw::LogJournal->Lines(), [&](const std::string& line) {
           return line.find(text) != std::string::npos;
         });
}

// A message box as the window showed it, with what the window looked like meanwhile.
struct Box {
  std::string text, caption;
  UINT flags;
  int page;
  bool abortEnabled;
};

class ScanStep : public ::testing::Test {
 protected:
  void SetUp() override {
    kw::InitIconList();
    form = kw::CreateOwned<TfrmMainFormSk>(nullptr);
    form->Show();
    kwtest::PumpUntilIdle();
    kw::Application->MessageBoxHook =
        kw::TMessageBoxHook([this](const std::string& text, const std::string& caption, UINT flags) {
          boxes.push_back({text, caption, flags, form->pcMainView->ActivePageIndex(), form->btnAbortScan->Enabled()});
          return IDOK;
        });
  }
  void TearDown() override {
    kw::Application->MessageBoxHook = nullptr;
    form.reset();
    kwtest::PumpUntilIdle();
    kw::DoneIconList();
  }

  void TickRow(const std::string& captionStart) {
    kw::TsListView* disks = form->lvDisks;
    for (int row = 0; row < kwtest::ListRows(disks); ++row)
      if (kwtest::ListCell(disks, row, 0).starts_with(captionStart)) ListView_SetCheckState(disks->Handle(), row, TRUE);
    kwtest::PumpUntilIdle();
  }
  // A ticked row of a FAT drive the system did not list when the window was made.
  void AddTickedFatRow(const std::string& caption) {
    kw::TListItem* row = form->lvDisks->Items()->Add();
    row->SetCaption(caption);
    row->SubItems()->Add("FAT");
    row->SetChecked(true);
  }
  void Click(kw::TWinControl* button) { SendMessageA(button->Handle(), BM_CLICK, 0, 0); }
  // Starts a scan of the ticked rows and waits for its completion box.
  void ScanTicked() {
    Click(form->btnStartScan);
    ASSERT_TRUE(kwtest::RunUntil([&] { return !boxes.empty(); })) << "the scan completes";
  }
  void ScanDemo() {
    TickRow("e:");
    ScanTicked();
  }
  void ShowListMode() {
    form->acListView->Execute();
    kwtest::PumpUntilIdle();
  }
  void ChooseFolder(kw::TTreeNode* node) {
    TreeView_SelectItem(form->tvDirs->Handle(), node->ItemId());
    kwtest::PumpUntilIdle();
  }
  kw::TTreeNode* NodeNamed(const std::string& text) {
    kw::TTreeNodes* nodes = form->tvDirs->Items();
    for (int i = 0; i < nodes->Count(); ++i)
      if (nodes->Item(i)->Text() == text) return nodes->Item(i);
    return nullptr;
  }
  std::string Selection() { return form->lblSelectedFiles->Caption(); }

  kw::TOwned<TfrmMainFormSk> form;
  std::vector<Box> boxes;
};

TEST_F(ScanStep, WithoutATickedRowNothingIsScanned) {
  Click(form->btnStartScan);
  kwtest::PumpUntilIdle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Please select at least one disk or folder");
  EXPECT_EQ(boxes[0].caption, "No disks were selected");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(form->pcMainView->ActivePageIndex(), 0);
  EXPECT_FALSE(Logged("New scan session started"));
}

TEST_F(ScanStep, AScanShowsItsFilesInTheTreeAndTheList) {
  ScanDemo();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Scan completed, 5 file(s) found");
  EXPECT_EQ(boxes[0].caption, "Information");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(boxes[0].page, 1) << "the box comes on step 2";
  EXPECT_FALSE(boxes[0].abortEnabled);
  EXPECT_TRUE(form->btnRecover->Enabled());
  EXPECT_EQ(form->pbScanProgress->Position(), 100);
  EXPECT_EQ(form->lblScanPercent->Caption(), "100%");
  EXPECT_EQ(Selection(), "Total 0 bytes in 0 file(s) selected");
  EXPECT_TRUE(Logged("New scan session started"));

  // Every folder on the way to a deleted file is a node standing for its folder entry.
  kw::TTreeNodes* nodes = form->tvDirs->Items();
  Names shape;
  for (int i = 0; i < nodes->Count(); ++i) {
    kw::TTreeNode* node = nodes->Item(i);
    auto* folder = static_cast<kw::PFileInfo>(node->Data());
    ASSERT_NE(folder, kw::PASSED_FOLDER_NODE) << node->Text();
    ASSERT_EQ(kw::MasterList->CheckEntry(folder), folder) << node->Text();
    EXPECT_TRUE(folder->IsFolder);
    EXPECT_EQ(kw::MasterList->GetData<kw::TTreeNode>(folder, kw::DATA_TREE_NODE), node);
    shape.push_back(std::string(2 * node->Level(), ' ') + node->Text() + " = " + folder->Name);
  }
  EXPECT_EQ(shape, (Names{"E:\\ = E:", "  Documents = Documents", "    Old Letters = Old Letters",
                          "  Pictures from the holiday = Pictures from the holiday"}));

  // Tree mode lists nothing until a folder is chosen, then that folder's files.
  EXPECT_TRUE(form->tvDirs->Visible());
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), 0);
  ChooseFolder(NodeNamed("Documents"));
  ASSERT_EQ(kwtest::ListRows(form->lvFiles), 1);
  Names texts;
  for (int column = 0; column < 6; ++column) texts.push_back(kwtest::ListCell(form->lvFiles, 0, column));
  EXPECT_EQ(texts[0], "$uarterly report 2026.doc");
  EXPECT_EQ(texts[1], "100") << "expected condition";
  EXPECT_EQ(texts[2], ".DOC");
  EXPECT_EQ(texts[3], "E:\\Documents\\");
  EXPECT_EQ(texts[4], "70000");
  EXPECT_EQ(texts[5], kw::FileTimeToText(kw::MasterList->ListFilter().GetRow(0)->LastWriteTime));
  EXPECT_NE(texts[5], "");
  ChooseFolder(NodeNamed("E:\\"));
  EXPECT_EQ(ListedNames(form->lvFiles), (Names{"$EADME.TXT", "$mpty file.txt"}));
  // Once the list has the focus, the tree still shows which folder is listed.
  kwtest::ClickOn(form->lvFiles, {form->lvFiles->Width() / 2, form->lvFiles->Height() - 30});
  ASSERT_TRUE(kwtest::RunUntil([&] { return GetFocus() == form->lvFiles->Handle(); }));
  kwtest::Settle(50);
  RECT item{};
  ASSERT_TRUE(TreeView_GetItemRect(form->tvDirs->Handle(), NodeNamed("E:\\")->ItemId(), &item, TRUE));
  HDC dc = GetDC(form->tvDirs->Handle());
  const COLORREF behindText = GetPixel(dc, item.left + 1, item.top + 1);
  ReleaseDC(form->tvDirs->Handle(), dc);
  EXPECT_NE(behindText, RGB(255, 255, 255)) << "the chosen folder stays marked in the tree";
  kwtest::SaveScreenshot(form->Handle(), "scan-step2-after-scan");

  // A node no found folder stands for lists nothing.
  ChooseFolder(form->tvDirs->Items()->AddObject(nullptr, "x:\\", kw::PASSED_FOLDER_NODE));
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), 0);
  form->acListView->Execute();
  kwtest::PumpUntilIdle();
  EXPECT_FALSE(form->tvDirs->Visible());
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), kDemoFiles) << "list mode lists every file";
  form->acTreeView->Execute();
  kwtest::PumpUntilIdle();
  EXPECT_TRUE(form->tvDirs->Visible());
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), 0);
}

// A click on a folder of the tree leaves the mouse free, as a click in the list does: the next
// click opens the View menu, ticks a row, or gives the name box the keys.
TEST_F(ScanStep, TheClickAfterAClickInTheTreeReachesWhereItIsMade) {
  ScanDemo();
  kw::TsTreeView* tree = form->tvDirs;
  kw::TTreeNode* documents = NodeNamed("Documents");
  documents->MakeVisible();
  auto clickFolder = [&] {
    const RECT label = documents->DisplayRect(true);
    kwtest::ClickOn(tree, {(label.left + label.right) / 2, (label.top + label.bottom) / 2});
    ASSERT_TRUE(kwtest::RunUntil([&] { return tree->Selected() == documents; })) << "the click chooses the folder";
    kwtest::PumpUntilIdle();
    ASSERT_EQ(kwtest::ListRows(form->lvFiles), 1);
    EXPECT_EQ(GetCapture(), nullptr) << "no window keeps the mouse after the click";
  };
  clickFolder();

  kwtest::MenuProbe menu;
  kwtest::ProbeNextMenu(menu, 0, "scan-step2-view-menu-after-tree-click", form->Handle());
  const RECT view = form->ActionMainMenuBar2->MenuRect(1);
  kwtest::ClickOn(form->ActionMainMenuBar2, {(view.left + view.right) / 2, (view.top + view.bottom) / 2});
  EXPECT_TRUE(kwtest::RunUntil([&] { return menu.seen; }, 5000)) << "the View menu opens";
  ASSERT_TRUE(kwtest::RunUntil([&] { return !FindWindowA("#32768", nullptr); }, 5000));
  EXPECT_EQ(menu.ids.size(), 2u) << "Tree View, List View";

  // Each click below follows one on the folder already chosen.
  clickFolder();
  RECT row{};
  ListView_GetItemRect(form->lvFiles->Handle(), 0, &row, LVIR_BOUNDS);
  kwtest::ClickOn(form->lvFiles, {row.left + 3, (row.top + row.bottom) / 2});
  EXPECT_TRUE(kwtest::RunUntil([&] { return kwtest::ListTicked(form->lvFiles, 0); }, 5000)) << "the row is ticked";

  clickFolder();
  form->edNameFilter->SetText("");
  kwtest::ClickCenter(form->edNameFilter);
  EXPECT_TRUE(kwtest::RunUntil([&] { return GetFocus() == form->edNameFilter->Handle(); }, 5000))
      << "the name box takes the focus";
  // A tree that renames its nodes opens its name editor a double-click time after a click on
  // the chosen node, over whatever took the focus meanwhile.
  kwtest::Settle(GetDoubleClickTime() + 100);
  EXPECT_EQ(TreeView_GetEditControl(tree->Handle()), nullptr) << "no folder name is edited";
  kwtest::TypeText("*.txt");
  kwtest::PressKey(VK_BACK);
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "scan-step2-name-box-after-tree-click");
  EXPECT_EQ(GetFocus(), form->edNameFilter->Handle());
  EXPECT_EQ(form->edNameFilter->Text(), "*.tx");
  EXPECT_EQ(tree->Selected(), documents) << "the tree keeps its folder";
  EXPECT_EQ(documents->Text(), "Documents");
}

TEST_F(ScanStep, TheNameFilterShowsTheFilesMatchingAnyOfItsMasks) {
  ScanDemo();
  ShowListMode();
  const Names all{"$EADME.TXT", "$each at sunset.jpg", "$etter to Anna.txt", "$mpty file.txt",
                  "$uarterly report 2026.doc"};
  const struct {
    const char* text;
    Names shown;
  } cases[] = {
      {"", all},
      {"*", all},
      {"*.*", all},
      {"*.txt", {"$EADME.TXT", "$etter to Anna.txt", "$mpty file.txt"}},
      {"*.txt;*.doc", {"$EADME.TXT", "$etter to Anna.txt", "$mpty file.txt", "$uarterly report 2026.doc"}},
      {"$e*", {"$EADME.TXT", "$each at sunset.jpg", "$etter to Anna.txt"}},
  };
  for (const auto& c : cases) {
    form->edNameFilter->SetText(c.text);
    Click(form->btnSetFilter);
    kwtest::PumpUntilIdle();
    EXPECT_EQ(ListedNames(form->lvFiles), c.shown) << "filter \"" << c.text << "\"";
  }
  // Enter in the filter box sets the filter too.
  form->edNameFilter->SetText("*.jpg");
  SendMessageA(form->edNameFilter->Handle(), WM_KEYDOWN, VK_RETURN, 0);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(ListedNames(form->lvFiles), (Names{"$each at sunset.jpg"}));
}

TEST_F(ScanStep, ARowIsTickedByAClickInItsTickSquareOrBySpace) {
  ScanDemo();
  ShowListMode();
  kw::TsListView* list = form->lvFiles;
  RECT row{};
  ListView_GetItemRect(list->Handle(), 0, &row, LVIR_BOUNDS);
  const int middle = (row.top + row.bottom) / 2;
  const int64_t size = kw::MasterList->ListFilter().GetRow(0)->Size;

  // The mouse and the keyboard of the test's screen.
  kwtest::ClickOn(list, {row.left + 3, middle});
  EXPECT_TRUE(kwtest::RunUntil([&] { return kwtest::ListTicked(list, 0); })) << "a click in the tick square ticks";
  kwtest::Settle();
  EXPECT_TRUE(kwtest::ListTicked(list, 0)) << "once";
  EXPECT_EQ(Selection(), kw::SelectionText(size, 1));

  // The rows show the program's tick picture, ticked or not, over their own colour.
  UpdateWindow(list->Handle());
  for (const int r : {0, 1}) {
    const int picture = r == 0 ? kw::pictures::kTickTicked : kw::pictures::kTickUnticked;
    kw::TImageList* ticks = form->imgTreeStates;
    RECT bounds{};
    ListView_GetItemRect(list->Handle(), r, &bounds, LVIR_BOUNDS);
    const int top = bounds.top + (bounds.bottom - bounds.top - ticks->Height()) / 2;
    HDC screen = GetDC(list->Handle());
    // The row's colour where the list fills it: right of the short text of its second column.
    RECT cell{};
    ListView_GetSubItemRect(list->Handle(), r, 1, LVIR_BOUNDS, &cell);
    const COLORREF rowColour = GetPixel(screen, cell.right - 4, (cell.top + cell.bottom) / 2);
    auto expected = kw::NewBitmap24(ticks->Width(), ticks->Height());
    expected->Canvas()->Brush()->SetColor(static_cast<kw::TColor>(rowColour));
    expected->Canvas()->FillRect({0, 0, ticks->Width(), ticks->Height()});
    ticks->Draw(expected->Canvas(), 0, 0, picture);
    int differ = 0;
    for (int y = 0; y < ticks->Height(); ++y)
      for (int x = 0; x < ticks->Width(); ++x)
        if (GetPixel(screen, bounds.left + x, top + y) != GetPixel(expected->Canvas()->Handle(), x, y)) ++differ;
    ReleaseDC(list->Handle(), screen);
    EXPECT_EQ(differ, 0) << "row " << r;
  }

  kwtest::ClickOn(list, {row.left + 3 + (row.bottom - row.top), middle});
  EXPECT_TRUE(kwtest::RunUntil([&] { return ListView_GetItemState(list->Handle(), 0, LVIS_SELECTED) != 0; }))
      << "a click right of the square selects the row";
  kwtest::Settle();
  EXPECT_TRUE(kwtest::ListTicked(list, 0)) << "and leaves its tick";
  kwtest::SaveScreenshot(form->Handle(), "scan-step2-ticked-row");

  kwtest::PressKey(VK_SPACE);
  EXPECT_TRUE(kwtest::RunUntil([&] { return !kwtest::ListTicked(list, 0); })) << "space toggles the selected row";
  kwtest::Settle();
  EXPECT_FALSE(kwtest::ListTicked(list, 0)) << "once";
  EXPECT_EQ(Selection(), "Total 0 bytes in 0 file(s) selected");
}

TEST_F(ScanStep, SelectionCommandsTickTheVisibleRowsOrEveryEntry) {
  ScanDemo();
  ShowListMode();
  const std::string none = "Total 0 bytes in 0 file(s) selected";
  const std::string allFiles = kw::SelectionText(kDemoBytes, kDemoFiles);
  // The commands of the "All Files" menu tick folders too, but the line counts files only.
  const std::string everything = kw::SelectionText(kDemoBytes, kDemoFiles);
  constexpr int64_t textBytes = 1200 + 0 + 10;  // the three ".txt" files
  const struct {
    const char* filter;
    kw::TAction* TfrmMainFormSk::*command;
    std::string selection;
  } steps[] = {
      {"*.*", &TfrmMainFormSk::acSelectAll, allFiles},
      {"*.*", &TfrmMainFormSk::acInvertSel, none},
      {"*.txt", &TfrmMainFormSk::acSelectAll, kw::SelectionText(textBytes, 3)},
      {"*.*", &TfrmMainFormSk::acInvertSel, kw::SelectionText(kDemoBytes - textBytes, 2)},
      {"*.txt", &TfrmMainFormSk::acSelectNone, kw::SelectionText(kDemoBytes - textBytes, 2)},
      {"*.txt", &TfrmMainFormSk::acFilesSelectAll, everything},
      {"*.txt", &TfrmMainFormSk::acSelectNone, kw::SelectionText(kDemoBytes - textBytes, 2)},
      {"*.txt", &TfrmMainFormSk::acFilesInvertSel, kw::SelectionText(textBytes, 3)},
      {"*.*", &TfrmMainFormSk::acFilesSelectNone, none},
  };
  for (const auto& step : steps) {
    form->edNameFilter->SetText(step.filter);
    Click(form->btnSetFilter);
    ((*form).*step.command)->Execute();
    kwtest::PumpUntilIdle();
    EXPECT_EQ(Selection(), step.selection) << ((*form).*step.command)->Name() << " over " << step.filter;
    // The ticks shown are the entries' own.
    for (int row = 0; row < kwtest::ListRows(form->lvFiles); ++row)
      EXPECT_EQ(kwtest::ListTicked(form->lvFiles, row), kw::MasterList->ListFilter().GetRow(row)->Tick == 1) << row;
  }
  form->acFilesSelectAll->Execute();
  int tickedFolders = 0;
  for (int32_t i = 0; i < kw::MasterList->Count(); ++i)
    tickedFolders += kw::MasterList->GetEntry(i)->IsFolder && kw::MasterList->GetEntry(i)->Tick == 1;
  EXPECT_EQ(tickedFolders, kDemoFolders) << "folders are ticked";
  EXPECT_EQ(Selection(), everything) << "and not counted";
}

TEST_F(ScanStep, AbortEndsALargeScanThroughItsCompletion) {
  TickRow("j:");
  Click(form->btnStartScan);
  ASSERT_TRUE(kwtest::RunUntilEachMessage([&] { return form->tvDirs->Items()->Count() > 20 || !boxes.empty(); }));
  ASSERT_TRUE(boxes.empty()) << "the scan is still running";
  EXPECT_TRUE(form->btnAbortScan->Enabled());
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // painted, the scan held
  kwtest::SaveScreenshot(form->Handle(), "scan-step2-during-scan");
  Click(form->btnAbortScan);
  ASSERT_TRUE(kwtest::RunUntil([&] { return !boxes.empty(); }));
  ASSERT_EQ(boxes.size(), 1u);
  const int found = kw::MasterList->FileCount();
  EXPECT_LT(found, kLargeFiles);
  EXPECT_EQ(boxes[0].text, "Scan completed, " + std::to_string(found) + " file(s) found\r\n\r\nScan terminated by user");
  EXPECT_FALSE(boxes[0].abortEnabled);
  EXPECT_FALSE(form->btnAbortScan->Enabled());
  EXPECT_EQ(form->lblScanPercent->Caption(), "100%");
  kwtest::PumpMessages(100);  // a fixed time: nothing of the scan may arrive during it
  EXPECT_EQ(boxes.size(), 1u) << "nothing of the scan arrives after its completion";
}

TEST_F(ScanStep, AScanEndsWhileTheWindowIsResizedWithoutPause) {
  // Another thread resizes the window again and again, so painting is always waiting; the scan
  // must end all the same, not once the resizing stops.
  TickRow("e:");
  std::atomic<bool> ended{false}, resizing{true};
  HWND window = form->Handle();
  std::thread resizer([&] {
    const DWORD start = GetTickCount();
    for (int i = 0; !ended && GetTickCount() - start < 10000; ++i)
      SetWindowPos(window, nullptr, 0, 0, 700 + i % 60, 560 + i % 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    resizing = false;
    PostMessageA(window, WM_NULL, 0, 0);  // the loop below may wait for a message
  });
  Click(form->btnStartScan);
  // The program's own loop, which gives queued calls no turns of its own.
  while (boxes.empty() && resizing) kw::Application->HandleMessage();
  const bool endedWhileResizing = !boxes.empty();
  ended = true;
  kwtest::RunUntil([&] { return !resizing; });  // its last resize waits for this thread
  resizer.join();
  EXPECT_TRUE(endedWhileResizing) << "the scan waited for the resizing to stop";
  ASSERT_TRUE(kwtest::RunUntil([&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes[0].text, "Scan completed, 5 file(s) found");
}

TEST_F(ScanStep, ARowThatCannotBeScannedEndsTheScanAfterTheClickWithTheReason) {
  AddTickedFatRow("q: (GONE)");  // a drive gone by now
  ScanTicked();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Scan completed, 0 file(s) found\r\n\r\nDisk [-q-] not found or can't be scanned");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONWARNING)) << "a drive not scanned is no clean scan";
  EXPECT_EQ(boxes[0].page, 1) << "the box comes after the click has moved to step 2";
  EXPECT_FALSE(boxes[0].abortEnabled);
  EXPECT_FALSE(form->btnAbortScan->Enabled());
  EXPECT_TRUE(form->btnRecover->Enabled());
}

// The step with M: holding a FAT12 volume cut short: DOCS and its deleted file lie before the
// cut, the folder GONE after it.
class ScanStepWithACutVolume : public ScanStep {
 protected:
  void SetUp() override {
    kw::test::FatImageWriter::Dir root = image.Root();
    root.Entry({.Name83 = "DOCS       ", .Attributes = 0x10, .FirstCluster = 10});
    root.Entry({.Name83 = "GONE       ", .Attributes = 0x10, .FirstCluster = 950});
    image.SetFat(10, image.EndOfChain());
    image.SetFat(950, image.EndOfChain());
    image.Folder({10}).Entry({.Name83 = "FOUND   TXT", .FirstCluster = 100, .Size = 10, .Deleted = true});
    const std::string path = (kw::test::ScratchDir("scan-step-cut-volume") / "volume.img").string();
    image.Save(path);
    std::filesystem::resize_file(path, image.ClusterOffset(900));
    // Before the window makes its engine, which takes the drive for FAT by its boot sector.
    cut = std::make_unique<kw::test::MappedImage>(kw::test::kFatImageLetter, path);
    if (!cut->Mapped()) GTEST_SKIP() << "no drive to put a volume image on here";
    ScanStep::SetUp();
  }
  void TearDown() override {
    ScanStep::TearDown();
    cut.reset();
  }

  kw::test::FatImageWriter image{{.FatBits = 12, .ClusterCount = 1000}};
  std::unique_ptr<kw::test::MappedImage> cut;
};

TEST_F(ScanStepWithACutVolume, TheBoxNamesTheDriveNotReadWholeWithTheEnginesErrorsAndTheFilesStillFound) {
  TickRow("e:");
  // The system took the slot's file system when it was empty; the engine reads the volume itself.
  AddTickedFatRow("m: (CUT)");
  ScanTicked();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Scan completed, " + std::to_string(kDemoFiles + 1) + " file(s) found\r\n\r\n"
            "Drive M: could not be read whole; 1 file(s) were still found on it:\r\n"
            "Disk [-M-]: the volume is cut short: its boot sector gives " + std::to_string(image.VolumeBytes()) +
            " bytes, the disk holds " + std::to_string(image.ClusterOffset(900)) + "\r\n" +
            kw::Format("Disk [-M-]: the folder M:\\GONE\\ could not be read at offset $%.16x", image.ClusterOffset(950)));
  EXPECT_EQ(boxes[0].caption, "Information");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONWARNING)) << "a drive not read whole is no clean scan";
  ShowListMode();
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), kDemoFiles + 1) << "what could be read is listed";
}

// A scan that cannot start ends in a box that says so, never in one that says it completed.
TEST_F(ScanStep, AScanThatCannotStartIsSaidAsNotStarted) {
  TickRow("e:");
  // A scan the engine runs already, held on its first found files until this thread pumps.
  kw::TStringList roots;
  roots.Add("e:\\");
  kw::TScanMask mask;
  mask.Filter.Masks = "*.*";
  mask.Folders = &roots;
  ASSERT_EQ(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN), kw::ERR_NO_ERROR);
  Click(form->btnStartScan);
  ASSERT_TRUE(kwtest::RunUntil([&] { return !boxes.empty() && !kw::UndeleteMaster->Scanning(); }));
  kwtest::PumpUntilIdle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The scan could not start.\r\n\r\nCouldn't start scan: ERR_ALREADY_SCANNING");
  EXPECT_EQ(boxes[0].caption, "Scan failed");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(form->btnAbortScan->Enabled());
}

// M: holds a FAT volume when the window makes its engine, and nothing readable by the scan.
class ScanStepWithAnUnreadableVolume : public ScanStep {
 protected:
  void SetUp() override {
    image.Root().Entry({.Name83 = "FOUND   TXT", .FirstCluster = 10, .Size = 10, .Deleted = true});
    path = (kw::test::ScratchDir("scan-step-unreadable-volume") / "volume.img").string();
    image.Save(path);
    volume = std::make_unique<kw::test::MappedImage>(kw::test::kFatImageLetter, path);
    if (!volume->Mapped()) GTEST_SKIP() << "no drive to put a volume image on here";
    ScanStep::SetUp();
    // Emptied in place behind its letter: its boot sector can no longer be read.
    std::ofstream(std::string(1, kw::test::kFatImageLetter) + ":\\volume.img", std::ios::binary | std::ios::trunc);
  }
  void TearDown() override {
    ScanStep::TearDown();
    volume.reset();
  }

  kw::test::FatImageWriter image{{.FatBits = 12, .ClusterCount = 100}};
  std::string path;
  std::unique_ptr<kw::test::MappedImage> volume;
};

TEST_F(ScanStepWithAnUnreadableVolume, ADriveThatCouldNotBeScannedWarns) {
  TickRow("e:");
  AddTickedFatRow("m: (UNREADABLE)");
  ScanTicked();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Scan completed, " + std::to_string(kDemoFiles) +
                               " file(s) found\r\n\r\nCouldn't scan disk [-m-]: ERR_COULD_NOT_READ_DISK");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONWARNING)) << "a drive not scanned is no clean scan";
}

TEST_F(ScanStep, AFolderRowScansThatFolderOnly) {
  form->FolderPickerHook = [](HWND, const std::string&) { return std::string("E:\\Documents"); };
  Click(form->btnAddFolder);
  ScanTicked();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Scan completed, 2 file(s) found");
  ShowListMode();
  EXPECT_EQ(ListedNames(form->lvFiles), (Names{"$etter to Anna.txt", "$uarterly report 2026.doc"}));
}

TEST_F(ScanStep, FilesFoundTogetherSetTheListRowCountOnceNotOncePerFile) {
  // Each row count the list view is given costs it a relayout: one per found file kept the
  // window from its clicks for seconds on a larger volume.
  TickRow("j:");
  Click(form->btnStartScan);
  // Nothing found has reached the window yet: it waits for this thread.
  form->acListView->Execute();
  kw::TMessageHook hook;
  int counts = 0;
  hook.Subclass(form->lvFiles->Handle(), kw::TWndMethod([&](kw::TMessage& m) {
                  if (m.Msg == LVM_SETITEMCOUNT) ++counts;
                  hook.CallPrevious(m);
                }));
  ASSERT_TRUE(kwtest::RunUntil([&] { return !boxes.empty(); })) << "the scan completes";
  const int rows = kwtest::ListRows(form->lvFiles);
  ASSERT_GT(rows, 1000);
  EXPECT_GT(counts, 0);
  EXPECT_LE(counts, rows / 64) << rows << " rows";
  hook.Remove();
}

// "List View" while the scan runs ahead of the window, then "Invert Selection" at once: the files
// the window had not been told of yet are listed once when they reach it, and keep their ticks.
TEST_F(ScanStep, AFilterDuringAScanListsEachFileOnceAndInvertSelectionTicksEachRow) {
  TickRow("j:");
  Click(form->btnStartScan);
  // Nothing found reaches the window while this thread takes no messages: the scan goes on to
  // its bound of found files on their way (or stands still for 2 s).
  constexpr int32_t bound = (kw::TScanner::MaxBatchesInFlight + 1) * kw::TScanner::FoundBatchSize;
  for (int32_t seen = 0, still = 0; seen < bound && still < 2000; ++still) {
    Sleep(1);
    if (const int32_t now = kw::MasterList->FileCount(); now != seen) {
      seen = now;
      still = 0;
    }
  }
  form->ViewFilterRun().SetSliceLimits(INT32_MAX, INT32_MAX);  // the whole pass inside the click
  form->acListView->Execute();
  const int shown = kwtest::ListRows(form->lvFiles);
  // A loaded machine posts batches by their age, fewer files each, before they fill.
  ASSERT_GT(shown, int(kw::TScanner::FoundBatchSize)) << "files listed before the window was told of them";
  form->acInvertSel->Execute();
  ASSERT_TRUE(kwtest::RunUntil([&] { return !boxes.empty(); })) << "the scan completes";
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "scan-step2-inverted-during-scan");

  kw::TEngineGuard guard(kw::EngineLock());
  const kw::TListFilter& view = kw::MasterList->ListFilter();
  std::set<kw::PFileInfo> rows;
  for (int32_t i = 0; i < view.Count(); ++i) rows.insert(view.GetRow(i));
  EXPECT_EQ(view.Count(), kLargeFiles);
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), kLargeFiles);
  EXPECT_EQ(rows.size(), size_t(kLargeFiles)) << "each file once";
  int ticked = 0;
  int64_t tickedBytes = 0;
  for (int32_t i = 0; i < kw::MasterList->Count(); ++i) {
    const kw::PFileInfo entry = kw::MasterList->GetEntry(i);
    if (entry->Tick != 1) continue;
    ++ticked;
    tickedBytes += entry->Size;
  }
  EXPECT_EQ(ticked, shown) << "the rows shown when the selection was inverted, each ticked";
  EXPECT_EQ(Selection(), kw::SelectionText(tickedBytes, ticked));
}

// Runs the message loop one message at a time until `done`: never a drain of every waiting
// message, which runs each slice that the one before posts.
template <class F>
bool StepUntil(F&& done, DWORD ms = 20000) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    if (!kw::Application->ProcessMessage(msg)) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// A mask over a long list is applied in slices with the window's input between them: a key the
// user presses meanwhile waits behind one slice at most, not behind the whole list, and a newer
// mask ends the one under way, whose rows are never shown.
TEST_F(ScanStep, AMaskOverALongListLeavesTheWindowToItsInputAndANewerMaskEndsIt) {
  TickRow("j:");
  ScanTicked();
  ShowListMode();
  const int all = kwtest::ListRows(form->lvFiles);
  ASSERT_GT(all, 5000);
  kw::TViewFilterRun& run = form->ViewFilterRun();
  run.SetSliceLimits(25, 0);  // a slice of 25 entries: hundreds of slices for the list
  kw::TMessageHook hook;
  std::vector<int> counts;
  hook.Subclass(form->lvFiles->Handle(), kw::TWndMethod([&](kw::TMessage& m) {
                  if (m.Msg == LVM_SETITEMCOUNT) counts.push_back(static_cast<int>(m.WParam));
                  hook.CallPrevious(m);
                }));

  form->edNameFilter->SetText("*0*");
  Click(form->btnSetFilter);
  ASSERT_TRUE(run.Running()) << "a long list is not filtered inside the click";
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), all) << "the rows shown stay until the mask has been applied";
  ASSERT_TRUE(StepUntil([&] { return run.Slices() >= 5; }));
  ASSERT_TRUE(run.Running());

  // Enter pressed in the filter box with a newer mask, while this thread does not take messages.
  form->edNameFilter->SetText("*5*");
  SetForegroundWindow(form->Handle());
  SetFocus(form->edNameFilter->Handle());
  const int passes = run.Passes();
  kwtest::PressKey(VK_RETURN);
  for (int i = 0; i < 500 && HIWORD(GetQueueStatus(QS_KEY)) == 0; ++i) Sleep(10);
  ASSERT_NE(HIWORD(GetQueueStatus(QS_KEY)), 0) << "the key reached the window's queue";
  const int slicesBefore = run.Slices();
  ASSERT_TRUE(StepUntil([&] { return run.Passes() > passes; })) << "Enter set the newer mask";
  // The slice already on its way, then the newer mask's first slice inside the key's handling.
  EXPECT_LE(run.Slices() - slicesBefore, 2) << "the key waited behind the rest of the list";
  EXPECT_TRUE(counts.empty()) << "the first mask's rows were shown";

  ASSERT_TRUE(kwtest::RunUntil([&] { return !run.Running(); }));
  kwtest::PumpUntilIdle();
  int withFive = 0;
  for (int32_t i = 0; i < kw::MasterList->Count(); ++i) {
    const kw::PFileInfo entry = kw::MasterList->GetEntry(i);
    withFive += !entry->IsFolder && entry->Name.find('5') != std::string::npos;
  }
  ASSERT_GT(withFive, 0);
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), withFive);
  EXPECT_EQ(counts, std::vector<int>{withFive}) << "the view is updated once, with the newer mask's rows";
  for (const std::string& name : ListedNames(form->lvFiles)) ASSERT_NE(name.find('5'), std::string::npos) << name;
  hook.Remove();
}

TEST_F(ScanStep, LeavingTheStepEndsTheMaskUnderWay) {
  TickRow("j:");
  ScanTicked();
  ShowListMode();
  kw::TViewFilterRun& run = form->ViewFilterRun();
  run.SetSliceLimits(25, 0);
  form->edNameFilter->SetText("*0*");
  Click(form->btnSetFilter);
  ASSERT_TRUE(run.Running());
  Click(form->btnGotoStep1);
  EXPECT_FALSE(run.Running());
  EXPECT_EQ(form->pcMainView->ActivePageIndex(), 0);
  const int slices = run.Slices();
  kwtest::Settle();
  EXPECT_EQ(run.Slices(), slices) << "no slice runs after the step was left";
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), 0);
}

TEST_F(ScanStep, LeavingTheStepDuringAScanEmptiesTheViewAndDropsTheScan) {
  TickRow("j:");
  Click(form->btnStartScan);
  form->acListView->Execute();
  ASSERT_TRUE(kwtest::RunUntilEachMessage([&] { return form->tvDirs->Items()->Count() > 20 || !boxes.empty(); }));
  ASSERT_TRUE(boxes.empty()) << "the scan is still running";
  ASSERT_GT(kwtest::ListRows(form->lvFiles), 0);
  Click(form->btnGotoStep1);
  EXPECT_EQ(form->pcMainView->ActivePageIndex(), 0);
  EXPECT_EQ(form->tvDirs->Items()->Count(), 0);
  EXPECT_EQ(kwtest::ListRows(form->lvFiles), 0);
  kwtest::PumpMessages(200);  // a fixed time: the dropped scan's completion may not arrive during it
  EXPECT_TRUE(boxes.empty()) << "the left scan shows no completion";
}

}  // namespace
