// The main window as a user meets it, in-process on the session's drives (E: FAT16, F: FAT32,
// G: FAT12, J: a FAT16 volume with thousands of deleted files, H: NTFS when the session has it):
// the disk list, the steps and the engine the window makes on step 1 and frees on every return.
#include <gtest/gtest.h>

#include <cstdlib>
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DiskUtils.h"
#include "app/skMainForm.h"
#include "base/StringList.h"
#include "base/Thread.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "gui/Application.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using kw::TfrmMainFormSk;
using kwtest::RunUntil;

// One bit per letter with A as bit 0, so 'E' tests bit 4.
bool DriveExists(char letter) { return GetLogicalDrives() & (1u << (letter - 'A')); }

int ThreadCount() {
  // The snapshot holds the threads of every process, so only those owned by this process are
  // counted.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

// Returns the first row whose first column equals the caption exactly, or -1; the drive list shows
// letters in lower case, as in "e: (KWFAT16)".
int RowOf(kw::TCustomListView* list, const std::string& caption) {
  const int count = static_cast<int>(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row)
    if (kwtest::ListCell(list, row, 0) == caption) return row;
  return -1;
}

// The row of a drive, whatever label it shows.
int DriveRow(kw::TCustomListView* list, char letter) {
  const int count = static_cast<int>(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0));
  // rfind at position 0 is a prefix test: "h: (LABEL)" matches 'h', so the letter must be passed
  // in the case the list shows.
  for (int row = 0; row < count; ++row)
    if (kwtest::ListCell(list, row, 0).rfind(std::string(1, letter) + ": (", 0) == 0) return row;
  return -1;
}

// Ticks or unticks a row's check box as a click on it does: through the list window's state.
void SetTick(kw::TCustomListView* list, int row, bool ticked) {
  // Pumping afterwards lets the window's handlers for the change run before the caller reads the
  // tick back.
  ListView_SetCheckState(list->Handle(), row, ticked);
  kwtest::PumpUntilIdle();
}
bool Ticked(kw::TCustomListView* list, int row) { return ListView_GetCheckState(list->Handle(), row) != 0; }

// The darkest pixel of a cell's text as drawn on the screen (its channels' maximum, 0 = black).
int DarkestInCell(kw::TCustomListView* list, int row, int column) {
  RECT r{};
  // LVM_GETSUBITEMRECT reads the column from top and the part wanted from left, so both are set
  // before the call.
  r.top = column;
  r.left = LVIR_LABEL;
  SendMessageA(list->Handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  HDC dc = GetDC(list->Handle());
  int darkest = 255;
  // The whole label rectangle is scanned, background too. A white pixel scores 255 and never
  // lowers the result, so the text decides it: (0xC0,0xC0,0xC0) scores 0xC0, and (0x20,0x10,0x00)
  // scores 0x20.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      darkest = std::min<int>(darkest, std::max({GetRValue(c), GetGValue(c), GetBValue(c)}));
    }
  ReleaseDC(list->Handle(), dc);
  return darkest;
}

bool JournalHas(const std::string& text) {
  // Without a journal there is nothing to match.
  if (!kw::LogJournal) return false;
  for (const std::string& line : kw::LogJournal->Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class MainWindow : public ::testing::Test {
 protected:
  // The form is created without an owner and shown, and the pump lets step 1's setup, the engine
  // included, finish before the test body reads it.
  void SetUp() override {
    form = kw::CreateOwned<TfrmMainFormSk>(nullptr);
    form->Show();
    kwtest::PumpUntilIdle();
  }
  void TearDown() override {
    // The form goes first and the pump after it, so messages posted during its destruction are
    // handled before the next test makes another.
    form.reset();
    kwtest::PumpUntilIdle();
  }
  void Click(kw::TWinControl* button) {
    // BM_CLICK drives the button's own click handling, and the pump lets whatever it starts
    // finish.
    SendMessageA(button->Handle(), BM_CLICK, 0, 0);
    kwtest::PumpUntilIdle();
  }
  kw::TOwned<TfrmMainFormSk> form;
};

TEST_F(MainWindow, ListsTheDrivesWithTheirFileSystemsAndSizes) {
  ASSERT_TRUE(DriveExists('E') && DriveExists('F')) << "runs in the test session with its volumes";
  char caption[128] = {};
  GetWindowTextA(form->Handle(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Kestrowin 2.5 [FAT Only]");
  EXPECT_EQ(form->pcMainView->ActivePageIndex(), 0);
  RECT client{};
  GetClientRect(form->Handle(), &client);
  EXPECT_EQ(client.right, 635);
  EXPECT_EQ(client.bottom, 514);

  kw::TsListView* disks = form->lvDisks;
  const int rows = static_cast<int>(SendMessageA(disks->Handle(), LVM_GETITEMCOUNT, 0, 0));
  // One row per set bit of the drive mask, supported or not: drives C, E, F, G and J give 5 rows.
  EXPECT_EQ(rows, __builtin_popcount(GetLogicalDrives()));
  const int e = RowOf(disks, "e: (KWFAT16)"), f = RowOf(disks, "f: (KWFAT32)");
  ASSERT_GE(e, 0);
  ASSERT_GE(f, 0);
  EXPECT_EQ(kwtest::ListCell(disks, e, 1), "FAT");
  EXPECT_EQ(kwtest::ListCell(disks, f, 1), "FAT32");
  // Wine answers the sizes of the folder that stands for the drive.
  ULARGE_INTEGER freeBytes{}, totalBytes{};
  ASSERT_TRUE(GetDiskFreeSpaceExA("E:\\", nullptr, &totalBytes, &freeBytes));
  // Other processes write to that folder's disk meanwhile: the free space may have moved a little.
  const std::string freeText = kwtest::ListCell(disks, e, 2), freeNow = kw::SizeToText(
                                                                  static_cast<std::int64_t>(freeBytes.QuadPart));
  // Only the text's last three characters and its leading number are compared with a fresh
  // reading. atof reads the number, and the tolerance is 1% of the fresh value, so 100.8 passes
  // against 100.0.
  EXPECT_EQ(freeText.substr(freeText.size() - 3), freeNow.substr(freeNow.size() - 3)) << freeText;
  EXPECT_NEAR(std::atof(freeText.c_str()), std::atof(freeNow.c_str()), std::atof(freeNow.c_str()) * 0.01) << freeText;
  EXPECT_EQ(kwtest::ListCell(disks, e, 3), kw::SizeToText(static_cast<std::int64_t>(totalBytes.QuadPart)));
  EXPECT_EQ(RowOf(disks, "q: ()"), -1) << "a letter without a drive has no row";
  EXPECT_FALSE(Ticked(disks, e)) << "rows come unticked";

  if (DriveExists('H')) {
    const int h = DriveRow(disks, 'h');
    ASSERT_GE(h, 0);
    EXPECT_EQ(kwtest::ListCell(disks, h, 1), "NTFS - Not Supported!");
    EXPECT_GE(DarkestInCell(disks, h, 1), 0xA0) << "unsupported rows are drawn in silver";
  }
  EXPECT_LT(DarkestInCell(disks, e, 1), 0x60) << "supported rows are drawn in black";
  kwtest::SaveScreenshot(form->Handle(), "main-window-step1");
}

// From the table: FAT and FAT32 in any case are scannable and keep their text as given. Any other
// name gets " - Not Supported!" appended, and a row's text is recognised by that suffix whatever
// its case.
TEST(DiskRows, OnlyFatVolumesCanBeScanned) {
  const std::pair<const char*, bool> cases[] = {
      {"FAT", false}, {"FAT32", false}, {"fat32", false}, {"Fat", false}, {"NTFS - Not Supported!", true},
      {"Unknown - Not Supported!", true}, {"FAT12 - not supported!", true},
  };
  for (auto [text, unsupported] : cases) EXPECT_EQ(kw::IsNotSupportedRow(text), unsupported) << text;
  EXPECT_EQ(kw::DiskFileSystemText("fat32"), "fat32");
  EXPECT_EQ(kw::DiskFileSystemText("Fat"), "Fat");
  EXPECT_EQ(kw::DiskFileSystemText("NTFS"), "NTFS - Not Supported!");
  EXPECT_EQ(kw::DiskFileSystemText("FAT12"), "FAT12 - Not Supported!");
}

TEST_F(MainWindow, UnsupportedRowsUntickThemselves) {
  kw::TsListView* disks = form->lvDisks;
  const int e = RowOf(disks, "e: (KWFAT16)");
  ASSERT_GE(e, 0);
  // E: is ticked first to show that a supported row keeps its tick; the NTFS part is skipped where
  // the session has no H:.
  SetTick(disks, e, true);
  EXPECT_TRUE(Ticked(disks, e));
  if (!DriveExists('H')) GTEST_SKIP() << "no NTFS drive in this session";
  const int h = DriveRow(disks, 'h');
  ASSERT_GE(h, 0);
  SetTick(disks, h, true);
  EXPECT_FALSE(Ticked(disks, h));
  // Both the list window's state and the item object must have dropped the tick.
  EXPECT_FALSE(disks->Items()->Item(h)->Checked());
}

TEST_F(MainWindow, AddedFoldersAreTickedUnlessTheirDriveCannotBeScanned) {
  std::vector<std::string> titles;
  struct Case {
    std::string folder;
    bool ticked;
    std::string fileSystem;
  };
  std::vector<Case> cases = {{"E:\\", true, "FAT"}, {"F:\\", true, "FAT32"}};
  if (DriveExists('H')) cases.push_back({"H:\\", false, "NTFS - Not Supported!"});
  for (const Case& c : cases) {
    // The hook replaces the folder picker and answers with this pass's folder. It is set again
    // before each click, so it names the current case.
    form->FolderPickerHook = [&](HWND owner, const std::string& title) {
      EXPECT_EQ(owner, form->Handle());
      titles.push_back(title);
      return c.folder;
    };
    Click(form->btnAddFolder);
    // An added folder's row is captioned with the path itself and is ticked only when its file
    // system is supported.
    const int row = RowOf(form->lvDisks, c.folder);
    ASSERT_GE(row, 0) << c.folder;
    EXPECT_EQ(Ticked(form->lvDisks, row), c.ticked) << c.folder;
    EXPECT_EQ(kwtest::ListCell(form->lvDisks, row, 1), c.fileSystem) << c.folder;
  }
  EXPECT_EQ(titles, std::vector<std::string>(cases.size(), "Select Folder:"));

  const int rows = static_cast<int>(SendMessageA(form->lvDisks->Handle(), LVM_GETITEMCOUNT, 0, 0));
  // An empty string is how the hook reports a cancelled picker.
  form->FolderPickerHook = [](HWND, const std::string&) { return std::string(); };
  Click(form->btnAddFolder);
  EXPECT_EQ(SendMessageA(form->lvDisks->Handle(), LVM_GETITEMCOUNT, 0, 0), rows) << "a cancelled picker adds nothing";
}

TEST_F(MainWindow, ATabClickStaysOnTheStep) {
  HWND tabs = form->pcMainView->Handle();
  RECT tab{};
  TabCtrl_GetItemRect(tabs, 2, &tab);
  // Clicks the middle of the third tab with raw mouse messages, as a user's click reaches the
  // control; the window must stay on step 1 with its first sheet visible.
  const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(tabs, WM_LBUTTONUP, 0, at);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(form->pcMainView->ActivePageIndex(), 0);
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
  EXPECT_TRUE(IsWindowVisible(form->sTabSheet1->Handle()));
  EXPECT_FALSE(IsWindowVisible(form->sTabSheet3->Handle()));
}

// The pixels the tab strip of the page control shows on the screen, row by row.
std::vector<COLORREF> TabStripPixels(kw::TWinControl* tabs) {
  RECT strip{};
  TabCtrl_GetItemRect(tabs->Handle(), 0, &strip);
  HDC dc = GetDC(tabs->Handle());
  std::vector<COLORREF> pixels;
  // Scans every row from the top to four pixels below the first tab's bottom, across the full
  // width, in row-major order so that two captures compare element by element.
  for (int y = 0; y < strip.bottom + 4; ++y)
    for (int x = 0; x < tabs->Width(); ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(tabs->Handle(), dc);
  return pixels;
}

TEST_F(MainWindow, ATabClickLeavesTheTabStripShowingTheStepShown) {
  HWND tabs = form->pcMainView->Handle();
  // A full forced repaint first, so the reference capture shows the strip as drawn and not a
  // pending update.
  RedrawWindow(tabs, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const std::vector<COLORREF> before = TabStripPixels(form->pcMainView);
  for (int tab : {2, 1}) {
    RECT r{};
    TabCtrl_GetItemRect(tabs, tab, &r);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(tabs, WM_LBUTTONUP, 0, at);
    kwtest::PumpUntilIdle();
    ASSERT_EQ(form->pcMainView->ActivePageIndex(), 0);
    kwtest::SaveScreenshot(form->Handle(), "main-window-tab-" + std::to_string(tab) + "-clicked");
    // Exact equality: if any pixel of the clicked tab is drawn as chosen, the vectors differ.
    EXPECT_TRUE(TabStripPixels(form->pcMainView) == before) << "tab " << tab << " looks chosen while step 1 shows";
  }
}

TEST_F(MainWindow, EveryReturnToStepOneMakesANewEngineAndKeepsTheDiskRows) {
  ASSERT_NE(kw::UndeleteMaster, nullptr) << "step 1 shown: the engine is made";
  EXPECT_TRUE(JournalHas("Application started"));
  EXPECT_GT(kw::UndeleteMaster->ScannerCount(), 0) << "the engine's disk list is refreshed";
  // The master list's filter must hold exactly these six columns once step 1 is shown.
  const auto columns = kw::MasterList->ListFilter().Columns();
  EXPECT_EQ(columns, (kw::TCustiomDataFormat{kw::dffFileName, kw::dffCondition, kw::dffFileType, kw::dffFilePath,
                                             kw::dffFileSize, kw::dffLastWriteTime}));
  kw::TsListView* disks = form->lvDisks;
  std::vector<std::string> rowsBefore;
  // Each row is captured as its caption and file system joined, so the later comparison catches a
  // changed, lost or reordered row.
  for (int row = 0; row < disks->Items()->Count(); ++row) rowsBefore.push_back(kwtest::ListCell(disks, row, 0) + kwtest::ListCell(disks, row, 1));

  // Step 3 and back with its own button, then step 2 and back with its button.
  struct Trip {
    // Pointers to members: the handler that leaves step 1, and the button member, read with .*,
    // that returns to it.
    void (TfrmMainFormSk::*to)(kw::TObject*);
    int page;
    kw::TWindowState state;
    kw::TsBitBtn* TfrmMainFormSk::*back;
  };
  // Step 3 keeps the window normal and step 2 maximises it; each return must restore normal.
  const Trip trips[] = {{&TfrmMainFormSk::btnRecoverClick, 2, kw::wsNormal, &TfrmMainFormSk::btnGotoStep1_1},
                        {&TfrmMainFormSk::btnGotoStep2Click, 1, kw::wsMaximized, &TfrmMainFormSk::btnGotoStep1}};
  for (const Trip& trip : trips) {
    // A marker in the current journal. Its absence after the return shows the journal was replaced
    // along with the engine, while "Application started" shows the new one logged its start.
    kw::LogJournal->Log(kw::mtInformation, "the engine before the trip");
    ((*form).*trip.to)(form.get());
    kwtest::PumpUntilIdle();
    EXPECT_EQ(form->pcMainView->ActivePageIndex(), trip.page);
    EXPECT_EQ(form->WindowState(), trip.state);
    Click((*form).*trip.back);
    EXPECT_EQ(form->pcMainView->ActivePageIndex(), 0);
    EXPECT_EQ(form->WindowState(), kw::wsNormal);
    ASSERT_NE(kw::UndeleteMaster, nullptr);
    EXPECT_TRUE(JournalHas("Application started"));
    EXPECT_FALSE(JournalHas("the engine before the trip")) << "a new engine";
    EXPECT_GT(kw::UndeleteMaster->ScannerCount(), 0);
  }
  std::vector<std::string> rowsAfter;
  for (int row = 0; row < disks->Items()->Count(); ++row) rowsAfter.push_back(kwtest::ListCell(disks, row, 0) + kwtest::ListCell(disks, row, 1));
  EXPECT_EQ(rowsAfter, rowsBefore);
}

TEST_F(MainWindow, ReturningDuringAScanStopsItBeforeTheEngineGoes) {
  ASSERT_TRUE(DriveExists('J')) << "the session's large volume";
  // Counted before anything starts, so the end can check that every thread the scan added has
  // gone.
  const int threadsBefore = ThreadCount();
  // Goes through step 3 to step 2, so btnGotoStep1 below is the return a user makes from step 2.
  form->btnRecoverClick(form.get());
  form->btnGotoStep2Click(form.get());
  kw::TStringList roots;
  roots.Add("J:\\");
  roots.Add("E:\\");
  kw::TScanMask mask{};
  mask.Filter.Masks = "*.*";
  // The mask holds only the address of roots, so roots must outlive the scan.
  mask.Folders = &roots;
  int completions = 0;
  // Counts scan-complete events, which must still be 0 after the return.
  kw::UndeleteMaster->SetOnScanComplete([&](int32_t) { ++completions; });
  // StartScan gives 0 when the scan has started.
  ASSERT_EQ(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN), 0);
  // The first finds arrive; each of the thousands left waits for this thread to take it, so the
  // scan is still running when the user goes back.
  ASSERT_TRUE(kwtest::RunUntilEachMessage([] { return kw::MasterList->Count() > 0; }));
  ASSERT_TRUE(kw::UndeleteMaster->Scanning());
  Click(form->btnGotoStep1);
  EXPECT_EQ(form->pcMainView->ActivePageIndex(), 0);
  ASSERT_NE(kw::UndeleteMaster, nullptr);
  EXPECT_FALSE(kw::UndeleteMaster->Scanning()) << "the new engine runs nothing";
  EXPECT_EQ(completions, 0) << "the window cleared the scan-complete event before stopping";
  // Polled, because the scan threads may take a moment to exit after the stop.
  EXPECT_TRUE(RunUntil([&] { return ThreadCount() <= threadsBefore; })) << "every scan thread has ended";
}

TEST_F(MainWindow, ClosingDuringAScanEndsIt) {
  ASSERT_TRUE(DriveExists('J')) << "the session's large volume";
  kw::TStringList roots;
  roots.Add("J:\\");
  kw::TScanMask mask{};
  mask.Filter.Masks = "*.*";
  mask.Folders = &roots;
  ASSERT_EQ(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN), 0);
  ASSERT_TRUE(kwtest::RunUntilEachMessage([] { return kw::MasterList->Count() > 0; }));
  ASSERT_TRUE(kw::UndeleteMaster->Scanning());
  // SendMessageA returns only after WM_CLOSE is handled, so the engine must already be gone;
  // form.reset then destroys the closed form and must not bring an engine back.
  SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(kw::UndeleteMaster, nullptr) << "the engine went with the window's close";
  form.reset();
  EXPECT_EQ(kw::UndeleteMaster, nullptr);
}

std::string NameOf(kw::TControl* control) {
  // Controls without a name show as "(unnamed)" in fault messages.
  return control->Name().empty() ? std::string("(unnamed)") : control->Name();
}

// What is wrong with the layout a user sees: a visible control reaching out of its parent's
// client area, or two visible sibling controls covering each other.
void CollectLayoutFaults(kw::TWinControl* parent, std::vector<std::string>& faults) {
  const RECT client = parent->ClientRect();
  std::vector<kw::TControl*> shown;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    kw::TControl* c = parent->Controls(i);
    if (!c->Visible()) continue;
    const RECT r = c->BoundsRect();
    // Controls with no width or height are skipped and never counted as overlapping.
    if (r.right <= r.left || r.bottom <= r.top) continue;
    // Bounds are compared with the parent's client rectangle: a control at (600,10)-(640,30) in a
    // 635 by 514 client is reported as lying outside.
    if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom)
      faults.push_back(NameOf(c) + " lies outside " + NameOf(parent) + ": (" + std::to_string(r.left) + "," +
                       std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," + std::to_string(r.bottom) +
                       ") in " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
    // Each control is tested only against siblings shown before it, so each overlapping pair is
    // reported once with the later one named first; rectangles that only touch at an edge do not
    // intersect.
    for (kw::TControl* other : shown) {
      RECT both{};
      const RECT o = other->BoundsRect();
      if (IntersectRect(&both, &r, &o)) faults.push_back(NameOf(c) + " overlaps " + NameOf(other));
    }
    shown.push_back(c);
    // Windowed children are searched in turn against their own client areas, so faults inside
    // panels and pages are found too.
    if (auto* inner = dynamic_cast<kw::TWinControl*>(c)) CollectLayoutFaults(inner, faults);
  }
}

std::vector<std::string> LayoutFaults(kw::TWinControl* form) {
  std::vector<std::string> faults;
  CollectLayoutFaults(form, faults);
  return faults;
}

// A picture of the window as it now is. The picture is taken from the screen, which shows a
// window the system has just resized only once it has painted.
void SavePainted(TfrmMainFormSk& form, const std::string& name) {
  kwtest::Settle(300);
  kwtest::SaveScreenshot(form.Handle(), name);
}

// Waits until the window has taken the state: the system may size a maximised window later.
bool InState(TfrmMainFormSk& form, kw::TWindowState state) {
  // Maximised means zoomed with a client wider than the designed 635; normal means not zoomed with
  // exactly the designed 635 by 514 client.
  return RunUntil([&] {
    RECT client{};
    GetClientRect(form.Handle(), &client);
    return state == kw::wsMaximized ? IsZoomed(form.Handle()) && client.right > 635
                                    : !IsZoomed(form.Handle()) && client.right == 635 && client.bottom == 514;
  });
}

TEST_F(MainWindow, EveryStepIsLaidOutRightOnTheWayThereAndBack) {
  // The designed path: step 2 maximised, steps 1 and 3 normal; each step is also seen at the
  // other size, as a user who maximises or restores the window sees it.
  struct Stop {
    void (TfrmMainFormSk::*click)(kw::TObject*);
    int page;
    kw::TWindowState designed;
    const char* name;
  };
  const Stop walk[] = {{nullptr, 0, kw::wsNormal, "step1"},
                       {&TfrmMainFormSk::btnGotoStep2Click, 1, kw::wsMaximized, "step2"},
                       {&TfrmMainFormSk::btnRecoverClick, 2, kw::wsNormal, "step3"},
                       {&TfrmMainFormSk::btnGotoStep2Click, 1, kw::wsMaximized, "step2-again"},
                       {&TfrmMainFormSk::btnGotoStep1_1Click, 0, kw::wsNormal, "step1-again"}};
  // Each stop is reached by calling its handler directly, and the first by the fixture alone.
  // Layout is checked and pictured at the designed size, then at the other, then the designed
  // state is restored for the next stop.
  for (const Stop& stop : walk) {
    if (stop.click) ((*form).*stop.click)(form.get());
    ASSERT_TRUE(InState(*form, stop.designed)) << stop.name;
    ASSERT_EQ(form->pcMainView->ActivePageIndex(), stop.page) << stop.name;
    ASSERT_EQ(form->WindowState(), stop.designed) << stop.name;
    const std::string designed = stop.designed == kw::wsMaximized ? "maximised" : "normal";
    EXPECT_EQ(LayoutFaults(form.get()), std::vector<std::string>{}) << stop.name << ", " << designed;
    SavePainted(*form, "main-window-" + std::string(stop.name) + "-" + designed);

    // The other size, then back to the designed one.
    const kw::TWindowState other = stop.designed == kw::wsMaximized ? kw::wsNormal : kw::wsMaximized;
    form->SetWindowState(other);
    ASSERT_TRUE(InState(*form, other)) << stop.name;
    const std::string otherName = other == kw::wsMaximized ? "maximised" : "normal";
    EXPECT_EQ(LayoutFaults(form.get()), std::vector<std::string>{}) << stop.name << ", " << otherName;
    SavePainted(*form, "main-window-" + std::string(stop.name) + "-" + otherName);
    if (stop.page == 1) {
      // Integer division: a window 1280 pixels wide needs a tree 256 wide.
      EXPECT_EQ(form->tvDirs->Width(), form->Width() / 5) << "the tree takes a fifth of the window";
    }
    form->SetWindowState(stop.designed);
    ASSERT_TRUE(InState(*form, stop.designed)) << stop.name;
    if (stop.page == 1) {
      EXPECT_EQ(form->tvDirs->Width(), form->Width() / 5) << "the tree takes a fifth of the window";
    }
  }
}

// The window asked for a size, as the system's sizing by the frame asks for it: the window takes
// the nearest size it allows.
void AskForSize(TfrmMainFormSk& form, SIZE size) {
  // SWP_NOMOVE keeps the position; the window's size limits decide the size it takes, so a 1 by 1
  // request ends at its minimum.
  SetWindowPos(form.Handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE WindowSize(TfrmMainFormSk& form) {
  const RECT r = form.BoundsRect();
  return {r.right - r.left, r.bottom - r.top};
}

// Waits until a window has painted all it was asked to.
bool Painted(kw::TWinControl* control) {
  // GetUpdateRect returns zero once no part of the window is waiting to be painted.
  return RunUntil([&] { return !GetUpdateRect(control->Handle(), nullptr, FALSE); });
}

TEST_F(MainWindow, EveryStepHoldsItsLayoutAtTheSmallestSizeTheWindowTakes) {
  const SIZE designed = WindowSize(*form);
  AskForSize(*form, {1, 1});
  const SIZE smallest = WindowSize(*form);
  MINMAXINFO limits{};
  // The window's own answer to WM_GETMINMAXINFO, starting from a zeroed structure, gives the
  // minimum that the 1 by 1 request must have reached.
  SendMessageA(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(smallest.cx, limits.ptMinTrackSize.x);
  EXPECT_EQ(smallest.cy, limits.ptMinTrackSize.y);
  EXPECT_LT(smallest.cx, designed.cx) << "the window can be made narrower than designed";

  struct Step {
    void (TfrmMainFormSk::*click)(kw::TObject*);
    int page;
    const char* name;
  };
  const Step steps[] = {{&TfrmMainFormSk::btnGotoStep1Click, 0, "step1"},
                        {&TfrmMainFormSk::btnGotoStep2Click, 1, "step2"},
                        {&TfrmMainFormSk::btnRecoverClick, 2, "step3"}};
  for (const Step& step : steps) {
    ((*form).*step.click)(form.get());
    // Step 2 maximises the window, so each step is first brought back to normal before a size is
    // asked for.
    form->SetWindowState(kw::wsNormal);
    ASSERT_TRUE(RunUntil([&] { return !IsZoomed(form->Handle()); })) << step.name;
    AskForSize(*form, {1, 1});
    ASSERT_EQ(form->pcMainView->ActivePageIndex(), step.page) << step.name;
    // The resize may arrive later, so the size is polled until it reaches the smallest.
    EXPECT_TRUE(RunUntil([&] {
      return WindowSize(*form).cx == smallest.cx && WindowSize(*form).cy == smallest.cy;
    })) << step.name;
    EXPECT_EQ(LayoutFaults(form.get()), std::vector<std::string>{}) << step.name << ", smallest";
    if (step.page == 1) {
      EXPECT_GE(SendMessageA(form->lvFiles->Handle(), LVM_GETCOUNTPERPAGE, 0, 0), 5) << "the file list keeps rows";
    }
    SavePainted(*form, "main-window-" + std::string(step.name) + "-smallest");
  }
}

TEST_F(MainWindow, TheFileInProgressStaysInsideItsBoxHoweverLongItsPath) {
  form->btnRecoverClick(nullptr);
  kw::TsGroupBox* box = form->sGroupBox2;
  ASSERT_TRUE(Painted(box));
  const RECT line = form->lblRecoversFile->BoundsRect();
  // What the box shows right of the line's space, its border included.
  auto strip = [&] {
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(box->Handle());
    for (int y = line.top; y < line.bottom; ++y)
      for (int x = line.right; x < box->Width(); ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(box->Handle(), dc);
    return pixels;
  };
  // Captured first with the label's initial caption and then with a long path; any pixel that
  // changes means text was drawn past the label's right edge.
  const std::vector<COLORREF> unnamed = strip();
  ASSERT_FALSE(unnamed.empty()) << "the line ends before the box does";

  form->lblRecoversFile->SetCaption(
      "E:\\Documents\\A folder with a rather long name\\And another one below it\\Quarterly report 2026.doc");
  ASSERT_TRUE(Painted(box));
  const std::vector<COLORREF> named = strip();
  int written = 0;
  // Counts the positions where the two captures differ.
  for (size_t i = 0; i < named.size(); ++i) written += named[i] != unnamed[i];
  EXPECT_EQ(written, 0) << "pixels of the name right of its space, over the box's border";
  SavePainted(*form, "main-window-long-file-name");
}

TEST_F(MainWindow, TheDiskListsCheckBoxesSitOnTheMiddleOfTheirRows) {
  kw::TsListView* disks = form->lvDisks;
  // E: must not be row 0, so that row 0 stays unticked and the two rows give both pictures.
  const int ticked = DriveRow(disks, 'e');
  ASSERT_GT(ticked, 0) << "E: comes after another drive";
  disks->Items()->Item(ticked)->SetChecked(true);  // both pictures: unticked and ticked
  ASSERT_TRUE(Painted(disks));
  HDC dc = GetDC(disks->Handle());
  for (int row : {0, ticked}) {
    RECT bounds{LVIR_BOUNDS, 0, 0, 0}, icon{LVIR_ICON, 0, 0, 0};
    SendMessageA(disks->Handle(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    SendMessageA(disks->Handle(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&icon));
    // The check box: what is not the row's white left of the icon.
    int top = bounds.bottom, bottom = bounds.top;
    // top and bottom start inverted, so any non-white pixel narrows them to the box's extent;
    // finding none leaves top >= bottom.
    for (int y = bounds.top; y < bounds.bottom; ++y)
      for (int x = bounds.left; x < icon.left; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
          top = std::min<int>(top, y);
          bottom = std::max<int>(bottom, y + 1);
        }
    ASSERT_LT(top, bottom) << "row " << row << " shows its check box";
    // The sums are doubled centres, so a tolerance of 2 lets the centres differ by one pixel: a
    // box at 3-16 (sum 19) against an icon at 2-18 (sum 20) passes.
    EXPECT_LE(std::abs((top + bottom) - (icon.top + icon.bottom)), 2)
        << "row " << row << ": box " << top << "-" << bottom << ", icon " << icon.top << "-" << icon.bottom;
    EXPECT_LE(std::abs((top + bottom) - (bounds.top + bounds.bottom)), 2) << "row " << row;
  }
  ReleaseDC(disks->Handle(), dc);
  SavePainted(*form, "main-window-disk-ticks");

  // A click on the box's middle still changes its row's tick.
  RECT row{LVIR_BOUNDS, 0, 0, 0}, icon{LVIR_ICON, 0, 0, 0};
  SendMessageA(disks->Handle(), LVM_GETITEMRECT, ticked, reinterpret_cast<LPARAM>(&row));
  SendMessageA(disks->Handle(), LVM_GETITEMRECT, ticked, reinterpret_cast<LPARAM>(&icon));
  // The point halfway between the row's left and the icon's left, on the row's vertical middle, is
  // taken as the box's middle; the click must untick the row ticked above.
  kwtest::ClickOn(disks, {(row.left + icon.left) / 2, (row.top + row.bottom) / 2});
  EXPECT_TRUE(RunUntil([&] { return !Ticked(disks, ticked); }));
}

// The header breaks a caption between words and shows its first line only: a column as narrow as
// designed showed "Free Space" as "Free" in a font a few pixels wider than the designed one.
TEST_F(MainWindow, TheDiskListsHeaderShowsEveryCaptionWhole) {
  kw::TsListView* disks = form->lvDisks;
  const HWND header = disks->HeaderHandle();
  ASSERT_TRUE(Painted(disks));
  ASSERT_TRUE(RunUntil([&] { return !GetUpdateRect(header, nullptr, FALSE); }));
  // A memory DC with the list's font selected measures each caption as it should be drawn; the old
  // font is put back before the DC is deleted.
  HDC measure = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(measure, disks->Font()->Handle());
  HDC dc = GetDC(header);
  for (int column = 0; column < 4; ++column) {
    const std::string caption = disks->Columns()->Items(column)->Caption();
    SIZE text{};
    GetTextExtentPoint32A(measure, caption.c_str(), static_cast<int>(caption.size()), &text);
    RECT item{};
    SendMessageA(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&item));
    int inkRight = item.left;  // right of the caption's last dark pixel
    // Ink is any pixel whose red channel is below 0x60, searched 2 pixels in from each edge of the
    // item. An item starting at 100 with a caption 60 wide needs ink reaching x 156.
    for (int y = item.top; y < item.bottom; ++y)
      for (int x = item.left + 2; x < item.right - 2; ++x)
        if (GetRValue(GetPixel(dc, x, y)) < 0x60) inkRight = std::max<int>(inkRight, x + 1);
    // A few pixels of a last letter may be too faint to count; a cut caption lacks a whole word.
    EXPECT_GE(inkRight, item.left + 4 + text.cx - 8) << caption << " is cut";
  }
  ReleaseDC(header, dc);
  SelectObject(measure, oldFont);
  DeleteDC(measure);
}

}  // namespace
