// Tree views: node order and data, what the window shows, and the change events.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ControlsTestSupport.h"
#include "gui/Button.h"
#include "gui/TreeView.h"
#include "support/Screenshot.h"

namespace {

using kwtest::FormTest;

std::string ShownText(kw::TCustomTreeView* tree, kw::TTreeNode* node) {
  char text[128] = {};
  TVITEMA item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = node->ItemId();
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tree->Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

// The image and the selected image the window holds for a node.
std::pair<int, int> ShownImages(kw::TCustomTreeView* tree, kw::TTreeNode* node) {
  TVITEMA item{};
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  item.hItem = node->ItemId();
  SendMessageA(tree->Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return {item.iImage, item.iSelectedImage};
}

class Trees : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    tree->SetParent(form.get());
    tree->SetAlign(kw::alLeft);
    tree->SetWidth(200);
    tree->SetIndent(19);
    tree->OnChange = kw::TTVChangedEvent([this](kw::TObject*, kw::TTreeNode* node) { changes.push_back(node); });
  }
  // c:\ with a\b below it, d:\ beside it, the way the found files' folders are built.
  void Build() {
    auto* nodes = tree->Items();
    c = nodes->AddObject(nullptr, "c:\\", reinterpret_cast<void*>(-100));
    a = nodes->AddChild(c, "a");
    b = nodes->AddChildObject(a, "b", &b_data);
    d = nodes->Add(c, "d:\\");
    e = nodes->AddChild(c, "e");  // after a, as c's last child
  }
  kw::TTreeView* tree = kw::Create<kw::TTreeView>(form.get());
  std::vector<kw::TTreeNode*> changes;
  kw::TTreeNode *c = nullptr, *a = nullptr, *b = nullptr, *d = nullptr, *e = nullptr;
  int b_data = 42;
};

TEST_F(Trees, NodesKeepTheirPlaceDataAndAbsoluteOrder) {
  Build();
  form->Show();
  kwtest::Settle(50);
  const std::vector<kw::TTreeNode*> order = {c, a, b, e, d};
  ASSERT_EQ(tree->Items()->Count(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tree->Items()->Item(i), order[i]) << "node " << i;
  EXPECT_EQ(c->getFirstChild(), a);
  EXPECT_EQ(a->getNextSibling(), e);
  EXPECT_EQ(e->getNextSibling(), nullptr);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_EQ(b->Data(), &b_data);
  EXPECT_EQ(c->Data(), reinterpret_cast<void*>(-100));
  EXPECT_EQ(b->Level(), 2);
  EXPECT_EQ(b->AbsoluteIndex(), 2);
  EXPECT_EQ(ShownText(tree, b), "b");
  EXPECT_EQ(TreeView_GetCount(tree->Handle()), 5u);

  // Images given with the node reach the window with it, before and after the window is made.
  kw::TTreeNode* f = tree->Items()->AddChildObject(b, "f", &b_data, 3, 4);
  EXPECT_EQ(f->ImageIndex(), 3);
  EXPECT_EQ(f->SelectedIndex(), 4);
  EXPECT_EQ(ShownImages(tree, f), std::make_pair(3, 4));
  tree->RecreateWnd();
  EXPECT_EQ(ShownImages(tree, f), std::make_pair(3, 4));
  f->Delete();

  a->Delete();
  EXPECT_EQ(tree->Items()->Count(), 3);
  EXPECT_EQ(tree->Items()->Item(1), e);
  EXPECT_EQ(TreeView_GetCount(tree->Handle()), 3u);
}

TEST_F(Trees, SelectionReportsOnChangeButClearIsQuiet) {
  Build();
  form->Show();
  kwtest::Settle(50);
  c->Expand(true);
  const RECT r = d->DisplayRect(true);
  kwtest::ClickOn(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  kwtest::RunUntil([&] { return !changes.empty() && changes.back() == d; });
  kwtest::Settle();
  // Taking the focus may first select the top node, as the system's tree does.
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), d);
  EXPECT_EQ(std::count(changes.begin(), changes.end(), d), 1);
  EXPECT_EQ(tree->Selected(), d);

  changes.clear();
  tree->Items()->Clear();
  kwtest::Settle();
  EXPECT_TRUE(changes.empty()) << "clearing raised OnChange";
  EXPECT_EQ(tree->Items()->Count(), 0);
  EXPECT_EQ(TreeView_GetCount(tree->Handle()), 0u);
}

// The tree's window follows a press in a loop of its own: after a click on a node the mouse is
// free, and the next click reaches the control it is made on.
TEST_F(Trees, TheClickAfterAClickOnANodeReachesTheNextControl) {
  Build();
  kw::TButton* button = kw::Create<kw::TButton>(form.get());
  button->SetParent(form.get());
  button->SetBounds(260, 20, 100, 28);
  int clicks = 0;
  button->OnClick = kw::TNotifyEvent([&clicks](kw::TObject*) { ++clicks; });
  form->Show();
  kwtest::PumpUntilIdle();
  c->Expand(true);
  const RECT r = d->DisplayRect(true);
  kwtest::ClickOn(tree, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  ASSERT_TRUE(kwtest::RunUntil([&] { return tree->Selected() == d; }, 5000));
  kwtest::PumpUntilIdle();
  EXPECT_EQ(GetCapture(), nullptr);
  kwtest::ClickCenter(button);
  EXPECT_TRUE(kwtest::RunUntil([&] { return clicks == 1; }, 5000)) << "the button is clicked";
}

TEST_F(Trees, OnExpandingMayRefuseAndTheTreeSurvivesANewWindow) {
  Build();
  tree->OnExpanding = kw::TTVExpandingEvent([this](kw::TObject*, kw::TTreeNode* node, bool& allow) {
    allow = node != a;
  });
  form->Show();
  kwtest::Settle(50);
  c->Expand(false);
  a->Expand(false);
  EXPECT_TRUE(c->Expanded());
  EXPECT_FALSE(a->Expanded());

  tree->SetShowLines(false);  // makes the window again
  EXPECT_EQ(TreeView_GetCount(tree->Handle()), 5u);
  EXPECT_EQ(ShownText(tree, e), "e");
  EXPECT_TRUE(c->Expanded());
}

}  // namespace
