// The caption label an edit carries: where each layout puts it, the name and text it gets, and
// how it follows its edit.
#include <gtest/gtest.h>

#include "gui/Form.h"
#include "skin/controls/sEdit.h"
#include "skin/controls/sLabel.h"
#include "support/Screenshot.h"

namespace {

// Every test starts from one edit named Edit1 at left 100, top 50, 120 wide and 21 high on a shown
// form. All the expected label positions below are worked out from these fixed bounds.
class BoundLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is set before any label exists, because an activated label takes its default
    // caption and its own name from it ("Edit1", "Edit1Label").
    edit->SetName("Edit1");
    edit->SetParent(form.get());
    edit->SetBounds(100, 50, 120, 21);
    form->Show();
    kwtest::PumpUntilIdle();
  }
  kw::TOwned<kw::TForm> form = kw::CreateOwned<kw::TForm>(nullptr);
  kw::TsEdit* edit = kw::Create<kw::TsEdit>(form.get());
};

TEST_F(BoundLabel, EachLayoutPlacesTheLabelBesideItsEdit) {
  kw::TsBoundLabel* bound = edit->BoundLabel();
  bound->SetCaption("Filter:");
  bound->SetActive(true);
  kw::TsEditLabel* label = bound->Label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Parent(), form.get());
  const int w = label->Width(), h = label->Height();
  // A measured caption wider than 20 pixels keeps the width-based offsets in the table from
  // collapsing to trivial values.
  ASSERT_GT(w, 20);
  struct Case {
    kw::TsCaptionLayout layout;
    int indent;
    int left, top;
    kw::TAlignment alignment;
  };
  // For example, with sclLeft and indent 0 the label's right edge sits 4 px left of the edit (left
  // = 100 - w - 4), vertically centred on the 21 px edit and raised 1 px. Indent 3 widens that gap
  // to 7. The top layouts sit above by h plus the indent; sclTopRight aligns the right edges (100
  // + 120 - w).
  const Case cases[] = {
      {kw::sclLeft, 0, 100 - w - 4, 50 + (21 - h) / 2 - 1, kw::taRightJustify},
      {kw::sclLeft, 3, 100 - w - 4 - 3, 50 + (21 - h) / 2 - 1, kw::taRightJustify},
      {kw::sclTopLeft, 4, 100, 50 - h - 4, kw::taLeftJustify},
      {kw::sclTopCenter, 0, 100 + (120 - w) / 2, 50 - h, kw::taCenter},
      {kw::sclTopRight, 2, 100 + 120 - w, 50 - h - 2, kw::taRightJustify},
  };
  for (const Case& c : cases) {
    // Each case sets both the layout and the indent, so nothing from the previous case carries
    // over.
    bound->SetLayout(c.layout);
    bound->SetIndent(c.indent);
    EXPECT_EQ(label->Left(), c.left) << static_cast<int>(c.layout) << " indent " << c.indent;
    EXPECT_EQ(label->Top(), c.top) << static_cast<int>(c.layout) << " indent " << c.indent;
    EXPECT_EQ(label->Alignment(), c.alignment);
  }
}

TEST_F(BoundLabel, WithoutACaptionItShowsTheEditsName) {
  edit->BoundLabel()->SetActive(true);
  kw::TsEditLabel* label = edit->BoundLabel()->Label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Caption(), "Edit1");
  EXPECT_EQ(label->Name(), "Edit1Label");
  EXPECT_EQ(label->FocusControl(), edit);
  EXPECT_EQ(edit->FindComponent("Edit1Label"), label) << "the edit owns it";
  edit->BoundLabel()->SetActive(false);
  EXPECT_EQ(edit->BoundLabel()->Label(), nullptr);
  EXPECT_EQ(edit->FindComponent("Edit1Label"), nullptr) << "the label goes when the bound label is switched off";
}

TEST_F(BoundLabel, FollowsItsEdit) {
  kw::TsBoundLabel* bound = edit->BoundLabel();
  bound->SetCaption("Select Destination Folder:");
  bound->SetLayout(kw::sclTopLeft);
  bound->SetActive(true);
  kw::TsEditLabel* label = bound->Label();
  // No indent is set here, so the top-left label should sit flush on the moved edit: left 30, top
  // 80 - h.
  edit->SetBounds(30, 80, 200, 21);
  EXPECT_EQ(label->Left(), 30);
  EXPECT_EQ(label->Top(), 80 - label->Height());
  edit->SetEnabled(false);
  EXPECT_FALSE(label->Enabled());
  edit->SetVisible(false);
  EXPECT_FALSE(label->Visible());
  edit->SetVisible(true);
  EXPECT_TRUE(label->Visible());
  // Pending paints are pumped first so the screenshot shows the label where the checks found it.
  kwtest::PumpUntilIdle();
  kwtest::SaveScreenshot(form->Handle(), "skin-bound-label");
}

TEST_F(BoundLabel, GoesWithItsEdit) {
  edit->BoundLabel()->SetActive(true);
  // A weak reference watches the label without owning it, so it turns false when the label is
  // destroyed.
  kw::TWeakRef<kw::TsEditLabel> label(edit->BoundLabel()->Label());
  ASSERT_TRUE(label);
  kw::Free(edit);  // the label is the edit's: freed with it, once
  EXPECT_FALSE(label);
  // Both the edit and the label parented on the form are gone, leaving the form with no controls.
  EXPECT_EQ(form->ControlCount(), 0);
}

}  // namespace
