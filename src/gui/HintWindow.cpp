/*
 * Shows tooltips: a THintManager timer looks every 50 ms at the control under the mouse, and once
 * the mouse has stayed on a control that WantsHint for hint_pause_, it fills a THintInfo, lets the
 * control change or veto it through CM_HINTSHOW, sizes the text and shows THintWindow below the
 * cursor. The hint is cancelled when the mouse moves to another control, a mouse button is down,
 * or hide_pause_ runs out. Hints() makes one manager, owned by the Application, on first call.
 */
#include "gui/HintWindow.h"

#include <algorithm>

#include "gui/Application.h"
#include "gui/GdiHandle.h"
#include "gui/Timer.h"

namespace kw {

namespace {

constexpr unsigned kTick = 50;  // how often the manager looks at the mouse

// Whether the control (or a parent it takes ShowHint from) wants its hint shown.
std::string HintOf(TControl* control) {
  // Returns the nearest non-empty Hint walking up through the parents, or an empty string if none
  // has one.
  for (TControl* c = control; c; c = c->Parent())
    if (!c->Hint().empty()) return c->Hint();
  return {};
}

}  // namespace

// ---- THintWindow -------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetVisible(false);
  SetParentColor(false);
  SetColor(clInfoBk);
  Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  params.WndParent = Application->Handle();
  params.Menu = nullptr;  // a top-level window has no child id
  params.WindowClass.style |= CS_SAVEBITS;
}

void THintWindow::Dispatch(TMessage& message) {
  // A hint never takes the mouse or the focus.
  if (message.Msg == WM_NCHITTEST) {
    // HTTRANSPARENT sends mouse messages on to the window beneath.
    message.Result = HTTRANSPARENT;
    return;
  }
  if (message.Msg == WM_MOUSEACTIVATE) {
    message.Result = MA_NOACTIVATE;
    return;
  }
  TCustomControl::Dispatch(message);
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
  // A non-positive maxWidth falls back to 300 pixels; DT_CALCRECT with DT_WORDBREAK keeps that
  // width and sets bottom to the height of the wrapped text.
  RECT r{0, 0, maxWidth > 0 ? maxWidth : 300, 0};
  {
    const TWindowDC screen(nullptr);
    const TSelectedObject font(screen.Get(), Font()->Handle());
    DrawTextA(screen.Get(), hint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  }
  // Extra room beyond the measured text, since Paint starts the text 2 pixels right and 1 down.
  r.right += 6;
  r.bottom += 2;
  return r;
}

void THintWindow::ActivateHint(RECT rect, const std::string& hint) {
  SetCaption(hint);
  // Kept on the screen's work area.
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Moves the rect back inside the work area when it fits: width 200 at left 1900 with a work area
  // ending at 1920 moves to 1720; a rect wider than the area starts at its left edge.
  rect.left = std::max<LONG>(work.left, std::min<LONG>(rect.left, work.right - w));
  rect.top = std::max<LONG>(work.top, std::min<LONG>(rect.top, work.bottom - h));
  SetBounds(rect.left, rect.top, w, h);
  SetWindowPos(Handle(), HWND_TOPMOST, rect.left, rect.top, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  active_ = true;
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  active_ = false;
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void THintWindow::Paint() {
  TCanvas* canvas = Canvas();
  RECT r = ClientRect();
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(r);
  HDC dc = canvas->Handle();
  TSelectedObject font(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  r.left += 2;
  r.top += 1;
  const std::string text = Caption();
  DrawTextA(dc, text.c_str(), -1, &r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// ---- THintManager ------------------------------------------------------------------------------

THintManager::THintManager(TComponent* owner) : TComponent(owner) {
  window_ = Create<THintWindow>(this);
  timer_ = Create<TTimer>(this);
  timer_->SetInterval(kTick);
  timer_->SetOnTimer(TNotifyEvent(this, &THintManager::Tick));
}

bool THintManager::WantsHint(TControl* control) {
  if (!control || !Application->ShowHint()) return false;
  return control->ShowHint() && !HintOf(control).empty();
}

void THintManager::Tick(TObject*) {
  TControl* over = MouseControl();
  const bool buttons = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
  if (window_->Active()) {
    // Time is counted in ticks, so the hide timeout is only as exact as kTick.
    shown_for_ += kTick;
    if (over != hint_control_.Get() || buttons || shown_for_ >= hide_pause_) CancelHint();
    return;
  }
  // A new control under the mouse, or none, restarts the wait, so the pause counts only time spent
  // over one control.
  if (over != watched_.Get()) {
    watched_ = over;
    waited_ = 0;
    return;
  }
  if (!WantsHint(over) || buttons) return;
  waited_ += kTick;
  if (waited_ < hint_pause_) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  ActivateHint(over, cursor);
  // Reset whether or not a hint was shown, so a vetoed or empty hint is tried again only after
  // another full pause.
  waited_ = 0;
}

bool THintManager::ActivateHint(TControl* control, POINT cursor) {
  if (!WantsHint(control)) return false;
  THintInfo info;
  info.HintControl = control;
  info.CursorPos = control->ScreenToClient(cursor);
  info.CursorRect = control->ClientRect();
  info.HintStr = HintOf(control);
  info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
  info.HideTimeout = static_cast<int>(hide_pause_);
  // Half a cursor height plus 4 pixels below the hot spot: a 32-pixel cursor at y 500 puts the
  // hint's top at 520.
  info.HintPos = {cursor.x, cursor.y + GetSystemMetrics(SM_CYCURSOR) / 2 + 4};
  // A non-zero reply from the control, or a handler that empties the text, shows no hint.
  if (control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) != 0 || info.HintStr.empty()) return false;
  RECT r = window_->CalcHintRect(info.HintMaxWidth, info.HintStr);
  OffsetRect(&r, info.HintPos.x, info.HintPos.y);
  window_->SetColor(info.HintColor);
  window_->ActivateHint(r, info.HintStr);
  hint_control_ = control;
  shown_for_ = 0;
  return true;
}

void THintManager::CancelHint() {
  window_->ReleaseHandle();
  hint_control_ = nullptr;
  waited_ = 0;
}

THintManager* Hints() {
  static TWeakRef<THintManager> manager;
  if (!manager) manager = Create<THintManager>(Application.Get());
  return manager.Get();
}

}  // namespace kw
