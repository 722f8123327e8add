// The recursive lock: its holder takes it again, and another thread waits until every hold is
// given back.
#include "sys/Lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace kw::sys {
namespace {

TEST(RecursiveLock, TheHolderTakesItAgainAndOthersWaitForTheLastRelease) {
  TRecursiveLock lock;
  std::atomic<bool> othersHold{false};
  lock.lock();
  ASSERT_TRUE(lock.try_lock()) << "the holder takes it again";
  std::thread other([&] {
    // While the main thread holds the lock twice, a try from another thread must fail.
    EXPECT_FALSE(lock.try_lock()) << "taken by another thread";
    std::lock_guard guard(lock);
    othersHold = true;
  });
  // This gives back one hold only: the other thread, blocked in its guard, must still be waiting
  // 50 ms later.
  lock.unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(othersHold) << "one hold of two given back";
  lock.unlock();
  other.join();
  EXPECT_TRUE(othersHold);
}

TEST(RecursiveLock, KeepsACounterWholeUnderTwoThreads) {
  TRecursiveLock lock;
  int counter = 0;
  auto add = [&] {
    for (int i = 0; i < 100000; ++i) {
      std::lock_guard outer(lock);
      // Each pass takes the lock twice on one thread. A lock that refused its own holder would
      // hang here, and without exclusion lost increments would leave the counter below 2 × 100000.
      std::lock_guard inner(lock);
      ++counter;
    }
  };
  std::thread a(add), b(add);
  a.join();
  b.join();
  EXPECT_EQ(counter, 200000);
}

}  // namespace
}  // namespace kw::sys
