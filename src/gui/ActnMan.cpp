/*
 * Draws a row of category menus and opens each one as a popup of its actions. AutoHotKeys gives
 * captions their accelerators. MenuRect lays the captions out left to right from x = 2, using
 * measured text width plus padding, and MenuAt, Paint and OpenMenu all use that layout. The bar
 * follows its action manager and colour map through free notifications, clearing a pointer when
 * that component is removed. A left click and Alt with a caption's accelerator both lead to
 * OpenMenu. OpenMenu refills the single shared popup, shows it, and runs the chosen action only
 * after the menu has closed.
 */
#include "gui/ActnMan.h"

#include <cctype>

#include "gui/ControlTypes.h"
#include "gui/Frame3D.h"
#include "gui/GdiHandle.h"
#include "gui/Menus.h"

namespace kw {

namespace {

constexpr int kItemPadding = 6;  // pixels left and right of a menu caption

// An "&&" pair is a literal ampersand and is skipped, and a final "&" is never examined. Example:
// "Save && Exit" gives false, "&Open" gives true.
bool HasAccelerator(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return true;
    ++i;
  }
  return false;
}

}  // namespace

std::vector<std::string> AutoHotKeys(const std::vector<std::string>& captions) {
  // The first pass gathers, in upper case, every key already marked in any caption. New
  // accelerators then avoid those keys wherever the marked caption sits in the list.
  std::string used;
  for (const std::string& caption : captions)
    for (size_t i = 0; i + 1 < caption.size(); ++i)
      if (caption[i] == '&' && caption[i + 1] != '&')
        used += static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  std::vector<std::string> result;
  for (const std::string& caption : captions) {
    if (HasAccelerator(caption)) {
      result.push_back(caption);
      continue;
    }
    std::string with = caption;
    for (size_t i = 0; i < caption.size(); ++i) {
      const auto c = static_cast<unsigned char>(caption[i]);
      // Example: with "File" and "Find" unmarked, "File" takes F and becomes "&File", and "Find"
      // skips F and becomes "F&ind". Upper-casing makes 'f' and 'F' one key. A caption with no
      // free letter or digit is returned unchanged.
      if (!std::isalnum(c) || used.find(static_cast<char>(std::toupper(c))) != std::string::npos) continue;
      used += static_cast<char>(std::toupper(c));
      // Inserting at index i of the copy is valid because `with` still equals `caption` until this
      // first insert, and the loop stops right after it.
      with.insert(i, 1, '&');
      break;
    }
    result.push_back(with);
  }
  return result;
}

TActionMainMenuBar::TActionMainMenuBar(TComponent* owner) : TCustomControl(owner) {
  ControlStyle() = {csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
  SetAlign(alTop);
  SetBounds(0, 0, 150, GetSystemMetrics(SM_CYMENU) + 4);
  SetParentColor(false);
  SetColor(clMenuBar);
  // The bar creates this popup once and owns it; every category opens in it.
  menu_ = Create<TPopupMenu>(this);
}

bool TActionMainMenuBar::OwnerDraw() const { return menu_->OwnerDraw(); }
void TActionMainMenuBar::SetOwnerDraw(bool value) { menu_->SetOwnerDraw(value); }

TActionMainMenuBar::~TActionMainMenuBar() {
  SetActionManager(nullptr);
  SetColorMap(nullptr);
}

void TActionMainMenuBar::SetActionManager(TActionManager* manager) {
  if (manager_ == manager) return;
  if (manager_) manager_->RemoveFreeNotification(this);
  manager_ = manager;
  if (manager_) manager_->FreeNotification(this);
  Invalidate();
}

void TActionMainMenuBar::SetColorMap(TStandardColorMap* map) {
  if (color_map_ == map) return;
  if (color_map_) color_map_->RemoveFreeNotification(this);
  color_map_ = map;
  if (color_map_) color_map_->FreeNotification(this);
  Invalidate();
}

void TActionMainMenuBar::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == manager_) manager_ = nullptr;
  if (component == color_map_) color_map_ = nullptr;
}

void TActionMainMenuBar::AddCategory(const std::string& category) {
  categories_.push_back(category);
  Invalidate();
}

std::string TActionMainMenuBar::MenuCaption(int index) const {
  // Accelerators depend on all the categories, so the whole list is recomputed on each call; at()
  // throws for a bad index.
  return AutoHotKeys(categories_).at(static_cast<size_t>(index));
}

std::vector<TCustomAction*> TActionMainMenuBar::MenuActions(int index) const {
  std::vector<TCustomAction*> actions;
  // Without a manager every menu is empty, so Paint draws it disabled and OpenMenu will not open
  // it.
  if (!manager_) return actions;
  const std::string& category = categories_.at(static_cast<size_t>(index));
  for (int i = 0; i < manager_->ActionCount(); ++i) {
    auto* action = dynamic_cast<TCustomAction*>(manager_->Actions(i));
    // Hidden actions, and actions that are not TCustomAction, are left out; the rest keep their
    // list order.
    if (action && action->Category() == category && action->Visible()) actions.push_back(action);
  }
  return actions;
}

std::vector<std::string> TActionMainMenuBar::ItemCaptions(int index) const {
  std::vector<std::string> captions;
  for (TCustomAction* action : MenuActions(index)) captions.push_back(action->Caption());
  // Item accelerators are chosen within one menu only, so the same letter can appear in different
  // menus.
  return AutoHotKeys(captions);
}

int TActionMainMenuBar::TextWidth(const std::string& text) {
  // DT_CALCRECT only measures, with the bar's font selected into the memory DC; nothing is drawn.
  TMemoryDC measure;  // measures as the screen does, without a screen DC's cost
  TSelectedObject font(measure.Get(), Font()->Handle());
  RECT r{};
  DrawTextA(measure.Get(), text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  return r.right - r.left;
}

RECT TActionMainMenuBar::MenuRect(int index) {
  // Example with 6-pixel padding: captions 30 and 40 pixels wide give menu 0 the span x 2..44 and
  // menu 1 the span 44..96. An index out of range gets an empty rect, which MenuAt never hits.
  int x = 2;
  const RECT client = ClientRect();
  for (int i = 0; i < MenuCount(); ++i) {
    const int width = TextWidth(MenuCaption(i)) + 2 * kItemPadding;
    if (i == index) return {x, client.top + 1, x + width, client.bottom - 1};
    x += width;
  }
  return {};
}

int TActionMainMenuBar::MenuAt(int x, int y) {
  const POINT p{x, y};
  for (int i = 0; i < MenuCount(); ++i) {
    const RECT r = MenuRect(i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

void TActionMainMenuBar::SetHotIndex(int index) {
  if (hot_index_ == index) return;
  hot_index_ = index;
  Invalidate();
}

void TActionMainMenuBar::Paint() {
  TCanvas* canvas = Canvas();
  HDC dc = canvas->Handle();
  const RECT client = ClientRect();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(client);
  canvas->Brush()->SetStyle(bsClear);
  dc = canvas->Handle();
  TSelectedObject font(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  const TColor fontColor = color_map_ ? color_map_->FontColor : Font()->Color();
  for (int i = 0; i < MenuCount(); ++i) {
    RECT r = MenuRect(i);
    // A menu is lit while it is open or while the mouse is over it.
    const bool lit = i == open_index_ || i == hot_index_;
    if (lit) {
      canvas->Brush()->SetStyle(bsSolid);
      canvas->Brush()->SetColor(color_map_ ? color_map_->SelectedColor : clHighlight);
      canvas->FillRect(r);
      RECT frame = r;
      Frame3D(dc, frame, color_map_ ? color_map_->BtnFrameColor : clBtnShadow,
              color_map_ ? color_map_->BtnFrameColor : clBtnShadow, 1);
      canvas->Brush()->SetStyle(bsClear);
    }
    // A menu with no visible actions is painted disabled, the same as when the whole bar is
    // disabled.
    const bool enabled = Enabled() && !MenuActions(i).empty();
    // Disabled text uses the map's disabled colour, or clGrayText without a map. Lit text without
    // a map uses clHighlightText. Everything else uses the map's font colour, or the font's own
    // colour.
    SetTextColor(dc, ColorToRGB(!enabled ? (color_map_ ? color_map_->DisabledFontColor : clGrayText)
                                : lit && !color_map_ ? clHighlightText
                                                     : fontColor));
    const std::string caption = MenuCaption(i);
    DrawTextA(dc, caption.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
}

TCustomAction* TActionMainMenuBar::OpenMenu(int index) {
  if (index < 0 || index >= MenuCount() || !HandleAllocated()) return nullptr;
  const std::vector<TCustomAction*> actions = MenuActions(index);
  if (actions.empty()) return nullptr;
  // Each action is updated first so OnUpdate handlers can set Enabled and Checked before the items
  // copy them.
  for (TCustomAction* action : actions) action->Update();
  const std::vector<std::string> captions = ItemCaptions(index);
  TPopupMenu* menu = menu_;
  menu->Items()->Clear();
  TCustomAction* chosen = nullptr;
  for (size_t i = 0; i < actions.size(); ++i) {
    TCustomAction* action = actions[i];
    TMenuItem* item = Create<TMenuItem>(menu);
    item->SetCaption(captions[i]);
    item->SetEnabled(action->Enabled());
    item->SetGroupIndex(static_cast<std::uint8_t>(action->GroupIndex()));
    item->SetRadioItem(action->GroupIndex() > 0);
    item->SetChecked(action->Checked());
    item->SetShortCut(action->ShortCut());
    // The click only records the action in this call's local `chosen`. That is why the items are
    // cleared before the call returns.
    item->OnClick = TNotifyEvent([&chosen, action](TObject*) { chosen = action; });
    menu->Items()->Add(item);
  }
  open_index_ = index;
  popup_ = menu;
  // Repaint draws the open caption lit right away, because Popup returns only after the menu has
  // closed, and `chosen` is read just after it.
  Repaint();
  const RECT r = MenuRect(index);
  const POINT below = ClientToScreen({r.left, r.bottom});
  // The weak reference shows whether the bar was freed while the menu was up; if it was, nothing
  // further touches the bar and no action runs.
  TWeakRef<TControl> self(this);
  menu->Popup(below.x, below.y);
  if (!self) return nullptr;
  menu->Items()->Clear();  // the items' clicks refer to this call
  popup_ = nullptr;
  open_index_ = -1;
  SetHotIndex(-1);
  Invalidate();
  // The action runs once the menu is gone; it may free this bar.
  if (chosen) chosen->Execute();
  return chosen;
}

void TActionMainMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  const int index = MenuAt(x, y);
  if (index < 0) return;
  // Mouse capture is dropped before the popup opens.
  SetMouseCapture(false);
  OpenMenu(index);
}

void TActionMainMenuBar::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  SetHotIndex(MenuAt(x, y));
}

void TActionMainMenuBar::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // Dialog characters go to CMDialogChar, which passes unmatched keys to the base handler
    // itself, so they are not dispatched twice.
    case CM_DIALOGCHAR: return CMDialogChar(message);
    case CM_MOUSELEAVE:
      SetHotIndex(-1);
      break;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
      Invalidate();
      break;
  }
  TCustomControl::Dispatch(message);
}

// Alt and a menu's accelerator open that menu.
void TActionMainMenuBar::CMDialogChar(TMessage& message) {
  // Alt counts whether the message reports it or the key is held down right now.
  const bool alt = AltHeld(message.LParam) || GetKeyState(VK_MENU) < 0;
  if (alt && Enabled() && IsVisibleOnScreen()) {
    for (int i = 0; i < MenuCount(); ++i) {
      if (!IsAccel(static_cast<unsigned>(message.WParam), MenuCaption(i))) continue;
      // The key is marked handled before the menu opens.
      message.Result = 1;
      OpenMenu(i);
      return;
    }
  }
  // Keys that match no menu, or that arrive without Alt, go on to the base handler.
  TCustomControl::Dispatch(message);
}

}  // namespace kw
