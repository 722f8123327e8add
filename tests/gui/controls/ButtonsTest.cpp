// Push buttons, check boxes and radio buttons driven as a user drives them.
#include <functional>

#include "ControlsTestSupport.h"
#include "gui/Button.h"
#include "gui/CheckBox.h"
#include "gui/Edit.h"
#include "gui/Panel.h"

namespace {

using kwtest::FormTest;

// The edit holds the focus for some of the presses; the button is the default, so Enter in the
// edit presses it.
class Buttons : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 120, 22);
    button->SetParent(form.get());
    button->SetBounds(10, 50, 90, 26);
    button->SetCaption("Press");
    button->SetDefault(true);
    button->OnClick = kw::TNotifyEvent([this](kw::TObject*) { ++clicks; });
    form->Show();
    kwtest::Settle(100);
  }
  kw::TEdit* edit = kw::Create<kw::TEdit>(form.get());
  kw::TButton* button = kw::Create<kw::TButton>(form.get());
  int clicks = 0;
};

TEST_F(Buttons, EveryWayOfPressingGivesExactlyOneClick) {
  struct Way {
    const char* name;
    std::function<void()> press;
  };
  const Way ways[] = {
      {"mouse click on an unfocused button", [&] { edit->SetFocus(); kwtest::ClickCenter(button); }},
      {"mouse click on the focused button", [&] { button->SetFocus(); kwtest::ClickCenter(button); }},
      {"space bar", [&] { button->SetFocus(); kwtest::PressKey(VK_SPACE); }},
      {"Enter while the edit has the focus", [&] { edit->SetFocus(); kwtest::PressKey(VK_RETURN); }},
      {"BM_CLICK", [&] { SendMessageA(button->Handle(), BM_CLICK, 0, 0); }},
  };
  // Each way starts from zero clicks. RunUntil waits for the first click, and the settle after it
  // gives a second click time to show.
  for (const Way& way : ways) {
    clicks = 0;
    way.press();
    kwtest::RunUntil([&] { return clicks > 0; });
    kwtest::Settle();
    EXPECT_EQ(clicks, 1) << way.name;
  }
}

// Escape with the focus in the edit presses the cancel button, and the button's modal result is
// expected on the form.
TEST_F(Buttons, EscapePressesTheCancelButtonAndModalResultReachesTheForm) {
  button->SetDefault(false);
  button->SetCancel(true);
  button->SetModalResult(kw::mrCancel);
  edit->SetFocus();
  kwtest::PressKey(VK_ESCAPE);
  kwtest::RunUntil([&] { return clicks > 0; });
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ModalResult(), kw::mrCancel);
}

TEST_F(Buttons, CheckBoxTogglesOncePerClickAndWalksThroughGrayed) {
  auto* box = kw::Create<kw::TCheckBox>(form.get());
  box->SetParent(form.get());
  box->SetBounds(10, 90, 150, 20);
  box->SetCaption("Keep folders structure");
  int box_clicks = 0;
  box->OnClick = kw::TNotifyEvent([&](kw::TObject*) { ++box_clicks; });
  // The box is added after the form is shown, and the settle lets it appear before the click lands
  // on its square at (8, 10).
  kwtest::Settle(50);

  kwtest::ClickOn(box, {8, 10});
  kwtest::RunUntil([&] { return box_clicks > 0; });
  kwtest::Settle();
  EXPECT_EQ(box_clicks, 1);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(SendMessageA(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED) << "the box shows the state";

  box->SetAllowGrayed(true);
  // Starting from checked, with grayed allowed, Toggle walks unchecked, grayed, checked,
  // unchecked.
  const kw::TCheckBoxState cycle[] = {kw::cbUnchecked, kw::cbGrayed, kw::cbChecked, kw::cbUnchecked};
  for (kw::TCheckBoxState expected : cycle) {
    box->Toggle();
    EXPECT_EQ(box->State(), expected);
  }
}

// Two panels hold two radios each, and the first of each pair is checked. Clicking radio 1 should
// uncheck radio 0 only, while radio 2 in the other panel stays checked. Both the object and
// BM_GETCHECK are checked.
TEST_F(Buttons, CheckingARadioButtonUnchecksOnlyItsSiblings) {
  auto* group1 = kw::Create<kw::TPanel>(form.get());
  auto* group2 = kw::Create<kw::TPanel>(form.get());
  group1->SetParent(form.get());
  group2->SetParent(form.get());
  group1->SetBounds(10, 120, 180, 80);
  group2->SetBounds(200, 120, 180, 80);
  kw::TRadioButton* radios[4];
  for (int i = 0; i < 4; ++i) {
    radios[i] = kw::Create<kw::TRadioButton>(form.get());
    radios[i]->SetParent(i < 2 ? group1 : group2);
    radios[i]->SetBounds(8, 8 + (i % 2) * 30, 150, 20);
    radios[i]->SetCaption(i % 2 ? "Overwrite" : "Rename");
  }
  radios[0]->SetChecked(true);
  radios[2]->SetChecked(true);
  kwtest::Settle(50);

  kwtest::ClickOn(radios[1], {8, 10});
  kwtest::RunUntil([&] { return radios[1]->Checked(); });
  const bool expected[] = {false, true, true, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(radios[i]->Checked(), expected[i]) << "radio " << i;
    EXPECT_EQ(SendMessageA(radios[i]->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED, expected[i]) << "radio " << i;
  }
}

}  // namespace
