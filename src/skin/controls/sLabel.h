// Skinned labels: text drawn by the parent, in the text colour of the DefaultManager's skin
// while it is active (the system's text colour again when the skin goes), and disabled text
// blended into the parent's colour rather than embossed. TsEditLabel is the label a
// TsBoundLabel places beside its control.
#pragma once

#include <string>

#include "base/Object.h"
#include "gui/GraphicsObjects.h"
#include "gui/Label.h"
#include "gui/WinControl.h"
#include "skin/core/sConst.h"

namespace kw {

class TsBoundLabel;

// The DefaultManager's skin is loaded and shown.
bool DefaultSkinActive();

class TsCustomLabel : public TCustomLabel {
 public:
  explicit TsCustomLabel(TComponent* owner) : TCustomLabel(owner) { SetTransparent(true); }
  // The font to paint with: the label's, in the skin's text colour while the skin gives one.
  virtual TFont* GetSkinFont();

 protected:
  void WndProc(TMessage& message) override;
  void Paint() override;
  void DoDrawText(RECT& rect, UINT flags) override;
  void FontColorChanged() override;
  // The skin's text colour into the font (when it gives one).
  void TakeSkinFontColor();

 private:
  // Set while the label takes the skin's font colour for a paint: that change repaints nothing.
  bool taking_skin_font_ = false;
};

class TsLabel : public TsCustomLabel {
 public:
  explicit TsLabel(TComponent* owner) : TsCustomLabel(owner) {}
  // Whether the text takes the skin's colour rather than the label's own font colour.
  bool UseSkinColor() const { return use_skin_color_; }
  void SetUseSkinColor(bool value) { use_skin_color_ = value; }
  TFont* GetSkinFont() override;

 protected:
  void WndProc(TMessage& message) override;

 private:
  bool use_skin_color_ = true;
};

class TsEditLabel : public TsLabel {
 public:
  TsEditLabel(TComponent* owner, TsBoundLabel* boundLabel) : TsLabel(owner), bound_label_(boundLabel) {}
  TsBoundLabel* BoundLabel() const { return bound_label_; }

 private:
  TsBoundLabel* bound_label_;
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
  // The label's font while there is a label, else the bound label's own.
  TFont* Font();
  // Given to the label (which then no longer follows its parent's font).
  void SetFont(const TFont& font);
  // Whether the label takes the skin's text colour; true without a label.
  bool UseSkinColor() const;
  void SetUseSkinColor(bool value);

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
  TFont font_;
};

}  // namespace kw
