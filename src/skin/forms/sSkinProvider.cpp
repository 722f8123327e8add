/*
 * The provider's construction hooks the owner form's window procedure, so NewWndProc sees the
 * form's messages from then on. Nothing is skinned until a manager is known. AfterConstruction,
 * Loaded and PrepareForm then name the form's section, refresh its skin indexes, make its own
 * system menu, make the adapter that skins its child controls, and make MDI support for a parent
 * form. NewWndProc first lets UnconditionalCmd answer skin commands that count with or without a
 * skin. After that, a form that is not skinned takes UnskinnedWndProc, which waits for its
 * manager's SKC_SKINLOADED, and a skinned form takes SkinnedCmd or the SkinnedMessage map. Through
 * shared_, an MDI child that appears, changes or goes away marks its parent's picture and menu
 * line for a rebuild.
 */
#include "skin/forms/sSkinProvider.h"

#include "gui/Application.h"
#include "gui/Screen.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sVclUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/acSBUtils.h"
#include "skin/forms/sMDIForm.h"
#include "skin/forms/sSkinMenus.h"

// The provider's life, its settings and its message map; the jobs it maps to live in
// sSkinProvider<Job>.cpp.

namespace kw {

// One record for all providers of the process: the pressed caption button, the own drag frame, and
// the MDI parent and active child providers.
TsSkinProvider::TShared TsSkinProvider::shared_;

// ---- life cycle ---------------------------------------------------------------------------

TsSkinProvider::TsSkinProvider(TComponent* owner) : TacFormSkin(owner) {
  // Null when the owner belongs to no form; then nothing is hooked, and PrepareForm,
  // ApplyGlobalColor and most of the message path return early.
  form_ = GetOwnerForm(this);
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccSkinProvider;
  buttons_bg_ = NewBitmap24(0, 0);
  menu_line_bmp_ = NewBitmap24(0, 0);
  // -1 marks each caption button as having no skin image yet; InitButtons assigns them when the
  // form is prepared.
  button_min_.ImageIndex = button_max_.ImageIndex = button_close_.ImageIndex = button_help_.ImageIndex = -1;
  if (form_) {
    // Hooked here rather than at loading, so WM_CREATE and the window's other first messages
    // already pass through the skinned path.
    hook_.Hook(form_, TWndMethod(this, &TsSkinProvider::NewWndProc));
    form_active_ = true;
  }
}

TsSkinProvider::~TsSkinProvider() {
  // Unhooked first so that no message reaches a provider that is being torn down; a drag frame
  // still shown on the desktop is then erased.
  hook_.Remove();
  if (DragFrameShown()) EndDragFrame();
  TsSkinProvider* parent = shared_.mdiParent;
  // The parent's menu line can depend on its active child's menu (see HasMenuLine). So when a
  // child with a menu goes away, the parent's picture and menu-line count are invalidated and its
  // frame is repainted, unless the parent is itself being destroyed.
  if (parent && parent != this && IsMDIChild() && MainMenuOf(form_) && !parent->IsDestroying() && parent->form_ &&
      !parent->form_->IsDestroying()) {
    parent->skin_data_->BGChanged = true;
    parent->menu_lines_ = -1;
    if (parent->form_->HandleAllocated()) SendMessageA(parent->form_->Handle(), WM_NCPAINT, 1, 0);
  }
  // Shared pointers to this provider are cleared so that no other provider is left holding a freed
  // one.
  if (shared_.mdiParent == this) InitMDIForm(false);
  if (shared_.activeChild == this) shared_.activeChild = nullptr;
  scroll_wnd_.reset();
  adapter_.reset();
  FreeAndNil(system_menu_);
}

void TsSkinProvider::AfterConstruction() {
  TComponent::AfterConstruction();
  // Without a manager there is no skin to prepare for; the adapter is made only while the form is
  // skinned.
  if (!Manager()) return;
  if (skin_data_->Skinned() && !adapter_) CreateAdapter();
  PrepareForm();
}

void TsSkinProvider::Loaded() {
  TComponent::Loaded();
  if (!Manager()) return;
  // The manager may have loaded its skin after this provider was made: indexes first.
  UseDefaultSection();
  skin_data_->UpdateIndexes();
  // An unskinned form stops here, with its indexes already up to date for a later SKC_SKINLOADED.
  if (!skin_data_->Skinned(true)) return;
  if (!adapter_) CreateAdapter();
  PrepareForm();
  if (system_menu_) system_menu_->UpdateItems();
  UpdateTitleButtonImages();
  // mdi_form_ exists only for an MDI parent prepared under an active skin.
  if (mdi_form_) RefreshMDISupport();
}

void TsSkinProvider::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The menu is one of this provider's components: freeing the provider (or the menu) alone
  // must not leave it pointed at.
  if (operation == TOperation::opRemove && component == system_menu_) system_menu_ = nullptr;
  // A manager dropped onto the form becomes this provider's unless one is stored; removing the
  // stored manager detaches it.
  if (auto* manager = dynamic_cast<TsSkinManager*>(component)) {
    if (operation == TOperation::opInsert && !skin_data_->StoredSkinManager()) skin_data_->SetSkinManager(manager);
    if (operation == TOperation::opRemove && skin_data_->StoredSkinManager() == manager)
      skin_data_->SetSkinManager(nullptr);
  } else if (operation == TOperation::opInsert && adapter_) {
    // Controls added after the adapter exists are skinned at once when the adapter supports their
    // kind.
    if (auto* control = dynamic_cast<TWinControl*>(component); control && adapter_->IsControlSupported(control))
      adapter_->AddControl(control);
  }
}

// A form is drawn from "FORM" unless a section was named (the message dialog names "DIALOG").
void TsSkinProvider::UseDefaultSection() {
  if (skin_data_->SkinSection().empty()) skin_data_->SetSkinSection(skinfile::Form);
}

TsSkinManager* TsSkinProvider::Manager() const { return skin_data_->GetSkinManager(); }

// -1 when there is no manager.
int TsSkinProvider::GlobalInfoIndex() const {
  TsSkinManager* manager = Manager();
  return manager ? manager->GetSkinIndex(skinfile::GlobalInfo) : -1;
}

void TsSkinProvider::PrepareForm() {
  TsSkinManager* manager = Manager();
  if (!manager || !form_) return;
  // Set before the work so that a later SKC_SKINLOADED does not prepare the form a second time
  // (see UnconditionalCmd).
  prepared_ = true;
  UseDefaultSection();
  skin_data_->Loaded();
  // Made only once; the provider owns it and frees it with itself.
  if (!system_menu_) {
    system_menu_ = new TsSystemMenu(this);  // a component of this provider, freed with it
    system_menu_->Form = form_;
    system_menu_->UpdateItems();
  }
  if (manager->SkinData()->Active) RemoveSysMenuStyle();
  // MDI support is made on the first preparation that finds the skin active; first_prepare_ keeps
  // later calls from making it again.
  if (first_prepare_ && manager->SkinData()->Active) {
    first_prepare_ = false;
    if (form_->FormStyle() == fsMDIForm) InitMDIForm(true);
  }
  skin_data_->UpdateIndexes();
  InitButtons();
  // A child's new skin state changes what its parent's menu line and frame show, so the parent is
  // marked for a rebuild.
  if (IsMDIChild() && shared_.mdiParent && shared_.mdiParent != this && !shared_.mdiParent->IsDestroying()) {
    shared_.mdiParent->skin_data_->BGChanged = true;
    shared_.mdiParent->menu_lines_ = -1;
  }
  // The global colour is not applied while the form is being read or created, or while the
  // provider is loading.
  if (!form_->ControlState().Contains(csReadingState) && !form_->ControlState().Contains(csCreating) && !IsLoading())
    ApplyGlobalColor();
}

void TsSkinProvider::ApplyGlobalColor() {
  TsSkinManager* manager = Manager();
  // A custom colour set by the user is left alone; an unskinned form goes back to clBtnFace.
  if (!form_ || !manager || !use_global_color_ || skin_data_->CustomColor()) return;
  form_->SetColor(skin_data_->Skinned() ? manager->GetGlobalColor() : clBtnFace);
}

// The system menu is the provider's own: the system draws no caption buttons.
void TsSkinProvider::RemoveSysMenuStyle() {
  if (!form_ || !form_->HandleAllocated()) return;
  HWND wnd = form_->Handle();
  const LONG style = GetWindowLongA(wnd, GWL_STYLE);
  // The style is written only when the bit is actually set.
  if (style & WS_SYSMENU) SetWindowLongA(wnd, GWL_STYLE, style & ~WS_SYSMENU);
}

void TsSkinProvider::CreateAdapter() {
  // At most one adapter, and only while skinned.
  if (!skin_data_->Skinned() || adapter_) return;
  adapter_ = std::make_unique<TacCtrlAdapter>(this);
  adapter_->AddAllItems(nullptr);
}

void TsSkinProvider::RemoveAdapter() {
  // Items are told that their manager's skin is removed before the adapter that lists them is
  // freed.
  TMessage m = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(Manager()));
  BroadcastToAdapter(m);
  adapter_.reset();
}

void TsSkinProvider::BroadcastToAdapter(TMessage& message) {
  if (adapter_) adapter_->BroadcastToItems(message);
}

// Each call must be matched by EndFormUpdate, because WM_SETREDRAW 0 stops all painting until the
// matching 1. withParent reaches only one level, since the parent is called with the default
// false.
void TsSkinProvider::BeginFormUpdate(bool withParent) {
  skin_data_->BeginUpdate();
  if (form_) form_->Perform(WM_SETREDRAW, 0, 0);
  if (withParent && IsMDIChild() && shared_.mdiParent && shared_.mdiParent != this) shared_.mdiParent->BeginFormUpdate();
}

void TsSkinProvider::EndFormUpdate(bool withParent) {
  skin_data_->EndUpdate();
  if (form_) form_->Perform(WM_SETREDRAW, 1, 0);
  if (withParent && IsMDIChild() && shared_.mdiParent && shared_.mdiParent != this) shared_.mdiParent->EndFormUpdate();
}

void TsSkinProvider::RepaintFrameNow() {
  // A maximized MDI child's frame is its parent's.
  if (IsMDIChild() && IsMaximized() && shared_.mdiParent && shared_.mdiParent != this) {
    shared_.mdiParent->RepaintFrameNow();
    return;
  }
  if (!form_ || !form_->HandleAllocated()) return;
  skin_data_->BGChanged = true;
  // The DC spans the whole window, non-client area included. BGChanged forces the picture to be
  // rebuilt rather than reused, and the saved state restores the DC after painting.
  TWindowFrameDC dc(form_->Handle());
  TSavedDC saved(dc.Get());
  PaintAll(dc.Get());
}

void TsSkinProvider::SetCaptionAlignment(TAlignment value) {
  // Setting an equal value neither stores it nor repaints.
  if (value == caption_alignment_) return;
  caption_alignment_ = value;
  RepaintFrame();
}

void TsSkinProvider::SetShowAppIcon(bool value) {
  if (value == show_app_icon_) return;
  show_app_icon_ = value;
  RepaintFrame();
}

void TsSkinProvider::SetTitleSkin(const std::string& value) {
  if (value == title_skin_) return;
  title_skin_ = value;
  RepaintFrame();
}

void TsSkinProvider::SetUseGlobalColor(bool value) {
  if (value == use_global_color_) return;
  use_global_color_ = value;
  if (!form_) return;
  if (skin_data_->Skinned() && value && !skin_data_->CustomColor())
    form_->SetColor(Manager()->GetGlobalColor());
  else
    form_->SetColor(clBtnFace);
}

TsSkinProvider* GetFormProvider(TComponent* component) {
  // Walks the Owner chain up to the first form and asks that form's window for its provider. The
  // answer is nullptr before the window exists, and the chain stops at the first form even when
  // that form has no handle.
  for (TComponent* c = component; c; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) {
      if (!form->HandleAllocated()) return nullptr;
      return reinterpret_cast<TsSkinProvider*>(SendSkinCmdToWnd(form->Handle(), SKC_QUERYPROVIDER));
    }
  return nullptr;
}

// ---- window procedure ---------------------------------------------------------------------

void TsSkinProvider::NewWndProc(TMessage& message) {
  if (message.Msg == SM_ALPHACMD && UnconditionalCmd(message)) return;
  // A form being destroyed or not skinned gets the unskinned path, which still watches for a skin
  // being loaded.
  if (!form_ || form_->IsDestroying() || !skin_data_->Skinned(true)) {
    UnskinnedWndProc(message);
    return;
  }
  if (message.Msg == SM_ALPHACMD)
    SkinnedCmd(message);
  else
    SkinnedMessage(message);
}

// Codes answered whether skinned or not; true when the message ends here.
bool TsSkinProvider::UnconditionalCmd(TMessage& message) {
  switch (SkinCmdCode(message)) {
    // Returns false so the same command still goes on to the skinned or unskinned handler after
    // the form is prepared.
    case SKC_SKINLOADED:
      if (!prepared_) PrepareForm();
      return false;
    case SKC_SKINREMOVED:
      // Only a removal by this form's own manager unskins the form; a removal from another manager
      // is passed on to the child controls.
      if (reinterpret_cast<TsSkinManager*>(message.LParam) == Manager())
        SkinRemoved(Manager());
      else if (form_)
        BroadcastSkinCmd(form_, message);
      return true;
    case SKC_QUERYSKINNED:
      // Answered 1 even when unskinned, because the answer means a provider handles this form.
      message.Result = 1;
      return true;
    default: return false;
  }
}

void TsSkinProvider::SkinRemoved(TsSkinManager* manager) {
  // The scroll window and the adapter go first, then the skin state handles the removal;
  // menu_lines_ = -1 makes the menu line count again.
  scroll_wnd_.reset();
  RemoveAdapter();
  TMessage removed = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(manager));
  HandleSkinCmd(removed, skin_data_.get());
  menu_lines_ = -1;
  if (!form_) return;
  // A fresh record: the skin state's own handling may have written into the first.
  TMessage broadcast = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(manager));
  BroadcastSkinCmd(form_, broadcast);
  if (use_global_color_ && !skin_data_->CustomColor()) form_->SetColor(clBtnFace);
  if (!Manager()) return;
  FreeMenuPicture();
  if (!form_->HandleAllocated()) return;
  UpdateMenus(false);
  HWND wnd = form_->Handle();
  // WS_SYSMENU is restored when the form has border icons, so the system draws its own caption
  // buttons again.
  if (!form_->BorderIcons().Empty()) SetWindowLongA(wnd, GWL_STYLE, GetWindowLongA(wnd, GWL_STYLE) | WS_SYSMENU);
  if (form_->FormStyle() == fsMDIForm) InitMDIForm(false);
  // A null region gives the window back its full rectangle; clearing region_wnd_ makes the next
  // skin build the region anew.
  if (Bordered() && !in_menu_loop_) SetWindowRgn(wnd, nullptr, TRUE);
  region_wnd_ = nullptr;
  RedrawWindow(wnd, nullptr, nullptr, RedrawFull);
}

// The open popup's picture was drawn with the skin that goes.
void TsSkinProvider::FreeMenuPicture() {
  if (TsSkinManager* manager = Manager(); manager && manager->SkinableMenus()) manager->SkinableMenus()->FreePopupPicture();
}

void TsSkinProvider::SkinLoaded() {
  FreeMenuPicture();
  title_bmp_.reset();  // the old skin's title strip
  skin_data_->UpdateIndexes();
  InitButtons();
  // WS_SYSMENU is removed only when the form has border icons to hide.
  if (!form_->BorderIcons().Empty()) RemoveSysMenuStyle();
  skin_data_->BGChanged = true;
  menu_lines_ = -1;
  // Only a bordered form's region is rebuilt for the new skin.
  region_changed_ = Bordered();
}

void TsSkinProvider::UnskinnedWndProc(TMessage& message) {
  // Only a SKC_SKINLOADED from this form's own manager brings the skin in. It is then broadcast to
  // the child controls and does not reach the form's previous procedure.
  if (message.Msg == SM_ALPHACMD && SkinCmdCode(message) == SKC_SKINLOADED && form_ && !form_->IsDestroying() &&
      reinterpret_cast<TsSkinManager*>(message.LParam) == Manager()) {
    SkinLoaded();
    // The parent of the child the user works in looks active.
    if (form_->FormStyle() == fsMDIForm && form_->ActiveMDIChild() && form_->ActiveMDIChild() == Screen->ActiveForm())
      form_active_ = true;
    UpdateMenus(true);
    if (form_->FormStyle() == fsMDIForm) InitMDIForm(true);
    ApplyGlobalColor();
    if (!adapter_) CreateAdapter();
    BroadcastSkinCmd(form_, message);
    return;
  }
  OldWndProc(message);
  // Once a skinned MDI child's window is gone, the parent's frame is repainted. When no child
  // remains active, the whole parent window is redrawn.
  if (message.Msg == WM_NCDESTROY && IsMDIChild() && shared_.mdiParent && shared_.mdiParent != this &&
      shared_.mdiParent->skin_data_->Skinned() && shared_.mdiParent->mdi_form_) {
    shared_.mdiParent->RepaintFrame();
    if (!shared_.mdiParent->form_->ActiveMDIChild())
      RedrawWindow(shared_.mdiParent->form_->Handle(), nullptr, nullptr, RedrawWhole);
  }
}

// The form's messages while skinned: each handed to the step that answers it.
void TsSkinProvider::SkinnedMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_CREATE: return WMCreate(message);
    case WM_SIZE: return WMSize(message);
    case WM_SIZING: return WMSizing(message);
    case WM_ACTIVATE: return WMActivate(message);
    case WM_SETTEXT: return WMSetText(message);
    case WM_PAINT: return WMPaint(message);
    // The erase is reported as done and nothing is erased; the client is painted from the picture
    // in WMPaint.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_PRINT: return WMPrint(message);
    case WM_PRINTCLIENT: return;
    case WM_SYSCOLORCHANGE: return WMSysColorChange(message);
    case WM_GETMINMAXINFO: return WMGetMinMaxInfo(message);
    case WM_WINDOWPOSCHANGING: return WMWindowPosChanging(message);
    case WM_WINDOWPOSCHANGED:
    case WM_EXITSIZEMOVE: return WMWindowPosChanged(message);
    case WM_NCHITTEST: return WMNCHitTest(message);
    case WM_NCACTIVATE: return WMNCActivate(message);
    // The previous procedure never sees WM_NCPAINT, so the system does not draw its own frame over
    // the skin's.
    case WM_NCPAINT: WMNCPaint(); message.Result = 0; return;
    case WM_NCLBUTTONDOWN: return WMNCLButtonDown(message);
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP: return WMButtonUp(message);
    case WM_NCLBUTTONDBLCLK: return WMNCLButtonDblClk(message);
    case WM_NCRBUTTONDOWN: return WMNCRButtonDown(message);
    case WM_NCRBUTTONUP: return WMNCRButtonUp(message);
    case WM_NCMOUSEMOVE: return WMNCMouseMove(message);
    case WM_MOUSEMOVE: return WMMouseMove(message);
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
    case CM_MOUSELEAVE: return WMMouseLeave(message);
    // A system command goes to the MDI-child handler or the plain one, depending on whether the
    // form is an MDI child.
    case WM_SYSCOMMAND: return IsMDIChild() ? WMMDIChildSysCommand(message) : WMSysCommand(message);
    case WM_CHILDACTIVATE: return WMChildActivate(message);
    case WM_MDIACTIVATE: return WMMDIActivate(message);
    case WM_MEASUREITEM: return WMMeasureItem(message);
    case WM_MENUSELECT:
    // Both messages end here with 0; the previous procedure does not see them.
    case WM_ENTERIDLE: message.Result = 0; return;
    case WM_ENTERMENULOOP: return WMEnterMenuLoop(message);
    case WM_EXITMENULOOP: return WMExitMenuLoop(message);
    case WM_PARENTNOTIFY: return WMParentNotify(message);
    case CM_COLORCHANGED: return CMColorChanged(message);
    case CM_MENUCHANGED: return CMMenuChanged(message);
    case CM_SHOWINGCHANGED: return WMShowingChanged(message);
    default: return OldWndProc(message);
  }
}

}  // namespace kw
