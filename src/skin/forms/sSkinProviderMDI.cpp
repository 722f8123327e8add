#include "skin/forms/sSkinProvider.h"

#include <utility>

#include "gui/Application.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sMDIForm.h"

// MDI support: the parent's client window, the children's frames and their system commands,
// the maximized child's buttons in the parent's menu line.

namespace kw {

void TsSkinProvider::InitMDIForm(bool create) {
  if (create) {
    if (mdi_form_) return;
    shared_.mdiParent = this;
    mdi_form_ = std::make_unique<TsMDIForm>(this);
    mdi_form_->ConnectToClient();
  } else {
    mdi_form_.reset();
    if (shared_.mdiParent == this) shared_.mdiParent = nullptr;
  }
}

bool TsSkinProvider::IsMDIChild() const { return form_ && form_->FormStyle() == fsMDIChild; }

bool TsSkinProvider::ChildIsMaximized() const {
  if (!form_ || form_->FormStyle() != fsMDIForm) return false;
  TCustomForm* child = form_->ActiveMDIChild();
  return child && child->HandleAllocated() && ::IsZoomed(child->Handle());
}

TsSkinProvider* TsSkinProvider::ParentProvider() const {
  return IsMDIChild() && shared_.mdiParent != this ? shared_.mdiParent : nullptr;
}

void TsSkinProvider::MDIChildActivated() {
  if (!mdi_form_) return;
  skin_data_->BGChanged = true;
  menu_lines_ = -1;
  mdi_form_->ConnectToClient();
  SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
  SendMessageA(form_->ClientHandle(), WM_NCPAINT, 1, 0);
}

void TsSkinProvider::RepaintMDIParent() {
  TsSkinProvider* parent = shared_.mdiParent;
  if (!parent || !parent->form_ || !parent->form_->HandleAllocated()) return;
  parent->skin_data_->BeginUpdate();
  if (Application) Application->ProcessMessages();
  // The pending messages may have taken the parent away.
  if (shared_.mdiParent != parent || !parent->form_->HandleAllocated()) return;
  parent->skin_data_->BGChanged = true;
  parent->menu_lines_ = -1;
  if (parent->mdi_form_) parent->RefreshMDISupport();
  if (shared_.mdiParent != parent || !parent->form_->HandleAllocated()) return;
  parent->skin_data_->EndUpdate();
  RedrawWindow(parent->form_->Handle(), nullptr, nullptr, RedrawWhole);
}

// The client window hooked again when it lost its hook, and the frame of a maximized child's
// parent repainted once the pending paints have passed.
void TsSkinProvider::RefreshMDISupport() {
  mdi_form_->ConnectToClient();
  mdi_form_->UpdateMaximizedChild();
}

void TsSkinProvider::RepaintFrame() {
  skin_data_->BGChanged = true;
  region_wnd_ = nullptr;
  menu_changed_ = true;
  menu_lines_ = -1;
  if (form_ && form_->HandleAllocated()) SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
}

// The child made while its parent showed a maximized child is maximized at its first paint.
void TsSkinProvider::MaximizeCreatedChild() {
  shared_.mdiCreating = false;
  shared_.activeChild = this;
  form_->SetWindowState(wsMaximized);
}

// Behind a maximized sibling nothing of this child shows.
bool TsSkinProvider::BehindMaximizedSibling() const {
  TsSkinProvider* parent = ParentProvider();
  return parent && parent->ChildIsMaximized() && parent->form_->ActiveMDIChild() != form_;
}

void TsSkinProvider::WMMDIActivate(TMessage& message) {
  OldWndProc(message);
  TsSkinProvider* parent = ParentProvider();
  if (!parent || parent->IsDestroying()) return;
  parent->menus_initialized_ = false;
  parent->menu_changed_ = true;
  parent->skin_data_->BGChanged = true;
  parent->menu_lines_ = -1;
  if (parent->form_->HandleAllocated()) SendMessageA(parent->form_->Handle(), WM_NCPAINT, 1, 0);
  // The message goes to the child that loses the activation too.
  if (reinterpret_cast<HWND>(message.LParam) == form_->Handle()) shared_.activeChild = this;
}

void TsSkinProvider::WMEnterMenuLoop(TMessage& message) {
  if (form_->FormStyle() == fsMDIForm && ChildIsMaximized() && !in_menu_loop_) {
    in_menu_loop_ = true;
    ShowMenuLoopWindow();
  }
  OldWndProc(message);
}

void TsSkinProvider::WMExitMenuLoop(TMessage& message) {
  in_menu_loop_ = false;
  menu_loop_wnd_.reset();
  OldWndProc(message);
}

// The system draws its own buttons in the menu bar while its menu loop runs: a window without
// a frame shows the picture's buttons over them.
void TsSkinProvider::ShowMenuLoopWindow() {
  const TRect& first = button_mdi_min_.Rect;
  const TRect& last = button_mdi_close_.Rect;
  if (IsRectEmpty(&first) || IsRectEmpty(&last)) return;
  menu_loop_wnd_ = CreateOwned<TForm>(nullptr);
  menu_loop_wnd_->SetBorderStyle(bsNone);
  menu_loop_wnd_->SetTag(reinterpret_cast<std::intptr_t>(this));
  menu_loop_wnd_->OnPaint = TNotifyEvent([this](TObject*) {
    TForm* wnd = menu_loop_wnd_.get();
    BitBlt(wnd->Canvas()->Handle(), 0, 0, wnd->ClientWidth(), wnd->ClientHeight(), FrameCache()->Canvas()->Handle(),
           button_mdi_min_.Rect.left, button_mdi_min_.Rect.top, SRCCOPY);
  });
  const POINT origin = FormLeftTop();
  SetWindowPos(menu_loop_wnd_->Handle(), HWND_TOP, origin.x + first.left, origin.y + first.top, last.right - first.left,
               last.bottom - last.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// An MDI child's system commands. While a maximized child changes (or an iconic one restores)
// the parent holds its painting back, and is repainted once afterwards.
void TsSkinProvider::WMMDIChildSysCommand(TMessage& message) {
  const UINT command = message.WParam & SysCommandMask;
  TsSkinProvider* parent = ParentProvider();
  const bool busy = (IsMaximized() && command != SC_MAXIMIZE) || (command == SC_RESTORE && IsIconic());
  if (busy && parent) parent->skin_data_->BeginUpdate();
  switch (command) {
    case SC_CLOSE: return MDIChildClose(message, busy);
    case SC_RESTORE: return MDIChildRestore(message, busy);
    case SC_MINIMIZE: return MDIChildMinimize(message, busy);
    case SC_MAXIMIZE: return MDIChildMaximize(message);
    case SC_KEYMENU:
      // The child's own window menu (Alt+minus) is not the system's; a letter or F10 opens the
      // frame's menu bar, which the system looks for above the child.
      if (message.LParam != VK_SPACE) OldWndProc(message);
      break;
    default: OldWndProc(message); break;
  }
  if (busy && parent) parent->skin_data_->EndUpdate();
}

void TsSkinProvider::MDIChildClose(TMessage& message, bool busy) {
  shared_.activeChild = nullptr;
  TsSkinProvider* parent = ParentProvider();
  // A parent with MDI support shows itself without the maximized child before the child goes,
  // and again after.
  const bool repaintParent = busy && parent && parent->mdi_form_;
  if (repaintParent) RepaintMDIParent();
  if (parent) {
    // The parent's menu line is not touched while the child goes.
    const bool inLoop = std::exchange(parent->in_menu_loop_, true);
    OldWndProc(message);
    parent->in_menu_loop_ = inLoop;
  } else {
    OldWndProc(message);
  }
  SetHotHT(0, false);
  if (repaintParent && ParentProvider() == parent && parent->mdi_form_) RepaintMDIParent();
}

void TsSkinProvider::MDIChildRestore(TMessage& message, bool busy) {
  shared_.activeChild = nullptr;
  TsSkinProvider* parent = ParentProvider();
  if (shared_.mdiCreating) {
    if (busy && parent) parent->skin_data_->EndUpdate();
    return;
  }
  BeginFormUpdate(true);
  OldWndProc(message);
  skin_data_->BGChanged = true;
  RemoveSysMenuStyle();
  EndFormUpdate(true);
  RedrawWindow(form_->Handle(), nullptr, nullptr, RedrawFrameNoErase);
  if (parent) parent->RestoreMaximizedChildrenBut(form_);
  if (busy) RepaintMDIParent();
  UpdateSystemMenu();
}

// No other child stays maximized once one restores.
void TsSkinProvider::RestoreMaximizedChildrenBut(TCustomForm* child) {
  for (int i = 0; i < form_->MDIChildCount(); ++i) {
    TCustomForm* other = form_->MDIChildren(i);
    if (other == child) continue;
    if (other->WindowState() == wsMaximized) other->SetWindowState(wsNormal);
    RedrawWindow(other->Handle(), nullptr, nullptr, RedrawFrameNoErase);
  }
}

void TsSkinProvider::MDIChildMinimize(TMessage& message, bool busy) {
  shared_.activeChild = nullptr;
  OldWndProc(message);
  if (busy) RepaintMDIParent();
  UpdateSystemMenu();
  title_bmp_.reset();  // an icon's title is of another width
  skin_data_->BGChanged = true;
  RepaintMDIParent();
}

void TsSkinProvider::MDIChildMaximize(TMessage& message) {
  shared_.activeChild = this;
  TsSkinProvider* parent = ParentProvider();
  BeginFormUpdate(true);
  OldWndProc(message);
  EndFormUpdate(true);
  RedrawWindow(form_->Handle(), nullptr, nullptr, RedrawFrameNoErase);
  if (parent) {
    parent->menu_lines_ = -1;
    if (parent->mdi_form_) RepaintMDIParent();
  }
  UpdateSystemMenu();
}

}  // namespace kw
