/*
 * Lays out and paints a group box: CaptionHeight measures the height of "0" in the control's font,
 * AdjustClientRect reserves that height at the top for child controls, and Paint fills the
 * background, draws an etched frame through the middle of the caption line, then draws the caption
 * opaquely over the frame's top edge.
 */
#include "gui/GroupBox.h"

#include "gui/GdiHandle.h"

namespace kw {

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  ControlStyle() = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 185, 105);
}

int TCustomGroupBox::CaptionHeight() {
  TWindowDC screen(nullptr);
  TSelectedObject font(screen.Get(), Font()->Handle());
  SIZE size{};
  GetTextExtentPoint32A(screen.Get(), "0", 1, &size);
  return size.cy;
}

void TCustomGroupBox::AdjustClientRect(RECT& rect) {
  TCustomControl::AdjustClientRect(rect);
  rect.top += CaptionHeight();
  // One more pixel off each side keeps children clear of the etched frame.
  InflateRect(&rect, -1, -1);
}

void TCustomGroupBox::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED:
      Invalidate();
      break;
    case CM_FONTCHANGED:
      // The base handles the font first, so children are realigned to the caption height of the
      // new font.
      TCustomControl::Dispatch(message);
      Realign();
      return;
  }
  TCustomControl::Dispatch(message);
}

void TCustomGroupBox::Paint() {
  TCanvas* canvas = Canvas();
  HDC dc = canvas->Handle();
  const int textHeight = CaptionHeight();
  RECT all = ClientRect();
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(all);
  RECT frame{0, textHeight / 2 - 1, all.right, all.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::string caption = Caption();
  if (caption.empty()) return;
  TSelectedObject font(dc, Font()->Handle());
  RECT text{0, 0, 0, textHeight};
  UINT flags = DrawTextBiDiModeFlags(DT_SINGLELINE);
  DrawTextA(dc, caption.c_str(), -1, &text, flags | DT_CALCRECT);
  const int width = text.right;
  // The caption starts 8 pixels from the left edge, or with right-to-left alignment ends 8 pixels
  // from the right.
  text.left = UseRightToLeftAlignment() ? all.right - width - 8 : 8;
  text.right = text.left + width;
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, ColorToRGB(Color()));
  SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
  DrawTextA(dc, caption.c_str(), -1, &text, flags);
}

}  // namespace kw
