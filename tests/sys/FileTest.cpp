// Files through the seam: the same results and the same Win32 error codes on both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sys/File.h"
#include "sys/LastError.h"
#include "support/TempDir.h"

namespace kw::sys {
namespace {

TEST(OsFile, CreateWriteSeekReadAndSize) {
  test::TempDir dir;
  OsFile file;
  ASSERT_TRUE(file.Create(dir.Path("out.bin")));
  std::uint32_t done = 0;
  ASSERT_TRUE(file.Write("abcdefgh", 8, done));
  EXPECT_EQ(done, 8u);
  EXPECT_EQ(file.Size(), 8);
  EXPECT_EQ(file.Seek(-3, SeekOrigin::End), 5);
  char buffer[8] = {};
  ASSERT_TRUE(file.Read(buffer, 8, done));
  EXPECT_EQ(std::string(buffer, done), "fgh");
  ASSERT_TRUE(file.Read(buffer, 8, done));  // at the end: success with nothing read
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file.Seek(-1, SeekOrigin::Begin), -1);
  EXPECT_EQ(LastError(), kErrorNegativeSeek);
  EXPECT_EQ(file.Seek(2, SeekOrigin::Begin), 2);
  EXPECT_EQ(file.Seek(1, SeekOrigin::Current), 3);
  ASSERT_TRUE(file.SetEndOfFile());
  EXPECT_EQ(file.Size(), 3);
  EXPECT_EQ(file.Seek(10, SeekOrigin::Begin), 10);  // past the end, then extend
  ASSERT_TRUE(file.SetEndOfFile());
  EXPECT_EQ(file.Size(), 10);

  OsFile moved(std::move(file));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  moved.Close();
  EXPECT_FALSE(moved.Read(buffer, 1, done));
  EXPECT_EQ(LastError(), kErrorInvalidHandle);
}

TEST(OsFile, OpenFailuresSetTheLastError) {
  test::TempDir dir;
  OsFile file;
  EXPECT_FALSE(file.Open(dir.Path("missing.txt"), FileAccess::Read, FileShare::ReadWrite));
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_FALSE(file.Open(dir.Path("no-folder") + "\\x.txt", FileAccess::Read, FileShare::ReadWrite));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  EXPECT_FALSE(file.Create(dir.Path("no-folder") + "\\x.txt"));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  EXPECT_FALSE(file.Open(dir.Path(""), FileAccess::Read, FileShare::ReadWrite));
  EXPECT_FALSE(file.Open("\\\\.\\Q:", FileAccess::Read, FileShare::ReadWrite));  // no such drive
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(SysErrorMessage(kErrorFileNotFound).empty());
}

// The calls a recovery that must not lose a file relies on: a new file never truncates one
// that is there, a move replaces the file at its new name, and a full disk fails a write
// with the bytes that still fitted.
TEST(OsFile, CreateNewKeepsAnExistingFileAMoveReplacesOneAFullDiskFailsAWrite) {
  test::TempDir dir;
  const std::string old = dir.Path("old.txt"), part = dir.Path("old.txt.part");
  std::uint32_t done = 0;
  {
    OsFile file;
    ASSERT_TRUE(file.Create(old));
    ASSERT_TRUE(file.Write("old", 3, done));
  }
  OsFile file;
  EXPECT_FALSE(file.CreateNew(old));
  EXPECT_EQ(LastError(), kErrorFileExists);
  ASSERT_TRUE(file.Open(old, FileAccess::Read, FileShare::Read));
  EXPECT_EQ(file.Size(), 3);

  ASSERT_TRUE(file.CreateNew(part));
  SetWriteQuota(5);
  EXPECT_TRUE(file.Write("new", 3, done));
  EXPECT_FALSE(file.Write("file", 4, done));
  EXPECT_EQ(LastError(), kErrorDiskFull);
  EXPECT_EQ(done, 2u);
  SetWriteQuota(kNoWriteQuota);
  EXPECT_TRUE(file.Write("!", 1, done));
  file.Close();

  ASSERT_TRUE(MoveFileReplacing(part, old));
  EXPECT_EQ(FileAttrs(part), kNoFileAttributes);
  ASSERT_TRUE(file.Open(old, FileAccess::Read, FileShare::Read));
  char bytes[8] = {};
  ASSERT_TRUE(file.Read(bytes, sizeof bytes, done));
  EXPECT_EQ(std::string(bytes, done), "newfi!");
}

// A file's streams kept as files of their own ("x.txt:a" natively and in a Unix folder under
// Wine) are found by the file's name, in any case, and nothing else is: not the streams of a file
// whose name merely begins like it, nor a folder.
TEST(NamedStreams, TheFilesOfAFilesStreamsAreListedByItsName) {
  test::TempDir dir;
  for (const char* name : {"x.txt", "x.txt:a", "X.TXT:b", "x.txt.bak:c", "x.txtx:d", "y.txt:e", "ax.txt:f"}) {
    OsFile file;
    ASSERT_TRUE(file.Create(dir.Path(name))) << name;
  }
  ASSERT_TRUE(MakeDir(dir.Path("x.txt:folder")));
  std::vector<std::string> names = NamedStreamFiles(dir.Path("x.txt"));
  std::sort(names.begin(), names.end());
  // On NTFS a stream is part of its file, and a folder lists no name with a ":".
  bool streamsAreFiles = false;
  DirSearch search;
  FindData found;
  for (bool more = search.First(dir.Path("*"), found); more; more = search.Next(found))
    streamsAreFiles = streamsAreFiles || found.Name == "y.txt:e";
  EXPECT_EQ(names, streamsAreFiles ? (std::vector<std::string>{"a", "b"}) : std::vector<std::string>{});
  EXPECT_TRUE(NamedStreamFiles(dir.Path("missing.txt")).empty());
}

TEST(OsFile, TimesAndAttributesOfAWrittenFile) {
  test::TempDir dir;
  const std::string name = dir.Path("target.txt");
  const TFileTime written = 132000000000000000ull;  // 2019-04-14 UTC, whole seconds
  const TFileTime created = 131000000000000000ull;
  {
    OsFile file;
    ASSERT_TRUE(file.Create(name));
    std::uint32_t done = 0;
    ASSERT_TRUE(file.Write("x", 1, done));
    ASSERT_TRUE(file.SetTimes(&created, nullptr, &written));
  }
  DirSearch search;
  FindData found;
  ASSERT_TRUE(search.First(name, found));
  EXPECT_EQ(found.Name, "target.txt");
  EXPECT_EQ(found.Size, 1u);
  EXPECT_EQ(found.LastWriteTime, written);
  // The creation time is set where the file system keeps one: not on POSIX, nor under Wine,
  // whose files live on a Unix file system.
  EXPECT_FALSE(search.Next(found));
  EXPECT_EQ(LastError(), kErrorNoMoreFiles);

  EXPECT_EQ(FileAttrs(name) & 0x10, 0u);
  ASSERT_TRUE(SetFileAttrs(name, 0x01));
  EXPECT_EQ(FileAttrs(name) & 0x01, 0x01u);
  ASSERT_TRUE(SetFileAttrs(name, 0x20));
  EXPECT_EQ(FileAttrs(name) & 0x01, 0u);
  EXPECT_EQ(FileAttrs(dir.Path("")) & 0x10, 0x10u);
  EXPECT_EQ(FileAttrs(dir.Path("missing")), kNoFileAttributes);
  EXPECT_EQ(LastError(), kErrorFileNotFound);
}

TEST(Folders, MakeRemoveAndList) {
  test::TempDir dir;
  const std::string folder = dir.Path("made");
  ASSERT_TRUE(MakeDir(folder));
  EXPECT_FALSE(MakeDir(folder));
  EXPECT_EQ(LastError(), kErrorAlreadyExists);
  EXPECT_FALSE(RemoveFile(folder));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  ASSERT_TRUE(RemoveDir(folder));
  EXPECT_FALSE(RemoveDir(folder));
  EXPECT_FALSE(RemoveFile(dir.Path("missing")));
  EXPECT_EQ(LastError(), kErrorFileNotFound);

  DirSearch search;
  FindData found;
  EXPECT_FALSE(search.First(dir.Path("") + "*.none", found));
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_FALSE(search.First(dir.Path("missing") + "\\*", found));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  EXPECT_FALSE(ModulePath().empty());
}

}  // namespace
}  // namespace kw::sys
