// The NTFS scanner and recovery stream on volumes made by mkntfs and ntfs-3g: every deleted
// file of the test tree is found under its folder path and comes back byte for byte, its named
// streams too. Natively each cluster and sector size has a volume of its own, made at test
// time; under Windows the test session's drive H: holds the 4 KiB-cluster one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/TextUtils.h"
#include "engine/NtfsUndelete.h"
#include "engine/UndeleteErr.h"
#include "support/NtfsScanFixture.h"
#include "support/NtfsTestVolume.h"
#include "sys/Drives.h"

namespace kw {
namespace {

namespace fs = std::filesystem;

struct Original {
  fs::path File;
  std::map<std::string, fs::path> Streams;  // by stream name
};

// The deleted files of the tree by the path the scan should report ("N:\Docs\a.txt"), from the
// originals folder, where a named stream is kept as "name;stream".
std::map<std::string, Original> Originals(const fs::path& folder, char letter) {
  std::map<std::string, Original> originals;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    std::string relative = WideToAnsi(fs::relative(item.path(), folder).u16string());
    std::replace(relative.begin(), relative.end(), '/', '\\');
    const size_t semicolon = relative.rfind(';');
    const std::string key = std::string(1, letter) + ":\\" + relative.substr(0, semicolon);
    if (semicolon == std::string::npos) originals[key].File = item.path();
    else originals[key].Streams[relative.substr(semicolon + 1)] = item.path();
  }
  return originals;
}

class NtfsVolume : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
#ifdef _WIN32
    letter_ = 'H';
    if ((sys::LogicalDrives() >> (letter_ - 'A') & 1) == 0) GTEST_SKIP() << "no NTFS test volume at H:";
    originals_ = fs::path(std::string("Z:") + KW_BINARY_DIR) / "volumes" / "ntfs.orig";
    scan_ = std::make_unique<test::NtfsScanFixture>(std::string(), letter_);
#else
    std::string why;
    const fs::path dir = test::MakeNtfsTestVolume(GetParam(), why);
    if (dir.empty()) {
      if (why.starts_with("failed")) FAIL() << why;
      GTEST_SKIP() << why;
    }
    originals_ = dir / (std::string(GetParam()) + ".orig");
    scan_ = std::make_unique<test::NtfsScanFixture>((dir / (std::string(GetParam()) + ".img")).string());
    ASSERT_TRUE(scan_->Mapped());
#endif
  }

  char letter_ = test::NtfsScanFixture::Letter;
  fs::path originals_;
  std::unique_ptr<test::NtfsScanFixture> scan_;
};

TEST_P(NtfsVolume, FindsEveryDeletedFileAndRecoversItByteForByte) {
  ASSERT_EQ(scan_->Host.RunPass(scan_->Scanner()), ERR_NO_ERROR);
  ASSERT_EQ(scan_->Scanner().LastError(), ERR_NO_ERROR);
  const auto originals = Originals(originals_, letter_);
  ASSERT_GE(originals.size(), 13u);  // 17 with the compressed files

  std::vector<std::string> found = scan_->Host.Found, expected;
  for (const auto& [path, original] : originals) expected.push_back(path);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);  // no live file, no file twice

  TMftParser& parser = *scan_->Scanner().Parser();
  for (const auto& [path, original] : originals) {
    SCOPED_TRACE(path);
    const PFileInfo entry = scan_->Find(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Condition, 100);  // nothing was written after the deletes
    EXPECT_NE(entry->LastWriteTime, 0u);
    const auto bytes = test::ReadWholeFile(original.File);
    EXPECT_EQ(entry->Size, static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(scan_->Recover(entry) == bytes);
    const auto streams = scan_->Scanner().GetStreams(entry);
    ASSERT_EQ(streams.size(), original.Streams.size() + 1);
    for (const auto& [name, file] : original.Streams) {
      const auto stream = test::ReadWholeFile(file);
      EXPECT_TRUE(scan_->Recover(entry, name) == stream) << name;
    }
  }

  // The tree really holds the kinds of storage it is meant to.
  auto info = [&](const std::string& name) { return scan_->Info(scan_->Find(std::string(1, letter_) + ":\\" + name)); };
  EXPECT_GE(parser.GetDataRuns(*info("frag.bin")).size(), 2u);
  EXPECT_GE(parser.GetDataRuns(*info("scattered.bin")).size(), 5u);
  const TRunList sparse = parser.GetDataRuns(*info("sparse.bin"));
  EXPECT_TRUE(std::any_of(sparse.begin(), sparse.end(), [](const TRun& r) { return r.LCN == SparseLcn; }));
  // Attribute lists (ntfs-3g keeps them in clusters; hand-made volumes test lists in records).
  // A listed file keeps no copy of its record: it is read again when wanted, as above.
  EXPECT_FALSE(info("many links.bin")->HasRecord());
  const auto manyLinks = parser.Reload(*info("many links.bin"));
  ASSERT_TRUE(manyLinks);
  ASSERT_FALSE(manyLinks->AttrOffsets(slotAttrList).empty());
  EXPECT_TRUE(manyLinks->Attr(slotAttrList, 0).NonResident());
  if (parser.ClusterSize() <= 4096) {
    for (const char* name : {"comp\\text.txt", "comp\\mixed.bin", "comp\\small.txt"}) {
      const PFileInfo entry = scan_->Find(std::string(1, letter_) + ":\\" + name);
      ASSERT_TRUE(entry) << name;
      EXPECT_TRUE(TNtfsRecoveryStream::CreateNamed(scan_->Scanner(), "", entry)->IsCompressed()) << name;
    }
  }
  // Folders: deleted ones and live ones on the way to a deleted file.
  for (const char* folder : {"Docs", "Docs\\Old", "Live folder"}) {
    const PFileInfo entry = scan_->Find(std::string(1, letter_) + ":\\" + folder);
    ASSERT_TRUE(entry) << folder;
    EXPECT_TRUE(entry->IsFolder);
  }
  EXPECT_TRUE(scan_->Info(scan_->Find(std::string(1, letter_) + ":\\Docs"))->Deleted);
  EXPECT_FALSE(scan_->Info(scan_->Find(std::string(1, letter_) + ":\\Live folder"))->Deleted);
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Drive, NtfsVolume, testing::Values("H"));
#else
INSTANTIATE_TEST_SUITE_P(Variants, NtfsVolume, testing::Values("c512", "c1024", "c4096", "c65536", "s4096"));
#endif

}  // namespace
}  // namespace kw
