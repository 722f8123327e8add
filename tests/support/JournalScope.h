// Points the engine's global journal at a test's own for the scope's lifetime, and back at what
// it was when the scope ends, also when a failed assertion ends the test early.
#pragma once

#include <string>
#include <vector>

#include "engine/UndeleteCore.h"

namespace kw::test {

class JournalScope {
 public:
  explicit JournalScope(TLogJournal& journal) : previous_(LogJournal) { LogJournal = &journal; }
  ~JournalScope() { LogJournal = previous_; }
  JournalScope(const JournalScope&) = delete;
  JournalScope& operator=(const JournalScope&) = delete;

 private:
  TLogJournal* previous_;
};

// A journal of the test's own as the engine's for the log's lifetime, its error lines
// collected, each without the time the journal puts before it.
struct ErrorLineLog {
  ErrorLineLog() {
    journal.AddListener([this](TMessageType level, const std::string& line) {
      if (level == mtError) lines.push_back(line.substr(line.find("] ") + 2));
    });
  }
  TLogJournal journal;
  JournalScope scope{journal};
  std::vector<std::string> lines;
};

}  // namespace kw::test
