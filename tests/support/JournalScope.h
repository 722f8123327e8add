// Points the engine's global journal at a test's own for the scope's lifetime, and back at what
// it was when the scope ends, also when a failed assertion ends the test early.
#pragma once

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

}  // namespace kw::test
