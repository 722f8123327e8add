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

// The shell's desktop, from start-up to exit; nullptr when the shell has none.
extern TacShellFolder* DesktopFolder;

// Start-up: the desktop folder, the lock over the shell's allocator and desktop (each asked for
// once, then kept), then OLE for the GUI thread. Exit: all undone, the kept references released.
void InitShellCtrls();
void DoneShellCtrls();

}  // namespace kw
