#include "skin/controls/sEdit.h"

#include "skin/controls/sLabel.h"

namespace kw {

void TsEdit::SetBounds(int left, int top, int width, int height) {
  TEdit::SetBounds(left, top, width, height);
  bound_label_.AlignLabel();
}

void TsEdit::SetParent(TWinControl* parent) {
  TEdit::SetParent(parent);
  if (TsEditLabel* label = bound_label_.Label()) {
    label->SetParent(parent);
    bound_label_.AlignLabel();
  }
}

void TsEdit::Dispatch(TMessage& message) {
  TEdit::Dispatch(message);
  TsEditLabel* label = bound_label_.Label();
  if (!label) return;
  switch (message.Msg) {
    case CM_VISIBLECHANGED:
      label->SetVisible(Visible());
      bound_label_.AlignLabel();
      break;
    case CM_ENABLEDCHANGED: label->SetEnabled(Enabled()); break;
  }
}

}  // namespace kw
