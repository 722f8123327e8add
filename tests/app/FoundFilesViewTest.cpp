// The scan step's pieces that need no window: scan roots of disk rows, the name filter's masks,
// the selection line and the folder tree built from found files' paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FoundFilesView.h"
#include "gui/TreeView.h"

namespace {

using kw::PASSED_FOLDER_NODE;
using kw::PFileInfo;

// A drive letter and colon, with or without a label in parentheses, gives that letter's root with
// its case kept. Any other caption is a folder and ends in exactly one backslash, never two.
TEST(ScanRootOfCaption, DriveRowsGiveTheirRootAndFolderRowsOneTrailingBackslash) {
  const struct {
    const char* Caption;
    const char* Root;
  } cases[] = {
      {"e: (KWFAT16)", "e:\\"}, {"e: ()", "e:\\"},       {"E:\\", "E:\\"},
      {"E:\\docs", "E:\\docs\\"}, {"E:\\docs\\", "E:\\docs\\"}, {"e:", "e:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(kw::ScanRootOfCaption(c.Caption), c.Root) << c.Caption;
}

// Texts that match every name, including the empty text, return false and leave no mask. Other
// texts turn * into .* and . into [.], and keep ; between masks. ** is not taken as showing all.
TEST(NameFilterMasks, ShowAllTextsSetNoMaskOthersBecomePatterns) {
  const struct {
    const char* Text;
    bool Filters;
    const char* Masks;
  } cases[] = {
      {"", false, ""},
      {"*.*", false, ""},
      {"*.", false, ""},
      {".*", false, ""},
      {"*", false, ""},
      {"*.TXT", true, ".*[.]TXT"},
      {"*.txt;*.doc", true, ".*[.]txt;.*[.]doc"},
      {"**", true, ".*.*"},
  };
  for (const auto& c : cases) {
    // Masks is prefilled, so the test proves it is overwritten, with an empty string when false is
    // returned.
    std::string masks = "left over";
    EXPECT_EQ(kw::NameFilterMasks(c.Text, masks), c.Filters) << c.Text;
    EXPECT_EQ(masks, c.Masks) << c.Text;
  }
}

TEST(ScanCompletionText, TheCountThenWhatWentWrongAtMostTenLines) {
  EXPECT_EQ(kw::ScanCompletionText(5, {}, {}), "Scan completed, 5 file(s) found");
  EXPECT_EQ(kw::ScanCompletionText(0, {}, {"Disk [-q-] not found or can't be scanned"}),
            "Scan completed, 0 file(s) found\r\n\r\nDisk [-q-] not found or can't be scanned");
  std::vector<std::string> problems;
  for (int i = 0; i < 12; ++i) problems.push_back("line " + std::to_string(i));
  const std::string text = kw::ScanCompletionText(7, {}, problems);
  EXPECT_NE(text.find("\r\nline 9\r\n... and 2 more"), std::string::npos) << text;
  EXPECT_EQ(text.find("line 10"), std::string::npos);
}

TEST(ScanCompletionText, EachDriveNotReadWholeWithItsFirstErrorsAndTheFilesStillFound) {
  // The fields are read as the expected text uses them: drive letter, error count, first error
  // lines, and files still found on the drive.
  const kw::TVolumeReadErrors e{'E', 2, {"Disk [-E-]: the volume is cut short", "Disk [-E-]: the folder E:\\ could not"}, 0};
  const kw::TVolumeReadErrors f{'F', 9, {"f1", "f2", "f3", "f4"}, 12};
  // F shows three of its lines and counts the other 6 of its 9 errors. Lines already given under a
  // drive are dropped from the general list, which leaves only the q line there.
  EXPECT_EQ(kw::ScanCompletionText(12, {e, f}, {"Disk [-E-]: the volume is cut short", "Disk [-q-] not found", "f4",
                                                "Disk [-E-]: the folder E:\\ could not"}),
            "Scan completed, 12 file(s) found\r\n"
            "\r\nDrive E: could not be read whole; 0 file(s) were still found on it:"
            "\r\nDisk [-E-]: the volume is cut short\r\nDisk [-E-]: the folder E:\\ could not\r\n"
            "\r\nDrive F: could not be read whole; 12 file(s) were still found on it:"
            "\r\nf1\r\nf2\r\nf3\r\n... and 6 more\r\n"
            "\r\nDisk [-q-] not found")
      << "a drive's error lines are said once, under the drive";
}

TEST(SelectionText, CountsAndSizes) {
  EXPECT_EQ(kw::SelectionText(0, 0), "Total 0 bytes in 0 file(s) selected");
  EXPECT_EQ(kw::SelectionText(1023, 3), "Total 1023 bytes in 3 file(s) selected");
}

class FolderTree : public ::testing::Test {
 protected:
  // Entries are handed out as pointers into entries, so Shape can print each node's data as an
  // index.
  PFileInfo Entry(int i) { return &entries[i]; }
  // "text[data]" per node in absolute order, children indented by their level.
  std::vector<std::string> Shape() {
    std::vector<std::string> shape;
    for (int i = 0; i < nodes->Count(); ++i) {
      kw::TTreeNode* node = nodes->Item(i);
      // Nodes holding PASSED_FOLDER_NODE print -100; the others print # and their entry's index in
      // entries.
      std::string data = node->Data() == PASSED_FOLDER_NODE ? "-100" : "#" + std::to_string(static_cast<kw::TFileInfo*>(node->Data()) - entries);
      shape.push_back(std::string(2 * node->Level(), ' ') + node->Text() + "[" + data + "]");
    }
    return shape;
  }
  // The fixture owns the tree, and nodes is its node list, which every test fills.
  kw::TOwned<kw::TTreeView> tree = kw::CreateOwned<kw::TTreeView>(nullptr);
  kw::TTreeNodes* nodes = tree->Items();
  kw::TFileInfo entries[8];
};

TEST_F(FolderTree, PathsBuildOneNodePerLevelReusedInAnyLetterCase) {
  kw::TTreeNode* b = kw::AddFolderChain(*nodes, "c:\\a\\b\\x.txt", Entry(1));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Text(), "b");
  EXPECT_EQ(b->Data(), Entry(1));
  // Matching ignores letter case, and a reused node keeps the spelling of the first path that made
  // it.
  EXPECT_EQ(kw::AddFolderChain(*nodes, "C:\\A\\B\\y.txt", Entry(1)), b) << "capitals reuse the nodes";
  kw::TTreeNode* accented = kw::AddFolderChain(*nodes, "f:\\Caf\xE9 \xD1\\x.txt", Entry(4));
  EXPECT_EQ(kw::AddFolderChain(*nodes, "F:\\CAF\xC9 \xF1\\y.txt", Entry(4)), accented) << "so do accented capitals";
  // Deleting the f: root removes the whole accented chain, so Shape below shows only c: and d:.
  nodes->Delete(accented->Parent());
  kw::AddFolderChain(*nodes, "c:\\a\\a\\z.txt", Entry(2));  // a folder named as its parent
  kw::AddFolderChain(*nodes, "c:\\root.txt", Entry(0));      // the root's own entry
  kw::AddFolderChain(*nodes, "d:\\\\e\\w.txt", Entry(3));    // an empty part is skipped
  EXPECT_EQ(Shape(), (std::vector<std::string>{"c:\\[#0]", "  a[-100]", "    b[#1]", "    a[#2]", "d:\\[-100]",
                                               "  e[#3]"}));
  // Drive roots use image 2; folders use image 0, and image 1 when selected.
  EXPECT_EQ(nodes->Item(0)->ImageIndex(), 2) << "drive roots show the drive image";
  EXPECT_EQ(nodes->Item(1)->ImageIndex(), 0);
  EXPECT_EQ(nodes->Item(1)->SelectedIndex(), 1);
  // A path without a folder part adds no node, so the count stays 6.
  EXPECT_EQ(kw::AddFolderChain(*nodes, "nofolder.txt", Entry(4)), nullptr);
  EXPECT_EQ(nodes->Count(), 6);
}

TEST_F(FolderTree, ASecondFolderEntryOfTheSamePathGetsASiblingNode) {
  kw::TTreeNode* first = kw::AddFolderChain(*nodes, "e:\\Photos\\a.jpg", Entry(1));
  kw::TTreeNode* second = kw::AddFolderChain(*nodes, "e:\\PHOTOS\\b.jpg", Entry(2));
  // The Photos node already holds entry 1, so entry 2 gets a sibling with its own spelling instead
  // of reusing that node.
  ASSERT_NE(second, first);
  EXPECT_EQ(first->Data(), Entry(1)) << "the first entry keeps its node";
  EXPECT_EQ(second->Parent(), first->Parent());
  EXPECT_EQ(Shape(), (std::vector<std::string>{"e:\\[-100]", "  Photos[#1]", "  PHOTOS[#2]"}));
  // A deeper folder under the same path passes through the first node of that text.
  kw::AddFolderChain(*nodes, "e:\\photos\\x\\c.jpg", Entry(3));
  // The x folder hangs under the first node, and none hangs under the second.
  EXPECT_EQ(first->Count(), 1);
}

}  // namespace
