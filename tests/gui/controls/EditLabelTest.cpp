// Edit boxes and labels: keys as the user types them, OnChange, and the label's accelerator.
#include <iterator>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "gui/Edit.h"
#include "gui/Label.h"

namespace {

using kwtest::FormTest;

class EditAndLabel : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    edit->SetParent(form.get());
    edit->SetBounds(100, 10, 150, 22);
    label->SetParent(form.get());
    label->SetBounds(10, 14, 10, 10);
    label->SetCaption("&Filter by name:");
    label->SetFocusControl(edit);
    other->SetParent(form.get());
    other->SetBounds(100, 50, 150, 22);
    form->Show();
    kwtest::Settle(100);
  }
  kw::TEdit* edit = kw::Create<kw::TEdit>(form.get());
  kw::TLabel* label = kw::Create<kw::TLabel>(form.get());
  kw::TEdit* other = kw::Create<kw::TEdit>(form.get());
};

TEST_F(EditAndLabel, KeysReachTheHandlersFirstAndAnEatenKeyNeverArrives) {
  std::vector<WORD> downs;
  std::string pressed;
  int changes = 0;
  edit->OnKeyDown = kw::TKeyEvent([&](kw::TObject*, WORD& key, kw::TShiftState) {
    downs.push_back(key);
    if (key == VK_DELETE) key = 0;  // eaten: the box never deletes
  });
  edit->OnKeyPress = kw::TKeyPressEvent([&](kw::TObject*, char& key) {
    pressed += key;
    if (key == 'c') key = 'C';  // replaced on its way in
  });
  edit->OnChange = kw::TNotifyEvent([&](kw::TObject*) { ++changes; });
  edit->SetFocus();
  const WORD typed[] = {'A', 'B', VK_LEFT, VK_DELETE, 'C', VK_RETURN};
  for (WORD key : typed) kwtest::PressKey(key);
  kwtest::RunUntil([&] { return downs.size() >= std::size(typed); });
  kwtest::Settle();

  EXPECT_EQ(downs, std::vector<WORD>(std::begin(typed), std::end(typed)));
  EXPECT_EQ(pressed.substr(0, 3), "abc");
  EXPECT_EQ(edit->Text(), "aCb") << "Delete was eaten, 'c' became 'C'";
  EXPECT_EQ(changes, 3) << "one change per character that reached the box";
}

TEST_F(EditAndLabel, PropertiesShapeWhatTheBoxAccepts) {
  edit->SetMaxLength(3);
  edit->SetFocus();
  for (WORD key : {WORD('1'), WORD('2'), WORD('3'), WORD('4')}) kwtest::PressKey(key);
  kwtest::RunUntil([&] { return edit->Text().size() >= 3; });
  kwtest::Settle();
  EXPECT_EQ(edit->Text(), "123");

  edit->SetReadOnly(true);
  kwtest::PressKey(VK_BACK);
  kwtest::Settle();
  EXPECT_EQ(edit->Text(), "123");

  edit->SetPasswordChar('*');
  EXPECT_EQ(SendMessageA(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_EQ(edit->Text(), "123") << "the text itself is kept";
}

TEST_F(EditAndLabel, LabelSizesToItsTextAndItsAcceleratorFocusesItsControl) {
  const int one_line = label->Height();
  EXPECT_GT(label->Width(), 40);
  label->SetCaption("&Filter by name (leave blank to show all files):");
  EXPECT_GT(label->Width(), 200);
  EXPECT_EQ(label->Height(), one_line);

  other->SetFocus();
  EXPECT_TRUE(other->Focused());
  // Alt+F: the label's accelerator.
  INPUT keys[4]{};
  for (INPUT& k : keys) k.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_MENU;
  keys[1].ki.wVk = 'F';
  keys[2].ki.wVk = 'F';
  keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
  keys[3].ki.wVk = VK_MENU;
  keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, keys, sizeof keys[0]);
  EXPECT_TRUE(kwtest::RunUntil([&] { return edit->Focused(); }));
}

TEST(LabelLoading, ALabelMadeWhileItsFormLoadsSizesItselfOnceLoaded) {
  auto form = kw::CreateOwned<kw::TForm>(nullptr);
  form->BeginLoading();
  auto* label = kw::Create<kw::TLabel>(form.get());
  label->SetParent(form.get());
  label->SetBounds(10, 10, 0, 0);
  label->SetCaption("Select a disk(s) or folder(s) you wish to scan:");
  form->EndLoading();
  EXPECT_GT(label->Width(), 150);
  EXPECT_GT(label->Height(), 8);
}

}  // namespace
