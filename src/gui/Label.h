#pragma once
// Labels: text drawn by the parent (no window of their own), sized to the text when AutoSize is
// on, with an "&" accelerator that moves the focus to FocusControl. A label of fixed size may cut
// a text too long for it with an ellipsis.
#include <string>

#include "gui/ControlTypes.h"
#include "gui/GraphicControl.h"

namespace kw {

// Where a text wider than its label is cut and "..." put: nowhere (the text runs on, clipped),
// in the middle keeping the part after the last "\", at the end, or at the end of a whole word.
enum class TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
using enum TEllipsisPosition;

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout layout);
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  // Transparent labels show their parent behind the text; opaque ones fill with Color.
  bool Transparent() const { return !ControlStyle().Contains(csOpaque); }
  void SetTransparent(bool value);
  TEllipsisPosition EllipsisPosition() const { return ellipsis_position_; }
  void SetEllipsisPosition(TEllipsisPosition position);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool value);
  TWinControl* FocusControl() const { return focus_control_; }
  void SetFocusControl(TWinControl* control);

  // Sizes the label to its text; a right-aligned label keeps its right edge.
  void AdjustSize() override;

 protected:
  void Dispatch(TMessage& message) override;
  // A label made while its form loads sizes itself to its text once the loading ends.
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  virtual std::string GetLabelText() { return Caption(); }
  // Draws (or with DT_CALCRECT measures) the text into rect on the canvas.
  virtual void DoDrawText(RECT& rect, UINT flags);

 private:
  void CMDialogChar(TMessage& message);
  UINT TextFlags() const;

  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool word_wrap_ = false;
  TEllipsisPosition ellipsis_position_ = epNone;
  bool show_accel_char_ = true;
  TWinControl* focus_control_ = nullptr;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

}  // namespace kw
