/*
 * Keeps the shell's allocator and desktop for the program, together with the item-ID list helpers
 * that allocate and free through that allocator. Start builds the desktop TacShellFolder, then
 * readies the lock, then OLE. Until the lock is ready, Allocator and Desktop hand out a fresh
 * reference on each call; after that they hand out one kept reference, AddRef'd for each caller.
 */
#include "skin/controls/acShellCtrls.h"

#include <cstring>

#include "base/Exceptions.h"

namespace kw {

namespace {

template <class I>
void ReleaseKept(I*& kept) {
  if (kept) kept->Release();
  kept = nullptr;
}

// Constant-initialised: any static initialiser may already ask the shell through it.
constinit TacShellUnit TheShellUnit;

}  // namespace

TacShellUnit& ShellUnit() { return TheShellUnit; }

// A reference of the caller's own to a shell object, kept from the first call while the unit is
// up; before start-up (and after exit) each call asks the shell.
template <class I, class Get>
I* TacShellUnit::SharedReference(I*& kept, Get get) {
  I* object = nullptr;
  // Kept references are made on first use under the lock. A failed request leaves kept null, so
  // the next call asks again. Each caller gets its own AddRef and must Release it.
  if (!lock_ready_) return SUCCEEDED(get(&object)) ? object : nullptr;
  EnterCriticalSection(&lock_);
  if (!kept && FAILED(get(&kept))) kept = nullptr;
  object = kept;
  if (object) object->AddRef();
  LeaveCriticalSection(&lock_);
  return object;
}

IMalloc* TacShellUnit::Allocator() {
  return SharedReference(kept_malloc_, [](IMalloc** out) { return SHGetMalloc(out); });
}

IShellFolder* TacShellUnit::Desktop() {
  return SharedReference(kept_desktop_, [](IShellFolder** out) { return SHGetDesktopFolder(out); });
}

void TacShellUnit::Start() {
  LPITEMIDLIST desktop = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)) && desktop) {
    IShellFolder* folder = nullptr;
    if (SUCCEEDED(SHGetDesktopFolder(&folder)) && folder) {
      // This is built before the lock is ready, so its pidl copies take the unlocked path. Since
      // DesktopFolder is still null at this point, its parent is null.
      desktop_folder_ = std::make_unique<TacShellFolder>(nullptr, folder, desktop);
      folder->Release();
    }
    FreePidl(desktop);
  }
  InitializeCriticalSection(&lock_);
  lock_ready_ = true;
  ole_ready_ = SUCCEEDED(OleInitialize(nullptr));
}

void TacShellUnit::Stop() {
  // The desktop folder goes first, while the lock and the kept allocator still serve its FreePidl
  // calls.
  desktop_folder_.reset();
  if (lock_ready_) DeleteCriticalSection(&lock_);
  lock_ready_ = false;
  if (ole_ready_) OleUninitialize();
  ole_ready_ = false;
  ReleaseKept(kept_malloc_);
  ReleaseKept(kept_desktop_);
}

void InitShellCtrls() { ShellUnit().Start(); }

void DoneShellCtrls() { ShellUnit().Stop(); }

LPITEMIDLIST AllocPidl(UINT size) {
  IMalloc* malloc = ShellUnit().Allocator();
  if (!malloc) return nullptr;
  auto* pidl = static_cast<LPITEMIDLIST>(malloc->Alloc(size));
  malloc->Release();
  if (pidl) std::memset(pidl, 0, size);
  return pidl;
}

void FreePidl(LPITEMIDLIST pidl) {
  if (!pidl) return;
  if (IMalloc* malloc = ShellUnit().Allocator()) {
    malloc->Free(pidl);
    malloc->Release();
  }
}

LPITEMIDLIST NextPidlItem(LPCITEMIDLIST pidl) {
  return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(pidl) + pidl->mkid.cb));
}

UINT PidlSize(LPCITEMIDLIST pidl) {
  if (!pidl) return 0;
  // Each item's cb counts its own two-byte size field, and the starting value adds the terminator.
  // Example: items of 20 and 14 bytes give 2 + 34 = 36.
  UINT size = sizeof(USHORT);
  for (; pidl->mkid.cb; pidl = NextPidlItem(pidl)) size += pidl->mkid.cb;
  return size;
}

LPITEMIDLIST CopyPidl(LPCITEMIDLIST pidl) {
  const UINT size = PidlSize(pidl);
  if (!size) return nullptr;
  LPITEMIDLIST copy = AllocPidl(size);
  if (copy) std::memcpy(copy, pidl, size);
  return copy;
}

LPITEMIDLIST ConcatPidls(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const UINT head = first ? PidlSize(first) - sizeof(USHORT) : 0;
  // With no second list the tail is only the terminator, which AllocPidl's zero fill already
  // supplies. Example: a first list of 36 bytes and a second of 22 give 34 + 22 = 56.
  const UINT tail = second ? PidlSize(second) : sizeof(USHORT);
  LPITEMIDLIST joined = AllocPidl(head + tail);
  if (!joined) return nullptr;
  if (head) std::memcpy(joined, first, head);
  if (second) std::memcpy(reinterpret_cast<BYTE*>(joined) + head, second, tail);
  return joined;
}

IShellFolder* GetDesktopShellFolder() {
  // Returns a reference the caller must Release.
  IShellFolder* folder = ShellUnit().Desktop();
  if (!folder) throw Exception("The shell has no desktop folder");
  return folder;
}

LPITEMIDLIST GetDesktopPidl() {
  LPITEMIDLIST pidl = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &pidl))) throw Exception("The shell has no desktop");
  return pidl;
}

TacShellFolder::TacShellFolder(TacShellFolder* parent, IShellFolder* folder, LPCITEMIDLIST pidl)
    : parent_(parent ? parent : ShellUnit().DesktopFolder()), folder_(folder), pidl_(CopyPidl(pidl)) {
  if (folder_) folder_->AddRef();
  if (parent) {
    full_pidl_ = ConcatPidls(parent->AbsoluteID(), pidl);
  } else {
    LPITEMIDLIST desktop = GetDesktopPidl();
    full_pidl_ = ConcatPidls(desktop, pidl);
    FreePidl(desktop);
  }
  // Counts ancestors from the parent's parent upwards, so a direct child of the desktop folder is
  // level 0.
  for (TacShellFolder* up = parent_ ? parent_->Parent() : nullptr; up; up = up->Parent()) ++level_;
}

TacShellFolder::~TacShellFolder() {
  FreePidl(pidl_);
  FreePidl(full_pidl_);
  if (folder_) folder_->Release();
}

}  // namespace kw
