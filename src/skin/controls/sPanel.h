// The skinned panel, the container of the skinned controls: it paints its face and caption
// from its cache picture around its child windows, paints its graphic children (labels, images)
// over that picture itself, passes skin commands on to its children before it repaints, and
// tells its child windows when it has finished painting (they may paint over its picture).
#pragma once

#include <memory>

#include "gui/Panel.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/sConst.h"

namespace kw {

class TsPanel : public TPanel, private TsSkinChangeSteps {
 public:
  explicit TsPanel(TComponent* owner);
  void AfterConstruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }
  // Paints over the face: on the cache's canvas while skinned, on the panel's own when plain.
  TPaintEvent OnPaint;

  void PrepareCache();
  // Copies the picture into the DC around the children, paints the graphic children over it
  // and, when asked, tells the child windows the panel is painted. What `covered` holds (a
  // child window the DC clips away) is not copied.
  virtual void PaintToDC(HDC dc, bool sendUpdated, const RECT* covered = nullptr);

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;
  void Paint() override;
  void PaintWindow(HDC dc) override;

 private:
  void DrawCaption();
  // Plain, with OnPaint: what OnPaint draws on the panel's canvas, copied into the DC.
  void PrintThroughOnPaint(HDC dc);
  // The children hear every skin change too.
  TWinControl* SkinChildren() override { return this; }
  void AfterSkinChange(int code) override;
  void AfterChildrenKnow(int code) override;
  // The maps; the booleans say the message was handled whole.
  bool HandleSkinCommand(TMessage& message);
  bool SkinnedMessage(TMessage& message);
  void PlainMessage(TMessage& message);
  void PrintSkinned(HDC dc);
  void WMPaint(HDC given);
  void CMVisibleChanged(TMessage& message);

  std::unique_ptr<TsCommonData> skin_data_;
};

}  // namespace kw
