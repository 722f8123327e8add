#pragma once
// TApplication: the program's hidden application window, its forms and its message loop.
// Every loop of the layer (Run, ProcessMessages, HandleMessage, modal forms) and the modal loops
// of system dialogs and menus run the calls other threads queue for the GUI thread: a queued
// call posts a message to the application window, which runs them.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "gui/Component.h"
#include "gui/Form.h"
#include "gui/GlobalInstance.h"
#include "gui/Icon.h"

namespace kw {

using TExceptionEvent = TDelegate<void(TObject* Sender, const Exception& E)>;
// A hook of the application window: true when it handled the message.
using TWindowHook = TDelegate<bool(TMessage& message)>;
// Stands in for the system's message box (tests answer through it).
using TMessageBoxHook = TDelegate<int(const std::string& Text, const std::string& Caption, UINT Flags)>;
// Asked before help is shown: Command is the WinHelp command; CallHelp false keeps the help
// file closed. The answer tells whether the handler gave the help.
using THelpEvent = TDelegate<bool(WORD Command, std::intptr_t Data, bool& CallHelp)>;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  HWND Handle() const { return handle_; }
  void Initialize() {}
  // Creates a form owned by the application; the first one becomes the main form.
  template <class T>
  T* CreateForm() {
    T* form = Create<T>(this);
    if (!main_form_) main_form_ = form;
    return form;
  }
  TCustomForm* MainForm() const { return main_form_; }
  void SetMainForm(TCustomForm* form) { main_form_ = form; }
  bool ShowMainForm() const { return show_main_form_; }
  void SetShowMainForm(bool value) { show_main_form_ = value; }

  // Shows the main form and runs the message loop until Terminate (or the main form closes).
  void Run();
  // Handles every message waiting now, then the queued calls of other threads.
  void ProcessMessages();
  // Handles one message, or waits for one when none is waiting.
  void HandleMessage();
  // Handles one waiting message; false when none waits.
  bool ProcessMessage(MSG& msg);
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Lets a later Run or modal loop run again after Terminate (tests start afresh).
  void ResetTerminated() { terminated_ = false; }
  void Minimize();
  void Restore();

  std::string Title() const;
  void SetTitle(const std::string& title);
  std::string ExeName() const;
  TIcon* Icon() { return &icon_; }
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool value) { show_hint_ = value; }
  TBiDiMode BiDiMode() const { return bidi_mode_; }
  void SetBiDiMode(TBiDiMode mode) { bidi_mode_ = mode; }
  const std::string& HelpFile() const { return help_file_; }
  void SetHelpFile(const std::string& file) { help_file_ = file; }
  // Shows the help topic of a context: OnHelp first, then the help file (the given one, else the
  // application's). False when no help was shown.
  bool HelpContext(int context, const std::string& helpFile = {});

  void HookMainWindow(const TWindowHook& hook);
  void UnhookMainWindow(const TWindowHook& hook);

  // Reports the exception being handled (call inside a catch block): OnException when assigned,
  // else a message box.
  void HandleException(TObject* sender);
  void ShowException(const Exception& e);
  // A message box owned by the active form; MessageBoxHook answers instead when set. Its text is
  // laid out for the work area (FitMessageText), so the box never runs off the screen.
  int MessageBox(const std::string& text, const std::string& caption, UINT flags = MB_OK);

  TExceptionEvent OnException;
  TMessageBoxHook MessageBoxHook;
  THelpEvent OnHelp;
  TNotifyEvent OnIdle;

  // A form is going away: the application forgets it.
  void FormDestroyed(TCustomForm* form);

 private:
  void WndProc(TMessage& message);
  // Offers key messages to the control (CN_KEYDOWN ...) before the window gets them.
  bool IsKeyMsg(const MSG& msg);
  void Idle();
  // Runs the calls other threads queued for this thread, wherever the loop runs them: calls
  // queued from then on wake the thread again. True when one ran.
  bool RunQueuedCalls();
  // Leaves the queued calls behind the input and painting that wait.
  void DeferQueuedCalls();
  // Seen for every message the thread takes from its queue, in any loop: calls left behind for
  // too long are woken with a message that comes before input and painting.
  static LRESULT CALLBACK MessageTaken(int code, WPARAM wparam, LPARAM lparam);

  HWND handle_ = nullptr;
  HHOOK message_hook_ = nullptr;
  bool calls_deferred_ = false;  // a wake-up left the calls behind input and painting,
  DWORD deferred_at_ = 0;        // at this tick count,
  bool run_now_posted_ = false;  // and a wake-up that runs them whatever waits is on its way
  // Set while a wake-up is on its way: one is enough, however many calls are queued.
  std::shared_ptr<std::atomic<bool>> wake_pending_ = std::make_shared<std::atomic<bool>>(false);
  TCustomForm* main_form_ = nullptr;
  bool show_main_form_ = true;
  bool terminated_ = false;
  bool show_hint_ = true;
  TBiDiMode bidi_mode_ = bdLeftToRight;
  std::string help_file_;
  TIcon icon_;
  std::vector<TWindowHook> hooks_;
};

// The program's application object.
template <>
TApplication* TGlobalInstance<TApplication>::Get() const;
inline constexpr TGlobalInstance<TApplication> Application;

}  // namespace kw
