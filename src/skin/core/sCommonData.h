// The skin state a skinned control owns, and the caption label an edit-like control can carry.
// Until the skin engine paints, the state keeps only the name of the section the control is
// drawn from, and the bound label is a plain label placed beside its control.
#pragma once

#include <string>

#include "base/Object.h"
#include "gui/WinControl.h"
#include "skin/core/sConst.h"

namespace kw {

class TsEditLabel;

class TsCommonData : public TPersistent {
 public:
  explicit TsCommonData(TControl* owner) : owner_(owner) {}

  TControl* OwnerControl() const { return owner_; }
  // The skin section the control is drawn from; "" for the default of its kind.
  const std::string& SkinSection() const { return skin_section_; }
  void SetSkinSection(const std::string& section) { skin_section_ = section; }

 private:
  TControl* owner_;
  std::string skin_section_;
};

// A caption label that follows its control. While Active, a label stands on the control's
// parent, placed by Layout: left of the control, or above it at its left, centre or right.
class TsBoundLabel : public TPersistent {
 public:
  explicit TsBoundLabel(TWinControl* control) : control_(control) {}
  ~TsBoundLabel() override;

  bool Active() const { return label_.Get() != nullptr; }
  void SetActive(bool active);
  // The label's text; the control's name when activated without one.
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TsCaptionLayout Layout() const { return layout_; }
  void SetLayout(TsCaptionLayout layout);
  // The gap between the label and its control.
  int Indent() const { return indent_; }
  void SetIndent(int indent);
  // A width the label wraps its text in; 0 sizes it to the text.
  int MaxWidth() const { return max_width_; }
  void SetMaxWidth(int width);
  // The label while Active, else nullptr.
  TsEditLabel* Label() const { return label_.Get(); }

  // Places the label beside the control by Layout.
  void AlignLabel();

 private:
  void UpdateAlignment();

  TWinControl* control_;
  // Owned by the control: it goes with the control, or earlier with SetActive(false).
  TWeakRef<TsEditLabel> label_;
  std::string caption_;
  TsCaptionLayout layout_ = sclLeft;
  int indent_ = 0;
  int max_width_ = 0;
};

}  // namespace kw
