// The undelete master's own rules, without volumes: scan name masks, target-name checks,
// percent helpers, refusals, and the engine's life cycle.
#include <gtest/gtest.h>

#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "engine/UndeleteErr.h"

namespace kw {
namespace {

// Each TEST_F gets its own engine from SetUp and loses it in TearDown, so no state carries over
// from one case to the next.
class UndeleteMasterTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateEngine(); }
  void TearDown() override { FreeEngine(); }

  // Starts a scan of roots that lead nowhere, only to compile Masks.
  std::vector<std::string> Compile(const std::string& Masks) {
    // With an empty root list, StartScan finishes at once on this thread, and the patterns it
    // compiled from Masks can still be read from ScanPatterns afterwards.
    TStringList roots;
    TScanMask mask;
    mask.Filter.Masks = Masks;
    mask.Folders = &roots;
    EXPECT_EQ(UndeleteMaster->StartScan(mask, OP_SCAN), ERR_NO_ERROR);
    std::vector<std::string> patterns;
    for (int i = 0; i < UndeleteMaster->ScanPatterns().Count(); ++i)
      patterns.push_back(UndeleteMaster->ScanPatterns().Get(i));
    return patterns;
  }
};

TEST_F(UndeleteMasterTest, ScanMasksCompileToNameAndExtensionPatterns) {
  struct Case {
    const char* masks;
    std::vector<std::string> patterns;
  };
  // Masks are trimmed and split on ';', and empty ones are dropped. Each '.' becomes "[.]" and
  // each '*' becomes ".*". A mask without a wildcard is padded with ".*" on both sides, so it
  // matches anywhere in the name.
  const Case cases[] = {
      {"*.*", {".*"}},
      {"  *.*  ", {".*"}},
      {"abc", {".*abc.*"}},              // no wildcard: anywhere in the name
      {"a.txt", {".*a[.]txt.*"}},
      {"*.txt;*.doc", {".*[.]txt", ".*[.]doc"}},
      {" *.txt ; ; report", {".*[.]txt", ".*report.*"}},
      {"*.", {".*[.].*"}},                 // an empty extension takes any
      {".gz", {".*[.]gz.*"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Compile(c.masks), c.patterns) << c.masks;
}

TEST_F(UndeleteMasterTest, ScanFilterTestsConditionSizeAttributesDatesAndNames) {
  // Condition 50, Size 5000 and attributes 0x21 are the values every filter row below is measured
  // against.
  TFileInfo entry;
  entry.Name = "$eport.doc";
  entry.Size = 5000;
  entry.Attributes = 0x21;
  entry.Condition = 50;
  // Created 2024-03-10 at noon local time, written 2024-03-20 at noon.
  auto utcOf = [](TDateTime Local) {
    TFileTime local = 0, utc = 0;
    DateTimeToFileTime(Local, local);
    LocalFileTimeToFileTime(local, utc);
    return utc;
  };
  entry.CreationTime = utcOf(EncodeDate(2024, 3, 10) + 0.5);
  entry.LastWriteTime = utcOf(EncodeDate(2024, 3, 20) + 0.5);

  struct Case {
    const char* what;
    uint32_t flags;
    int32_t minCondition;
    int64_t sizeFrom;
    uint32_t attributes;
    TDateTime from, to;
    const char* masks;
    bool passes;
  };
  const TDateTime d10 = EncodeDate(2024, 3, 10), d15 = EncodeDate(2024, 3, 15), d20 = EncodeDate(2024, 3, 20);
  // The rows show the rules. Condition must exceed MinCondition strictly. FILTER_SIZE_NOT inverts
  // the size test. 0x20 is among the 0x21 bits and 0x02 is not. Dates compare whole days, so
  // d10+0.9 to d10+0.1 still takes the creation day. Either stamp may fall between the bounds.
  // Before and after are strict. FILTER_DATE alone passes everything.
  const Case cases[] = {
      {"no flag", 0, 0, 0, 0, 0, 0, "", true},
      {"condition above the minimum", FILTER_CONDITION, 49, 0, 0, 0, 0, "", true},
      {"condition equal to the minimum", FILTER_CONDITION, 50, 0, 0, 0, 0, "", false},
      {"size above", FILTER_SIZE | FILTER_SIZE_ABOVE, 0, 4999, 0, 0, 0, "", true},
      {"size not above", FILTER_SIZE | FILTER_SIZE_ABOVE | FILTER_SIZE_NOT, 0, 4999, 0, 0, 0, "", false},
      {"attributes held", FILTER_ATTRIBUTES, 0, 0, 0x20, 0, 0, "", true},
      {"attributes missing", FILTER_ATTRIBUTES, 0, 0, 0x02, 0, 0, "", false},
      {"between, creation day", FILTER_DATE | FILTER_DATE_BETWEEN, 0, 0, 0, d10 + 0.9, d10 + 0.1, "", true},
      {"between, write day", FILTER_DATE | FILTER_DATE_BETWEEN, 0, 0, 0, d15, d20, "", true},
      {"between, neither", FILTER_DATE | FILTER_DATE_BETWEEN, 0, 0, 0, d10 + 1, d15, "", false},
      {"before", FILTER_DATE | FILTER_DATE_BEFORE, 0, 0, 0, d15, 0, "", true},
      {"before, same day", FILTER_DATE | FILTER_DATE_BEFORE, 0, 0, 0, d10, 0, "", false},
      {"after", FILTER_DATE | FILTER_DATE_AFTER, 0, 0, 0, d15, 0, "", true},
      {"after, same day", FILTER_DATE | FILTER_DATE_AFTER, 0, 0, 0, d20, 0, "", false},
      {"date without a mode", FILTER_DATE, 0, 0, 0, d20 + 5, 0, "", true},
      {"name", FILTER_NAME, 0, 0, 0, 0, 0, "*.txt;*.doc", true},
      {"name in the middle", FILTER_NAME, 0, 0, 0, 0, 0, "port", true},
      {"other name", FILTER_NAME, 0, 0, 0, 0, 0, "*.txt", false},
  };
  for (const Case& c : cases) {
    // Each row starts its own scan because ScanFilterTest judges the entry by the filter of the
    // last scan started.
    TStringList roots;
    TScanMask mask;
    mask.Filter.Flags = c.flags;
    mask.Filter.MinCondition = c.minCondition;
    mask.Filter.SizeFrom = c.sizeFrom;
    mask.Filter.Attributes = c.attributes;
    mask.Filter.DateFrom = c.from;
    mask.Filter.DateTo = c.to;
    mask.Filter.Masks = c.masks;
    mask.Folders = &roots;
    ASSERT_EQ(UndeleteMaster->StartScan(mask, OP_SCAN), ERR_NO_ERROR);
    EXPECT_EQ(UndeleteMaster->ScanFilterTest(entry), c.passes) << c.what;
  }
}

TEST_F(UndeleteMasterTest, RequestsWithoutRootsAreRefusedOrEndAtOnce) {
  TScanMask noList;
  // A mask whose Folders was never set is refused, and the same code is left for TakeEngineError.
  EXPECT_EQ(UndeleteMaster->StartScan(noList, OP_SCAN), ERR_INVALID_PARAMETER);
  EXPECT_EQ(TakeEngineError(), ERR_INVALID_PARAMETER);

  // An empty list completes at once, on the calling thread.
  int32_t completed = -1;
  // The handler is set before StartScan because, with no roots, completion fires inside StartScan
  // itself with a count of 0.
  UndeleteMaster->SetOnScanComplete([&](int32_t n) { completed = n; });
  TStringList roots;
  TScanMask empty;
  empty.Folders = &roots;
  EXPECT_EQ(UndeleteMaster->StartScan(empty, OP_SCAN), ERR_NO_ERROR);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(UndeleteMaster->Scanning());
  const auto lines = LogJournal->Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("Scan completed, 0 file(s) found"), std::string::npos);

  EXPECT_EQ(UndeleteMaster->RecoverFiles({}), ERR_INVALID_PARAMETER);
}

TEST_F(UndeleteMasterTest, PercentHelpersNeedATotal) {
  std::vector<int32_t> file, overall;
  UndeleteMaster->OnFileProgress = [&](int32_t p) { file.push_back(p); };
  UndeleteMaster->OnOverallProgress = [&](int32_t p) { overall.push_back(p); };
  // A total of 0 or below reports nothing. 3 of 4 gives 75, and 3 * 2^40 of 6 * 2^40 gives 50.
  UndeleteMaster->DoFileProgress(5, 0);
  UndeleteMaster->DoFileProgress(5, -1);
  UndeleteMaster->DoOverallProgress(1, 0);
  UndeleteMaster->DoFileProgress(3, 4);
  // 64-bit arithmetic: a 6 TB total does not overflow.
  UndeleteMaster->DoOverallProgress(int64_t(3) << 40, int64_t(6) << 40);
  EXPECT_EQ(file, std::vector<int32_t>{75});
  EXPECT_EQ(overall, std::vector<int32_t>{50});
}

TEST(TargetPaths, DotDotAndStrayColonsAreRefused) {
  struct Case {
    const char* path;
    bool safe;
  };
  // A component that is ".." or made only of dots and spaces is refused, but "..a.txt" is kept. A
  // colon is allowed only right after a leading drive letter. '/' separates components just as
  // '\\' does.
  const Case cases[] = {
      {"C:\\Recovered\\docs\\a.txt", true},
      {"/tmp/out/E/a.txt", true},
      {"c:\\out\\..a.txt", true},
      {"C:\\out\\..\\a.txt", false},
      {"C:\\out\\a\\..", false},
      {"../a.txt", false},
      {"C:\\out\\.. \\a.txt", false},
      {"C:\\out\\...\\a.txt", false},
      {"C:\\out\\a.txt:evil", false},
      {"C:\\out\\a:b\\c.txt", false},
      {":a", false},
      {"1:\\a", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeTargetPath(c.path), c.safe) << c.path;

  // Stream names must be non-empty and hold no separator, colon or tab.
  EXPECT_TRUE(IsSafeStreamName("Zone.Identifier"));
  for (const char* bad : {"", "a\\b", "a/b", "..\\..\\x", "a:b", "a\tb"}) EXPECT_FALSE(IsSafeStreamName(bad)) << bad;
}

TEST(EngineLifeCycle, CreateAndFreeSetTheGlobals) {
  // This test has no fixture, so it relies on the fixtures' TearDown having left every global
  // null.
  EXPECT_EQ(UndeleteMaster, nullptr);
  CreateEngine();
  ASSERT_NE(LogJournal, nullptr);
  ASSERT_NE(UndeleteMaster, nullptr);
  ASSERT_NE(MasterList, nullptr);
  LogJournal->AddListener([](TMessageType, const std::string&) {});
  FreeEngine();
  EXPECT_EQ(LogJournal, nullptr);
  EXPECT_EQ(UndeleteMaster, nullptr);
  EXPECT_EQ(MasterList, nullptr);
  FreeEngine();  // twice is harmless
}

}  // namespace
}  // namespace kw
