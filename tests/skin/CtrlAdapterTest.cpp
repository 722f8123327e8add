// The control adapter on a shown form with the program's skin: plain edits, list and tree views
// get a skin state and a scroll window; skinned controls, panels and controls the provider
// refuses do not; a second addition only changes the section; a removed skin gives an edit its
// own colours back in a new window. Controls of other libraries are known by their class name or
// by the properties they publish: small test controls stand in for them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>

#include "base/PublishedProps.h"
#include "gui/CustomControl.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/ListView.h"
#include "gui/Panel.h"
#include "gui/TreeView.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/acCtrlAdapter.h"
#include "skin/core/win32/acGridWnd.h"
#include "skin/core/win32/acListViewWnd.h"
#include "skin/core/win32/acScrollWnds.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/SkinnedFormTest.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using namespace kw;

// An edit that is skinned by itself: it answers the skinned question.
class TSkinnedEdit : public TEdit {
 public:
  using TEdit::TEdit;

 protected:
  // SKC_QUERYSKINNED is answered here with 1 in both LParam and Result and never reaches TEdit;
  // every other message goes to the base edit. That answer is what makes the adapter leave this
  // control without a scroll window.
  void WndProc(TMessage& m) override {
    if (m.Msg == SM_ALPHACMD && SkinCmdCode(m) == SKC_QUERYSKINNED) {
      m.LParam = 1;
      m.Result = 1;
      return;
    }
    TEdit::WndProc(m);
  }
};

// A control with a vertical bar that notes the bar's position when it is told to scroll, and
// what it is asked to print and paint into a given DC.
class TScrollNoting : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // SeenPos stays -1 until a WM_VSCROLL arrives.
  int SeenPos = -1;
  int Prints = 0;
  HDC PaintedInto = nullptr;

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    // WS_VSCROLL gives the window a standard vertical bar, which the adapter's scroll window works
    // with.
    params.Style |= WS_VSCROLL;
  }
  void CreateWnd() override {
    TCustomControl::CreateWnd();
    // The range can only be set once a handle exists, hence after the base CreateWnd. The tracked
    // positions 37 and 38 used later fall inside 0..100.
    SetScrollRange(Handle(), SB_VERT, 0, 100, FALSE);
  }
  void WndProc(TMessage& m) override {
    // The position is read before the base handler runs, so it is the bar's position at the moment
    // the message came in.
    if (m.Msg == WM_VSCROLL) SeenPos = GetScrollPos(Handle(), SB_VERT);
    if (m.Msg == WM_PRINT) ++Prints;
    // PaintedInto is set only for a WM_PAINT that carries a DC in WParam; an ordinary paint with a
    // zero WParam leaves it unchanged.
    if (m.Msg == WM_PAINT && m.WParam) PaintedInto = reinterpret_cast<HDC>(m.WParam);
    TCustomControl::WndProc(m);
  }
};

// Has no behaviour of its own; it is adapted as an edit (TacEditWnd) under this class name.
class TSynEdit : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};
// Derives from TSynEdit but carries a different class name, and it is not adapted, so inheritance
// alone does not qualify a control.
class TOwnSynEdit : public TSynEdit {
 public:
  using TSynEdit::TSynEdit;
};
class TVirtualStringTree : public TScrollNoting {
 public:
  using TScrollNoting::TScrollNoting;
};
class TVirtualDrawTree : public TScrollNoting {
 public:
  using TScrollNoting::TScrollNoting;
};

// A data grid that publishes its options and some of the colours a grid may have (no footer
// cells), with a title font of its own.
class TDBGridEh : public TScrollNoting {
 public:
  using TScrollNoting::TScrollNoting;
  TFont* TitleFont() { return &title_font_; }

  // Each colour starts with a distinct value, so the test can tell the skin's colours from these
  // and check that each one comes back after the skin is removed.
  TColor FixedColor = 0x00112233, FooterColor = 0x00223344, TitleColor = 0x00334455, IndicatorIconColor = 0x00445566;

 protected:
  // OptionsEh, a null DataSource, TitleFont and four ordinal colour properties are published. The
  // colours are read and written through lambdas that hold a pointer to this grid's own member, so
  // the adapter changes the fields in place.
  void PublishProperties(TPublishedProps& props) override {
    TScrollNoting::PublishProperties(props);
    props.AddObject("OptionsEh", &options_);
    props.AddObject("DataSource", nullptr);
    props.AddObject("TitleFont", &title_font_);
    const std::pair<const char*, TColor*> colours[] = {{"FixedColor", &FixedColor},
                                                        {"FooterColor", &FooterColor},
                                                        {"TitleColor", &TitleColor},
                                                        {"IndicatorIconColor", &IndicatorIconColor}};
    for (const auto& colour : colours) {
      TColor* field = colour.second;
      props.AddOrd(colour.first, [field] { return static_cast<std::int32_t>(*field); },
                   [field](std::int32_t v) { *field = static_cast<TColor>(v); });
    }
  }

 private:
  // An empty TPersistent is enough to publish under OptionsEh, as its contents are never set.
  TPersistent options_;
  TFont title_font_;
};

// The same without its options: not a grid the adapter knows.
class TPlainGrid : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

// The form holds a plain edit, a report list of 40 rows, a tree of 30 nodes, a panel and an edit
// that answers as skinned. None of them is shown in SetUp, so each test decides when the windows
// exist.
class CtrlAdapterTest : public test::SkinnedFormTest {
 protected:
  void SetUp() override {
    SkinnedFormTest::SetUp();
    PlaceForm("Adapted controls", 520, 260);
    edit = Add<TEdit>(10, 10, 150, 24);
    edit->SetText("A plain edit");
    list = Add<TListView>(10, 44, 240, 200);
    list->SetViewStyle(TViewStyle::vsReport);
    list->Columns()->Add()->SetCaption("Name");
    for (int i = 0; i < 40; ++i) list->Items()->Add()->SetCaption("Row " + std::to_string(i));
    tree = Add<TTreeView>(260, 44, 250, 200);
    for (int i = 0; i < 30; ++i) tree->Items()->Add(nullptr, "Node " + std::to_string(i));
    Add<TPanel>(170, 10, 60, 24);
    skinned = Add<TSkinnedEdit>(240, 10, 120, 24);
  }

  // The form shown and every control on it offered to the adapter.
  void ShowAndAdapt(TacCtrlAdapter& adapter) {
    // Showing comes first: a control without a window gets no item, so AddAllItems before Show
    // would adapt nothing.
    form->Show();
    ASSERT_TRUE(IsWindowVisible(form->Handle()));
    adapter.AddAllItems();
  }

  // Searches the items linearly and returns nullptr for a control that has no item.
  TacAdapterItem* ItemOf(TacCtrlAdapter& adapter, TControl* control) {
    for (int i = 0; i < adapter.Count(); ++i)
      if (adapter.GetItem(i)->Control == control) return adapter.GetItem(i);
    return nullptr;
  }

  // The provider is owned by the form, as its owner argument, and goes with it.
  TsSkinProvider* provider = new TsSkinProvider(form.get());
  TEdit* edit = nullptr;
  TListView* list = nullptr;
  TTreeView* tree = nullptr;
  TSkinnedEdit* skinned = nullptr;
};

TEST_F(CtrlAdapterTest, PlainEditsListsAndTreesAreAdaptedAndNothingElse) {
  TacCtrlAdapter adapter(provider);
  adapter.AddNewItem(edit, "EDIT");
  EXPECT_EQ(adapter.Count(), 0) << "a control without a window gets no item";

  form->Show();
  kwtest::PumpUntilIdle();
  adapter.AddAllItems();
  kwtest::PumpUntilIdle();
  // Three items for the edit, the list and the tree; the panel and the skinned edit get none.
  ASSERT_EQ(adapter.Count(), 3);
  for (TWinControl* control : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(list),
                               static_cast<TWinControl*>(tree)}) {
    TacAdapterItem* item = ItemOf(adapter, control);
    ASSERT_NE(item, nullptr) << control->ClassName();
    // The control's handle leads back to the very scroll window its item holds.
    EXPECT_EQ(GetScrollWnd(control->Handle()), item->ScrollWnd.get());
    EXPECT_EQ(item->SkinData->SkinSection(), "EDIT");
  }
  EXPECT_NE(dynamic_cast<TacListViewWnd*>(ItemOf(adapter, list)->ScrollWnd.get()), nullptr);
  EXPECT_NE(dynamic_cast<TacTreeViewWnd*>(ItemOf(adapter, tree)->ScrollWnd.get()), nullptr);
  EXPECT_EQ(GetScrollWnd(skinned->Handle()), nullptr) << "a skinned control is left alone";
  const TsGeneralData* section = ItemOf(adapter, edit)->SkinData->Section();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(edit->Color(), section->Color) << "the edit takes the section's colours";
  kwtest::SaveScreenshot(form->Handle(), "skin-adapter-form");

  // Once more: still one item each, with the new section.
  adapter.AddNewItem(edit, "PANEL");
  // Adding an adapted edit again with another section changes that item's section instead of
  // adding a second item.
  EXPECT_EQ(adapter.Count(), 3);
  EXPECT_EQ(ItemOf(adapter, edit)->SkinData->SkinSection(), "PANEL");
  adapter.AddAllItems();
  EXPECT_EQ(adapter.Count(), 3);
}

TEST_F(CtrlAdapterTest, TheProvidersAnswerDecidesWhetherAndWithWhichSection) {
  // The callback can refuse a control by clearing canBeAdded, or rename its section. That leaves
  // two items here: the edit and the list under "PANEL".
  provider->OnSkinItem = [this](TControl* item, bool& canBeAdded, std::string& section) {
    if (item == tree) canBeAdded = false;
    if (item == list) section = "PANEL";
  };
  TacCtrlAdapter adapter(provider);
  form->Show();
  kwtest::PumpUntilIdle();
  adapter.AddAllItems();
  EXPECT_EQ(adapter.Count(), 2);
  EXPECT_EQ(ItemOf(adapter, tree), nullptr);
  EXPECT_EQ(GetScrollWnd(tree->Handle()), nullptr);
  ASSERT_NE(ItemOf(adapter, list), nullptr);
  EXPECT_EQ(ItemOf(adapter, list)->SkinData->SkinSection(), "PANEL");
}

TEST_F(CtrlAdapterTest, ARemovedSkinGivesTheEditItsColoursBackInANewWindow) {
  edit->SetColor(0x00C0FFFF);
  TacCtrlAdapter adapter(provider);
  form->Show();
  kwtest::PumpUntilIdle();
  adapter.AddAllItems();
  kwtest::PumpUntilIdle();
  // Adapting replaced the edit's own colour with the section's colour.
  ASSERT_NE(edit->Color(), 0x00C0FFFF);
  const HWND before = edit->Handle();
  // The removal command carries the manager's pointer in LParam and is sent to every item's
  // control.
  TMessage removed = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(manager.get()));
  adapter.BroadcastToItems(removed);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(edit->Color(), 0x00C0FFFF);
  EXPECT_NE(edit->Handle(), before) << "the window is made again without the skin";
  EXPECT_EQ(GetScrollWnd(edit->Handle()), nullptr);
  EXPECT_EQ(adapter.Count(), 3);
  // The edit, list and tree were all made again in new windows, so cleaning drops all three items.
  adapter.CleanItems();
  EXPECT_EQ(adapter.Count(), 0) << "every adapted window was made again: their items are cleaned";
}

TEST_F(CtrlAdapterTest, ControlsOfOtherLibrariesAreKnownByTheirOwnClassNameOrTheirPublishedOptions) {
  auto* syn = Add<TSynEdit>(10, 10, 60, 40);
  auto* ownSyn = Add<TOwnSynEdit>(80, 10, 60, 40);
  auto* stringTree = Add<TVirtualStringTree>(150, 10, 60, 40);
  auto* drawTree = Add<TVirtualDrawTree>(220, 10, 60, 40);
  auto* grid = Add<TDBGridEh>(290, 10, 60, 40);
  auto* plain = Add<TPlainGrid>(360, 10, 60, 40);
  TacCtrlAdapter adapter(provider);
  ShowAndAdapt(adapter);
  struct Case {
    TWinControl* control;
    const char* kind;  // the scroll window's class; nullptr: not adapted
  };
  const Case cases[] = {{syn, "TacEditWnd"},
                        {ownSyn, nullptr},
                        {stringTree, "TacVirtualTreeViewWnd"},
                        {drawTree, "TacVirtualTreeViewWnd"},
                        {grid, "TacGridEhWnd"},
                        {plain, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->ClassName());
    // The support check agrees with whether AddAllItems actually gave the control a scroll window.
    EXPECT_EQ(adapter.IsControlSupported(c.control), c.kind != nullptr);
    TacScrollWnd* wnd = GetScrollWnd(c.control->Handle());
    if (!c.kind) {
      EXPECT_EQ(wnd, nullptr);
      continue;
    }
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->ClassName(), c.kind);
    EXPECT_EQ(ItemOf(adapter, c.control)->SkinData->SkinSection(), "EDIT");
  }
}

TEST_F(CtrlAdapterTest, AGridTakesTheSkinsColoursForWhatItPublishesAndGetsItsOwnBack) {
  auto* grid = Add<TDBGridEh>(290, 10, 120, 80);
  grid->TitleFont()->SetColor(0x00556677);
  TacCtrlAdapter adapter(provider);
  ShowAndAdapt(adapter);
  ASSERT_NE(ItemOf(adapter, grid), nullptr);
  const TsGeneralData* section = ItemOf(adapter, grid)->SkinData->Section();
  ASSERT_NE(section, nullptr);
  // The grid's fixed, footer and title colours take the manager's global colour and its title font
  // takes the global font colour. The indicator colour takes the section's font colour instead.
  EXPECT_EQ(grid->FixedColor, manager->GetGlobalColor());
  EXPECT_EQ(grid->FooterColor, manager->GetGlobalColor());
  EXPECT_EQ(grid->TitleColor, manager->GetGlobalColor());
  EXPECT_EQ(grid->TitleFont()->Color(), manager->GetGlobalFontColor());
  EXPECT_EQ(grid->IndicatorIconColor, section->FontColor);

  TMessage removed = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(manager.get()));
  adapter.BroadcastToItems(removed);
  // After the removal every published colour and the title font colour are back at the values set
  // before adapting.
  EXPECT_EQ(grid->FixedColor, 0x00112233);
  EXPECT_EQ(grid->FooterColor, 0x00223344);
  EXPECT_EQ(grid->TitleColor, 0x00334455);
  EXPECT_EQ(grid->IndicatorIconColor, 0x00445566);
  EXPECT_EQ(grid->TitleFont()->Color(), 0x00556677);
}

TEST_F(CtrlAdapterTest, AVirtualTreeAndADataGridScrollToTheTrackedPositionOfTheirBar) {
  auto* tree = Add<TVirtualStringTree>(150, 10, 80, 80);
  auto* drawTree = Add<TVirtualDrawTree>(240, 10, 80, 80);
  auto* grid = Add<TDBGridEh>(330, 10, 80, 80);
  TacCtrlAdapter adapter(provider);
  ShowAndAdapt(adapter);
  struct Case {
    TScrollNoting* control;
    WORD code;
    int seen;  // the bar's position the control finds when told to scroll
  };
  // Each case tracks the thumb to 37 on the adapter's bar. The string tree and the grid already
  // find 37 on their own bar when told to scroll; the draw tree still finds the 0 it was reset to.
  const Case cases[] = {{tree, SB_THUMBTRACK, 37},
                        {drawTree, SB_THUMBTRACK, 0},  // only the string tree reads its bar
                        {grid, SB_THUMBTRACK, 37},
                        {grid, SB_THUMBPOSITION, 38}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->ClassName() + " " + std::to_string(c.code));
    // The position is reset to 0 for each case, so any other value seen must come from the
    // adapter's handling of this message.
    SetScrollPos(c.control->Handle(), SB_VERT, 0, FALSE);
    TacScrollWnd* wnd = GetScrollWnd(c.control->Handle());
    ASSERT_NE(wnd, nullptr);
    // The tracked position is put on the adapter's own bar info, not on the window's scroll bar.
    wnd->VertBar->ScrollInfo.nTrackPos = 37;
    SendMessageA(c.control->Handle(), WM_VSCROLL, MAKEWPARAM(c.code, 37), 0);
    EXPECT_EQ(c.control->SeenPos, c.seen);
  }
}

TEST_F(CtrlAdapterTest, AVirtualTreeAndAGridDrawTheirOwnClientInsideTheSkinnedFrame) {
  auto* tree = Add<TVirtualStringTree>(150, 10, 80, 80);
  auto* grid = Add<TDBGridEh>(330, 10, 80, 80);
  TacCtrlAdapter adapter(provider);
  ShowAndAdapt(adapter);
  // The tree's frame is painted around the picture the tree prints of itself.
  tree->Prints = 0;
  // One non-client paint makes the adapter ask the tree for exactly one WM_PRINT of itself.
  SendMessageA(tree->Handle(), WM_NCPAINT, 0, 0);
  EXPECT_EQ(tree->Prints, 1);
  // The grid paints its client into the DC it is printed into, inside the frame.
  auto picture = NewBitmap24(grid->Width(), grid->Height());
  HDC dc = picture->Canvas()->Handle();
  SendMessageA(grid->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT);
  EXPECT_EQ(grid->PaintedInto, dc);
}

TEST_F(CtrlAdapterTest, AListHeaderLooksPressedOnlyWhenItsColumnsCanBeClicked) {
  // At 120 px wide, column 0 contains the press at x = 20.
  list->Columns()->Items(0)->SetWidth(120);
  form->Show();
  for (const bool columnClick : {false, true}) {
    SCOPED_TRACE(columnClick ? "column click" : "no column click");
    list->SetColumnClick(columnClick);
    // A fresh adapter is made and destroyed on each pass, so each setting is adapted from scratch.
    TacCtrlAdapter adapter(provider);
    adapter.AddAllItems();
    auto* wnd = dynamic_cast<TacListViewWnd*>(GetScrollWnd(list->Handle()));
    ASSERT_NE(wnd, nullptr);
    ASSERT_NE(wnd->HeaderHandle, nullptr);
    SendMessageA(wnd->HeaderHandle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    // A press on a clickable header marks column 0 hot and pressed; without column click it stays
    // at -1 and unpressed.
    EXPECT_EQ(wnd->HotColumn, columnClick ? 0 : -1);
    EXPECT_EQ(wnd->HeaderPressed, columnClick);
    SendMessageA(wnd->HeaderHandle, WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
    // The capture the press may have taken is let go, so it cannot carry into the next pass or
    // test.
    ReleaseCapture();
    EXPECT_EQ(wnd->HotColumn, -1);
  }
}

}  // namespace
