#pragma once
// TCustomForm / TForm: a top-level window (or an MDI frame or child) with a border style,
// caption icons, window state and position, the focus of its controls, closing with
// OnCloseQuery/OnClose, and modal showing. Showing and hiding the window happens in the
// CM_SHOWINGCHANGED handler, where hooks of the form's WindowProc see it.
#include <windows.h>

#include "gui/ControlCanvas.h"
#include "gui/Icon.h"
#include "gui/WinControl.h"

namespace kw {

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;
using TBorderStyle = TFormBorderStyle;
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using enum TBorderIcon;
using TBorderIcons = TSet<TBorderIcon>;
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
using enum TFormStyle;
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;
enum class TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
using enum TPosition;
enum class TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using enum TFormStateItem;
using TFormState = TSet<TFormStateItem>;
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                              mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO, mrAll = mrNo + 1,
                              mrNoToAll = mrAll + 1, mrYesToAll = mrNoToAll + 1;

using TCloseEvent = TDelegate<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TDelegate<void(TObject* Sender, bool& CanClose)>;

class TCustomForm : public TWinControl {
 public:
  // Makes the form without any resource (what CreateNew does): the caller builds its controls.
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style);
  TBorderIcons BorderIcons() const { return border_icons_; }
  void SetBorderIcons(TBorderIcons icons);
  TFormStyle FormStyle() const { return form_style_; }
  void SetFormStyle(TFormStyle style);
  TWindowState WindowState();
  void SetWindowState(TWindowState state);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TFormState& FormState() { return form_state_; }
  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool value) { key_preview_ = value; }
  TIcon* Icon() { return &icon_; }
  TCanvas* Canvas() { return &canvas_; }

  // Whether the form is the active window; the control that has (or gets) the focus in it.
  bool Active();
  TWinControl* ActiveControl() const { return active_control_; }
  void SetActiveControl(TWinControl* control);
  void FocusControl(TWinControl* control);
  // A control that goes away (or hides) gives the focus back to its parent.
  void DefocusControl(TWinControl* control, bool removing);
  // Called when a control of the form got the focus: CM_EXIT/CM_ENTER along the two control
  // chains, and CM_FOCUSCHANGED broadcast to every control with the new one in LParam.
  bool SetFocusedControl(TWinControl* control);
  bool CanFocus() override { return Visible() && Enabled(); }
  void SetFocus() override;

  void Show();
  void Hide() { SetVisible(false); }
  void Close();
  bool CloseQuery();
  // Frees the form once the messages now queued are handled.
  void Release();
  // Shows the form and runs a message loop until ModalResult is set; other forms are disabled.
  TModalResult ShowModal();
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult result) { modal_result_ = result; }

  // Scroll bars that show while the controls reach past the client area, and scroll them.
  bool AutoScroll() const { return auto_scroll_; }
  void SetAutoScroll(bool value);
  // How far the controls are scrolled.
  POINT ScrollPos() const { return scroll_pos_; }
  // The bars follow where the controls reach now.
  void UpdateScrollRange();

  // MDI: the frame's client window, its children and the active one; a child's frame.
  HWND ClientHandle() const { return client_handle_; }
  int MDIChildCount();
  TCustomForm* MDIChildren(int index);
  TCustomForm* ActiveMDIChild();
  TCustomForm* MDIFrame();
  // An MDI child's menu bar shown in its frame's bar (merged by GroupIndex) or taken out of it:
  // shown while the child is active.
  void MergeMenu(bool merge);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;

 protected:
  friend class TWinControl;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWindowHandle() override;
  void Dispatch(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void PaintWindow(HDC dc) override;
  virtual void Paint();
  virtual void DoClose(TCloseAction& action);
  virtual void DoShow();
  virtual void DoHide();

  void CMShowingChanged(TMessage& message);
  void CMDialogKey(TMessage& message);
  void CMRelease(TMessage& message);
  void CMIconChanged(TMessage& message);
  void WMActivate(TMessage& message);
  void WMClose(TMessage& message);
  void WMMDIActivate(TMessage& message);
  void WMGetMinMaxInfo(TMessage& message);
  void WMSizeState(TMessage& message);
  void WMSysCommand(TMessage& message);
  void WMScroll(TMessage& message);

 private:
  void PlaceOnFirstShow();
  void ApplyIcon();
  void SetWindowFocus();
  void ChangeStyle();
  std::vector<TCustomForm*> CollectMDIChildren();
  void ScrollTo(POINT pos);

  TFormBorderStyle border_style_ = bsSizeable;
  TBorderIcons border_icons_{biSystemMenu, biMinimize, biMaximize};
  TFormStyle form_style_ = fsNormal;
  TWindowState window_state_ = wsNormal;
  TPosition position_ = poDesigned;
  TFormState form_state_;
  bool key_preview_ = false;
  bool auto_scroll_ = false;
  POINT scroll_pos_{0, 0};
  bool placed_ = false;
  TWinControl* active_control_ = nullptr;
  TWinControl* entered_ = nullptr;
  TModalResult modal_result_ = mrNone;
  HWND client_handle_ = nullptr;
  TIcon icon_;
  TControlCanvas canvas_{this};
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// The form a control sits on (the top of its parent chain when that is a form), or nullptr.
TCustomForm* GetParentForm(TControl* control);

}  // namespace kw
