#pragma once
// Small types the standard controls share: how text is placed horizontally (labels, panels,
// columns, check boxes) and vertically (labels), bevels, the accelerator test of "&"
// captions, and Alt in a key message.
#include <windows.h>

#include <cctype>
#include <string>

namespace kw {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;
// A check box's caption side: taRightJustify puts the caption right of the box.
using TLeftRight = TAlignment;
enum class TTextLayout { tlTop, tlCenter, tlBottom };
using enum TTextLayout;

// The edges of a bevel: sunken, raised, or a flat space of the bevel's width.
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using enum TBevelCut;
// How a windowed control's bevels are drawn; bkNone draws none.
enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
using enum TBevelKind;

// The DrawText flag of an alignment (DT_LEFT, DT_RIGHT or DT_CENTER).
inline constexpr UINT AlignmentFlags(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

// Whether the key data of a key or character message says Alt was held (WM_SYSCHAR and the like).
inline constexpr bool AltHeld(LPARAM keyData) { return (keyData & (KF_ALTDOWN << 16)) != 0; }

// Whether `key` is the accelerator of `caption`: the character after a single "&".
inline bool IsAccel(unsigned key, const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::toupper(static_cast<unsigned char>(caption[i + 1])) == std::toupper(static_cast<int>(key & 0xFF));
  }
  return false;
}

}  // namespace kw
