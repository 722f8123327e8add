/*
 * Binds a TacScrollWnd to a window, subclasses its procedure and routes skinned messages. The
 * constructor turns off visual styles and settles the skin state; Create saves the look, then
 * InitScrollHook makes both bars, reads the scroll styles, stores the object under ScrollWndProp
 * and subclasses the window. NcCalcSize hides the scroll styles from the old procedure so it
 * reserves no bar space, records the border edges and takes the bars' thickness itself; BarRect,
 * CornerRect and NcHitTest rebuild the bars' places from those edges. Mouse messages go to the
 * shared TacScrollMouse and paints to PaintScrollBars. After any call into the old procedure a
 * TacLifeCheck confirms the object is still there.
 */
#include "skin/core/win32/acSBUtils.h"

#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/acSBMouse.h"
#include "skin/core/win32/acSBPaint.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sRedraw.h"
#include "skin/core/win32/sSkinCommands.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

// The system command a press on the vertical bar starts its own scroll loop with (SC_VSCROLL
// plus the hit code); the skinned bar runs the press itself.
constexpr WPARAM ScVScrollFromBar = SC_VSCROLL | HTVSCROLL;

// The theme library's switch for a window's visual styles; missing on old systems.
class TThemeSwitch {
 public:
  TThemeSwitch() {
    // Loaded at run time; fn_ stays null when the library or the function is missing, and Set then
    // does nothing.
    lib_ = LoadLibraryA("UXTHEME");
    if (lib_) fn_ = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib_, "SetWindowTheme")));
  }
  ~TThemeSwitch() {
    if (lib_) FreeLibrary(lib_);
  }
  void Set(HWND wnd, const wchar_t* app, const wchar_t* id) const {
    if (fn_) fn_(wnd, app, id);
  }

 private:
  using Fn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  HMODULE lib_ = nullptr;
  Fn fn_ = nullptr;
};

const TThemeSwitch& ThemeSwitch() {
  // One instance for the process, made on first use and released at exit.
  static const TThemeSwitch themes;
  return themes;
}

bool IsBarHit(WPARAM hitTest) { return hitTest == HTHSCROLL || hitTest == HTVSCROLL; }

// sbfStyleBar when the style has the bit, e.g. WS_HSCROLL for the horizontal bar, otherwise 0.
std::uint16_t StyleBarFlags(LONG style, LONG bit) { return (style & bit) ? sbfStyleBar : 0; }

}  // namespace

// ----- Life and hook -----

TacScrollWnd::TacScrollWnd(HWND handle, TsCommonData* skinData, TsSkinManager* skinManager)
    : Handle(handle), SkinManager(skinManager) {
  // A single space matches no theme, so the window is drawn without visual styles; the destructor
  // passes nulls to give the default back.
  ThemeSwitch().Set(handle, L" ", L" ");
  if (!skinData) {
    // With no skin state given, the object owns one and sets the manager only when one was passed.
    own_skin_data_ = std::make_unique<TsCommonData>(this, true);
    if (skinManager) own_skin_data_->SetSkinManager(skinManager);
    SkinData = own_skin_data_.get();
  } else {
    SkinData = skinData;
    // A given skin state also supplies the manager when none was passed.
    if (!SkinManager) SkinManager = skinData->GetSkinManager();
  }
  // An empty section falls back to Edit.
  if (SkinData->SkinSection().empty()) SkinData->SetSkinSection(skinfile::Edit);
}

void TacScrollWnd::Create(bool repaint) {
  // The look is saved before hooking, so UnhookScrollWnd's RestoreStdParams has something to
  // restore.
  SaveStdParams();
  SkinParamsApplied = false;
  InitScrollHook(this, Handle, repaint);
}

TacScrollWnd::~TacScrollWnd() {
  // Only a window still hooked is unhooked here, and without repainting.
  if (!Destroyed && hook_.Installed()) {
    if (IsWindow(Handle)) ThemeSwitch().Set(Handle, nullptr, nullptr);
    UnhookScrollWnd(this, false);
  }
  SkinManager = nullptr;
  SkinData = nullptr;
}

void TacScrollWnd::CallOldProc(TMessage& message) { hook_.CallPrevious(message); }

LRESULT TacScrollWnd::CallOldProc(UINT msg, WPARAM wparam, LPARAM lparam) {
  return hook_.CallPrevious(msg, wparam, lparam);
}

TsSkinManager* TacScrollWnd::Manager() const {
  // Own manager first, then the skin state's, then DefaultManager when there is no skin state.
  if (SkinManager) return SkinManager;
  return SkinData ? SkinData->GetSkinManager() : DefaultManager;
}

bool TacScrollWnd::Skinned() const { return SkinData && SkinData->Skinned(); }

TacScrollBar* TacScrollWnd::Bar(int kind) const {
  return kind == SB_HORZ ? HorzBar.get() : kind == SB_VERT ? VertBar.get() : nullptr;
}

void InitScrollHook(TacScrollWnd* wnd, HWND handle, bool repaint) {
  wnd->SendingScroll = false;
  wnd->Handle = handle;
  // Each call makes both bars anew.
  wnd->HorzBar = std::make_unique<TacScrollBar>(wnd, SB_HORZ);
  wnd->VertBar = std::make_unique<TacScrollBar>(wnd, SB_VERT);
  wnd->LeftScrollBar = (GetWindowLongA(handle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  // The property is set before subclassing, so GetScrollWnd finds the object from the first hooked
  // message on.
  SetPropA(handle, ScrollWndProp, wnd);
  const LONG style = GetWindowLongA(handle, GWL_STYLE);
  wnd->HorzBar->Flags = StyleBarFlags(style, WS_HSCROLL);
  wnd->VertBar->Flags = StyleBarFlags(style, WS_VSCROLL);
  wnd->PreventStyleChange = false;
  wnd->hook_.Subclass(handle, TWndMethod(wnd, &TacScrollWnd::WndProc));
  if (repaint) RefreshFrame(handle, true);
}

// Takes the hook off (a hook with another one above it stays as a pass-through) and forgets
// the mouse state of the window.
void UnhookScrollWnd(TacScrollWnd* wnd, bool repaint) {
  // A second unhook returns at once.
  if (wnd->Destroyed) return;
  wnd->Destroyed = true;
  const HWND handle = wnd->Handle;
  // Drops any hot, pressed or captured state the shared mouse keeps for this window.
  ScrollMouseOf(wnd)->Forget(handle);
  wnd->ThumbTracking = false;
  wnd->hook_.Remove();
  // The property may already bind another object to the window.
  if (GetPropA(handle, ScrollWndProp) == wnd) RemovePropA(handle, ScrollWndProp);
  // Restores the look saved by SaveStdParams in Create.
  wnd->RestoreStdParams();
  if (repaint && IsWindow(handle)) RefreshFrame(handle, true);
}

void RemoveScrollHook(HWND handle, bool freeObject, bool repaint, std::unique_ptr<TacScrollWnd>& wnd) {
  if (!wnd) return;
  if (!wnd->Destroyed) {
    UnhookScrollWnd(wnd.get(), false);
    // Even with repaint false the frame is redrawn, through WM_NCPAINT.
    if (IsWindow(handle)) RefreshFrame(handle, repaint);
  }
  if (freeObject) wnd.reset();
}

void RefreshFrame(HWND handle, bool repaint) {
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, so the bars' space is recomputed;
  // otherwise only WM_NCPAINT with wParam 1 repaints the whole frame.
  if (repaint)
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  else
    SendMessageA(handle, WM_NCPAINT, 1, 0);
}

// nullptr for a window without the property.
TacScrollWnd* GetScrollWnd(HWND handle) { return static_cast<TacScrollWnd*>(GetPropA(handle, ScrollWndProp)); }

TacScrollBar* GetScrollBarOf(HWND handle, int kind) {
  TacScrollWnd* wnd = GetScrollWnd(handle);
  return wnd ? wnd->Bar(kind) : nullptr;
}

bool SetMinThumbSize(HWND handle, int which, int size) {
  TacScrollWnd* wnd = GetScrollWnd(handle);
  if (!wnd) return false;
  // mtsBoth matches both tests; a bar not yet made is skipped.
  if ((which == mtsHorz || which == mtsBoth) && wnd->HorzBar) wnd->HorzBar->MinThumbSize = size;
  if ((which == mtsVert || which == mtsBoth) && wnd->VertBar) wnd->VertBar->MinThumbSize = size;
  return true;
}

void RefreshScrolls(TacScrollWnd* wnd, bool repaint) {
  if (!wnd || !wnd->HorzBar || !wnd->VertBar || wnd->Destroyed) return;
  // Both bars reread their scroll info before being painted into the window DC.
  wnd->HorzBar->ReadInfo();
  wnd->VertBar->ReadInfo();
  if (repaint) PaintScrollBars(wnd, wnd->Handle, nullptr, -1, 0);
}

// ----- Geometry in the window -----

RECT TacScrollWnd::BarRect(const TacScrollBar* bar) const {
  RECT w{};
  GetWindowRect(Handle, &w);
  // A hidden bar has thickness 0, so the other bar runs the full length.
  const int vThick = VertBar->Visible ? GetScrollMetric(VertBar.get(), true, false) : 0;
  const int hThick = HorzBar->Visible ? GetScrollMetric(HorzBar.get(), true, false) : 0;
  RECT r{};
  if (bar == HorzBar.get()) {
    r.left = w.left + LeftEdge + (LeftScrollBar ? vThick : 0);
    // E.g. window right 300, RightEdge 2 and vThick 17 give right 281 when the vertical bar stands
    // at the right.
    r.right = w.right - RightEdge - (LeftScrollBar ? 0 : vThick);
    r.bottom = w.bottom - BottomEdge;
    r.top = r.bottom - hThick;
    return r;
  }
  r.top = w.top + TopEdge;
  // The vertical bar stops above the horizontal one.
  r.bottom = w.bottom - BottomEdge - hThick;
  r.left = LeftScrollBar ? w.left + LeftEdge : w.right - RightEdge - vThick;
  r.right = r.left + vThick;
  return r;
}

RECT TacScrollWnd::CornerRect() const {
  if (!HorzBar->Visible || !VertBar->Visible) return RECT{};
  const RECT h = BarRect(HorzBar.get()), v = BarRect(VertBar.get());
  // The square between the bars' ends, on the side of the vertical bar, e.g. h.right to v.right
  // across the horizontal bar's rows.
  return LeftScrollBar ? RECT{v.left, h.top, h.left, h.bottom} : RECT{h.right, h.top, v.right, h.bottom};
}

bool TacScrollWnd::GripShown() const {
  const HWND parent = GetParent(Handle);
  // Parentless and non-child windows always show the grip; a child shows it only when its bottom
  // corner on the vertical bar's side lies on the parent's client corner.
  if (!parent || !(GetWindowLongA(Handle, GWL_STYLE) & WS_CHILD)) return true;
  RECT w{}, client{};
  GetWindowRect(Handle, &w);
  GetClientRect(parent, &client);
  POINT corner{LeftScrollBar ? client.left : client.right, client.bottom};
  ClientToScreen(parent, &corner);
  return w.bottom == corner.y && (LeftScrollBar ? w.left == corner.x : w.right == corner.x);
}

bool TacScrollWnd::BarActive(const TacScrollBar* bar) const {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  // A failed call counts as unusable; rgstate[0] is the state of the whole bar.
  if (!GetScrollBarInfo(Handle, Horizontal(bar) ? OBJID_HSCROLL : OBJID_VSCROLL, &info)) return false;
  return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
}

// ----- The message map -----

void TacScrollWnd::WndProc(TMessage& message) {
  switch (message.Msg) {
    // Destruction is handled even when the window is not skinned, so the hook always comes off.
    case WM_DESTROY:
    case WM_NCDESTROY: return WMDestroy(message);
  }
  // An unskinned window passes every other message straight on.
  if (!Skinned()) return CallOldProc(message);
  switch (message.Msg) {
    case SM_ALPHACMD: return SkinCommand(message);
    case WM_MOUSEMOVE: return ToMouse(&TacScrollMouse::MouseMove, message);
    case WM_LBUTTONUP: return ToMouse(&TacScrollMouse::ButtonUp, message);
    case WM_CAPTURECHANGED: return WMCaptureChanged(message);
    case WM_TIMER: return WMTimer(message);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return WMNCLButtonDown(message);
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP: return WMNCOtherButton(message);
    case WM_SYSCOMMAND: return WMSysCommand(message);
    case WM_NCHITTEST: return NcHitTest(message);
    case WM_NCMOUSEMOVE: return ToMouse(&TacScrollMouse::NcMouseMove, message);
    case WM_NCCALCSIZE: return NcCalcSize(message);
    case WM_STYLECHANGED: return WMStyleChanged(message);
    case WM_NCPAINT: return WMNCPaint(message);
    case WM_MOUSEWHEEL:
    case CM_MOUSEWHEEL: return WMMouseWheel(message);
    case CM_FOCUSCHANGED: return CMFocusChanged(message);
  }
  CallOldProc(message);
}

void TacScrollWnd::ToMouse(TMouseHandler handler, TMessage& message) {
  // The shared pointer keeps the mouse state alive for the whole handler call.
  const std::shared_ptr<TacScrollMouse> mouse = ScrollMouseOf(this);
  ((*mouse).*handler)(*this, message);
}

void TacScrollWnd::WMDestroy(TMessage& message) {
  // The hook comes off before the old procedure sees the destroy.
  UnhookScrollWnd(this, false);
  CallOldProc(message);
}

void TacScrollWnd::SkinCommand(TMessage& message) {
  switch (SkinCmdCode(message)) {
    case SKC_PARENTUPDATED:
      // The parent's update ends a pending one with a full redraw; the command is passed on either
      // way.
      if (SkinData->Updating) {
        SkinData->Updating = false;
        RedrawWindow(Handle, nullptr, nullptr, RedrawFull);
      }
      break;
    case SKC_QUERYSKINNED: return AnswerSkinned(message);
  }
  CallOldProc(message);
}

void TacScrollWnd::WMCaptureChanged(TMessage& message) {
  const TacLifeCheck life(*this);
  ScrollMouseOf(this)->CaptureChanged(*this, message);
  // Only freeing stops the pass-on here; an unhooked object still passes the message.
  if (life.Freed()) return;
  CallOldProc(message);
}

void TacScrollWnd::WMTimer(TMessage& message) {
  const TacLifeCheck life(*this);
  ToMouse(&TacScrollMouse::Timer, message);
  if (life.Lost()) return;
  // The bars are repainted after the timer unless a scroll is being sent or the thumb is tracked.
  if (!SendingScroll && !ThumbTracking) RefreshScrolls(this, true);
}

void TacScrollWnd::WMNCLButtonDown(TMessage& message) {
  // A press on a bar is run by the shared mouse state, not by the system's scroll loop.
  if (IsBarHit(message.WParam)) return ToMouse(&TacScrollMouse::ButtonDown, message);
  CallOldProc(message);
}

// The other buttons do nothing on a skinned bar.
void TacScrollWnd::WMNCOtherButton(TMessage& message) {
  if (IsBarHit(message.WParam)) {
    message.Result = 0;
    return;
  }
  CallOldProc(message);
}

void TacScrollWnd::WMSysCommand(TMessage& message) {
  // The system's vertical bar loop is dropped; the press already went to the mouse state.
  if (LOWORD(message.WParam) == ScVScrollFromBar) return;
  CallOldProc(message);
}

void TacScrollWnd::WMStyleChanged(TMessage& message) {
  // The non-client calculation hides the bar styles for a moment; that change is not news.
  if (PreventStyleChange) {
    message.Result = 0;
    return;
  }
  // Keeps LeftScrollBar in step when WS_EX_LEFTSCROLLBAR changes.
  if (message.WParam == static_cast<WPARAM>(GWL_EXSTYLE))
    LeftScrollBar = (message.LParamAs<STYLESTRUCT>()->styleNew & WS_EX_LEFTSCROLLBAR) != 0;
  CallOldProc(message);
}

void TacScrollWnd::WMNCPaint(TMessage& message) {
  // The old procedure paints the border (and, as the style still asks for them, the system's
  // bars); the skinned bars go over them.
  const TacLifeCheck life(*this);
  CallOldProc(message);
  // The old procedure may free or unhook the object.
  if (life.Lost()) return;
  SkinData->Updating = SkinData->GetUpdating();
  // Bars are not painted during an update or while a scroll is being sent.
  if (!SkinData->Updating && !SendingScroll) PaintScrollBars(this, Handle, nullptr, -1, message.LParam);
}

void TacScrollWnd::WMMouseWheel(TMessage& message) {
  const TacLifeCheck life(*this);
  CallOldProc(message);
  if (life.Lost()) return;
  // The wheel may have moved the position, so the bars are reread and repainted.
  if (!SendingScroll) RefreshScrolls(this, true);
}

void TacScrollWnd::CMFocusChanged(TMessage& message) {
  const TacLifeCheck life(*this);
  CallOldProc(message);
  if (life.Lost()) return;
  RefreshScrolls(this, true);
}

// ----- Non-client area -----

void TacScrollWnd::NcCalcSize(TMessage& message) {
  RECT* rect = message.LParamAs<RECT>();
  const RECT proposed = *rect;
  const LONG style = GetWindowLongA(Handle, GWL_STYLE);
  if (style & (WS_HSCROLL | WS_VSCROLL)) {
    // With the scroll styles taken off, the old procedure reserves no bar space;
    // PreventStyleChange swallows the style messages this causes, and the styles are put back
    // right after.
    PreventStyleChange = true;
    SetWindowLongA(Handle, GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
    CallOldProc(message);
    SetWindowLongA(Handle, GWL_STYLE, style);
    PreventStyleChange = false;
  } else {
    CallOldProc(message);
  }
  RECT& client = *rect;
  // The edges are what the old procedure took for borders, e.g. proposed left 100 and client left
  // 102 give LeftEdge 2.
  LeftEdge = client.left - proposed.left;
  RightEdge = proposed.right - client.right;
  TopEdge = client.top - proposed.top;
  BottomEdge = proposed.bottom - client.bottom;
  HorzBar->Flags = StyleBarFlags(style, WS_HSCROLL);
  const int hThick = GetScrollMetric(HorzBar.get(), true, false);
  // A bar is shown only when its style is set and it fits, e.g. a 17-pixel bar in a client 10
  // pixels high stays hidden.
  HorzBar->Visible = HorzBar->Flags == sbfStyleBar && hThick <= HeightOf(client);
  // The horizontal bar's rows come off the client before the vertical bar is checked against the
  // client's width.
  if (HorzBar->Visible) client.bottom -= hThick;
  VertBar->Flags = StyleBarFlags(style, WS_VSCROLL);
  const int vThick = GetScrollMetric(VertBar.get(), true, false);
  VertBar->Visible = VertBar->Flags == sbfStyleBar && vThick <= WidthOf(client);
  if (!VertBar->Visible) return;
  if (LeftScrollBar) client.left += vThick;
  else client.right -= vThick;
}

void TacScrollWnd::NcHitTest(TMessage& message) {
  const POINT p = LParamPoint(message.LParam);
  if (HorzBar->Visible && InRect(BarRect(HorzBar.get()), p)) {
    // A disabled bar answers HTNOWHERE, so a click on it starts nothing.
    message.Result = BarActive(HorzBar.get()) ? HTHSCROLL : HTNOWHERE;
    return;
  }
  if (VertBar->Visible && InRect(BarRect(VertBar.get()), p)) {
    message.Result = BarActive(VertBar.get()) ? HTVSCROLL : HTNOWHERE;
    return;
  }
  if (HorzBar->Visible && VertBar->Visible && InRect(CornerRect(), p) && GripShown()) {
    // The grip answers as the bottom-right sizing border.
    message.Result = HTBOTTOMRIGHT;
    return;
  }
  CallOldProc(message);
}

}  // namespace kw
