// Threads and the calls they marshal to the main thread (gtest runs tests on the main thread).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/Exceptions.h"
#include "base/Thread.h"

namespace kw {
namespace {

// A thread whose body is given by the test.
class LambdaThread : public TThread {
 public:
  explicit LambdaThread(std::function<void(LambdaThread&)> body) : body_(std::move(body)) {}
  ~LambdaThread() override {
    Terminate();
    if (Started() && !FreeOnTerminate()) WaitFor();
  }
  using TThread::SetReturnValue;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(LambdaThread&)> body_;
};

// Pumps the main thread's queue until done is set.
void PumpUntil(const std::atomic<bool>& done) {
  while (!done.load()) CheckSynchronize(10);
}

TEST(Synchronize, RunsInlineOnTheMainThread) {
  std::thread::id ranOn;
  TThread::Synchronize(nullptr, [&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(IsMainThread());
  EXPECT_FALSE(CheckSynchronize(0));
}

TEST(Synchronize, FromAForeignThreadBlocksUntilTheMainThreadRunsIt) {
  // A plain std::thread: Synchronize must serve threads TThread did not create.
  std::atomic<bool> done{false};
  std::vector<int> order;
  std::thread::id ranOn;
  std::thread worker([&] {
    order.push_back(1);
    TThread::Synchronize(nullptr, [&] {
      ranOn = std::this_thread::get_id();
      order.push_back(2);
    });
    order.push_back(3);  // only after the main thread has run the call
    done = true;
  });
  PumpUntil(done);
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Synchronize, RaisesTheMethodsExceptionInTheCallingThread) {
  std::atomic<bool> done{false};
  std::string caught;
  std::thread worker([&] {
    try {
      TThread::Synchronize(nullptr, [] { throw EConvertError("bad value"); });
    } catch (const EConvertError& e) {
      caught = e.Message();
    }
    done = true;
  });
  PumpUntil(done);
  worker.join();
  EXPECT_EQ(caught, "bad value");
}

TEST(Synchronize, QueueRunsInOrderWithoutWaitingAndWakesTheMainThread) {
  std::atomic<int> wakes{0};
  SetWakeMainThread([&] { ++wakes; });
  std::vector<int> seen;
  LambdaThread thread([&](LambdaThread& self) {
    for (int i = 0; i < 3; ++i) self.Queue([&seen, i] { seen.push_back(i); });
    self.Synchronize([&seen] { seen.push_back(99); });
  });
  thread.Start();
  thread.WaitFor();
  SetWakeMainThread(nullptr);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 99}));
  EXPECT_EQ(wakes.load(), 4);
}

TEST(Synchronize, WaitForOnTheMainThreadServesTheWaitedThreadsCalls) {
  // The main thread waits for a thread that synchronizes: without servicing in WaitFor this
  // would deadlock.
  int calls = 0;
  LambdaThread thread([&](LambdaThread& self) {
    for (int i = 0; i < 5; ++i) self.Synchronize([&] { ++calls; });
    self.SetReturnValue(7);
  });
  thread.Start();
  EXPECT_EQ(thread.WaitFor(), 7);
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(thread.Finished());
}

TEST(Synchronize, CheckSynchronizeRefusesOtherThreads) {
  std::atomic<bool> refused{false};
  std::thread worker([&] {
    try {
      CheckSynchronize(0);
    } catch (const EThread&) {
      refused = true;
    }
  });
  worker.join();
  EXPECT_TRUE(refused);
}

// A worker that waits for jobs on a condition variable; Terminate wakes it.
class JobThread : public TThread {
 public:
  ~JobThread() override {
    Terminate();
    WaitFor();
  }
  void Post(int job) {
    {
      std::lock_guard lock(lock_);
      jobs_.push_back(job);
    }
    wake_.notify_one();
  }
  std::atomic<int> done{0};

 protected:
  void Execute() override {
    std::unique_lock lock(lock_);
    for (;;) {
      wake_.wait(lock, [this] { return Terminated() || !jobs_.empty(); });
      if (Terminated()) return;
      jobs_.pop_front();
      ++done;
    }
  }
  void TerminatedSet() override {
    std::lock_guard lock(lock_);  // so the wake cannot fall between the test and the wait
    wake_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<int> jobs_;
};

TEST(TThread, StopAndJoinOfAThreadWaitingForWork) {
  JobThread thread;
  thread.Start();
  thread.Post(1);
  thread.Post(2);
  while (thread.done.load() < 2) std::this_thread::yield();
  thread.Terminate();  // it is now asleep waiting for work: Terminate must wake it
  thread.WaitFor();
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(thread.done.load(), 2);
}

TEST(TThread, SuspendedUntilStartedAndErrorsOnMisuse) {
  std::atomic<bool> ran{false};
  {
    LambdaThread idle([&](LambdaThread&) { ran = true; });
    EXPECT_FALSE(idle.Started());
    EXPECT_EQ(idle.WaitFor(), 0);  // never started: nothing to wait for
  }
  EXPECT_FALSE(ran.load());

  std::exception_ptr selfWait;
  LambdaThread thread([&](LambdaThread& self) {
    try {
      self.WaitFor();
    } catch (const EThread&) {
      selfWait = std::current_exception();
    }
    throw std::runtime_error("escaped");
  });
  thread.Start();
  EXPECT_THROW(thread.Start(), EThread);
  thread.WaitFor();
  EXPECT_TRUE(selfWait);
  ASSERT_TRUE(thread.FatalException());
  EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

TEST(TThread, FreeOnTerminateDeletesItselfAfterItsLastCall) {
  std::atomic<bool> done{false};
  auto* thread = TThread::StartFreeOnTerminate<LambdaThread>([&](LambdaThread& self) {
    self.Synchronize([&] { done = true; });
  });
  (void)thread;  // gone once Execute returns; ASan reports a leak if it is not
  PumpUntil(done);
}

TEST(TThread, CreateStartedAndDestroyedWhileSynchronizing) {
  std::atomic<int> calls{0};
  {
    auto thread = TThread::CreateStarted<LambdaThread>([&](LambdaThread& self) {
      while (!self.Terminated()) self.Synchronize([&] { ++calls; });
    });
    while (calls.load() == 0) CheckSynchronize(10);
  }  // the destructor terminates it and serves its last call while waiting
  EXPECT_GT(calls.load(), 0);
}

}  // namespace
}  // namespace kw
