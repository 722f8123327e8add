// Streams over memory and files: positions, short counts, and the errors of missing files.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>  // before base/FileUtils.h, which must still give kw::DeleteFile its name
#endif

#include <cstring>
#include <string>

#include "base/Exceptions.h"
#include "base/FileUtils.h"
#include "base/Stream.h"
#include "base/StringList.h"
#include "support/TempDir.h"

namespace kw {
namespace {

TEST(TMemoryStream, ReadWriteSeekAndSize) {
  TMemoryStream stream;
  stream.WriteBuffer("hello world", 11);
  EXPECT_EQ(stream.Size(), 11);
  EXPECT_EQ(stream.Seek(-5, soEnd), 6);
  char buffer[16] = {};
  EXPECT_EQ(stream.Read(buffer, 16), 5);  // a short read returns what there is
  EXPECT_STREQ(buffer, "world");
  EXPECT_EQ(stream.Read(buffer, 1), 0);
  EXPECT_EQ(stream.Seek(-3, soCurrent), 8);
  EXPECT_EQ(stream.Seek(-100, soCurrent), 0);
  stream.SetPosition(13);  // past the end: a write fills the gap
  stream.WriteBuffer("!", 1);
  EXPECT_EQ(stream.Size(), 14);
  EXPECT_EQ(stream.Memory()[12], 0);
  stream.SetSize(5);
  EXPECT_EQ(stream.Position(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Memory()), 5), "hello");
}

TEST(TMemoryStream, ReadBufferAndCopyFromRaiseOnShortCounts) {
  TMemoryStream source;
  source.WriteBuffer("abcdef", 6);
  source.SetPosition(2);
  char buffer[8];
  EXPECT_THROW(source.ReadBuffer(buffer, 5), EReadError);

  TMemoryStream copy;
  EXPECT_EQ(copy.CopyFrom(source, 0), 6);  // 0: the whole source from its start
  source.SetPosition(4);
  EXPECT_EQ(copy.CopyFrom(source, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.Memory()), 8), "abcdefef");
  source.SetPosition(4);
  EXPECT_THROW(copy.CopyFrom(source, 3), EReadError);
}

// A stream that accepts only a few bytes, as a full disk does.
class FullStream : public TMemoryStream {
 public:
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    return TMemoryStream::Write(buffer, std::min<std::int32_t>(count, 3));
  }
};

TEST(TStream, WriteBufferRaisesOnAShortWrite) {
  FullStream full;
  EXPECT_THROW(full.WriteBuffer("abcdef", 6), EWriteError);
}

TEST(TFileStream, CreatesWritesAndReadsBack) {
  test::TempDir dir;
  const std::string name = dir.Path("data.bin");
  {
    TFileStream out(name, fmCreate);
    out.WriteBuffer("0123456789", 10);
    out.SetSize(4);
    EXPECT_EQ(out.Size(), 4);
    out.Seek(0, soEnd);
    out.WriteBuffer("XY", 2);
  }
  TFileStream in(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(in.Size(), 6);
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, 8), 6);
  EXPECT_STREQ(buffer, "0123XY");
  EXPECT_EQ(in.Seek(2, soBeginning), 2);
  in.ReadBuffer(buffer, 2);
  EXPECT_EQ(std::string(buffer, 2), "23");
  EXPECT_EQ(in.Write("z", 1), 0);  // opened for reading only
  EXPECT_THROW(in.ReadBuffer(buffer, 3), EReadError);
}

TEST(TFileStream, ErrorsNameTheFile) {
  test::TempDir dir;
  const std::string missing = dir.Path("missing.txt");
  try {
    TFileStream in(missing, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("Cannot open file \"" + missing + "\""), std::string::npos) << e.Message();
  }
  EXPECT_THROW(TFileStream(dir.Path("no-such-folder/x.txt"), fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream(dir.Path(""), fmOpenRead), EFOpenError);  // a folder is no file
  TStringList list;
  EXPECT_THROW(list.LoadFromFile(missing), EFOpenError);
}

TEST(TStringList, SavesAndLoadsFiles) {
  test::TempDir dir;
  const std::string name = dir.Path("lines.txt");
  TStringList out;
  out.SetText("first\nsecond");
  out.SaveToFile(name);
  TStringList in;
  in.LoadFromFile(name);
  EXPECT_EQ(in.Text(), "first\r\nsecond\r\n");
  EXPECT_TRUE(DeleteFile(name));
  EXPECT_FALSE(FileExists(name));
}

}  // namespace
}  // namespace kw
