/*
 * Implements windowed controls. Each TWinControl owns at most one window, made on demand: Handle,
 * then CreateHandle, CreateWnd with CreateParams, and CreateWindowHandle. ControlWindowProcedure
 * binds the window's first message to the control in g_creating and records the pair in a table,
 * so later messages reach WindowProc and then Dispatch. Notifications a parent receives about a
 * child window are reflected to that child's control as CN_ messages. controls_ holds both graphic
 * and windowed children in z-order, and the parent paints and hit-tests the graphic ones.
 * tab_list_ holds only windowed children in tab order. Text moves to StoredText whenever the
 * window goes, so RecreateWnd keeps it, and alignment is deferred through align_level_ and
 * csAlignmentNeeded.
 */
#include "gui/WinControl.h"

#include <windowsx.h>
#include <uxtheme.h>

#include <algorithm>
#include <utility>

#include "gui/ExceptionGuard.h"
#include "gui/Form.h"
#include "gui/Screen.h"
#include "gui/WindowTable.h"

namespace kw {
namespace {

// The control being created on this thread: its window's first message binds the two.
thread_local TWinControl* g_creating = nullptr;
// Child window ids go in as hMenu. A WORD wraps after 65535, and CreateParams skips 0.
WORD g_next_child_id = 0;

// Every window the layer made, with its control.
TWindowTable<TWinControl>& BoundControls() {
  // A function-local static, built on first use.
  static TWindowTable<TWinControl> table;
  return table;
}

// One look for the unskinned window: the layer's own controls (bit buttons, panels, group boxes,
// the action bar) draw in the classic style, so the standard windows do too, whatever theme the
// system has; the frame stays the system's. The skin paints over both.
void ClassicLook(HWND wnd) { SetWindowTheme(wnd, L" ", L" "); }

}  // namespace

TWinControl* FindControl(HWND wnd) {
  return BoundControls().Find(wnd);
}

// Walks up the parent windows to the first bound one, so a window that a standard control made for
// itself resolves to that control.
TWinControl* FindControlOrAncestor(HWND wnd) {
  for (; wnd; wnd = GetParent(wnd))
    if (TWinControl* c = FindControl(wnd)) return c;
  return nullptr;
}

// The procedure of every window the layer makes. It binds a new window to the control being
// created, then passes each message to the control's WindowProc.
LRESULT CALLBACK ControlWindowProcedure(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  TWinControl* control = FindControl(wnd);
  // An unknown window's first message binds it to the control being created. Clearing g_creating
  // at once keeps a window made inside the handlers from binding to the same control.
  if (!control) {
    control = g_creating;
    if (!control) return DefWindowProcA(wnd, msg, wparam, lparam);
    g_creating = nullptr;
    control->AttachHandle(wnd);
  }
  TMessage message{msg, wparam, lparam, 0};
  Guarded(control, [&] { control->WindowProc(message); });
  // WM_NCDESTROY is the window's last message. The control is looked up again after WindowProc, so
  // only a control still bound to this window is detached.
  if (msg == WM_NCDESTROY) {
    if (TWinControl* still = FindControl(wnd)) still->DetachHandle();
    BoundControls().Erase(wnd);
  }
  return message.Result;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
  // Keeps the background brush in step with Color; CMColorChanged does so afterwards.
  brush_.SetColor(Color());
}

void TWinControl::BeforeDestruction() {
  TControl::BeforeDestruction();
  // Children go while this control is still whole: they may talk to it as they leave.
  while (!controls_.empty()) Free(controls_.back());
  DestroyHandle();
}

TWinControl::~TWinControl() {
  Destroying();
  while (!controls_.empty()) Free(controls_.back());
  // Leave the parent while still a window control: past this destructor the parent could no
  // longer tell it from a graphic one, and its tab order and focus would keep a freed control.
  if (Parent()) Parent()->RemoveControl(this);
  DestroyHandle();
}

// Recording the pair is what lets FindControl, ReflectToChild and the window procedure find this
// control.
void TWinControl::AttachHandle(HWND wnd) {
  handle_ = wnd;
  BoundControls().Set(wnd, this);
}

// Clears what belonged to the old window. With showing_ false, UpdateShowing shows the next
// window; mouse-leave tracking must be requested again.
void TWinControl::DetachHandle() {
  handle_ = nullptr;
  showing_ = false;
  tracking_leave_ = false;
  ControlState().Exclude(csDestroyingHandle);
}

// A window can exist only under a parent_window_ somewhere up the chain, or with a form at its
// top.
bool TWinControl::CanCreateHandle() const {
  if (parent_window_) return true;
  if (Parent()) return Parent()->CanCreateHandle();
  return dynamic_cast<const TCustomForm*>(this) != nullptr;
}

HWND TWinControl::Handle() {
  // May create the parent windows too, since CreateParams asks the parent for its Handle.
  if (!handle_) CreateHandle();
  return handle_;
}

void TWinControl::SetParentWindow(HWND wnd) {
  if (wnd == parent_window_) return;
  parent_window_ = wnd;
  // Made again so that CreateParams picks up the new WndParent; UpdateControlState may then create
  // and show it.
  if (handle_) RecreateWnd();
  UpdateControlState();
}

void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = StoredText();
  p.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (ControlStyle().Contains(csAcceptsControls)) p.Style |= WS_CLIPCHILDREN;
  if (!Enabled()) p.Style |= WS_DISABLED;
  if (tab_stop_) p.Style |= WS_TABSTOP;
  p.X = Left();
  p.Y = Top();
  p.Width = Width();
  p.Height = Height();
  // Calling the parent's Handle creates the parent's window first when it has none.
  if (Parent())
    p.WndParent = Parent()->Handle();
  else
    p.WndParent = parent_window_;
  // Ids run from 1 to 65535 and then start again at 1.
  if (g_next_child_id == 0) g_next_child_id = 1;
  p.Menu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(g_next_child_id++));
  p.WindowClass.cbSize = sizeof p.WindowClass;
  p.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  p.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  p.WinClassName = ClassName();
}

void TWinControl::CreateHandle() {
  if (handle_) return;
  CreateWnd();
  UpdateBounds();  // the system may have given the window another size (a minimum track size)
  // A client size stored while loading: the real frame is known now.
  const SIZE wanted = std::exchange(wanted_client_, SIZE{-1, -1});
  if (wanted.cx >= 0) SetClientWidth(wanted.cx);
  if (wanted.cy >= 0) SetClientHeight(wanted.cy);
  // Children made before this window existed were placed while it had no size.
  Realign();
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // The outer size is the wanted client size plus the frame. For example, a client 300 wide with a
  // frame of 4 on each side gives a width of 308. The menu flag counts only for top-level windows,
  // since a child's hMenu is an id.
  if (wanted_client_.cx >= 0 || wanted_client_.cy >= 0) {  // made at the stored client size
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, params.Style, params.Menu && !(params.Style & WS_CHILD), params.ExStyle);
    if (wanted_client_.cx >= 0) params.Width = wanted_client_.cx + frame.right - frame.left;
    if (wanted_client_.cy >= 0) params.Height = wanted_client_.cy + frame.bottom - frame.top;
  }
  if (!params.WndParent && (params.Style & WS_CHILD))
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  // The class's own procedure is kept as def_wnd_proc_, which DefaultHandler calls.
  def_wnd_proc_ = RegisterControlClass(params, ControlWindowProcedure);
  // csCreating is cleared on both the normal and the throwing path.
  ControlState().Include(csCreating);
  try {
    CreateWindowHandle(params);
  } catch (...) {
    ControlState().Exclude(csCreating);
    throw;
  }
  ControlState().Exclude(csCreating);
  // handle_ is set only by AttachHandle from the window procedure, so it stays null when no window
  // was bound.
  if (!handle_) throw EInvalidOperation("Cannot create a window for " + ClassName());
  ClassicLook(handle_);
  StoredText().clear();  // the window keeps the text now
  // lParam 1 asks the window to redraw with the font.
  Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 1);
  if (AutoSize()) AdjustSize();
}

void TWinControl::CreateWindowHandle(const TCreateParams& p) {
  // Set just around the call, so the window's first message binds to this control.
  g_creating = this;
  HWND wnd = CreateWindowExA(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style, p.X, p.Y, p.Width,
                             p.Height, p.WndParent, p.Menu, GetModuleHandleA(nullptr), p.Param);
  g_creating = nullptr;
  // A window can be bound by its early messages and still fail creation; the control must then let
  // go of it.
  if (!wnd && handle_) DetachHandle();
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // Children go first, so each one saves its text through its own DestroyWnd before the parent's
  // DestroyWindow would take them silently.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // Read while the window still exists.
  StoredText() = Text();  // the text outlives the window (RecreateWnd)
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  ControlState().Include(csDestroyingHandle);
  // Clears the mouse control when it is this control or one of its children.
  if (TControl* m = MouseControl(); m == this || (m && m->Parent() == this)) SetMouseControl(nullptr);
  HWND wnd = handle_;
  DestroyWindow(wnd);
  // ControlWindowProcedure normally detaches on WM_NCDESTROY; this covers a window still recorded
  // afterwards.
  if (handle_ == wnd) DetachHandle();  // the window was not ours to destroy any more
}

void TWinControl::RecreateWnd() {
  // Goes through a message so hooks see it. Nothing happens without a window.
  if (handle_) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  const bool wasFocused = Focused();
  DestroyHandle();
  // Only a control that should be showing gets a window again now; otherwise the next Handle call
  // creates one.
  UpdateControlState();
  if (wasFocused && handle_) ::SetFocus(handle_);
}

void TWinControl::UpdateShowing() {
  const bool show = Visible() && !ControlState().Contains(csReadingState);
  if (show) {
    if (!handle_) CreateHandle();
    // Children get their windows and showing state before this window is shown. The list is copied
    // because creation can change controls_.
    for (TControl* c : std::vector<TControl*>(controls_))
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
  }
  if (handle_ && showing_ != show) {
    showing_ = show;
    try {
      Perform(CM_SHOWINGCHANGED);
    } catch (...) {
      // showing_ is restored if the window could not be shown or hidden, so it stays true to the
      // window.
      showing_ = !show;
      throw;
    }
  }
}

void TWinControl::MakeWindowsAhead() {
  // Does nothing where no window could exist. Otherwise each windowed child updates its showing,
  // which makes the windows of visible children.
  if (!CanCreateHandle()) return;
  HandleNeeded();
  for (TControl* c : std::vector<TControl*>(controls_))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

void TWinControl::UpdateControlState() {
  // Any ancestor that is not showing stops it; that ancestor's own UpdateShowing reaches this
  // control later.
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (!p->Showing()) return;
  TWinControl* top = this;
  while (top->Parent()) top = top->Parent();
  if (top->parent_window_ || dynamic_cast<TCustomForm*>(top)) UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
  // Only shows or hides the window: position, size, z-order and activation stay as they are.
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | ChildEraseFlag() |
                   (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Child windows defer their erasing; top-level windows do not.
UINT TWinControl::ChildEraseFlag() const { return Parent() ? SWP_DEFERERASE : 0; }

void TWinControl::CMVisibleChanged(TMessage& message) {
  // A focused control that becomes hidden first has the form move focus away from it.
  if (!Visible() && Focused()) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
  }
  UpdateControlState();
}

void TWinControl::SetEnabled(bool enabled) { TControl::SetEnabled(enabled); }

void TWinControl::CMEnabledChanged(TMessage& message) {
  // kEnabledFromOutside comes from WMEnable: the window has already changed, so EnableWindow is
  // skipped. The csEnabling scope keeps the WM_ENABLE that EnableWindow sends from starting this
  // again.
  if (message.LParam != kEnabledFromOutside) {
    if (!Enabled() && Focused()) {
      if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, false);
    }
    if (handle_) {
      TStateScope enabling(ControlState(), csEnabling);
      EnableWindow(handle_, Enabled());
    }
  }
  TControl::Dispatch(message);
}

void TWinControl::CMColorChanged(TMessage& message) {
  brush_.SetColor(Color());
  // Children hear that the parent's colour changed.
  NotifyControls(CM_PARENTCOLORCHANGED);
  TControl::Dispatch(message);
}

void TWinControl::CMFontChanged(TMessage& message) {
  TControl::Dispatch(message);
  // lParam 0 means no redraw is forced by the font change itself.
  if (handle_) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
  NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Alignment is deferred while loading (see AlignControl) and done now.
  if (ControlState().Contains(csAlignmentNeeded)) Realign();
  UpdateControlState();
}

void TWinControl::InsertControl(TControl* control) {
  // The list-change notice goes out before the child joins; CM_CONTROLCHANGE goes out after it is
  // placed.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), TRUE);
  controls_.push_back(control);
  control->parent_ = this;
  // A new windowed child goes last in the tab order.
  if (auto* w = dynamic_cast<TWinControl*>(control)) tab_list_.push_back(w);
  control->Perform(CM_PARENTCOLORCHANGED);
  control->Perform(CM_PARENTFONTCHANGED);
  control->Perform(CM_PARENTSHOWHINTCHANGED);
  control->Perform(CM_PARENTBIDIMODECHANGED);
  control->UpdateAnchorRules();
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    // Handle() can create this control's window in order to adopt the child's existing one.
    if (w->handle_) ::SetParent(w->handle_, Handle());
    w->UpdateControlState();
  } else {
    control->Invalidate();
  }
  AlignControl(control);
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), TRUE);
}

void TWinControl::RemoveControl(TControl* control) {
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), FALSE);
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    // Focus is taken off the child before its window is destroyed.
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(w, true);
    w->DestroyHandle();
    std::erase(tab_list_, w);
  } else {
    control->Invalidate();
  }
  if (CaptureControl() == control) SetCaptureControl(nullptr);
  std::erase(controls_, control);
  control->parent_ = nullptr;
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), FALSE);
  // The remaining children are aligned again to fill the gap.
  Realign();
}

void TWinControl::BringControlToFront(TControl* control) {
  const auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  // Moves the control to the end, the top of the z-order. For example, [a, b, c] with b brought
  // forward becomes [a, c, b].
  std::rotate(it, it + 1, controls_.end());
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->handle_)
    SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  else
    control->Invalidate();
  Realign();  // controls of one alignment are placed in their order
}

bool TWinControl::ContainsControl(TControl* control) const {
  // True for the control itself as well as its descendants.
  for (TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(POINT p, bool allowDisabled, bool allowWinControls) {
  // Walks from last to first, so the topmost child wins.
  for (size_t i = controls_.size(); i-- > 0;) {
    TControl* c = controls_[i];
    const bool windowed = dynamic_cast<TWinControl*>(c) != nullptr;
    if (windowed && !allowWinControls) continue;
    if (!c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
    const RECT r = c->BoundsRect();
    if (!PtInRect(&r, p)) continue;
    // A graphic child is asked in its own coordinates and may let the point through by answering
    // 0. For example, (50, 30) on a child at (40, 20) is asked as (10, 10).
    if (!windowed && c->Perform(CM_HITTEST, 0, MAKELPARAM(p.x - r.left, p.y - r.top)) == 0) continue;
    return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& message) {
  for (TControl* c : std::vector<TControl*>(controls_)) {
    c->WindowProc(message);
    // Stops at the first child that sets a nonzero Result.
    if (message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg) {
  // The list is copied because a handler may add or remove children.
  for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(msg);
}

void TWinControl::SetTabStop(bool value) {
  if (value == tab_stop_) return;
  tab_stop_ = value;
  if (handle_) {
    LONG_PTR style = GetWindowLongPtrA(handle_, GWL_STYLE);
    // The style bit is changed in place; the window is not made again.
    SetWindowLongPtrA(handle_, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
  Perform(CM_TABSTOPCHANGED);
}

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tab_list_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!Parent()) return;
  auto& list = Parent()->tab_list_;
  std::erase(list, this);
  // The index is clamped after this control is removed. For example, among 3 siblings, 10 becomes
  // 2, which is last, and a negative order becomes 0.
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  // Depth first: each control is followed by all of its descendants.
  for (TWinControl* c : tab_list_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

bool TWinControl::Focused() { return handle_ && GetFocus() == handle_; }

bool TWinControl::CanFocus() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  // Every control from this one up to the form must be visible and enabled.
  for (TControl* c = this; c; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
    if (c == form) break;
  }
  return true;
}

void TWinControl::SetFocus() {
  // Goes through the form so it records the focused control; a control with no form but with a
  // parent sets focus directly.
  if (TCustomForm* form = GetParentForm(this))
    form->FocusControl(this);
  else if (Parent())
    ::SetFocus(Handle());
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
  // When current is absent, the first step still lands on an end: forward from n-1 reaches 0, and
  // backward from 0 reaches n-1.
  if (start == n) start = forward ? n - 1 : 0;
  for (int step = 1; step <= n; ++step) {
    // The double modulo keeps negative indexes in range. For example, start 0, step 1, backward, n
    // 4 gives ((-1 % 4) + 4) % 4 = 3.
    const int i = ((forward ? start + step : start - step) % n + n) % n;
    TWinControl* c = list[i];
    // Stops after a full circle back to current.
    if (c == current) break;
    if (checkTabStop && !c->TabStop()) continue;
    if (checkParent && c->Parent() != this) continue;
    if (c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  // Without the tab-stop check, only direct children of this control are candidates.
  if (TWinControl* next = FindNextControl(current, forward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::EnableAlign() {
  // Never goes below zero. The last release runs any alignment deferred meanwhile.
  if (align_level_ > 0) --align_level_;
  if (align_level_ == 0 && ControlState().Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control) {
  if (controls_.empty()) return;  // nothing to place (and no reason to make the window for it)
  // Deferred while disabled, loading or destroying, or when this control could never get a window.
  // The flag makes Loaded or EnableAlign do it later.
  if (align_level_ > 0 || IsLoading() || IsDestroying() || (!handle_ && !Parent() && !parent_window_ &&
                                                            !dynamic_cast<TCustomForm*>(this))) {
    ControlState().Include(csAlignmentNeeded);
    return;
  }
  // Paired with the plain decrement below rather than EnableAlign, so requests made during this
  // pass leave csAlignmentNeeded set without starting another pass now.
  DisableAlign();
  ControlState().Exclude(csAlignmentNeeded);
  RECT rect = ClientRect();
  AdjustClientRect(rect);
  AlignControls(control, rect);
  --align_level_;
}

void TWinControl::AlignControls(TControl* control, RECT& rect) {
  std::vector<TAlignItem> items;
  std::vector<TControl*> aligned;
  for (TControl* c : controls_) {
    // Hidden, alNone and alCustom children are left where they are; anchors still apply to all
    // children below.
    if (!c->Visible() || c->Align() == alNone || c->Align() == alCustom) continue;
    items.push_back({c->Align(), c->BoundsRect()});
    aligned.push_back(c);
  }
  // AlignItems returns what is left of the client rectangle after the aligned children take their
  // parts.
  rect = AlignItems(rect, items);
  for (size_t i = 0; i < items.size(); ++i) aligned[i]->SetBoundsRect(items[i].bounds);
  const RECT client = ClientRect();
  const SIZE size{client.right - client.left, client.bottom - client.top};
  for (TControl* c : std::vector<TControl*>(controls_)) c->AnchorToParent(size);
}

// BorderWidth on each side. For example, a 200x100 client with 4 gives (4, 4, 196, 96).
void TWinControl::AdjustClientRect(RECT& rect) { InflateRect(&rect, -border_width_, -border_width_); }

void TWinControl::SetBorderWidth(int width) {
  if (width == border_width_) return;
  border_width_ = width;
  Realign();
  Invalidate();
}

void TWinControl::SetParentBackground(bool value) {
  if (value == ParentBackground()) return;
  if (value)
    ControlStyle().Include(csParentBackground);
  else
    ControlStyle().Exclude(csParentBackground);
  Invalidate();
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  TSizeConstraints& k = Constraints();
  // Zero means no limit. The maximum is applied last, so it wins over a larger minimum.
  if (k.MinWidth > 0) width = std::max(width, k.MinWidth);
  if (k.MinHeight > 0) height = std::max(height, k.MinHeight);
  if (k.MaxWidth > 0) width = std::min(width, k.MaxWidth);
  if (k.MaxHeight > 0) height = std::min(height, k.MaxHeight);
  // A change that constraints cancel out does nothing.
  if (left == Left() && top == Top() && width == Width() && height == Height()) return;
  const bool resized = width != Width() || height != Height();
  if (handle_ && !IsIconic(handle_)) {
    // The window's WM_SIZE and WM_MOVE update the fields and realign. A minimized window only has
    // its fields changed.
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | ChildEraseFlag());
    // A window the system would not move (a maximized form) keeps its own bounds.
    UpdateBounds();
  } else {
    SetBoundsQuiet(left, top, width, height);
    if (resized) Realign();
  }
  if (!Parent() || !Parent()->Aligning()) UpdateAnchorRules();
  RequestAlign();
  // With a window, WMSize calls Resize instead.
  if (resized && !handle_ && !IsLoading()) Resize();
}

void TWinControl::UpdateBounds() {
  if (!handle_) return;
  RECT r{};
  GetWindowRect(handle_, &r);
  // A child's rectangle is converted to its parent's client coordinates; a top-level window keeps
  // screen coordinates.
  if (GetWindowLongPtrA(handle_, GWL_STYLE) & WS_CHILD) MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
  SetBoundsQuiet(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

RECT TWinControl::ClientRect() {
  // Falls back to the stored bounds where no window should be made; otherwise Handle() may create
  // one.
  if (!handle_ && (IsLoading() || IsDestroying() || !CanCreateHandle())) return TControl::ClientRect();
  RECT r{};
  GetClientRect(Handle(), &r);
  return r;
}

POINT TWinControl::ClientOrigin() {
  POINT p{0, 0};
  ::ClientToScreen(Handle(), &p);
  return p;
}

// Hooks hear of the invalidation before the window is invalidated (and may take it over).
void TWinControl::Invalidate() { Perform(CM_INVALIDATE); }

void TWinControl::CMInvalidate(TMessage& message) {
  // Erases the background unless the control is opaque.
  if (handle_ && message.WParam == 0) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

// The system's colours or settings changed: every control hears of it, children included.
void TWinControl::WMSysColorChange(TMessage& message) {
  // WM_SETTINGCHANGE is routed here as well.
  TControl::Dispatch(message);
  Perform(CM_SYSCOLORCHANGE);
}

void TWinControl::CMSysColorChange(TMessage& message) {
  brush_.SystemColorsChanged();
  Invalidate();
  NotifyControls(CM_SYSCOLORCHANGE);
  TControl::Dispatch(message);
}

// The window was enabled or disabled from outside (a modal form, a message box): the control's
// own Enabled stays, but whoever draws it hears of the change.
void TWinControl::WMEnable(TMessage& message) {
  TControl::Dispatch(message);
  // Skipped during the control's own EnableWindow (csEnabling), so only a change made from outside
  // is reported.
  if (!ControlState().Contains(csEnabling)) Perform(CM_ENABLEDCHANGED, 0, kEnabledFromOutside);
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::PaintTo(HDC dc, int x, int y) {
  if (!handle_) return;
  TSavedDC saved(dc);
  // Moves the origin so the control draws at (x, y) in dc, clipped to its own size.
  SetWindowOrgEx(dc, -x, -y, nullptr);
  IntersectClipRect(dc, 0, 0, Width(), Height());
  Perform(WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
}

void TWinControl::WndProc(TMessage& message) {
  // Mouse-wheel messages carry screen coordinates, so they are not routed to graphic children by
  // position.
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && message.Msg != WM_MOUSEWHEEL &&
      message.Msg != WM_MOUSEHWHEEL) {
    if (message.Msg == WM_MOUSEMOVE) TrackMouse(message);
    if (IsControlMouseMsg(message)) return;
  }
  TControl::WndProc(message);
}

void TWinControl::TrackMouse(TMessage& message) {
  const POINT p{message.XPos(), message.YPos()};
  TControl* target = CaptureControl();
  // The capture control takes the mouse. Otherwise the child at the point, disabled ones included,
  // or this control.
  if (!target || target == this) {
    target = ControlAtPos(p, true);
    if (!target) target = this;
  }
  // Leave tracking is requested once and again only after WMMouseLeave clears the flag.
  if (!tracking_leave_) {
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, handle_, 0};
    tracking_leave_ = TrackMouseEvent(&tme) != FALSE;
  }
  SetMouseControl(target);
}

void TWinControl::WMMouseLeave(TMessage& message) {
  tracking_leave_ = false;
  TControl* current = MouseControl();
  // Windowed children track their own leaving; only this control or a graphic child is cleared
  // here.
  if (current == this || (current && current->Parent() == this && !dynamic_cast<TWinControl*>(current)))
    SetMouseControl(nullptr);
  TControl::Dispatch(message);
}

bool TWinControl::IsControlMouseMsg(TMessage& message) {
  TControl* target = nullptr;
  if (handle_ && GetCapture() == handle_) {
    TControl* held = CaptureControl();
    // While this window holds the capture, only a captured child of this control takes the
    // message.
    if (held && held != this && held->Parent() == this) target = held;
  } else {
    target = ControlAtPos({message.XPos(), message.YPos()}, false);
  }
  if (!target) return false;
  // The message is forwarded in the child's coordinates; the child's Result becomes the window's.
  message.Result = target->Perform(message.Msg, message.WParam,
                                   MAKELPARAM(message.XPos() - target->Left(), message.YPos() - target->Top()));
  return true;
}

void TWinControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: return WMPaint(message);
    case WM_ERASEBKGND: return WMEraseBkgnd(message);
    case WM_PRINTCLIENT: return WMPrintClient(message);
    case WM_SIZE: return WMSize(message);
    case WM_MOVE: return WMMove(message);
    case WM_SETFOCUS: return WMSetFocus(message);
    case WM_KILLFOCUS: return WMKillFocus(message);
    case WM_SETCURSOR: return WMSetCursor(message);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: return WMKey(message);
    case WM_CHAR: return WMChar(message);
    case WM_MOUSEWHEEL: return WMMouseWheel(message);
    case WM_MOUSELEAVE: return WMMouseLeave(message);
    case WM_PARENTNOTIFY:
      // A window a standard control makes for itself (a list view's header, a tab strip's
      // arrows) takes the same look.
      if (LOWORD(message.WParam) == WM_CREATE && !FindControl(reinterpret_cast<HWND>(message.LParam)))
        ClassicLook(reinterpret_cast<HWND>(message.LParam));
      return TControl::Dispatch(message);
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: return WMSysColorChange(message);
    case WM_ENABLE: return WMEnable(message);
    case CM_INVALIDATE: return CMInvalidate(message);
    case CM_SYSCOLORCHANGE: return CMSysColorChange(message);
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CHARTOITEM:
    // The sender's window is in lParam; its control gets the CN_ counterpart.
    case WM_VKEYTOITEM: return ReflectToChild(message, reinterpret_cast<HWND>(message.LParam));
    case WM_NOTIFY: return ReflectToChild(message, NotifyHeader(message)->hwndFrom);
    case WM_DRAWITEM:
      // Owner-drawn menus have no child window and take the normal path.
      return ReflectToChild(message, DrawItem(message)->CtlType == ODT_MENU ? nullptr : DrawItem(message)->hwndItem);
    case WM_DELETEITEM: return ReflectToChild(message, message.LParamAs<DELETEITEMSTRUCT>()->hwndItem);
    case WM_COMPAREITEM: return ReflectToChild(message, message.LParamAs<COMPAREITEMSTRUCT>()->hwndItem);
    case WM_MEASUREITEM:
      // WM_MEASUREITEM carries no window, so the child is found by the id CreateParams gave it.
      return ReflectToChild(message, MeasureItem(message)->CtlType == ODT_MENU || !handle_
                                   ? nullptr
                                   : GetDlgItem(handle_, static_cast<int>(MeasureItem(message)->CtlID)));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return ReflectToChild(message, reinterpret_cast<HWND>(message.LParam));
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: return CNKeyDown(message);
    case CN_CHAR:
    case CN_SYSCHAR: return CNChar(message);
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: return CNCtlColor(message);
    case CM_SHOWINGCHANGED: return CMShowingChanged(message);
    case CM_VISIBLECHANGED: return CMVisibleChanged(message);
    case CM_ENABLEDCHANGED: return CMEnabledChanged(message);
    case CM_COLORCHANGED: return CMColorChanged(message);
    case CM_FONTCHANGED: return CMFontChanged(message);
    case CM_RECREATEWND: return CMRecreateWnd(message);
    case CM_FOCUSCHANGED: return CMFocusChanged(message);
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR: return CMDialogKeyOrChar(message);
    case CM_ENTER:
    case CM_EXIT: return CMEnterExit(message);
    default: return TControl::Dispatch(message);
  }
}

void TWinControl::DefaultHandler(TMessage& message) {
  if (!handle_) return TControl::DefaultHandler(message);
  // The class's own procedure, kept from RegisterControlClass.
  message.Result = CallWindowProcA(def_wnd_proc_, handle_, message.Msg, message.WParam, message.LParam);
}

void TWinControl::ReflectToChild(TMessage& message, HWND child) {
  // Only a bound child other than this control is a target; otherwise the message is handled here
  // normally.
  TWinControl* target = child && child != handle_ ? FindControl(child) : nullptr;
  if (!target) return TControl::Dispatch(message);
  message.Result = target->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
}

void TWinControl::CNCtlColor(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  SetBkColor(dc, ColorToRGB(brush_.Color()));
  // The system paints the child's background with the returned brush, in the colours set above.
  message.Result = reinterpret_cast<LRESULT>(brush_.Handle());
}

void TWinControl::WMPaint(TMessage& message) {
  // A WM_PAINT sent by PaintWindow goes straight to the window's own procedure.
  if (ControlState().Contains(csPaintWindow)) return DefaultHandler(message);
  bool graphicChildren = false;
  for (TControl* c : controls_)
    if (!dynamic_cast<TWinControl*>(c)) graphicChildren = true;
  // Without custom painting or graphic children, there is nothing extra to paint.
  if (!ControlState().Contains(csCustomPaint) && !graphicChildren) return TControl::Dispatch(message);
  PaintHandler(message);
}

void TWinControl::PaintHandler(TMessage& message) {
  // The paint ends on every way out: a Paint that throws still validates the window.
  const TGivenOrOwnDC<TPaintScope> paint(reinterpret_cast<HDC>(message.WParam), handle_);
  const HDC dc = paint.Get();
  {
    TSavedDC saved(dc);
    for (TControl* c : controls_) {
      // Opaque graphic children are cut out, so the window does not paint under them.
      if (dynamic_cast<TWinControl*>(c) || !c->Visible() || !c->ControlStyle().Contains(csOpaque)) continue;
      ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
    }
    RECT clip{};
    // The window's own painting is skipped when nothing is left to paint.
    if (GetClipBox(dc, &clip) != NULLREGION) PaintWindow(dc);
  }
  // Graphic children paint after the clip is restored, on top of the window.
  PaintControls(dc, nullptr);
}

// The window's own painting goes through WindowProc, so a hook sees it; WMPaint passes it
// straight on to the window's procedure.
void TWinControl::PaintWindow(HDC dc) {
  TStateScope painting(ControlState(), csPaintWindow);
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  // Painting starts at first in z-order; if first is not a child, nothing is painted.
  auto start = first ? std::find(controls_.begin(), controls_.end(), first) : controls_.begin();
  for (auto it = start; it != controls_.end(); ++it) {
    TControl* c = *it;
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    const RECT bounds = c->BoundsRect();
    if (!RectVisible(dc, &bounds)) continue;
    TSavedDC saved(dc);
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    // For example, a child at (10, 5) on origin (0, 0) gets origin (-10, -5), so its (0, 0) lands
    // at (10, 5).
    SetWindowOrgEx(dc, origin.x - c->Left(), origin.y - c->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  }
}

void TWinControl::WMPrintClient(TMessage& message) {
  if (ControlState().Contains(csCustomPaint) || !controls_.empty()) {
    message.Result = Perform(WM_PAINT, message.WParam, 0);  // through WindowProc, where hooks see it
    return;
  }
  TControl::Dispatch(message);
}

void TWinControl::WMEraseBkgnd(TMessage& message) {
  const RECT r = ClientRect();
  // Result 1 tells the system the background is erased.
  FillRect(reinterpret_cast<HDC>(message.WParam), &r, brush_.Handle());
  message.Result = 1;
}

void TWinControl::WMSize(TMessage& message) {
  UpdateBounds();
  TControl::Dispatch(message);
  // The new size is recorded first, then children are placed in it; Resize waits until loading
  // ends.
  Realign();
  if (!IsLoading()) Resize();
}

void TWinControl::WMMove(TMessage& message) {
  UpdateBounds();
  TControl::Dispatch(message);
}

void TWinControl::WMSetFocus(TMessage& message) {
  TControl::Dispatch(message);
  // The form records which control holds the focus.
  if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this);
}

void TWinControl::WMKillFocus(TMessage& message) { TControl::Dispatch(message); }

void TWinControl::WMSetCursor(TMessage& message) {
  // Only for the client area of this window itself, not of its child windows.
  if (LOWORD(message.LParam) == HTCLIENT && reinterpret_cast<HWND>(message.WParam) == handle_) {
    POINT p{};
    GetCursorPos(&p);
    ::ScreenToClient(handle_, &p);
    TControl* over = ControlAtPos(p, false);
    TCursor cursor = Screen->Cursor();  // a program-wide cursor (the hourglass) wins
    // Next comes the graphic child under the mouse, then this control. For example, a child with
    // crHandPoint gives the hand.
    if (cursor == crDefault) cursor = over ? over->Cursor() : Cursor();
    // A child with the default cursor falls back to this control's cursor.
    if (cursor == crDefault && over) cursor = Cursor();
    if (cursor != crDefault) {
      ::SetCursor(Screen->Cursors(cursor));
      message.Result = 1;
      return;
    }
  }
  TControl::Dispatch(message);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) { Fire(OnKeyDown, this, key, shift); }
void TWinControl::KeyUp(WORD& key, TShiftState shift) { Fire(OnKeyUp, this, key, shift); }
void TWinControl::KeyPress(char& key) { Fire(OnKeyPress, this, key); }

void TWinControl::WMKey(TMessage& message) {
  WORD key = static_cast<WORD>(message.WParam);
  const TShiftState shift = KeyboardShiftState();
  if (message.Msg == WM_KEYDOWN || message.Msg == WM_SYSKEYDOWN) {
    // A form with KeyPreview sees the key first, and may zero it.
    if (TCustomForm* form = GetParentForm(this); form && form != this && form->KeyPreview()) form->KeyDown(key, shift);
    if (key) KeyDown(key, shift);
  } else {
    if (TCustomForm* form = GetParentForm(this); form && form != this && form->KeyPreview()) form->KeyUp(key, shift);
    if (key) KeyUp(key, shift);
  }
  if (key == 0) return;  // a handler ate the key
  // A handler may have changed the key; the changed one is passed on.
  message.WParam = key;
  TControl::Dispatch(message);
}

void TWinControl::WMChar(TMessage& message) {
  char ch = static_cast<char>(message.WParam);
  if (TCustomForm* form = GetParentForm(this); form && form != this && form->KeyPreview()) form->KeyPress(ch);
  if (ch) KeyPress(ch);
  if (ch == 0) return;
  // A handler may replace the character; zero stops it here.
  message.WParam = static_cast<unsigned char>(ch);
  TControl::Dispatch(message);
}

// Keys the message loop offers before the window sees them: Tab, arrows, Enter and Escape go to
// the form as dialog keys unless the control wants them.
void TWinControl::CNKeyDown(TMessage& message) {
  // Result stays 1 only when the form took the key as a dialog key; every other path ends with 0.
  message.Result = 1;
  DWORD mask = 0;
  switch (message.WParam) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
  }
  // A control keeps the key by claiming it through CM_WANTSPECIALKEY or the matching WM_GETDLGCODE
  // bit.
  if (mask && Perform(CM_WANTSPECIALKEY, message.WParam, message.LParam) == 0 &&
      (Perform(WM_GETDLGCODE) & mask) == 0) {
    TCustomForm* form = GetParentForm(this);
    if (form && form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0) return;
  }
  message.Result = 0;
}

void TWinControl::CNChar(TMessage& message) {
  message.Result = 1;
  // Characters typed with Alt always go to the form; others only when the control does not want
  // characters.
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0 || message.Msg == CN_SYSCHAR) {
    TCustomForm* form = GetParentForm(this);
    if (form && form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0) return;
  }
  message.Result = 0;
}

// Offered to each child in turn until one claims it.
void TWinControl::CMDialogKeyOrChar(TMessage& message) { Broadcast(message); }

void TWinControl::CMFocusChanged(TMessage& message) {
  TMessage copy = message;
  for (TControl* c : std::vector<TControl*>(controls_)) {
    // Each child gets a fresh Result, so one child's answer neither stops nor affects the others.
    copy.Result = 0;
    c->WindowProc(copy);
  }
}

void TWinControl::CMEnterExit(TMessage& message) {
  if (message.Msg == CM_ENTER)
    DoEnter();
  else
    DoExit();
}

void TWinControl::DoEnter() { Fire(OnEnter, this); }
void TWinControl::DoExit() { Fire(OnExit, this); }

void TWinControl::WMMouseWheel(TMessage& message) {
  TControl::Dispatch(message);
  // When the default handling leaves Result 0, CM_MOUSEWHEEL asks the layer's handlers.
  if (message.Result == 0) message.Result = Perform(CM_MOUSEWHEEL, message.WParam, message.LParam);
}

void BeginRedrawLock(TWinControl& control, int& count) {
  // Locks nest: only the first turns redraw off. For example, two Begin calls need two End calls
  // before redraw returns.
  if (count++ == 0 && control.HandleAllocated()) SendMessageA(control.Handle(), WM_SETREDRAW, FALSE, 0);
}

void EndRedrawLock(TWinControl& control, int& count) {
  // An End with no lock open is ignored. The last End repaints what was skipped.
  if (count == 0 || --count > 0 || !control.HandleAllocated()) return;
  SendMessageA(control.Handle(), WM_SETREDRAW, TRUE, 0);
  control.Invalidate();
}

}  // namespace kw
