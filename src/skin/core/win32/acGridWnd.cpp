/*
 * Skins the window of a grid recognised by its published properties. SaveStdParams records the
 * grid's own fixed, footer, title and indicator colours and its title font colour. SetSkinParams
 * overwrites them from the skin's global colours, and RestoreStdParams writes the saved values
 * back. One table of property names paired with member pointers drives all three. While skinned,
 * WndProc routes a few paint and scroll messages; each handler lets the base run first and uses
 * TacLifeCheck to stop if the window was lost meanwhile.
 */
#include "skin/core/win32/acGridWnd.h"

#include "base/Collection.h"
#include "base/PublishedProps.h"
#include "gui/Control.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

// The grid class whose fixed cells and columns have fonts of their own.
constexpr char AdvGridClass[] = "TDBAdvGrid";

TColor FontColorOf(TControl* control, const char* name) {
  auto* font = dynamic_cast<TFont*>(GetObjectPropByName(control, name));
  // Gives clWindowText when the property does not yield a TFont.
  return font ? font->Color() : clWindowText;
}

void SetFontColorOf(TObject* object, const char* name, TColor color) {
  // Does nothing when the property does not yield a TFont.
  if (auto* font = dynamic_cast<TFont*>(GetObjectPropByName(object, name))) font->SetColor(color);
}

// The published colours a grid keeps while skinned, each with where its own value is kept.
struct TGridColor {
  const char* Name;
  // A member pointer, so one loop can read or write the matching Std field through this->*.
  TColor TacGridWnd::*Std;
};
// SetSkinParams picks out the indicator entry by comparing member pointers, so that entry can sit
// anywhere in the table.
constexpr TGridColor GridColors[] = {{"FixedColor", &TacGridWnd::StdFixedColor},
                                     {"FooterColor", &TacGridWnd::StdFooterColor},
                                     {"FooterCellColor", &TacGridWnd::StdFooterCellColor},
                                     {"TitleColor", &TacGridWnd::StdTitleColor},
                                     {"IndicatorIconColor", &TacGridWnd::StdIndicatorIconColor}};

}  // namespace

TacGridWnd::~TacGridWnd() { UnhookScrollWnd(this, false); }

bool TacGridWnd::IsAdvGrid() const {
  TControl* control = SkinData ? SkinData->OwnerControl() : nullptr;
  // The class name must match exactly; derived grid classes do not count.
  return control && control->ClassName() == AdvGridClass;
}

void TacGridWnd::SetColumnColors(TColor headerFont, TColor font, TColor color) {
  // When the grid publishes no "Columns" collection, the loop does not run.
  auto* columns = dynamic_cast<TCollection*>(GetObjectPropByName(SkinData->OwnerControl(), "Columns"));
  for (int i = 0; columns && i < columns->Count(); ++i) {
    TCollectionItem* column = columns->Items(i);
    SetFontColorOf(column, "HeaderFont", headerFont);
    SetFontColorOf(column, "Font", font);
    SetOrdPropByName(column, "Color", static_cast<std::int32_t>(color));
  }
}

void TacGridWnd::SaveStdParams() {
  TacEditWnd::SaveStdParams();
  TControl* control = SkinData->OwnerControl();
  if (!control) return;
  // Only published properties are read; the others keep their declared defaults such as clBtnFace.
  // The title font is read from "FixedFont" for the advanced grid and from "TitleFont" otherwise.
  for (const TGridColor& c : GridColors)
    if (HasProperty(control, c.Name)) this->*c.Std = static_cast<TColor>(GetOrdPropByName(control, c.Name));
  StdTitleFontColor = FontColorOf(control, IsAdvGrid() ? "FixedFont" : "TitleFont");
}

void TacGridWnd::RestoreStdParams() {
  TacEditWnd::RestoreStdParams();
  TControl* control = SkinData ? SkinData->OwnerControl() : nullptr;
  // Nothing is written back while the control is being destroyed.
  if (!control || control->IsDestroying()) return;
  for (const TGridColor& c : GridColors) SetOrdPropByName(control, c.Name, this->*c.Std);
  SetFontColorOf(control, "TitleFont", StdTitleFontColor);
  if (IsAdvGrid()) {
    SetFontColorOf(control, "FixedFont", StdTitleFontColor);
    // StdFontColor and StdColor come from the base class's saved parameters.
    SetColumnColors(StdTitleFontColor, StdFontColor, StdColor);
  }
}

void TacGridWnd::SetSkinParams() {
  TacEditWnd::SetSkinParams();
  TControl* control = SkinData->OwnerControl();
  TsSkinManager* manager = Manager();
  const TsGeneralData* section = SkinData->Section();
  // Any missing control, manager or section leaves the grid as the base skinning set it.
  if (!control || !manager || !section) return;
  // The fixed cells, titles and footers take the skin's global colour; the indicator the text's.
  for (const TGridColor& c : GridColors)
    SetOrdPropByName(control, c.Name, c.Std == &TacGridWnd::StdIndicatorIconColor ? section->FontColor
                                                                                   : manager->GetGlobalColor());
  const TColor globalFont = manager->GetGlobalFontColor();
  SetFontColorOf(control, "TitleFont", globalFont);
  if (IsAdvGrid()) {
    SetFontColorOf(control, "FixedFont", globalFont);
    // Column headers take the global font colour, column fonts the section's HotFontColor, and
    // column backgrounds the section's Color.
    SetColumnColors(globalFont, section->HotFontColor, section->Color);
  }
}

void TacGridWnd::WndProc(TMessage& message) {
  if (!Skinned()) return TacEditWnd::WndProc(message);
  switch (message.Msg) {
    // Reports the background as erased without erasing it; the grid's own painting fills the area.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT: return WMNCPaint(message);
    case WM_VSCROLL: return WMVScroll(message);
    case WM_PRINT: return WMPrint(message);
    case WM_PAINT: return WMPaint(message);
    case WM_WINDOWPOSCHANGED: return WMWindowPosChanged(message);
  }
  TacEditWnd::WndProc(message);
}

void TacGridWnd::WMNCPaint(TMessage& message) {
  // Updating is cleared before the base handles the frame paint, so a pending update state does
  // not carry into it.
  SkinData->Updating = false;
  TacEditWnd::WndProc(message);
}

// A data grid scrolls its records to the bar's position; a release lands one further on.
void TacGridWnd::WMVScroll(TMessage& message) {
  // Only grids publishing "DataSource" get the bar position set. The message still goes on to the
  // base either way.
  if (HasProperty(SkinData->OwnerControl(), "DataSource")) {
    if (message.WParamLo() == SB_THUMBPOSITION) SetBarPos(VertBar.get(), 1);
    if (message.WParamLo() == SB_THUMBTRACK) SetBarPos(VertBar.get(), 0);
  }
  TacEditWnd::WndProc(message);
}

// The grid paints its cells itself: after the frame and bars they go inside them.
void TacGridWnd::WMPrint(TMessage& message) {
  const TacLifeCheck life(*this);
  TacEditWnd::WndProc(message);
  if (life.Lost()) return;
  // The print DC goes to WM_PAINT as its wParam, limited by InClientPart to the area inside the
  // frame and bars.
  InClientPart(reinterpret_cast<HDC>(message.WParam),
               [&] { SendMessageA(Handle, WM_PAINT, message.WParam, 0); });
}

void TacGridWnd::WMPaint(TMessage& message) {
  const TacLifeCheck life(*this);
  TacEditWnd::WndProc(message);
  if (life.Lost()) return;
  // Bars are refreshed after the grid paints, because its painting can move the scroll position.
  RefreshScrolls(this, true);
}

void TacGridWnd::WMWindowPosChanged(TMessage& message) {
  const TacLifeCheck life(*this);
  TacEditWnd::WndProc(message);
  if (life.Lost()) return;
  // After a move or resize the frame is painted again at the new size.
  SendMessageA(Handle, WM_NCPAINT, 0, 0);
}

TacGridEhWnd::~TacGridEhWnd() { UnhookScrollWnd(this, false); }

}  // namespace kw
