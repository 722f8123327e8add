#pragma once
// The action manager and its main-menu bar: a bar control (usually inside a panel) that shows
// action categories as menus and their actions as items. A category opens as a popup menu under
// its caption; choosing an item executes the action. Captions get "&" accelerators of their own
// (Alt+letter opens a menu), actions of one GroupIndex show as radio items.
#include <string>
#include <vector>

#include "gui/ActnList.h"
#include "gui/CustomControl.h"

namespace kw {

class TPopupMenu;

// The colours an action bar paints with.
class TStandardColorMap : public TComponent {
 public:
  explicit TStandardColorMap(TComponent* owner) : TComponent(owner) {}

  TColor Color = clBtnFace;
  TColor BtnFrameColor = clBtnShadow;
  TColor BtnSelectedColor = clBtnFace;
  TColor SelectedColor = clHighlight;
  TColor SelectedFontColor = clHighlightText;
  TColor UnusedColor = clWindow;
  TColor HighlightColor = clBtnHighlight;
  TColor MenuColor = clMenu;
  TColor FontColor = clWindowText;
  TColor DisabledFontColor = clGrayText;
};

class TActionManager : public TCustomActionList {
 public:
  explicit TActionManager(TComponent* owner) : TCustomActionList(owner) {}
  // The look the bars take ("XP Style"); kept for the program's settings.
  const std::string& Style() const { return style_; }
  void SetStyle(const std::string& style) { style_ = style; }

 private:
  std::string style_ = "XP Style";
};

// Gives each caption an accelerator: the first letter or digit no earlier caption of the list
// uses. Captions that already have one keep it.
std::vector<std::string> AutoHotKeys(const std::vector<std::string>& captions);

class TActionMainMenuBar : public TCustomControl {
 public:
  explicit TActionMainMenuBar(TComponent* owner);
  ~TActionMainMenuBar() override;

  TActionManager* ActionManager() const { return manager_; }
  void SetActionManager(TActionManager* manager);
  TStandardColorMap* ColorMap() const { return color_map_; }
  void SetColorMap(TStandardColorMap* map);
  // Adds a menu showing the manager's actions of `category`, in their list order.
  void AddCategory(const std::string& category);
  int MenuCount() const { return static_cast<int>(categories_.size()); }
  // The caption the bar shows for menu `index`, with its accelerator.
  std::string MenuCaption(int index) const;
  // The caption an action shows in menu `index`, with its accelerator.
  std::vector<std::string> ItemCaptions(int index) const;
  // The actions of menu `index`, as shown.
  std::vector<TCustomAction*> MenuActions(int index) const;
  RECT MenuRect(int index);
  // Opens menu `index` under its caption and runs the chosen action; returns it (or nullptr).
  TCustomAction* OpenMenu(int index);
  // The popup of the menu now open, or nullptr (for tests and hooks).
  TPopupMenu* OpenPopup() const { return popup_; }
  // The menu object every category opens in: the bar owns it, and its items (made afresh at each
  // opening) measure and draw through TMenu::DispatchMenuMessage when it is owner-drawn.
  TPopupMenu* PopupMenu() const { return menu_; }
  bool OwnerDraw() const;
  void SetOwnerDraw(bool value);

 protected:
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void CMDialogChar(TMessage& message);
  int MenuAt(int x, int y);
  void SetHotIndex(int index);
  int TextWidth(const std::string& text);

  TActionManager* manager_ = nullptr;
  TStandardColorMap* color_map_ = nullptr;
  std::vector<std::string> categories_;
  int hot_index_ = -1;
  int open_index_ = -1;
  TPopupMenu* popup_ = nullptr;
  TPopupMenu* menu_ = nullptr;
};

}  // namespace kw
