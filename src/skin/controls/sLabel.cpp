/*
 * Colours skinned labels from the DefaultManager's skin and keeps a caption label beside a
 * control. Paint takes the skin's text colour while taking_skin_font_ is set, so that font change
 * repaints nothing; disabled text is blended into the parent's colour while the skin is active.
 * TsBoundLabel makes and frees its TsEditLabel with SetActive and places it again with AlignLabel
 * whenever its text, layout, indent, width or font changes.
 */
#include "skin/controls/sLabel.h"

#include <algorithm>

#include "gui/WinControl.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

bool DefaultSkinActive() { return DefaultManager && DefaultManager->SkinData()->Active; }

namespace {

bool SkinRemovedByDefault(const TMessage& message) {
  return message.Msg == SM_ALPHACMD && SkinCmdCode(message) == SKC_SKINREMOVED &&
         reinterpret_cast<TsSkinManager*>(message.LParam) == DefaultManager;
}

}  // namespace

void TsCustomLabel::TakeSkinFontColor() {
  if (!DefaultSkinActive()) return;
  const TColor color = DefaultManager->GetGlobalFontColor();
  if (color != clNoColor) Font()->SetColor(color);
}

TFont* TsCustomLabel::GetSkinFont() {
  TakeSkinFontColor();
  return Font();
}

TFont* TsLabel::GetSkinFont() {
  if (use_skin_color_) TakeSkinFontColor();
  return Font();
}

void TsCustomLabel::FontColorChanged() {
  if (!taking_skin_font_) TCustomLabel::FontColorChanged();
}

void TsCustomLabel::Paint() {
  if (!taking_skin_font_) {
    const TStateGuard taking(taking_skin_font_);
    TFont* font = GetSkinFont();
    // Both shown GetSkinFont overrides return Font() itself, so the copy runs only for one that
    // returns another font.
    if (font != Font()) Font()->Assign(*font);
  }
  TCustomLabel::Paint();
}

void TsCustomLabel::DoDrawText(RECT& rect, UINT flags) {
  if (Enabled() || !DefaultSkinActive()) return TCustomLabel::DoDrawText(rect, flags);
  std::string text = GetLabelText();
  // A measurement of no visible text measures a space instead, so an empty or lone-ampersand label
  // keeps one line's height.
  if ((flags & DT_CALCRECT) && (text.empty() || (ShowAccelChar() && text == "&"))) text += " ";
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  flags = DrawTextBiDiModeFlags(flags);
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(*Font());
  canvas->Brush()->SetStyle(bsClear);
  if (Parent()) GetControlColor(Parent());
  // 40 % of the text's colour over 60 % of the parent's.
  const TColor parent = ParentBgColor() == clNoColor ? ColorToRGB(Color()) : ParentBgColor();
  canvas->Font()->SetColor(MixColors(ColorToRGB(Font()->Color()), parent, 0.4));
  canvas->DrawTextRect(text, rect, flags);
}

void TsCustomLabel::WndProc(TMessage& message) {
  if (message.Msg == CM_FONTCHANGED) {
    // The change made by Paint is dropped; any other resizes an auto-sized label and repaints it,
    // without reaching TCustomLabel.
    if (taking_skin_font_) return;
    if (AutoSize()) AdjustSize();
    Repaint();
    return;
  }
  TCustomLabel::WndProc(message);
  if (SkinRemovedByDefault(message)) Font()->SetColor(clWindowText);
}

void TsLabel::WndProc(TMessage& message) {
  // A skin-coloured TsLabel only resets its colour and skips the rest of the handling of that
  // command.
  if (SkinRemovedByDefault(message) && use_skin_color_) {
    Font()->SetColor(clWindowText);
    return;
  }
  TsCustomLabel::WndProc(message);
}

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
  // Kept hidden until set up; AlignLabel places only a visible label, so one beside a hidden
  // control stays where it was made.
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

TFont* TsBoundLabel::Font() {
  TsEditLabel* label = label_.Get();
  return label ? label->Font() : &font_;
}

void TsBoundLabel::SetFont(const TFont& font) {
  TsEditLabel* label = label_.Get();
  // Without a label the font is only kept in font_.
  if (!label) return font_.Assign(font);
  label->Font()->Assign(font);
  // The label no longer follows its parent's font, which would replace this one.
  label->SetParentFont(false);
  AlignLabel();
}

bool TsBoundLabel::UseSkinColor() const {
  TsEditLabel* label = label_.Get();
  return label ? label->UseSkinColor() : true;
}

void TsBoundLabel::SetUseSkinColor(bool value) {
  if (TsEditLabel* label = label_.Get()) label->SetUseSkinColor(value);
}

void TsBoundLabel::UpdateAlignment() {
  TsEditLabel* label = label_.Get();
  if (!label) return;
  switch (layout_) {
    case sclTopLeft: label->SetAlignment(taLeftJustify); break;
    case sclTopCenter: label->SetAlignment(taCenter); break;
    // sclLeft and sclTopRight both right-justify the text.
    default: label->SetAlignment(taRightJustify);
  }
}

void TsBoundLabel::AlignLabel() {
  TsEditLabel* label = label_.Get();
  if (!label || !label->Visible()) return;
  label->SetAutoSize(true);
  const RECT c = control_->BoundsRect();
  const int cw = c.right - c.left, ch = c.bottom - c.top;
  const int lw = label->Width(), lh = label->Height();
  switch (layout_) {
    // Control at (100,50) sized 120x21, label 40x13, indent 0: sclLeft puts it at (56,53),
    // sclTopCenter at (140,37).
    case sclLeft: label->SetBounds(c.left - lw - 4 - indent_, c.top + (ch - lh) / 2 - 1, lw, lh); break;
    case sclTopLeft: label->SetBounds(c.left, c.top - lh - indent_, lw, lh); break;
    case sclTopCenter: label->SetBounds(c.left + (cw - lw) / 2, c.top - lh - indent_, lw, lh); break;
    case sclTopRight: label->SetBounds(c.left + cw - lw, c.top - lh - indent_, lw, lh); break;
  }
  // A set MaxWidth fixes the width and wraps the text, at least as tall as the control: 60 wide,
  // 21 high in the example above.
  if (max_width_ != 0) {
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetBounds(label->Left(), label->Top(), max_width_, std::max(label->Height(), ch));
  }
}

}  // namespace kw
