// A recursive lock for data two threads take turns on many thousand times a second.
#pragma once

#include <memory>

namespace kw::sys {

// Under Win32 a critical section: a thread that finds it held spins a moment and then sleeps
// inside the process, where the threads runtime's std::mutex waits on a kernel event (under Wine
// a round trip to the wine server each time). Elsewhere a std::recursive_mutex. Meets the
// standard Lockable requirements (std::lock_guard, std::unique_lock).
class TRecursiveLock {
 public:
  TRecursiveLock();
  ~TRecursiveLock();
  TRecursiveLock(const TRecursiveLock&) = delete;
  TRecursiveLock& operator=(const TRecursiveLock&) = delete;

  void lock();
  bool try_lock();
  void unlock();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace kw::sys
