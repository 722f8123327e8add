/*
 * Manages the bound caption label. SetActive creates or frees it, and each setter for text,
 * layout, indent or width calls AlignLabel so the label follows at once. UpdateAlignment sets the
 * text alignment from the layout, and AlignLabel sets the label's bounds around the control's;
 * both do nothing while no label exists.
 */
#include "skin/core/sCommonData.h"

#include <algorithm>

#include "skin/controls/sLabel.h"

namespace kw {

// Frees a label that is still present, so it does not outlive this object.
TsBoundLabel::~TsBoundLabel() { SetActive(false); }

void TsBoundLabel::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    Free(label_.Get());
    label_ = nullptr;
    return;
  }
  label_ = Create<TsEditLabel>(control_, this);
  TsEditLabel* label = label_.Get();
  // Kept hidden while it is set up, then made visible to match the control.
  label->SetVisible(false);
  label->SetParent(control_->Parent());
  label->SetFocusControl(control_);
  UpdateAlignment();
  label->SetName(control_->Name() + "Label");
  // An empty caption takes the control's name and keeps it.
  if (caption_.empty()) caption_ = control_->Name();
  label->SetCaption(caption_);
  label->SetVisible(control_->Visible());
  label->SetEnabled(control_->Enabled());
  AlignLabel();
}

void TsBoundLabel::SetCaption(const std::string& caption) {
  // Stored even while inactive, so a later activation shows it.
  caption_ = caption;
  TsEditLabel* label = label_.Get();
  if (!label) return;
  label->SetCaption(caption);
  AlignLabel();
}

void TsBoundLabel::SetLayout(TsCaptionLayout layout) {
  layout_ = layout;
  UpdateAlignment();
  AlignLabel();
}

void TsBoundLabel::SetIndent(int indent) {
  indent_ = indent;
  AlignLabel();
}

void TsBoundLabel::SetMaxWidth(int width) {
  max_width_ = width;
  AlignLabel();
}

void TsBoundLabel::UpdateAlignment() {
  TsEditLabel* label = label_.Get();
  if (!label) return;
  switch (layout_) {
    case sclTopLeft: label->SetAlignment(taLeftJustify); break;
    case sclTopCenter: label->SetAlignment(taCenter); break;
    default: label->SetAlignment(taRightJustify);
  }
}

void TsBoundLabel::AlignLabel() {
  TsEditLabel* label = label_.Get();
  // A hidden label is not moved.
  if (!label || !label->Visible()) return;
  label->SetAutoSize(true);
  const RECT c = control_->BoundsRect();
  const int cw = c.right - c.left, ch = c.bottom - c.top;
  const int lw = label->Width(), lh = label->Height();
  switch (layout_) {
    // Example: with the control at left 100, a label 40 wide and indent 0, the label's left is 100
    // - 40 - 4 = 56, centred vertically one pixel up. The top layouts use the indent as the gap
    // above the control.
    case sclLeft: label->SetBounds(c.left - lw - 4 - indent_, c.top + (ch - lh) / 2 - 1, lw, lh); break;
    case sclTopLeft: label->SetBounds(c.left, c.top - lh - indent_, lw, lh); break;
    case sclTopCenter: label->SetBounds(c.left + (cw - lw) / 2, c.top - lh - indent_, lw, lh); break;
    case sclTopRight: label->SetBounds(c.left + cw - lw, c.top - lh - indent_, lw, lh); break;
  }
  // A max width turns off autosizing and wraps the text, keeping the placed left and top; the
  // height is at least the control's.
  if (max_width_ != 0) {
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetBounds(label->Left(), label->Top(), max_width_, std::max(label->Height(), ch));
  }
}

}  // namespace kw
