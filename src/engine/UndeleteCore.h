// The engine's front unit. Here: the log journal, which keeps every line in memory and passes
// each to the registered listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Format.h"

namespace kw {

enum TMessageType : uint8_t { mtDebug = 0, mtInformation = 1, mtWarning = 2, mtError = 3 };

// A log listener; it runs on the thread that logs.
using TLogProc = std::function<void(TMessageType Level, const std::string& Line)>;

class TLogJournal {
 public:
  TLogJournal() = default;
  ~TLogJournal();
  TLogJournal(const TLogJournal&) = delete;
  TLogJournal& operator=(const TLogJournal&) = delete;

  // Stores "[<local date and time>] " + Format(Fmt, Args) and passes it to the listeners. A
  // format that does not fit its arguments stores nothing and calls no listener.
  template <class... Args>
  void LogFmt(TMessageType Level, std::string_view Fmt, const Args&... ArgList) {
    if constexpr (sizeof...(Args) == 0) {
      LogArgs(Level, Fmt, {});
    } else {
      const FormatArg list[] = {FormatArg(ArgList)...};
      LogArgs(Level, Fmt, list);
    }
  }
  // The message is used as the format: a "%" in it is a format directive.
  void Log(TMessageType Level, std::string_view Msg) { LogArgs(Level, Msg, {}); }
  void LogArgs(TMessageType Level, std::string_view Fmt, std::span<const FormatArg> Args);

  void AddListener(TLogProc Listener);
  // Removes the listener at Index; nothing when Index is out of range.
  void RemoveListener(int32_t Index);
  void ClearListeners();
  int32_t ListenerCount() const;

  // Every line logged, oldest first.
  std::vector<std::string> Lines() const;
  int32_t LineCount() const;

 private:
  mutable std::mutex Lock_;
  std::vector<std::string> Lines_;
  std::vector<TLogProc> Listeners_;
};

// The engine's journal; nil while the engine is not created.
extern TLogJournal* LogJournal;

}  // namespace kw
