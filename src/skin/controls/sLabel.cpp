#include "skin/controls/sLabel.h"

#include "gui/WinControl.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

bool FontGuard = false;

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
  if (color != clFuchsia) Font()->SetColor(color);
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
  if (!FontGuard) TCustomLabel::FontColorChanged();
}

void TsCustomLabel::Paint() {
  if (!FontGuard) {
    FontGuard = true;
    TFont* font = GetSkinFont();
    if (font != Font()) Font()->Assign(*font);
    FontGuard = false;
  }
  TCustomLabel::Paint();
}

void TsCustomLabel::DoDrawText(RECT& rect, UINT flags) {
  if (Enabled() || !DefaultSkinActive()) return TCustomLabel::DoDrawText(rect, flags);
  std::string text = GetLabelText();
  if ((flags & DT_CALCRECT) && (text.empty() || (ShowAccelChar() && text == "&"))) text += " ";
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  flags = DrawTextBiDiModeFlags(flags);
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(*Font());
  canvas->Brush()->SetStyle(bsClear);
  if (Parent()) GetControlColor(Parent());
  // 40 % of the text's colour over 60 % of the parent's.
  const TColor parent = ParentBgColor == clFuchsia ? ColorToRGB(Color()) : ParentBgColor;
  canvas->Font()->SetColor(MixColors(ColorToRGB(Font()->Color()), parent, 0.4));
  canvas->DrawTextRect(text, rect, flags);
}

void TsCustomLabel::WndProc(TMessage& message) {
  if (message.Msg == CM_FONTCHANGED) {
    if (FontGuard) return;
    if (AutoSize()) AdjustSize();
    Repaint();
    return;
  }
  TCustomLabel::WndProc(message);
  if (SkinRemovedByDefault(message)) Font()->SetColor(clWindowText);
}

void TsLabel::WndProc(TMessage& message) {
  if (SkinRemovedByDefault(message) && use_skin_color_) {
    Font()->SetColor(clWindowText);
    return;
  }
  TsCustomLabel::WndProc(message);
}

}  // namespace kw
