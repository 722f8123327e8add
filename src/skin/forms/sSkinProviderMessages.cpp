/*
 * Each handler passes the message to the form's previous window procedure and then marks the
 * skin's picture stale through BGChanged, sets menu_lines_ to -1 so the menu line is counted
 * again, and asks for a frame repaint with WM_NCPAINT. An MDI child reaches its parent's provider
 * through ParentProvider and marks the parent stale too, since a maximized child's buttons and
 * icon are drawn in the parent's frame. Caption text and activation changes first cut the header
 * from the window region and repaint it after the default handling. Moves snap to the monitor's
 * work area, and a first showing may play a fade while redraw is held off.
 */
#include "skin/forms/sSkinProvider.h"

#include <cstdlib>

#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/acSBUtils.h"
#include "skin/forms/sMDIForm.h"

// The form's window-state messages while skinned: made, sized, moved, activated, shown.

namespace kw {

void TsSkinProvider::WMCreate(TMessage& message) {
  // When the parent already shows a maximized child, mdiCreating is set before the default
  // creation runs: MDIChildRestore returns early while it stays set, and MaximizeCreatedChild
  // clears it.
  if (ParentProvider() && ParentProvider()->ChildIsMaximized()) shared_.mdiCreating = true;
  OldWndProc(message);
  RemoveSysMenuStyle();
}

void TsSkinProvider::WMSize(TMessage& message) {
  OldWndProc(message);
  UpdateSystemMenu();  // the window state may have changed
  // A hidden form gets only the system menu update.
  if (!Showing()) return;
  // A maximized MDI child's frame is drawn by its parent: the parent's picture is only marked
  // stale here, never marked fresh (a pending rebuild must not be lost).
  if (TsSkinProvider* parent = ParentProvider(); parent && IsMaximized() && parent->form_->HandleAllocated()) {
    parent->skin_data_->BGChanged = true;
    SendMessageA(parent->form_->Handle(), WM_NCPAINT, 1, 0);
  }
  // Only a section with a gradient sends SKC_PARENTMOVED to the form's controls; a control that is
  // being destroyed is skipped.
  if (const TsGeneralData* s = skin_data_->Section(); s && s->GradientPercent > 0)
    for (int i = 0; i < form_->ControlCount(); ++i)
      if (!form_->Controls(i)->IsDestroying())
        form_->Controls(i)->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_PARENTMOVED, 1), 0);
}

void TsSkinProvider::WMSizing(TMessage& message) {
  OldWndProc(message);
  // Wrapped menu bar lines depend on the form's width, so the line count is taken again after each
  // sizing step.
  skin_data_->BGChanged = true;
  menu_lines_ = -1;
}

void TsSkinProvider::WMActivate(TMessage& message) {
  OldWndProc(message);
  // While the form is being created, activation gets only the default handling.
  if (BeingCreated()) return;
  // WA_ACTIVE and WA_CLICKACTIVE both count as active; only WA_INACTIVE clears it.
  form_active_ = LOWORD(message.WParam) != WA_INACTIVE;
  skin_data_->BGChanged = true;
  menu_lines_ = -1;
  if (TsSkinProvider* parent = ParentProvider()) parent->RepaintChildFramesBut(form_);
  SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
  UpdateMenus(true);
  // The maximized child's client stands over the parent's new picture.
  if (form_->FormStyle() == fsMDIForm && ChildIsMaximized())
    InvalidateRect(form_->ActiveMDIChild()->Handle(), nullptr, FALSE);
  UpdateSystemMenu();
  RepaintUnderClientControl();
}

// The frames of the visible children other than `child` painted again; this picture is stale.
void TsSkinProvider::RepaintChildFramesBut(TCustomForm* child) {
  for (int i = 0; i < form_->MDIChildCount(); ++i)
    if (TCustomForm* other = form_->MDIChildren(i); other != child && IsWindowVisible(other->Handle()))
      SendMessageA(other->Handle(), WM_NCPAINT, 1, 0);
  skin_data_->BGChanged = true;
}

void TsSkinProvider::WMSetText(TMessage& message) {
  // Text changes while the form is hidden, has no border or runs a menu loop still mark the
  // picture stale but draw no frame.
  const bool repaint = Showing() && Bordered() && !in_menu_loop_;
  if (repaint) CutHeaderFromRegion();
  OldWndProc(message);
  skin_data_->BGChanged = true;
  if (repaint) SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
}

void TsSkinProvider::WMSysColorChange(TMessage& message) {
  OldWndProc(message);
  RefreshMenuOwnerDraw();
}

void TsSkinProvider::WMWindowPosChanging(TMessage& message) {
  // While region_busy_ is set the message never reaches the previous window procedure.
  if (region_busy_) return;
  // A maximized window is never snapped.
  if (screen_snap_ && !IsMaximized()) SnapPosition(*reinterpret_cast<WINDOWPOS*>(message.LParam));
  OldWndProc(message);
}

// Moves pos so that its far end meets edge when it lies closer than buffer. Example: pos 1890,
// size 100, edge 2000, buffer 20 gives |1990-2000| = 10 < 20, so pos becomes 1900. A size of 0
// snaps the near end; a distance equal to buffer does not snap.
void SnapCoord(int& pos, int edge, int size, int buffer) {
  if (std::abs(pos + size - edge) < buffer) pos = edge - size;
}

void TsSkinProvider::SnapPosition(WINDOWPOS& pos) const {
  // A position of exactly (0,0) is left as it is, like a WINDOWPOS that does not move.
  if (pos.flags & SWP_NOMOVE || (pos.x == 0 && pos.y == 0)) return;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // The work area of the monitor nearest the window is used; if it cannot be read, nothing snaps.
  if (!GetMonitorInfoA(MonitorFromWindow(form_->Handle(), MONITOR_DEFAULTTONEAREST), &info)) return;
  const RECT& work = info.rcWork;
  // Right and bottom snap first and left and top last, so a window that is near both edges of an
  // axis ends at the left or top edge.
  SnapCoord(pos.x, work.right, form_->Width(), snap_buffer_);
  SnapCoord(pos.y, work.bottom, form_->Height(), snap_buffer_);
  // Left and top snap to the work area's own edges, wherever the monitor stands.
  SnapCoord(pos.x, work.left, 0, snap_buffer_);
  SnapCoord(pos.y, work.top, 0, snap_buffer_);
}

void TsSkinProvider::WMChildActivate(TMessage& message) {
  OldWndProc(message);
  RefreshMenuOwnerDraw();
  if (shared_.mdiParent && shared_.mdiParent->ChildIsMaximized()) shared_.mdiParent->RepaintFrameNow();
}

// The adapter and the scroll window follow the children made and destroyed.
void TsSkinProvider::WMParentNotify(TMessage& message) {
  OldWndProc(message);
  // While the form is loading, children that are made or destroyed change nothing here.
  if (IsLoading()) return;
  const WORD event = LOWORD(message.WParam);
  if (adapter_) {
    if (event == WM_CREATE) adapter_->AddAllItems(nullptr);
    if (event == WM_DESTROY) adapter_->CleanItems();
  }
  if (scroll_wnd_ && (event == WM_CREATE || event == WM_DESTROY)) RefreshScrolls(scroll_wnd_.get(), true);
}

// Only a colour of the form's own changes its picture.
void TsSkinProvider::CMColorChanged(TMessage& message) {
  // Without a custom colour the message never reaches the previous window procedure and the
  // picture is not marked stale.
  if (!skin_data_->CustomColor()) return;
  if (!BeingCreated()) skin_data_->BGChanged = true;
  OldWndProc(message);
}

void TsSkinProvider::WMShowingChanged(TMessage& message) {
  // With a fresh picture the showing gets the default handling and no animation.
  if (!skin_data_->BGChanged) {
    OldWndProc(message);
    return;
  }
  TsSkinManager* manager = Manager();
  TacFormAnimation* show = form_->BorderStyle() == bsDialog ? static_cast<TacFormAnimation*>(manager->AnimEffects()->DialogShow())
                                                            : manager->AnimEffects()->FormShow();
  // Only a showing that makes the form visible plays, and only for some time.
  in_animation_ = show->Active() && show->Time() > 0 && form_->Visible() && form_->FormStyle() != fsMDIChild;
  // Painting is held off through the default showing so that the fade plays instead of an ordinary
  // paint.
  if (in_animation_) form_->Perform(WM_SETREDRAW, 0, 0);
  OldWndProc(message);
  UpdateAutoScrollWnd();
  if (in_animation_) {
    in_animation_ = false;
    PlayChangeFade(form_, show->Time());
    form_->Perform(WM_SETREDRAW, 1, 0);
    // Once redraw is on again, the region is set and the whole window is redrawn without erasing.
    SetFormRegion(false);
    RedrawWindow(form_->Handle(), nullptr, nullptr, RedrawAllNoErase);
  }
}

void TsSkinProvider::WMGetMinMaxInfo(TMessage& message) {
  auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
  // Both fields are set to -1 before the default handling; any field it leaves at -1 is filled
  // afterwards from the primary monitor's work area. Example: work area 0,0,1920,1040 with a
  // border of 8 gives a max track size of 1936x1056 and a max position of (-8,-8), so the border
  // lies just off the work area.
  info->ptMaxPosition = {-1, -1};
  info->ptMaxTrackSize = {-1, -1};
  OldWndProc(message);
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int border = form_->BorderStyle() != bsNone ? SysBorderWidth() : 0;
  if (info->ptMaxTrackSize.x == -1) info->ptMaxTrackSize.x = work.right - work.left + 2 * border;
  if (info->ptMaxTrackSize.y == -1) info->ptMaxTrackSize.y = work.bottom - work.top + 2 * border;
  if (info->ptMaxPosition.x == -1) info->ptMaxPosition.x = work.left - border;
  if (info->ptMaxPosition.y == -1) info->ptMaxPosition.y = work.top - border;
}

void TsSkinProvider::WMWindowPosChanged(TMessage& message) {
  const TsSkinManager* manager = skin_data_->GetSkinManager();
  // While a region is being set or a skin is loading, the message never reaches the previous
  // window procedure.
  if (region_busy_ || (manager && manager->SkinLoading())) return;
  region_changed_ = true;
  OldWndProc(message);
  TBitmap* cache = FrameCache();
  // A move that keeps the size, so that the frame cache still matches, repaints nothing here.
  if (Showing() && (cache->Width() != FormWidth() || cache->Height() != FormHeight())) {
    if (!BeingCreated()) skin_data_->BGChanged = true;
    menu_lines_ = -1;
    SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
    InvalidateRect(form_->Handle(), nullptr, FALSE);
  }
}

void TsSkinProvider::WMNCActivate(TMessage& message) {
  const bool active = message.WParam != 0;
  // An MDI child's caption is drawn by the system on deactivation too.
  if ((active || IsMDIChild()) && Bordered() && !IsLoading() && !in_menu_loop_ && Showing()) CutHeaderFromRegion();
  // Compared with form_active_ before it is updated below.
  const bool changed = active != form_active_;
  OldWndProc(message);
  if (changed) skin_data_->BGChanged = true;
  TsSkinProvider* parent = ParentProvider();
  // Only a created MDI child that is being shown tells its parent through MDIChildActivated.
  if (parent && Showing() && form_->FormState().Contains(fsShowing) && form_->FormState().Contains(fsCreatedMDIChild))
    parent->MDIChildActivated();
  if (!BeingCreated() && Bordered()) {
    if (ChildIsMaximized()) {
      // The parent looks active while its maximized child is.
      TCustomForm* child = form_->ActiveMDIChild();
      form_active_ = active || (child && child->Active());
    } else if (changed) {
      form_active_ = active;
    }
    menu_lines_ = -1;
  }
  if (form_->HandleAllocated()) {
    SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
    // An MDI child repaints a second time with its picture marked stale, so its frame is rebuilt
    // even when the activation state did not change.
    if (parent) {
      skin_data_->BGChanged = true;
      SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
    }
  }
  UpdateMenus(skin_data_->Skinned());
  // The owner-draw refresh runs once until menus_initialized_ is cleared, as WMMDIActivate does
  // for the parent.
  RefreshMenuOwnerDrawOnce();
  RepaintUnderClientControl();
}

}  // namespace kw
