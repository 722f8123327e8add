/*
 * Tests the path-splitting helpers on fixed strings. It then creates, checks and deletes files and
 * folders inside a test::TempDir, and lists that folder's entries with FindFirst, FindNext and
 * FindClose under different patterns and attribute masks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/FileUtils.h"
#include "support/TempDir.h"

#ifdef _WIN32
#include <windows.h>  // after base/FileUtils.h: DeleteFile is a macro again from here on
#endif

namespace kw {
namespace {

TEST(FileUtils, PathParts) {
  struct Case {
    const char* name;
    const char* path;
    const char* file;
    const char* ext;
  };
  // The path keeps its trailing separator, and a drive colon ends the path as a separator does.
  // The extension starts at the last dot of the name, so a name that is only ".hidden" is all
  // extension.
  const Case cases[] = {{"C:\\dir\\a.txt", "C:\\dir\\", "a.txt", ".txt"},
                        {"C:\\dir.x\\file", "C:\\dir.x\\", "file", ""},
                        {"a.tar.gz", "", "a.tar.gz", ".gz"},
                        {"C:a.b", "C:", "a.b", ".b"},
                        {"C:\\", "C:\\", "", ""},
                        {"/tmp/x/.hidden", "/tmp/x/", ".hidden", ".hidden"},
                        {"", "", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
    EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
    EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
  }
  EXPECT_EQ(ChangeFileExt("C:\\d.x\\banner.txt", ".jpg"), "C:\\d.x\\banner.jpg");
  EXPECT_EQ(ChangeFileExt("C:\\d.x\\banner", ".jpg"), "C:\\d.x\\banner.jpg");
  // An empty extension strips only the last extension, leaving "a.b".
  EXPECT_EQ(ChangeFileExt("a.b.c", ""), "a.b");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\out"), "C:\\out\\");
  EXPECT_EQ(IncludeTrailingBackslash("C:\\out\\"), "C:\\out\\");
  // An empty path becomes a lone backslash.
  EXPECT_EQ(IncludeTrailingBackslash(""), "\\");
  EXPECT_EQ(ExcludeTrailingBackslash("C:\\out\\"), "C:\\out");
  EXPECT_EQ(ExtractFileDrive("e:\\x\\y"), "e:");
  // For a UNC name the drive part is the server and share.
  EXPECT_EQ(ExtractFileDrive("\\\\srv\\share\\x"), "\\\\srv\\share");
  EXPECT_EQ(ExtractFileDrive("relative\\x"), "");
}

TEST(FileUtils, FilesAndFolders) {
  test::TempDir dir;
  const std::string file = dir.Path("a.txt");
  const std::string folder = dir.Path("sub");
  EXPECT_FALSE(FileExists(file));
  std::ofstream(file) << "x";
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_TRUE(CreateDir(folder));
  // CreateDir returns false for a folder that already exists, and DeleteFile refuses a folder.
  EXPECT_FALSE(CreateDir(folder));  // already there
  EXPECT_TRUE(DirectoryExists(folder));
  EXPECT_FALSE(FileExists(folder));
  EXPECT_FALSE(DeleteFile(folder));
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_FALSE(FileExists(file));

  // Backslashes are folder separators everywhere.
  const std::string deep = dir.Path("") + "x\\y\\z\\";
  // All missing levels are created, and a second call on the existing tree still returns true.
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(dir.Path("") + "x\\y\\z"));
  EXPECT_TRUE(ForceDirectories(deep));
  // An empty path raises EInOutError rather than returning false.
  EXPECT_THROW(ForceDirectories(""), EInOutError);
  std::ofstream(dir.Path("blocker")) << "x";
  // A plain file standing where a folder level should be makes the call fail.
  EXPECT_FALSE(ForceDirectories(dir.Path("blocker") + "\\below"));
  EXPECT_FALSE(ApplicationExeName().empty());
}

TEST(FileUtils, FindFirstListsWhatTheAttributesAsk) {
  test::TempDir dir;
  std::ofstream(dir.Path("one.txt")) << "1";
  std::ofstream(dir.Path("two.TXT")) << "22";
  std::ofstream(dir.Path("three.dat")) << "333";
  CreateDir(dir.Path("folder.txt"));
  // Each entry becomes its name, a slash for a folder, then its size. The dot entries are dropped
  // and the list is sorted, so the result does not depend on the order FindNext returns.
  auto list = [&](const std::string& pattern, std::uint32_t attr) {
    std::vector<std::string> names;
    TSearchRec rec;
    for (int r = FindFirst(dir.Path("") + pattern, attr, rec); r == 0; r = FindNext(rec))
      if (rec.Name != "." && rec.Name != "..") names.push_back(rec.Name + (rec.Attr & faDirectory ? "/" : "") + std::to_string(rec.Size));
    FindClose(rec);
    std::sort(names.begin(), names.end());
    return names;
  };
  // Matching ignores case, so "two.TXT" matches "*.txt". Masking out faDirectory hides
  // "folder.txt".
  EXPECT_EQ(list("*.txt", faAnyFile & ~faDirectory), (std::vector<std::string>{"one.txt1", "two.TXT2"}));
  EXPECT_EQ(list("*.txt", faAnyFile), (std::vector<std::string>{"folder.txt/0", "one.txt1", "two.TXT2"}));
  // An attribute mask of 0 lists plain files only.
  EXPECT_EQ(list("*.*", 0), (std::vector<std::string>{"one.txt1", "three.dat3", "two.TXT2"}));
  EXPECT_EQ(list("t?o.*", 0), (std::vector<std::string>{"two.TXT2"}));
  TSearchRec rec;
  EXPECT_NE(FindFirst(dir.Path("") + "*.none", faAnyFile, rec), 0);
  // FindNext on the record of a failed FindFirst also fails.
  EXPECT_NE(FindFirst(dir.Path("missing") + "\\*.*", faAnyFile, rec), 0);
  EXPECT_NE(FindNext(rec), 0);
}

}  // namespace
}  // namespace kw
