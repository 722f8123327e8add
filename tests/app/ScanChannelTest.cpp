// The scan channel: calls from worker threads reach the GUI thread in order, later, and only
// while their scan session is the open one.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "app/ScanChannel.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

using kw::TScanChannel;

TEST(ScanChannel, CallsFromWorkersArriveInOrderOnTheGuiThread) {
  TScanChannel channel;
  const TScanChannel::TSession session = channel.BeginSession();
  const DWORD gui = GetCurrentThreadId();
  std::vector<int> arrived;
  bool onGuiThread = true;
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i)
      channel.Post(session, [&, i] {
        arrived.push_back(i);
        onGuiThread = onGuiThread && GetCurrentThreadId() == gui;
      });
  });
  worker.join();
  EXPECT_TRUE(arrived.empty()) << "nothing runs before the GUI thread's loop";
  ASSERT_TRUE(kwtest::RunUntil([&] { return arrived.size() >= 200; }));
  ASSERT_EQ(arrived.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(arrived[i], i);
  EXPECT_TRUE(onGuiThread);
}

TEST(ScanChannel, APostOnTheGuiThreadRunsAfterTheCallerReturned) {
  TScanChannel channel;
  const TScanChannel::TSession session = channel.BeginSession();
  std::string order;
  channel.Post(session, [&] { order += "posted;"; });
  order += "caller;";
  ASSERT_TRUE(kwtest::RunUntil([&] { return order.find("posted;") != std::string::npos; }));
  EXPECT_EQ(order, "caller;posted;");
}

TEST(ScanChannel, CallsOfAnEndedOrEarlierSessionAreDropped) {
  TScanChannel channel;
  std::vector<std::string> arrived;
  auto post = [&](TScanChannel::TSession session, std::string what) {
    channel.Post(session, [&arrived, what] { arrived.push_back(what); });
  };
  const TScanChannel::TSession first = channel.BeginSession();
  post(first, "first 1");
  const TScanChannel::TSession second = channel.BeginSession();
  EXPECT_NE(first, second);
  post(first, "first 2");
  post(second, "second 1");
  // In order: once the last call has arrived, the dropped ones before it have been passed over.
  ASSERT_TRUE(kwtest::RunUntil([&] { return !arrived.empty(); }));
  EXPECT_EQ(arrived, std::vector<std::string>{"second 1"});

  // A completion ends its session; a percentage behind it in the queue no longer lands.
  arrived.clear();
  channel.Post(second, [&] {
    arrived.push_back("complete");
    channel.EndSession();
  });
  post(second, "late 87%");
  ASSERT_TRUE(kwtest::RunUntil([&] { return !arrived.empty(); }));
  EXPECT_FALSE(channel.SessionOpen(second));
  // A call of the next session arrives after everything queued before it.
  post(channel.BeginSession(), "next session");
  ASSERT_TRUE(kwtest::RunUntil([&] { return arrived.size() >= 2; }));
  EXPECT_EQ(arrived, (std::vector<std::string>{"complete", "next session"}));
  EXPECT_FALSE(channel.SessionOpen(second));
}

}  // namespace
