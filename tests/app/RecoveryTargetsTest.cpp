// Target names of a recovery: names from a volume stay inside the destination, numbered names
// step around what exists, and a run answers the engine's questions by its policy.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/RecoveryRun.h"
#include "base/FileUtils.h"
#include "engine/RecoveryTargets.h"
#include "engine/UndeleteCore.h"
#include "support/TempDir.h"

namespace {

using kw::TExistsPolicy;
using kw::TRecoveryRun;
using Names = std::vector<std::string>;

// The cases pin each rule: an empty or all-dot name becomes "_"; every separator, colon, reserved
// punctuation mark and control byte becomes "_"; trailing dots and blanks are cut while leading
// blanks stay; and a reserved device stem, in any case, gets "_" after the stem and before any
// extension, even with a blank before the dot ("Nul .txt" gives "Nul _.txt"). Look-alikes such as
// COM10, CONSOLE or a device name used as the extension are left alone.
TEST(SanitizeNameComponent, NamesFromAVolumeBecomeOneHarmlessComponent) {
  const std::pair<std::string, std::string> cases[] = {
      {"report.doc", "report.doc"},
      {"", "_"},
      {".", "_"},
      {"..", "_"},
      {"...", "_"},
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {"x:y", "x_y"},
      {"<>:\"/\\|?*", "_________"},
      {std::string("tab\tand\x01" "bell\x1f"), "tab_and_bell_"},
      {"name. . ", "name"},
      {" leading blank", " leading blank"},
      {"CON", "CON_"},
      {"con.txt", "con_.txt"},
      {"Nul .txt", "Nul _.txt"},
      {"AUX.", "AUX_"},
      {"com1", "com1_"},
      {"LPT9.log", "LPT9_.log"},
      {"COM\xB9", "COM\xB9_"},
      {"CONIN$", "CONIN$_"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"$ON", "$ON"},
      {"a.con", "a.con"},
  };
  // The input name goes into the failure message, so a failing case can be told apart from the
  // others.
  for (const auto& [name, clean] : cases) EXPECT_EQ(kw::SanitizeNameComponent(name), clean) << name;
}

// The first name of a source chain is the volume ("e:") and never reaches the target. With keep
// set, each folder below it yields one cumulative folder path, listed in the order the folders
// must be made. Without keep, only the last name is joined to the destination.
TEST(PlanTarget, KeepsTheFolderChainBelowTheVolumeOnlyWhenAsked) {
  struct Case {
    Names source;
    std::string dest;
    bool keep;
    // Folders expected in creation order, each ending in "\"; empty when nothing is to be made.
    Names folders;
    // The expected target file; empty means PlanTarget found no safe target.
    std::string file;
  };
  // Each ".." is kept as a folder named "_" rather than dropped, so {"..", "..", "up.txt"} still
  // gives two folder levels below the destination.
  const Case cases[] = {
      {{"e:", "Docs", "Old", "a.txt"}, "C:\\out\\", true, {"C:\\out\\Docs\\", "C:\\out\\Docs\\Old\\"},
       "C:\\out\\Docs\\Old\\a.txt"},
      {{"e:", "Docs", "Old", "a.txt"}, "C:\\out\\", false, {}, "C:\\out\\a.txt"},
      {{"e:", "root.txt"}, "C:\\out\\", true, {}, "C:\\out\\root.txt"},
      // Names that would climb out, name a stream or a device stay inside as plain names.
      {{"e:", "..", "..", "up.txt"}, "C:\\out\\", true, {"C:\\out\\_\\", "C:\\out\\_\\_\\"}, "C:\\out\\_\\_\\up.txt"},
      {{"e:", "a\\b", "x:y"}, "C:\\out\\", true, {"C:\\out\\a_b\\"}, "C:\\out\\a_b\\x_y"},
      {{"e:", "CON", "a/b"}, "D:\\", true, {"D:\\CON_\\"}, "D:\\CON_\\a_b"},
      {{"e:", "..", "x:y"}, "C:\\out\\", false, {}, "C:\\out\\x_y"},
      // Without a destination ending in "\" there is no safe target.
      {{"e:", "a.txt"}, "C:\\out", true, {}, ""},
      {{}, "C:\\out\\", true, {}, ""},
  };
  for (const Case& c : cases) {
    // Folders are compared as whole vectors, so order and count both matter.
    const kw::TTargetPlan plan = kw::PlanTarget(c.source, c.dest, c.keep);
    EXPECT_EQ(plan.Folders, c.folders) << c.file;
    EXPECT_EQ(plan.FileName, c.file);
  }
}

// The number goes before the last dot of the last path component only: the dot in the folder "d.x"
// is ignored, "a.tar.gz" numbers before ".gz", a name that is only an extension (".x") gets "_2"
// as its stem, and a trailing dot stays after the number.
TEST(NumberedName, PutsTheNumberBeforeTheExtensionOfTheFileName) {
  const std::tuple<std::string, int, std::string> cases[] = {
      {"d\\a.txt", 1, "d\\a_1.txt"},   {"d\\a", 1, "d\\a_1"},         {"d\\.x", 2, "d\\_2.x"},
      {"d.x\\a", 1, "d.x\\a_1"},       {"a.tar.gz", 3, "a.tar_3.gz"}, {"C:\\o\\b.", 12, "C:\\o\\b_12."},
  };
  for (const auto& [target, n, numbered] : cases) EXPECT_EQ(kw::NumberedName(target, n), numbered);
  // FirstFreeName numbers from 1 upward and asks the predicate about each candidate; with _1 and
  // _2 taken it returns "d\a_3.txt". The unnumbered "d\a.txt" is not offered, although the
  // predicate would call it free.
  const std::set<std::string> taken = {"d\\a_1.txt", "d\\a_2.txt"};
  EXPECT_EQ(kw::FirstFreeName("d\\a.txt", [&](const std::string& name) { return taken.count(name) > 0; }),
            "d\\a_3.txt");
}

// FindSameDrive compares drive letters without regard to case and returns the root of the first
// chosen entry on the destination's drive, spelled as that entry spells it ("e:\" for a
// destination "E:\out\"). It returns an empty string when no entry matches or when the destination
// is a UNC share.
TEST(SameDrive, AnyChosenEntryOnTheDestinationDriveWarnsWithTheFirstSuchDrive) {
  EXPECT_EQ(kw::FindSameDrive("E:\\out\\", {"f:\\a.txt", "e:\\b.txt", "e:\\c.txt"}), "e:\\");
  EXPECT_EQ(kw::FindSameDrive("e:\\", {"E:\\Docs\\a.txt"}), "E:\\");
  EXPECT_EQ(kw::FindSameDrive("C:\\out\\", {"e:\\a.txt", "f:\\b.txt"}), "");
  EXPECT_EQ(kw::FindSameDrive("\\\\server\\share\\", {"e:\\a.txt"}), "");
  // Every spelling of a folder on that drive is on that drive.
  char current[MAX_PATH] = {};
  // The current folder's drive letter lets the relative destination "out\" be checked against a
  // drive that surely exists here.
  GetCurrentDirectoryA(sizeof current, current);
  const std::string here(1, current[0]);
  // Device-path prefixes, the drive-relative form "E:out", forward slashes and ".." components all
  // have to resolve to drive E.
  const std::string spellings[] = {"\\\\?\\E:\\out\\", "\\\\.\\e:\\out\\", "\\\\?\\e:\\", "E:..\\out\\",
                                   "E:out", "e:/out/", "\\\\?\\E:\\a\\..\\out"};
  for (const std::string& dest : spellings) EXPECT_EQ(kw::FindSameDrive(dest, {"e:\\a.txt"}), "e:\\") << dest;
  // A relative destination resolves against the current folder, so an entry on the current drive
  // matches it.
  EXPECT_EQ(kw::FindSameDrive("out\\", {here + ":\\a.txt"}), here + ":\\") << "relative to the current folder";
  // A UNC path in the "\\?\UNC\" form has no drive letter, so no entry can share it.
  EXPECT_EQ(kw::FindSameDrive("\\\\?\\UNC\\server\\share\\", {"e:\\a.txt"}), "");
  EXPECT_EQ(kw::FindSameDrive("\\\\?\\F:\\out\\", {"e:\\a.txt"}), "");
  // The drive is quoted in the warning exactly as it was passed in.
  EXPECT_EQ(kw::SameDriveWarningText("e:\\"),
            "You are attempting to restore a file to the same drive it was deleted from.\r\n\r\n"
            "We recommend restoring to a different drive, in order to avoid overwriting any required data "
            "clusters.\r\n\r\nAre you sure you wish to continue restoring to drive \"e:\\\"?");
}

// Creates or truncates a one-byte file; the temporary stream is flushed and closed at the end of
// the statement, before the next step looks at the file.
void WriteFile(const std::string& path) { std::ofstream(path) << "x"; }

// Each test gets a fresh temporary folder, so files left by one test cannot turn into existing
// targets for another.
class RecoveryRunTest : public ::testing::Test {
 protected:
  // The trailing backslash is needed: PlanTarget gives no target for a destination that does not
  // end in "\".
  std::string Dest() const { return kw::IncludeTrailingBackslash(dir.Path()); }
  // Answer rewrites the name in place. An empty result means the file is skipped, or the run has
  // stopped.
  std::string Ask(TRecoveryRun& run, kw::TRecoveryQuery stage, std::string name) {
    run.Answer(stage, name);
    return name;
  }
  kw::test::TempDir dir;
};

// Because "a\b" was registered as one name of a source chain, the joined path maps back to it and
// it becomes the single folder "a_b".
TEST_F(RecoveryRunTest, TargetNameMakesTheFoldersAndShowsTheSource) {
  TRecoveryRun run(Dest(), true, TExistsPolicy::Rename);
  run.AddSource({"e:", "Docs", "a\\b", "$eport.doc"});
  std::vector<std::string> shown;
  run.OnFileStarted = [&](const std::string& path) { shown.push_back(path); };
  EXPECT_EQ(Ask(run, kw::rqTargetName, "e:\\Docs\\a\\b\\$eport.doc"), Dest() + "Docs\\a_b\\$eport.doc");
  // Answering a target name also makes the folders the plan lists.
  EXPECT_TRUE(kw::DirectoryExists(Dest() + "Docs\\a_b"));
  // A path the window did not register is split at its separators.
  EXPECT_EQ(Ask(run, kw::rqTargetName, "e:\\Docs\\..\\x.txt"), Dest() + "Docs\\_\\x.txt");
  // OnFileStarted gets the source path as asked, not the target, and does so for unregistered
  // paths too.
  EXPECT_EQ(shown, (Names{"e:\\Docs\\a\\b\\$eport.doc", "e:\\Docs\\..\\x.txt"}));
}

TEST_F(RecoveryRunTest, KnowsTheDrivesItRecoversFromSoItsLogIsWrittenElsewhere) {
  TRecoveryRun run(Dest(), false, TExistsPolicy::Rename);
  run.AddSource({"e:", "Docs", "a.txt"});
  run.AddSource({"F:", "b.txt"});
  // Drive letters of the added sources match without regard to case, whatever follows the letter.
  EXPECT_TRUE(run.OnASourceDrive("E:\\Program\\debug.log"));
  EXPECT_TRUE(run.OnASourceDrive("f:\\debug.log"));
  EXPECT_FALSE(run.OnASourceDrive("G:\\Program\\debug.log"));
}

TEST_F(RecoveryRunTest, AnExistingTargetIsRenamedOverwrittenOrSkippedByThePolicy) {
  WriteFile(Dest() + "a.txt");
  WriteFile(Dest() + "note");
  // With a.txt and a folder named a_1.txt both present, Rename has to step past both and lands on
  // a_2.txt; "note" has no extension, so it becomes note_1.
  ASSERT_TRUE(kw::CreateDir(Dest() + "a_1.txt"));  // a folder takes a name as much as a file
  const std::tuple<TExistsPolicy, std::string, std::string> cases[] = {
      {TExistsPolicy::Rename, "a.txt", "a_2.txt"}, {TExistsPolicy::Rename, "note", "note_1"},
      {TExistsPolicy::Overwrite, "a.txt", "a.txt"}, {TExistsPolicy::Skip, "a.txt", ""},
  };
  for (const auto& [policy, existing, answer] : cases) {
    // A new run for each case: the policy is fixed when the run is made. Under Skip the answer is
    // empty.
    TRecoveryRun run(Dest(), true, policy);
    EXPECT_EQ(Ask(run, kw::rqTargetExists, Dest() + existing), answer.empty() ? "" : Dest() + answer) << existing;
  }
  // A folder where the file would go is handled as an existing target at once.
  ASSERT_TRUE(kw::CreateDir(Dest() + "b.txt"));
  TRecoveryRun run(Dest(), false, TExistsPolicy::Rename);
  // Under rqTargetName a folder at the target is renamed at once, without any rqTargetExists
  // question.
  EXPECT_EQ(Ask(run, kw::rqTargetName, "e:\\b.txt"), Dest() + "b_1.txt");
  // So is a folder the run made itself, inside a folder it made.
  TRecoveryRun keeping(Dest(), true, TExistsPolicy::Rename);
  EXPECT_EQ(Ask(keeping, kw::rqTargetName, "e:\\p\\x\\y.txt"), Dest() + "p\\x\\y.txt");
  // The run made the folder "p\x" for y.txt. On the case-insensitive file system that folder holds
  // the name "X", so the file is numbered X_1.
  EXPECT_EQ(Ask(keeping, kw::rqTargetName, "e:\\p\\X"), Dest() + "p\\X_1");
  EXPECT_EQ(Ask(keeping, kw::rqTargetName, "e:\\p\\z.txt"), Dest() + "p\\z.txt");
}

// Under Prompt, one Yes/No/Cancel box asks the question. Yes keeps the existing name, which
// overwrites the file. No opens the name chooser with the existing path: a chosen name is used,
// and a dismissed chooser skips the file. Cancel skips the file and stops the run.
TEST_F(RecoveryRunTest, ThePromptOverwritesChoosesANameSkipsOrStops) {
  WriteFile(Dest() + "a.txt");
  struct Case {
    int button;
    bool chosen;
    std::string answer;
  };
  const Case cases[] = {
      {IDYES, false, Dest() + "a.txt"},
      {IDNO, true, Dest() + "chosen.txt"},
      {IDNO, false, ""},
      {IDCANCEL, false, ""},
  };
  for (const Case& c : cases) {
    TRecoveryRun run(Dest(), true, TExistsPolicy::Prompt);
    std::vector<std::string> boxes, dialogs;
    // Records text, caption and flags as one string, so the whole box can be compared at once;
    // flags 3 is the Yes/No/Cancel button set.
    run.OnMessageBox = [&](const std::string& text, const std::string& caption, unsigned flags) {
      boxes.push_back(text + "|" + caption + "|" + std::to_string(flags));
      return c.button;
    };
    run.OnChooseName = [&](std::string& name) {
      dialogs.push_back(name);
      if (c.chosen) name = Dest() + "chosen.txt";
      return c.chosen;
    };
    EXPECT_EQ(Ask(run, kw::rqTargetExists, Dest() + "a.txt"), c.answer) << c.button;
    EXPECT_EQ(boxes, Names{"File a.txt already exists. Overwrite?|Confirmation|3"});
    // The name chooser is opened only after No.
    EXPECT_EQ(dialogs, c.button == IDNO ? Names{Dest() + "a.txt"} : Names{});
    // Cancel stops the run: the files still asked about are skipped.
    EXPECT_EQ(Ask(run, kw::rqTargetName, "e:\\next.txt").empty(), c.button == IDCANCEL);
  }
}

// Error lines logged between a file's target-name question and the next one belong to that file.
// Warnings are not listed, and a failed create adds its own "Couldn't create file" line.
TEST_F(RecoveryRunTest, FilesThatCouldNotBeWrittenAreCountedWithTheirErrors) {
  kw::CreateEngine();
  TRecoveryRun run(Dest(), true, TExistsPolicy::Rename);
  // Without this listener, journal lines never reach the run, and the end text would list no
  // errors.
  kw::LogJournal->AddListener([&](kw::TMessageType level, const std::string& line) { run.Logged(level, line); });
  // Before any file is done, the run reports completion.
  EXPECT_EQ(run.DoneText(), "Recovery completed!");

  Ask(run, kw::rqTargetName, "e:\\one.txt");
  kw::LogJournal->Log(kw::mtWarning, "File one.txt was overwritten");
  run.FileDone(kw::foWritten);
  Ask(run, kw::rqTargetName, "e:\\two.txt");
  kw::LogJournal->Log(kw::mtError, "Couldn't write to two.txt");
  kw::LogJournal->Log(kw::mtError, "File two.txt is incomplete");
  run.FileDone(kw::foIncomplete);
  Ask(run, kw::rqTargetName, "e:\\three.txt");
  Ask(run, kw::rqCreateFailed, Dest() + "three.txt");
  run.FileDone(kw::foNotWritten);
  Ask(run, kw::rqTargetName, "e:\\four.txt");
  run.FileDone(kw::foWritten);

  // two.txt (incomplete) and three.txt (not written) count as failed; one.txt and four.txt were
  // written.
  EXPECT_EQ(run.FailedCount(), 2);
  const std::string text = run.DoneText();
  // rfind with position 0 is a starts-with test on the headline and counts.
  EXPECT_EQ(text.rfind("Recovery ended: not every file could be recovered whole.\r\n\r\n2 of 4 files recovered."
                       "\r\n\r\n2 file(s) could not be written:\r\n[",
                       0),
            0u)
      << text;
  for (const std::string& part : Names{"] Couldn't write to two.txt\r\n[", "] File two.txt is incomplete\r\n[",
                                  "] Couldn't create file " + Dest() + "three.txt"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  // The warning about one.txt does not appear among the errors.
  EXPECT_EQ(text.find("overwritten"), std::string::npos);

  // A long list stops after the first lines.
  Ask(run, kw::rqTargetName, "e:\\five.txt");
  run.FileDone(kw::foNotWritten);
  // These lines come after FileDone, yet still join five.txt's list.
  for (int i = 0; i < 20; ++i) kw::LogJournal->LogFmt(kw::mtError, "Couldn't write to five.txt (%d)", i);
  const std::string longer = run.DoneText();
  EXPECT_EQ(run.FailedCount(), 3);
  // The list is capped at 12 lines: two.txt's 2 lines, three.txt's 1 line and five.txt's lines (0)
  // to (8) give 2+1+9 = 12 shown, and 23 logged minus 12 shown leaves the 11 named as "more".
  EXPECT_TRUE(longer.ends_with("(8)\r\n... and 11 more")) << longer;
  kw::FreeEngine();
}

// Where the box has no room for every error line, the longer list gives up lines first; each
// list counts those it leaves out, and the end names the log that has them all.
TEST_F(RecoveryRunTest, TheEndListsWhatTheBoxHasRoomForAndNamesTheLogForTheRest) {
  kw::CreateEngine();
  TRecoveryRun run(Dest(), true, TExistsPolicy::Rename);
  kw::LogJournal->AddListener([&](kw::TMessageType level, const std::string& line) { run.Logged(level, line); });
  Ask(run, kw::rqTargetName, "e:\\one.txt");
  for (int i = 0; i < 6; ++i) kw::LogJournal->LogFmt(kw::mtError, "Couldn't write to one.txt (a%d)", i);
  run.FileDone(kw::foNotWritten);
  WriteFile(Ask(run, kw::rqTargetName, "e:\\two.txt"));
  for (int i = 0; i < 3; ++i) kw::LogJournal->LogFmt(kw::mtError, "File two.txt was cut (c%d)", i);
  run.FileDone(kw::foCut);

  // A null room test means no limit: every line is listed, and the log path is not mentioned.
  const TRecoveryRun::TEnd whole = run.End(nullptr, "C:\\kw\\debug.log");
  EXPECT_EQ(whole.LinesLeftOut, 0);
  EXPECT_NE(whole.Text.find("(a5)"), std::string::npos) << whole.Text;
  EXPECT_EQ(whole.Text.find("log"), std::string::npos) << "nothing left out, no log named: " << whole.Text;

  // Room for 15 lines: two of the six, and all three of the other part.
  const auto fifteenLines = [](const std::string& text) {
    size_t breaks = 0;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++breaks;
    return breaks < 15;
  };
  const TRecoveryRun::TEnd fitted = run.End(fifteenLines, "C:\\kw\\debug.log");
  EXPECT_TRUE(fifteenLines(fitted.Text)) << fitted.Text;
  // The longer list (six lines for one.txt) gives up lines first and keeps (a0) and (a1); the
  // three cut lines all stay, so 6 - 2 = 4 lines are left out.
  EXPECT_EQ(fitted.LinesLeftOut, 4);
  EXPECT_NE(fitted.Text.find("(a1)\r\n... and 4 more\r\n\r\n1 file(s) could be read only in part"), std::string::npos)
      << fitted.Text;
  EXPECT_TRUE(fitted.Text.ends_with("(c2)\r\n\r\nThe whole list is in the log: C:\\kw\\debug.log")) << fitted.Text;
  // Only the listed lines shrink: the text up to the first list line is the same in both ends.
  EXPECT_EQ(fitted.Text.substr(0, fitted.Text.find("\r\n[")), whole.Text.substr(0, whole.Text.find("\r\n[")))
      << "the headline and counts stay";
  kw::FreeEngine();
}

// Every file handed to the run counts in "N of M", also two that have the same names on their
// volume (deleted short names that differed only in their lost first letter).
TEST_F(RecoveryRunTest, EveryFileHandedOverCountsThoughTwoShareTheirNames) {
  // Two identical chains are both counted. Total counts every AddSource call, so one file written
  // of three added reads "1 of 3".
  TRecoveryRun run(Dest(), true, TExistsPolicy::Rename);
  run.AddSource({"e:", "FRAG", "$2.BIN"});
  run.AddSource({"e:", "FRAG", "$2.BIN"});
  run.AddSource({"e:", "$3.BIN"});
  WriteFile(Ask(run, kw::rqTargetName, "e:\\FRAG\\$2.BIN"));
  run.FileDone(kw::foWritten);
  run.Stop();
  const TRecoveryRun::TEnd end = run.End();
  EXPECT_EQ(end.Total, 3);
  EXPECT_TRUE(end.Text.ends_with("\r\n\r\n1 of 3 files recovered.")) << end.Text;
}

// How a run of three files ends, as the engine would drive it: each file is asked about, then
// written (or not) by the engine.
TEST_F(RecoveryRunTest, TheEndSaysWhetherTheRunWentThroughWasStoppedOrWroteNothing) {
  // Each case feeds three files through the engine's questions and checks the outcome, the
  // headline, and a percentage made of written files times 100 / 3, truncated: 1 gives 33, 2 gives
  // 66.
  kw::CreateEngine();
  using Outcome = TRecoveryRun::TOutcome;
  struct Case {
    const char* what;
    TExistsPolicy policy;
    std::function<void(TRecoveryRun&, const std::function<void(const char*)>&)> drive;
    Outcome outcome;
    std::string text;
    int percent;
    std::string lastPart = {};  // a line that must come under the part about files cut short
  };
  const std::string stopped = "Recovery was stopped by the user.\r\n\r\n";
  const std::string incomplete = "Recovery ended: not every file could be recovered whole.\r\n\r\n";
  auto cut = [](int files) {
    return std::to_string(files) +
           " file(s) could be read only in part: the volume no longer holds all their data:\r\n[";
  };
  // A Stop call after the last file finished still ends as Completed: the outcome follows what
  // FileDone reported, not the Stop call alone.
  const Case cases[] = {
      {"every file written", TExistsPolicy::Rename,
       [](TRecoveryRun&, auto& file) { file("a"), file("b"), file("c"); }, Outcome::Completed, "Recovery completed!", 100},
      {"stopped between files", TExistsPolicy::Rename,
       [](TRecoveryRun& run, auto& file) { file("a"), run.Stop(); }, Outcome::Stopped,
       stopped + "1 of 3 files recovered.", 33},
      // The stop falls in the last file: only the engine's word on that file tells it from a
      // run that went through.
      {"stopped during a copy (the partial file deleted)", TExistsPolicy::Rename,
       [](TRecoveryRun& run, auto& file) { file("a"), file("b"), file("c-stopped"), run.Stop(); }, Outcome::Stopped,
       stopped + "2 of 3 files recovered.", 66},
      {"stopped after the last file", TExistsPolicy::Rename,
       [](TRecoveryRun& run, auto& file) { file("a"), file("b"), file("c"), run.Stop(); }, Outcome::Completed,
       "Recovery completed!", 100},
      {"Cancel at the question", TExistsPolicy::Prompt,
       [](TRecoveryRun&, auto& file) { file("a"), file("b-exists"), file("c"); }, Outcome::Stopped,
       stopped + "1 of 3 files recovered.", 33},
      {"stopped during an overwrite (the old file kept)", TExistsPolicy::Overwrite,
       [](TRecoveryRun& run, auto& file) { file("a"), file("b"), file("c-exists-stopped"), run.Stop(); },
       Outcome::Stopped, stopped + "2 of 3 files recovered.", 66},
      {"every file failed", TExistsPolicy::Rename,
       [](TRecoveryRun&, auto& file) { file("a-fails"), file("b-fails"), file("c-fails"); }, Outcome::Failed,
       "Recovery ended: no file could be written.\r\n\r\n0 of 3 files recovered.\r\n\r\n3 file(s) could not be written:",
       0},
      {"some files failed", TExistsPolicy::Rename,
       [](TRecoveryRun&, auto& file) { file("a-fails"), file("b"), file("c-fails"); }, Outcome::Incomplete,
       incomplete + "1 of 3 files recovered.\r\n\r\n2 file(s) could not be written:", 33},
      {"a file the volume holds in part", TExistsPolicy::Rename,
       [](TRecoveryRun&, auto& file) { file("a-cut"), file("b"), file("c"); }, Outcome::Incomplete,
       incomplete + "2 of 3 files recovered.\r\n\r\n" + cut(1), 66},
      {"cut and full apart", TExistsPolicy::Rename,
       [](TRecoveryRun&, auto& file) { file("a-cut"), file("b-full"), file("c"); }, Outcome::Incomplete,
       incomplete + "1 of 3 files recovered.\r\n\r\n1 file(s) could not be written:\r\n[", 33, "was cut by"},
      {"nothing whole, but a file in part", TExistsPolicy::Rename,
       [](TRecoveryRun&, auto& file) { file("a-cut"), file("b-full"), file("c-fails"); }, Outcome::Incomplete,
       incomplete + "0 of 3 files recovered.\r\n\r\n2 file(s) could not be written:\r\n[", 0, "was cut by"},
  };
  for (const Case& c : cases) {
    // A subfolder for each case keeps files written by earlier cases from becoming existing
    // targets.
    const std::string dest = kw::IncludeTrailingBackslash(dir.Path(c.what));
    ASSERT_TRUE(kw::CreateDir(dest));
    TRecoveryRun run(dest, false, c.policy);
    for (const char* name : {"a", "b", "c"}) run.AddSource({"e:", std::string(name) + ".txt"});
    // Every box answers Cancel, so under Prompt an existing b.txt stops the run, and c gets an
    // empty name.
    run.OnMessageBox = [](const std::string&, const std::string&, unsigned) { return IDCANCEL; };
    // The count before adding is used as the new listener's handle when it is removed at the end.
    // This drops each case's listener, which refers to that case's run, before the run goes out of
    // scope.
    const int32_t listener = kw::LogJournal->ListenerCount();
    kw::LogJournal->AddListener([&](kw::TMessageType level, const std::string& line) { run.Logged(level, line); });
    // The engine's part for one file: "b-exists" meets the existing b.txt; "-stopped" is
    // stopped during its copy, which leaves nothing of it; "-fails" cannot be created; "-full"
    // meets a full disk; "-cut" is written with what the volume still holds of it.
    auto file = [&](const char* how) {
      const std::string spec = how;
      if (spec.find("exists") != std::string::npos) WriteFile(dest + spec.substr(0, 1) + ".txt");
      std::string name = Ask(run, kw::rqTargetName, "e:\\" + spec.substr(0, 1) + ".txt");
      // A skipped or stopped file gets no FileDone, so it counts neither as written nor as failed.
      if (name.empty()) return;
      if (spec.find("exists") != std::string::npos) name = Ask(run, kw::rqTargetExists, name);
      if (name.empty()) return;
      if (spec.ends_with("-fails")) {
        Ask(run, kw::rqCreateFailed, name);
        run.FileDone(kw::foNotWritten);
      } else if (spec.ends_with("-stopped")) {
        // A copy stopped partway reports foStopped, and the test writes nothing for it.
        run.FileDone(kw::foStopped);
      } else if (spec.ends_with("-full")) {
        kw::LogJournal->LogFmt(kw::mtError, "Couldn't write to %s: There is not enough space on the disk", name);
        run.FileDone(kw::foNotWritten);
      } else if (spec.ends_with("-cut")) {
        // A cut file is still written. It counts as neither recovered nor failed, and its error
        // line goes under its own part.
        WriteFile(name);
        kw::LogJournal->LogFmt(kw::mtError, "File %s was cut by 10 bytes: 1 of 11 bytes could be read", name);
        run.FileDone(kw::foCut);
      } else {
        WriteFile(name);
        run.FileDone(kw::foWritten);
      }
    };
    c.drive(run, file);
    const TRecoveryRun::TEnd end = run.End();
    EXPECT_EQ(end.Outcome, c.outcome) << c.what;
    EXPECT_TRUE(end.Text.starts_with(c.text)) << c.what << ": " << end.Text;
    if (!c.lastPart.empty()) {
      // The cut file's line comes under its own part, after the files that could not be written.
      const size_t part = end.Text.find("\r\n\r\n" + cut(1));
      ASSERT_NE(part, std::string::npos) << c.what << ": " << end.Text;
      EXPECT_GT(end.Text.find(c.lastPart), part) << c.what << ": " << end.Text;
    }
    EXPECT_EQ(end.OverallPercent, c.percent) << c.what;
    EXPECT_EQ(end.Total, 3) << c.what;
    // Each outcome has its own caption and icon flags: none for Completed, 64 (information) for
    // Stopped, 48 (warning) for Incomplete, 16 (error) for Failed.
    const std::pair<std::string, unsigned> look =
        c.outcome == Outcome::Completed    ? std::pair{std::string("Infromation"), 0u}
        : c.outcome == Outcome::Stopped    ? std::pair{std::string("Recovery stopped"), 64u}
        : c.outcome == Outcome::Incomplete ? std::pair{std::string("Recovery incomplete"), 48u}
                                           : std::pair{std::string("Recovery failed"), 16u};
    EXPECT_EQ(end.Caption, look.first) << c.what;
    EXPECT_EQ(end.Flags, look.second) << c.what;
    kw::LogJournal->RemoveListener(listener);
  }
  kw::FreeEngine();
}

}  // namespace
