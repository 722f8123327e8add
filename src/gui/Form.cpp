/*
 * Implements top-level forms, MDI frames and MDI children on top of TWinControl. Setters for
 * border style, icons and form style store the value and recreate any existing window, and
 * CreateParams turns these values into Win32 style bits; CreateWnd also adds an MDICLIENT window
 * for frames. Dispatch sends activation, closing, sizing, scrolling, showing and dialog-key
 * messages to handlers, and DefaultHandler passes the rest through the MDI default procedures.
 * active_control_ and entered_ track focus, kept in step by SetFocusedControl. Close and ShowModal
 * share CloseQuery and OnClose, and ShowModal runs its own message loop until modal_result_ is
 * set.
 */
#include "gui/Form.h"

#include <algorithm>

#include "gui/Application.h"
#include "gui/ControlTypes.h"
#include "gui/ExceptionGuard.h"
#include "gui/Menus.h"
#include "gui/Screen.h"

namespace kw {
namespace {

// wsNormal and any other state map to SW_SHOWNORMAL.
int ShowCommand(TWindowState state) {
  switch (state) {
    case wsMinimized: return SW_SHOWMINIMIZED;
    case wsMaximized: return SW_SHOWMAXIMIZED;
    default: return SW_SHOWNORMAL;
  }
}

// Carried through the LPARAM of EnumThreadWindows: the window to skip, and the windows this walk
// disabled, so only those are enabled again.
struct TaskWindowsWalk {
  HWND except;
  std::vector<HWND> disabled;
};

BOOL CALLBACK DisableTaskWindow(HWND wnd, LPARAM param) {
  auto* walk = reinterpret_cast<TaskWindowsWalk*>(param);
  // A window that was already disabled is not recorded, so re-enabling the list afterwards leaves
  // it disabled; returning TRUE continues the enumeration.
  if (wnd != walk->except && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
    EnableWindow(wnd, FALSE);
    walk->disabled.push_back(wnd);
  }
  return TRUE;
}

// Disables the thread's other visible top-level windows while a modal form runs.
std::vector<HWND> DisableTaskWindows(HWND except) {
  TaskWindowsWalk walk{except, {}};
  EnumThreadWindows(GetCurrentThreadId(), DisableTaskWindow, reinterpret_cast<LPARAM>(&walk));
  return walk.disabled;
}

}  // namespace

TCustomForm* GetParentForm(TControl* control) {
  if (!control) return nullptr;
  while (control->Parent()) control = control->Parent();
  // Null for a null control, and null when the top of the chain is not a form, such as a control
  // with no parent form yet.
  return dynamic_cast<TCustomForm*>(control);
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  InitVisible(false);
  ControlStyle() = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetColor(clBtnFace);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  // A changed icon becomes CM_ICONCHANGED, and its handler re-sends WM_SETICON.
  icon_.OnChange = TNotifyEvent([this](TObject*) { Perform(CM_ICONCHANGED); });
  // Registers the form with Screen, paired with RemoveForm in the destructor; CollectMDIChildren
  // finds children through this list.
  Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  Screen->RemoveForm(this);
  if (Application) Application->FormDestroyed(this);
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  // An exception from OnCreate is reported through the application handler instead of leaving this
  // method.
  Guarded(this, [this] { Fire(OnCreate, this); });
}

void TCustomForm::BeforeDestruction() {
  // A child's items leave its frame's bar before they go.
  MergeMenu(false);
  Guarded(this, [this] { Fire(OnDestroy, this); });
  TWinControl::BeforeDestruction();
}

void TCustomForm::CreateParams(TCreateParams& p) {
  TWinControl::CreateParams(p);
  // A form is never a tab stop or group member, and it is a child window only when it has a Parent
  // (set below).
  p.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  p.Style |= WS_CLIPCHILDREN;
  p.Menu = nullptr;
  // An MDI child needs a main form that is an MDI frame with its client window made, and lives
  // inside that client window; otherwise creation throws.
  if (form_style_ == fsMDIChild) {
    TCustomForm* frame = Application ? Application->MainForm() : nullptr;
    if (!frame || frame->FormStyle() != fsMDIForm || !frame->ClientHandle())
      throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    p.ExStyle |= WS_EX_MDICHILD;
    p.WndParent = frame->ClientHandle();
  } else if (!Parent() && !ParentWindow()) {
    p.WndParent = Application ? Application->Handle() : nullptr;
  } else if (Parent()) {
    p.Style |= WS_CHILD;
  }
  switch (border_style_) {
    // bsNone makes a borderless popup, except for MDI children, which get no WS_POPUP.
    case bsNone: p.Style |= form_style_ == fsMDIChild ? 0 : WS_POPUP; break;
    case bsSingle: p.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: p.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      p.Style |= WS_POPUP | WS_CAPTION;
      p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
      p.Style |= WS_CAPTION;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      p.Style |= WS_CAPTION | WS_THICKFRAME;
      p.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  // Caption buttons only come with a border and a system menu, and minimize/maximize only with
  // bsSingle or bsSizeable. The help button needs a dialog or neither box: bsSizeable with all
  // four icons gets no help button.
  if (border_style_ != bsNone && border_icons_.Contains(biSystemMenu)) {
    p.Style |= WS_SYSMENU;
    const bool sizable = border_style_ == bsSingle || border_style_ == bsSizeable;
    if (sizable && border_icons_.Contains(biMinimize)) p.Style |= WS_MINIMIZEBOX;
    if (sizable && border_icons_.Contains(biMaximize)) p.Style |= WS_MAXIMIZEBOX;
    if (border_icons_.Contains(biHelp) && (border_style_ == bsDialog || !(p.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))))
      p.ExStyle |= WS_EX_CONTEXTHELP;
  }
  if (form_style_ == fsStayOnTop) p.ExStyle |= WS_EX_TOPMOST;
  // CS_DBLCLKS is needed for the window to receive double-click messages.
  p.WindowClass.style = CS_DBLCLKS;
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  if (form_style_ == fsMDIForm) {
    // No Window menu is given for listing the children.
    CLIENTCREATESTRUCT ccs{nullptr, 0xFF00};
    const RECT r = ClientRect();
    // The MDICLIENT window covers the frame's client area as it is at creation.
    client_handle_ = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                     WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL,
                                     0, 0, r.right, r.bottom, Handle(), nullptr, GetModuleHandleA(nullptr), &ccs);
  }
  // Set once a window exists, since WM_SETICON needs a handle.
  ApplyIcon();
}

void TCustomForm::DestroyWindowHandle() {
  // The client window is a child and goes with the frame's window, so the stale handle is dropped
  // before DefaultHandler or CollectMDIChildren can use it.
  client_handle_ = nullptr;
  TWinControl::DestroyWindowHandle();
}

void TCustomForm::DefaultHandler(TMessage& message) {
  if (!HandleAllocated()) return TWinControl::DefaultHandler(message);
  if (form_style_ == fsMDIForm && client_handle_) {
    // MDI frames and children must pass unhandled messages to DefFrameProc and DefMDIChildProc
    // instead of DefWindowProc.
    message.Result = DefFrameProcA(Handle(), client_handle_, message.Msg, message.WParam, message.LParam);
  } else if (form_style_ == fsMDIChild) {
    message.Result = DefMDIChildProcA(Handle(), message.Msg, message.WParam, message.LParam);
  } else {
    TWinControl::DefaultHandler(message);
  }
}

void TCustomForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: {
      // csCustomPaint is set only for this paint and restored when the scope ends.
      TStateScope painting(ControlState(), csCustomPaint);
      return TWinControl::Dispatch(message);
    }
    case WM_ACTIVATE: return WMActivate(message);
    case WM_CLOSE: return WMClose(message);
    case WM_MDIACTIVATE: return WMMDIActivate(message);
    case WM_GETMINMAXINFO: return WMGetMinMaxInfo(message);
    case WM_SIZE:
      // WMSizeState already hands the message to the base; the scroll range follows because the
      // client area changed.
      WMSizeState(message);
      UpdateScrollRange();
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The form's own bars send LParam 0, while scroll bar controls send their handle and go to
      // the base.
      if (auto_scroll_ && message.LParam == 0) return WMScroll(message);  // the form's own bars
      return TWinControl::Dispatch(message);
    case CM_SHOWINGCHANGED: return CMShowingChanged(message);
    case CM_DIALOGKEY: return CMDialogKey(message);
    case CM_RELEASE: return CMRelease(message);
    case CM_ICONCHANGED: return CMIconChanged(message);
    default: return TWinControl::Dispatch(message);
  }
}

void TCustomForm::PaintWindow(HDC dc) {
  // The canvas draws on this device context only while Paint runs.
  canvas_.PaintOn(dc, [this] { Paint(); });
}

void TCustomForm::Paint() { Fire(OnPaint, this); }

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == border_style_) return;
  border_style_ = style;
  // These bits are only read at creation, so the window is rebuilt to show the change.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == border_icons_) return;
  border_icons_ = icons;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle style) {
  if (style == form_style_) return;
  form_style_ = style;
  if (HandleAllocated()) RecreateWnd();
  // An MDI child is made visible at once; the control state is updated unless the form is still
  // loading.
  if (style == fsMDIChild) {  // MDI children show as soon as they are made
    InitVisible(true);
    if (!IsLoading()) UpdateControlState();
  }
}

TWindowState TCustomForm::WindowState() { return window_state_; }

void TCustomForm::SetWindowState(TWindowState state) {
  if (state == window_state_) return;
  window_state_ = state;
  // A form that is not showing only keeps the state, and CMShowingChanged applies it when it is
  // shown.
  if (HandleAllocated() && Showing()) ShowWindow(Handle(), ShowCommand(state));
}

void TCustomForm::ApplyIcon() {
  if (!HandleAllocated()) return;
  HICON icon = icon_.Handle();
  // Big and small icons are both set to the same handle.
  if (!icon && Application) icon = Application->Icon()->Handle();  // forms without their own show the program's
  SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void TCustomForm::CMIconChanged(TMessage&) { ApplyIcon(); }

void TCustomForm::PlaceOnFirstShow() {
  // Runs once per form: placed_ is set even for positions that do not move it.
  if (placed_) return;
  placed_ = true;
  RECT area{0, 0, Screen->Width(), Screen->Height()};
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter: break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TCustomForm* over = position_ == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
      if (!over && Application) over = Application->MainForm();
      // Owner centering falls back to the main form, and both fall back to the whole screen when
      // there is no such form or it is this form.
      if (over && over != this) area = over->BoundsRect();
      break;
    }
    default: return;
  }
  // On a 1920x1080 screen a 320x240 form goes to (800, 420).
  SetBounds(area.left + (area.right - area.left - Width()) / 2, area.top + (area.bottom - area.top - Height()) / 2,
            Width(), Height());
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (Showing()) {
    // fsShowing is set while OnShow runs, which is before ShowWindow makes the window appear.
    form_state_.Include(fsShowing);
    PlaceOnFirstShow();
    Guarded(this, [this] { DoShow(); });
    UpdateScrollRange();
    ShowWindow(Handle(), ShowCommand(window_state_));
    if (form_style_ == fsMDIChild) form_state_.Include(fsCreatedMDIChild);
    form_state_.Exclude(fsShowing);
  } else {
    // OnHide runs before the window is hidden.
    Guarded(this, [this] { DoHide(); });
    ShowWindow(Handle(), SW_HIDE);
  }
}

void TCustomForm::DoShow() { Fire(OnShow, this); }
void TCustomForm::DoHide() { Fire(OnHide, this); }

void TCustomForm::Show() {
  SetVisible(true);
  // SetVisible alone may not show an MDI child that was already visible, so the control state is
  // pushed.
  if (!Showing()) UpdateControlState();  // visible already, but not shown yet (an MDI child)
  // Moves the window to the top of the Z order without moving or sizing it.
  if (HandleAllocated()) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool TCustomForm::Active() { return HandleAllocated() && GetActiveWindow() == Handle(); }

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == active_control_) return;
  // Null clears the choice. Otherwise the control must be on this form, must not be the form
  // itself, and must be focusable unless the form is loading.
  if (control && (control == this || GetParentForm(control) != this || (!IsLoading() && !control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  active_control_ = control;
  // While inactive, the choice is only stored; WMActivate focuses it later.
  if (!IsLoading() && Active()) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* control) {
  const bool wasActive = Active();
  SetActiveControl(control);
  // Activating the form then focuses the chosen control through SetWindowFocus.
  if (!wasActive) SetFocus();
}

void TCustomForm::SetFocus() {
  if (!Visible() || !Enabled()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
  TWinControl* target = active_control_;
  // Falls back to the first tab-stop control, then to the form's own window.
  if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true, false);
  if (target && target->CanFocus())
    ::SetFocus(target->Handle());
  else if (HandleAllocated())
    ::SetFocus(Handle());
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  // entered_ moves up to the control's parent, so the next focus change exits from there.
  if (control->ContainsControl(active_control_)) active_control_ = nullptr;
  if (control->ContainsControl(entered_)) entered_ = control->Parent();
  if (HandleAllocated() && control->HandleAllocated()) {
    HWND focus = GetFocus();
    // The Win32 focus is taken back only when it sits in the control or one of its child windows.
    if (focus == control->Handle() || IsChild(control->Handle(), focus)) ::SetFocus(Handle());
  }
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  // Returns false when the form is being destroyed or the control is already entered; no messages
  // are sent then.
  if (IsDestroying() || control == entered_) return false;
  if (control != this) active_control_ = control;
  // Leave the old chain up to the control both chains share, then enter the new one.
  TWinControl* common = entered_;
  // CM_EXIT goes from the old control outward until an ancestor's ContainsControl accepts the new
  // control; the walk also stops when it runs out of parents.
  while (common && !common->ContainsControl(control)) {
    common->Perform(CM_EXIT);
    common = common->Parent();
  }
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
  std::vector<TWinControl*> chain;
  // The new chain is collected up to the shared ancestor and reversed, so an outer panel gets
  // CM_ENTER before the edit inside it.
  for (TWinControl* w = control; w && w != common && w != this; w = w->Parent()) chain.push_back(w);
  entered_ = control;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Perform(CM_ENTER);
  if (control && control != this) control->Perform(CM_UIACTIVATE);
  return true;
}

void TCustomForm::WMActivate(TMessage& message) {
  TWinControl::Dispatch(message);
  if (LOWORD(message.WParam) != WA_INACTIVE) {
    form_state_.Include(fsActivated);
    Screen->SetActiveForm(this);
    // Focus is restored only if the window is not minimized.
    if (!IsIconic(Handle())) SetWindowFocus();
    Fire(OnActivate, this);
  } else {
    Fire(OnDeactivate, this);
  }
  message.Result = 0;
}

void TCustomForm::CMDialogKey(TMessage& message) {
  const auto key = static_cast<WORD>(message.WParam);
  const bool altDown = AltHeld(message.LParam);
  // Any key with Alt held goes straight to the base.
  if (!altDown) {
    switch (key) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          // Tab without Ctrl moves through the whole form, backward with Shift; Result 1 marks the
          // key as used. Ctrl+Tab falls through to the base.
          SelectNext(active_control_, GetKeyState(VK_SHIFT) >= 0, true);
          message.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (active_control_ && active_control_->Parent()) {
          // Arrows move only among the active control's siblings, forward for Right and Down.
          active_control_->Parent()->SelectNext(active_control_, key == VK_RIGHT || key == VK_DOWN, false);
          message.Result = 1;
          return;
        }
        break;
    }
  }
  TWinControl::Dispatch(message);
}

bool TCustomForm::CloseQuery() {
  // Any MDI child that refuses stops the close before this form's OnCloseQuery runs.
  for (TCustomForm* child : CollectMDIChildren())
    if (!child->CloseQuery()) return false;
  bool canClose = true;
  Fire(OnCloseQuery, this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) { Fire(OnClose, this, action); }

void TCustomForm::Close() {
  // A modal form only gets mrCancel; the ShowModal loop then runs CloseQuery and OnClose.
  if (form_state_.Contains(fsModal)) {
    modal_result_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  // Default action: an MDI child minimizes if it has a minimize icon and otherwise stays; any
  // other form hides. OnClose may change this.
  TCloseAction action = form_style_ == fsMDIChild ? (border_icons_.Contains(biMinimize) ? caMinimize : caNone) : caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application for any action but caNone; caFree releases the
  // form.
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else if (action == caHide)
    Hide();
  else if (action == caMinimize)
    SetWindowState(wsMinimized);
  else
    Release();
}

void TCustomForm::WMClose(TMessage&) { Close(); }

// The child that loses the activation hears of it first, then the one that gains it.
void TCustomForm::WMMDIActivate(TMessage& message) {
  TWinControl::Dispatch(message);
  if (form_style_ != fsMDIChild || !HandleAllocated()) return;
  // LParam is the child being activated and WParam the one being deactivated.
  if (reinterpret_cast<HWND>(message.LParam) == Handle())
    MergeMenu(true);
  else if (reinterpret_cast<HWND>(message.WParam) == Handle())
    MergeMenu(false);
}

TCustomForm* TCustomForm::MDIFrame() {
  if (form_style_ != fsMDIChild || !HandleAllocated()) return nullptr;
  HWND client = GetParent(Handle());
  // A child's parent is the MDICLIENT window and that window's parent is the frame, mapped back to
  // its control.
  return client ? dynamic_cast<TCustomForm*>(FindControl(GetParent(client))) : nullptr;
}

void TCustomForm::MergeMenu(bool merge) {
  TCustomForm* frame = MDIFrame();
  TMainMenu* own = MainMenuOf(this);
  TMainMenu* bar = frame ? MainMenuOf(frame) : nullptr;
  if (!own || !bar) return;
  if (merge)
    bar->Merge(own);
  else
    bar->Unmerge(own);
}

void TCustomForm::Release() {
  // Posting defers the free until the queued messages are handled, so a handler can release its
  // own form; with no window nothing happens.
  if (HandleAllocated()) PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) { Free(this); }

TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || form_state_.Contains(fsModal) || form_style_ == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // Ends any mouse capture so a drag in another window does not continue under the modal loop.
  if (HWND captured = GetCapture()) SendMessageA(captured, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  form_state_.Include(fsModal);
  HWND activeBefore = GetActiveWindow();
  // Collected before Show, so the form's own window is never disabled.
  const std::vector<HWND> disabled = DisableTaskWindows(HandleAllocated() ? Handle() : nullptr);
  // Detects the form being freed during the loop, after which it returns mrCancel without touching
  // the form.
  TWeakRef<TCustomForm> self(this);
  modal_result_ = mrNone;
  try {
    Show();
    while (self && modal_result_ == mrNone) {
      Application->HandleMessage();
      if (!self) break;
      if (Application->Terminated()) {
        modal_result_ = mrCancel;
      } else if (modal_result_ != mrNone) {
        // A refusing CloseQuery, or OnClose setting caNone, resets the result and keeps the loop
        // running; caFree posts the release and ends the loop.
        TCloseAction action = caNone;
        if (CloseQuery()) {
          action = caHide;
          DoClose(action);
        }
        if (action == caNone) modal_result_ = mrNone;
        if (action == caFree) Release();
      }
    }
  } catch (...) {
    // Before the exception passes on, the other windows are enabled again, and the modal state is
    // cleared if the form still exists.
    for (HWND wnd : disabled) EnableWindow(wnd, TRUE);
    if (self) form_state_.Exclude(fsModal);
    throw;
  }
  for (HWND wnd : disabled) EnableWindow(wnd, TRUE);
  // Gives the activation back to the window active before, if it still exists.
  if (activeBefore && IsWindow(activeBefore)) SetActiveWindow(activeBefore);
  if (!self) return mrCancel;
  Hide();
  form_state_.Exclude(fsModal);
  return modal_result_;
}

void TCustomForm::WMGetMinMaxInfo(TMessage& message) {
  TWinControl::Dispatch(message);
  MINMAXINFO* info = MinMaxInfo(message);
  const TSizeConstraints& k = Constraints();
  // Only positive constraints override the system's track sizes: MinWidth 200 stops dragging
  // narrower than 200.
  if (k.MinWidth > 0) info->ptMinTrackSize.x = k.MinWidth;
  if (k.MinHeight > 0) info->ptMinTrackSize.y = k.MinHeight;
  if (k.MaxWidth > 0) info->ptMaxTrackSize.x = k.MaxWidth;
  if (k.MaxHeight > 0) info->ptMaxTrackSize.y = k.MaxHeight;
}

void TCustomForm::WMSizeState(TMessage& message) {
  // Other WParam values, such as SIZE_MAXSHOW, leave the stored state.
  switch (message.WParam) {
    case SIZE_MINIMIZED: window_state_ = wsMinimized; break;
    case SIZE_MAXIMIZED: window_state_ = wsMaximized; break;
    case SIZE_RESTORED: window_state_ = wsNormal; break;
  }
  TWinControl::Dispatch(message);
}

void TCustomForm::SetAutoScroll(bool value) {
  if (auto_scroll_ == value) return;
  auto_scroll_ = value;
  if (value) {
    UpdateScrollRange();
  } else if (HandleAllocated()) {
    // Turning it off scrolls the controls back to the origin and hides both bars.
    ScrollTo({0, 0});
    ShowScrollBar(Handle(), SB_BOTH, FALSE);
  }
}

void TCustomForm::UpdateScrollRange() {
  // A frame's client area is covered by MDICLIENT, so frames keep no bars of their own.
  if (!auto_scroll_ || !HandleAllocated() || form_style_ == fsMDIForm) return;
  int right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    // Adds the scroll offset back to get unscrolled extents: at offset 100, a control at Left -50
    // with Width 200 reaches 250.
    right = std::max<int>(right, c->Left() + c->Width() + scroll_pos_.x);
    bottom = std::max<int>(bottom, c->Top() + c->Height() + scroll_pos_.y);
  }
  // A bar that shows narrows the client area and may make the other one needed: twice.
  for (int pass = 0; pass < 2; ++pass) {
    RECT client{};
    GetClientRect(Handle(), &client);
    // A bar shows while the page is smaller than the range: right 500 with client 400 gives range
    // 0..499 and page 400.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, right - 1, static_cast<UINT>(client.right),
                  scroll_pos_.x, 0};
    SetScrollInfo(Handle(), SB_HORZ, &si, TRUE);
    si.nMax = bottom - 1;
    si.nPage = static_cast<UINT>(client.bottom);
    si.nPos = scroll_pos_.y;
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  }
  // What the bars allow now (a larger client area scrolls the controls back).
  RECT client{};
  GetClientRect(Handle(), &client);
  // The largest offset is extent minus client size: right 500, client 400 and offset 150 clamp to
  // 100.
  ScrollTo({std::clamp<int>(scroll_pos_.x, 0, std::max<int>(0, right - static_cast<int>(client.right))),
            std::clamp<int>(scroll_pos_.y, 0, std::max<int>(0, bottom - static_cast<int>(client.bottom)))});
}

void TCustomForm::ScrollTo(POINT pos) {
  // Scrolling from 0 to 30 gives dx -30, moving every control 30 pixels left.
  const int dx = scroll_pos_.x - pos.x, dy = scroll_pos_.y - pos.y;
  if (dx == 0 && dy == 0) return;
  scroll_pos_ = pos;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  if (!HandleAllocated()) return;
  SetScrollPos(Handle(), SB_HORZ, pos.x, TRUE);
  SetScrollPos(Handle(), SB_VERT, pos.y, TRUE);
  Invalidate();
}

void TCustomForm::WMScroll(TMessage& message) {
  const int bar = message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(Handle(), bar, &si)) return;
  const int page = std::max<int>(static_cast<int>(si.nPage), 1);
  // With range 0..499 and page 400, the last position is 100.
  const int last = std::max(0, si.nMax - page + 1);
  int pos = bar == SB_HORZ ? scroll_pos_.x : scroll_pos_.y;
  switch (LOWORD(message.WParam)) {
    // A line step is 8 pixels.
    case SB_LINEUP: pos -= 8; break;
    case SB_LINEDOWN: pos += 8; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // The thumb position comes from the 16-bit HIWORD.
    case SB_THUMBPOSITION: pos = HIWORD(message.WParam); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = last; break;
    default: return;
  }
  pos = std::clamp(pos, 0, last);
  ScrollTo(bar == SB_HORZ ? POINT{pos, scroll_pos_.y} : POINT{scroll_pos_.x, pos});
  message.Result = 0;
}

std::vector<TCustomForm*> TCustomForm::CollectMDIChildren() {
  std::vector<TCustomForm*> children;
  // Rebuilt on each call from Screen's forms whose window sits in this client; MDIChildren's at()
  // throws std::out_of_range for a bad index.
  if (form_style_ != fsMDIForm || !client_handle_) return children;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->FormStyle() == fsMDIChild && f->HandleAllocated() && GetParent(f->Handle()) == client_handle_)
      children.push_back(f);
  }
  return children;
}

int TCustomForm::MDIChildCount() { return static_cast<int>(CollectMDIChildren().size()); }

TCustomForm* TCustomForm::MDIChildren(int index) { return CollectMDIChildren().at(index); }

TCustomForm* TCustomForm::ActiveMDIChild() {
  if (!client_handle_) return nullptr;
  // WM_MDIGETACTIVE returns the active child's window, which is mapped back to its form; the
  // result is null when there is none.
  auto wnd = reinterpret_cast<HWND>(SendMessageA(client_handle_, WM_MDIGETACTIVE, 0, 0));
  return dynamic_cast<TCustomForm*>(FindControl(wnd));
}

}  // namespace kw
