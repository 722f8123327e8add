// List views in report view: items and columns as the window shows them, check boxes, an
// owner-data list of 100 000 rows, and custom-draw colours reaching the screen.
#include <algorithm>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "gui/ListView.h"
#include "gui/TreeView.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using kwtest::FormTest;

// The check box of a row: at the left of the row, as wide as the row is high.
POINT CheckBoxPoint(kw::TListItem* item) {
  // Example: a row with left 0, top 34 and bottom 51 gives (8, 42), the middle of the square that
  // is as wide as the row is high.
  const RECT r = item->DisplayRect(kw::drBounds);
  return {r.left + (r.bottom - r.top) / 2, (r.top + r.bottom) / 2};
}

// Fixture with a read-only report list filling the form, with check boxes and whole-row selection,
// and three columns 170, 100 and 70 pixels wide.
class ListViews : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    list->SetParent(form.get());
    list->SetAlign(kw::alClient);
    list->SetViewStyle(kw::vsReport);
    list->SetCheckboxes(true);
    list->SetRowSelect(true);
    list->SetReadOnly(true);
    const std::pair<const char*, int> columns[] = {{"Disk or Folder", 170}, {"File System", 100}, {"Free Space", 70}};
    for (auto [caption, width] : columns) {
      kw::TListColumn* column = list->Columns()->Add();
      column->SetCaption(caption);
      column->SetWidth(width);
    }
  }
  kw::TListView* list = kw::Create<kw::TListView>(form.get());
};

TEST_F(ListViews, ItemsShowTheirCaptionsAndSubItems) {
  // The one `data` address is given to all three rows, so Data() must give back the very pointer
  // that was set.
  int data = 7;
  for (const char* drive : {"C: (system)", "E: (DEMO)", "F: ()"}) {
    kw::TListItem* item = list->Items()->Add();
    item->SetCaption(drive);
    item->SubItems()->Add("FAT32");
    item->SubItems()->Add("12 MB");
    item->SetData(&data);
  }
  // Set before Show creates the window, so the tick has to reach the window when it is made.
  list->Items()->Item(2)->SetChecked(true);
  form->Show();
  kwtest::Settle(50);
  EXPECT_EQ(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(kwtest::ListCell(list, 1, 0), "E: (DEMO)");
  EXPECT_EQ(kwtest::ListCell(list, 1, 1), "FAT32");
  EXPECT_EQ(kwtest::ListCell(list, 2, 2), "12 MB");
  EXPECT_EQ(list->Items()->Item(2)->Data(), &data);
  EXPECT_TRUE(kwtest::ListTicked(list, 2)) << "checked before the window existed";
  EXPECT_FALSE(kwtest::ListTicked(list, 1));

  // Sub-item 0 is the second column, which is what ListCell(list, 1, 1) reads back.
  list->Items()->Item(1)->SubItems()->Put(0, "NTFS - Not Supported!");
  EXPECT_EQ(kwtest::ListCell(list, 1, 1), "NTFS - Not Supported!");
  // With row 0 gone the others move up and are renumbered, so the old row 1 is now at index 0.
  list->Items()->Delete(0);
  EXPECT_EQ(kwtest::ListCell(list, 0, 0), "E: (DEMO)");
  EXPECT_EQ(list->Items()->Item(0)->Index(), 0);

  const RECT r = list->Items()->Item(1)->DisplayRect(kw::drBounds);
  // x = left + 200 falls in the second column (170 to 270); with row select on, GetItemAt still
  // returns the row.
  EXPECT_EQ(list->GetItemAt(r.left + 200, (r.top + r.bottom) / 2), list->Items()->Item(1)) << "a sub-item is the row";
  list->Items()->Clear();
  EXPECT_EQ(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViews, AClickOnTheCheckBoxTogglesOnceAndOnChangeMayUndoIt) {
  for (const char* drive : {"E: (DEMO)", "G: () NTFS"}) list->Items()->Add()->SetCaption(drive);
  std::vector<int> changed;
  list->OnChange = kw::TLVChangeEvent([&](kw::TObject*, kw::TListItem* item, kw::TItemChange change) {
    // Only state changes are recorded, so any other change does not add an entry.
    if (change != kw::ctState) return;
    changed.push_back(item->Index());
    // A row that cannot be scanned unticks itself at once.
    if (item->Index() == 1 && item->Checked()) item->SetChecked(false);
  });
  form->Show();
  kwtest::Settle(50);

  kwtest::ClickOn(list, CheckBoxPoint(list->Items()->Item(0)));
  kwtest::RunUntil([&] { return !changed.empty(); });
  kwtest::Settle();
  EXPECT_EQ(changed, (std::vector<int>{0}));
  EXPECT_TRUE(list->Items()->Item(0)->Checked());
  EXPECT_TRUE(kwtest::ListTicked(list, 0));

  changed.clear();
  kwtest::ClickOn(list, CheckBoxPoint(list->Items()->Item(1)));
  kwtest::RunUntil([&] { return changed.size() >= 2; });
  kwtest::Settle();
  // Two entries for row 1: the click ticks it, and the handler's SetChecked(false) causes the
  // second change.
  EXPECT_EQ(changed, (std::vector<int>{1, 1}));
  EXPECT_FALSE(list->Items()->Item(1)->Checked());
  EXPECT_FALSE(kwtest::ListTicked(list, 1));
}

TEST_F(ListViews, HeaderClicksAndSelectionsAreReported) {
  for (const char* drive : {"E: (DEMO)", "F: (DATA)"}) list->Items()->Add()->SetCaption(drive);
  std::vector<int> columns;
  std::vector<std::pair<int, bool>> selections;
  list->OnColumnClick = kw::TLVColumnClickEvent([&](kw::TObject*, kw::TListColumn* c) { columns.push_back(c->Index()); });
  list->OnSelectItem = kw::TLVSelectItemEvent(
      [&](kw::TObject*, kw::TListItem* item, bool selected) { selections.push_back({item->Index(), selected}); });
  form->Show();
  kwtest::Settle(50);

  // The header is the list view's child; HDM_GETITEMRECT gives column 1's rectangle in header
  // client coordinates, which is why ClientToScreen uses the header.
  HWND header = reinterpret_cast<HWND>(SendMessageA(list->Handle(), LVM_GETHEADER, 0, 0));
  RECT second{};
  SendMessageA(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  POINT at{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
  ClientToScreen(header, &at);
  kwtest::ClickAt(at);
  kwtest::RunUntil([&] { return !columns.empty(); });
  EXPECT_EQ(columns, (std::vector<int>{1}));

  list->Items()->Item(0)->SetSelected(true);
  list->SetSelected(list->Items()->Item(1));
  // Selecting row 1 through the list first deselects row 0, so three events arrive in this order.
  const std::vector<std::pair<int, bool>> expected = {{0, true}, {0, false}, {1, true}};
  EXPECT_EQ(selections, expected);
  EXPECT_EQ(list->Selected(), list->Items()->Item(1));
}

// An owner-data list over the program's own rows, ticked by the program's handlers.
// Rows drawn in their own colour and, every other one, in bold: a hundred repaints make no new
// GDI objects, and no font the window still has selected is deleted under it.
TEST_F(ListViews, RepaintsWithCustomDrawnFontsMakeAndDeleteNoGdiObjects) {
  for (int i = 0; i < 12; ++i) {
    kw::TListItem* item = list->Items()->Add();
    item->SetCaption("row " + std::to_string(i));
    // Every third row, starting with row 0, gets "Not supported".
    item->SubItems()->Add(i % 3 ? "FAT32" : "Not supported");
  }
  std::vector<HGDIOBJ> selectedBefore;  // the font in the DC as each row starts
  list->OnAdvancedCustomDrawItem = kw::TLVAdvancedCustomDrawItemEvent(
      [&](kw::TCustomListView* sender, kw::TListItem* item, kw::TCustomDrawState, kw::TCustomDrawStage, bool&) {
        // Taken before the handler changes colour or style, so each entry is the font the DC held
        // when that row began.
        selectedBefore.push_back(GetCurrentObject(sender->Canvas()->Handle(), OBJ_FONT));
        sender->Canvas()->Font()->SetColor(item->Index() % 3 ? kw::clWindowText : kw::clGray);
        sender->Canvas()->Font()->SetStyle(item->Index() % 2 ? kw::TFontStyles{kw::fsBold} : kw::TFontStyles{});
      });
  form->Show();
  kwtest::Settle(50);
  // Both counts are taken after the first paint has settled, so only the 100 repaints are
  // measured.
  const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  const int sharedBefore = kw::SharedGdiObjectCount();
  for (int i = 0; i < 100; ++i) {
    list->Repaint();
    // Checked after the first repaint so that the test stops if the handler never ran.
    if (i == 0) {
      ASSERT_FALSE(selectedBefore.empty()) << "the rows were custom drawn";
    }
  }
  kwtest::Settle(20);
  EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore);
  EXPECT_EQ(kw::SharedGdiObjectCount(), sharedBefore) << "no font made per row";
  // Duplicates are dropped; a font handle that had been deleted would no longer report OBJ_FONT.
  std::sort(selectedBefore.begin(), selectedBefore.end());
  selectedBefore.erase(std::unique(selectedBefore.begin(), selectedBefore.end()), selectedBefore.end());
  for (HGDIOBJ font : selectedBefore) EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT)) << font;
  kwtest::SaveScreenshot(form->Handle(), "list_custom_fonts");
}

// A font colour is no font change, yet the list and the tree still show their text in it.
TEST_F(ListViews, TheFontColourReachesTheTextOfListAndTree) {
  auto* tree = kw::Create<kw::TTreeView>(form.get());
  tree->SetParent(form.get());
  tree->SetAlign(kw::alRight);
  form->Show();
  kwtest::Settle(20);
  list->Font()->SetColor(kw::clMaroon);
  tree->Font()->SetColor(kw::clNavy);
  // The colour set through the control's Font must be the text colour the native control reports,
  // after conversion to RGB.
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list->Handle(), LVM_GETTEXTCOLOR, 0, 0)), kw::ColorToRGB(kw::clMaroon));
  EXPECT_EQ(static_cast<COLORREF>(SendMessageA(tree->Handle(), TVM_GETTEXTCOLOR, 0, 0)), kw::ColorToRGB(kw::clNavy));
}

// Owner-data version of the fixture: `ticks` holds each row's tick, OnData builds a row from its
// index when asked, and mouse and key handlers call Flip, which toggles the tick and asks the list
// to update that row.
class OwnerDataList : public ListViews {
 protected:
  void SetUp() override {
    ListViews::SetUp();
    list->SetOwnerData(true);
    list->SetGridLines(true);
    // Filled before SetCount, because OnData indexes `ticks` as soon as rows are asked for.
    ticks.assign(100000, false);
    list->OnData = kw::TLVOwnerDataEvent([this](kw::TObject*, kw::TListItem* item) {
      ++served;
      item->SetCaption("file" + std::to_string(item->Index()) + ".txt");
      // Example: row 4242 gives "file4242.txt" and "42%".
      item->SubItems()->Add(std::to_string(item->Index() % 100) + "%");
      item->SetChecked(ticks[item->Index()]);
    });
    // As the program does: a left click in the tick square, or a space, flips the row's tick.
    list->OnMouseDown = kw::TMouseEvent([this](kw::TObject*, kw::TMouseButton button, kw::TShiftState, int x, int y) {
      kw::TListItem* item = list->GetItemAt(x, y);
      if (button != kw::mbLeft || !item) return;
      const RECT r = item->DisplayRect(kw::drBounds);
      // Only x from left up to left plus the row height, the tick square, flips the tick; a click
      // further right only selects.
      if (x < r.left + (r.bottom - r.top)) Flip(item->Index());
    });
    list->OnKeyPress = kw::TKeyPressEvent([this](kw::TObject*, char& key) {
      if (key == ' ' && list->Selected()) Flip(list->Selected()->Index());
    });
    list->Items()->SetCount(100000);
    form->Show();
    kwtest::Settle(50);
  }
  // UpdateItems(row, row) makes the list ask for that row again, so OnData passes the new tick on.
  void Flip(int row) {
    ticks[row] = !ticks[row];
    ++flips;
    list->UpdateItems(row, row);
  }
  std::vector<bool> ticks;
  int served = 0;
  int flips = 0;
};

TEST_F(OwnerDataList, RowsComeFromOnDataOnDemand) {
  EXPECT_EQ(SendMessageA(list->Handle(), LVM_GETITEMCOUNT, 0, 0), 100000);
  EXPECT_EQ(SendMessageA(list->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & (LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES),
            LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
  // Far fewer than 100 000 requests shows that only rows being shown or queried were asked for.
  EXPECT_LT(served, 1000) << "only the rows on the screen were asked for";
  EXPECT_EQ(kwtest::ListCell(list, 99999, 0), "file99999.txt");
  // 99999 % 100 is 99, hence "99%".
  EXPECT_EQ(kwtest::ListCell(list, 99999, 1), "99%");
  EXPECT_EQ(list->Items()->Item(4242)->Caption(), "file4242.txt");
  // Set directly with no Flip; the tick has to be read from `ticks` when row 5 is asked for.
  ticks[5] = true;
  EXPECT_TRUE(kwtest::ListTicked(list, 5));
  EXPECT_FALSE(kwtest::ListTicked(list, 6));
}

TEST_F(OwnerDataList, EachClickOrSpaceTicksExactlyOnce) {
  const RECT r = list->Items()->Item(2)->DisplayRect(kw::drBounds);
  // x = left + 150 is inside the first column but past the tick square, so the click selects row 2
  // without flipping.
  kwtest::ClickOn(list, {r.left + 150, (r.top + r.bottom) / 2});
  kwtest::RunUntil([&] { return list->Selected() != nullptr; });
  kwtest::Settle();
  EXPECT_EQ(flips, 0) << "a click right of the tick square only selects";
  ASSERT_NE(list->Selected(), nullptr);
  EXPECT_EQ(list->Selected()->Index(), 2);

  kwtest::PressKey(VK_SPACE);
  kwtest::RunUntil([&] { return flips > 0; });
  kwtest::Settle();
  EXPECT_EQ(flips, 1);
  EXPECT_TRUE(ticks[2]);
  EXPECT_TRUE(kwtest::ListTicked(list, 2));

  // The second flip, a click in the tick square, takes the tick back off row 2.
  kwtest::ClickOn(list, CheckBoxPoint(list->Items()->Item(2)));
  kwtest::RunUntil([&] { return flips > 1; });
  kwtest::Settle();
  EXPECT_EQ(flips, 2);
  EXPECT_FALSE(ticks[2]);
  EXPECT_FALSE(kwtest::ListTicked(list, 2));
}

TEST_F(OwnerDataList, CustomDrawColoursReachTheRows) {
  // Two close pale colours, so a wrong row colour cannot pass as the other one.
  constexpr kw::TColor kOdd = kw::RGBColor(0xFE, 0xFE, 0xFF), kEven = kw::RGBColor(0xDF, 0xEE, 0xF9);
  list->OnAdvancedCustomDrawSubItem = kw::TLVAdvancedCustomDrawSubItemEvent(
      [](kw::TCustomListView* sender, kw::TListItem* item, int, kw::TCustomDrawState, kw::TCustomDrawStage,
         bool&) {
        sender->Canvas()->Brush()->SetColor(item->Index() % 2 ? kOdd : kEven);
        sender->Canvas()->Font()->SetColor(kw::clBlue);
      });
  list->Invalidate();
  list->Update();
  kwtest::Settle(50);
  HDC dc = GetDC(list->Handle());
  for (int row : {4, 5}) {
    const RECT r = list->Items()->Item(row)->DisplayRect(kw::drBounds);
    // Inside the last column, right of its text.
    const COLORREF pixel = GetPixel(dc, 170 + 100 + 60, (r.top + r.bottom) / 2);
    // Row 4 is even and expects kEven; row 5 is odd and expects kOdd.
    EXPECT_EQ(pixel, kw::ColorToRGB(row % 2 ? kOdd : kEven)) << "row " << row;
  }
  ReleaseDC(list->Handle(), dc);
  kwtest::SaveScreenshot(form->Handle(), "owner_data_list");
}

}  // namespace
