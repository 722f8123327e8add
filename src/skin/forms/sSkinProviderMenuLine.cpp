#include "skin/forms/sSkinProvider.h"

#include <algorithm>

#include "skin/core/sSkinFormat.h"
#include "skin/core/sVclUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sSkinMenus.h"

// The menu line: the form's menu bar painted from the skin into the window's picture, its items
// drawn where the system lays them out, the hot item under the mouse.

namespace kw {

namespace {
bool HasVisibleItem(TMenu* menu) {
  if (!menu) return false;
  for (int i = 0; i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Visible()) return true;
  return false;
}

// The item at a position of the menu bar: by the command the bar holds for it, else by its id.
TMenuItem* BarItemAt(HMENU bar, int pos) {
  if (TMenuItem* item = TMenuItem::FromCommand(GetMenuItemID(bar, pos))) return item;
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID;
  return GetMenuItemInfoA(bar, pos, TRUE, &info) ? TMenuItem::FromCommand(info.wID) : nullptr;
}
}  // namespace

bool TsSkinProvider::HasMenuLine() const {
  if (!form_ || form_->BorderStyle() == bsDialog || IsMDIChild()) return false;
  TMainMenu* menu = MainMenuOf(form_);
  if (!menu) return false;
  if (HasVisibleItem(menu)) return true;
  TCustomForm* child = form_->FormStyle() == fsMDIForm ? form_->ActiveMDIChild() : nullptr;
  return child && HasVisibleItem(MainMenuOf(child));
}

int TsSkinProvider::MenuLineCount() {
  if (menu_lines_ < 0) menu_lines_ = WalkMenuLine(false);
  return menu_lines_;
}

// The items stand where the system's menu bar lays them out, so that what it tracks (the hot
// item, the click that opens a popup) is what the picture shows.
int TsSkinProvider::WalkMenuLine(bool draw) {
  TMainMenu* menu = form_ ? MainMenuOf(form_) : nullptr;
  if (!menu || !form_->HandleAllocated()) return 0;
  HMENU bar = GetMenu(form_->Handle());
  const int height = MenuHeight(), top = MenuLineTop();
  if (!bar || height <= 0) return 1;
  const POINT origin = FormLeftTop();
  int lines = 1;
  for (int pos = 0; pos < GetMenuItemCount(bar); ++pos) {
    RECT r{};
    if (!GetMenuItemRect(form_->Handle(), bar, pos, &r) || IsRectEmpty(&r)) continue;
    OffsetRect(&r, -origin.x, -origin.y);
    lines = std::max(lines, static_cast<int>(r.top - top) / height + 1);
    if (!draw) continue;
    TMenuItem* item = BarItemAt(bar, pos);
    if (!item || !item->Visible() || !item->OnAdvancedDrawItem) continue;
    item->OnAdvancedDrawItem(item, FrameCache()->Canvas(), TRect{r.left, r.top, r.right, r.top + height}, {});
  }
  return lines;
}

void TsSkinProvider::PaintMenuLine() {
  TsSkinManager* manager = Manager();
  if (!manager || !HasMenuLine() || MenuHeight() <= 0) return;
  TBitmap* cache = FrameCache();
  // The line covers all the system keeps for its menu bar (its items may stand a pixel lower).
  const int top = MenuLineTop(), height = std::max(MenuLineCount() * MenuHeight(), HeaderHeight() - top);
  const std::string section =
      !menu_line_skin_.empty() && manager->GetSkinIndex(menu_line_skin_) >= 0 ? menu_line_skin_ : skinfile::MenuLine;
  const int index = manager->GetSkinIndex(section);
  const TRect line{SysBorderWidth(), top, FormWidth() - SysBorderWidth(), top + height};
  if (index >= 0)
    PaintSection(index, section, MakeCacheSource(cache, 0, 0), true, 0, line, {line.left, line.top}, cache, manager);
  // What the items paint over.
  menu_line_bmp_->SetSize(FormWidth(), height);
  BitBlt(menu_line_bmp_->Canvas()->Handle(), 0, 0, FormWidth(), height, cache->Canvas()->Handle(), 0, top, SRCCOPY);
  // A maximized MDI child shows its icon where the line begins.
  if (shared_.mdiParent == this && ChildIsMaximized()) {
    TCustomForm* child = form_->ActiveMDIChild();
    HICON icon = child->Icon()->Handle();
    if (!icon && ProgramSmallIcon()) icon = ProgramSmallIcon()->Handle();
    if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);
    const int size = MenuHeight() - 2;
    DrawIconEx(cache->Canvas()->Handle(), SysBorderWidth() + 1, top + 1, icon, size, size, 0, nullptr, DI_NORMAL);
  }
  WalkMenuLine(true);
}

TMenuItem* TsSkinProvider::MenuItemAt(POINT screen, TRect& rect) const {
  TMainMenu* menu = form_ ? MainMenuOf(form_) : nullptr;
  if (!menu || !form_->HandleAllocated()) return nullptr;
  HMENU bar = GetMenu(form_->Handle());
  const int pos = bar ? MenuItemFromPoint(form_->Handle(), bar, screen) : -1;
  RECT r{};
  if (pos < 0 || !GetMenuItemRect(form_->Handle(), bar, pos, &r)) return nullptr;
  const POINT origin = FormLeftTop();
  OffsetRect(&r, -origin.x, -origin.y);
  rect = TRect{r.left, r.top, r.right, r.top + MenuHeight()};
  return BarItemAt(bar, pos);
}

void TsSkinProvider::RepaintMenuItem(TMenuItem* item, const TRect& rect, TOwnerDrawState state) {
  TMainMenu* menu = form_ ? MainMenuOf(form_) : nullptr;
  if (!item || !menu || !HasMenuLine() || !menu->ShowsItem(item) || !item->OnAdvancedDrawItem ||
      !form_->HandleAllocated() || FrameCache()->Width() != FormWidth())
    return;
  item->OnAdvancedDrawItem(item, FrameCache()->Canvas(), rect, state);
  TWindowFrameDC dc(form_->Handle());
  BitBlt(dc.Get(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FrameCache()->Canvas()->Handle(),
         rect.left, rect.top, SRCCOPY);
}

// The item under the mouse turns hot; the one before turns back.
void TsSkinProvider::SetHotMenuItem(POINT screen) {
  TRect rect{};
  TMenuItem* item = MenuItemAt(screen, rect);
  if (item == hot_menu_item_) return;
  if (hot_menu_item_) RepaintMenuItem(hot_menu_item_, hot_menu_rect_, {});
  hot_menu_item_ = item;
  hot_menu_rect_ = rect;
  if (!item) return;
  RepaintMenuItem(item, rect, {odHotLight});
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, form_->Handle(), 0};
  TrackMouseEvent(&track);
}

void TsSkinProvider::WMNCMouseMove(TMessage& message) {
  OldWndProc(message);
  if (message.WParam == HTMENU)
    SetHotMenuItem(PointOf(message.LParam));
  else if (hot_menu_item_)
    SetHotHT(hit_code_, true);
}

void TsSkinProvider::RefreshMenuOwnerDrawOnce() {
  if (menus_initialized_) return;
  menus_initialized_ = true;
  RefreshMenuOwnerDraw();
}

// A borderless form filled by one control: the control stands over the form's new picture.
void TsSkinProvider::RepaintUnderClientControl() {
  if (form_->BorderStyle() != bsNone || !form_->HandleAllocated()) return;
  for (int i = 0; i < form_->ControlCount(); ++i)
    if (form_->Controls(i)->Align() == alClient) {
      InvalidateRect(form_->Handle(), nullptr, FALSE);
      return;
    }
}

void TsSkinProvider::RefreshMenuOwnerDraw() {
  TMainMenu* menu = form_ ? MainMenuOf(form_) : nullptr;
  if (!menu || menu->Items()->Count() == 0) return;
  // The bar is built again, so the system measures its items anew.
  menu->BeginUpdate();
  TMenuItem* first = menu->Items()->Items(0);
  const std::string caption = first->Caption();
  first->SetCaption("");
  menu->SetOwnerDraw(skin_data_->Skinned());
  first->SetCaption(caption);
  menu->EndUpdate();
}

void TsSkinProvider::UpdateMenus(bool active) {
  TsSkinManager* manager = Manager();
  TsSkinableMenus* menus = manager ? manager->SkinableMenus() : nullptr;
  if (!menus || !form_ || ComponentState().Contains(TComponentStateItem::csDesigning)) return;
  menus->SetActive(active);
  const bool popups = manager->SkinnedPopups();
  std::vector<TComponent*> pending{form_};
  while (!pending.empty()) {
    TComponent* c = pending.back();
    pending.pop_back();
    if (auto* bar = dynamic_cast<TMainMenu*>(c)) {
      menus->HookMainMenu(bar, active);
    } else if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
      if (popups) menus->HookPopupMenu(popup, active);
    } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
      if (popups && !item->GetParentMenu()) menus->HookMenuItem(item, active);
    }
    for (int i = 0; i < c->ComponentCount(); ++i) pending.push_back(c->Components(i));
  }
}

void TsSkinProvider::WMMeasureItem(TMessage& message) {
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
  if (!IsMDIChild() && MainMenuOf(form_) && measure && measure->CtlType == ODT_MENU)
    if (TMenuItem* item = TMenuItem::FromCommand(measure->itemID)) Manager()->SkinableMenus()->HookItem(item, true);
  OldWndProc(message);
}

void TsSkinProvider::CMMenuChanged(TMessage& message) {
  if (Showing() && !BeingCreated()) menu_changed_ = true;
  OldWndProc(message);
  // The items an MDI child's menu brings into the bar are skinned as the bar's own are.
  TMainMenu* bar = form_ ? MainMenuOf(form_) : nullptr;
  TsSkinManager* manager = Manager();
  if (bar && bar->MergedMenu() && manager && manager->SkinableMenus()->Active())
    manager->SkinableMenus()->HookMainMenu(bar->MergedMenu(), skin_data_->Skinned());
}

}  // namespace kw
