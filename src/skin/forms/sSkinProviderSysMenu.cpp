#include "skin/forms/sSkinProvider.h"

#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sSkinMenus.h"

// The form's own system menu and system commands: the skinned menu dropped from the icon, the
// caption and Alt+Space, and the own move/size frame standing in for the system's loop.

namespace kw {

void TsSkinProvider::WMSysCommand(TMessage& message) {
  const UINT command = message.WParam & SysCommandMask;
  if (LOWORD(message.WParam) == SC_DRAGMOVE) RepaintFrame();
  if (resize_mode_ == rmBorder && (command == SC_MOVE || command == SC_SIZE)) {
    // The own frame stands in for the system's move and size loop.
    if (!DragFrameArmed()) {
      ArmDragFrame(command == SC_MOVE);
      if (command != SC_MOVE) drag_hit_code_ = 0;
    }
    return;
  }
  // The form has no system menu of the system's own: Alt+Space drops the skinned one where the
  // system's would be.
  if (command == SC_KEYMENU && message.LParam == VK_SPACE && Manager()->SkinnedPopups() && system_menu_) {
    DropSysMenuUnderIcon();
    return;
  }
  OldWndProc(message);
  if (form_->FormStyle() == fsMDIForm) {
    if (command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_RESTORE) {
      skin_data_->BGChanged = true;
      menu_lines_ = -1;
      SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
    }
    return;
  }
  if ((command == SC_MAXIMIZE || command == SC_RESTORE) && MaximizeVisible()) hit_code_ = HTMAXBUTTON;
  SetHotHT(0, true);
}

void TsSkinProvider::WMNCRButtonDown(TMessage& message) {
  const int code = static_cast<int>(message.WParam);
  if ((code == HTCAPTION || code == HTSYSMENU) && Manager()->SkinnedPopups()) return;
  OldWndProc(message);
}

void TsSkinProvider::WMNCRButtonUp(TMessage& message) {
  if (!Manager()->SkinnedPopups()) {
    OldWndProc(message);
    return;
  }
  const int code = static_cast<int>(message.WParam);
  if (code == HTCAPTION || code == HTSYSMENU) {
    SetHotHT(0, true);
    const POINT p = PointOf(message.LParam);
    DropSysMenu(p.x, p.y);
  }
}

void TsSkinProvider::UpdateSystemMenu() {
  if (system_menu_) system_menu_->UpdateItems();
}

void TsSkinProvider::DropSysMenu(int x, int y) {
  if (!system_menu_ || !form_) return;
  if (make_skin_menu_) {
    // The skins to choose from are listed afresh each time.
    TMenuItem* items = system_menu_->Items();
    if (items->Count() > 0 && items->Items(0)->Name() == "SkinSelectItem") {
      items->Delete(0);
      if (items->Count() > 0 && items->Items(0)->IsLine()) items->Delete(0);
    }
    system_menu_->MakeSkinItems();
  }
  system_menu_->UpdateItems();
  TsSkinManager* manager = Manager();
  if (manager && manager->SkinableMenus() && manager->SkinnedPopups())
    manager->SkinableMenus()->HookPopupMenu(system_menu_, manager->SkinData()->Active);
  system_menu_->SetPopupComponent(form_);
  system_menu_->Popup(x, y);
}

void TsSkinProvider::DropSysMenuUnderIcon() {
  const POINT origin = FormLeftTop();
  const TRect icon = IconRect();
  if (ParentProvider())
    DropSysMenu(origin.x, origin.y + CaptionHeight() + 4);
  else
    DropSysMenu(origin.x + SysBorderWidth(), origin.y + (icon.bottom - icon.top) + BottomFrameHeight());
}

}  // namespace kw
