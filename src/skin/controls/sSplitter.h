// The skinned splitter: a bar painted from its skin section, hot under the mouse and pressed
// while a drag resizes its neighbour (with ResizeStyle rsUpdate). Hints stay off during a drag.
#pragma once

#include <memory>

#include "gui/Splitter.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sCommonData.h"

namespace kw {

class TsSplitter : public TSplitter, private TsSkinChangeSteps {
 public:
  explicit TsSplitter(TComponent* owner);
  ~TsSplitter() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }
  // Between a press and its release.
  bool Moving() const { return moving_; }
  // 0 normal, 1 hot, 2 pressed.
  int CurrentState() const;

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  void AfterSkinChange(int code) override;
  // The skinned map: true when the message was handled whole.
  bool SkinnedMessage(TMessage& message);
  void AfterDefaultHandling(TMessage& message);

  std::unique_ptr<TsCommonData> skin_data_;
  bool moving_ = false;
  THintSuspension hints_;
};

}  // namespace kw
