// The scan channel: calls from worker threads reach the GUI thread in order, later, and only
// while their scan session is the open one.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/ScanChannel.h"
#include "gui/UtilityWindow.h"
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

// A worker that posts faster than the window runs its calls never keeps the window from its
// other messages: one delivery runs the calls that were there when it began, and a message
// posted meanwhile comes before the next. The worker posts ten calls, then the message, then
// calls until the message has arrived (giving up after a while, which would leave every call
// run before the message).
TEST(ScanChannel, AWorkerPostingWithoutPauseLetsTheWindowsOtherMessagesThrough) {
  TScanChannel channel;
  const TScanChannel::TSession session = channel.BeginSession();
  std::atomic<bool> heard{false};
  std::atomic<int> ran{0}, ranBeforeHeard{-1}, posted{0};
  const HWND other = kw::AllocateHWnd(kw::TWndMethod([&](kw::TMessage& m) {
    if (m.Msg != WM_USER) return;
    ranBeforeHeard = ran.load();
    heard = true;
  }));
  std::thread worker([&] {
    const DWORD start = GetTickCount();
    for (int i = 0; !heard && GetTickCount() - start < 2000; ++i) {
      channel.Post(session, [&] {
        ++ran;
        Sleep(1);  // each call costs the window more than posting it costs the worker
      });
      ++posted;
      if (i == 9) PostMessageA(other, WM_USER, 0, 0);
      if (i % 3 == 0) Sleep(1);
    }
  });
  const bool arrived = kwtest::RunUntil([&] { return heard.load(); });
  worker.join();
  EXPECT_TRUE(arrived);
  EXPECT_GE(ranBeforeHeard, 10) << "the calls posted before the message ran first";
  EXPECT_LT(ranBeforeHeard, posted.load()) << "the message waited for every call posted after it";
  kwtest::RunUntil([&] { return channel.Pending() == 0; });
  kw::DeallocateHWnd(other);
}

// Input that waits when the calls' wake-up comes is handled first: the calls follow it.
TEST(ScanChannel, CallsWaitBehindInputThatIsAlreadyQueued) {
  TScanChannel channel;
  const TScanChannel::TSession session = channel.BeginSession();
  const HWND target = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE | SS_NOTIFY, 100, 100, 200, 200,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(target, nullptr);
  kwtest::PumpUntilIdle();
  SetCursorPos(20, 20);
  kwtest::PumpUntilIdle();
  std::string order;
  channel.Post(session, [&] { order += "call;"; });
  kwtest::SendMouse(0, POINT{200, 200});
  // The move is in this thread's queue, behind the calls' wake-up.
  const DWORD start = GetTickCount();
  while (!(HIWORD(GetQueueStatus(QS_MOUSEMOVE)) & QS_MOUSEMOVE) && GetTickCount() - start < 5000) Sleep(1);
  ASSERT_TRUE(HIWORD(GetQueueStatus(QS_MOUSEMOVE)) & QS_MOUSEMOVE) << "the mouse move never arrived";
  for (DWORD begun = GetTickCount(); order.find("call;") == std::string::npos && GetTickCount() - begun < 5000;) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      Sleep(1);
      continue;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == target) order += "input;";
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(order, "input;call;");
  DestroyWindow(target);
}

}  // namespace
