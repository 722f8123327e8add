// The control adapter on a shown form with the program's skin: plain edits, list and tree views
// get a skin state and a scroll window; skinned controls, panels and controls the provider
// refuses do not; a second addition only changes the section; a removed skin gives an edit its
// own colours back in a new window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/ListView.h"
#include "gui/Panel.h"
#include "gui/TreeView.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/acCtrlAdapter.h"
#include "skin/forms/acSBUtils.h"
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
  void WndProc(TMessage& m) override {
    if (m.Msg == SM_ALPHACMD && SkinCmdCode(m) == SKC_QUERYSKINNED) {
      m.LParam = 1;
      m.Result = 1;
      return;
    }
    TEdit::WndProc(m);
  }
};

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

  TacAdapterItem* ItemOf(TacCtrlAdapter& adapter, TControl* control) {
    for (int i = 0; i < adapter.Count(); ++i)
      if (adapter.GetItem(i)->Control == control) return adapter.GetItem(i);
    return nullptr;
  }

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
  ASSERT_EQ(adapter.Count(), 3);
  for (TWinControl* control : {static_cast<TWinControl*>(edit), static_cast<TWinControl*>(list),
                               static_cast<TWinControl*>(tree)}) {
    TacAdapterItem* item = ItemOf(adapter, control);
    ASSERT_NE(item, nullptr) << control->ClassName();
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
  EXPECT_EQ(adapter.Count(), 3);
  EXPECT_EQ(ItemOf(adapter, edit)->SkinData->SkinSection(), "PANEL");
  adapter.AddAllItems();
  EXPECT_EQ(adapter.Count(), 3);
}

TEST_F(CtrlAdapterTest, TheProvidersAnswerDecidesWhetherAndWithWhichSection) {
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
  ASSERT_NE(edit->Color(), 0x00C0FFFF);
  const HWND before = edit->Handle();
  TMessage removed = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(manager.get()));
  adapter.BroadcastToItems(removed);
  kwtest::PumpUntilIdle();
  EXPECT_EQ(edit->Color(), 0x00C0FFFF);
  EXPECT_NE(edit->Handle(), before) << "the window is made again without the skin";
  EXPECT_EQ(GetScrollWnd(edit->Handle()), nullptr);
  EXPECT_EQ(adapter.Count(), 3);
  adapter.CleanItems();
  EXPECT_EQ(adapter.Count(), 0) << "every adapted window was made again: their items are cleaned";
}

}  // namespace
