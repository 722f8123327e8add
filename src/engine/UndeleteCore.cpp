#include "engine/UndeleteCore.h"

#include "base/DateTime.h"

namespace kw {

TLogJournal::~TLogJournal() { ClearListeners(); }

void TLogJournal::LogArgs(TMessageType Level, std::string_view Fmt, std::span<const FormatArg> Args) {
  std::string line;
  std::vector<TLogProc> listeners;
  try {
    line = Format("[%s] ", DateTimeToStr(Now())) + FormatArgs(Fmt, Args);
    std::lock_guard guard(Lock_);
    Lines_.push_back(line);
    listeners = Listeners_;
  } catch (...) {
    return;  // a format that does not fit, or no memory: nothing is logged
  }
  // Outside the lock: a listener may log in turn.
  try {
    for (const TLogProc& listener : listeners)
      if (listener) listener(Level, line);
  } catch (...) {
    // A failing listener ends this line's delivery.
  }
}

void TLogJournal::AddListener(TLogProc Listener) {
  std::lock_guard guard(Lock_);
  Listeners_.push_back(std::move(Listener));
}

void TLogJournal::RemoveListener(int32_t Index) {
  std::lock_guard guard(Lock_);
  if (Index < 0 || static_cast<size_t>(Index) >= Listeners_.size()) return;
  Listeners_.erase(Listeners_.begin() + Index);
}

void TLogJournal::ClearListeners() {
  std::lock_guard guard(Lock_);
  Listeners_.clear();
}

int32_t TLogJournal::ListenerCount() const {
  std::lock_guard guard(Lock_);
  return static_cast<int32_t>(Listeners_.size());
}

std::vector<std::string> TLogJournal::Lines() const {
  std::lock_guard guard(Lock_);
  return Lines_;
}

int32_t TLogJournal::LineCount() const {
  std::lock_guard guard(Lock_);
  return static_cast<int32_t>(Lines_.size());
}

TLogJournal* LogJournal = nullptr;

}  // namespace kw
