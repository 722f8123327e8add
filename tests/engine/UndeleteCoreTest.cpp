// The log journal: line shape, format failures, listener failures and concurrent logging.
#include "engine/UndeleteCore.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace kw {
namespace {

// What one listener call received: the level and the full stored line, prefix included.
struct Heard {
  TMessageType Level;
  std::string Line;
};

TEST(LogJournal, StoresAFormattedLineWithATimePrefixAndPassesItOn) {
  TLogJournal journal;
  std::vector<Heard> heard;
  // Each listener gets the very line that is stored, time prefix and all, together with its level.
  journal.AddListener([&](TMessageType level, const std::string& line) { heard.push_back({level, line}); });

  journal.LogFmt(mtInformation, "Scan completed, %d file(s) found", 3);
  journal.Log(mtWarning, "Scan terminated by user");

  ASSERT_EQ(journal.LineCount(), 2);
  const std::string first = journal.Lines()[0];
  EXPECT_EQ(first.front(), '[');
  EXPECT_TRUE(first.ends_with("] Scan completed, 3 file(s) found")) << first;
  // The "] " must sit past index 1, so the brackets hold a non-empty date and time.
  EXPECT_GT(first.find("] "), 1u) << "the prefix holds the date and time";
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].Level, mtInformation);
  EXPECT_EQ(heard[0].Line, first);
  EXPECT_EQ(heard[1].Level, mtWarning);
}

TEST(LogJournal, AMessageIsItsOwnFormat) {
  TLogJournal journal;
  // Log also treats its text as a format, so "%%" is stored as a single percent sign.
  journal.Log(mtDebug, "100%% read");
  EXPECT_TRUE(journal.Lines()[0].ends_with("] 100% read"));
}

TEST(LogJournal, ATextThatDoesNotFormatLogsNothing) {
  TLogJournal journal;
  int calls = 0;
  journal.AddListener([&](TMessageType, const std::string&) { ++calls; });
  // A text that fails to format is dropped whole: no line is stored and no listener is called.
  // That holds for a missing argument, a cut-off directive and an argument of the wrong kind.
  journal.Log(mtError, "File %s was overwritten");  // a directive without its argument
  journal.Log(mtError, "50%");                      // a directive cut short
  journal.LogFmt(mtError, "Found %d", "text");      // an argument of the wrong kind
  EXPECT_EQ(journal.LineCount(), 0);
  EXPECT_EQ(calls, 0);
}

// A listener that throws ends delivery of that line, so the third never hears it. The line stays
// stored, and the next line starts again at the first listener.
TEST(LogJournal, AThrowingListenerStopsDeliveryOfThatLineOnly) {
  TLogJournal journal;
  std::vector<int> calls;
  journal.AddListener([&](TMessageType, const std::string&) { calls.push_back(0); });
  journal.AddListener([&](TMessageType, const std::string&) {
    calls.push_back(1);
    throw std::runtime_error("listener failed");
  });
  journal.AddListener([&](TMessageType, const std::string&) { calls.push_back(2); });

  journal.Log(mtInformation, "one");
  journal.Log(mtInformation, "two");

  EXPECT_EQ(journal.LineCount(), 2);
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 0, 1}));
}

TEST(LogJournal, RemovesListenersByIndexAndClearsThem) {
  TLogJournal journal;
  std::vector<int> calls;
  for (int i = 0; i < 3; ++i)
    journal.AddListener([&calls, i](TMessageType, const std::string&) { calls.push_back(i); });

  // Indices -1 and 3 are out of range and change nothing. Removing index 1 leaves listeners 0 and
  // 2 in their order.
  journal.RemoveListener(-1);
  journal.RemoveListener(3);
  journal.RemoveListener(1);
  EXPECT_EQ(journal.ListenerCount(), 2);
  journal.Log(mtDebug, "x");
  EXPECT_EQ(calls, (std::vector<int>{0, 2}));

  journal.ClearListeners();
  EXPECT_EQ(journal.ListenerCount(), 0);
}

TEST(LogJournal, AListenerMayLogInTurn) {
  TLogJournal journal;
  journal.AddListener([&](TMessageType level, const std::string&) {
    // Logging from inside a listener is allowed and stores a second line. The echo is mtDebug, so
    // it does not trigger itself again.
    if (level == mtError) journal.Log(mtDebug, "echo");
  });
  journal.Log(mtError, "failure");
  EXPECT_EQ(journal.LineCount(), 2);
}

// Four threads of 100 lines each must leave all 400 lines stored and 400 listener calls counted.
TEST(LogJournal, ThreadsLogingAtOnceLoseNoLine) {
  TLogJournal journal;
  std::atomic<int> heard{0};
  journal.AddListener([&](TMessageType, const std::string&) { ++heard; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&journal, t] {
      for (int i = 0; i < 100; ++i) journal.LogFmt(mtDebug, "thread %d line %d", t, i);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(journal.LineCount(), 400);
  EXPECT_EQ(heard.load(), 400);
}

}  // namespace
}  // namespace kw
