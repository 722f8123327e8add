// The routines of the disk utilities that show or hand out shell things: the path icon and
// the folder picker, answered by a timer inside its own modal loop.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>

#include "app/DiskUtils.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"

namespace {

// Where the shell finds no icon of a path's own (drives and folders under Wine), it takes the
// program's fallback icons: this executable carries the program's resources.
TEST(PathIcon, DrivesFoldersAndFilesHaveAnIcon) {
  kw::test::TempDir folder;
  // A file whose path is as long as a path can be: the call writes back into its argument.
  const std::string longest = folder.Path() + "\\" + std::string(MAX_PATH - 2 - folder.Path().size(), 'x');
  HANDLE file = CreateFileA(longest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << longest.size();
  CloseHandle(file);
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);

  for (const std::string& path : {std::string("E:\\"), folder.Path(), std::string(exe), longest,
                                  folder.Path("no-such-file")}) {
    const auto icon = kw::GetPathIcon(path);
    ASSERT_NE(icon, nullptr);
    ASSERT_FALSE(icon->Empty()) << path;
    EXPECT_EQ(icon->Width(), GetSystemMetrics(SM_CXICON)) << path;
  }
}

// What the timer does with the picker once it is up, and what it saw there.
struct BrowserAnswer {
  std::string folder;               // selected by path, or
  PIDLIST_ABSOLUTE item = nullptr;  // selected by item
  WPARAM button = IDOK;
  HWND dialog = nullptr, owner = nullptr;
  bool titleShown = false;
};
BrowserAnswer g_answer;
constexpr const char* kTitle = "Select Destination Folder:";

BOOL CALLBACK FindDialog(HWND wnd, LPARAM found) {
  char name[16] = {};
  GetClassNameA(wnd, name, sizeof name);
  if (!IsWindowVisible(wnd) || std::string(name) != "#32770") return TRUE;
  *reinterpret_cast<HWND*>(found) = wnd;
  return FALSE;
}

BOOL CALLBACK FindTitle(HWND child, LPARAM) {
  char text[128] = {};
  GetWindowTextA(child, text, sizeof text);
  if (std::string(text) == kTitle) g_answer.titleShown = true;
  return TRUE;
}

// The tree's selected item; the picker may still be filling its tree when it first shows.
HTREEITEM SelectedItem(HWND dialog, std::string* text) {
  HWND tree = FindWindowExA(dialog, nullptr, WC_TREEVIEWA, nullptr);
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  char buffer[MAX_PATH] = {};
  TVITEMA info{};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = buffer;
  info.cchTextMax = sizeof buffer;
  if (item) SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
  *text = buffer;
  return item == root ? nullptr : item;
}

bool HasTheSelectionAsked(HWND dialog) {
  if (g_answer.folder.empty() && !g_answer.item) return true;
  std::string text;
  if (!SelectedItem(dialog, &text)) return false;
  const std::string last = g_answer.folder.substr(g_answer.folder.find_last_of('\\') + 1);
  return g_answer.folder.empty() || lstrcmpiA(text.c_str(), last.c_str()) == 0;
}

void CALLBACK AnswerBrowser(HWND, UINT, UINT_PTR timer, DWORD) {
  static int ticks = 0;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;  // not up yet
  if (!g_answer.dialog) {
    g_answer.dialog = dialog;
    g_answer.owner = GetWindow(dialog, GW_OWNER);
    EnumChildWindows(dialog, FindTitle, 0);
    ticks = 0;
  }
  if (!HasTheSelectionAsked(dialog) && ++ticks < 40) {
    if (!g_answer.folder.empty())
      SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(g_answer.folder.c_str()));
    if (g_answer.item) SendMessageA(dialog, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(g_answer.item));
    return;  // looked at again on the next tick
  }
  KillTimer(nullptr, timer);
  if (g_answer.button == IDOK) kwtest::SaveScreenshot(dialog, "browse-for-folder");
  PostMessageA(dialog, WM_COMMAND, g_answer.button, 0);
}

class FolderPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = CreateWindowExA(0, "STATIC", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override { DestroyWindow(owner_); }

  std::string Browse(BrowserAnswer answer) {
    g_answer = std::move(answer);
    SetTimer(nullptr, 0, 50, AnswerBrowser);
    return kw::BrowseForFolder(owner_, kTitle);
  }

  HWND owner_ = nullptr;
};

TEST_F(FolderPicker, OkOnAFolderGivesItsPath) {
  kw::test::TempDir folder;
  BrowserAnswer answer;
  answer.folder = folder.Path();
  const std::string chosen = Browse(answer);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, chosen.c_str(), -1, folder.Path().c_str(), -1),
            CSTR_EQUAL)
      << chosen << " against " << folder.Path();
  EXPECT_EQ(g_answer.owner, owner_);
  EXPECT_TRUE(g_answer.titleShown);
}

TEST_F(FolderPicker, CancelGivesNothing) {
  BrowserAnswer answer;
  answer.folder = "C:\\windows";
  answer.button = IDCANCEL;
  EXPECT_EQ(Browse(answer), "");
  EXPECT_NE(g_answer.dialog, nullptr);
}

TEST_F(FolderPicker, FolderWithoutAPathCountsAsCancel) {
  BrowserAnswer answer;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &answer.item), S_OK);
  const std::string chosen = Browse(answer);
  CoTaskMemFree(answer.item);
  EXPECT_EQ(chosen, "");
  EXPECT_NE(g_answer.dialog, nullptr);
}

}  // namespace
