// The skinned push button: a TsCommonData paints it from its skin section into a 24-bit cache
// picture, which each WM_PAINT only copies; a window region cut from the section's border image;
// hover and press fades. With no active skin (or no section) the button is the plain button.
//
// While skinned the system button never sees its pressed state (BM_SETSTATE is swallowed), so
// it sends no click of its own: the click comes from MouseUp or the space key's release alone.
#pragma once

#include <windows.h>

#include <memory>

#include "gui/Button.h"
#include "gui/GdiHandle.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/sConst.h"
#include "skin/core/win32/sFade.h"

namespace kw {

class TsBoundLabel;
class TsSkinManager;

// ---- The push-button pattern -------------------------------------------------------------------

// What the skinned push button and the skinned bit button share, over either standard class.
template <class Base>
class TsButtonPattern : public Base, protected TsSkinChangeSteps {
 public:
  TsButtonPattern(TComponent* owner, int category);
  ~TsButtonPattern() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TsCommonData* SkinData() { return skin_data_.get(); }

  bool Pressed = false;         // the pressed look is shown (left press or space)
  bool RegionChanged = true;    // the window region is rebuilt and handed over at the next paint
  bool MouseInside = false;     // a mouse button went down here and has not come up yet
  TsFadeTimerOwner FadeTimer;
  TacAnimatEvents AnimatEvents{aeGlobalDef};

  int FocusMargin() const { return focus_margin_; }
  void SetFocusMargin(int margin) { focus_margin_ = margin; }
  TsDisabledKind DisabledKind() const { return disabled_kind_; }
  void SetDisabledKind(TsDisabledKind kind);
  // Keeps the button in its pressed look.
  bool Down() const { return down_; }
  void SetDown(bool value);
  // The default-button look (the default button while the focus is on something not a skinned
  // button). The system button keeps its own default frame apart, which decides what Enter
  // presses.
  bool IsActive() const { return active_look_; }
  // The region the last cache build made and no window holds yet (nullptr once handed over).
  HRGN Region() const { return region_.Get(); }

  // 0 normal, 1 hot, 2 pressed.
  virtual int CurrentState();
  // Rebuilds the cache picture from the skin.
  virtual void PrepareCache();

  void ActionChange(TObject* sender, bool checkDefaults) override;

 protected:
  void Loaded() override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  virtual void CaptionRect(RECT& rect);
  virtual void DrawCaption(RECT rect, UINT flags);
  virtual void DrawCaptionAndFocus();
  // Paints from the cache into the DC (0: the window's own paint).
  virtual void WMPaint(HDC dc);
  // A new region (when RegionChanged), then the border image into the cache with its
  // key-coloured corners cut from that region.
  void MakeRegion();
  void PaintBorderAndRegion(int state, bool fillCentre = true);
  // The face, the region and the parent's colour: the first steps of every cache build.
  TsCacheSource PrepareFace(int state);
  // The disabled look, then the globals reset and the cache marked built.
  void FinishCache(bool disabled);
  // The text of the caption measured in the cache's font, wrapped in `maxWidth` when asked.
  SIZE TextSize(int maxWidth, UINT flags);
  // The press is shown: Pressed or Down, with the mouse over the button or no press held.
  bool ShownPressed();
  // Hot for the caption: active, the default look, or Down.
  bool CaptionHot();
  void StopRunningFade();
  // Hands the region over to the window.
  void HandOverRegion();
  // Shows or ends the default-button look.
  void SetActiveLook(bool active);
  // The skin's gate for painting and input: TsButton asks for an active skin, the bit button
  // does not.
  virtual bool IsSkinned() { return skin_data_->Skinned(true); }
  // Whether a press and its release clear Updating before they change the look, so that a
  // stale flag cannot keep the button from showing the press; TsButton refreshes it instead.
  virtual bool PressClearsUpdating() { return false; }
  // Whether a paint outside a running fade frees a fade timer left stopped; the bit button keeps
  // it for the next fade.
  virtual bool PaintFreesFadeTimer() { return true; }

  // A skin change of the own manager: a running fade stopped first, then the region and the
  // look brought up to date.
  void BeforeSkinChange(int code) override;
  void AfterSkinChange(int code) override;

  THintSuspension hints_;
  bool mouse_over_press_ = true;  // where the held press last saw the mouse

 private:
  bool AnswerAnySkinCmd(TMessage& message);
  bool AnswerSkinnedCmd(TMessage& message);
  bool SkinnedMessage(TMessage& message);
  void AfterDefaultHandling(TMessage& message);
  void WMMove();
  void WMSetFocus(TMessage& message);
  bool WMKillFocus(TMessage& message);
  void BMSetStyle(TMessage& message);
  void CMDialogChar(TMessage& message);
  void CMEnabledChanged();
  void CMMouseEnterLeave(TMessage& message);
  void RepaintFromSkin();
  void WMKeyUp(TMessage& message);
  void CMFocusChanged(TMessage& message);
  void AfterPressMoved(TMessage& message);

  std::unique_ptr<TsCommonData> skin_data_;
  int focus_margin_ = 1;
  TsDisabledKind disabled_kind_{dkBlended};
  bool down_ = false;
  bool active_look_ = false;
  TRegionHandle region_;
};

class TsButton : public TsButtonPattern<TButton> {
 public:
  explicit TsButton(TComponent* owner) : TsButtonPattern(owner, ccButton) {}
};

}  // namespace kw
