#pragma once
// The text of a message box laid out for the screen it shows on: lines broken where the box
// would break them or run wider than the screen allows, and the lines it has no room for left
// out, so that the box, its first lines and its buttons are always on the screen.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kw {

// The width of a line of text as the box draws it.
using TTextWidth = std::function<int(std::string_view line)>;

// How a box lays out text: it wraps the words of a line at spaces itself, where the next word
// would reach past MaxWidth, but cannot wrap a word wider than that. Such a word is broken after
// its last "\\" or "/" that fits, or where it reaches MaxWidth when none does, always between
// two characters of CodePage, never inside a double-byte one. MaxLines bounds the lines of the
// whole text as the box shows it.
struct TBoxTextLayout {
  int MaxWidth = 0;
  size_t MaxLines = static_cast<size_t>(-1);
  TTextWidth WidthOf;
  UINT CodePage = CP_ACP;
};

// The text with line breaks added where the layout breaks a word; every character stays, in its
// order, and so do the text's own line breaks. Where the box would show more than MaxLines
// lines, only the text's first lines that fit whole are kept, and a last line counts those left
// out ("... and 5 more line(s)").
std::string LayOutText(const std::string& text, const TBoxTextLayout& layout);

// Breaks every word of text wider than maxWidth (as widthOf measures it) as a box lays it out
// (LayOutText with no bound on the lines).
std::string BreakLongLines(const std::string& text, int maxWidth, const TTextWidth& widthOf, UINT codePage = CP_ACP);

// The text of a message box laid out for the work area of the screen it shows on, in the font
// the system gives message boxes: a box of it is no wider and no taller than the work area.
std::string FitMessageText(const std::string& text);
// True when a message box shows all of text: FitMessageText leaves no line out.
bool MessageTextFits(const std::string& text);

}  // namespace kw
