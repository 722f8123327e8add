#pragma once
// TBasicAction: a command that controls can be linked to. The linked controls (its clients)
// hear every change through ActionChange.
#include <vector>

#include "gui/Component.h"
#include "base/Delegate.h"

namespace kw {

class TControl;

class TBasicAction : public TComponent {
 public:
  using TComponent::TComponent;
  ~TBasicAction() override;

  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  // Runs OnUpdate; false when there is none.
  virtual bool Update();

  void RegisterChanges(TControl* client);
  void UnRegisterChanges(TControl* client);
  int ClientCount() const { return static_cast<int>(clients_.size()); }

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

 protected:
  // Tells every client that a property changed.
  void Change();

 private:
  std::vector<TControl*> clients_;
};

}  // namespace kw
