// The banner at the top of the main window: a loader thread that fetches the banner description
// ("banner.txt") and the picture it names from the maker's web server every timer tick, keeps the
// two in the program's folder, and has the picture shown; and the click that opens the server's
// home page.
//
// The program may run from the very drive the user is recovering from, so a loader writes a file
// only when the server sent something new, and then by replacing it whole; a failed download
// changes nothing. One loader runs at a time. The picture is decoded on the loader thread (with a
// size limit; a broken one is dropped) and handed to the window on the GUI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "base/Thread.h"
#include "gui/Graphic.h"

namespace kw {

// Where the banner comes from and where its files go.
struct TBannerSource {
  // The server's root address ("http://host:port" or with a trailing "/").
  std::string ServerRoot;
  // The program's folder, with its trailing "\".
  std::string Folder;
};

// The source the program uses: the server it was built for (the build setting KW_BANNER_SERVER)
// and the folder of its executable.
TBannerSource ProgramBannerSource();

// The address of the server's home page: its root, ending in "/".
std::string BannerHomePage(const std::string& serverRoot);

// The window's side of the banner, shared by the window and its loaders: it shows the pictures
// they bring, and lets one loader run at a time. A loader that outlives the window finds the slot
// closed and its picture is dropped.
class TBannerSlot {
 public:
  using TShowPicture = std::function<void(TGraphic& Picture)>;
  explicit TBannerSlot(TShowPicture show) : show_(std::move(show)) {}

  // GUI thread: the window is going; pictures that arrive later are dropped.
  void Close();
  bool Closed() const { return closed_.load(); }
  // Claimed by a loader from its start to its end.
  bool Busy() const { return busy_.load(); }
  // GUI thread: shows the picture unless the slot is closed.
  void Show(TGraphic& picture);

 private:
  friend class TBannerLoader;
  friend bool StartBannerLoader(const std::shared_ptr<TBannerSlot>&, const TBannerSource&);
  bool TryClaim() { return !busy_.exchange(true); }
  void Release() { busy_.store(false); }

  TShowPicture show_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> busy_{false};
};

// A timer tick: starts a loader unless one still runs (a server that does not answer can hold one
// for a long time) or the slot is closed. True when one was started.
bool StartBannerLoader(const std::shared_ptr<TBannerSlot>& slot, const TBannerSource& source);

// One refresh of the banner, on a thread of its own that frees itself when done.
class TBannerLoader : public TThread {
 public:
  TBannerLoader(std::shared_ptr<TBannerSlot> slot, TBannerSource source);
  ~TBannerLoader() override;

 protected:
  void Execute() override;

 private:
  void Refresh();

  std::shared_ptr<TBannerSlot> slot_;
  TBannerSource source_;
};

// The shell's "open" of an address; tests put a recorder in its place (nullptr: ShellExecuteA).
using TShellOpen = std::function<void(HWND Owner, const std::string& Verb, const std::string& File, int Show)>;
extern TShellOpen BannerShellOpen;

// The click on the banner: the server's home page, opened by the shell in the browser.
void OpenBannerHomePage(HWND owner, const std::string& serverRoot);

}  // namespace kw
