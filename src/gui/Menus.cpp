/*
 * Builds native Win32 menus from trees of TMenuItem objects and routes menu messages back to those
 * items. Each item gets a command number in a process-wide table. WM_COMMAND, WM_MEASUREITEM and
 * WM_DRAWITEM use that number to find the item again, and each native entry also stores the item's
 * pointer so that entries the system put in can be told apart. A TMenu owns a root item that
 * shares the menu's native handle; a change on any item climbs to that menu, which rebuilds the
 * native menu at once or, while changes wait, at EndUpdate. TMainMenu attaches to a form by
 * hooking its window procedure and can merge another main menu's top-level items by group index.
 * TPopupMenu tracks a popup and dispatches the chosen command after the popup closes, through its
 * owner window or a shared hidden window.
 */
#include "gui/Menus.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gui/Canvas.h"
#include "gui/ControlTypes.h"
#include "gui/Form.h"
#include "gui/GdiHandle.h"
#include "gui/ImgList.h"
#include "gui/UtilityWindow.h"

namespace kw {

namespace {

// Command numbers in use, with their items. WM_COMMAND carries 16 bits; 0 means "none".
std::unordered_map<UINT, TMenuItem*>& CommandTable() {
  // One table shared by every menu and item in the process; entries are added by AllocateCommand
  // and erased by the item's destructor.
  static std::unordered_map<UINT, TMenuItem*> table;
  return table;
}

// Hands out numbers round-robin from 1 to 0xFFFE, skipping numbers still taken, and returns 0 once
// every number is in use. For example, after 0xFFFE the next candidate wraps to 1.
UINT AllocateCommand(TMenuItem* item) {
  static UINT next = 0;
  auto& table = CommandTable();
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    // The remainder keeps the result in 1..0xFFFE: if next is 0xFFFE, 0xFFFE % 0xFFFE + 1 gives 1.
    // The value 0 is never produced.
    next = next % 0xFFFE + 1;
    // emplace fails on a number already held by a live item, so the loop moves on to the next
    // candidate.
    if (table.emplace(next, item).second) return next;
  }
  return 0;
}

struct KeyName {
  WORD key;
  const char* name;
};
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},   {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},  {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},      {VK_HOME, "Home"},  {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// Digits and letters name themselves, F-keys are numbered, and a few others come from kKeyNames.
// Any other key gives an empty string, which ShortCutToText treats as "no shortcut".
std::string KeyText(WORD key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F24) {
    std::string name(1, 'F');
    // The F-key codes are consecutive, so VK_F5 - VK_F1 + 1 gives 5, and the result is "F5".
    name += std::to_string(key - VK_F1 + 1);
    return name;
  }
  for (const KeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  return {};
}

// The font menus are drawn with: the system's menu font, bold for the default item.
TFontHandle MenuFont(bool bold) {
  // The menu font is read from the system each time, so it follows the current settings; the
  // caller owns the returned handle.
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  if (bold) metrics.lfMenuFont.lfWeight = FW_BOLD;
  return TFontHandle(CreateFontIndirectA(&metrics.lfMenuFont));
}

// The tab lets DT_EXPANDTABS and native menus put the shortcut in its own column, e.g.
// "Open\tCtrl+O".
std::string ItemText(const TMenuItem& item) {
  std::string text = item.Caption();
  if (const std::string keys = ShortCutToText(item.ShortCut()); !keys.empty()) text += "\t" + keys;
  return text;
}

// The item a native menu's entry stands for, or nullptr for an entry the system put in.
TMenuItem* ItemOfEntry(const MENUITEMINFOA& info) {
  // The command number alone is not enough, because a system entry can carry an ID that happens to
  // match one of ours; the stored pointer has to match as well.
  TMenuItem* item = TMenuItem::FromCommand(info.wID);
  return item && info.dwItemData == reinterpret_cast<ULONG_PTR>(item) ? item : nullptr;
}

bool IsItemEntry(HMENU menu, int pos) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_DATA;
  return GetMenuItemInfoA(menu, static_cast<UINT>(pos), TRUE, &info) && ItemOfEntry(info);
}

// Destroying a menu destroys the submenus of its entries: these belong to items (or, for a
// maximized MDI child's icon, to the child's window), so the entries are taken out first.
void DestroyNativeMenu(HMENU menu) {
  while (GetMenuItemCount(menu) > 0) RemoveMenu(menu, 0, MF_BYPOSITION);
  DestroyMenu(menu);
}

}  // namespace

// The key sits in the low byte and the modifiers in the other bits; modifiers are written in the
// order Shift, Ctrl, Alt. For example, scCtrl | 'S' gives "Ctrl+S". An unknown key gives an empty
// string even when modifiers are set.
std::string ShortCutToText(TShortCut shortcut) {
  const std::string key = KeyText(shortcut & 0xFF);
  if (key.empty()) return {};
  std::string text;
  if (shortcut & scShift) text += "Shift+";
  if (shortcut & scCtrl) text += "Ctrl+";
  if (shortcut & scAlt) text += "Alt+";
  return text + key;
}

// Translates each ODS_ bit of a DRAWITEMSTRUCT into the matching owner-draw state flag; bits
// without a counterpart here are dropped.
TOwnerDrawState OwnerDrawStateFromItemState(UINT s) {
  TOwnerDrawState state;
  if (s & ODS_SELECTED) state.Include(odSelected);
  if (s & ODS_GRAYED) state.Include(odGrayed);
  if (s & ODS_DISABLED) state.Include(odDisabled);
  if (s & ODS_CHECKED) state.Include(odChecked);
  if (s & ODS_FOCUS) state.Include(odFocused);
  if (s & ODS_DEFAULT) state.Include(odDefault);
  if (s & ODS_HOTLIGHT) state.Include(odHotLight);
  if (s & ODS_INACTIVE) state.Include(odInactive);
  if (s & ODS_NOACCEL) state.Include(odNoAccel);
  if (s & ODS_NOFOCUSRECT) state.Include(odNoFocusRect);
  return state;
}

// ---- TMenuItem ---------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) { command_ = AllocateCommand(this); }

// Order matters here. Clear frees the children first. Leaving the parent then rebuilds the
// parent's menu, so the entry pointing at this item's popup goes away before that popup is
// destroyed. The command number is released last.
TMenuItem::~TMenuItem() {
  Clear();
  if (parent_) parent_->Remove(this);
  if (handle_) DestroyNativeMenu(handle_);
  CommandTable().erase(command_);
}

TMenuItem* TMenuItem::FromCommand(UINT command) {
  const auto& table = CommandTable();
  const auto it = table.find(command);
  return it == table.end() ? nullptr : it->second;
}

void TMenuItem::SetCaption(const std::string& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  MenuChanged(false);
}

void TMenuItem::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  // Checking a radio item unchecks the other radio items of its group. Those siblings' flags are
  // set directly, and this single MenuChanged call rebuilds them all.
  if (checked && radio_item_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // Only visibility and structure changes pass true: an item outside any menu rebuilds its own
  // popup just for those changes.
  MenuChanged(true);
}

void TMenuItem::SetDefault(bool value) {
  if (default_ == value) return;
  // Clears the flag on every sibling, this item included, so at most one item per submenu is the
  // default.
  if (value && parent_)
    for (TMenuItem* sibling : parent_->items_) sibling->default_ = false;
  default_ = value;
  MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool radio) {
  if (radio_item_ == radio) return;
  radio_item_ = radio;
  if (radio && checked_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetGroupIndex(std::uint8_t index) {
  if (group_index_ == index) return;
  group_index_ = index;
  // A new group index can clash with a checked radio item that is already in the target group;
  // this item's check wins.
  if (radio_item_ && checked_) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetBreak(TMenuBreak value) {
  if (break_ == value) return;
  break_ = value;
  MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut shortcut) {
  if (shortcut_ == shortcut) return;
  shortcut_ = shortcut;
  MenuChanged(false);
}

void TMenuItem::SetImageIndex(int index) {
  if (image_index_ == index) return;
  image_index_ = index;
  MenuChanged(false);
}

// The bitmap is created on first use. Its OnChange handler rebuilds the menu, so edits to the
// image show up without a separate call.
TBitmap* TMenuItem::Bitmap() {
  if (!bitmap_) {
    bitmap_ = std::make_unique<TBitmap>();
    bitmap_->OnChange = TNotifyEvent([this](TObject*) { MenuChanged(false); });
  }
  return bitmap_.get();
}

void TMenuItem::TurnSiblingsOff() {
  if (!parent_) return;
  for (TMenuItem* sibling : parent_->items_)
    if (sibling != this && sibling->radio_item_ && sibling->group_index_ == group_index_) sibling->checked_ = false;
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

int TMenuItem::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // Null, self and already-parented items are rejected with an exception, so an item has at most
  // one parent.
  if (!item || item == this) throw std::invalid_argument("Menu item cannot be inserted here");
  if (item->parent_) throw std::logic_error("Menu item \"" + item->caption_ + "\" is already inserted");
  // An out-of-range index is clamped rather than rejected: Insert(99, item) on a three-item list
  // appends the item at 3.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* item) {
  const int index = IndexOf(item);
  if (index < 0) return;
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  MenuChanged(true);
}

void TMenuItem::Delete(int index) {
  // at() throws std::out_of_range for a bad index. The item is detached before being freed, so its
  // destructor finds no parent.
  TMenuItem* item = items_.at(index);
  Remove(item);
  Free(item);
}

void TMenuItem::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

// Only the root item of a TMenu has menu_ set, so the walk up the tree yields null for a tree that
// no TMenu owns.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  return root->menu_;
}

bool TMenuItem::IsTopLevel() const {
  // True only for entries of a main menu's bar; these are laid out and drawn differently from
  // popup entries.
  return parent_ && parent_->menu_ && dynamic_cast<TMainMenu*>(parent_->menu_) != nullptr;
}

// Items inside a TMenu leave rebuilding to the menu, which may defer it; the rebuild flag matters
// only for a loose tree with its own popup.
void TMenuItem::MenuChanged(bool rebuild) {
  if (TMenu* menu = GetParentMenu()) {
    menu->MenuChanged();
    return;
  }
  // An item outside any menu keeps its own popup current.
  if (handle_ && rebuild) RebuildHandle();
}

// The root item of a TMenu shares the menu's handle; any other item creates its own popup and
// fills it on first request.
HMENU TMenuItem::Handle() {
  if (!handle_) {
    handle_ = menu_ ? menu_->Handle() : CreatePopupMenu();
    if (!menu_) RebuildHandle();
  }
  return handle_;
}

void TMenuItem::RebuildHandle() {
  // The root item rebuilds the menu's handle, and it does nothing while that handle has not been
  // created yet.
  HMENU menu = menu_ ? menu_->handle_ : handle_;
  if (!menu) return;
  // Entries are removed, not destroyed: their submenus belong to the items. Entries the system
  // put in (a maximized MDI child's icon before the items, its buttons after them) stay; the
  // system keeps the buttons after whatever is put in behind them.
  int pos = 0;
  while (pos < GetMenuItemCount(menu) && !IsItemEntry(menu, pos)) ++pos;
  // Entries are removed from the end back to pos, so the positions of entries not yet visited stay
  // valid while earlier ones are removed.
  for (int i = GetMenuItemCount(menu); i-- > pos;)
    if (IsItemEntry(menu, i)) RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  const TMenu* parentMenu = GetParentMenu();
  const bool ownerDraw = parentMenu && parentMenu->OwnerDraw();
  const bool topLevel = menu_ && dynamic_cast<TMainMenu*>(menu_);
  // A main menu's root takes the merged list from NativeItems, so a merged menu's items appear in
  // this bar. Hidden items get no entry at all.
  for (TMenuItem* item : menu_ ? menu_->NativeItems() : items_)
    if (item->visible_) item->InsertInto(menu, pos++, ownerDraw, topLevel);
}

void TMenuItem::InsertInto(HMENU menu, int pos, bool ownerDraw, bool topLevel) {
  const std::string text = ItemText(*this);
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA;
  info.wID = command_;
  info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
  // Separators exist only in popups; a line on a menu bar is inserted as a normal text or
  // owner-drawn entry.
  if (IsLine() && !topLevel) {
    info.fType = MFT_SEPARATOR;
  } else if (ownerDraw) {
    info.fType = MFT_OWNERDRAW;
  } else {
    info.fType = MFT_STRING;
    info.fMask |= MIIM_STRING;
    // text lives until the end of the function, so the pointer stays valid through
    // InsertMenuItemA.
    info.dwTypeData = const_cast<char*>(text.c_str());
  }
  if (radio_item_) info.fType |= MFT_RADIOCHECK;
  if (break_ == mbBreak) info.fType |= MFT_MENUBREAK;
  if (break_ == mbBarBreak) info.fType |= MFT_MENUBARBREAK;
  if (checked_) info.fState |= MFS_CHECKED;
  if (!enabled_) info.fState |= MFS_DISABLED;
  if (default_) info.fState |= MFS_DEFAULT;
  // A parent item's popup is created on demand and refilled recursively, so a rebuild of the bar
  // refreshes every level below it.
  if (!items_.empty()) {
    if (!handle_) handle_ = CreatePopupMenu();
    RebuildHandle();
    info.fMask |= MIIM_SUBMENU;
    info.hSubMenu = handle_;
  }
  InsertMenuItemA(menu, static_cast<UINT>(pos), TRUE, &info);
}

void TMenuItem::Click() {
  // The check toggles before OnClick fires, so the handler sees the new state.
  if (auto_check_) SetChecked(!checked_);
  Fire(OnClick, this);
}

void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height) {
  if (OnMeasureItem) {
    OnMeasureItem(this, canvas, width, height);
    return;
  }
  // Handlers, when set, decide the whole size; otherwise a popup separator is a fixed 8 pixels
  // high.
  if (IsLine() && !IsTopLevel()) {
    height = 8;
    return;
  }
  TFontHandle font = MenuFont(default_);
  TSelectedObject selected(canvas->Handle(), font.Get());
  RECT r{};
  std::string text = ItemText(*this);
  DrawTextA(canvas->Handle(), text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  const int glyph = GetSystemMetrics(SM_CXMENUCHECK);
  if (IsTopLevel()) {
    width = r.right + 12;
    height = std::max<int>(r.bottom + 4, GetSystemMetrics(SM_CYMENU) - 1);
  } else {
    // The room for a check column on each side is added to the text extent. For example, text 60
    // wide with a 15-pixel check glyph gives 60 + 30 + 16 = 106.
    width = r.right + 2 * glyph + 16;
    height = std::max<int>(r.bottom + 6, GetSystemMetrics(SM_CYMENU));
  }
}

// OnAdvancedDrawItem takes precedence over OnDrawItem, which only learns whether the item is
// selected; without either handler, DrawStandard paints the item.
void TMenuItem::AdvancedDrawItem(TCanvas* canvas, const RECT& rect, TOwnerDrawState state, bool topLevel) {
  if (OnAdvancedDrawItem) {
    OnAdvancedDrawItem(this, canvas, rect, state);
  } else if (OnDrawItem) {
    OnDrawItem(this, canvas, rect, state.Contains(odSelected));
  } else {
    DrawStandard(canvas, rect, state, topLevel);
  }
}

// The look of an owner-drawn item without handlers: the system's menu colours, the check mark
// or radio bullet in a left column, the caption and the shortcut at the right.
void TMenuItem::DrawStandard(TCanvas* canvas, const RECT& rect, TOwnerDrawState state, bool topLevel) {
  HDC dc = canvas->Handle();
  const bool selected = state.Contains(odSelected) || state.Contains(odHotLight);
  RECT r = rect;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (IsLine() && !topLevel) {
    RECT line = r;
    line.top = (r.top + r.bottom) / 2 - 1;
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  const bool grayed = state.Contains(odGrayed) || state.Contains(odDisabled) || !enabled_;
  const int textColor = grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
  TFontHandle font = MenuFont(default_);
  TSelectedObject selectedFont(dc, font.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(textColor));
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  if (state.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
  if (topLevel) {
    DrawTextA(dc, caption_.c_str(), -1, &r, flags | DT_CENTER);
    return;
  }
  const int glyph = GetSystemMetrics(SM_CXMENUCHECK);
  // The left column shows only one picture, checked first: a check mark or bullet wins over the
  // item's bitmap, and the bitmap wins over the menu's image list.
  if (checked_) {
    RECT box{r.left + 2, r.top + (r.bottom - r.top - glyph) / 2, 0, 0};
    box.right = box.left + glyph;
    box.bottom = box.top + glyph;
    DrawFrameControl(dc, &box, DFC_MENU, radio_item_ ? DFCS_MENUBULLET : DFCS_MENUCHECK);
  } else if (bitmap_ && !bitmap_->Empty()) {
    bitmap_->SetTransparent(true);
    canvas->Draw(r.left + 2, r.top + (r.bottom - r.top - bitmap_->Height()) / 2, bitmap_.get());
  } else if (TMenu* menu = GetParentMenu(); menu && menu->Images() && image_index_ >= 0) {
    menu->Images()->Draw(canvas, r.left + 2, r.top + (r.bottom - r.top - menu->Images()->Height()) / 2,
                         image_index_, !grayed);
  }
  RECT text = r;
  // The caption starts past the check column and the shortcut ends one glyph short of the right
  // edge, both inside the same rectangle.
  text.left += glyph + 8;
  text.right -= glyph;
  DrawTextA(dc, caption_.c_str(), -1, &text, flags);
  if (const std::string keys = ShortCutToText(shortcut_); !keys.empty())
    DrawTextA(dc, keys.c_str(), -1, &text, flags | DT_RIGHT);
}

// ---- TMenu -------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner) {
  // The root item is created without an owner and bound to this menu; it is the parent of every
  // top-level entry.
  items_ = CreateOwned<TMenuItem>(nullptr).release();
  items_->menu_ = this;
}

TMenu::~TMenu() {
  // The children are cleared while the native menu still exists, so their entries leave it before
  // their submenus are destroyed.
  items_->Clear();
  items_->handle_ = nullptr;  // the menu's own handle, destroyed below
  Free(items_);
  if (handle_) DestroyNativeMenu(handle_);
}

void TMenu::SetOwnerDraw(bool ownerDraw) {
  if (owner_draw_ == ownerDraw) return;
  owner_draw_ = ownerDraw;
  MenuChanged();
}

void TMenu::SetImages(TCustomImageList* images) {
  if (images_ == images) return;
  // The free notification lets Notification clear images_ when the image list is freed first, so
  // the menu is not left pointing at it.
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
  MenuChanged();
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

HMENU TMenu::Handle() {
  if (!handle_) {
    // CreateNativeMenu is chosen by the subclass: a bar for a main menu, a popup for a popup menu.
    // The root item shares the handle before the first fill.
    handle_ = CreateNativeMenu();
    items_->handle_ = handle_;
    RebuildNow();
  }
  return handle_;
}

void TMenu::EndUpdate() {
  // Only the EndUpdate that brings the count to zero rebuilds, and only if a change was deferred;
  // a surplus EndUpdate at zero is ignored.
  if (update_count_ > 0 && --update_count_ == 0 && stale_) MenuChanged();
}

void TMenu::MenuChanged() {
  // While ChangesWait() holds, the change is only recorded in stale_ and applied later by
  // EndUpdate.
  if (ChangesWait()) {
    stale_ = true;
    return;
  }
  RebuildNow();
}

std::vector<TMenuItem*> TMenu::NativeItems() const { return items_->items_; }

void TMenu::RebuildNow() {
  stale_ = false;
  // Without a native handle there is nothing to rebuild: Handle() fills the menu fresh when it is
  // first asked for.
  if (handle_) items_->RebuildHandle();
}

namespace {

// The letter typed in an open menu whose items are owner-drawn: the system sees no text in them
// and asks the owner. As the system does for its own items, the one enabled item that underlines
// the letter is chosen; several are stepped through from the lit one; none leaves the menu be.
LRESULT MenuCharResult(HMENU menu, unsigned key) {
  std::vector<int> matches;
  int lit = -1;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_DATA | MIIM_STATE;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (info.fState & MFS_HILITE) lit = i;
    TMenuItem* item = ItemOfEntry(info);
    if (!item) continue;  // not one of ours
    if (item->Enabled() && IsAccel(key, item->Caption())) matches.push_back(i);
  }
  // The low word of the result is the entry position and the high word the action. With matches at
  // 1 and 4: if entry 1 is lit, entry 4 is selected; if entry 4 is lit, the search wraps to entry
  // 1.
  if (matches.empty()) return MAKELRESULT(0, MNC_IGNORE);
  if (matches.size() == 1) return MAKELRESULT(matches.front(), MNC_EXECUTE);
  const auto next = std::find_if(matches.begin(), matches.end(), [lit](int i) { return i > lit; });
  return MAKELRESULT(next == matches.end() ? matches.front() : *next, MNC_SELECT);
}

}  // namespace

// Static and shared by every menu: items are found through the command table alone, so any window
// procedure can pass messages here. A true result means the message was handled.
bool TMenu::DispatchMenuMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_MENUCHAR: {
      HMENU menu = reinterpret_cast<HMENU>(message.LParam);
      if (!menu) return false;
      message.Result = MenuCharResult(menu, LOWORD(message.WParam));
      return true;
    }
    case WM_COMMAND: {
      // Accelerators set the high word to 1 and controls send their window in lParam; only a menu
      // choice has both at zero.
      if (HIWORD(message.WParam) != 0 || message.LParam != 0) return false;  // not from a menu
      TMenuItem* item = TMenuItem::FromCommand(LOWORD(message.WParam));
      if (!item) return false;
      item->Click();
      message.Result = 0;
      return true;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
      if (!mis || mis->CtlType != ODT_MENU) return false;
      TMenuItem* item = TMenuItem::FromCommand(mis->itemID);
      if (!item) return false;
      // The system supplies no DC for measuring, so a screen DC is used. The sizes the system
      // proposed serve as starting values, and negative results are clamped to zero.
      TWindowDC screen(nullptr);
      TCanvas canvas;
      canvas.SetHandle(screen.Get());
      int width = static_cast<int>(mis->itemWidth), height = static_cast<int>(mis->itemHeight);
      item->MeasureItem(&canvas, width, height);
      canvas.SetHandle(nullptr);
      mis->itemWidth = static_cast<UINT>(std::max(width, 0));
      mis->itemHeight = static_cast<UINT>(std::max(height, 0));
      message.Result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
      if (!dis || dis->CtlType != ODT_MENU) return false;
      TMenuItem* item = TMenuItem::FromCommand(dis->itemID);
      if (!item) return false;
      // The DC's state is saved and restored around the drawing, so fonts and colours picked by
      // handlers do not leak out. The canvas is detached from the DC before it goes out of scope.
      TSavedDC saved(dis->hDC);
      TCanvas canvas;
      canvas.SetHandle(dis->hDC);
      item->AdvancedDrawItem(&canvas, dis->rcItem, OwnerDrawStateFromItemState(dis->itemState), item->IsTopLevel());
      canvas.SetHandle(nullptr);
      message.Result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

// ---- TMainMenu ---------------------------------------------------------------------------------

namespace {

// Maps each form to the one main menu attached to it; SetForm keeps the map to one menu per form.
std::unordered_map<const TCustomForm*, TMainMenu*>& FormMenus() {
  static std::unordered_map<const TCustomForm*, TMainMenu*> menus;
  return menus;
}

}  // namespace

TMainMenu* MainMenuOf(const TCustomForm* form) {
  const auto it = FormMenus().find(form);
  return it == FormMenus().end() ? nullptr : it->second;
}

HMENU TMainMenu::CreateNativeMenu() { return CreateMenu(); }

TMainMenu::~TMainMenu() {
  UnmergeAll();
  SetForm(nullptr);
}

void TMainMenu::SetForm(TCustomForm* form) {
  if (form_ == form) return;
  Unhook();
  form_ = form;
  if (!form_) return;
  // A form shows one main menu, so a menu already attached to the form is detached first.
  if (TMainMenu* shown = MainMenuOf(form_)) shown->SetForm(nullptr);
  FormMenus()[form_] = this;
  form_->FreeNotification(this);
  hook_.Hook(form_, TWndMethod(this, &TMainMenu::FormWndProc));
  // An MDI child has no bar of its own: its menu shows in the frame's.
  if (form_->HandleAllocated() && form_->FormStyle() != fsMDIChild) SetMenu(form_->Handle(), Handle());
  form_->Perform(CM_MENUCHANGED);
  // Attaching a menu to an MDI frame makes its active child merge again. Attaching one to the
  // active child makes that child merge into the frame.
  if (form_->FormStyle() == fsMDIForm) {
    if (TCustomForm* child = form_->ActiveMDIChild()) child->MergeMenu(true);
  } else if (form_->FormStyle() == fsMDIChild) {
    if (form_->MDIFrame() && form_->MDIFrame()->ActiveMDIChild() == form_) form_->MergeMenu(true);
  }
}

void TMainMenu::Unhook() {
  if (!form_) return;
  UnmergeAll();
  hook_.Remove();
  TCustomForm* form = std::exchange(form_, nullptr);
  // The bar is cleared only while it still shows this menu, and CM_MENUCHANGED is skipped for a
  // form that is being destroyed.
  if (form->HandleAllocated() && GetMenu(form->Handle()) == handle_) SetMenu(form->Handle(), nullptr);
  form->RemoveFreeNotification(this);
  FormMenus().erase(form);
  if (!form->IsDestroying()) form->Perform(CM_MENUCHANGED);
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  // The form is gone, so only the bookkeeping is cleared, without touching its window or hook.
  if (operation == opRemove && component == form_) {
    UnmergeAll();
    FormMenus().erase(form_);
    form_ = nullptr;
  }
}

void TMainMenu::FormWndProc(TMessage& message) {
  // Menu messages are handled before the form's own procedure; every other message goes on to the
  // previous procedure.
  if (DispatchMenuMessage(message)) return;
  hook_.CallPrevious(message);
  // A form whose window is made again gets its menu bar again.
  if (message.Msg == WM_CREATE && form_ && form_->HandleAllocated() && form_->FormStyle() != fsMDIChild)
    SetMenu(form_->Handle(), Handle());
}

void TMainMenu::Merge(TMainMenu* menu) {
  // A bar shows at most one merged menu, and a menu is merged into at most one bar; both links are
  // moved so they stay paired.
  if (!menu || menu == this || merged_ == menu) return;
  if (merged_) Unmerge(merged_);
  if (menu->merged_into_) menu->merged_into_->Unmerge(menu);
  merged_ = menu;
  menu->merged_into_ = this;
  MenuChanged();
}

void TMainMenu::Unmerge(TMainMenu* menu) {
  if (!menu || merged_ != menu) return;
  merged_ = nullptr;
  menu->merged_into_ = nullptr;
  MenuChanged();
}

// This bar shows no other menu, and this menu is shown in no other bar.
void TMainMenu::UnmergeAll() {
  Unmerge(merged_);
  if (merged_into_) merged_into_->Unmerge(this);
}

// True for top-level entries of this menu and of the menu merged into it, and false for deeper
// items.
bool TMainMenu::ShowsItem(const TMenuItem* item) const {
  const TMenu* menu = item ? item->GetParentMenu() : nullptr;
  return menu && item->Parent() == menu->Items() && (menu == this || (merged_ && menu == merged_));
}

// Merged items replace own items of the same group index and go in before the first higher group.
// For example, own groups [0, 1, 5] merged with [1, 3] give [0, merged 1, merged 3, 5].
std::vector<TMenuItem*> TMainMenu::NativeItems() const {
  std::vector<TMenuItem*> items = TMenu::NativeItems();
  if (!merged_) return items;
  const std::vector<TMenuItem*> others = merged_->TMenu::NativeItems();
  std::erase_if(items, [&](const TMenuItem* own) {
    return std::any_of(others.begin(), others.end(),
                       [&](const TMenuItem* other) { return other->GroupIndex() == own->GroupIndex(); });
  });
  for (TMenuItem* other : others) {
    const auto higher = std::find_if(items.begin(), items.end(),
                                     [&](const TMenuItem* item) { return item->GroupIndex() > other->GroupIndex(); });
    items.insert(higher, other);
  }
  return items;
}

void TMainMenu::MenuChanged() {
  TMenu::MenuChanged();
  // The bar this menu shows in follows it (even while this menu goes: its items must leave
  // that bar before their submenus are destroyed).
  if (merged_into_) merged_into_->MenuChanged();
  if (!form_ || ChangesWait()) return;  // told once, at EndUpdate
  // Redraws the bar only if the form's bar is this menu's own handle.
  if (form_->HandleAllocated() && handle_ && GetMenu(form_->Handle()) == handle_) DrawMenuBar(form_->Handle());
  form_->Perform(CM_MENUCHANGED);
}

// ---- TPopupMenu --------------------------------------------------------------------------------

HMENU TPopupMenu::CreateNativeMenu() { return CreatePopupMenu(); }

void TPopupMenu::Popup(int x, int y) {
  // OnPopup fires before the handle is built, so a handler's changes appear in the popup shown.
  Fire(OnPopup, this);
  HMENU menu = Handle();
  UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
  if (alignment_ == paRight) flags |= TPM_RIGHTALIGN;
  if (alignment_ == paCenter) flags |= TPM_CENTERALIGN;
  HWND owner = owner_window_ ? owner_window_ : PopupListWindow();
  // TPM_RETURNCMD returns the choice instead of posting WM_COMMAND; 0 means the popup was
  // dismissed.
  const UINT command = static_cast<UINT>(TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));
  // The choice is acted on after the menu has gone, so a handler may pop up another one.
  if (command == 0) return;
  TMessage click{WM_COMMAND, MAKEWPARAM(command, 0), 0, 0};
  DispatchMenuMessage(click);
}

// ---- the popup-list window ---------------------------------------------------------------------

HWND PopupListWindow() {
  // Created once, on first use, and shared by every popup that has no owner window: it routes menu
  // messages to the items and passes others to DefWindowProcA.
  static HWND wnd = nullptr;
  if (!wnd) {
    wnd = AllocateHWnd(TWndMethod([](TMessage& message) {
      if (!TMenu::DispatchMenuMessage(message))
        message.Result = DefWindowProcA(wnd, message.Msg, message.WParam, message.LParam);
    }));
  }
  return wnd;
}

}  // namespace kw
