// The road from a scan's worker threads to the window: scan progress, the log lines of the scan
// and its completion travel to the GUI thread in the order they were sent, each tagged with the
// scan session it belongs to. A call whose session is over by the time it arrives is dropped, so
// a late percentage never lands after the completion, and nothing of an abandoned scan reaches a
// window that has moved on.
//
// Calls always run later, from the GUI thread's message loop (modal loops included), never
// inside Post: a completion sent while the click that started the scan is still running
// arrives after that handler has returned. They never hold the user back: while input or
// painting waits, the calls wait behind it (for MaxDeferMs at most), and one delivery runs only
// the calls that had arrived when it began, so workers that post faster than the window runs
// their calls cannot keep it from its clicks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "gui/Messages.h"

namespace kw {

class TScanChannel {
 public:
  using TSession = uint32_t;

  TScanChannel();
  ~TScanChannel();
  TScanChannel(const TScanChannel&) = delete;
  TScanChannel& operator=(const TScanChannel&) = delete;

  // Starts a new session and returns it; the calls of earlier sessions still on their way are
  // dropped.
  TSession BeginSession();
  // Ends the current session: none of its calls runs any more.
  void EndSession();
  TSession Session() const;
  bool SessionOpen(TSession session) const;

  // Queues `call` for the GUI thread. From any thread.
  void Post(TSession session, std::function<void()> call);
  // Runs the calls that had arrived when it began, oldest first; the window's message does this.
  void Deliver();
  // The calls queued and not yet run (of any session).
  size_t Pending() const;

  // The longest the calls wait behind input and painting that keep arriving.
  static constexpr DWORD MaxDeferMs = 100;

 private:
  struct TPosted {
    TSession Session;
    std::function<void()> Call;
  };
  void WndProc(TMessage& message);
  // Sees each message the thread takes: calls deferred for MaxDeferMs run next, whatever waits
  // (a window resized without pause always has painting waiting, and the timer never comes).
  static LRESULT CALLBACK MessageTaken(int code, WPARAM wparam, LPARAM lparam);
  HHOOK hook_ = nullptr;

  HWND window_ = nullptr;
  mutable std::mutex lock_;
  std::deque<TPosted> queue_;
  TSession current_ = 0;
  bool open_ = false;
  bool wake_posted_ = false;
  // The calls wait for a timer, whose message comes after input and painting, since deferred_at_.
  bool deferred_ = false;
  DWORD deferred_at_ = 0;
  bool run_now_posted_ = false;
};

}  // namespace kw
