#include "gui/MessageText.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/Format.h"
#include "gui/GdiHandle.h"

namespace kw {

namespace {

// Where the characters of line start in codePage, and line.size() last: a double-byte
// character is one character.
std::vector<size_t> CharacterStarts(std::string_view line, UINT codePage) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < line.size();) {
    starts.push_back(at);
    const bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(line[at])) != FALSE;
    at += lead && at + 1 < line.size() ? 2 : 1;
  }
  starts.push_back(line.size());
  return starts;
}

// The length in bytes of the first piece that a word wider than layout.MaxWidth is broken into:
// the characters that fit (one at least), up to the last "\\" or "/" among them past the first,
// when there is one.
size_t FirstPieceLength(std::string_view word, const TBoxTextLayout& layout) {
  const std::vector<size_t> starts = CharacterStarts(word, layout.CodePage);
  size_t low = 1, high = starts.size() - 2;
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (layout.WidthOf(word.substr(0, starts[middle])) <= layout.MaxWidth) low = middle;
    else high = middle - 1;
  }
  constexpr std::string_view kSeparators = "\\/";
  for (size_t i = low - 1; i > 0; --i)
    if (starts[i + 1] - starts[i] == 1 && kSeparators.find(word[starts[i]]) != std::string_view::npos)
      return starts[i + 1];
  return starts[low];
}

// One line of a box, and what ends it: a line break added to the text, or the box's own wrap.
struct TShownLine {
  std::string_view Text;
  bool BreakAdded;
};

// The lines a line of text (without its line break) is shown as. The box wraps words at spaces
// itself, where the next word would reach past MaxWidth; a word wider than that it cannot wrap,
// and it is broken here.
std::vector<TShownLine> ShownLines(std::string_view line, const TBoxTextLayout& layout) {
  std::vector<TShownLine> shown;
  size_t start = 0;  // of the line being filled
  for (size_t at = 0; at < line.size();) {
    // The next word, and the spaces after it.
    const size_t wordEnd = std::min(line.find(' ', at), line.size());
    const size_t next = std::min(line.find_first_not_of(' ', wordEnd), line.size());
    if (at > start && layout.WidthOf(line.substr(start, wordEnd - start)) > layout.MaxWidth) {
      shown.push_back({line.substr(start, at - start), false});
      start = at;
    }
    while (start == at && wordEnd - start > 1 && layout.WidthOf(line.substr(start, wordEnd - start)) > layout.MaxWidth) {
      const size_t length = FirstPieceLength(line.substr(start, wordEnd - start), layout);
      if (start + length >= wordEnd) break;  // a single double-byte character
      shown.push_back({line.substr(start, length), true});
      start += length;
      at = start;
    }
    at = next;
  }
  shown.push_back({line.substr(start), false});
  return shown;
}

}  // namespace

std::string LayOutText(const std::string& text, const TBoxTextLayout& layout) {
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string fitted;
  size_t used = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    const bool endsInCr = line.ends_with('\r');
    if (endsInCr) line.remove_suffix(1);
    const std::vector<TShownLine> shown = ShownLines(line, layout);
    // A line for the count of those left out, unless this is the last.
    const bool last = i + 1 == lines.size();
    if (used + shown.size() + (last ? 0 : 1) > layout.MaxLines) {
      // A first line too long for the box shows as much of it as there is room for, and
      // counts as left out.
      if (i == 0)
        for (size_t s = 0; s + 1 < std::max<size_t>(layout.MaxLines, 1); ++s) fitted.append(shown[s].Text).append("\r\n");
      fitted += Format("... and %d more line(s)", static_cast<int32_t>(lines.size() - i));
      break;
    }
    used += shown.size();
    for (const TShownLine& piece : shown) fitted.append(piece.Text).append(piece.BreakAdded ? "\r\n" : "");
    if (endsInCr) fitted += '\r';
    if (!last) fitted += '\n';
  }
  return fitted;
}

std::string BreakLongLines(const std::string& text, int maxWidth, const TTextWidth& widthOf, UINT codePage) {
  return LayOutText(text, {maxWidth, static_cast<size_t>(-1), widthOf, codePage});
}

namespace {

// The message box's font selected into a screen DC, and how a box on this screen lays out text.
class TMessageBoxMetrics {
 public:
  TMessageBoxMetrics() {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
      work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    font_ = TFontHandle(CreateFontIndirectA(&metrics.lfMessageFont));
    if (!screen_.Get() || !font_) return;
    selected_ = std::make_unique<TSelectedObject>(screen_.Get(), font_.Get());
    const HDC dc = screen_.Get();
    layout_.WidthOf = [dc](std::string_view line) {
      SIZE size{};
      GetTextExtentPoint32A(dc, line.data(), static_cast<int>(line.size()), &size);
      return static_cast<int>(size.cx);
    };
    // A box wraps its text at 176 dialog units, whatever the screen (the width of the system's
    // own box), and a line too long to wrap gets an empty line after it: lines no wider come
    // out as broken here. On a small screen, half its width leaves room for the icon and frame.
    constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const int baseUnit = (layout_.WidthOf(kLetters) / 26 + 1) / 2;
    layout_.MaxWidth = std::min<int>(MulDiv(176, baseUnit, 4), (work.right - work.left) / 2);
    // Above and below its text a box has its caption and frame, margins and a row of buttons:
    // less than the height of eight lines of text.
    TEXTMETRICA text{};
    GetTextMetricsA(dc, &text);
    const int lineHeight = std::max<int>(text.tmHeight, 1);
    const int around = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) + 8 * lineHeight;
    layout_.MaxLines = static_cast<size_t>(std::max<int>((work.bottom - work.top - around) / lineHeight, 3));
    ready_ = true;
  }
  // False when the system gave no font: the text is then shown as it is.
  bool Ready() const { return ready_; }
  const TBoxTextLayout& Layout() const { return layout_; }

 private:
  TWindowDC screen_{nullptr};
  TFontHandle font_{nullptr};
  std::unique_ptr<TSelectedObject> selected_;
  TBoxTextLayout layout_;
  bool ready_ = false;
};

}  // namespace

std::string FitMessageText(const std::string& text) {
  const TMessageBoxMetrics metrics;
  return metrics.Ready() ? LayOutText(text, metrics.Layout()) : text;
}

bool MessageTextFits(const std::string& text) {
  const TMessageBoxMetrics metrics;
  if (!metrics.Ready()) return true;
  TBoxTextLayout unbounded = metrics.Layout();
  unbounded.MaxLines = static_cast<size_t>(-1);
  return LayOutText(text, metrics.Layout()) == LayOutText(text, unbounded);
}

}  // namespace kw
