/*
 * The base of every control covers geometry with constraints and anchors, visibility, and colour
 * and font taken from the parent. It also covers text and mouse handling. Messages from Perform or
 * the window enter WindowProc, which is WndProc unless hooked. WndProc rewrites double-clicks for
 * controls that don't take them and tracks the left button, then Dispatch routes each message by
 * number to a handler that usually runs the base dispatch first and then fires events. Two
 * file-level weak references remember the control under the mouse and the one holding capture. A
 * control without a window keeps its text in text_ and is painted by invalidating its rectangle on
 * the parent's window.
 */
#include "gui/Control.h"

#include <algorithm>
#include <cstring>

#include "gui/BasicAction.h"
#include "gui/WinControl.h"

namespace kw {
namespace {

// The control last sent CM_MOUSEENTER; being weak, it reads as none once that control is
// destroyed.
TWeakRef<TControl> g_mouse_control;
// A windowless control captures through its parent's HWND, which alone cannot tell which child
// asked, so the asker is remembered here.
TWeakRef<TControl> g_capture_control;

bool IsWindowed(TControl* c) { return dynamic_cast<TWinControl*>(c) != nullptr; }

}  // namespace

TShiftState MouseShiftState(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  // Mouse messages carry no Alt bit, so it is read from the keyboard; a negative GetKeyState means
  // the key is down.
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

TShiftState KeyboardShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

TControl* MouseControl() { return g_mouse_control.Get(); }

void SetMouseControl(TControl* control) {
  TControl* old = g_mouse_control.Get();
  if (old == control) return;
  g_mouse_control = control;
  // Leave reaches the old control before enter reaches the new one; a control being destroyed is
  // not told.
  if (old && !old->IsDestroying()) old->Perform(CM_MOUSELEAVE);
  // Rechecked because a CM_MOUSELEAVE handler may have picked another mouse control or freed this
  // one.
  if (control && g_mouse_control.Get() == control) control->Perform(CM_MOUSEENTER);
}

TControl* CaptureControl() {
  HWND captured = GetCapture();
  if (!captured) return nullptr;
  if (TControl* c = g_capture_control.Get()) {
    TWinControl* holder = IsWindowed(c) ? static_cast<TWinControl*>(c) : c->Parent();
    // The remembered control counts only while its own window, or its parent's for a windowless
    // control, still holds capture; otherwise the capturing window's control is looked up.
    if (holder && holder->HandleAllocated() && holder->Handle() == captured) return c;
  }
  return FindControl(captured);
}

void SetCaptureControl(TControl* control) {
  // Cleared first, so a control without a parent to capture through is never remembered.
  g_capture_control = nullptr;
  if (!control) {
    if (GetCapture()) ReleaseCapture();
    return;
  }
  TWinControl* holder = IsWindowed(control) ? static_cast<TWinControl*>(control) : control->Parent();
  if (!holder) return;
  SetCapture(holder->Handle());
  g_capture_control = control;
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // Every message passes through WindowProc, so a hook can take it over; it starts at WndProc.
  WindowProc = TWndMethod(this, &TControl::WndProc);
  font_.OnChange = TNotifyEvent(this, &TControl::FontChanged);
  // csReadingState lasts until Loaded clears it.
  if (IsLoading()) control_state_.Include(csReadingState);
}

THookPoint& TControl::HookPoint() {
  // Made on first use, holding WindowProc's address so hooks can chain onto it.
  if (!hook_point_) hook_point_ = std::make_unique<THookPoint>(&WindowProc);
  return *hook_point_;
}

const TPublishedProps& TControl::PublishedProps() const {
  if (!published_) {
    auto props = std::make_unique<TPublishedProps>();
    // Filled once through the virtual PublishProperties and cached; later calls return the same
    // list.
    const_cast<TControl*>(this)->PublishProperties(*props);
    published_ = std::move(props);
  }
  return *published_;
}

void TControl::PublishProperties(TPublishedProps& props) {
  props.AddOrd("Color", [this] { return static_cast<std::int32_t>(color_); },
               [this](std::int32_t v) { SetColor(static_cast<TColor>(v)); });
  // Ordinal properties travel as int32: the flag reads as 0 or 1, and any non-zero value sets it.
  props.AddOrd("ParentColor", [this] { return parent_color_ ? 1 : 0; }, [this](std::int32_t v) { SetParentColor(v != 0); });
  props.AddObject("Font", &font_);
}

TControl::~TControl() {
  // Both globals are cleared here, before the TComponent destructor nulls the life token they
  // watch.
  if (g_mouse_control.Get() == this) g_mouse_control = nullptr;
  if (g_capture_control.Get() == this) g_capture_control = nullptr;
  if (action_) action_->UnRegisterChanges(this);
  // Leaving the parent's list keeps it from reaching a destroyed child.
  if (parent_) parent_->RemoveControl(this);
}

void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  // The mouse control is forgotten before any destructor runs.
  if (g_mouse_control.Get() == this) g_mouse_control = nullptr;
}

LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Result starts at 0, which is what the caller gets when no handler sets it.
  TMessage message{msg, wparam, lparam, 0};
  WindowProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& message) {
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
    // Without csDoubleClicks a double-click arrives as a second button-down.
    if (!control_style_.Contains(csDoubleClicks)) {
      switch (message.Msg) {
        case WM_LBUTTONDBLCLK: message.Msg = WM_LBUTTONDOWN; break;
        case WM_RBUTTONDBLCLK: message.Msg = WM_RBUTTONDOWN; break;
        case WM_MBUTTONDBLCLK: message.Msg = WM_MBUTTONDOWN; break;
      }
    }
    // The button state is set before dispatch, so handlers already see it.
    if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) control_state_.Include(csLButtonDown);
    if (message.Msg == WM_LBUTTONUP) control_state_.Exclude(csLButtonDown);
  }
  Dispatch(message);
}

void TControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN: return WMLButtonDown(message);
    case WM_LBUTTONUP: return WMLButtonUp(message);
    case WM_LBUTTONDBLCLK: return WMLButtonDblClk(message);
    case WM_RBUTTONDOWN: return WMButton(message, mbRight);
    case WM_RBUTTONUP: return WMButton(message, mbRight);
    case WM_MBUTTONDOWN: return WMButton(message, mbMiddle);
    case WM_MBUTTONUP: return WMButton(message, mbMiddle);
    case WM_MOUSEMOVE: return WMMouseMove(message);
    case WM_CANCELMODE: return WMCancelMode(message);
    case WM_SETTEXT: return WMSetText(message);
    case CM_PARENTFONTCHANGED: return CMParentFontChanged(message);
    case CM_PARENTCOLORCHANGED: return CMParentColorChanged(message);
    case CM_MOUSEENTER: return CMMouseEnter(message);
    case CM_MOUSELEAVE: return CMMouseLeave(message);
    // Every point inside the bounds is a hit unless a subclass answers otherwise.
    case CM_HITTEST: message.Result = HTCLIENT; return;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED: Invalidate(); return;
    case CM_VISIBLECHANGED:
      // A graphic control is painted by its parent: its area changes either way.
      if (parent_ && parent_->HandleAllocated()) {
        const RECT r = BoundsRect();
        // Erasing lets the parent repaint what lay under a control that was just hidden.
        InvalidateRect(parent_->Handle(), &r, TRUE);
      }
      return;
    default: return TComponent::Dispatch(message);
  }
}

// A control without a window keeps its own text.
void TControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_GETTEXT: {
      // A zero-sized buffer has no room even for the terminator, so nothing is written and Result
      // stays 0.
      if (message.WParam == 0) return;
      // At most WParam-1 bytes are copied and a terminator is always written: with text "Hello!"
      // and a 5-byte buffer, "Hell" is copied and Result is 4.
      const size_t n = std::min(text_.size(), static_cast<size_t>(message.WParam) - 1);
      std::memcpy(reinterpret_cast<char*>(message.LParam), text_.data(), n);
      reinterpret_cast<char*>(message.LParam)[n] = '\0';
      message.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH: message.Result = static_cast<LRESULT>(text_.size()); return;
    case WM_SETTEXT:
      // A null LParam empties the text.
      text_ = message.LParam ? reinterpret_cast<const char*>(message.LParam) : "";
      message.Result = TRUE;
      return;
  }
}

std::string TControl::Text() {
  const auto length = static_cast<size_t>(Perform(WM_GETTEXTLENGTH));
  // One byte more than the length, for the terminator WM_GETTEXT writes.
  std::string text(length + 1, '\0');
  const auto got = static_cast<size_t>(Perform(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  // Trimmed to the smaller of the reported and copied counts, which drops the terminator.
  text.resize(std::min(got, length));
  return text;
}

void TControl::SetText(const std::string& text) {
  // Equal text sends nothing, so no CM_TEXTCHANGED goes out either.
  if (Text() == text) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Text set from anywhere (SetText, SetWindowText, a message) is announced once, when it changed.
void TControl::WMSetText(TMessage& message) {
  const std::string before = Text();
  {
    // csSettingText is held only while the text is stored, and ends before CM_TEXTCHANGED.
    TStateScope setting(control_state_, csSettingText);
    TComponent::Dispatch(message);
  }
  // Announced only if the handler accepted the text and it differs from before.
  if (message.Result && Text() != before) Perform(CM_TEXTCHANGED);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == static_cast<TControl*>(this)) throw EInvalidOperation("A control cannot have itself as its parent");
  // The old parent is left before the new one is joined; a null parent only detaches.
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // A limit of 0 is no limit; maximums apply after minimums, so with MinWidth 100, MaxWidth 80 and
  // width 50 the width becomes 100, then 80.
  if (constraints_.MinWidth > 0) width = std::max(width, constraints_.MinWidth);
  if (constraints_.MinHeight > 0) height = std::max(height, constraints_.MinHeight);
  if (constraints_.MaxWidth > 0) width = std::min(width, constraints_.MaxWidth);
  if (constraints_.MaxHeight > 0) height = std::min(height, constraints_.MaxHeight);
  // Compared after clamping, so a request clamped back to the current bounds does nothing.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool resized = width != width_ || height != height_;
  // Invalidated before and after the move, so both the old and the new area repaint on the parent.
  Invalidate();
  SetBoundsQuiet(left, top, width, height);
  Invalidate();
  // While the parent aligns, the move comes from the layout itself, so the anchor reference stays
  // as it was.
  if (!parent_ || !parent_->Aligning()) UpdateAnchorRules();
  RequestAlign();
  // OnResize fires only when the size changed and not while loading.
  if (resized && !IsLoading()) Resize();
}

RECT TControl::ClientRect() { return {0, 0, width_, height_}; }

void TControl::SetClientWidth(int width) {
  // A window that stores its client size records the wanted size now, and its frame is added once
  // the window is made.
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->StoresClientSize()) {
    w->wanted_client_.cx = width;
    SetWidth(width);  // the frame is added when the window is made
    return;
  }
  const int client = ClientWidth();  // may make the window, which may change the bounds
  // The frame is kept: with width 120 and client 100, asking for 150 gives width 170.
  SetWidth(width_ - client + width);
}

void TControl::SetClientHeight(int height) {
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->StoresClientSize()) {
    w->wanted_client_.cy = height;
    SetHeight(height);
    return;
  }
  const int client = ClientHeight();
  SetHeight(height_ - client + height);
}

POINT TControl::ClientOrigin() {
  // A control without a parent takes its own left and top as its client origin.
  if (!parent_) return {left_, top_};
  POINT p = parent_->ClientOrigin();
  return {p.x + left_, p.y + top_};
}

POINT TControl::ClientToScreen(POINT p) {
  const POINT o = ClientOrigin();
  return {p.x + o.x, p.y + o.y};
}

POINT TControl::ScreenToClient(POINT p) {
  const POINT o = ClientOrigin();
  return {p.x - o.x, p.y - o.y};
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  // An aligned control keeps only the left and top anchors.
  if (align != alNone) anchors_ = {akLeft, akTop};
  RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors) {
  if (anchors == anchors_) return;
  anchors_ = anchors;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  anchor_bounds_ = BoundsRect();
  anchor_parent_ = {0, 0};
  // The parent's client size is a reference only if the parent has a window or no parent of its
  // own; otherwise it stays zero, meaning unknown.
  if (parent_ && !IsLoading() && (parent_->HandleAllocated() || !parent_->Parent())) {
    const RECT c = parent_->ClientRect();
    anchor_parent_ = {c.right - c.left, c.bottom - c.top};
  }
}

void TControl::AnchorToParent(SIZE parentClient) {
  if (align_ != alNone) return;
  if (anchor_parent_.cx <= 0 && anchor_parent_.cy <= 0) {
    // Placed before the parent had a size: the first size the parent gets is the reference.
    anchor_bounds_ = BoundsRect();
    anchor_parent_ = parentClient;
    return;
  }
  // Left and top anchors keep the position and size as they are, so nothing is computed.
  if (anchors_ == TAnchors{akLeft, akTop}) return;
  const RECT r = AnchorBounds(anchor_bounds_, anchor_parent_, parentClient, anchors_);
  SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TControl::RequestAlign() {
  if (parent_) parent_->AlignControl(this);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  VisibleChanging();
  visible_ = visible;
  // WParam carries the new visibility.
  Perform(CM_VISIBLECHANGED, visible);
  RequestAlign();
}

bool TControl::IsVisibleOnScreen() const {
  // Visible only if this control and every parent up the chain are.
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor color) {
  if (color == color_) {
    // Setting the current colour again still stops following the parent.
    parent_color_ = false;
    return;
  }
  color_ = color;
  parent_color_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  if (value == parent_color_) return;
  parent_color_ = value;
  // Turning it on takes the parent's colour now; turning it off keeps the current colour.
  if (value && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool value) {
  if (value == parent_font_) return;
  parent_font_ = value;
  if (value && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged(TObject*) {
  parent_font_ = false;
  // A change that needs a new font handle goes out as CM_FONTCHANGED to repaint.
  if (font_.HandleChanged()) return void(Perform(CM_FONTCHANGED));
  // Only the colour changed: no new font for the window; the new colour, here and in children.
  FontColorChanged();
  if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyControls(CM_PARENTFONTCHANGED);
}

void TControl::CMParentFontChanged(TMessage& message) {
  if (!parent_font_) return;
  // A non-zero WParam means LParam points to the font to take; otherwise the parent's font is
  // used.
  if (message.WParam != 0)
    font_.Assign(*reinterpret_cast<TFont*>(message.LParam));
  else if (parent_)
    font_.Assign(*parent_->Font());
  // Set again after Assign, whose change event clears parent_font_ through FontChanged.
  parent_font_ = true;
}

void TControl::CMParentColorChanged(TMessage& message) {
  if (!parent_color_) return;
  if (message.WParam != 0)
    SetColor(static_cast<TColor>(message.LParam));
  else if (parent_)
    SetColor(parent_->Color());
  // Set again because SetColor clears parent_color_.
  parent_color_ = true;
}

void TControl::SetShowHint(bool value) {
  if (value == show_hint_) return;
  show_hint_ = value;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetAction(TBasicAction* action) {
  if (action == action_) return;
  if (action_) {
    action_->UnRegisterChanges(this);
    action_->RemoveFreeNotification(this);
  }
  action_ = action;
  if (!action) return;
  action->RegisterChanges(this);
  // FreeNotification lets the action's end reach Notification, which drops action_.
  action->FreeNotification(this);
  // The second argument tells whether the control is still loading.
  ActionChange(action, IsLoading());
}

void TControl::ActionChange(TObject*, bool) {}

void TControl::SetAutoSize(bool value) {
  if (value == auto_size_) return;
  auto_size_ = value;
  if (value) AdjustSize();
}

void TControl::AdjustSize() {
  if (!auto_size_ || IsLoading()) return;
  int w = width_, h = height_;
  // CanAutoSize may change w and h, and the bounds are set only if it agrees.
  if (CanAutoSize(w, h)) SetBounds(left_, top_, w, h);
}

void TControl::SetBiDiMode(TBiDiMode mode) {
  if (mode == bidi_mode_) return;
  bidi_mode_ = mode;
  Perform(CM_BIDIMODECHANGED);
}

UINT TControl::DrawTextBiDiModeFlags(UINT flags) const {
  if (UseRightToLeftAlignment()) {
    // In right-to-left mode the sides swap: DT_RIGHT is removed, and text with neither DT_RIGHT
    // nor DT_CENTER gets it; DT_LEFT is zero, so nothing else is cleared.
    if ((flags & DT_RIGHT) == DT_RIGHT)
      flags &= ~DT_RIGHT;
    else if (!(flags & DT_CENTER))
      flags |= DT_RIGHT;
  }
  return flags | DrawTextBiDiModeFlagsReadingOnly();
}

void TControl::Invalidate() {
  // A windowless control is drawn by its parent, so its rectangle is invalidated in the parent's
  // window; without a window or while hidden nothing happens.
  if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
  const RECT r = BoundsRect();
  // An opaque control paints its whole area, so the background is not erased first.
  InvalidateRect(parent_->Handle(), &r, !control_style_.Contains(csOpaque));
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (parent_) parent_->BringControlToFront(this);
}

void TControl::Click() {
  // OnClick takes precedence; the action runs only when no handler is set.
  if (OnClick)
    OnClick(this);
  else if (action_)
    action_->Execute();
}

void TControl::DblClick() { Fire(OnDblClick, this); }

void TControl::Resize() { Fire(OnResize, this); }

bool TControl::MouseCapture() { return CaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  if (value == MouseCapture()) return;
  SetCaptureControl(value ? this : nullptr);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(OnMouseDown, this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  Fire(OnMouseUp, this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) { Fire(OnMouseMove, this, shift, x, y); }

void TControl::MouseEvent(TMouseButton button, TMessage& message) {
  // csNoStdEvents turns off the mouse-down and mouse-up events.
  if (control_style_.Contains(csNoStdEvents)) return;
  TShiftState shift = MouseShiftState(message.WParam);
  const bool doubleClick =
      message.Msg == WM_LBUTTONDBLCLK || message.Msg == WM_RBUTTONDBLCLK || message.Msg == WM_MBUTTONDBLCLK;
  if (doubleClick) shift.Include(ssDouble);
  // A double-click counts as a press, with ssDouble added to the shift state.
  const bool down =
      doubleClick || message.Msg == WM_LBUTTONDOWN || message.Msg == WM_RBUTTONDOWN || message.Msg == WM_MBUTTONDOWN;
  if (down)
    MouseDown(button, shift, message.XPos(), message.YPos());
  else
    MouseUp(button, shift, message.XPos(), message.YPos());
}

void TControl::WMLButtonDown(TMessage& message) {
  TComponent::Dispatch(message);
  if (control_style_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // csClicked marks a press that may become a Click when released.
  if (control_style_.Contains(csClickEvents)) control_state_.Include(csClicked);
  MouseEvent(mbLeft, message);
}

void TControl::WMLButtonDblClk(TMessage& message) {
  TComponent::Dispatch(message);
  if (control_style_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // DblClick may free the control, and the weak reference guards the mouse event after it.
  TWeakRef<TControl> self(this);
  if (control_style_.Contains(csClickEvents)) DblClick();
  if (self) MouseEvent(mbLeft, message);
}

void TControl::WMLButtonUp(TMessage& message) {
  TComponent::Dispatch(message);
  // Capture ends before the release is judged as a click.
  if (control_style_.Contains(csCaptureMouse)) SetMouseCapture(false);
  TWeakRef<TControl> self(this);
  if (control_state_.Contains(csClicked)) {
    control_state_.Exclude(csClicked);
    const RECT r = ClientRect();
    const POINT p{message.XPos(), message.YPos()};
    // Click fires only if the release falls inside the client area; letting go outside cancels it.
    if (PtInRect(&r, p)) Click();
  }
  // Skipped if Click freed the control or started its destruction.
  if (self && !IsDestroying()) MouseEvent(mbLeft, message);
}

void TControl::WMButton(TMessage& message, TMouseButton button) {
  TComponent::Dispatch(message);
  MouseEvent(button, message);
}

void TControl::WMMouseMove(TMessage& message) {
  TComponent::Dispatch(message);
  if (control_style_.Contains(csNoStdEvents)) return;
  MouseMove(MouseShiftState(message.WParam), message.XPos(), message.YPos());
}

void TControl::WMCancelMode(TMessage& message) {
  TComponent::Dispatch(message);
  // A cancelled mode, such as a menu or dialog taking over, ends any capture this control held.
  if (MouseCapture()) SetMouseCapture(false);
}

void TControl::CMMouseEnter(TMessage& message) { Fire(OnMouseEnter, this); }
void TControl::CMMouseLeave(TMessage& message) { Fire(OnMouseLeave, this); }

void TControl::Loaded() {
  TComponent::Loaded();
  control_state_.Exclude(csReadingState);
  if (parent_) {
    // With loading over, a control that follows its parent now takes the parent's colour and font.
    if (parent_color_) Perform(CM_PARENTCOLORCHANGED);
    if (parent_font_) Perform(CM_PARENTFONTCHANGED);
  }
  // Anchors are recorded only now, since UpdateAnchorRules ignores the parent while loading.
  UpdateAnchorRules();
  RequestAlign();
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // An action freed elsewhere is forgotten here, so Click never reaches it.
  if (operation == opRemove && component == action_) action_ = nullptr;
}

}  // namespace kw
