// The skinned tree view. The tree draws its own items; the skin gives it its section's colours
// and, through a subclassing scroll window, skinned scroll bars and border. A bound caption
// label can stand beside it.
#pragma once

#include <memory>

#include "gui/TreeView.h"
#include "skin/controls/sControlShared.h"
#include "skin/controls/sLabel.h"
#include "skin/core/win32/sCommonData.h"

namespace kw {

class TacScrollWnd;

class TsTreeView : public TTreeView, private TsSkinChangeSteps {
 public:
  explicit TsTreeView(TComponent* owner);
  ~TsTreeView() override;
  void AfterConstruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }
  TsBoundLabel* BoundLabel() { return bound_label_.get(); }
  // The scroll window while skinned, else nullptr.
  TacScrollWnd* ScrollWnd() const { return scroll_wnd_.get(); }

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;

 private:
  void BeforeSkinChange(int code) override;
  void AfterSkinChange(int code) override;
  bool ParentUpdated();
  // A ready control's map, skinned or not.
  void ReadyMessage(TMessage& message);
  // The section's colours, unless the control keeps its own.
  void TakeSkinColors();

  std::unique_ptr<TsCommonData> skin_data_;
  std::unique_ptr<TsBoundLabel> bound_label_;
  std::unique_ptr<TacScrollWnd> scroll_wnd_;
};

}  // namespace kw
