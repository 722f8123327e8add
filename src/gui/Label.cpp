/*
 * A windowless text control. Paint fills the background unless the label is transparent, measures
 * the text to place it vertically, and has DoDrawText draw it with flags from TextFlags.
 * AdjustSize measures the whole text on a memory DC and resizes the label, but only when AutoSize
 * is on and loading has finished; Dispatch calls it on text and font changes. An accelerator key
 * in the caption moves focus to FocusControl.
 */
#include "gui/Label.h"

#include "gui/GdiHandle.h"
#include "gui/WinControl.h"

namespace kw {

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle() = {csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 65, 17);
  // AutoSize is on from the start, so the bounds above give way to the measured text.
  SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout layout) {
  if (layout_ == layout) return;
  layout_ = layout;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (word_wrap_ == value) return;
  word_wrap_ = value;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition position) {
  if (ellipsis_position_ == position) return;
  ellipsis_position_ = position;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
  // Transparency lives only in csOpaque being absent, so no field of its own changes.
  if (Transparent() == value) return;
  if (value)
    ControlStyle().Exclude(csOpaque);
  else
    ControlStyle().Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (show_accel_char_ == value) return;
  show_accel_char_ = value;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
  // The old control is unregistered first, so only the current one reports being freed.
  if (focus_control_) focus_control_->RemoveFreeNotification(this);
  focus_control_ = control;
  if (focus_control_) focus_control_->FreeNotification(this);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustSize();
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // A freed focus control is forgotten, so CMDialogChar never reaches it.
  if (operation == opRemove && component == focus_control_) focus_control_ = nullptr;
}

UINT TCustomLabel::TextFlags() const {
  UINT flags = DT_EXPANDTABS | AlignmentFlags(alignment_);
  if (word_wrap_) flags |= DT_WORDBREAK;
  switch (ellipsis_position_) {
    case epPathEllipsis: flags |= DT_PATH_ELLIPSIS; break;
    case epEndEllipsis: flags |= DT_END_ELLIPSIS; break;
    case epWordEllipsis: flags |= DT_WORD_ELLIPSIS; break;
    case epNone: break;
  }
  return flags;
}

void TCustomLabel::DoDrawText(RECT& rect, UINT flags) {
  std::string text = GetLabelText();
  // When measuring, empty text or a lone "&" (shown as nothing when prefixes are on) gets a space,
  // so the rectangle keeps one line's height.
  if ((flags & DT_CALCRECT) && (text.empty() || (show_accel_char_ && text == "&"))) text += " ";
  if (!show_accel_char_) flags |= DT_NOPREFIX;
  flags = DrawTextBiDiModeFlags(flags);
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(bsClear);
  HDC dc = canvas->Handle();
  // DrawText draws with the DC's font: the label's, for this call.
  TSelectedObject font(dc, Font()->Handle());
  // Measuring always takes this path, so the disabled look's offset never shifts a measured
  // rectangle.
  if (Enabled() || (flags & DT_CALCRECT)) {
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    return;
  }
  // The disabled look: the text embossed in the system's highlight and shadow colours.
  OffsetRect(&rect, 1, 1);
  SetTextColor(dc, ColorToRGB(clBtnHighlight));
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
  OffsetRect(&rect, -1, -1);
  SetTextColor(dc, ColorToRGB(clBtnShadow));
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
}

void TCustomLabel::Paint() {
  TCanvas* canvas = Canvas();
  RECT rect = ClientRect();
  if (!Transparent()) {
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(rect);
  }
  SetBkMode(canvas->Handle(), TRANSPARENT);
  const UINT flags = TextFlags();
  // Client height 40 and text height 16 leave 24: tlBottom moves the top down 24, tlCenter moves
  // it 12.
  if (layout_ != tlTop) {
    RECT measured = rect;
    DoDrawText(measured, flags | DT_CALCRECT);
    const int textHeight = measured.bottom - measured.top;
    const int room = rect.bottom - rect.top - textHeight;
    rect.top += layout_ == tlBottom ? room : room / 2;
    rect.bottom = rect.top + textHeight;
  }
  DoDrawText(rect, flags);
}

void TCustomLabel::AdjustSize() {
  if (!AutoSize() || IsLoading()) return;
  // Measured on a memory DC, which measures as the screen does: the label may have no parent
  // window yet, and under Wine each screen DC costs a reread of the display devices.
  TMemoryDC measure;
  // Zero width lets a single line grow as wide as it needs; word wrap breaks the text at the
  // current width instead.
  RECT rect{0, 0, word_wrap_ ? Width() : 0, 0};
  {
    HDC dc = measure.Get();
    TSelectedObject font(dc, Font()->Handle());
    std::string text = GetLabelText();
    if (text.empty() || (show_accel_char_ && text == "&")) text += " ";
    // The whole text's size: an ellipsis cuts only a text wider than the label is.
    UINT flags = DT_CALCRECT | (TextFlags() & ~(DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS));
    if (!show_accel_char_) flags |= DT_NOPREFIX;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
  }
  int left = Left();
  const int width = rect.right - rect.left;
  // A right-justified label keeps its right edge: Left 10, Width 100 and a new width of 60 give
  // Left 50.
  if (alignment_ == taRightJustify && !word_wrap_) left += Width() - width;
  SetBounds(left, Top(), width, rect.bottom - rect.top);
}

void TCustomLabel::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      AdjustSize();
      Invalidate();
      return;
    case CM_DIALOGCHAR: return CMDialogChar(message);
    default: return TGraphicControl::Dispatch(message);
  }
}

void TCustomLabel::CMDialogChar(TMessage& message) {
  // Only an enabled label with a focus control takes the key, and only when accelerators show and
  // the key matches its caption; any other case goes to the base class.
  if (focus_control_ && Enabled() && show_accel_char_ && IsAccel(static_cast<unsigned>(message.WParam), Caption()) &&
      focus_control_->CanFocus()) {
    focus_control_->SetFocus();
    // A non-zero result marks the character as handled.
    message.Result = 1;
    return;
  }
  TGraphicControl::Dispatch(message);
}

}  // namespace kw
