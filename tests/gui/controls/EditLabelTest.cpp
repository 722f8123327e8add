// Edit boxes and labels: keys as the user types them, OnChange, and the label's accelerator.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "gui/Edit.h"
#include "gui/Label.h"

namespace {

using kwtest::FormTest;

// The label's "&F" accelerator is tied to `edit`, and `other` is a second edit to move the focus
// away from it.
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
  // "ab" is typed, Left moves the caret between the a and the b, Delete is eaten, and 'c' arrives
  // as 'C', which gives "aCb". Without Shift, the key presses come in lowercase.
  const WORD typed[] = {'A', 'B', VK_LEFT, VK_DELETE, 'C', VK_RETURN};
  for (WORD key : typed) kwtest::PressKey(key);
  kwtest::RunUntil([&] { return downs.size() >= std::size(typed); });
  kwtest::Settle();

  EXPECT_EQ(downs, std::vector<WORD>(std::begin(typed), std::end(typed)));
  // Only the first three are compared, because Return may also arrive as a character.
  EXPECT_EQ(pressed.substr(0, 3), "abc");
  EXPECT_EQ(edit->Text(), "aCb") << "Delete was eaten, 'c' became 'C'";
  EXPECT_EQ(changes, 3) << "one change per character that reached the box";
}

TEST_F(EditAndLabel, PropertiesShapeWhatTheBoxAccepts) {
  // A length of 3 drops the '4', read-only then blocks Backspace, and the password character hides
  // the text without changing it.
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
  // The label sizes itself to its caption: a longer caption widens it but keeps one line's height.
  const int one_line = label->Height();
  EXPECT_GT(label->Width(), 40);
  label->SetCaption("&Filter by name (leave blank to show all files):");
  EXPECT_GT(label->Width(), 200);
  EXPECT_EQ(label->Height(), one_line);

  other->SetFocus();
  EXPECT_TRUE(other->Focused());
  // Alt+F: the label's accelerator.
  INPUT keys[4]{};
  // Alt down, F down, F up, Alt up, sent together so no other input can come in between.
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

// A label's picture as its parent shows it, one row of pixels after another.
std::vector<COLORREF> Picture(kw::TLabel* label) {
  // A label is read through its parent's DC, over the label's bounds in the parent.
  const RECT r = label->BoundsRect();
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(label->Parent()->Handle());
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(label->Parent()->Handle(), dc);
  return pixels;
}

// Whether `part` (width w) shows in `whole` (width W, same height) at some column.
bool Shows(const std::vector<COLORREF>& whole, int W, const std::vector<COLORREF>& part, int w) {
  // The height comes from the part's size divided by its width. Each column where the part fits is
  // tried, and every row is compared, so both pictures need the same height.
  const int h = static_cast<int>(part.size()) / w;
  for (int at = 0; at + w <= W; ++at) {
    bool same = true;
    for (int y = 0; y < h && same; ++y)
      same = std::equal(part.begin() + y * w, part.begin() + (y + 1) * w, whole.begin() + y * W + at);
    if (same) return true;
  }
  return false;
}

// With the path ellipsis, a label cut to 160 pixels must still show "report.doc" whole; with no
// ellipsis the text is cut off at the end, so the name is missing.
TEST_F(EditAndLabel, APathTooLongForItsLabelLosesItsMiddleNotItsFileName) {
  auto place = [&](int top, const std::string& caption) {
    auto* made = kw::Create<kw::TLabel>(form.get());
    made->SetParent(form.get());
    made->SetBounds(10, top, 0, 0);
    made->SetCaption(caption);
    return made;
  };
  kw::TLabel* path = place(90, "C:\\Documents and Settings\\Somebody\\A rather long folder name\\report.doc");
  kw::TLabel* name = place(120, "report.doc");
  path->SetEllipsisPosition(kw::epPathEllipsis);
  EXPECT_GT(path->Width(), 300) << "sized to the whole path: the ellipsis cuts only what does not fit";

  path->SetAutoSize(false);
  path->SetWidth(160);
  ASSERT_EQ(path->Height(), name->Height());
  // Waits until the form has no update region left, so the pixels that are read have been painted.
  auto painted = [&] { return kwtest::RunUntil([&] { return !GetUpdateRect(form->Handle(), nullptr, FALSE); }); };
  ASSERT_TRUE(painted());
  EXPECT_TRUE(Shows(Picture(path), path->Width(), Picture(name), name->Width())) << "the file's name is shown whole";
  path->SetEllipsisPosition(kw::epNone);
  ASSERT_TRUE(painted());
  EXPECT_FALSE(Shows(Picture(path), path->Width(), Picture(name), name->Width())) << "cut off at the label's end";
}

// The label's caption is set while the form is loading; its size is checked only after EndLoading.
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
