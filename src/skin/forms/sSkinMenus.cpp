/*
 * Measures and paints menu items from the skin. SetActive walks every component the application
 * owns and attaches this object's measure and draw handlers to menu bars, popup menus and loose
 * items; when switching off, it removes only handlers bound to this object. One TsPopupState is
 * shared by all popups and keyed by the first item of the popup's parent, so a different popup
 * resets it. Before an item is drawn, a picture of the whole popup is built once for each popup
 * and size: the menu section, the optional extra line, the icon column and the border holes. Each
 * item then paints over its slice of that picture, and the popup window is subclassed so that its
 * frame and region come from the same picture. Menu-bar items paint over the form provider's
 * menu-line picture instead.
 */
#include "skin/forms/sSkinMenus.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gui/Application.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Form.h"
#include "gui/ImgList.h"
#include "gui/GdiHandle.h"
#include "gui/MessageHook.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/sVclUtils.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinProvider.h"

namespace kw {

namespace {

// The caption the extra line shows when the manager's OnGetMenuExtraLineData handler is missing or
// leaves the caption as it is.
constexpr char kExtraLineCaption[] = "Don`t forget OnGetExtraLineData event...";

}  // namespace

// The open popup of a menus object: its picture, its first item, its window and its extra line.
struct TsPopupState {
  // Key of the current popup: the first item of the painted item's parent. An item of another
  // popup resets the state.
  TMenuItem* FirstItem = nullptr;
  // A bitmap the size of the popup window; items and frame copy their slices from it.
  std::unique_ptr<TBitmap> Picture;
  // Set when the popup window is subclassed; cleared again on that window's WM_DESTROY.
  HWND Window = nullptr;
  TMessageHook Hook;
  // Section, caption and glyph of the extra line; MeasureExtraLine sets them, and the manager's
  // handler may change them.
  std::string ExtraSection = skinfile::ExtraLine;
  std::string ExtraCaption = kExtraLineCaption;
  std::unique_ptr<TBitmap> ExtraGlyph;
  bool ExtraVisible = false;
  // Lets the extra line be asked for only once per popup; ExtraInProgress blocks a second request
  // while the first one is running.
  bool ExtraMeasured = false;
  bool ExtraInProgress = false;
  TsMenuItemType LastKind = smNormal;
  int GlyphWidth = 16;
  // Left edge of the item text: Margin plus the glyph width of the popup's first item plus
  // Spacing. It is also the width of the icon column.
  int TextOffset = 0;
  // Rectangles taken from the borders mask at the popup's top and bottom. When there are any, the
  // window gets a region with them cut away.
  TAOR Holes;
};

namespace {

// Window, Hook and the extra line's section and caption are left as they are. The hook follows the
// window, and MeasureExtraLine sets the section and caption again.
void ResetPopupState(TsPopupState& popup) {
  popup.FirstItem = nullptr;
  popup.Picture.reset();
  popup.ExtraVisible = false;
  popup.ExtraMeasured = false;
  popup.ExtraGlyph.reset();
}

LOGFONTA MenuLogFont() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  // If the non-client metrics can't be read, the stock GUI font is used instead.
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return metrics.lfMenuFont;
  LOGFONTA font{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  return font;
}

void UseMenuFont(TCanvas* canvas, bool bold) {
  canvas->Font()->AssignLogFont(MenuLogFont());
  // Only bold or no style is applied, replacing whatever style the logical font carried.
  canvas->Font()->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
}

// The form a menu's items belong to: a menu bar's form, else the form that owns the menu.
TCustomForm* MenuForm(TMenuItem* item) {
  TMenu* menu = item->GetParentMenu();
  if (auto* bar = dynamic_cast<TMainMenu*>(menu); bar && bar->Form()) return bar->Form();
  // A menu without a bar form is resolved through its owner. An item with no parent menu is
  // resolved through the item itself.
  return GetOwnerForm(menu ? static_cast<TComponent*>(menu) : item);
}

// The menu font in the charset of the item's form, whose texts the items show.
void UseMenuFont(TCanvas* canvas, bool bold, TMenuItem* item) {
  UseMenuFont(canvas, bold);
  // Only the charset is taken from the form; face and size stay the system menu font's.
  if (TCustomForm* form = MenuForm(item)) canvas->Font()->SetCharset(form->Font()->Charset());
}

// Tries the item's own non-empty bitmap first, then the menu's image-list cell size, and otherwise
// uses 16x16.
SIZE GlyphSize(TMenuItem* item) {
  TBitmap* bmp = item->Bitmap();
  if (bmp && bmp->Width() > 0 && bmp->Height() > 0) return {bmp->Width(), bmp->Height()};
  if (TMenu* menu = item->GetParentMenu(); menu && menu->Images())
    return {menu->Images()->Width(), menu->Images()->Height()};
  return {16, 16};
}

std::string MeasuredText(TMenuItem* item, TsMenuItemType kind) {
  switch (kind) {
    // MenuItemType already requires dashes at both ends, so a caption of "-File-" is measured as
    // "--File--".
    case smCaption: return "-" + item->Caption() + "-";
    case smDivider: return "";
    // Caption and shortcut text are joined with no gap, and the width is measured on that single
    // string.
    default: return item->Caption() + ShortCutToText(item->ShortCut());
  }
}

SIZE TextSize(TCanvas* canvas, const std::string& text) {
  RECT r{};
  // With DT_CALCRECT nothing is drawn; DrawTextA only widens the empty rectangle to the single
  // line's extent.
  DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE);
  return {r.right - r.left, r.bottom - r.top};
}

// An item of a later column: it, or an item before it in its popup, starts a new column.
bool InLaterColumn(TMenuItem* item) {
  TMenuItem* parent = item->Parent();
  if (!parent) return false;
  // Items 0 through the item itself are scanned. With A, B (break) and C, A gives false while B
  // and C give true.
  for (int i = 0; i <= parent->IndexOf(item); ++i)
    if (parent->Items(i)->Break() != mbNone) return true;
  return false;
}

bool IsTopLineItem(const TMenuItem* item) {
  TMenuItem* parent = item->Parent();
  // The parent must be the root of a menu bar: the root has no parent, and the menu is a
  // TMainMenu.
  return parent && !parent->Parent() && dynamic_cast<TMainMenu*>(item->GetParentMenu());
}

template <class Event>
bool IsOurs(const Event& event, const TsSkinableMenus* menus) {
  // Only handlers that are set and bound to this very menus object count, so handlers that others
  // assigned are never cleared.
  return event && event.Object() == menus;
}

}  // namespace

TsMenuItemType MenuItemType(const TMenuItem* item) {
  const std::string& caption = item->Caption();
  // Exactly one dash is a divider; two or more characters with a dash at each end, "--" included,
  // make a caption item.
  if (caption == "-") return smDivider;
  if (caption.size() > 1 && caption.front() == '-' && caption.back() == '-') return smCaption;
  return smNormal;
}

TsSkinableMenus::TsSkinableMenus(TsSkinManager* manager)
    : manager_(manager), popup_(std::make_unique<TsPopupState>()) {}

TsSkinableMenus::~TsSkinableMenus() {
  // The hook is removed before the state is reset, so that no message can reach the lambda that
  // captures this object afterwards.
  if (popup_->Hook.Installed()) popup_->Hook.Remove();
  ResetPopupState(*popup_);
}

int TsSkinableMenus::SkinBorderWidth() const {
  // A non-negative cached value is returned unchanged. Without a manager the result is that value
  // clamped to 0, and nothing is stored.
  if (skin_border_width_ >= 0 || !manager_) return std::max(skin_border_width_, 0);
  const int mask = manager_->GetMaskIndex(manager_->GetSkinIndex(skinfile::MainMenu), skinfile::MainMenu, skinfile::BordersMask);
  if (!manager_->IsValidMaskIndex(mask)) return skin_border_width_ = 0;
  const int width = manager_->MaskWidthLeft(mask);
  // A mask narrower than 1 is counted as 3. The result is cached in skin_border_width_, so the
  // mask is read only once.
  return skin_border_width_ = width < 1 ? 3 : width;
}

int TsSkinableMenus::ExtraLineWidth(bool inner) const {
  if (!manager_ || !manager_->MenuSupport()->UseExtraLine || !popup_->ExtraVisible) return 0;
  int width = manager_->MenuSupport()->ExtraLineWidth;
  const int skinBorder = SkinBorderWidth();
  // Inner width drops by as much as BorderWidth exceeds the skin border: with 20, BorderWidth 3
  // and skin border 1, the result is 18.
  if (inner && skinBorder < BorderWidth) width -= BorderWidth - skinBorder;
  return width;
}

void TsSkinableMenus::SetActive(bool value) {
  // A repeated value does nothing. At design time only the flag changes, and no handlers are
  // touched.
  if (value == active_) return;
  active_ = value;
  if (manager_ && manager_->ComponentState().Contains(csDesigning)) return;
  // Without a manager, popups are treated as skinned.
  const bool popups = !manager_ || manager_->SkinnedPopups();
  // Every form and data module, through their components.
  std::vector<TComponent*> pending;
  if (Application)
    for (int i = 0; i < Application->ComponentCount(); ++i) pending.push_back(Application->Components(i));
  while (!pending.empty()) {
    TComponent* c = pending.back();
    pending.pop_back();
    if (auto* main = dynamic_cast<TMainMenu*>(c)) {
      HookMainMenu(main, value);
    } else if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
      if (popups) HookPopupMenu(popup, value);
    } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
      // Loose items are hooked here only when they don't belong to a menu bar; the bar's items go
      // through HookMainMenu.
      if (popups && !dynamic_cast<TMainMenu*>(item->GetParentMenu())) HookMenuItem(item, value);
    }
    for (int i = 0; i < c->ComponentCount(); ++i) pending.push_back(c->Components(i));
  }
}

// With no manager, or with the manager or its skin data inactive, every hook is taken away.
void TsSkinableMenus::UpdateMenus() { SetActive(manager_ && manager_->Active() && manager_->SkinData()->Active); }

void TsSkinableMenus::HookMainMenu(TMainMenu* menu, bool active) {
  TMenuItem* root = menu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    TMenuItem* top = root->Items(i);
    if (active) {
      // The measure handler of a top-line item is overwritten without condition. The draw handler
      // is set only while the skin data is active.
      top->OnMeasureItem = TMenuMeasureItemEvent(this, &TsSkinableMenus::MeasureTopLineItem);
      if (manager_ && manager_->SkinData()->Active)
        top->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent(this, &TsSkinableMenus::DrawTopLineItem);
    } else {
      if (IsOurs(top->OnMeasureItem, this)) top->OnMeasureItem = nullptr;
      if (IsOurs(top->OnAdvancedDrawItem, this)) top->OnAdvancedDrawItem = nullptr;
    }
    // Then the item's submenu is hooked as popup items.
    HookMenuItem(top, active);
  }
  if (!menu->IsDestroying()) menu->SetOwnerDraw(active);
}

void TsSkinableMenus::HookPopupMenu(TPopupMenu* popupMenu, bool active) {
  // Owner-draw follows the flag in both directions, before the items are changed.
  popupMenu->SetOwnerDraw(active);
  HookMenuItem(popupMenu->Items(), active);
}

void TsSkinableMenus::HookMenuItem(TMenuItem* item, bool active) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    // On activation, top-line children are left to HookMainMenu. On deactivation, their handlers
    // are cleared here as well if they are ours.
    if (!(active && IsTopLineItem(child))) {
      if (active) {
        // Handlers the application set itself are kept. DrawItem is attached only when neither
        // draw event is set, and MeasureItem only when no measure event is set.
        if (!child->OnAdvancedDrawItem && !child->OnDrawItem)
          child->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent(this, &TsSkinableMenus::DrawItem);
        if (!child->OnMeasureItem) child->OnMeasureItem = TMenuMeasureItemEvent(this, &TsSkinableMenus::MeasureItem);
      } else {
        if (IsOurs(child->OnAdvancedDrawItem, this)) child->OnAdvancedDrawItem = nullptr;
        if (IsOurs(child->OnMeasureItem, this)) child->OnMeasureItem = nullptr;
      }
    }
    // Recurses into every child, including children of skipped top-line items.
    HookMenuItem(child, active);
  }
}

void TsSkinableMenus::HookItem(TMenuItem* item, bool active) {
  // Switches the owner-draw of the whole parent menu, not just of this item.
  if (TMenu* menu = item->GetParentMenu()) menu->SetOwnerDraw(active);
  if (active) {
    // Top-line handlers overwrite whatever the item had; other items keep their own handlers and
    // are hooked only while popups are skinned.
    if (IsTopLineItem(item)) {
      item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent(this, &TsSkinableMenus::DrawTopLineItem);
      item->OnMeasureItem = TMenuMeasureItemEvent(this, &TsSkinableMenus::MeasureTopLineItem);
    } else if (!manager_ || manager_->SkinnedPopups()) {
      if (!item->OnAdvancedDrawItem && !item->OnDrawItem)
        item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent(this, &TsSkinableMenus::DrawItem);
      if (!item->OnMeasureItem) item->OnMeasureItem = TMenuMeasureItemEvent(this, &TsSkinableMenus::MeasureItem);
    }
  } else {
    if (IsOurs(item->OnAdvancedDrawItem, this)) item->OnAdvancedDrawItem = nullptr;
    if (IsOurs(item->OnMeasureItem, this)) item->OnMeasureItem = nullptr;
  }
}

namespace {

// The extra line of the popup whose first item is given, asked once per popup.
void MeasureExtraLine(TsPopupState& popup, TsSkinManager* manager, TMenuItem* first) {
  // The flag is set first, so a MeasureItem that runs while the manager's handler runs doesn't
  // start a second request.
  popup.ExtraInProgress = true;
  popup.ExtraVisible = false;
  // The skin choice of the system menu has no extra line.
  if (first->Name() != "SkinSelectItem") {
    popup.ExtraSection = skinfile::ExtraLine;
    popup.ExtraGlyph.reset();
    popup.ExtraCaption = kExtraLineCaption;
    popup.ExtraVisible = true;
    if (manager && manager->OnGetMenuExtraLineData) {
      TBitmap* glyph = nullptr;
      manager->OnGetMenuExtraLineData(first, popup.ExtraSection, popup.ExtraCaption, glyph, popup.ExtraVisible);
      // Any glyph the handler hands back becomes owned by the popup state.
      popup.ExtraGlyph.reset(glyph);
    }
    // The caption is drawn with TextOutA, which shows ampersands literally, so they are removed.
    std::erase(popup.ExtraCaption, '&');
    if (!popup.ExtraVisible) popup.ExtraGlyph.reset();
  }
  // The popup is marked as measured even when it is skipped, so the question is asked only once
  // per popup.
  popup.ExtraMeasured = true;
  popup.ExtraInProgress = false;
}

}  // namespace

void TsSkinableMenus::MeasureItem(TObject* sender, TCanvas* aCanvas, int& width, int& height) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item || item->IsDestroying()) return;
  // An item without a parent, or with a parent that has no children, serves as the key for itself.
  TMenuItem* first = item->Parent() && item->Parent()->Count() > 0 ? item->Parent()->Items(0) : item;
  if (first != popup_->FirstItem) {
    ResetPopupState(*popup_);
    popup_->FirstItem = first;
  }
  const TsMenuItemType kind = MenuItemType(item);
  popup_->LastKind = kind;
  // Measuring may run before any item is drawn, so the extra line is asked for at this point.
  if (!popup_->ExtraMeasured && !popup_->ExtraInProgress) MeasureExtraLine(*popup_, manager_, first);
  UseMenuFont(aCanvas, item->Default(), item);
  const SIZE glyph = GlyphSize(item);
  const SIZE text = TextSize(aCanvas, MeasuredText(item, kind));
  // The glyph width is counted twice. With glyph 16, text 60, Margin 2 and Spacing 4: 32 + 60 + 6
  // + 4 = 102.
  width = 2 * glyph.cx + text.cx + 3 * Margin + Spacing;
  // Only items of the first column get the extra line's width, because the strip runs down the
  // popup's left edge.
  if (!InLaterColumn(item)) width += ExtraLineWidth(false);
  // The line is 1.25 times the height of "W", rounded: a height of 16 gives 20.
  const int line = static_cast<int>(std::lround(aCanvas->TextHeight("W") * 1.25));
  // Dividers are 2 high; caption items ignore the glyph height.
  if (kind == smDivider) height = 2;
  else if (kind == smCaption) height = line + 2 * Margin;
  else height = std::max<int>(line, glyph.cy) + 2 * Margin;
}

namespace {

// The popup's size from its items' measures: columns side by side, each its widest item + 12.
SIZE PopupSize(TsSkinableMenus* menus, TMenuItem* first) {
  TMenuItem* parent = first->Parent();
  if (!parent) return {0, 0};
  // A screen DC gives MeasureItem a canvas for fonts and text sizes. Its handle is detached before
  // the DC goes away.
  TWindowDC screen(nullptr);
  TCanvas canvas;
  canvas.SetHandle(screen.Get());
  int width = 0, height = 0, columnWidth = 0, columnHeight = 0, columns = 0;
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible()) continue;
    // A break on the first visible item opens no new column, because no column has started yet.
    if (item->Break() != mbNone && columns > 0) {
      // Columns 100 and 80 wide: the break adds 100 + 12 + 4 = 116, the end adds 80 + 12, making
      // 208 before the borders.
      width += columnWidth + 12 + 4;
      height = std::max(height, columnHeight);
      columnWidth = columnHeight = 0;
    }
    if (columns == 0) columns = 1;
    int w = 0, h = 0;
    item->MeasureItem(&canvas, w, h);
    columnWidth = std::max(columnWidth, w);
    columnHeight += h;
  }
  canvas.SetHandle(nullptr);
  width += columnWidth + 12;
  height = std::max(height, columnHeight);
  // Both sides get BorderWidth twice, once for each edge.
  return {width + 2 * menus->BorderWidth, height + 2 * menus->BorderWidth};
}

}  // namespace

TBitmap* TsSkinableMenus::PopupPicture() const { return popup_->Picture.get(); }
HWND TsSkinableMenus::PopupWindow() const { return popup_->Window; }

// Only the picture is dropped; the next DrawItem builds it again.
void TsSkinableMenus::FreePopupPicture() { popup_->Picture.reset(); }

namespace {

// The extra line's caption, turned to read upwards, above its glyph at the strip's foot.
void DrawExtraCaption(TsPopupState& popup, TBitmap* strip, int textY, const TacMenuSupport* support, TColor color) {
  LOGFONTA lf{};
  TFont* font = const_cast<TacMenuSupport*>(support)->ExtraLineFont();
  GetObjectA(font->Handle(), sizeof lf, &lf);
  lf.lfHeight = font->Size();
  lf.lfWidth = 0;
  // Both values are in tenths of a degree, so the text is rotated by -270 degrees.
  lf.lfEscapement = lf.lfOrientation = -2700;
  lf.lfWeight = 400;
  TFontHandle rotated(CreateFontIndirectA(&lf));
  HDC dc = strip->Canvas()->Handle();
  TSelectedObject selected(dc, rotated.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(color));
  SIZE extent{};
  GetTextExtentPoint32A(dc, popup.ExtraCaption.c_str(), static_cast<int>(popup.ExtraCaption.size()), &extent);
  // Rotated text runs down the strip, so the extent's height is what lies across the strip;
  // halving the rest centres the caption.
  TextOutA(dc, (strip->Width() - extent.cy) / 2, textY, popup.ExtraCaption.c_str(),
           static_cast<int>(popup.ExtraCaption.size()));
}

// The extra line down the popup's left side: its section, its glyph and its caption.
void PaintExtraLine(TsPopupState& popup, TsSkinableMenus* menus, TsSkinManager* manager, int extraSection,
                    SIZE size, const TacMenuSupport* support) {
  const int border = menus->SkinBorderWidth();
  // The strip uses the inner width and the height inside the skin's top and bottom borders.
  const int w = menus->ExtraLineWidth(true), h = size.cy - 2 * border;
  auto strip = NewBitmap24(std::max(w, 1), std::max(h, 1));
  PaintSection(extraSection, popup.ExtraSection, EmptyCacheSource, true, 0, {0, 0, w, h}, {0, 0}, strip.get(),
               manager);
  // With a glyph 16 high and h 300, the glyph covers 272 to 288 and the caption starts at 264,
  // running upwards.
  int textY = h - 12;
  if (popup.ExtraGlyph && popup.ExtraGlyph->Width() > 0) {
    strip->Canvas()->Draw((w - popup.ExtraGlyph->Width()) / 2, h - 12 - popup.ExtraGlyph->Height(),
                          popup.ExtraGlyph.get());
    textY = h - popup.ExtraGlyph->Height() - 20;
  }
  DrawExtraCaption(popup, strip.get(), textY, support, manager->Sections[extraSection].FontColor);
  // The strip is put inside the border at the picture's left edge.
  BitBlt(popup.Picture->Canvas()->Handle(), border, border, w, h, strip->Canvas()->Handle(), 0, 0, SRCCOPY);
  // Once the glyph is drawn into the picture, it is freed.
  popup.ExtraGlyph.reset();
}

// The icon column beside the items, right of the extra line.
void PaintIconLine(TsPopupState& popup, TsSkinableMenus* menus, TsSkinManager* manager, int icoLine, SIZE size,
                   const TacMenuSupport* support) {
  const int border = menus->SkinBorderWidth();
  const int h = size.cy - 2 * border;
  auto strip = NewBitmap24(std::max(popup.TextOffset, 1), std::max(h, 1));
  PaintSection(icoLine, support->IcoLineSkin(), EmptyCacheSource, true, 0, {0, 0, popup.TextOffset, h}, {0, 0},
               strip.get(), manager);
  // The column stands right of the full extra line and the border, TextOffset wide.
  BitBlt(popup.Picture->Canvas()->Handle(), menus->ExtraLineWidth(false) + border, border, popup.TextOffset, h,
         strip->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void PreparePicture(TsPopupState& popup, TsSkinableMenus* menus, TsSkinManager* manager, TMenuItem* first, SIZE size,
                    HWND wnd, const TacMenuSupport* support) {
  // The picture is reused while the popup and its size stay the same; any size change builds it
  // anew.
  if (popup.Picture && popup.FirstItem == first && popup.Picture->Width() == size.cx &&
      popup.Picture->Height() == size.cy)
    return;
  // A paint that arrives before any measure still gets its extra line settled.
  if (!popup.ExtraMeasured) MeasureExtraLine(popup, manager, first);
  popup.FirstItem = first;
  popup.Picture = NewBitmap24(std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
  const SIZE glyph = GlyphSize(first);
  popup.GlyphWidth = glyph.cx;
  // TextOffset follows the first item's glyph: with Margin 2, glyph 16 and Spacing 4 it is 22.
  popup.TextOffset = menus->Margin + glyph.cx + menus->Spacing;
  TBitmap* pic = popup.Picture.get();
  const int mainMenu = manager->GetSkinIndex(skinfile::MainMenu);
  if (manager->IsValidSkinIndex(mainMenu))
    PaintSection(mainMenu, skinfile::MainMenu, EmptyCacheSource, true, 0, {0, 0, size.cx, size.cy}, {0, 0}, pic, manager);
  const int extraSection = manager->GetSkinIndex(popup.ExtraSection);
  if (support->UseExtraLine && popup.ExtraVisible && manager->IsValidSkinIndex(extraSection))
    PaintExtraLine(popup, menus, manager, extraSection, size, support);
  const int icoLine = manager->GetSkinIndex(support->IcoLineSkin());
  if (manager->IsValidSkinIndex(icoLine)) PaintIconLine(popup, menus, manager, icoLine, size, support);
  // The holes are computed again on every rebuild: top border at row 0, bottom border at the
  // height minus the mask's bottom width.
  popup.Holes.clear();
  const int mask = manager->GetMaskIndex(mainMenu, skinfile::MainMenu, skinfile::BordersMask);
  if (manager->IsValidMaskIndex(mask)) {
    GetMaskBorderHoles(popup.Holes, size.cx, manager->Masks[mask], false, 0);
    GetMaskBorderHoles(popup.Holes, size.cx, manager->Masks[mask], true, size.cy - manager->MaskWidthBottom(mask));
  }
  // Without a window, no subclassing takes place, and DrawItem asks the application to find the
  // window.
  if (wnd) menus->HookPopupWindow(wnd, pic);
}

// The popup's client origin inside its window.
POINT ClientOffset(HWND wnd, int fallback) {
  // Without a window, both offsets fall back to the given value.
  if (!wnd) return {fallback, fallback};
  RECT w{};
  GetWindowRect(wnd, &w);
  POINT origin{0, 0};
  ClientToScreen(wnd, &origin);
  // A window at 100,100 with its client origin at 103,103 gives an offset of 3,3.
  return {origin.x - w.left, origin.y - w.top};
}

}  // namespace

namespace {

// The popup window's size when its window is known, else the size the items make.
SIZE PopupWindowSize(TsSkinableMenus* menus, HWND wnd, TMenuItem* first) {
  // The window rectangle includes the non-client frame, which is where the picture's borders go.
  if (!wnd) return PopupSize(menus, first);
  RECT r{};
  GetWindowRect(wnd, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// Without the popup's window at hand (its DC names none), the application is asked once to look
// it up when the popup shows.
void AskForPopupWindow(TMenuItem* item) {
  MSG waiting{};
  // PM_NOREMOVE only checks whether one of these messages is already waiting, so repeated item
  // paints post at most one request, with the item as lParam.
  if (Application && !PeekMessageA(&waiting, Application->Handle(), WM_ACPOPUPWINDOW, WM_ACPOPUPWINDOW2, PM_NOREMOVE))
    PostMessageA(Application->Handle(), WM_ACPOPUPWINDOW, 0, reinterpret_cast<LPARAM>(item));
}

// The picture's frame beside one item on the popup window: its rows of the left strip (with the
// extra line) and of the right strip, the top strip with the first visible item and the bottom
// strip with the last, so that every painted item brings its part of the frame with it.
void PaintItemFrame(TMenuItem* item, HWND wnd, const RECT& rect, TBitmap* pic, int border, int extraLine) {
  // The frame DC covers the whole window, so window coordinates are used here rather than client
  // coordinates.
  TWindowFrameDC frame(wnd);
  HDC dc = frame.Get();
  if (!dc || !pic) return;
  RECT r{};
  GetWindowRect(wnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC src = pic->Canvas()->Handle();
  TMenuItem* parent = item->Parent();
  TMenuItem* firstVisible = nullptr;
  TMenuItem* lastVisible = nullptr;
  // The first and last visible items decide which item paint brings the top and the bottom strips.
  for (int i = 0; i < parent->Count(); ++i)
    if (parent->Items(i)->Visible()) {
      if (!firstVisible) firstVisible = parent->Items(i);
      lastVisible = parent->Items(i);
    }
  if (item == firstVisible) BitBlt(dc, 0, 0, w, border, src, 0, 0, SRCCOPY);
  if (item == lastVisible) BitBlt(dc, 0, h - border, w, border, src, 0, h - border, SRCCOPY);
  const POINT at = ClientOffset(wnd, border);
  // Client rows move into window rows by the client offset: an item top of 20 with offset 3 is row
  // 23.
  const int top = rect.top + at.y, rows = rect.bottom - rect.top;
  // The left strip includes the extra line, so the extra line reaches the window through its
  // non-client part.
  BitBlt(dc, 0, top, border + extraLine, rows, src, 0, top, SRCCOPY);
  BitBlt(dc, w - border, top, border, rows, src, w - border, top, SRCCOPY);
}

// Below the last item of a column, down to the frame, the picture shows; so does the gap left of
// a column's first item.
void PaintColumnEdges(TMenuItem* item, HDC dc, const RECT& rect, TBitmap* pic, POINT at) {
  TMenuItem* parent = item->Parent();
  const int index = parent->IndexOf(item);
  // An item ends its column when it is the last item or when the next item breaks.
  const bool lastInColumn = index == parent->Count() - 1 || parent->Items(index + 1)->Break() != mbNone;
  if (lastInColumn)
    BitBlt(dc, rect.left, rect.bottom, rect.right - rect.left, pic->Height() - 6 - rect.bottom,
           pic->Canvas()->Handle(), rect.left + at.x, rect.bottom + at.y, SRCCOPY);
  if (item->Break() != mbNone)
    BitBlt(dc, rect.left - 4, rect.top, 4, pic->Height(), pic->Canvas()->Handle(), rect.left - 4 + at.x,
           rect.top + at.y, SRCCOPY);
}

// The skin's check or radio mark, in the item's margin.
void PaintCheckMark(TsSkinManager* manager, TBitmap* bmp, TMenuItem* item, int margin, bool pressed) {
  const int global = manager->CachedIndexes.GlobalInfo;
  // The radio or check mask of the skin's global info is tried first, then the checked-box mask;
  // without any of them, no mark is drawn.
  int mask = manager->GetMaskIndex(global, skinfile::GlobalInfo,
                                   item->RadioItem() ? skinfile::RadioChecked : skinfile::Check);
  if (!manager->IsValidMaskIndex(mask)) mask = manager->GetMaskIndex(global, skinfile::GlobalInfo, skinfile::BoxChecked);
  if (!manager->IsValidMaskIndex(mask)) return;
  const TacMaskShape shape = MaskShape(manager->Masks[mask]);
  // The mark is drawn at x = margin and centred vertically on one cell; cell 1 is used for a
  // pressed item and cell 0 otherwise.
  DrawSkinGlyph(bmp, {margin, (bmp->Height() - shape.CellHeight()) / 2}, pressed ? 1 : 0, 1, manager->Masks[mask]);
}

// The item's own bitmap, else its image from the menu's image list (disabled with the item).
void PaintItemGlyph(TBitmap* bmp, TMenuItem* item) {
  const int h = bmp->Height();
  TBitmap* own = item->Bitmap();
  const SIZE glyph = GlyphSize(item);
  if (own && own->Width() > 0 && own->Height() > 0) {
    // The glyph is centred in an h by h square on the left, using its height for both axes: h 22
    // with a 16 glyph lands at 3,3.
    bmp->Canvas()->Draw((h - glyph.cy) / 2, (h - glyph.cy) / 2, own);
  } else if (TMenu* menu = item->GetParentMenu(); menu && menu->Images() && item->ImageIndex() >= 0) {
    auto image = NewBitmap24(glyph.cx, glyph.cy);
    // The image is rendered in the item's enabled state, then copied onto the item with
    // transparency.
    ImageListToBitmap(image.get(), menu->Images(), item->ImageIndex(), item->Enabled());
    CopyTransparentRect(bmp, image.get(), (h - glyph.cy) / 2, (h - glyph.cy) / 2, {0, 0, glyph.cx - 1, glyph.cy - 1},
                        clNoColor, EmptyCacheSource, true);
  }
}

}  // namespace

void TsSkinableMenus::DrawItem(TObject* sender, TCanvas* aCanvas, const RECT& aRect, TOwnerDrawState state) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!manager_ || !item || !item->Parent()) return;
  // The same key as MeasureItem, so painting keeps the state that measuring set up.
  TMenuItem* first = item->Parent()->Items(0);
  if (first != popup_->FirstItem) {
    ResetPopupState(*popup_);
    popup_->FirstItem = first;
  }
  // The popup window is looked up from the DC only on the NT family; elsewhere there is no window.
  HWND wnd = IsNTFamily() ? WindowFromDC(aCanvas->Handle()) : nullptr;
  PreparePicture(*popup_, this, manager_, first, PopupWindowSize(this, wnd, first), wnd, manager_->MenuSupport());
  if (!popup_->Picture) return;
  // With a window, each item paints its share of the window frame. Without one, the application is
  // asked to look the window up.
  if (wnd)
    PaintItemFrame(item, wnd, aRect, popup_->Picture.get(), BorderWidth, ExtraLineWidth(false));
  else
    AskForPopupWindow(item);
  const TsMenuItemType kind = MenuItemType(item);
  if (kind == smDivider) {
    PaintDivider(aCanvas, aRect, popup_->Picture.get());
    return;
  }
  // Caption items paint nothing beyond the frame.
  if (kind == smCaption) return;
  DrawNormalItem(item, aCanvas->Handle(), aRect, state, wnd);
}

// An item drawn into a picture of its own over the popup's picture, then put on the popup.
void TsSkinableMenus::DrawNormalItem(TMenuItem* item, HDC dc, const RECT& rect, TOwnerDrawState state, HWND wnd) {
  TBitmap* pic = popup_->Picture.get();
  const POINT at = ClientOffset(wnd, BorderWidth);
  const int extra = ExtraLineWidth(false);
  // The width excludes the extra line strip on the item's left.
  const int w = rect.right - rect.left - extra, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  PaintColumnEdges(item, dc, rect, pic, at);
  const bool enabled = item->Enabled();
  const bool selected = state.Contains(odSelected);
  auto bmp = NewBitmap24(w, h);
  // The item's place in the picture: its rect shifted right past the extra line and by the client
  // offset.
  const TsCacheSource source{pic, rect.left + extra + at.x, rect.top + at.y, true};
  // The background comes from the picture, so the item section is painted over the popup's own
  // look.
  BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, pic->Canvas()->Handle(), source.X, source.Y, SRCCOPY);
  const int menuItem = manager_->GetSkinIndex(skinfile::MenuItem);
  if (manager_->IsValidSkinIndex(menuItem))
    PaintSection(menuItem, skinfile::MenuItem, source, true, enabled && selected ? 1 : 0, {0, 0, w, h}, {0, 0},
                 bmp.get(), manager_);
  if (item->Checked()) PaintCheckMark(manager_, bmp.get(), item, Margin, enabled && selected);
  PaintItemGlyph(bmp.get(), item);
  PaintItemText(bmp->Canvas(), item, state, menuItem, {w, h});
  // The event runs after the default painting, so it can paint over glyph and text.
  if (OnDrawItem) OnDrawItem(item, bmp->Canvas(), RECT{0, 0, w, h}, state, smNormal);
  // A disabled item fades into the popup's picture under it, the picture's key pixels left out.
  if (!enabled)
    BlendBitmapRect(bmp.get(), 0, 0, pic, {source.X, source.Y, source.X + w - 1, source.Y + h - 1}, 0.4,
                    TransparentColor);
  BitBlt(dc, rect.left + extra, rect.top, w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
  // Without a window no frame is painted, so the extra line slice is copied into the item's left
  // part here.
  if (!wnd && extra > 0)
    BitBlt(dc, rect.left, rect.top, extra, h, pic->Canvas()->Handle(), rect.left + at.x, rect.top + at.y, SRCCOPY);
}

// The caption (a leading backspace puts it on the right) and the shortcut, right-aligned.
void TsSkinableMenus::PaintItemText(TCanvas* canvas, TMenuItem* item, TOwnerDrawState state, int menuItem, SIZE size) {
  const int w = size.cx, h = size.cy;
  const bool enabled = item->Enabled();
  const bool hot = enabled && (state.Contains(odSelected) || state.Contains(odHotLight));
  UseMenuFont(canvas, state.Contains(odDefault), item);
  std::string caption = item->Caption();
  UINT align = Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
  // The backspace itself is stripped before the text is drawn.
  if (!caption.empty() && caption.front() == '\x08') {
    caption.erase(0, 1);
    align = DT_RIGHT;
  }
  // The text starts at TextOffset, past the icon column.
  TRect text{popup_->TextOffset, 0, w, h};
  WriteSectionText(canvas, caption, enabled, text, align | DT_HIDEPREFIX | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER,
                   menuItem, hot, manager_);
  if (const std::string shortcut = ShortCutToText(item->ShortCut()); !shortcut.empty()) {
    // The shortcut ends 8 pixels short of the item's right edge.
    TRect sr{popup_->TextOffset, 0, w - 8, h};
    WriteSectionText(canvas, shortcut, enabled, sr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, menuItem, hot, manager_);
  }
}

void TsSkinableMenus::PaintDivider(TCanvas* canvas, const RECT& rect, TBitmap* picture) {
  if (!manager_) return;
  // The vertical divider's mask is preferred, then the track bar's slider channel.
  int mask = manager_->GetMaskIndex(manager_->GetSkinIndex(skinfile::DividerV), skinfile::DividerV, skinfile::BordersMask);
  if (!manager_->IsValidMaskIndex(mask))
    mask = manager_->GetMaskIndex(manager_->GetSkinIndex(skinfile::TrackBar), skinfile::TrackBar, skinfile::SliderChannel);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  if (!manager_->IsValidMaskIndex(mask) || !picture) {
    RECT r = rect;
    // Without a mask or a picture, a 2-pixel 3D line is centred: h 9 moves the top down by 3.
    r.top += h / 2 - 1;
    r.bottom = r.top + 2;
    int width = 1;
    DrawFrame3D(canvas->Handle(), r, clGray, clWhite, width);
    return;
  }
  auto bmp = NewBitmap24(w, h);
  // The background is taken 3 pixels right of and below the item's rect in the picture.
  BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, picture->Canvas()->Handle(), rect.left + 3, rect.top + 3, SRCCOPY);
  const TsCacheSource source{picture, rect.left + 3, rect.top + 3, true};
  const int from = ExtraLineWidth(false) + Margin + Spacing;
  // The mask runs from past the extra line, Margin and Spacing to Margin short of the right edge,
  // and is skipped when nothing remains.
  if (w - Margin > from) DrawSkinMask(bmp.get(), {from, 0, w - Margin, h}, true, source, manager_->Masks[mask], 0, true);
  BitBlt(canvas->Handle(), rect.left, rect.top, w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TsSkinableMenus::MeasureTopLineItem(TObject* sender, TCanvas* aCanvas, int& width, int& height) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  // The height follows the system menu bar height minus one; the width only grows, never shrinks.
  height = GetSystemMetrics(SM_CYMENU) - 1;
  UseMenuFont(aCanvas, false);
  width = std::max(width, aCanvas->TextWidth(item->Caption() + ShortCutToText(item->ShortCut())));
}

void TsSkinableMenus::DrawTopLineItem(TObject* sender, TCanvas* aCanvas, const RECT& aRect, TOwnerDrawState state) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!manager_ || !item) return;
  const int w = aRect.right - aRect.left, h = aRect.bottom - aRect.top;
  if (w <= 0 || h <= 0) return;
  // The item paints over its form's menu-line picture; an MDI child's items stand in the parent's.
  TMenu* menu = item->GetParentMenu();
  auto* bar = dynamic_cast<TMainMenu*>(menu);
  TsSkinProvider* provider = bar && bar->Form() ? GetFormProvider(bar->Form()) : GetFormProvider(menu);
  // The parent's provider is used only when one exists; otherwise the child's own provider is
  // kept.
  if (provider && provider->IsMDIChild() && TsSkinProvider::MDIParent()) provider = TsSkinProvider::MDIParent();
  if (!provider) return;
  TBitmap* picture = provider->MenuLineBmp();
  // The menu-line picture starts at MenuLineTop, so the item's top is turned into a row of that
  // picture.
  const int pictureY = aRect.top - provider->MenuLineTop();
  auto line = NewBitmap24(w, h);
  const int lineSection = manager_->GetSkinIndex(skinfile::MenuLine);
  // The picture is copied only when the whole rect fits inside it; otherwise the section is
  // painted, or clMenu is filled.
  if (picture && aRect.left >= 0 && pictureY >= 0 && aRect.right <= picture->Width() && pictureY + h <= picture->Height())
    BitBlt(line->Canvas()->Handle(), 0, 0, w, h, picture->Canvas()->Handle(), aRect.left, pictureY, SRCCOPY);
  else if (manager_->IsValidSkinIndex(lineSection))  // before the form's first frame paint
    PaintSection(lineSection, skinfile::MenuLine, EmptyCacheSource, true, 0, {0, 0, w, h}, {0, 0}, line.get(), manager_);
  else FillDCRect(line->Canvas()->Handle(), {0, 0, w, h}, ColorToRGB(clMenu));
  auto bmp = NewBitmap24(w, h);
  BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, line->Canvas()->Handle(), 0, 0, SRCCOPY);
  const bool enabled = item->Enabled();
  const bool hot = enabled && (state.Contains(odSelected) || state.Contains(odHotLight));
  const int menuItem = manager_->GetSkinIndex(skinfile::MenuItem);
  if (manager_->IsValidSkinIndex(menuItem))
    PaintSection(menuItem, skinfile::MenuItem, TsCacheSource{line.get(), 0, 0, true}, true, hot ? 1 : 0, {0, 0, w, h},
                 {0, 0}, bmp.get(), manager_);
  UseMenuFont(bmp->Canvas(), state.Contains(odDefault), item);
  const UINT align = Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
  TRect text{Margin, Margin, w - Margin, h - Margin};
  // The shortcut follows the caption, as the item was measured.
  WriteSectionText(bmp->Canvas(), item->Caption() + ShortCutToText(item->ShortCut()), enabled, text,
                   align | DT_CENTER | DT_VCENTER | DT_EXPANDTABS | DT_SINGLELINE,
                   manager_->IsValidSkinIndex(lineSection) ? lineSection : menuItem, hot, manager_);
  if (OnDrawItem) OnDrawItem(item, bmp->Canvas(), RECT{0, 0, w, h}, state, smTopLine);
  // A disabled item is mixed with the plain menu-line background under it.
  if (!enabled) BlendBitmapFast(bmp.get(), line.get(), 102, {0, 0}, {0, 0, w - 1, h - 1});
  BitBlt(aCanvas->Handle(), aRect.left, aRect.top, w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

namespace {

// The picture's frame on the popup window.
void PaintPopupFrame(HWND wnd, TBitmap* pic, int extraLine) {
  if (!pic) return;
  TWindowFrameDC frame(wnd);
  HDC dc = frame.Get();
  if (!dc) return;
  RECT r{};
  GetWindowRect(wnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC src = pic->Canvas()->Handle();
  // Four strips are drawn: the left edge with the extra line, the top, the right edge below the
  // top, and the bottom between the left strip and the right edge.
  BitBlt(dc, 0, 0, extraLine + 3, h, src, 0, 0, SRCCOPY);
  BitBlt(dc, 0, 0, w, 3, src, 0, 0, SRCCOPY);
  BitBlt(dc, w - 3, 3, 3, h - 3, src, w - 3, 3, SRCCOPY);
  BitBlt(dc, extraLine + 3, h - 3, w - extraLine - 6, 3, src, extraLine + 3, h - 3, SRCCOPY);
}

}  // namespace

void TsSkinableMenus::HookPopupWindow(HWND wnd, TBitmap* bmp) {
  // busy_ keeps a call that comes in while the frame or region is being applied from applying them
  // a second time.
  if (busy_ || !wnd || !IsWindow(wnd)) return;
  // The subclass is installed again only for a new window, or after the hook has gone.
  if (popup_->Window != wnd || !popup_->Hook.Installed()) {
    popup_->Window = wnd;
    popup_->Hook.Subclass(wnd, [this](TMessage& message) {
      switch (message.Msg) {
        case WM_DESTROY:
          // The state is reset when the window goes, so that the next popup builds its own
          // picture.
          ResetPopupState(*popup_);
          popup_->Window = nullptr;
          break;
        // Result 1 reports the background as erased, so the system doesn't fill it under the
        // items.
        case WM_ERASEBKGND: message.Result = 1; return;
        // The system's frame never shows. The picture's frame is painted here too, not only with
        // the items: a repaint of the frame alone (something that covered only the popup's edge
        // going away) brings no item paint with it.
        case WM_NCPAINT:
          if (popup_->Picture) PaintPopupFrame(popup_->Hook.Window(), popup_->Picture.get(), ExtraLineWidth(false));
          message.Result = 1;
          return;
      }
      popup_->Hook.CallPrevious(message);
    });
  }
  // Frame and region are applied only on the NT family, and only when a picture is given.
  if (!IsNTFamily() || !bmp) return;
  busy_ = true;
  if (popup_->Holes.empty()) {
    PaintPopupFrame(wnd, bmp, ExtraLineWidth(false));
  } else {
    RECT r{};
    GetWindowRect(wnd, &r);
    // The region starts as the whole window and has each hole subtracted from it.
    TRegionHandle region(CreateRectRgn(0, 0, r.right - r.left, r.bottom - r.top));
    for (const TRect& hole : popup_->Holes) {
      TRegionHandle cut(CreateRectRgn(hole.left, hole.top, hole.right, hole.bottom));
      CombineRgn(region.Get(), region.Get(), cut.Get(), RGN_DIFF);
    }
    SetWindowRgn(wnd, region.Release(), TRUE);  // the window owns the region now
  }
  busy_ = false;
}

std::unique_ptr<TacManagerMenus> NewManagerMenus(TsSkinManager* manager) {
  // Hands the manager a TsSkinableMenus behind the TacManagerMenus interface.
  return std::make_unique<TsSkinableMenus>(manager);
}

}  // namespace kw
