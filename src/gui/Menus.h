#pragma once
// Menus: TMenuItem trees turned into native menus, the form's menu bar (TMainMenu) and context
// menus (TPopupMenu). Every item has a command number unique in the process, so WM_COMMAND,
// WM_MEASUREITEM and WM_DRAWITEM find their item wherever they arrive: at the form that carries
// the menu bar, or at the hidden window that owns every popup while it is tracked.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Component.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Icon.h"
#include "base/Set.h"
#include "gui/MessageHook.h"

namespace kw {

class TMenu;
class TCustomForm;
class TCustomImageList;

// A key with its shift keys, as menus and actions show it: the virtual key in the low byte.
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

// "Ctrl+S", "Alt+F4", "Shift+Del", "F1"; empty for no shortcut or an unnamed key.
std::string ShortCutToText(TShortCut shortcut);

// What an owner-drawn item or row looks like right now.
enum class TOwnerDrawStateItem {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive,
  odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using enum TOwnerDrawStateItem;
TOwnerDrawState OwnerDrawStateFromItemState(UINT itemState);

enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };
using enum TMenuBreak;

using TMenuMeasureItemEvent = TDelegate<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TMenuDrawItemEvent = TDelegate<void(TObject* Sender, TCanvas* ACanvas, const RECT& ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    TDelegate<void(TObject* Sender, TCanvas* ACanvas, const RECT& ARect, TOwnerDrawState State)>;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool IsLine() const { return caption_ == "-"; }  // a separator
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool RadioItem() const { return radio_item_; }
  void SetRadioItem(bool radio);
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool autoCheck) { auto_check_ = autoCheck; }
  // Checked radio items of one GroupIndex under one parent exclude each other.
  std::uint8_t GroupIndex() const { return group_index_; }
  void SetGroupIndex(std::uint8_t index);
  TMenuBreak Break() const { return break_; }
  void SetBreak(TMenuBreak value);
  TShortCut ShortCut() const { return shortcut_; }
  void SetShortCut(TShortCut shortcut);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint) { hint_ = hint; }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  // The item's own picture, shown left of an owner-drawn caption; made on first use.
  TBitmap* Bitmap();

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(index); }
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const;
  int IndexOf(const TMenuItem* item) const;
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out of this one; it stays alive, owned by its owner.
  void Remove(TMenuItem* item);
  // Takes the item at `index` out and frees it.
  void Delete(int index);
  void Clear();
  // The menu this item belongs to (through its parents), or nullptr.
  TMenu* GetParentMenu() const;

  // The command number WM_COMMAND carries for this item.
  UINT Command() const { return command_; }
  // The native popup menu of an item that has children (built on demand).
  HMENU Handle();

  // What a user's choice of the item does: AutoCheck toggles, then OnClick.
  virtual void Click();
  // Measuring and drawing an owner-drawn item: the events when set, else the standard look.
  virtual void MeasureItem(TCanvas* canvas, int& width, int& height);
  virtual void AdvancedDrawItem(TCanvas* canvas, const RECT& rect, TOwnerDrawState state, bool topLevel);

  TNotifyEvent OnClick;
  TMenuMeasureItemEvent OnMeasureItem;
  TMenuDrawItemEvent OnDrawItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

  // The item of a command number, or nullptr.
  static TMenuItem* FromCommand(UINT command);

 protected:
  // The item (or one of its children) changed; `rebuild` when the children list changed.
  void MenuChanged(bool rebuild);

 private:
  friend class TMenu;
  void InsertInto(HMENU menu, int pos, bool ownerDraw, bool topLevel);
  void RebuildHandle();
  void TurnSiblingsOff();
  bool IsTopLevel() const;
  void DrawStandard(TCanvas* canvas, const RECT& rect, TOwnerDrawState state, bool topLevel);

  std::string caption_;
  std::string hint_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool default_ = false;
  bool radio_item_ = false;
  bool auto_check_ = false;
  std::uint8_t group_index_ = 0;
  TMenuBreak break_ = mbNone;
  TShortCut shortcut_ = scNone;
  int image_index_ = -1;
  std::unique_ptr<TBitmap> bitmap_;
  UINT command_ = 0;
  HMENU handle_ = nullptr;  // this item's popup, when it has children
  TMenu* menu_ = nullptr;   // set on the root item of a menu
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};

// The shared base of the menu bar and popup menus: a root item and the native handle.
class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  TMenuItem* Items() const { return items_; }
  // Every item measures and draws through its events or the standard look.
  bool OwnerDraw() const { return owner_draw_; }
  void SetOwnerDraw(bool ownerDraw);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  virtual HMENU Handle();

  // A change lock: while held, item changes only mark the native menu stale.
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();

  // Handles WM_COMMAND from a menu, the ODT_MENU cases of WM_MEASUREITEM and WM_DRAWITEM, and
  // WM_MENUCHAR, for any item of any menu; true when the message was a menu's.
  static bool DispatchMenuMessage(TMessage& message);

 protected:
  friend class TMenuItem;
  // The items changed; the native menu follows (now, or at EndUpdate).
  virtual void MenuChanged();
  // A change lock is held or the menu is going: changes wait.
  bool ChangesWait() const { return update_count_ > 0 || IsDestroying(); }
  void Notification(TComponent* component, TOperation operation) override;
  void RebuildNow();
  virtual HMENU CreateNativeMenu() = 0;
  // The items the native menu shows, in order (the visible ones are put in).
  virtual std::vector<TMenuItem*> NativeItems() const;

  HMENU handle_ = nullptr;

 private:
  TMenuItem* items_ = nullptr;
  TCustomImageList* images_ = nullptr;
  bool owner_draw_ = false;
  int update_count_ = 0;
  bool stale_ = false;
};

// The menu bar of a form. Shown on a form, it hooks the form's WindowProc for the menu's
// messages; the hook comes off when the menu goes, in whatever order other hooks come and go.
class TMainMenu : public TMenu {
 public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  ~TMainMenu() override;

  // Shows the menu bar on `form` (nullptr takes it off). An MDI child's menu shows in its
  // frame's bar while the child is active.
  void SetForm(TCustomForm* form);
  TCustomForm* Form() const { return form_; }

  // MDI: another menu's items shown in this bar (an active child's in its frame's). Each takes
  // its place by GroupIndex: a bar item of a group the other menu uses gives way to that menu's
  // items, and the other items stand before the first bar item of a higher group (after the
  // last one when there is none). Unmerge brings the bar's own items back.
  void Merge(TMainMenu* menu);
  void Unmerge(TMainMenu* menu);
  TMainMenu* MergedMenu() const { return merged_; }
  // Whether the bar shows the item as one of its own: the bar's or the merged menu's top item.
  bool ShowsItem(const TMenuItem* item) const;

 protected:
  void MenuChanged() override;
  HMENU CreateNativeMenu() override;
  std::vector<TMenuItem*> NativeItems() const override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void FormWndProc(TMessage& message);
  void Unhook();
  void UnmergeAll();

  TCustomForm* form_ = nullptr;
  TMessageHook hook_;
  TMainMenu* merged_ = nullptr;       // the menu shown in this bar
  TMainMenu* merged_into_ = nullptr;  // the bar this menu is shown in
};

enum class TPopupAlignment { paLeft, paRight, paCenter };
using enum TPopupAlignment;

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}

  TPopupAlignment Alignment() const { return alignment_; }
  void SetAlignment(TPopupAlignment alignment) { alignment_ = alignment; }
  bool AutoPopup() const { return auto_popup_; }
  void SetAutoPopup(bool value) { auto_popup_ = value; }
  TComponent* PopupComponent() const { return popup_component_; }
  void SetPopupComponent(TComponent* component) { popup_component_ = component; }
  // The window that owns the menu while it is tracked; the hidden popup-list window by default.
  void SetOwnerWindow(HWND wnd) { owner_window_ = wnd; }

  // Shows the menu at a screen point and tracks it until it closes; a chosen item's Click runs
  // after the menu has gone.
  virtual void Popup(int x, int y);

  TNotifyEvent OnPopup;

 protected:
  HMENU CreateNativeMenu() override;

 private:
  TPopupAlignment alignment_ = paLeft;
  bool auto_popup_ = true;
  TComponent* popup_component_ = nullptr;
  HWND owner_window_ = nullptr;
};

// The menu bar shown on a form, or nullptr.
TMainMenu* MainMenuOf(const TCustomForm* form);

// The hidden window that owns popup menus while they are tracked: it routes their measure,
// draw and command messages to the items.
HWND PopupListWindow();

}  // namespace kw
