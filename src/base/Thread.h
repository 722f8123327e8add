// TThread and the calls into the main thread.
//
// Synchronize(method) runs method on the main thread and returns when it has run: inline when
// called on the main thread, otherwise it queues the call, wakes the main thread (WakeMainThread)
// and waits until the main thread runs it in CheckSynchronize. Any thread may call it, including
// threads TThread did not create. An exception thrown by the method is raised again in the
// calling thread. Queue(method) is the asynchronous form: it returns at once (inline on the main
// thread), and queued calls run in order with the synchronous ones.
//
// The main thread must service the queue: its message loop calls CheckSynchronize when woken,
// and TThread::WaitFor on the main thread services it while it waits, so a thread that is
// synchronizing while the main thread waits for it cannot deadlock. Blocking the main thread in
// any other wait while a thread synchronizes does deadlock.
//
// A thread that waits for work waits on a condition variable of its own and overrides
// TerminatedSet to wake it; there is no suspend or resume.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kw {

using TThreadMethod = std::function<void()>;

class TThread {
 public:
  // A new thread is created suspended: it runs once Start is called (a thread may not start
  // inside its base's constructor, before its subclass exists). CreateStarted makes and starts
  // one in one step.
  TThread() = default;
  // A started thread is terminated and waited for. Subclasses whose Execute uses their own
  // members must do that in their own destructor (Terminate(); WaitFor();) before the
  // members go.
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Starts a thread created suspended; EThread when it has already started.
  void Start();
  // Sets Terminated and calls TerminatedSet. Execute is expected to notice and return.
  void Terminate();
  bool Terminated() const { return terminated_.load(); }
  // Waits until Execute has returned and gives ReturnValue. On the main thread it services
  // Synchronize and Queue calls while waiting. EThread on a free-on-terminate thread and when
  // a thread waits for itself. Returns at once for a thread that was never started.
  int WaitFor();
  bool Started() const { return started_; }
  bool Finished() const { return finished_.load(); }

  // The object deletes itself when Execute returns. Set it before Start; the owner then
  // gives up the object (see StartFreeOnTerminate).
  bool FreeOnTerminate() const { return free_on_terminate_; }
  void SetFreeOnTerminate(bool value) { free_on_terminate_ = value; }
  int ReturnValue() const { return return_value_.load(); }
  // An exception Execute let escape (nullptr when none).
  std::exception_ptr FatalException() const { return fatal_exception_; }
  std::thread::id ThreadID() const { return thread_id_; }

  void Synchronize(const TThreadMethod& method) { Synchronize(this, method); }
  void Queue(const TThreadMethod& method) { Queue(this, method); }
  static void Synchronize(TThread* thread, const TThreadMethod& method);
  static void Queue(TThread* thread, const TThreadMethod& method);
  // Drops the queued (not yet run) asynchronous calls of thread.
  static void RemoveQueuedEvents(TThread* thread);

  // Makes a T and starts it: the class library's "created running" thread.
  template <class T, class... Args>
  static std::unique_ptr<T> CreateStarted(Args&&... args) {
    auto thread = std::make_unique<T>(std::forward<Args>(args)...);
    thread->Start();
    return thread;
  }
  // Makes a T, marks it free-on-terminate and starts it; the thread deletes itself when
  // Execute returns, so the pointer is only good until then.
  template <class T, class... Args>
  static T* StartFreeOnTerminate(Args&&... args) {
    auto thread = std::make_unique<T>(std::forward<Args>(args)...);
    thread->SetFreeOnTerminate(true);
    thread->Start();
    return thread.release();
  }

 protected:
  virtual void Execute() = 0;
  // Called by Terminate, on the terminating thread: wake Execute if it waits for work.
  virtual void TerminatedSet() {}
  void SetReturnValue(int value) { return_value_.store(value); }

 private:
  void Run();

  std::thread thread_;
  std::thread::id thread_id_;
  std::mutex join_lock_;
  bool started_ = false;
  bool free_on_terminate_ = false;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<int> return_value_{0};
  std::exception_ptr fatal_exception_;
};

// Runs the queued calls on the main thread; waits up to timeoutMs for one to arrive when
// none is queued. True when any call ran. EThread when called on another thread. An exception
// from an asynchronous call leaves this function; the calls after it stay queued.
bool CheckSynchronize(int timeoutMs = 0);

// Called (on the queuing thread) whenever a call is queued, so the GUI's message loop can be
// woken; nullptr for none.
void SetWakeMainThread(std::function<void()> wake);
// The function set last (so a caller can wrap it and put it back).
std::function<void()> WakeMainThread();

// Whether this is the thread that ran static initialisation (the process's main thread).
bool IsMainThread();

}  // namespace kw
