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

// Collects the journal's error lines into lines from now on, each without the time the journal
// puts before it.
inline void CollectErrorLines(TLogJournal& journal, std::vector<std::string>& lines) {
  journal.AddListener([&lines](TMessageType level, const std::string& line) {
    if (level == mtError) lines.push_back(line.substr(line.find("] ") + 2));
  });
}

}  // namespace kw::test
