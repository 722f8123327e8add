#include "skin/forms/sSkinProvider.h"

#include "gui/Application.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/acSBUtils.h"

// The caption under the mouse: the hit test, the hot and pressed caption buttons, and what a
// click on them does.

namespace kw {

int TsSkinProvider::PresentSystemButtons(int (&codes)[4]) const {
  int count = 0;
  if (!form_->BorderIcons().Contains(biSystemMenu) || !system_menu_) return 0;
  codes[count++] = HTCLOSE;
  if (MaximizeVisible()) codes[count++] = HTMAXBUTTON;
  if (MinimizeVisible()) codes[count++] = HTMINBUTTON;
  if (form_->BorderIcons().Contains(biHelp)) codes[count++] = HTHELP;
  return count;
}

int TsSkinProvider::AboveButton(int x) const {
  auto* self = const_cast<TsSkinProvider*>(this);
  int codes[4];
  const int count = PresentSystemButtons(codes);
  for (int i = 0; i < count; ++i) {
    const TRect& r = self->ButtonOf(codes[i])->Rect;
    if (r.left <= x && x <= r.right && !IsRectEmpty(&r)) return i + 1;
  }
  for (int i = 0; i < title_buttons_.Count(); ++i) {
    const RECT& r = title_buttons_.Items(i)->Rect;
    if (r.left <= x && x <= r.right && !IsRectEmpty(&r)) return count + i + 1;
  }
  return 0;
}

int TsSkinProvider::HTProcess(TMessage& message) {
  const POINT p = ScreenToWindow(PointOf(message.LParam));
  if (InCaptionButtonBand(p)) return CaptionHitCode(p);
  if (InGripCorner(p)) return HTBOTTOMRIGHT;
  if (ChildIsMaximized())
    for (int code : {HTMDICLOSE, HTMDIMAX, HTMDIMIN})
      if (const TsCaptionButton* b = ButtonOf(code); PtInRect(&b->Rect, p)) {
        SetHotHT(code, true);
        return code;
      }
  SetHotHT(0, true);
  if (IsMaximized()) {
    const RECT inner{2, 2, form_->Width() - 4, form_->Height() - 4};
    if (!PtInRect(&inner, p)) return HTTRANSPARENT;
  }
  return 0;
}

// The band of the caption, as high as the close button, where the icon and the buttons stand.
bool TsSkinProvider::InCaptionButtonBand(POINT p) const {
  const int bandTop = (CaptionHeight() - SysButtonHeight(button_close_) + SysBorderHeight()) / 2;
  return p.y >= bandTop && p.y <= bandTop + SysButtonHeight(button_close_);
}

// Within the band: the icon, a caption button that may act now, a title button, else the caption.
int TsSkinProvider::CaptionHitCode(POINT p) {
  const TRect icon = IconRect();
  if (IconVisible() && p.x >= SysBorderWidth() && p.x <= SysBorderWidth() + (icon.right - icon.left)) {
    SetHotHT(HTSYSMENU, true);
    return HTSYSMENU;
  }
  int codes[4];
  const int systemCount = PresentSystemButtons(codes);
  const int above = AboveButton(p.x);
  if (above >= 1 && above <= systemCount) {
    const int code = codes[above - 1];
    if (code == HTMAXBUTTON && !MaximizeEnabled() && !RestoreEnabled()) return HTCAPTION;
    if (code == HTMINBUTTON && !IsIconic() && !MinimizeEnabled()) return HTCAPTION;
    SetHotHT(code, true);
    return code;
  }
  if (above > systemCount && above <= systemCount + title_buttons_.Count()) {
    const int i = above - systemCount - 1;
    if (!title_buttons_.Items(i)->Enabled) return HTCAPTION;
    SetHotHT(HTTITLEBUTTON + i, true);
    return HTTITLEBUTTON + i;
  }
  return HTCAPTION;
}

// The grip answers in the corner, and also in the square between the scroll window's two bars.
bool TsSkinProvider::InGripCorner(POINT p) const {
  bool gripCorner = grip_mode_ == gmRightBottom;
  if (!gripCorner && BarThickness(true) > 0 && BarThickness(false) > 0) {
    RECT corner = scroll_wnd_->CornerRect();
    const POINT origin = FormLeftTop();
    OffsetRect(&corner, -origin.x, -origin.y);
    gripCorner = PtInRect(&corner, p);
  }
  if (!gripCorner) return false;
  TsSkinManager* manager = Manager();
  const int grip = manager->GetMaskIndex(GlobalInfoIndex(), skinfile::GlobalInfo, skinfile::GripImage);
  if (!manager->IsValidMaskIndex(grip)) return false;
  const SIZE size = CellSize(manager->Masks[grip]);
  return p.x > FormWidth() - size.cx - SysBorderWidth() && p.y > FormHeight() - size.cy - SysBorderHeight();
}

void TsSkinProvider::WMNCHitTest(TMessage& message) {
  if (CaptionHeight() == 0) {
    OldWndProc(message);
    return;
  }
  message.Result = HTProcess(message);
  if (message.Result == 0 || message.Result == HTCAPTION) {
    OldWndProc(message);
    SetHotHT(0, true);
  }
  if (resize_mode_ == rmBorder && drag_hit_code_ == 0 &&
      (message.Result == HTCAPTION || IsSizingCode(static_cast<int>(message.Result))))
    drag_hit_code_ = static_cast<int>(message.Result);
}

// A leave message of the client area (or one left over from before a move) says nothing about
// a caption button the cursor is still over.
bool TsSkinProvider::CursorOverHotButton() const {
  const TRect* rect = const_cast<TsSkinProvider*>(this)->ButtonRectOf(hit_code_);
  POINT cursor;
  if (!rect || !GetCursorPos(&cursor) || WindowFromPoint(cursor) != form_->Handle()) return false;
  const POINT p = ScreenToWindow(cursor);
  return PtInRect(rect, p);
}

void TsSkinProvider::SetHotHT(int hitCode, bool repaint) {
  // A hot menu-line item turns back once the mouse has left it.
  if (hot_menu_item_) {
    POINT cursor{};
    GetCursorPos(&cursor);
    const POINT p = ScreenToWindow(cursor);
    // (Not WindowFromPoint: it asks this window's hit test, which comes here.)
    if (!PtInRect(&hot_menu_rect_, p)) {
      TMenuItem* item = std::exchange(hot_menu_item_, nullptr);
      RepaintMenuItem(item, hot_menu_rect_, {});
    }
  }
  if (hitCode == hit_code_) return;
  if (int* previous = ButtonStateOf(hit_code_)) {
    *previous = ButtonStateNormal;
    if (repaint) RepaintButton(hit_code_);
  }
  hit_code_ = hitCode;
  if (int* state = ButtonStateOf(hitCode)) {
    *state = ButtonStateHot;
    // The non-client area tells us when the mouse leaves it.
    if (form_ && form_->HandleAllocated()) {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, form_->Handle(), 0};
      TrackMouseEvent(&track);
    }
  }
  shared_.buttonPressed = false;
  if (repaint) RepaintButton(hitCode);
}

void TsSkinProvider::SetPressedHT(int hitCode) {
  if (int* previous = ButtonStateOf(hit_code_); previous && hit_code_ != hitCode) {
    *previous = ButtonStateNormal;
    RepaintButton(hit_code_);
  }
  hit_code_ = hitCode;
  if (int* state = ButtonStateOf(hitCode); state && PressAllowed(hitCode)) *state = ButtonStatePressed;
  shared_.buttonPressed = true;
  RepaintButton(hitCode);
}

// Maximize shows pressed only where it can act (as maximize or restore), the maximized MDI
// child's restore only when that child may be maximized.
bool TsSkinProvider::PressAllowed(int hitCode) {
  if (hitCode == HTMAXBUTTON) return MaximizeEnabled() || (IsMaximized() && RestoreEnabled());
  if (hitCode != HTMDIMAX) return true;
  TCustomForm* child = form_->ActiveMDIChild();
  return child && TsSystemMenu::AllowsMaximize(child->BorderIcons(), child->BorderStyle());
}

void TsSkinProvider::WMNCLButtonDown(TMessage& message) {
  const int code = static_cast<int>(message.WParam);
  if (PressCaptionButton(code)) return;
  if (code == HTSYSMENU) return IconButtonDown(message);
  if (TitleButtonOf(code)) return TitleButtonDown(code, message);
  if (IsIconic()) {
    form_->Perform(WM_SYSCOMMAND, SC_DRAGMOVE, 0);
    return;
  }
  SetHotHT(0, true);
  const POINT screen = PointOf(message.LParam);
  if (IsMaximized() && ScreenToWindow(screen).y <= SysBorderHeight() + CaptionHeight()) {
    if (!form_->Active()) form_->SetFocus();
    return;
  }
  if (resize_mode_ == rmBorder && code != HTMENU && (code == HTCAPTION || IsSizingCode(code))) {
    GrabDragFrame(code, screen);
    return;
  }
  OldWndProc(message);
}

// A caption button (or a maximized child's button in the menu line) goes down; false for any
// other hit code.
bool TsSkinProvider::PressCaptionButton(int code) {
  switch (code) {
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP:
    case HTMDICLOSE: SetPressedHT(code); return true;
    case HTMDIMIN:
    case HTMDIMAX:
      // The maximized child's own rules decide.
      if (shared_.activeChild && !(code == HTMDIMIN ? shared_.activeChild->MinimizeEnabled()
                                                    : shared_.activeChild->RestoreEnabled()))
        return true;
      SetPressedHT(code);
      return true;
    default: return false;
  }
}

// The system menu is the form's own; without skinned popups the system's default stands.
void TsSkinProvider::IconButtonDown(TMessage& message) {
  if (!Manager()->SkinnedPopups()) {
    OldWndProc(message);
    return;
  }
  SetHotHT(0, true);
  DropSysMenuUnderIcon();
}

void TsSkinProvider::TitleButtonDown(int code, const TMessage& message) {
  TsTitleButton* button = TitleButtonOf(code);
  SetPressedHT(code);
  const POINT at = PointOf(message.LParam);
  if (button->OnMouseDown) button->OnMouseDown(button, TMouseButton::mbLeft, TShiftState{}, at.x, at.y);
}

void TsSkinProvider::WMButtonUp(TMessage& message) {
  // A drag of the own frame ends first, whatever keys are held.
  if (message.Msg == WM_LBUTTONUP && DragFrameShown()) {
    EndDragFrame();
    return;
  }
  // The mouse-up of the client area carries key flags, not a hit code: the pressed button
  // recorded on the way down is what acts.
  const int code = message.Msg == WM_NCLBUTTONUP ? static_cast<int>(message.WParam) : shared_.buttonPressed ? hit_code_ : 0;
  if (ReleaseCaptionButton(code, message)) return;
  if (TsTitleButton* button = TitleButtonOf(code)) return TitleButtonUp(*button, message);
  if (IsIconic()) return IconicCaptionUp(message);
  if (resize_mode_ == rmBorder && !IsMaximized() && DragFrameShown()) {
    EndDragFrame();
    return;
  }
  OldWndProc(message);
}

// A caption button (or a maximized child's) released: it acts when it was pressed. False for
// any other hit code.
bool TsSkinProvider::ReleaseCaptionButton(int code, TMessage& message) {
  switch (code) {
    case HTCLOSE:
      if (shared_.buttonPressed) {
        button_close_.State = ButtonStateNormal;
        shared_.buttonPressed = false;
        SendMessageA(form_->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return true;
    case HTMAXBUTTON: MaximizeButtonUp(); return true;
    case HTMINBUTTON: MinimizeButtonUp(message); return true;
    case HTHELP:
      if (shared_.buttonPressed) {
        SendMessageA(form_->Handle(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
        SetHotHT(0, true);
        UpdateSystemMenu();
        SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
      }
      return true;
    case HTMDICLOSE:
    case HTMDIMAX:
    case HTMDIMIN: MDIButtonUp(code); return true;
    default: return false;
  }
}

void TsSkinProvider::MaximizeButtonUp() {
  if (IsIconic() && !MaximizeEnabled()) return;
  if (!shared_.buttonPressed) return;
  // A child's change holds its parent's painting back until the child repaints it.
  TsSkinProvider* parent = ParentProvider();
  if (parent) parent->skin_data_->BeginUpdate();
  SetHotHT(0, true);
  const bool maximized = IsMaximized();
  if (IsMDIChild())
    shared_.activeChild = nullptr;
  else
    form_->SetWindowState(maximized ? wsNormal : wsMaximized);
  SendMessageA(form_->Handle(), WM_SYSCOMMAND, maximized ? SC_RESTORE : SC_MAXIMIZE, 0);
  if (Application) Application->ProcessMessages();
  UpdateSystemMenu();
}

void TsSkinProvider::MinimizeButtonUp(TMessage& message) {
  POINT p = PointOf(message.LParam);
  if (message.Msg == WM_LBUTTONUP) p = form_->ClientToScreen(p);
  p = ScreenToWindow(p);
  if (!shared_.buttonPressed || !PtInRect(&button_min_.Rect, p)) {
    OldWndProc(message);
    return;
  }
  SetHotHT(0, true);
  // On the minimised strip this button restores, the main form's strip too: the main form is
  // the window that is minimised here, not a hidden application window.
  SendMessageA(form_->Handle(), WM_SYSCOMMAND, IsIconic() ? SC_RESTORE : SC_MINIMIZE, 0);
}

// The maximized child's buttons in the menu line act on that child.
void TsSkinProvider::MDIButtonUp(int code) {
  TCustomForm* child = form_->ActiveMDIChild();
  if (!child || !shared_.buttonPressed) return;
  const WPARAM command = code == HTMDICLOSE ? SC_CLOSE : code == HTMDIMAX ? SC_RESTORE : SC_MINIMIZE;
  if (code == HTMDIMIN && shared_.mdiParent) shared_.mdiParent->skin_data_->BeginUpdate();
  SendMessageA(child->Handle(), WM_SYSCOMMAND, command, 0);
  // The button stays down until the child has acted.
  SetHotHT(0, code == HTMDIMIN);
}

void TsSkinProvider::TitleButtonUp(TsTitleButton& button, const TMessage& message) {
  // Cleared before the handler runs, which may take the form away.
  const bool pressed = shared_.buttonPressed;
  const POINT at = PointOf(message.LParam);
  SetHotHT(0, true);
  if (pressed && button.OnMouseUp) button.OnMouseUp(&button, TMouseButton::mbLeft, TShiftState{}, at.x, at.y);
}

// A minimized MDI child's caption answers a click with its system menu, where the mouse is.
void TsSkinProvider::IconicCaptionUp(TMessage& message) {
  if (!shared_.mdiParent || !Manager()->SkinnedPopups()) {
    OldWndProc(message);
    return;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  DropSysMenu(cursor.x, cursor.y);
}

void TsSkinProvider::WMMouseLeave(TMessage& message) {
  if (!CursorOverHotButton()) SetHotHT(0, true);
  OldWndProc(message);
}

void TsSkinProvider::WMNCLButtonDblClk(TMessage& message) {
  if (DragFrameShown()) EndDragFrame();
  const int code = static_cast<int>(message.WParam);
  if (code == HTSYSMENU) {
    form_->Close();
  } else if (code == HTCAPTION && (MaximizeEnabled() || RestoreEnabled())) {
    SendMessageA(form_->Handle(), WM_SYSCOMMAND, IsMaximized() || IsIconic() ? SC_RESTORE : SC_MAXIMIZE, 0);
    UpdateSystemMenu();
  }
  message.Result = 0;
}

}  // namespace kw
