// The shell's desktop folder made at start-up with OLE, and the item-ID list helpers on lists
// made by hand.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "skin/controls/acShellCtrls.h"

namespace {

using namespace kw;

// A list of items of the given sizes (each at least 2 bytes: its size word), bytes numbered.
std::vector<BYTE> MakeList(std::initializer_list<USHORT> sizes) {
  std::vector<BYTE> bytes;
  for (USHORT size : sizes) {
    const size_t at = bytes.size();
    bytes.resize(at + size);
    std::memcpy(&bytes[at], &size, sizeof size);
    for (USHORT i = 2; i < size; ++i) bytes[at + i] = static_cast<BYTE>(at + i);
  }
  bytes.resize(bytes.size() + 2);  // the terminator
  return bytes;
}

TEST(ShellPidls, SizesCopiesAndJoins) {
  const std::vector<BYTE> a = MakeList({6, 4}), b = MakeList({5});
  auto* pa = reinterpret_cast<LPCITEMIDLIST>(a.data());
  auto* pb = reinterpret_cast<LPCITEMIDLIST>(b.data());
  EXPECT_EQ(PidlSize(nullptr), 0u);
  EXPECT_EQ(PidlSize(pa), 12u);
  EXPECT_EQ(PidlSize(pb), 7u);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(NextPidlItem(pa)), a.data() + 6);

  LPITEMIDLIST copy = CopyPidl(pa);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, a.data(), a.size()), 0);
  FreePidl(copy);

  LPITEMIDLIST joined = ConcatPidls(pa, pb);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(PidlSize(joined), 17u);
  EXPECT_EQ(std::memcmp(joined, a.data(), 10), 0) << "the first without its terminator";
  EXPECT_EQ(std::memcmp(reinterpret_cast<BYTE*>(joined) + 10, b.data(), b.size()), 0);
  FreePidl(joined);
}

TEST(ShellDesktop, MadeAtStartUpWithOle) {
  InitShellCtrls();
  TacShellFolder* desktop = ShellUnit().DesktopFolder();
  ASSERT_NE(desktop, nullptr);
  EXPECT_NE(desktop->ShellFolder(), nullptr);
  EXPECT_EQ(desktop->Parent(), nullptr);
  EXPECT_EQ(desktop->Level(), 0);
  EXPECT_EQ(PidlSize(desktop->AbsoluteID()), PidlSize(desktop->RelativeID()));
  // COM is already up on this thread: a second initialisation only counts.
  const HRESULT again = CoInitialize(nullptr);
  EXPECT_EQ(again, S_FALSE);
  if (SUCCEEDED(again)) CoUninitialize();
  // A folder right under the desktop has no ancestor above its parent: level 0.
  TacShellFolder child(desktop, desktop->ShellFolder(), desktop->RelativeID());
  EXPECT_EQ(child.Parent(), desktop);
  EXPECT_EQ(child.Level(), 0);
  DoneShellCtrls();
  EXPECT_EQ(ShellUnit().DesktopFolder(), nullptr);
}

}  // namespace
