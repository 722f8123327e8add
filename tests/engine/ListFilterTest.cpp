// The filtered view: which entries pass a filter, how masks are split, when rows are rebuilt,
// and the column texts of a row.
#include <gtest/gtest.h>

#include "base/StringList.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteErr.h"

namespace kw {
namespace {

// One file made by SetUp: its size, condition and attribute bits, and InDocs to put it under docs
// rather than directly under the root.
struct EntrySpec {
  const char* Name;
  int64_t Size;
  int32_t Condition;
  uint32_t Attributes;
  bool InDocs;
};

// A volume root with a folder "docs" and files directly under the root or in docs.
class ListFilterTest : public ::testing::Test {
 protected:
  // Entries join the list in this order, so GetEntry(0) is C:, 1 is docs, and 2 to 6 are a.txt,
  // b.doc, c.TXT, archive.tar.gz and README; the tests reach files by these numbers.
  void SetUp() override {
    root = Add("C:", nullptr, true);
    docs = Add("docs", root, true);
    // Sizes sit around 100 (0, 99, 100, 101, 5000), conditions at 0, 50, 99 and 100, and
    // attributes are 0x20, 0x21, 0x01 or none, so each filter test splits the files differently.
    const EntrySpec specs[] = {
        {"a.txt", 0, 100, 0x20, false},   {"b.doc", 100, 50, 0x21, false}, {"c.TXT", 101, 0, 0x01, true},
        {"archive.tar.gz", 5000, 100, 0x20, true}, {"README", 99, 99, 0x00, true},
    };
    for (const EntrySpec& s : specs) {
      PFileInfo entry = Add(s.Name, s.InDocs ? docs : root);
      entry->Size = s.Size;
      entry->Condition = s.Condition;
      entry->Attributes = s.Attributes;
    }
  }
  // Adds to the list only: the view gains no row until a filter pass or AddIfMatches takes the
  // entry in, as the rebuild test shows.
  PFileInfo Add(const std::string& Name, PFileInfo Parent, bool IsFolder = false) {
    TFileInfo info;
    info.Name = Name;
    info.Parent = Parent;
    info.IsFolder = IsFolder;
    return list.AddEntry(info);
  }
  // Joins the names of the view's rows in row order with single spaces; an empty view gives an
  // empty string.
  std::string Rows() {
    std::string names;
    for (int32_t i = 0; i < view().Count(); ++i) names += (names.empty() ? "" : " ") + view().GetRow(i)->Name;
    return names;
  }
  TListFilter& view() { return list.ListFilter(); }

  TFilesMasterList list;
  PFileInfo root = nullptr;
  PFileInfo docs = nullptr;
};

TEST_F(ListFilterTest, ShowsTheFilesThatPassEachTest) {
  struct Case {
    const char* What;
    uint32_t Flags;
    int64_t SizeFrom, SizeTo;
    uint32_t Attributes;
    int32_t MinCondition;
    const char* Masks;
    const char* Rows;
  } cases[] = {
      {"no flag: every file, no folder", 0, 0, 0, 0, 0, "", "a.txt b.doc c.TXT archive.tar.gz README"},
      {"size equal", FILTER_SIZE | FILTER_SIZE_EQUAL, 100, 0, 0, 0, "", "b.doc"},
      {"size above", FILTER_SIZE | FILTER_SIZE_ABOVE, 100, 0, 0, 0, "", "c.TXT archive.tar.gz"},
      {"size at most", FILTER_SIZE | FILTER_SIZE_ABOVE | FILTER_SIZE_NOT, 100, 0, 0, 0, "", "a.txt b.doc README"},
      {"size below", FILTER_SIZE | FILTER_SIZE_BELOW, 100, 0, 0, 0, "", "a.txt README"},
      {"size between", FILTER_SIZE | FILTER_SIZE_BETWEEN, 99, 101, 0, 0, "", "b.doc c.TXT README"},
      {"the first size mode decides", FILTER_SIZE | FILTER_SIZE_EQUAL | FILTER_SIZE_ABOVE, 0, 0, 0, 0, "", "a.txt"},
      {"no size mode passes", FILTER_SIZE, 0, 0, 0, 0, "", "a.txt b.doc c.TXT archive.tar.gz README"},
      {"no size mode, inverted", FILTER_SIZE | FILTER_SIZE_NOT, 0, 0, 0, 0, "", ""},
      {"every attribute bit", FILTER_ATTRIBUTES, 0, 0, 0x21, 0, "", "b.doc"},
      {"condition 100", FILTER_CONDITION, 0, 0, 0, 100, "", "a.txt archive.tar.gz"},
      {"condition 50", FILTER_CONDITION, 0, 0, 0, 50, "", "a.txt b.doc archive.tar.gz README"},
      {"name, ignoring case", FILTER_NAME, 0, 0, 0, 0, ".*[.]txt", "a.txt c.TXT"},
      {"two masks, an empty and a blank piece", FILTER_NAME, 0, 0, 0, 0, "a;; \tb ; ", "a.txt b.doc archive.tar.gz"},
      {"no mask", FILTER_NAME, 0, 0, 0, 0, "", ""},
      {"tests combine", FILTER_NAME | FILTER_CONDITION, 0, 0, 0, 100, "a", "a.txt archive.tar.gz"},
  };
  // No expected row is C: or docs, so folders fail even with no flag. SIZE_NOT on ABOVE at 100
  // keeps a.txt (0), README (99) and b.doc (100); BETWEEN 99 and 101 keeps both ends; ATTRIBUTES
  // 0x21 needs both bits, which only b.doc has; MinCondition 50 drops only c.TXT (0). The mask a
  // keeps a.txt and archive.tar.gz but not README, whose A is not at the start; masks split at
  // semicolons, and blank pieces match nothing.
  for (const Case& c : cases) {
    TFileFilter filter;
    filter.Flags = c.Flags;
    filter.SizeFrom = c.SizeFrom;
    filter.SizeTo = c.SizeTo;
    filter.Attributes = c.Attributes;
    filter.MinCondition = c.MinCondition;
    filter.Masks = c.Masks;
    // Each case assigns Masks, which is what makes SetFilter rebuild (see the rebuild test), so no
    // case sees the rows of the one before.
    view().SetFilter(filter);
    EXPECT_EQ(Rows(), c.Rows) << c.What;
  }
}

// Only entries whose parent is docs pass; docs itself and the root's files do not.
TEST_F(ListFilterTest, TheFolderTestShowsOnlyTheFolderChildren) {
  TFileFilter filter;
  filter.Flags = FILTER_FOLDER;
  filter.Folder = docs;
  view().SetFilter(filter);
  EXPECT_EQ(Rows(), "c.TXT archive.tar.gz README");
}

TEST_F(ListFilterTest, DatesPassWithinAMillisecondOnEitherTime) {
  PFileInfo entry = list.GetEntry(2);  // a.txt
  // The two raw times are 10^15 ticks apart. At 100 ns a tick that is 10^8 seconds, about 1157
  // days, so the third case's ten-day range after creation ends long before the last write.
  entry->CreationTime = 132000000000000000ull;
  entry->LastWriteTime = 133000000000000000ull;
  TDateTime created = 0, written = 0;
  ASSERT_TRUE(FileTimeToLocalDateTime(entry->CreationTime, created));
  ASSERT_TRUE(FileTimeToLocalDateTime(entry->LastWriteTime, written));
  // One millisecond as a fraction of a day, the unit the TDateTime sums below use.
  const double ms = 1.0 / MSecsPerDay;
  struct Case {
    TDateTime From, To;
    bool Shown;
  } cases[] = {
      {created, created, true},
      {created + 0.5 * ms, created + 0.5 * ms, true},  // within a millisecond
      {created + 2 * ms, created + 10, false},         // after creation, before the last write
      {written - 1, written - 0.5 * ms, true},         // the last write is tried too
      {written + 2 * ms, written + 1, false},
  };
  for (const Case& c : cases) {
    TFileFilter filter;
    // The name mask narrows the view to a.txt, so Count is 1 exactly when its dates pass. A range
    // starting 0.5 ms after creation still passes, so a time within a millisecond of the range
    // counts.
    filter.Flags = FILTER_DATE | FILTER_NAME;
    filter.Masks = "a[.]txt";
    filter.DateFrom = c.From;
    filter.DateTo = c.To;
    view().SetFilter(filter);
    EXPECT_EQ(view().Count(), c.Shown ? 1 : 0) << (c.From - created) * MSecsPerDay << " ms after creation";
  }
}

TEST_F(ListFilterTest, RebuildsWhenMasksAreAssignedNotWhenTheRecordIsTheSame) {
  TFileFilter filter;
  filter.Flags = FILTER_NAME;
  filter.Masks = ".*";
  view().SetFilter(filter);
  ASSERT_EQ(view().Count(), 5);

  // late.txt is in the list, but only a rebuild can bring it into the view.
  Add("late.txt", root);  // in the list, not yet in the view
  view().SetFilter(filter);
  EXPECT_EQ(view().Count(), 5) << "the same record: no rebuild";
  TFileFilter copy = filter;
  view().SetFilter(copy);
  EXPECT_EQ(view().Count(), 5) << "a copy of it: no rebuild";

  // Assigning Masks, even the text it already held, makes the next SetFilter rebuild; the
  // unchanged record and its copy above did not.
  copy.Masks = ".*";  // the same text assigned again
  view().SetFilter(copy);
  EXPECT_EQ(view().Count(), 6);

  // A default record set twice: the second SetFilter doesn't rebuild, so later.txt stays out.
  TFileFilter untouched;
  view().SetFilter(untouched);
  const int32_t rows = view().Count();
  Add("later.txt", root);
  view().SetFilter(TFileFilter());
  EXPECT_EQ(view().Count(), rows);
}

// A pass in pieces: the rows shown stay the previous filter's until the pass has tested the
// last entry, entries found meanwhile join it and removed ones leave it.
TEST_F(ListFilterTest, APassInPiecesShowsTheOldRowsUntilItEndsAndFollowsTheListMeanwhile) {
  // FILTER_SIZE with no size mode passes every file, giving all five rows to start from.
  view().SetFilter(TFileFilter{.Masks = {}, .Flags = FILTER_SIZE});
  ASSERT_EQ(Rows(), "a.txt b.doc c.TXT archive.tar.gz README");
  TFileFilter text;
  text.Flags = FILTER_NAME;
  text.Masks = ".*[.]txt";
  ASSERT_TRUE(view().BeginFilter(text));
  // BeginFilter returns true when a pass starts; ContinueFilter(n) tests up to n more entries and
  // returns true once the pass has ended.
  EXPECT_FALSE(view().ContinueFilter(3)) << "C:, docs and a.txt tested";
  EXPECT_TRUE(view().FilterPending());
  EXPECT_EQ(Rows(), "a.txt b.doc c.TXT archive.tar.gz README") << "the previous rows stay";

  const PFileInfo tested = list.GetEntry(2);  // a.txt, behind the pass
  const PFileInfo untested = list.GetEntry(4);  // c.TXT, ahead of it
  // a.txt has matched already and c.TXT would have; both leave the list, and late.txt joins the
  // entries still to test.
  list.RemoveEntry(tested);
  list.RemoveEntry(untested);
  Add("late.txt", root);
  // Left to test: b.doc, archive.tar.gz, README and late.txt, one a call.
  int calls = 1;
  while (!view().ContinueFilter(1)) ++calls;
  // Four entries are left, one per call, so the fourth call ends the pass. Only late.txt shows,
  // because a.txt left after being tested and c.TXT left before.
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(view().FilterPending());
  EXPECT_EQ(Rows(), "late.txt");
  EXPECT_TRUE(view().Filter() == text);
  EXPECT_TRUE(view().ContinueFilter(1)) << "no pass under way";
}

TEST_F(ListFilterTest, ANewFilterOrACancelEndsThePassUnderWay) {
  TFileFilter text;
  text.Flags = FILTER_NAME;
  text.Masks = ".*[.]txt";
  TFileFilter docsOnly;
  docsOnly.Flags = FILTER_FOLDER;
  docsOnly.Folder = docs;

  ASSERT_TRUE(view().BeginFilter(text));
  ASSERT_FALSE(view().ContinueFilter(4));
  ASSERT_TRUE(view().BeginFilter(docsOnly));
  // The list holds seven entries, C:, docs and five files, so after a fresh BeginFilter 3 entries
  // leave the pass open and 4 more end it.
  EXPECT_FALSE(view().ContinueFilter(3)) << "the new pass starts from the first entry";
  EXPECT_TRUE(view().ContinueFilter(4));
  EXPECT_EQ(Rows(), "c.TXT archive.tar.gz README");

  ASSERT_TRUE(view().BeginFilter(text));
  ASSERT_FALSE(view().ContinueFilter(2));
  // Cancelling keeps the docsOnly rows and leaves ContinueFilter nothing to do, so it returns true
  // at once.
  view().CancelFilter();
  EXPECT_FALSE(view().FilterPending());
  EXPECT_TRUE(view().ContinueFilter(100));
  EXPECT_EQ(Rows(), "c.TXT archive.tar.gz README") << "a cancelled pass shows nothing of its own";

  // The filter shown needs no pass, and asking for it ends the one under way.
  ASSERT_TRUE(view().BeginFilter(text));
  // docsOnly is already shown, so BeginFilter starts no pass and returns false, yet it still ends
  // the text pass.
  EXPECT_FALSE(view().BeginFilter(docsOnly));
  EXPECT_FALSE(view().FilterPending());

  // A whole rebuild ends it too.
  ASSERT_TRUE(view().BeginFilter(text));
  ASSERT_FALSE(view().ContinueFilter(2));
  view().SetFilter(TFileFilter());
  EXPECT_FALSE(view().FilterPending());
  EXPECT_EQ(Rows(), "a.txt b.doc c.TXT archive.tar.gz README");

  // Every entry gone while a pass runs: it ends over what the list holds then.
  ASSERT_TRUE(view().BeginFilter(text));
  ASSERT_FALSE(view().ContinueFilter(4));
  // With the list emptied and new.txt added, one entry is all the pass has left, so a single call
  // ends it.
  list.RemoveScannerEntries(nullptr);
  Add("new.txt", nullptr);
  EXPECT_TRUE(view().ContinueFilter(1));
  EXPECT_EQ(Rows(), "new.txt");
}

// A file already listed is not listed again when it is added once more (a pass listed it before
// its scanner told the view of it); one whose row went can be listed again, and so can a new
// entry in the place of a removed one.
TEST_F(ListFilterTest, AFileHasOneRowHoweverOftenItIsAdded) {
  view().SetFilter(TFileFilter{.Masks = {}, .Flags = FILTER_SIZE});
  ASSERT_EQ(Rows(), "a.txt b.doc c.TXT archive.tar.gz README");
  const PFileInfo a = list.GetEntry(2), b = list.GetEntry(3), c = list.GetEntry(4);
  // AddIfMatches reports the match, true here, yet adds no second row for a.txt.
  EXPECT_TRUE(view().AddIfMatches(a)) << "it matches";
  EXPECT_EQ(Rows(), "a.txt b.doc c.TXT archive.tar.gz README");

  // Once a.txt's row is deleted, adding it again appends it at the end.
  view().DeleteRow(0);
  view().AddIfMatches(a);
  EXPECT_EQ(Rows(), "b.doc c.TXT archive.tar.gz README a.txt");

  // Removing b from the list takes its row too; late.txt offered twice still gets one row.
  list.RemoveEntry(b);
  const PFileInfo late = Add("late.txt", root);
  view().AddIfMatches(late);
  view().AddIfMatches(late);
  EXPECT_EQ(Rows(), "c.TXT archive.tar.gz README a.txt late.txt");

  // DeleteScannerRows(nullptr) leaves no rows; after it, as after ClearRows, c.TXT can be listed
  // afresh.
  view().DeleteScannerRows(nullptr);
  view().AddIfMatches(c);
  EXPECT_EQ(Rows(), "c.TXT");
  view().ClearRows();
  view().AddIfMatches(c);
  EXPECT_EQ(Rows(), "c.TXT");
}

TEST_F(ListFilterTest, RowsAreDeletedAndCleared) {
  view().SetFilter(TFileFilter{.Masks = {}, .Flags = FILTER_SIZE});
  ASSERT_EQ(view().Count(), 5);
  // Indexes -1 and 5 lie outside the five rows and are ignored; only index 0 removes a row.
  view().DeleteRow(-1);
  view().DeleteRow(5);
  view().DeleteRow(0);
  EXPECT_EQ(Rows(), "b.doc c.TXT archive.tar.gz README");
  // With four rows left, index 4 is past the end and gives nullptr.
  EXPECT_EQ(view().GetRow(4), nullptr);
  view().ClearRows();
  EXPECT_EQ(view().Count(), 0);
  // ClearRows also releases the row storage, so Capacity drops to 0.
  EXPECT_EQ(view().Capacity(), 0);
}

TEST_F(ListFilterTest, GivesTheTextOfEachColumn) {
  // The texts come back in this column order.
  view().SetColumns({dffFileName, dffCondition, dffFileType, dffFilePath, dffFileSize, dffLastWriteTime,
                     dffCreationTime});
  view().SetFilter(TFileFilter{.Masks = {}, .Flags = FILTER_CONDITION});
  PFileInfo archive = list.GetEntry(5);
  archive->LastWriteTime = 133000000000000000ull;
  TStringList texts;
  view().GetEntryTexts(archive, &texts);
  ASSERT_EQ(texts.Count(), 7);
  EXPECT_EQ(texts[0], "archive.tar.gz");
  EXPECT_EQ(texts[1], "100");
  // The type is the part after the last dot, upper-cased and with the dot, so archive.tar.gz gives
  // .GZ. The path is the parent folder's, with a trailing backslash.
  EXPECT_EQ(texts[2], ".GZ");
  EXPECT_EQ(texts[3], "C:\\docs\\");
  EXPECT_EQ(texts[4], "5000");
  EXPECT_EQ(texts[5], FileTimeToText(archive->LastWriteTime));
  // CreationTime was never set, so its text is that of time 0.
  EXPECT_EQ(texts[6], FileTimeToText(0));

  struct Case {
    int32_t Row;
    const char* Type;
    const char* Path;
  } cases[] = {{0, ".TXT", "C:\\"}, {4, "", "C:\\docs\\"}};
  for (const Case& c : cases) {
    TStringList row;
    view().GetRowTexts(c.Row, row);
    ASSERT_EQ(row.Count(), 7);
    EXPECT_EQ(row[2], c.Type);
    EXPECT_EQ(row[3], c.Path);
  }
}

TEST_F(ListFilterTest, TextsOfNothingAreNothing) {
  view().SetColumns({dffFileName});
  TStringList texts;
  // Clears any error left from earlier, so each later TakeEngineError reads only the call before
  // it.
  TakeEngineError();
  view().GetEntryTexts(nullptr, &texts);
  EXPECT_EQ(TakeEngineError(), ERR_INVALID_PARAMETER);
  // A null list sets the same error as a null entry; a row number past the end leaves the list
  // empty.
  view().GetEntryTexts(list.GetEntry(2), nullptr);
  EXPECT_EQ(TakeEngineError(), ERR_INVALID_PARAMETER);
  view().GetRowTexts(99, texts);
  EXPECT_EQ(texts.Count(), 0);
}

}  // namespace
}  // namespace kw
