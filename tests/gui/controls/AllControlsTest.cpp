// One form holding every standard control, as a person sees it: saved as a screenshot.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include "ControlsTestSupport.h"
#include "gui/ActnMan.h"
#include "gui/Bevel.h"
#include "gui/BitBtn.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/Edit.h"
#include "gui/GroupBox.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListView.h"
#include "gui/PageControl.h"
#include "gui/Panel.h"
#include "gui/ProgressBar.h"
#include "gui/Splitter.h"
#include "gui/TreeView.h"
#include "gui/UpDown.h"
#include "support/Screenshot.h"

namespace {

using kwtest::FormTest;

// Creates a T owned by the form, puts it under `parent` and hands the four fields of `r` to
// SetBounds as left, top, width and height, so {10, 30, 400, 130} is a 400 by 130 box at (10, 30);
// zeros are used where alignment or a label's own sizing decides the size.
template <class T>
T* Place(kw::TForm* form, kw::TWinControl* parent, RECT r) {
  T* control = kw::Create<T>(form);
  control->SetParent(parent);
  control->SetBounds(r.left, r.top, r.right, r.bottom);
  return control;
}

TEST_F(FormTest, EveryControlOnOneForm) {
  using namespace kw;
  TForm* f = form.get();
  f->SetClientWidth(640);
  f->SetClientHeight(460);
  f->SetCaption("Kestrowin controls");
  f->Font()->SetName("Tahoma");

  // A white, borderless strip 30 pixels high across the top, holding the banner aligned right and
  // the menu bar aligned left.
  auto* top = Place<TPanel>(f, f, {0, 0, 640, 30});
  top->SetAlign(alTop);
  top->SetBevelOuter(bvNone);
  top->SetColor(clWhite);
  auto* banner = Place<TImage>(f, top, {0, 0, 0, 0});
  banner->SetAlign(alRight);
  banner->SetWidth(200);
  banner->SetCenter(true);
  // A 180 by 24 filled bitmap, smaller than the banner's 200-pixel width, so the centring has room
  // to show.
  TBitmap picture(180, 24);
  picture.Canvas()->Brush()->SetColor(0xC08040);
  picture.Canvas()->FillRect({0, 0, 180, 24});
  banner->Picture()->SetGraphic(&picture);
  auto* manager = Create<TActionManager>(f);
  auto* bar = Place<TActionMainMenuBar>(f, top, {0, 0, 440, 22});
  bar->SetAlign(alLeft);  // beside the banner
  bar->SetWidth(440);
  bar->SetActionManager(manager);
  bar->SetColor(0xF9EEDF);
  // Three actions in two categories, "Files" and "View"; each joins the manager, and the bar is
  // then given the two category names.
  for (auto [category, caption] : {std::pair{"Files", "Select All"}, {"Files", "Select None"}, {"View", "Tree View"}}) {
    auto* action = Create<TAction>(f);
    action->SetActionList(manager);
    action->SetCategory(category);
    action->SetCaption(caption);
  }
  bar->AddCategory("Files");
  bar->AddCategory("View");

  // The page control takes all the space the top strip leaves; it gets three sheets, and only the
  // first is filled with controls.
  auto* pages = Place<TPageControl>(f, f, {0, 0, 0, 0});
  pages->SetAlign(alClient);
  TTabSheet* sheets[3];
  const char* captions[] = {"1. Select scan source", "2. Scan", "3. Recover"};
  for (int i = 0; i < 3; ++i) {
    sheets[i] = Create<TTabSheet>(f);
    sheets[i]->SetPageControl(pages);
    sheets[i]->SetCaption(captions[i]);
  }
  TTabSheet* page = sheets[0];

  Place<TLabel>(f, page, {10, 10, 0, 0})->SetCaption("Select a disk(s) or folder(s) you wish to scan:");
  auto* disks = Place<TListView>(f, page, {10, 30, 400, 130});
  disks->SetViewStyle(vsReport);
  disks->SetCheckboxes(true);
  disks->SetRowSelect(true);
  // The column widths add up to 170 + 100 + 70 = 340, inside the list's 400 pixels.
  for (auto [caption, width] : {std::pair{"Disk or Folder", 170}, {"File System", 100}, {"Free Space", 70}}) {
    TListColumn* column = disks->Columns()->Add();
    column->SetCaption(caption);
    column->SetWidth(width);
  }
  // Each row gets two sub-items, a file system and a free space; the item at index 1 (F:) is then
  // checked, because indexes start at zero.
  for (auto [drive, fs] : {std::pair{"E: (DEMO)", "FAT"}, {"F: (DATA)", "FAT32"}, {"G: ()", "NTFS - Not Supported!"}}) {
    TListItem* item = disks->Items()->Add();
    item->SetCaption(drive);
    item->SubItems()->Add(fs);
    item->SubItems()->Add("1.2 MB");
  }
  disks->Items()->Item(1)->SetChecked(true);

  auto* tree = Place<TTreeView>(f, page, {420, 30, 190, 130});
  // A null parent makes "E:\" the root; "DOCS" is added under it and gets "OLD" as its own child,
  // and expanding the root shows its children.
  TTreeNode* root = tree->Items()->AddChild(nullptr, "E:\\");
  tree->Items()->AddChild(tree->Items()->AddChild(root, "DOCS"), "OLD");
  tree->Items()->AddChild(root, "PHOTOS");
  root->Expand(true);

  auto* bevel = Place<TBevel>(f, page, {10, 168, 600, 4});
  bevel->SetShape(bsTopLine);
  bevel->SetStyle(bsRaised);

  auto* filter = Place<TEdit>(f, page, {10, 180, 150, 22});
  filter->SetText("*.*");
  Place<TButton>(f, page, {170, 178, 90, 26})->SetCaption("Set Filter");
  auto* start = Place<TBitBtn>(f, page, {270, 176, 100, 30});
  start->SetCaption("Start Scan");
  start->SetDefault(true);
  // A fuchsia square with a green circle; fuchsia is the colour the bit-button test finds drawn
  // see-through.
  TBitmap glyph(16, 16);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect({0, 0, 16, 16});
  glyph.Canvas()->Brush()->SetColor(clGreen);
  glyph.Canvas()->Ellipse(2, 2, 14, 14);
  start->SetGlyph(glyph);
  auto* keep = Place<TCheckBox>(f, page, {380, 182, 160, 20});
  keep->SetCaption("Keep folders structure");
  keep->SetChecked(true);

  auto* group = Place<TGroupBox>(f, page, {10, 212, 300, 150});
  group->SetCaption("Recovery progress");
  Place<TLabel>(f, group, {10, 24, 0, 0})->SetCaption("Current File:");
  auto* progress = Place<TProgressBar>(f, group, {10, 44, 280, 16});
  progress->SetSmooth(true);
  progress->SetPosition(60);
  auto* rename = Place<TRadioButton>(f, group, {10, 70, 120, 20});
  rename->SetCaption("Rename");
  rename->SetChecked(true);
  Place<TRadioButton>(f, group, {10, 92, 120, 20})->SetCaption("Overwrite");
  auto* spin_edit = Place<TEdit>(f, group, {150, 70, 50, 22});
  // The up-down sits at x = 200, right after the 150 + 50 of its edit; associating the edit makes
  // it show the position, so the text is expected to read "7".
  auto* spin = Place<TUpDown>(f, group, {200, 70, 17, 22});
  spin->SetAssociate(spin_edit);
  spin->SetPosition(7);

  auto* raised = Place<TPanel>(f, page, {320, 212, 140, 70});
  raised->SetCaption("Raised panel");
  auto* lowered = Place<TPanel>(f, page, {470, 212, 140, 70});
  lowered->SetCaption("Lowered panel");
  lowered->SetBevelOuter(bvLowered);
  lowered->SetBevelWidth(2);

  // A lowered panel that holds a left panel 100 wide, a 4-pixel splitter and a client panel, so
  // the splitter should sit at the left panel's right edge.
  auto* split_host = Place<TPanel>(f, page, {320, 292, 290, 70});
  split_host->SetBevelOuter(bvLowered);
  auto* left = Place<TPanel>(f, split_host, {0, 0, 100, 0});
  left->SetAlign(alLeft);
  left->SetCaption("Tree");
  auto* splitter = Place<TSplitter>(f, split_host, {100, 0, 4, 0});
  splitter->SetBeveled(true);
  Place<TPanel>(f, split_host, {0, 0, 0, 0})->SetAlign(alClient);

  // The 200 ms settle lets the form align and paint its controls before the checks and the
  // screenshot.
  form->Show();
  kwtest::Settle(200);
  EXPECT_TRUE(IsWindowVisible(disks->Handle()));
  EXPECT_EQ(splitter->Left(), left->BoundsRect().right) << "the splitter sits beside the control it resizes";
  EXPECT_EQ(spin_edit->Text(), "7");
  // The banner is aligned right and 200 wide in the 640-wide strip, so its left edge is 440, which
  // is the menu bar's width.
  EXPECT_EQ(banner->Left(), bar->Width()) << "the banner sits right of the menu bar";
  // The system's theme is on, yet the standard controls draw in the classic style of the
  // layer's own (bit button, panels, group box), so the window looks of one piece.
  EXPECT_TRUE(IsThemeActive());
  // The native windows that must draw without a theme, including the list view's header, which
  // ListView_GetHeader fetches.
  const std::pair<const char*, HWND> standard[] = {
      {"list view", disks->Handle()},
      {"its header", ListView_GetHeader(disks->Handle())},
      {"tree view", tree->Handle()},
      {"edit", filter->Handle()},
      {"check box", keep->Handle()},
      {"radio button", rename->Handle()},
      {"progress bar", progress->Handle()},
      {"page control", pages->Handle()},
      {"up-down", spin->Handle()},
  };
  // Each window must exist, and GetWindowTheme must return null for it, meaning no theme is
  // attached.
  for (auto [what, wnd] : standard) {
    ASSERT_NE(wnd, nullptr) << what;
    EXPECT_EQ(GetWindowTheme(wnd), nullptr) << what;
  }
  // The screenshot is taken only after all the checks have run.
  kwtest::SaveScreenshot(form->Handle(), "all_controls");
}

}  // namespace
