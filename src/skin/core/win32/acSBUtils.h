// Skinned scroll bars for standard windows, by subclassing.
//
// A TacScrollWnd is bound to one window through the window property "ACSBSC". It takes the
// window's scroll bars out of the system's non-client calculation, reserves the same space
// itself, and paints (acSBPaint), hit-tests and drives (acSBMouse) the bars from the skin. The
// bars' data stay the window's own: range, page and position are always read back with
// GetScrollInfo, and scrolling is always done by sending the window its own WM_HSCROLL /
// WM_VSCROLL, each between SKC_REDRAWOFF and SKC_REDRAWON. The kinds in acScrollWnds,
// acListViewWnd, acGridWnd and acMDIWnd skin the rest of a kind of window.
//
// The window procedure is chained through the class library's message hooks, so other
// subclassers may come and go in any order. GUI thread only; the procedure is re-entered from
// the messages it sends, and checks with a TacLifeCheck that the object outlived them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "base/Object.h"
#include "gui/MessageHook.h"
#include "gui/Messages.h"
#include "skin/core/sConst.h"
#include "skin/core/win32/acSBGeometry.h"

namespace kw {

class TacScrollMouse;
class TsCommonData;
class TsSkinManager;

// The property that binds a window to its TacScrollWnd.
inline constexpr char ScrollWndProp[] = "ACSBSC";

// SetMinThumbSize's choice of bars.
inline constexpr int mtsHorz = 0, mtsVert = 1, mtsBoth = 3;

class TacScrollWnd : public TObject {
 public:
  ~TacScrollWnd() override;

  HWND Handle = nullptr;
  std::unique_ptr<TacScrollBar> HorzBar, VertBar;
  bool ThumbTracking = false;
  bool LeftScrollBar = false;  // WS_EX_LEFTSCROLLBAR: the vertical bar stands at the left
  int LeftEdge = 0, RightEdge = 0, TopEdge = 0, BottomEdge = 0;
  bool PreventStyleChange = false;
  TsSkinManager* SkinManager = nullptr;
  TsCommonData* SkinData = nullptr;
  bool SendingScroll = false;
  bool SkinParamsApplied = false;
  bool Destroyed = false;
  // For windows without a control: the section's colour.
  TColor WindowColor = clNoColor;
  std::int32_t WindowValue = 0;

  // The procedure the hook replaced (and everything below it) is still in place.
  bool Hooked() const { return hook_.Installed() && !Destroyed; }
  // The skin state is there and painted by a skin now.
  bool Skinned() const;

  virtual void SaveStdParams() {}
  virtual void RestoreStdParams() {}
  virtual void SetSkinParams() { SkinParamsApplied = true; }
  virtual void WndProc(TMessage& message);

  // Passes a message to the procedure the hook replaced.
  void CallOldProc(TMessage& message);
  LRESULT CallOldProc(UINT msg, WPARAM wparam, LPARAM lparam);

  // The manager painting the window: its own, its skin state's, else the default one.
  TsSkinManager* Manager() const;
  // The bar of SB_HORZ or SB_VERT; nullptr for any other kind.
  TacScrollBar* Bar(int kind) const;
  // Bar rectangles in screen coordinates; empty when the bar is not shown.
  RECT BarRect(const TacScrollBar* bar) const;
  RECT CornerRect() const;
  bool GripShown() const;
  // Whether the system says the bar can be used.
  bool BarActive(const TacScrollBar* bar) const;
  // Where the window's origin lies in the picture it is painted over (its own cache: 0, 0).
  virtual POINT PictureOffset() const { return {0, 0}; }

  // Whether the object still exists after something that may run foreign code.
  std::weak_ptr<int> LifeToken() const { return life_; }

 protected:
  // Binds to the window with the given skin state (or one of its own, section "EDIT").
  TacScrollWnd(HWND handle, TsCommonData* skinData, TsSkinManager* skinManager);
  // The second half of making one: saves the window's look, then hooks the window.
  virtual void Create(bool repaint);

  // The one factory of every kind: a kind's inherited constructor is accessible where this one
  // is, so no kind declares the factory again.
  template <class T>
  friend std::unique_ptr<T> NewScrollWnd(HWND handle, TsCommonData* skinData, TsSkinManager* skinManager,
                                         bool repaint);
  friend void InitScrollHook(TacScrollWnd* wnd, HWND handle, bool repaint);
  friend void UnhookScrollWnd(TacScrollWnd* wnd, bool repaint);

 private:
  using TMouseHandler = void (TacScrollMouse::*)(TacScrollWnd& wnd, TMessage& message);
  // Hands the message to the mouse state the bars share.
  void ToMouse(TMouseHandler handler, TMessage& message);

  void WMDestroy(TMessage& message);
  void SkinCommand(TMessage& message);
  void WMCaptureChanged(TMessage& message);
  void WMTimer(TMessage& message);
  void WMNCLButtonDown(TMessage& message);
  void WMNCOtherButton(TMessage& message);
  void WMSysCommand(TMessage& message);
  void WMStyleChanged(TMessage& message);
  void WMNCPaint(TMessage& message);
  void WMMouseWheel(TMessage& message);
  void CMFocusChanged(TMessage& message);
  void NcCalcSize(TMessage& message);
  void NcHitTest(TMessage& message);

  TMessageHook hook_;
  std::unique_ptr<TsCommonData> own_skin_data_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Whether a scroll window outlived something that may run foreign code (a message it sent).
class TacLifeCheck {
 public:
  explicit TacLifeCheck(const TacScrollWnd& wnd) : wnd_(&wnd), life_(wnd.LifeToken()) {}
  // The object has been freed.
  bool Freed() const { return life_.expired(); }
  // The object has been freed or unhooked.
  bool Lost() const { return life_.expired() || wnd_->Destroyed; }

 private:
  const TacScrollWnd* wnd_;
  std::weak_ptr<int> life_;
};

// Makes a scroll window of kind T on the window and hooks it.
template <class T>
std::unique_ptr<T> NewScrollWnd(HWND handle, TsCommonData* skinData, TsSkinManager* skinManager, bool repaint) {
  std::unique_ptr<T> wnd(new T(handle, skinData, skinManager));
  static_cast<TacScrollWnd&>(*wnd).Create(repaint);
  return wnd;
}

void InitScrollHook(TacScrollWnd* wnd, HWND handle, bool repaint);
// Unhooks the window (when still hooked) and, with freeObject, frees the object.
void RemoveScrollHook(HWND handle, bool freeObject, bool repaint, std::unique_ptr<TacScrollWnd>& wnd);
// Takes the hook off the window and restores its look; the object stays, Destroyed.
void UnhookScrollWnd(TacScrollWnd* wnd, bool repaint);
void RefreshFrame(HWND handle, bool repaint);
TacScrollWnd* GetScrollWnd(HWND handle);
TacScrollBar* GetScrollBarOf(HWND handle, int kind);
// which: mtsHorz, mtsVert or mtsBoth; false when the window has no scroll window.
bool SetMinThumbSize(HWND handle, int which, int size);
void RefreshScrolls(TacScrollWnd* wnd, bool repaint);

}  // namespace kw
