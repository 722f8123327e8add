// The application's loops run calls queued by other threads, also inside a system modal loop;
// hooks of the application window; timers.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "TestControls.h"
#include "base/Thread.h"
#include "gui/Application.h"
#include "gui/Form.h"
#include "gui/MessageText.h"
#include "gui/Messages.h"
#include "gui/Screen.h"
#include "gui/Timer.h"
#include "support/Screenshot.h"
#include "support/WindowProbes.h"

namespace {

HWND FindDialog(const char* caption) {
  for (int i = 0; i < 400; ++i) {
    if (HWND dlg = FindWindowA("#32770", caption)) return dlg;
    Sleep(10);
  }
  return nullptr;
}

// A box's text without the line breaks that fit its long lines to the box (they follow a
// separator of a path or a space).
std::string Unbroken(std::string text) {
  for (size_t at = 1; (at = text.find("\r\n", at)) != std::string::npos;) {
    if (text[at - 1] == '\\' || text[at - 1] == '/' || text[at - 1] == ' ')
      text.erase(at, 2);
    else
      at += 2;
  }
  return text;
}

// A folder path of about 250 characters, as a deep destination has.
std::string DeepFolder() {
  std::string path = "D:\\Recovered";
  for (int i = 0; path.size() < 250; ++i) path += "\\Holiday_pictures_of_the_year_" + std::to_string(2000 + i);
  return path;
}

// What a person sees of a box the application shows, seen from another thread: where the box
// and its first button are on the screen, and its text. A picture of it is saved.
struct TShownBox {
  RECT box{}, button{};
  std::string text;
};
TShownBox ShowAndRead(const std::string& text, const char* caption, UINT flags, const std::string& picture) {
  TShownBox shown;
  std::thread person([&] {
    HWND dlg = FindDialog(caption);
    if (!dlg) return;
    Sleep(100);  // let it paint
    GetWindowRect(dlg, &shown.box);
    GetWindowRect(GetDlgItem(dlg, IDOK), &shown.button);
    char buffer[16384] = {};
    GetDlgItemTextA(dlg, 0xFFFF, buffer, sizeof buffer);
    shown.text = buffer;
    kwtest::SaveScreenshot(dlg, picture);
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
  kw::Application->MessageBox(text, caption, flags);
  person.join();
  return shown;
}

TEST(Application, SynchronizeRunsWhileASystemMessageBoxIsUp) {
  std::atomic<bool> ranOnGuiThread{false};
  std::atomic<bool> dialogFound{false};
  std::thread worker([&] {
    HWND dlg = FindDialog("Synchronize probe");
    dialogFound = dlg != nullptr;
    kw::TThread::Synchronize(nullptr, [&] { ranOnGuiThread = kw::IsMainThread(); });
    if (dlg) PostMessageA(dlg, WM_COMMAND, IDOK, 0);
  });
  const int answer = kw::Application->MessageBox("Waiting for a worker", "Synchronize probe", MB_OK);
  worker.join();
  EXPECT_TRUE(dialogFound);
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(ranOnGuiThread) << "the call ran on the GUI thread while the dialog's own loop ran";
}

// A box wraps words itself; a word wider than the limit is broken after its last separator
// that fits, else at the limit. Every character stays in its order, and words that fit are
// left alone.
TEST(MessageText, WordsWiderThanTheBoxBreakAfterTheirLastSeparatorThatFits) {
  const auto chars = [](std::string_view line) { return static_cast<int>(line.size()); };
  struct Case {
    std::string text, fitted;
  };
  const Case cases[] = {
      {"short\r\nlines", "short\r\nlines"},
      {"C:\\dest\\folder\\file.txt", "C:\\dest\\\r\nfolder\\\r\nfile.txt"},
      {"a/b/c/d/e/f/g/h", "a/b/c/d/e/\r\nf/g/h"},
      {"abcdefghijklmnopqrstuvw", "abcdefghij\r\nklmnopqrst\r\nuvw"},
      {"head\r\n\r\nCouldn't write C:\\d\\x.txt", "head\r\n\r\nCouldn't write C:\\d\\x.txt"},
      {"see C:\\dest\\folder\\file.txt now", "see C:\\dest\\\r\nfolder\\\r\nfile.txt now"},
      {"ends in a line break\r\n", "ends in a line break\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(kw::BreakLongLines(c.text, 10, chars), c.fitted) << c.text;
}

// A text with more lines than the box has room for keeps its first lines that fit whole and
// counts the lines of the text left out on a last line of its own.
TEST(MessageText, ATextTallerThanTheBoxKeepsItsFirstLinesAndCountsTheRest) {
  const auto chars = [](std::string_view line) { return static_cast<int>(line.size()); };
  struct Case {
    std::string text;
    size_t maxLines;
    std::string fitted;
  };
  const Case cases[] = {
      {"head\r\n\r\na\r\nb\r\nc", 5, "head\r\n\r\na\r\nb\r\nc"},
      {"head\r\n\r\na\r\nb\r\nc", 4, "head\r\n\r\na\r\n... and 2 more line(s)"},
      {"head\r\nabcdefghijklmnopqrst\r\nc", 3, "head\r\n... and 2 more line(s)"},
      {"head\r\nabcdefghijklmnopqrst", 3, "head\r\nabcdefghij\r\nklmnopqrst"},
      {"abcdefghijklmnopqrstuvwxyz\r\nc", 2, "abcdefghij\r\n... and 2 more line(s)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kw::LayOutText(c.text, {10, c.maxLines, chars}), c.fitted) << c.text << " in " << c.maxLines;
}

// In a double-byte code page (932 here, whatever the system's own) a line is broken between
// characters only, and the second byte of a character is never taken for a separator.
TEST(MessageText, LongLinesOfDoubleByteCharactersBreakBetweenCharacters) {
  ASSERT_TRUE(IsDBCSLeadByteEx(932, 0x82)) << "the system knows code page 932";
  const auto bytes = [](std::string_view line) { return static_cast<int>(line.size()); };
  struct Case {
    std::string text;
    int width;
    std::string fitted;
  };
  // "\x82\xA0" ... "\x82\xA8" are five kana; "\x95\x5C" is a character whose second byte is "\\".
  const Case cases[] = {
      {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8", 5, "\x82\xA0\x82\xA2\r\n\x82\xA4\x82\xA6\r\n\x82\xA8"},
      {"ab\x95\x5C" "cdefgh", 8, "ab\x95\x5C" "cdef\r\ngh"},
      {"a\\\x82\xA0\x82\xA2\x82\xA4", 5, "a\\\r\n\x82\xA0\x82\xA2\r\n\x82\xA4"},
      {"\x82\xA0\x82\xA2", 1, "\x82\xA0\r\n\x82\xA2"},
      {"abcdefghijklmnopqrstuvw", 10, "abcdefghij\r\nklmnopqrst\r\nuvw"},
  };
  for (const Case& c : cases) EXPECT_EQ(kw::BreakLongLines(c.text, c.width, bytes, 932), c.fitted) << c.text;
}

// A box naming a long path, as a recovery into a deep destination shows, lies on the screen
// whole: its icon and the start of every line included, and the whole text is in it.
TEST(Application, ABoxWithALongPathFitsOnTheScreen) {
  const std::string path = DeepFolder();
  const std::string text = "Recovery ended: no file could be written.\r\n\r\n[12:00:00] Couldn't create file " +
                           path + "\\IMG_0001.JPG";
  const TShownBox seen = ShowAndRead(text, "Long path probe", MB_ICONERROR, "message-box-long-path");
  const RECT& box = seen.box;
  const std::string& shown = seen.text;
  ASSERT_FALSE(shown.empty()) << "no box";
  EXPECT_GE(box.left, 0);
  EXPECT_LE(box.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(box.top, 0);
  EXPECT_LE(box.bottom, GetSystemMetrics(SM_CYSCREEN));
  std::string joined = shown;
  for (size_t at; (at = joined.find("\r\n", 45)) != std::string::npos;) joined.erase(at, 2);
  EXPECT_EQ(joined, text) << "every character of the text is in the box";
}

// A box of far more long lines than the screen has room for stays inside the work area: its
// caption, its first lines and its button can be seen and reached, and its last line counts the
// lines it leaves out.
TEST(Application, ABoxOfVeryManyLongLinesStaysInTheWorkArea) {
  const std::string path = DeepFolder();
  const std::string head = "Recovery ended: not every file could be recovered whole.\r\n\r\n3 of 90 files recovered.";
  std::string text = head + "\r\n\r\n87 file(s) could not be written:";
  for (int i = 0; i < 87; ++i)
    text += "\r\n[12:00:00] Couldn't create file " + path + "\\IMG_" + std::to_string(1000 + i) +
            ".JPG: The filename or extension is too long";
  const TShownBox seen = ShowAndRead(text, "Many lines probe", MB_ICONWARNING, "message-box-many-lines");
  const std::string& shown = seen.text;
  ASSERT_FALSE(shown.empty()) << "no box";
  EXPECT_TRUE(kwtest::InWorkArea(seen.box)) << seen.box.left << "," << seen.box.top << " " << seen.box.right << ","
                                              << seen.box.bottom;
  EXPECT_TRUE(kwtest::InWorkArea(seen.button)) << "the OK button";
  EXPECT_TRUE(Unbroken(shown).starts_with(head)) << shown.substr(0, 200);
  const size_t note = shown.rfind("\r\n... and ");
  ASSERT_NE(note, std::string::npos) << "the box counts the lines it leaves out";
  int listed = 0;
  for (size_t at = 0; (at = shown.find("Couldn't create file", at)) != std::string::npos; ++at) ++listed;
  EXPECT_GT(listed, 0);
  EXPECT_EQ(shown.substr(note), "\r\n... and " + std::to_string(87 - listed) + " more line(s)");
}

TEST(Application, QueuedCallsRunInOrderFromTheMessageLoop) {
  std::vector<int> order;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) kw::TThread::Queue(nullptr, [&order, i] { order.push_back(i); });
  });
  worker.join();
  EXPECT_TRUE(kwtest::PumpUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// A wake-up that finds painting waiting leaves the calls to a timer, whose message comes after the
// painting; when the loop runs them itself first, calls queued next still wake it at once.
TEST(Application, CallsQueuedAfterTheLoopRanTheWaitingOnesWakeItAtOnce) {
  auto form = kw::CreateOwned<kw::TForm>(nullptr);
  form->Show();
  kw::Application->ProcessMessages();
  struct NoTimers {  // the timer must not be what runs the calls here
    bool Handle(kw::TMessage& m) { return m.Msg == WM_TIMER; }
  } noTimers;
  const kw::TWindowHook hook(&noTimers, &NoTimers::Handle);
  kw::Application->HookMainWindow(hook);
  const auto queueFromAThread = [](std::function<void()> call) {
    std::thread([&] { kw::TThread::Queue(nullptr, call); }).join();
  };
  const auto wakeUpWaits = [] {
    MSG msg;
    return PeekMessageA(&msg, kw::Application->Handle(), kw::WM_KW_WAKEUP, kw::WM_KW_WAKEUP, PM_NOREMOVE) != FALSE;
  };
  int ran = 0;
  InvalidateRect(form->Handle(), nullptr, TRUE);
  queueFromAThread([&] { ++ran; });
  ASSERT_TRUE(wakeUpWaits());
  kw::Application->HandleMessage();
  EXPECT_EQ(ran, 0) << "the wake-up leaves the call behind the painting";
  EXPECT_TRUE(kwtest::PumpUntil([&] { return ran == 1; })) << "the loop runs it once the painting is done";
  queueFromAThread([&] { ++ran; });
  EXPECT_TRUE(wakeUpWaits()) << "the next call wakes the loop, not the timer";
  EXPECT_TRUE(kwtest::PumpUntil([&] { return ran == 2; }));
  kw::Application->UnhookMainWindow(hook);
}

TEST(Application, QueuedCallsRunWhilePaintingNeverStops) {
  // A form that asks to be painted again by every paint keeps painting waiting for good, as a
  // window resized without pause does; the program's own loop must still run the calls.
  auto form = kw::CreateOwned<kw::TForm>(nullptr);
  form->OnPaint = kw::TNotifyEvent([&](kw::TObject*) { InvalidateRect(form->Handle(), nullptr, FALSE); });
  form->Show();
  int ran = 0;
  std::thread([&] { kw::TThread::Queue(nullptr, [&] { ++ran; }); }).join();
  const DWORD start = GetTickCount();
  while (ran == 0 && GetTickCount() - start < 5000) kw::Application->HandleMessage();
  EXPECT_EQ(ran, 1) << "the call waited behind the painting";
  form->OnPaint = nullptr;
}

TEST(Application, MessageBoxHookAnswersInsteadOfTheSystem) {
  std::string seen;
  kw::Application->MessageBoxHook = kw::TMessageBoxHook([&](const std::string& text, const std::string& caption,
                                                            UINT flags) {
    seen = caption + ": " + text;
    return (flags & MB_YESNO) ? IDNO : IDOK;
  });
  EXPECT_EQ(kw::Application->MessageBox("Proceed?", "Question", MB_YESNO), IDNO);
  EXPECT_EQ(seen, "Question: Proceed?");
  kw::Application->MessageBoxHook = nullptr;
}

TEST(Application, HooksOfTheApplicationWindowSeePostedMessages) {
  struct Hook {
    std::vector<UINT> seen;
    bool Handle(kw::TMessage& m) {
      if (m.Msg < 0xBC00) return false;
      seen.push_back(m.Msg);
      return true;
    }
  } hook;
  const kw::TWindowHook method(&hook, &Hook::Handle);
  kw::Application->HookMainWindow(method);
  PostMessageA(kw::Application->Handle(), 0xBCB3, 0, 0);
  EXPECT_TRUE(kwtest::PumpUntil([&] { return !hook.seen.empty(); }));
  kw::Application->UnhookMainWindow(method);
  PostMessageA(kw::Application->Handle(), 0xBCB4, 0, 0);
  kw::Application->ProcessMessages();
  EXPECT_EQ(hook.seen, (std::vector<UINT>{0xBCB3}));
}

TEST(Timer, TicksOnTheGuiThreadAndHandsExceptionsOn) {
  auto owner = kw::CreateOwned<kw::TComponent>(nullptr);
  auto* timer = kw::Create<kw::TTimer>(owner.get());
  int ticks = 0;
  std::string reported;
  kw::Application->OnException = kw::TExceptionEvent([&](kw::TObject*, const kw::Exception& e) {
    reported = e.Message();
  });
  timer->SetInterval(10);
  timer->SetOnTimer(kw::TNotifyEvent([&](kw::TObject*) {
    if (++ticks == 2) throw kw::Exception("tick failed");
  }));
  EXPECT_TRUE(kwtest::PumpUntil([&] { return ticks >= 3; }));
  EXPECT_EQ(reported, "tick failed");
  timer->SetEnabled(false);
  const int stopped = ticks;
  kwtest::PumpMessages(60);  // a fixed time: a stopped timer may not tick during it
  EXPECT_EQ(ticks, stopped);
  kw::Application->OnException = nullptr;
}

}  // namespace

namespace {

TEST(Screen, DescribesTheDisplayAndTheActiveForm) {
  EXPECT_EQ(kw::Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(kw::Screen->Height(), GetSystemMetrics(SM_CYSCREEN));
  const RECT work = kw::Screen->WorkAreaRect();
  EXPECT_GT(kw::Screen->WorkAreaWidth(), 0);
  EXPECT_LE(work.right, kw::Screen->Width());
  ASSERT_GE(kw::Screen->MonitorCount(), 1);
  EXPECT_TRUE(kw::Screen->Monitors(0)->Primary() || kw::Screen->MonitorCount() > 1);
  EXPECT_FALSE(kw::Screen->MenuFont()->Name().empty());
  EXPECT_NE(kw::Screen->Cursors(kw::crHandPoint), kw::Screen->Cursors(kw::crDefault));

  auto form = kw::CreateOwned<kw::TForm>(nullptr);
  const int forms = kw::Screen->FormCount();
  form->Show();
  EXPECT_TRUE(kwtest::PumpUntil([&] { return kw::Screen->ActiveForm() == form.get(); }));
  EXPECT_EQ(kw::Screen->MonitorFromWindow(form->Handle())->Handle(),
            MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST));
  kw::TCustomForm* gone = form.get();
  form.reset();
  EXPECT_EQ(kw::Screen->FormCount(), forms - 1);
  EXPECT_NE(kw::Screen->ActiveForm(), gone) << "a destroyed form is no longer the active one";
}

}  // namespace

namespace {

TEST(Application, FormsWithoutAnIconOfTheirOwnShowTheProgramsIcon) {
  auto form = kw::CreateOwned<kw::TForm>(nullptr);
  form->HandleNeeded();
  kw::Application->Icon()->LoadFromResourceName(GetModuleHandleA(nullptr), "MAINICON");
  const auto shown = [&] { return reinterpret_cast<HICON>(SendMessageA(form->Handle(), WM_GETICON, ICON_BIG, 0)); };
  EXPECT_EQ(shown(), kw::Application->Icon()->Handle());
  form->Icon()->LoadFromResourceName(GetModuleHandleA(nullptr), "MAINICON");
  EXPECT_EQ(shown(), form->Icon()->Handle()) << "its own icon once it has one";
  EXPECT_NE(form->Icon()->Handle(), kw::Application->Icon()->Handle());
  kw::Application->Icon()->SetHandle(nullptr);
}

}  // namespace
