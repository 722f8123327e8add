#pragma once
// Actions: one command (caption, check state, enabled state, handler) that several menus, bars
// and buttons show and run, kept in an action list. Controls linked to an action hear its changes
// through ActionChange.
#include <string>
#include <vector>

#include "gui/BasicAction.h"
#include "gui/Component.h"
#include "gui/Menus.h"

namespace kw {

class TCustomActionList;
class TCustomImageList;

class TContainedAction : public TBasicAction {
 public:
  explicit TContainedAction(TComponent* owner) : TBasicAction(owner) {}
  ~TContainedAction() override;

  TCustomActionList* ActionList() const { return action_list_; }
  void SetActionList(TCustomActionList* list);
  int Index() const;
  const std::string& Category() const { return category_; }
  void SetCategory(const std::string& category);

  // The list's OnExecute may handle the action first.
  bool Execute() override;
  bool Update() override;

 private:
  TCustomActionList* action_list_ = nullptr;
  std::string category_;
};

class TCustomAction : public TContainedAction {
 public:
  explicit TCustomAction(TComponent* owner) : TContainedAction(owner) {}

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Checked() const { return checked_; }
  // Checking an action of a GroupIndex above 0 unchecks the others of that group in its list.
  void SetChecked(bool checked);
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool autoCheck) { auto_check_ = autoCheck; }
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  TShortCut ShortCut() const { return shortcut_; }
  void SetShortCut(TShortCut shortcut);

  // A disabled action does nothing; AutoCheck flips Checked before the handler runs.
  bool Execute() override;

 private:
  void UncheckGroup();

  std::string caption_;
  std::string hint_;
  bool checked_ = false;
  bool auto_check_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  int group_index_ = 0;
  int image_index_ = -1;
  TShortCut shortcut_ = scNone;
};

class TAction : public TCustomAction {
 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

using TActionEvent = TDelegate<void(TBasicAction* Action, bool& Handled)>;

class TCustomActionList : public TComponent {
 public:
  explicit TCustomActionList(TComponent* owner) : TComponent(owner) {}
  ~TCustomActionList() override;

  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TContainedAction* Actions(int index) const { return actions_.at(index); }
  int IndexOf(const TContainedAction* action) const;
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);

  // Runs OnExecute / OnUpdate for an action of the list; true when the list's handler took it.
  bool ExecuteAction(TBasicAction* action);
  bool UpdateAction(TBasicAction* action);

  TActionEvent OnExecute;
  TActionEvent OnUpdate;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TContainedAction;
  std::vector<TContainedAction*> actions_;
  TCustomImageList* images_ = nullptr;
};

class TActionList : public TCustomActionList {
 public:
  explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
};

}  // namespace kw
