#include "base/Thread.h"

#include <chrono>
#include <deque>

#include "base/Exceptions.h"

namespace kw {

namespace {

// One call waiting for the main thread.
struct SyncRequest {
  TThread* thread = nullptr;
  TThreadMethod method;
  bool synchronous = false;
  bool done = false;  // guarded by the shared lock
  std::exception_ptr error;
};

// Static initialisation runs on the process's main thread.
const std::thread::id mainThreadId = std::this_thread::get_id();

// Shared by every thread. Immortal: a free-on-terminate thread may still be signalling while
// the process runs its exit handlers.
struct SyncState {
  std::mutex lock;
  // Signalled when a call is queued and when a thread finishes: what a waiting main thread needs.
  std::condition_variable signal;
  // Signalled when the main thread has run a synchronous call.
  std::condition_variable done;
  std::deque<std::shared_ptr<SyncRequest>> queue;
  std::mutex wakeLock;
  std::function<void()> wake;
};

SyncState& Sync() {
  static SyncState& state = *new SyncState;
  return state;
}

// Queues a call for the main thread and wakes it.
std::shared_ptr<SyncRequest> Enqueue(TThread* thread, const TThreadMethod& method, bool synchronous) {
  auto request = std::make_shared<SyncRequest>();
  request->thread = thread;
  request->method = method;
  request->synchronous = synchronous;
  SyncState& sync = Sync();
  {
    std::lock_guard lock(sync.lock);
    sync.queue.push_back(request);
  }
  sync.signal.notify_all();
  std::function<void()> wake;
  {
    std::lock_guard lock(sync.wakeLock);
    wake = sync.wake;
  }
  if (wake) wake();
  return request;
}

}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == mainThreadId; }

void SetWakeMainThread(std::function<void()> wake) {
  std::lock_guard lock(Sync().wakeLock);
  Sync().wake = std::move(wake);
}

std::function<void()> WakeMainThread() {
  std::lock_guard lock(Sync().wakeLock);
  return Sync().wake;
}

TThread::~TThread() {
  const bool self = std::this_thread::get_id() == thread_id_;
  if (started_ && !self && !finished_.load()) {
    Terminate();
    WaitFor();
  }
  {
    std::lock_guard lock(join_lock_);
    if (thread_.joinable() && !self) thread_.join();
  }
  RemoveQueuedEvents(this);
}

void TThread::Start() {
  std::lock_guard lock(join_lock_);
  if (started_) throw EThread("Cannot call Start on a running or terminated thread");
  started_ = true;
  thread_ = std::thread(&TThread::Run, this);
  thread_id_ = thread_.get_id();
}

void TThread::Run() {
  { std::lock_guard wait(join_lock_); }  // Start has finished filling in this object
  try {
    Execute();
  } catch (...) {
    fatal_exception_ = std::current_exception();
  }
  const bool freeSelf = free_on_terminate_;
  {
    std::lock_guard lock(Sync().lock);
    finished_.store(true);
  }
  Sync().signal.notify_all();
  if (freeSelf) {
    thread_.detach();
    delete this;  // free-on-terminate: the owner gave the object up when it started it
  }
}

void TThread::Terminate() {
  terminated_.store(true);
  TerminatedSet();
}

int TThread::WaitFor() {
  if (free_on_terminate_) throw EThread("Cannot call WaitFor on a thread that frees itself");
  if (std::this_thread::get_id() == thread_id_) throw EThread("A thread cannot wait for itself");
  if (!started_) return return_value_.load();
  SyncState& sync = Sync();
  if (IsMainThread()) {
    // Serve the calls the thread may be waiting on, or it could never finish.
    for (;;) {
      {
        std::unique_lock lock(sync.lock);
        sync.signal.wait(lock, [&] { return finished_.load() || !sync.queue.empty(); });
        if (finished_.load() && sync.queue.empty()) break;
      }
      CheckSynchronize(0);
    }
  } else {
    std::unique_lock lock(sync.lock);
    sync.signal.wait(lock, [this] { return finished_.load(); });
  }
  {
    std::lock_guard lock(join_lock_);
    if (thread_.joinable()) thread_.join();
  }
  return return_value_.load();
}

void TThread::Synchronize(TThread* thread, const TThreadMethod& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  const auto request = Enqueue(thread, method, true);
  std::exception_ptr error;
  {
    std::unique_lock lock(Sync().lock);
    Sync().done.wait(lock, [&] { return request->done; });
    error = std::move(request->error);  // this thread alone holds the exception from here on
  }
  if (error) std::rethrow_exception(error);
}

void TThread::Queue(TThread* thread, const TThreadMethod& method) {
  if (IsMainThread()) {
    method();
    return;
  }
  Enqueue(thread, method, false);
}

void TThread::RemoveQueuedEvents(TThread* thread) {
  std::lock_guard lock(Sync().lock);
  std::erase_if(Sync().queue, [thread](const auto& request) { return !request->synchronous && request->thread == thread; });
}

bool CheckSynchronize(int timeoutMs) {
  if (!IsMainThread()) throw EThread("CheckSynchronize called from a thread other than the main thread");
  SyncState& sync = Sync();
  std::deque<std::shared_ptr<SyncRequest>> pending;
  {
    std::unique_lock lock(sync.lock);
    if (sync.queue.empty() && timeoutMs > 0)
      sync.signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !sync.queue.empty(); });
    pending.swap(sync.queue);
  }
  const bool ran = !pending.empty();
  while (!pending.empty()) {
    const auto request = pending.front();
    pending.pop_front();
    if (request->synchronous) {
      try {
        request->method();
      } catch (...) {
        request->error = std::current_exception();
      }
      {
        std::lock_guard lock(sync.lock);
        request->done = true;
      }
      sync.done.notify_all();
      continue;
    }
    try {
      request->method();
    } catch (...) {
      // The calls behind this one stay queued, in order.
      std::lock_guard lock(sync.lock);
      sync.queue.insert(sync.queue.begin(), pending.begin(), pending.end());
      throw;
    }
  }
  return ran;
}

}  // namespace kw
