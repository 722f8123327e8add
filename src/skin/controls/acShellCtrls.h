// The shell's desktop folder, made at start-up together with the program's OLE initialisation
// (which the shell's folder dialogs need), and the item-ID list helpers behind it.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <memory>

#include "base/StringList.h"

namespace kw {

// A block from the shell's allocator, zero-filled; nullptr when none could be had.
LPITEMIDLIST AllocPidl(UINT size);
void FreePidl(LPITEMIDLIST pidl);
// The item after this one (an item starts with its 16-bit size).
LPITEMIDLIST NextPidlItem(LPCITEMIDLIST pidl);
// The size of the whole list with its two-byte terminator; 0 for none.
UINT PidlSize(LPCITEMIDLIST pidl);
LPITEMIDLIST CopyPidl(LPCITEMIDLIST pidl);
// The first list without its terminator, then the second whole.
LPITEMIDLIST ConcatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second);
// The desktop's folder and item-ID list; both raise when the shell has none.
IShellFolder* GetDesktopShellFolder();
LPITEMIDLIST GetDesktopPidl();

// One folder of the shell, under its parent.
class TacShellFolder {
 public:
  // Keeps `folder` (a reference of its own) and a copy of `pidl`, relative to the parent (the
  // desktop folder when none is given).
  TacShellFolder(TacShellFolder* parent, IShellFolder* folder, LPCITEMIDLIST pidl);
  ~TacShellFolder();
  TacShellFolder(const TacShellFolder&) = delete;
  TacShellFolder& operator=(const TacShellFolder&) = delete;

  TacShellFolder* Parent() const { return parent_; }
  IShellFolder* ShellFolder() const { return folder_; }
  LPITEMIDLIST RelativeID() const { return pidl_; }
  LPITEMIDLIST AbsoluteID() const { return full_pidl_; }
  // The number of ancestors above the direct parent.
  int Level() const { return level_; }

 private:
  TacShellFolder* parent_;
  IShellFolder* folder_;
  LPITEMIDLIST pidl_;
  LPITEMIDLIST full_pidl_;
  int level_ = 0;
  TStringList details_;
};

// The unit's state from start-up to exit: the desktop folder, OLE for the GUI thread, and the
// shell's allocator and desktop, each asked for once and then kept under a lock, since any
// thread may ask for them. Before start-up (and after exit) every call asks the shell.
class TacShellUnit {
 public:
  constexpr TacShellUnit() = default;
  TacShellUnit(const TacShellUnit&) = delete;
  TacShellUnit& operator=(const TacShellUnit&) = delete;

  // Start-up: the desktop folder, the lock, then OLE. Exit: all undone, the kept references
  // released.
  void Start();
  void Stop();
  // The shell's desktop; nullptr outside start-up to exit, or when the shell has none.
  TacShellFolder* DesktopFolder() const { return desktop_folder_.get(); }
  // References of the caller's own; nullptr when the shell gives none.
  IMalloc* Allocator();
  IShellFolder* Desktop();

 private:
  template <class I, class Get>
  I* SharedReference(I*& kept, Get get);

  bool ole_ready_ = false;
  CRITICAL_SECTION lock_{};
  bool lock_ready_ = false;
  IMalloc* kept_malloc_ = nullptr;
  IShellFolder* kept_desktop_ = nullptr;
  std::unique_ptr<TacShellFolder> desktop_folder_;
};

// The program's one shell unit.
TacShellUnit& ShellUnit();

// The unit's start-up and exit steps.
void InitShellCtrls();
void DoneShellCtrls();

}  // namespace kw
