#include "skin/forms/sSkinProvider.h"

#include <algorithm>
#include <cstdlib>

#include "gui/Application.h"
#include "gui/Menus.h"
#include "gui/Screen.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/sVclUtils.h"
#include "skin/core/win32/acSBUtils.h"
#include "skin/forms/sMDIForm.h"
#include "skin/forms/sSkinMenus.h"

namespace kw {

bool ButtonPressed = false;
bool DragActive = false;
TsSkinProvider* MDIParentProvider = nullptr;
TsSkinProvider* ActiveChildProvider = nullptr;

namespace {

constexpr UINT SC_DRAGMOVE = 0xF012;
constexpr UINT RedrawFull = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;

// The own move/size frame: one at a time in the process.
struct TDragFrame {
  bool armed = false;
  bool moving = true;
  bool noMoveYet = false;
  HWND desktop = nullptr;
  HDC dc = nullptr;
  int savedDC = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  int lastX = 0, lastY = 0;
  int minWidth = 0, minHeight = 0;
};
TDragFrame Drag;

// An MDI child made while the parent's active child is maximized: it is maximized itself at
// its first paint.
bool MDICreating = false;

int IconSizeFor(int size) {
  if (size < 9) return 0;
  if (size <= 16) return 8;
  if (size <= 27) return 16;
  return 32;
}

bool IsSizingCode(int code) { return code >= HTLEFT && code <= HTBOTTOMRIGHT; }

POINT PointOf(LPARAM lparam) {
  return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

}  // namespace

// ---- life cycle ---------------------------------------------------------------------------

TsSkinProvider::TsSkinProvider(TComponent* owner) : TacFormSkin(owner) {
  form_ = GetOwnerForm(this);
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccSkinProvider;
  buttons_bg_ = NewBitmap24(0, 0);
  menu_line_bmp_ = NewBitmap24(0, 0);
  button_min_.ImageIndex = button_max_.ImageIndex = button_close_.ImageIndex = button_help_.ImageIndex = -1;
  if (form_) {
    hook_.Hook(form_, TWndMethod(this, &TsSkinProvider::NewWndProc));
    form_active_ = true;
  }
}

TsSkinProvider::~TsSkinProvider() {
  hook_.Remove();
  if (DragActive && Drag.armed) EndDragFrame();
  TsSkinProvider* parent = MDIParentProvider;
  if (parent && parent != this && IsMDIChild() && MainMenuOf(form_) && !parent->IsDestroying() && parent->form_ &&
      !parent->form_->IsDestroying()) {
    parent->skin_data_->BGChanged = true;
    parent->menu_lines_ = -1;
    if (parent->form_->HandleAllocated()) SendMessageA(parent->form_->Handle(), WM_NCPAINT, 1, 0);
  }
  if (MDIParentProvider == this) InitMDIForm(false);
  if (ActiveChildProvider == this) ActiveChildProvider = nullptr;
  scroll_wnd_.reset();
  adapter_.reset();
  FreeAndNil(system_menu_);
}

void TsSkinProvider::AfterConstruction() {
  TComponent::AfterConstruction();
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
  if (!skin_data_->Skinned(true)) return;
  if (!adapter_) CreateAdapter();
  PrepareForm();
  if (system_menu_) system_menu_->UpdateItems();
  UpdateTitleButtonImages();
  if (mdi_form_) RefreshMDISupport();
}

void TsSkinProvider::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The menu is one of this provider's components: freeing the provider (or the menu) alone
  // must not leave it pointed at.
  if (operation == TOperation::opRemove && component == system_menu_) system_menu_ = nullptr;
  if (auto* manager = dynamic_cast<TsSkinManager*>(component)) {
    if (operation == TOperation::opInsert && !skin_data_->StoredSkinManager()) skin_data_->SetSkinManager(manager);
    if (operation == TOperation::opRemove && skin_data_->StoredSkinManager() == manager)
      skin_data_->SetSkinManager(nullptr);
  } else if (operation == TOperation::opInsert && adapter_) {
    if (auto* control = dynamic_cast<TWinControl*>(component); control && adapter_->IsControlSupported(control))
      adapter_->AddControl(control);
  }
}

// A form is drawn from "FORM" unless a section was named (the message dialog names "DIALOG").
void TsSkinProvider::UseDefaultSection() {
  if (skin_data_->SkinSection().empty()) skin_data_->SetSkinSection("FORM");
}

TsSkinManager* TsSkinProvider::Manager() const { return skin_data_->GetSkinManager(); }

int TsSkinProvider::GlobalInfoIndex() const {
  TsSkinManager* manager = Manager();
  return manager ? manager->GetSkinIndex("GLOBALINFO") : -1;
}

void TsSkinProvider::PrepareForm() {
  TsSkinManager* manager = Manager();
  if (!manager || !form_) return;
  prepared_ = true;
  UseDefaultSection();
  skin_data_->Loaded();
  if (!system_menu_) {
    system_menu_ = new TsSystemMenu(this);  // a component of this provider, freed with it
    system_menu_->Form = form_;
    system_menu_->UpdateItems();
  }
  if (manager->SkinData()->Active) RemoveSysMenuStyle();
  if (first_prepare_ && manager->SkinData()->Active) {
    first_prepare_ = false;
    if (form_->FormStyle() == fsMDIForm) InitMDIForm(true);
  }
  skin_data_->UpdateIndexes();
  InitButtons();
  if (IsMDIChild() && MDIParentProvider && MDIParentProvider != this && !MDIParentProvider->IsDestroying()) {
    MDIParentProvider->skin_data_->BGChanged = true;
    MDIParentProvider->menu_lines_ = -1;
  }
  if (!form_->ControlState().Contains(csReadingState) && !form_->ControlState().Contains(csCreating) && !IsLoading())
    ApplyGlobalColor();
}

void TsSkinProvider::ApplyGlobalColor() {
  TsSkinManager* manager = Manager();
  if (!form_ || !manager || !use_global_color_ || skin_data_->CustomColor()) return;
  form_->SetColor(skin_data_->Skinned() ? manager->GetGlobalColor() : clBtnFace);
}

// The system menu is the provider's own: the system draws no caption buttons.
void TsSkinProvider::RemoveSysMenuStyle() {
  if (!form_ || !form_->HandleAllocated()) return;
  HWND wnd = form_->Handle();
  const LONG style = GetWindowLongA(wnd, GWL_STYLE);
  if (style & WS_SYSMENU) SetWindowLongA(wnd, GWL_STYLE, style & ~WS_SYSMENU);
}

void TsSkinProvider::CreateAdapter() {
  if (!skin_data_->Skinned() || adapter_) return;
  adapter_ = std::make_unique<TacCtrlAdapter>(this);
  adapter_->AddAllItems(nullptr);
}

void TsSkinProvider::RemoveAdapter() {
  TMessage m = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(Manager()));
  BroadcastToAdapter(m);
  adapter_.reset();
}

void TsSkinProvider::BroadcastToAdapter(TMessage& message) {
  if (adapter_) adapter_->BroadcastToItems(message);
}

void TsSkinProvider::BeginFormUpdate(bool withParent) {
  skin_data_->BeginUpdate();
  if (form_) form_->Perform(WM_SETREDRAW, 0, 0);
  if (withParent && IsMDIChild() && MDIParentProvider && MDIParentProvider != this) MDIParentProvider->BeginFormUpdate();
}

void TsSkinProvider::EndFormUpdate(bool withParent) {
  skin_data_->EndUpdate();
  if (form_) form_->Perform(WM_SETREDRAW, 1, 0);
  if (withParent && IsMDIChild() && MDIParentProvider && MDIParentProvider != this) MDIParentProvider->EndFormUpdate();
}

void TsSkinProvider::RepaintFrameNow() {
  // A maximized MDI child's frame is its parent's.
  if (IsMDIChild() && IsMaximized() && MDIParentProvider && MDIParentProvider != this) {
    MDIParentProvider->RepaintFrameNow();
    return;
  }
  if (!form_ || !form_->HandleAllocated()) return;
  skin_data_->BGChanged = true;
  HDC dc = GetWindowDC(form_->Handle());
  const int saved = SaveDC(dc);
  PaintAll(dc);
  RestoreDC(dc, saved);
  ReleaseDC(form_->Handle(), dc);
}

// ---- MDI ----------------------------------------------------------------------------------

void TsSkinProvider::InitMDIForm(bool create) {
  if (create) {
    if (mdi_form_) return;
    MDIParentProvider = this;
    mdi_form_ = std::make_unique<TsMDIForm>(this);
    mdi_form_->ConnectToClient();
  } else {
    mdi_form_.reset();
    if (MDIParentProvider == this) MDIParentProvider = nullptr;
  }
}

bool TsSkinProvider::IsMDIChild() const { return form_ && form_->FormStyle() == fsMDIChild; }

bool TsSkinProvider::ChildIsMaximized() const {
  if (!form_ || form_->FormStyle() != fsMDIForm) return false;
  TCustomForm* child = form_->ActiveMDIChild();
  return child && child->HandleAllocated() && ::IsZoomed(child->Handle());
}

TsSkinProvider* TsSkinProvider::ParentProvider() const {
  return IsMDIChild() && MDIParentProvider != this ? MDIParentProvider : nullptr;
}

void TsSkinProvider::RepaintMDIParent() {
  TsSkinProvider* parent = MDIParentProvider;
  if (!parent || !parent->form_ || !parent->form_->HandleAllocated()) return;
  parent->skin_data_->BeginUpdate();
  if (Application) Application->ProcessMessages();
  // The pending messages may have taken the parent away.
  if (MDIParentProvider != parent || !parent->form_->HandleAllocated()) return;
  parent->skin_data_->BGChanged = true;
  parent->menu_lines_ = -1;
  if (parent->mdi_form_) parent->RefreshMDISupport();
  if (MDIParentProvider != parent || !parent->form_->HandleAllocated()) return;
  parent->skin_data_->EndUpdate();
  RedrawWindow(parent->form_->Handle(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_INTERNALPAINT | RDW_UPDATENOW | RDW_FRAME);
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

void TsSkinProvider::SetCaptionAlignment(TAlignment value) {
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
  for (TComponent* c = component; c; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) {
      if (!form->HandleAllocated()) return nullptr;
      return reinterpret_cast<TsSkinProvider*>(SendSkinCmdToWnd(form->Handle(), SKC_QUERYPROVIDER));
    }
  return nullptr;
}

// ---- metrics ------------------------------------------------------------------------------

bool TsSkinProvider::Bordered() const { return form_ && form_->BorderStyle() != bsNone; }

bool TsSkinProvider::IsIconic() const { return form_ && form_->HandleAllocated() && ::IsIconic(form_->Handle()); }

bool TsSkinProvider::IsMaximized() const {
  return form_ && form_->HandleAllocated() && ::IsZoomed(form_->Handle());
}

bool TsSkinProvider::Showing() const {
  return form_ && form_->HandleAllocated() && IsWindowVisible(form_->Handle());
}

bool TsSkinProvider::BeingCreated() const {
  return !form_ || form_->ControlState().Contains(csCreating) || !form_->HandleAllocated();
}

int TsSkinProvider::CaptionHeight() const {
  if (!form_ || form_->BorderStyle() == bsNone) return 0;
  if (form_->HandleAllocated() && (GetWindowLongA(form_->Handle(), GWL_STYLE) & WS_CAPTION) != WS_CAPTION) return 0;
  const TFormBorderStyle style = form_->BorderStyle();
  return GetSystemMetrics(style == bsToolWindow || style == bsSizeToolWin ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// Single, dialog and tool-window borders are dialog frames (an MDI child's dialog border is not).
bool TsSkinProvider::DialogFrame() const {
  const TFormBorderStyle style = form_->BorderStyle();
  return form_->FormStyle() == fsMDIChild ? style == bsSingle || style == bsToolWindow
                                          : style == bsSingle || style == bsDialog || style == bsToolWindow;
}

int TsSkinProvider::SysBorderWidth() const {
  if (!form_ || form_->BorderStyle() == bsNone) return 0;
  return GetSystemMetrics(DialogFrame() ? SM_CXDLGFRAME : SM_CXFRAME);
}

int TsSkinProvider::SysBorderHeight() const {
  if (!form_ || form_->BorderStyle() == bsNone) return 0;
  return GetSystemMetrics(DialogFrame() ? SM_CYDLGFRAME : SM_CYFRAME);
}

namespace {
RECT WindowRectOf(TCustomForm* form) {
  RECT r{0, 0, form->Width(), form->Height()};
  if (form->HandleAllocated()) {
    GetWindowRect(form->Handle(), &r);
    OffsetRect(&r, -r.left, -r.top);
  }
  return r;
}
RECT ClientRectOf(TCustomForm* form) {
  RECT r{0, 0, 0, 0};
  if (form->HandleAllocated()) GetClientRect(form->Handle(), &r);
  return r;
}
}  // namespace

int TsSkinProvider::FormWidth() const { return form_ ? WindowRectOf(form_).right : 0; }
int TsSkinProvider::FormHeight() const { return form_ ? WindowRectOf(form_).bottom : 0; }

int TsSkinProvider::BottomFrameHeight() const { return SysBorderHeight() + (form_ ? form_->BorderWidth() : 0); }

int TsSkinProvider::HeaderHeight() const {
  if (!form_) return 0;
  const int wh = WindowRectOf(form_).bottom, ch = ClientRectOf(form_).bottom;
  int h = CaptionHeight() == 0 ? wh - ch : wh - ch - SysBorderHeight();
  h = std::max(h, 0);
  if (IsIconic()) h += SysBorderHeight();
  return h - BarThickness(true);
}

// The thickness of a bar the form's scroll window shows (it lies between frame and client).
int TsSkinProvider::BarThickness(bool horizontal) const {
  if (!scroll_wnd_ || !scroll_wnd_->Hooked() || !skin_data_->Skinned()) return 0;
  const TacScrollBar* bar = horizontal ? scroll_wnd_->HorzBar.get() : scroll_wnd_->VertBar.get();
  return bar->Visible ? GetScrollMetric(bar, true, true) : 0;
}

int TsSkinProvider::ClientOffsetX() const {
  if (!form_) return 0;
  return (WindowRectOf(form_).right - ClientRectOf(form_).right - BarThickness(false)) / 2;
}

int TsSkinProvider::ClientOffsetY() const {
  if (!form_) return 0;
  const int wh = WindowRectOf(form_).bottom, ch = ClientRectOf(form_).bottom;
  return wh - ch - (CaptionHeight() > 0 ? BottomFrameHeight() : 0) - BarThickness(true);
}

void TsSkinProvider::UpdateAutoScrollWnd() {
  if (!form_ || !form_->AutoScroll() || !form_->HandleAllocated() || IsLoading() || form_->IsDestroying()) return;
  if (!skin_data_->Skinned()) {
    scroll_wnd_.reset();
    return;
  }
  if (scroll_wnd_ && !scroll_wnd_->Hooked()) scroll_wnd_.reset();
  if (scroll_wnd_) return;
  scroll_wnd_ = NewScrollWnd<TacScrollWnd>(form_->Handle(), skin_data_.get(), Manager(), false);
  // The bars the style asks for are laid out by the next frame calculation: made now, so that
  // they show at once.
  if (scroll_wnd_->HorzBar->Flags || scroll_wnd_->VertBar->Flags) RefreshFrame(form_->Handle(), true);
}

int TsSkinProvider::MenuHeight() const {
  return form_ && MainMenuOf(form_) ? GetSystemMetrics(SM_CYMENU) - 1 : 0;
}

int TsSkinProvider::SysButtonWidth(const TsCaptionButton& button) const {
  TsSkinManager* manager = Manager();
  if (!manager || !manager->IsValidMaskIndex(button.ImageIndex)) return 21;
  const TsMaskData& m = manager->Masks[button.ImageIndex];
  const int w = m.Bmp ? m.Bmp->Width() : m.R.right - m.R.left;
  return w / std::max<int>(m.ImageCount, 1);
}

int TsSkinProvider::SysButtonHeight(const TsCaptionButton& button) const {
  TsSkinManager* manager = Manager();
  if (!manager || !manager->IsValidMaskIndex(button.ImageIndex)) return 21;
  const TsMaskData& m = manager->Masks[button.ImageIndex];
  return m.Bmp ? m.Bmp->Height() / 2 : (m.R.bottom - m.R.top) / std::max(m.MaskType + 1, 1);
}

// What the system menu shows and allows (its items follow the form's border, icons and state).
bool TsSkinProvider::MaximizeVisible() const { return system_menu_ && system_menu_->ItemMaximize->Visible(); }
bool TsSkinProvider::MinimizeVisible() const { return system_menu_ && system_menu_->ItemMinimize->Visible(); }
bool TsSkinProvider::MaximizeEnabled() const { return system_menu_ && system_menu_->EnabledMaximize(); }
bool TsSkinProvider::MinimizeEnabled() const { return system_menu_ && system_menu_->EnabledMinimize(); }
bool TsSkinProvider::RestoreEnabled() const { return system_menu_ && system_menu_->EnabledRestore(); }

int TsSkinProvider::VisibleButtonCount() const {
  if (!form_ || !form_->BorderIcons().Contains(biSystemMenu) || !system_menu_) return 0;
  return 1 + MaximizeVisible() + MinimizeVisible() + form_->BorderIcons().Contains(biHelp);
}

int TsSkinProvider::ButtonsWidth() const {
  if (!form_) return 0;
  int w = 0;
  if (form_->BorderIcons().Contains(biSystemMenu) && system_menu_) {
    w = SysButtonWidth(button_close_);
    if (MaximizeVisible()) w += SysButtonWidth(button_max_);
    if (MinimizeVisible()) w += SysButtonWidth(button_min_);
    if (form_->BorderIcons().Contains(biHelp)) w += SysButtonWidth(button_help_);
  }
  for (int i = 0; i < title_buttons_.Count(); ++i) w += TitleButtonWidth(*title_buttons_.Items(i));
  return w;
}

// As wide as its glyph with a pixel each side, and at least as the skin's title-button image.
int TsSkinProvider::TitleButtonWidth(const TsTitleButton& button) const {
  TsSkinManager* manager = Manager();
  int image = 21;
  if (manager && manager->IsValidMaskIndex(title_button_image_)) {
    const TsMaskData& m = manager->Masks[title_button_image_];
    image = (m.Bmp ? m.Bmp->Width() : m.R.right - m.R.left) / std::max<int>(m.ImageCount, 1);
  }
  return std::max(button.Glyph()->Width() + 2, image);
}

TsTitleButton* TsSkinProvider::TitleButtonOf(int hitCode) {
  const int i = hitCode - HTTITLEBUTTON;
  return i >= 0 && i < title_buttons_.Count() ? title_buttons_.Items(i) : nullptr;
}

int* TsSkinProvider::ButtonStateOf(int hitCode) {
  if (TsCaptionButton* button = ButtonOf(hitCode)) return &button->State;
  if (TsTitleButton* button = TitleButtonOf(hitCode)) return &button->State;
  return nullptr;
}

const TRect* TsSkinProvider::ButtonRectOf(int hitCode) {
  if (TsCaptionButton* button = ButtonOf(hitCode)) return &button->Rect;
  if (TsTitleButton* button = TitleButtonOf(hitCode)) return &button->Rect;
  return nullptr;
}

bool TsSkinProvider::IconVisible() const {
  return form_ && (form_->BorderStyle() == bsSingle || form_->BorderStyle() == bsSizeable) && show_app_icon_;
}

int TsSkinProvider::IconWidth() const {
  if (!IconVisible()) return 0;
  return title_icon_.Width ? title_icon_.Width : IconSizeFor(CaptionHeight());
}
int TsSkinProvider::IconHeight() const {
  if (!IconVisible()) return 0;
  return title_icon_.Height ? title_icon_.Height : IconSizeFor(CaptionHeight());
}

TRect TsSkinProvider::IconRect() const {
  TRect r;
  r.left = SysBorderWidth();
  r.right = r.left + IconWidth();
  r.top = (CaptionHeight() + SysBorderHeight() - IconHeight()) / 2;
  r.bottom = r.top + IconHeight();
  return r;
}

POINT TsSkinProvider::FormLeftTop() const {
  RECT r{};
  if (form_ && form_->HandleAllocated()) GetWindowRect(form_->Handle(), &r);
  return {r.left, r.top};
}

POINT TsSkinProvider::ScreenToWindow(POINT screen) const {
  const POINT origin = FormLeftTop();
  return {screen.x - origin.x, screen.y - origin.y};
}

std::string TsSkinProvider::TitleSkinSection() const { return title_skin_.empty() ? "FORMTITLE" : title_skin_; }

TsCaptionButton* TsSkinProvider::ButtonOf(int hitCode) {
  switch (hitCode) {
    case HTMINBUTTON: return &button_min_;
    case HTMAXBUTTON: return &button_max_;
    case HTCLOSE: return &button_close_;
    case HTHELP: return &button_help_;
    case HTMDIMIN: return &button_mdi_min_;
    case HTMDIMAX: return &button_mdi_max_;
    case HTMDICLOSE: return &button_mdi_close_;
    default: return nullptr;
  }
}

// ---- region -------------------------------------------------------------------------------

void TsSkinProvider::FillRegionAreas() {
  region_areas_.clear();
  TsSkinManager* manager = Manager();
  if (!manager || !form_) return;
  const int width = FormWidth();
  if (manager->IsValidMaskIndex(skin_data_->BorderIndex)) {
    const TsMaskData& mask = manager->Masks[skin_data_->BorderIndex];
    GetMaskBorderHoles(region_areas_, width, mask, false, 0);
    GetMaskBorderHoles(region_areas_, width, mask, true, FormHeight() - manager->MaskWidthBottom(skin_data_->BorderIndex));
  }
  const std::string title = TitleSkinSection();
  const int titleIndex = manager->GetSkinIndex(title);
  if (titleIndex >= 0) {
    const int titleMask = manager->GetMaskIndex(titleIndex, title, "BORDERSMASK");
    if (manager->IsValidMaskIndex(titleMask)) GetMaskBorderHoles(region_areas_, width, manager->Masks[titleMask], false, 0);
  }
}

HRGN TsSkinProvider::MakeFormRegion(int offsetX, int offsetY) const {
  HRGN region = CreateRectRgn(offsetX, offsetY, FormWidth() + offsetX, FormHeight() + offsetY);
  for (const TRect& r : region_areas_) {
    HRGN hole = CreateRectRgn(r.left + offsetX, r.top + offsetY, r.right + offsetX, r.bottom + offsetY);
    CombineRgn(region, region, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  return region;
}

void TsSkinProvider::SetFormRegion(bool repaint) {
  if (in_menu_loop_ || !form_ || form_->BorderStyle() == bsNone || !form_->HandleAllocated()) return;
  HWND wnd = form_->Handle();
  if (FormKeepsRegion()) return;
  // The position messages the region change sends about itself are not ours to act on; only
  // those, so a region set while the window is hidden holds back no later move or size.
  region_busy_ = true;
  SetWindowRgn(wnd, MakeFormRegion(0, 0), repaint);
  region_busy_ = false;
  region_wnd_ = wnd;
  region_size_ = {FormWidth(), FormHeight()};
}

bool TsSkinProvider::RegionFits() const {
  return region_wnd_ && form_->HandleAllocated() && region_wnd_ == form_->Handle() && region_size_.cx == FormWidth() &&
         region_size_.cy == FormHeight();
}

// The system must not draw a caption over ours: the header leaves the region until the next
// frame paint puts the region back together.
// Until the first frame paint the form may say it keeps a region of its own; a form that said
// so keeps it for good (it is not asked again, and its region is never replaced).
bool TsSkinProvider::FormKeepsRegion() {
  if (!form_keeps_region_ && !first_paint_done_)
    form_keeps_region_ = static_cast<WPARAM>(SendMessageA(form_->Handle(), WM_FORMKEEPSREGION, FormKeepsRegionAnswer,
                                                          0)) == FormKeepsRegionAnswer;
  return form_keeps_region_;
}

void TsSkinProvider::CutHeaderFromRegion() {
  if (FormKeepsRegion()) return;
  HWND wnd = form_->Handle();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(wnd, region) == ERROR) {
    DeleteObject(region);
    region = CreateRectRgn(0, 0, FormWidth(), FormHeight());
  }
  HRGN header = CreateRectRgn(0, 0, FormWidth(), HeaderHeight());
  CombineRgn(region, region, header, RGN_DIFF);
  DeleteObject(header);
  SetWindowRgn(wnd, region, FALSE);
  region_wnd_ = nullptr;
  // Put back whole at the next frame paint (an MDI child is told of no move for the change).
  region_changed_ = true;
}

// ---- painting -----------------------------------------------------------------------------

void TsSkinProvider::InitButtons() {
  TsSkinManager* manager = Manager();
  const int global = GlobalInfoIndex();
  if (!manager || global < 0 || !form_) return;
  auto globalMask = [&](const char* name) { return manager->GetMaskIndex(global, "GLOBALINFO", name); };
  button_close_.ImageIndex = globalMask("BICONCLOSE");
  if (button_close_.ImageIndex >= 0) {
    const TFormBorderStyle style = form_->BorderStyle();
    if (style == bsSingle || style == bsSizeable || globalMask("SICONCLOSE") < 0) {
      button_min_.ImageIndex = globalMask("BICONMIN");
      button_max_.ImageIndex = globalMask("BICONMAX");
    } else {
      button_close_.ImageIndex = globalMask("SICONCLOSE");
      button_min_.ImageIndex = globalMask("SICONMIN");
      button_max_.ImageIndex = globalMask("SICONMAX");
    }
    button_help_.ImageIndex = globalMask("BICONHELP");
    if (form_->FormStyle() == fsMDIForm) {
      button_mdi_min_.ImageIndex = globalMask("SICONMIN");
      button_mdi_max_.ImageIndex = globalMask("SICONMAX");
      button_mdi_close_.ImageIndex = globalMask("SICONCLOSE");
      if (button_mdi_min_.ImageIndex < 0) {
        button_mdi_min_.ImageIndex = button_min_.ImageIndex;
        button_mdi_max_.ImageIndex = button_max_.ImageIndex;
        button_mdi_close_.ImageIndex = button_close_.ImageIndex;
      }
    }
  } else {
    const int own = skin_data_->SkinIndex;
    button_min_.ImageIndex = manager->GetMaskIndex(own, "FORM", "BICONMIN");
    button_max_.ImageIndex = manager->GetMaskIndex(own, "FORM", "BICONMAX");
    button_close_.ImageIndex = manager->GetMaskIndex(own, "FORM", "BICONCLOSE");
    button_help_.ImageIndex = manager->GetMaskIndex(own, "FORM", "BICONHELP");
    if (form_->FormStyle() == fsMDIForm) {
      button_mdi_min_.ImageIndex = button_min_.ImageIndex;
      button_mdi_max_.ImageIndex = button_max_.ImageIndex;
      button_mdi_close_.ImageIndex = button_close_.ImageIndex;
    }
  }
  title_button_image_ = globalMask("TITLEBUTTON");
  UpdateTitleButtonImages();
}

// Title buttons that follow the skin are drawn with its title-button image (the global one,
// else the form section's own).
void TsSkinProvider::UpdateTitleButtonImages() {
  TsSkinManager* manager = Manager();
  if (!manager) return;
  int image = manager->GetMaskIndex(GlobalInfoIndex(), "GLOBALINFO", "TITLEBUTTON");
  if (!manager->IsValidMaskIndex(image))
    image = manager->GetMaskIndex(skin_data_->SkinIndex, skin_data_->SkinSection(), "TITLEBUTTON");
  title_button_image_ = image;
  for (int i = 0; i < title_buttons_.Count(); ++i)
    title_buttons_.Items(i)->ImageIndex = title_buttons_.Items(i)->UseSkinData ? image : -1;
}

// The restore image of a maximized (or, for minimize, iconic) window; the record's own else.
int TsSkinProvider::ButtonImageFor(int hitCode) const {
  TsSkinManager* manager = Manager();
  auto restoreImage = [&] {
    const int global = manager->GetMaskIndex(GlobalInfoIndex(), "GLOBALINFO", "BICONNORM");
    return global >= 0 ? global : manager->GetMaskIndex(skin_data_->SkinIndex, "FORM", "BICONNORM");
  };
  switch (hitCode) {
    case HTMAXBUTTON:
      if (IsMaximized()) return restoreImage();
      if (IsIconic()) return manager->GetMaskIndex(GlobalInfoIndex(), "GLOBALINFO", "BICONMAX");
      return button_max_.ImageIndex;
    case HTMINBUTTON: return IsIconic() ? restoreImage() : button_min_.ImageIndex;
    case HTCLOSE: return button_close_.ImageIndex;
    case HTHELP: return button_help_.ImageIndex;
    case HTMDIMIN: return button_mdi_min_.ImageIndex;
    case HTMDICLOSE: return button_mdi_close_.ImageIndex;
    case HTMDIMAX: {
      const int small = manager->GetMaskIndex(GlobalInfoIndex(), "GLOBALINFO", "SICONNORM");
      return small >= 0 ? small : manager->GetMaskIndex(skin_data_->SkinIndex, "FORM", "BICONNORM");
    }
    default: return -1;
  }
}

bool TsSkinProvider::ButtonEnabled(int hitCode) const {
  switch (hitCode) {
    case HTMAXBUTTON: return IsMaximized() ? RestoreEnabled() : MaximizeEnabled();
    case HTMINBUTTON: return IsIconic() ? RestoreEnabled() : MinimizeEnabled();
    // The maximized child's own rules.
    case HTMDIMIN: return !ActiveChildProvider || ActiveChildProvider->MinimizeEnabled();
    case HTMDIMAX: return !ActiveChildProvider || ActiveChildProvider->RestoreEnabled();
    default: return true;
  }
}

void TsSkinProvider::DrawButton(TsCaptionButton& button, bool enabled) {
  TsSkinManager* manager = Manager();
  if (!manager || !manager->IsValidMaskIndex(button.ImageIndex)) return;
  const int mode = !form_active_ || !enabled ? 2 : 1;
  DrawSkinGlyph(FrameCache(), {button.Rect.left, button.Rect.top}, button.State, mode, manager->Masks[button.ImageIndex]);
}

void TsSkinProvider::PaintCaptionButtons() {
  button_min_.Rect = button_max_.Rect = button_close_.Rect = button_help_.Rect = TRect{0, 0, 0, 0};
  if (!form_) return;
  int x = FormWidth() - SysBorderWidth();
  auto top = [&](int h) { return (CaptionHeight() - h + SysBorderHeight()) / 2 + (h < 16 ? 2 : 0); };
  auto place = [&](TsCaptionButton& button, int hitCode) {
    const int w = SysButtonWidth(button), h = SysButtonHeight(button);
    button.Rect.right = x;
    button.Rect.left = x - w;
    button.Rect.top = top(h);
    button.Rect.bottom = button.Rect.top + h;
    const int saved = button.ImageIndex;
    button.ImageIndex = ButtonImageFor(hitCode);
    DrawButton(button, ButtonEnabled(hitCode));
    button.ImageIndex = saved;
    x = button.Rect.left;
  };
  if (form_->BorderIcons().Contains(biSystemMenu) && system_menu_) {
    place(button_close_, HTCLOSE);
    if (MaximizeVisible()) place(button_max_, HTMAXBUTTON);
    if (MinimizeVisible()) place(button_min_, HTMINBUTTON);
    if (form_->BorderIcons().Contains(biHelp)) place(button_help_, HTHELP);
  }
  // The title buttons, as high as the system ones.
  const int h = SysButtonHeight(button_close_);
  for (int i = 0; i < title_buttons_.Count(); ++i) {
    TsTitleButton& button = *title_buttons_.Items(i);
    button.ImageIndex = button.UseSkinData ? title_button_image_ : -1;  // also for buttons added since
    button.Rect = {x - TitleButtonWidth(button), top(h), x, top(h) + h};
    PaintTitleButton(button);
    x = button.Rect.left;
  }
}

// The skin's image in the button's state, then its glyph centred (the glyph's bottom-left
// colour see-through), a pixel lower right while pressed.
void TsSkinProvider::PaintTitleButton(TsTitleButton& button) {
  TsSkinManager* manager = Manager();
  TBitmap* cache = FrameCache();
  const TRect& r = button.Rect;
  if (manager && manager->IsValidMaskIndex(button.ImageIndex)) {
    const int mode = !form_active_ || !button.Enabled ? 2 : 1;
    DrawSkinGlyph(cache, {r.left, r.top}, button.State, mode, manager->Masks[button.ImageIndex]);
  }
  TBitmap* glyph = button.Glyph();
  if (glyph->Empty()) return;
  glyph->SetPixelFormat(pf24bit);
  const int shift = button.State == 2 ? 1 : 0;
  const int x = r.left + (r.right - r.left - glyph->Width()) / 2 + shift;
  const int y = r.top + (r.bottom - r.top - glyph->Height()) / 2 + shift;
  TransparentBlt(cache->Canvas()->Handle(), x, y, glyph->Width(), glyph->Height(), glyph->Canvas()->Handle(), 0, 0,
                 glyph->Width(), glyph->Height(), ColorToRGB(glyph->Canvas()->Pixel(0, glyph->Height() - 1)) & 0xFFFFFF);
}

namespace {
// One state's size of a small button image; 16 square without one.
SIZE SmallButtonSize(TsSkinManager* manager, int image) {
  if (!manager || !manager->IsValidMaskIndex(image)) return {16, 16};
  const TsMaskData& m = manager->Masks[image];
  const int w = m.Bmp ? m.Bmp->Width() / 3 : (m.R.right - m.R.left) / std::max<int>(m.ImageCount, 1);
  const int h = m.Bmp ? m.Bmp->Height() / 2 : (m.R.bottom - m.R.top) / std::max(m.MaskType + 1, 1);
  return {w, h};
}
}  // namespace

int TsSkinProvider::MDIButtonWidth() const { return SmallButtonSize(Manager(), button_mdi_close_.ImageIndex).cx; }
int TsSkinProvider::MDIButtonHeight() const { return SmallButtonSize(Manager(), button_mdi_close_.ImageIndex).cy; }

void TsSkinProvider::PaintMDIButtons() {
  button_mdi_min_.Rect = button_mdi_max_.Rect = button_mdi_close_.Rect = TRect{0, 0, 0, 0};
  // They stand on the menu line and restore their background from its picture.
  if (!ChildIsMaximized() || !HasMenuLine() || MenuHeight() <= 0) return;
  const int w = MDIButtonWidth(), h = MDIButtonHeight();
  const int top = HeaderHeight() - (MenuHeight() - h) / 2 - h - 1;
  const int right = FormWidth() - SysBorderWidth();
  auto place = [&](TsCaptionButton& button, int hitCode, int left) {
    button.Rect = TRect{left, top, left + w, top + h};
    const int saved = button.ImageIndex;
    button.ImageIndex = ButtonImageFor(hitCode);
    DrawButton(button, ButtonEnabled(hitCode));
    button.ImageIndex = saved;
  };
  place(button_mdi_close_, HTMDICLOSE, right - w - 1);
  place(button_mdi_max_, HTMDIMAX, right - 2 * (w + 1));
  place(button_mdi_min_, HTMDIMIN, right - 3 * (w + 1));
}

void TsSkinProvider::PaintTitleIcon() {
  if (!IconVisible()) return;
  const TRect r = IconRect();
  TBitmap* cache = FrameCache();
  if (TBitmap* glyph = title_icon_.Glyph(); !glyph->Empty()) {
    // The own picture, fuchsia see-through, fitted to the title unless its size is given.
    const int fit = IconSizeFor(HeaderHeight() - 2);
    const int w = title_icon_.Width ? title_icon_.Width : fit, h = title_icon_.Height ? title_icon_.Height : fit;
    glyph->SetPixelFormat(pf24bit);
    TransparentBlt(cache->Canvas()->Handle(), r.left, r.top, w, h, glyph->Canvas()->Handle(), 0, 0, glyph->Width(),
                   glyph->Height(), ColorToRGB(clFuchsia) & 0xFFFFFF);
    return;
  }
  if (IconWidth() == 0) return;
  HICON icon = form_->Icon()->Handle();
  if (!icon && Application) icon = Application->Icon()->Handle();
  if (!icon) {
    TIcon* shell = IconWidth() > 16 && ProgramLargeIcon() ? ProgramLargeIcon() : ProgramSmallIcon();
    if (shell) icon = shell->Handle();
  }
  if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);
  // An icon from a resource is drawn from its own picture of this size when it has one, not
  // shrunk from its large one.
  if (icon != title_icon_source_ || title_icon_size_.cx != IconWidth() || title_icon_size_.cy != IconHeight()) {
    title_icon_sized_.Reset(
        static_cast<HICON>(CopyImage(icon, IMAGE_ICON, IconWidth(), IconHeight(), LR_COPYFROMRESOURCE)));
    title_icon_source_ = icon;
    title_icon_size_ = {IconWidth(), IconHeight()};
  }
  HICON sized = title_icon_sized_.Get();
  DrawIconEx(cache->Canvas()->Handle(), r.left, r.top, sized ? sized : icon, IconWidth(), IconHeight(), 0, nullptr,
             DI_NORMAL);
}

void TsSkinProvider::PaintCaptionText(const TRect& titleRect) {
  TCanvas* canvas = FrameCache()->Canvas();
  canvas->Font()->Assign(*form_->Font());
  canvas->Font()->SetHeight(GetCaptionFontSize());
  TFontStyles style = canvas->Font()->Style();
  style.Include(fsBold);
  canvas->Font()->SetStyle(style);
  const int iconRight = IconVisible() ? IconRect().right : 0;
  const std::string text = CutTextToWidth(canvas, form_->Caption(), FormWidth() - ButtonsWidth() - iconRight - 6);
  TRect r{(IconVisible() ? IconWidth() : 0) + SysBorderWidth() + 4, titleRect.top, FormWidth() - ButtonsWidth() - 6,
          titleRect.bottom};
  if (r.right <= r.left || text.empty()) return;
  const int titleIndex = Manager()->GetSkinIndex(TitleSkinSection());
  WriteSectionText(canvas, text, true, r, DrawTextFlagsFor(form_, caption_alignment_) | DT_VCENTER | DT_SINGLELINE,
                   titleIndex, form_active_, Manager());
}

void TsSkinProvider::PaintTitle(const TRect& titleRect) {
  TsSkinManager* manager = Manager();
  TBitmap* cache = FrameCache();
  const std::string title = TitleSkinSection();
  const int titleIndex = manager->GetSkinIndex(title);
  // A title's first cell is its active look, the second its inactive one.
  const int state = form_active_ ? 0 : 1;
  if (titleIndex >= 0)
    PaintSection(titleIndex, title, MakeCacheSource(cache, 0, 0), true, state, titleRect, {0, 0}, cache, manager);
  PaintTitleIcon();
  if (VisibleButtonCount() > 0) {
    const int bar = manager->GetMaskIndex(skin_data_->SkinIndex, skin_data_->SkinSection(), "TITLEBAR");
    if (manager->IsValidMaskIndex(bar)) {
      const TsMaskData& m = manager->Masks[bar];
      const int count = std::max<int>(m.ImageCount, 1);
      const int piece = m.Bmp ? m.Bmp->Width() / 9 * 2 : (m.R.right - m.R.left) / (count * 3) * 2;
      const TRect r{FormWidth() - piece - ButtonsWidth(), 0, FormWidth(), titleRect.bottom};
      DrawSkinMask(cache, r, true, MakeCacheSource(cache, 0, 0), m, state, true, manager);
    }
  }
  // The background under the buttons, for their hot and pressed repaints.
  const int bgWidth = ButtonsWidth() + SysBorderWidth();
  buttons_bg_->SetSize(bgWidth, HeaderHeight());
  BitBlt(buttons_bg_->Canvas()->Handle(), 0, 0, bgWidth, HeaderHeight(), cache->Canvas()->Handle(),
         FormWidth() - bgWidth, 0, SRCCOPY);
  PaintCaptionButtons();
  PaintMDIButtons();
  PaintCaptionText(titleRect);
}

void TsSkinProvider::PaintFrame() {
  TsSkinManager* manager = Manager();
  if (!form_ || !manager || BeingCreated() || !skin_data_->BGChanged) {
    first_paint_done_ = first_paint_done_ || (form_ && !BeingCreated());
    skin_data_->Updating = false;
    return;
  }
  UpdateSystemMenu();  // the buttons drawn are those the menu allows
  TBitmap* cache = FrameCache();
  const int width = FormWidth(), height = FormHeight();
  const TRect titleRect{0, 0, width, SysBorderHeight() + CaptionHeight() + (IsIconic() ? 1 : 0)};
  if (CanRepaintTitleOnly()) {
    BitBlt(cache->Canvas()->Handle(), 0, 0, title_bmp_->Width(), title_bmp_->Height(),
           title_bmp_->Canvas()->Handle(), 0, 0, SRCCOPY);
    PaintTitle(titleRect);
    first_paint_done_ = true;
    skin_data_->Updating = false;
    return;
  }
  if (!RegionFits()) region_changed_ = true;
  if (manager->IsValidSkinIndex(skin_data_->SkinIndex)) {
    cache->SetSize(width, height);
    PaintSection(skin_data_->SkinIndex, skin_data_->SkinSection(), EmptyCacheSource, true, 0, {0, 0, width, height},
                 {0, 0}, cache, manager);
  }
  if (grip_mode_ == gmRightBottom) {
    const int grip = manager->GetMaskIndex(GlobalInfoIndex(), "GLOBALINFO", "GRIPIMAGE");
    if (manager->IsValidMaskIndex(grip)) {
      const TsMaskData& m = manager->Masks[grip];
      const int w = m.Bmp ? m.Bmp->Width() / 3 : (m.R.right - m.R.left) / std::max<int>(m.ImageCount, 1);
      const int h = m.Bmp ? m.Bmp->Height() / 2 : (m.R.bottom - m.R.top) / std::max(m.MaskType + 1, 1);
      DrawSkinGlyph(cache, {width - w - SysBorderWidth(), height - h - SysBorderHeight()}, 0, 1, m);
    }
  }
  PaintMenuLine();
  if (const TsGeneralData* section = skin_data_->Section();
      section && section->ReservedBoolean && (!title_bmp_ || title_bmp_->Width() != width))
    SaveTitleBmp();
  if (CaptionHeight() > 0) PaintTitle(titleRect);
  PaintMDIArea();
  menu_changed_ = false;
  first_paint_done_ = true;
  skin_data_->Updating = false;
}

// A skin's form section may ask for title-only repaints: while the menu, the width and the height
// stay, the title strip saved from the last full picture is put back and the title painted again.
bool TsSkinProvider::CanRepaintTitleOnly() const {
  const TsGeneralData* section = skin_data_->Section();
  return !menu_changed_ && section && section->ReservedBoolean && title_bmp_ && title_bmp_->Width() == FormWidth() &&
         FrameCache()->Height() == FormHeight() && CaptionHeight() > 0;
}

void TsSkinProvider::SaveTitleBmp() {
  TBitmap* cache = FrameCache();
  const int height = CaptionHeight() + SysBorderHeight();
  title_bmp_ = NewBitmap24(cache->Width(), height);
  BitBlt(title_bmp_->Canvas()->Handle(), 0, 0, cache->Width(), height, cache->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TsSkinProvider::PaintAll(HDC dc) {
  int top = SysBorderHeight() + CaptionHeight() + (IsIconic() ? 1 : 0);
  if (skin_data_->BGChanged) {
    if (!CanRepaintTitleOnly() || !Bordered()) full_repaint_ = !first_paint_done_;
    PaintFrame();
    skin_data_->BGChanged = false;
    skin_data_->Updating = false;
  }
  TBitmap* cache = FrameCache();
  if (!cache || cache->Width() == 0) return;
  HDC src = cache->Canvas()->Handle();
  const int bw = form_->BorderWidth();
  top += HasMenuLine() ? MenuLineCount() * MenuHeight() : 0;
  const int width = FormWidth(), height = FormHeight(), cacheW = cache->Width(), cacheH = cache->Height();
  BitBlt(dc, 0, 0, width, HeaderHeight(), src, 0, 0, SRCCOPY);
  BitBlt(dc, 0, top + bw, SysBorderWidth() + bw, cacheH, src, 0, top + bw, SRCCOPY);
  const int bottom = BottomFrameHeight();
  BitBlt(dc, bottom, height - bottom, width - bottom, bottom, src, SysBorderWidth() + bw, height - bottom, SRCCOPY);
  const int rightX = cacheW - SysBorderWidth() - bw;
  BitBlt(dc, rightX, top + bw, SysBorderHeight() + bw, cacheH, src, rightX, top + bw, SRCCOPY);
}

void TsSkinProvider::PaintForm(HDC dc, bool sendUpdated) {
  if (painting_ || !form_) return;
  painting_ = true;
  if (skin_data_->CmdValue == 0) {
    if (!skin_data_->ExtFlag && skin_data_->BGChanged) {
      PaintFrame();
      skin_data_->BGChanged = false;
    }
    RECT client = ClientRectOf(form_);
    const POINT origin{ClientOffsetX(), ClientOffsetY()};
    CopyCacheToDC(form_, skin_data_.get(), origin, client, dc, full_repaint_);
    PaintGraphicControls(dc, form_, {0, 0});
    if (!sendUpdated) full_repaint_ = false;
    BroadcastParentUpdated(form_);
    TMessage m = MakeSkinCmd(SKC_PARENTUPDATED);
    BroadcastToAdapter(m);
    full_repaint_ = false;
  } else {
    PaintChild(dc, reinterpret_cast<TControl*>(skin_data_->CmdValue));
  }
  painting_ = false;
}

// One child painted where it stands; one that is not opaque over the form's picture.
void TsSkinProvider::PaintChild(HDC dc, TControl* child) {
  if (!child || child->Parent() != form_) return;
  const int w = child->Width(), h = child->Height();
  const int saved = SaveDC(dc);
  OffsetViewportOrgEx(dc, child->Left(), child->Top(), nullptr);
  IntersectClipRect(dc, 0, 0, w, h);
  if (!child->ControlStyle().Contains(csOpaque)) {
    auto bmp = NewBitmap24(w, h);
    BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, FrameCache()->Canvas()->Handle(), child->Left() + ClientOffsetX(),
           child->Top() + ClientOffsetY(), SRCCOPY);
    child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), 0);
    BitBlt(dc, 0, 0, w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
  } else {
    child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  }
  RestoreDC(dc, saved);
}

void TsSkinProvider::PaintClient() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(form_->Handle(), &ps);
  skin_data_->Updating = skin_data_->GetUpdating();
  // While a child is maximized only that one shows.
  bool shows = true;
  if (TsSkinProvider* parent = ParentProvider(); parent && !MDICreating && parent->ChildIsMaximized())
    shows = parent->form_->ActiveMDIChild() == form_;
  if (shows && !in_animation_ && !skin_data_->Updating && !form_->IsDestroying()) PaintForm(dc, true);
  EndPaint(form_->Handle(), &ps);
}

void TsSkinProvider::RepaintButton(int hitCode) {
  TsCaptionButton* button = ButtonOf(hitCode);
  TsTitleButton* titleButton = TitleButtonOf(hitCode);
  const TRect* rect = ButtonRectOf(hitCode);
  TsSkinManager* manager = Manager();
  if (!rect || !manager || IsRectEmpty(rect) || !first_paint_done_ || !FrameCache() ||
      FrameCache()->Width() != FormWidth() || !form_->HandleAllocated())
    return;
  const TRect& r = *rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  TBitmap* cache = FrameCache();
  // The maximized MDI child's buttons stand on the menu line, whose background is kept whole.
  if (hitCode == HTMDIMIN || hitCode == HTMDIMAX || hitCode == HTMDICLOSE)
    BitBlt(cache->Canvas()->Handle(), r.left, r.top, w, h, menu_line_bmp_->Canvas()->Handle(), r.left,
           r.top - MenuLineTop(), SRCCOPY);
  else
    BitBlt(cache->Canvas()->Handle(), r.left, r.top, w, h, buttons_bg_->Canvas()->Handle(),
           buttons_bg_->Width() - (cache->Width() - r.left), r.top, SRCCOPY);
  const int image = ButtonImageFor(hitCode);
  if (titleButton) {
    PaintTitleButton(*titleButton);
  } else if (manager->IsValidMaskIndex(image)) {
    const bool enabled = ButtonEnabled(hitCode);
    const int mode = !enabled || (button->State == 0 && !form_active_) ? 2 : 1;
    DrawSkinGlyph(cache, {r.left, r.top}, button->State, mode, manager->Masks[image]);
  }
  HDC dc = GetWindowDC(form_->Handle());
  BitBlt(dc, r.left, r.top, w, h, cache->Canvas()->Handle(), r.left, r.top, SRCCOPY);
  ReleaseDC(form_->Handle(), dc);
}

void TsSkinProvider::WMNCPaint() {
  if (in_animation_ || !Showing() || BeingCreated() || form_->IsDestroying() || IsLoading() ||
      skin_data_->Updating)
    return;
  if (BehindMaximizedSibling()) return;
  RefreshMenuOwnerDrawOnce();
  if (region_changed_ && !region_busy_ && (Bordered() || ThickBorderless())) {
    FillRegionAreas();
    region_changed_ = false;
    SetFormRegion(true);
  }
  HDC dc = GetWindowDC(form_->Handle());
  if (ThickBorderless())
    PaintBorderStrips(dc);
  else
    PaintAll(dc);
  ReleaseDC(form_->Handle(), dc);
  frame_on_screen_ = true;
  if (mdi_form_) mdi_form_->ConnectToClient();
}

// An MDI parent's client window shows the skin's MDI area, taken from this picture.
void TsSkinProvider::PaintMDIArea() {
  TsSkinManager* manager = Manager();
  if (!manager || form_->FormStyle() != fsMDIForm || !form_->ClientHandle()) return;
  const int index = manager->GetSkinIndex("MDIAREA");
  if (index < 0) return;
  RECT area{}, window{};
  GetWindowRect(form_->ClientHandle(), &area);
  GetWindowRect(form_->Handle(), &window);
  OffsetRect(&area, -window.left, -window.top);
  TBitmap* cache = FrameCache();
  PaintSection(index, "MDIAREA", MakeCacheSource(cache, 0, 0), true, 0, TRect{area.left, area.top, area.right, area.bottom},
               {area.left, area.top}, cache, manager);
}

// ---- menu line ----------------------------------------------------------------------------

namespace {
bool HasVisibleItem(TMenu* menu) {
  if (!menu) return false;
  for (int i = 0; i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Visible()) return true;
  return false;
}
}  // namespace

bool TsSkinProvider::HasMenuLine() const {
  if (!form_ || form_->BorderStyle() == bsDialog || IsMDIChild()) return false;
  TMainMenu* menu = MainMenuOf(form_);
  if (!menu) return false;
  if (HasVisibleItem(menu)) return true;
  TCustomForm* child = form_->FormStyle() == fsMDIForm ? form_->ActiveMDIChild() : nullptr;
  return child && HasVisibleItem(MainMenuOf(child));
}

int TsSkinProvider::MenuLineCount() {
  if (menu_lines_ < 0) menu_lines_ = WalkMenuLine(false);
  return menu_lines_;
}

// The items stand where the system's menu bar lays them out, so that what it tracks (the hot
// item, the click that opens a popup) is what the picture shows.
int TsSkinProvider::WalkMenuLine(bool draw) {
  TMainMenu* menu = form_ ? MainMenuOf(form_) : nullptr;
  if (!menu || !form_->HandleAllocated()) return 0;
  HMENU bar = GetMenu(form_->Handle());
  const int height = MenuHeight(), top = MenuLineTop();
  if (!bar || height <= 0) return 1;
  const POINT origin = FormLeftTop();
  int lines = 1;
  for (int pos = 0; pos < GetMenuItemCount(bar); ++pos) {
    RECT r{};
    if (!GetMenuItemRect(form_->Handle(), bar, pos, &r) || IsRectEmpty(&r)) continue;
    OffsetRect(&r, -origin.x, -origin.y);
    lines = std::max(lines, static_cast<int>(r.top - top) / height + 1);
    if (!draw) continue;
    TMenuItem* item = TMenuItem::FromCommand(GetMenuItemID(bar, pos) == UINT(-1) ? 0 : GetMenuItemID(bar, pos));
    if (!item) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_ID;
      if (GetMenuItemInfoA(bar, pos, TRUE, &info)) item = TMenuItem::FromCommand(info.wID);
    }
    if (!item || !item->Visible() || !item->OnAdvancedDrawItem) continue;
    item->OnAdvancedDrawItem(item, FrameCache()->Canvas(), TRect{r.left, r.top, r.right, r.top + height}, {});
  }
  return lines;
}

void TsSkinProvider::PaintMenuLine() {
  TsSkinManager* manager = Manager();
  if (!manager || !HasMenuLine() || MenuHeight() <= 0) return;
  TBitmap* cache = FrameCache();
  // The line covers all the system keeps for its menu bar (its items may stand a pixel lower).
  const int top = MenuLineTop(), height = std::max(MenuLineCount() * MenuHeight(), HeaderHeight() - top);
  const std::string section =
      !menu_line_skin_.empty() && manager->GetSkinIndex(menu_line_skin_) >= 0 ? menu_line_skin_ : "MENULINE";
  const int index = manager->GetSkinIndex(section);
  const TRect line{SysBorderWidth(), top, FormWidth() - SysBorderWidth(), top + height};
  if (index >= 0)
    PaintSection(index, section, MakeCacheSource(cache, 0, 0), true, 0, line, {line.left, line.top}, cache, manager);
  // What the items paint over.
  menu_line_bmp_->SetSize(FormWidth(), height);
  BitBlt(menu_line_bmp_->Canvas()->Handle(), 0, 0, FormWidth(), height, cache->Canvas()->Handle(), 0, top, SRCCOPY);
  // A maximized MDI child shows its icon where the line begins.
  if (MDIParentProvider == this && ChildIsMaximized()) {
    TCustomForm* child = form_->ActiveMDIChild();
    HICON icon = child->Icon()->Handle();
    if (!icon && ProgramSmallIcon()) icon = ProgramSmallIcon()->Handle();
    if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);
    const int size = MenuHeight() - 2;
    DrawIconEx(cache->Canvas()->Handle(), SysBorderWidth() + 1, top + 1, icon, size, size, 0, nullptr, DI_NORMAL);
  }
  WalkMenuLine(true);
}

TMenuItem* TsSkinProvider::MenuItemAt(POINT screen, TRect& rect) const {
  TMainMenu* menu = form_ ? MainMenuOf(form_) : nullptr;
  if (!menu || !form_->HandleAllocated()) return nullptr;
  HMENU bar = GetMenu(form_->Handle());
  const int pos = bar ? MenuItemFromPoint(form_->Handle(), bar, screen) : -1;
  RECT r{};
  if (pos < 0 || !GetMenuItemRect(form_->Handle(), bar, pos, &r)) return nullptr;
  const POINT origin = FormLeftTop();
  OffsetRect(&r, -origin.x, -origin.y);
  rect = TRect{r.left, r.top, r.right, r.top + MenuHeight()};
  TMenuItem* item = TMenuItem::FromCommand(GetMenuItemID(bar, pos));
  if (!item) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID;
    if (GetMenuItemInfoA(bar, pos, TRUE, &info)) item = TMenuItem::FromCommand(info.wID);
  }
  return item;
}

void TsSkinProvider::RepaintMenuItem(TMenuItem* item, const TRect& rect, TOwnerDrawState state) {
  TMainMenu* menu = form_ ? MainMenuOf(form_) : nullptr;
  if (!item || !menu || !HasMenuLine() || item->GetParentMenu() != menu || !item->OnAdvancedDrawItem ||
      !form_->HandleAllocated() || FrameCache()->Width() != FormWidth())
    return;
  item->OnAdvancedDrawItem(item, FrameCache()->Canvas(), rect, state);
  HDC dc = GetWindowDC(form_->Handle());
  BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FrameCache()->Canvas()->Handle(),
         rect.left, rect.top, SRCCOPY);
  ReleaseDC(form_->Handle(), dc);
}

// The item under the mouse turns hot; the one before turns back.
void TsSkinProvider::SetHotMenuItem(POINT screen) {
  TRect rect{};
  TMenuItem* item = MenuItemAt(screen, rect);
  if (item == hot_menu_item_) return;
  if (hot_menu_item_) RepaintMenuItem(hot_menu_item_, hot_menu_rect_, {});
  hot_menu_item_ = item;
  hot_menu_rect_ = rect;
  if (!item) return;
  RepaintMenuItem(item, rect, {odHotLight});
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, form_->Handle(), 0};
  TrackMouseEvent(&track);
}

void TsSkinProvider::WMNCMouseMove(TMessage& message) {
  OldWndProc(message);
  if (message.WParam == HTMENU)
    SetHotMenuItem(PointOf(message.LParam));
  else if (hot_menu_item_)
    SetHotHT(hit_code_, true);
}

// Behind a maximized sibling nothing of this child shows.
bool TsSkinProvider::BehindMaximizedSibling() const {
  TsSkinProvider* parent = ParentProvider();
  return parent && parent->ChildIsMaximized() && parent->form_->ActiveMDIChild() != form_;
}

void TsSkinProvider::RefreshMenuOwnerDrawOnce() {
  if (menus_initialized_) return;
  menus_initialized_ = true;
  RefreshMenuOwnerDraw();
}

// A borderless form filled by one control: the control stands over the form's new picture.
void TsSkinProvider::RepaintUnderClientControl() {
  if (form_->BorderStyle() != bsNone || !form_->HandleAllocated()) return;
  for (int i = 0; i < form_->ControlCount(); ++i)
    if (form_->Controls(i)->Align() == alClient) {
      InvalidateRect(form_->Handle(), nullptr, FALSE);
      return;
    }
}

void TsSkinProvider::RefreshMenuOwnerDraw() {
  TMainMenu* menu = form_ ? MainMenuOf(form_) : nullptr;
  if (!menu || menu->Items()->Count() == 0) return;
  // The bar is built again, so the system measures its items anew.
  menu->BeginUpdate();
  TMenuItem* first = menu->Items()->Items(0);
  const std::string caption = first->Caption();
  first->SetCaption("");
  menu->SetOwnerDraw(skin_data_->Skinned());
  first->SetCaption(caption);
  menu->EndUpdate();
}

void TsSkinProvider::UpdateMenus(bool active) {
  TsSkinManager* manager = Manager();
  TsSkinableMenus* menus = manager ? manager->SkinableMenus() : nullptr;
  if (!menus || !form_ || ComponentState().Contains(TComponentStateItem::csDesigning)) return;
  const bool popups = manager->SkinnedPopups();
  std::vector<TComponent*> pending{form_};
  while (!pending.empty()) {
    TComponent* c = pending.back();
    pending.pop_back();
    if (auto* bar = dynamic_cast<TMainMenu*>(c)) {
      menus->HookMainMenu(bar, active);
    } else if (auto* popup = dynamic_cast<TPopupMenu*>(c)) {
      if (popups) menus->HookPopupMenu(popup, active);
    } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
      if (popups && !item->GetParentMenu()) menus->HookMenuItem(item, active);
    }
    for (int i = 0; i < c->ComponentCount(); ++i) pending.push_back(c->Components(i));
  }
}

bool TsSkinProvider::ThickBorderless() const {
  return form_->BorderStyle() == bsNone && form_->HandleAllocated() &&
         (GetWindowLongA(form_->Handle(), GWL_STYLE) & WS_THICKFRAME);
}

// A sizing frame without a caption: only its own thickness of the picture, all round, so the
// client area under the frame's inner edge is left to the client.
void TsSkinProvider::PaintBorderStrips(HDC dc) {
  if (skin_data_->BGChanged) {
    PaintFrame();
    skin_data_->BGChanged = false;
  }
  TBitmap* cache = FrameCache();
  if (!cache || cache->Width() == 0) return;
  HDC src = cache->Canvas()->Handle();
  const int t = form_->BorderWidth() + 3, w = cache->Width(), h = cache->Height();
  BitBlt(dc, 0, 0, w, t, src, 0, 0, SRCCOPY);
  BitBlt(dc, 0, t, t, h - 2 * t, src, 0, t, SRCCOPY);
  BitBlt(dc, 0, h - t, w, t, src, 0, h - t, SRCCOPY);
  BitBlt(dc, w - t, t, t, h - 2 * t, src, w - t, t, SRCCOPY);
}

// ---- window procedure ---------------------------------------------------------------------

void TsSkinProvider::NewWndProc(TMessage& message) {
  if (message.Msg == SM_ALPHACMD && UnconditionalCmd(message)) return;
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
    case SKC_SKINLOADED:
      if (!prepared_) PrepareForm();
      return false;
    case SKC_SKINREMOVED:
      if (reinterpret_cast<TsSkinManager*>(message.LParam) == Manager())
        SkinRemoved(Manager());
      else if (form_)
        BroadcastSkinCmd(form_, message);
      return true;
    case SKC_QUERYSKINNED:
      message.Result = 1;
      return true;
    default: return false;
  }
}

void TsSkinProvider::SkinRemoved(TsSkinManager* manager) {
  scroll_wnd_.reset();
  RemoveAdapter();
  TMessage removed = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(manager));
  HandleSkinCmd(removed, skin_data_.get());
  menu_lines_ = -1;
  if (!form_) return;
  TMessage m = MakeSkinCmd(SKC_SKINREMOVED, reinterpret_cast<LPARAM>(manager));
  BroadcastSkinCmd(form_, m);
  if (use_global_color_ && !skin_data_->CustomColor()) form_->SetColor(clBtnFace);
  if (!Manager()) return;
  FreeMenuPicture();
  if (!form_->HandleAllocated()) return;
  UpdateMenus(false);
  HWND wnd = form_->Handle();
  if (!form_->BorderIcons().Empty()) SetWindowLongA(wnd, GWL_STYLE, GetWindowLongA(wnd, GWL_STYLE) | WS_SYSMENU);
  if (form_->FormStyle() == fsMDIForm) InitMDIForm(false);
  if (Bordered() && !in_menu_loop_) SetWindowRgn(wnd, nullptr, TRUE);
  region_wnd_ = nullptr;
  RedrawWindow(wnd, nullptr, nullptr, RedrawFull);
}

// The open popup's picture was drawn with the skin that goes.
void TsSkinProvider::FreeMenuPicture() {
  if (TsSkinManager* manager = Manager(); manager && manager->SkinableMenus()) manager->SkinableMenus()->FreePopupPicture();
}

void TsSkinProvider::SkinLoaded(TsSkinManager* manager) {
  FreeMenuPicture();
  title_bmp_.reset();  // the old skin's title strip
  skin_data_->UpdateIndexes();
  InitButtons();
  if (!form_->BorderIcons().Empty()) RemoveSysMenuStyle();
  skin_data_->BGChanged = true;
  menu_lines_ = -1;
  region_changed_ = Bordered();
  (void)manager;
}

void TsSkinProvider::UnskinnedWndProc(TMessage& message) {
  if (message.Msg == SM_ALPHACMD && SkinCmdCode(message) == SKC_SKINLOADED && form_ && !form_->IsDestroying() &&
      reinterpret_cast<TsSkinManager*>(message.LParam) == Manager()) {
    SkinLoaded(Manager());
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
  if (message.Msg == WM_NCDESTROY && IsMDIChild() && MDIParentProvider && MDIParentProvider != this &&
      MDIParentProvider->skin_data_->Skinned() && MDIParentProvider->mdi_form_) {
    MDIParentProvider->RepaintFrame();
    if (!MDIParentProvider->form_->ActiveMDIChild())
      RedrawWindow(MDIParentProvider->form_->Handle(), nullptr, nullptr, 0x507);
  }
}

void TsSkinProvider::SkinnedCmd(TMessage& message) {
  auto* sender = reinterpret_cast<TsSkinManager*>(message.LParam);
  switch (SkinCmdCode(message)) {
    case SKC_SKINLOADED:
      if (sender != Manager()) break;
      SkinLoaded(sender);
      if (form_->HandleAllocated()) SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
      if (form_->FormStyle() == fsMDIForm) {
        InitMDIForm(true);
        mdi_form_->HookClient();
      }
      break;
    case SKC_SKINUPDATED:
      if (sender != Manager()) break;
      if (!adapter_) CreateAdapter();
      UpdateAutoScrollWnd();
      skin_data_->BGChanged = true;
      menu_lines_ = -1;
      skin_data_->Updating = false;
      UpdateMenus(skin_data_->Skinned());
      title_bmp_.reset();
      if (Bordered()) region_changed_ = true;
      if (Showing()) {
        SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
        if (ChildIsMaximized()) {
          InvalidateRect(form_->ActiveMDIChild()->Handle(), nullptr, FALSE);
        } else {
          InvalidateRect(form_->Handle(), nullptr, FALSE);
          if (form_->FormStyle() == fsMDIForm && form_->ClientHandle()) {
            SendMessageA(form_->ClientHandle(), WM_SIZE, 0, 0);
            SendMessageA(form_->ClientHandle(), WM_NCPAINT, 0, 0);
          }
        }
      }
      ApplyGlobalColor();
      if (mdi_form_) mdi_form_->ConnectToClient();
      BroadcastToAdapter(message);
      break;
    case SKC_QUERYPROVIDER: message.Result = reinterpret_cast<LRESULT>(this); break;
    case SKC_QUERYCACHE:
      if (!IsLoading()) ParentCacheReply = MakeCacheSource(FrameCache(), ClientOffsetX(), ClientOffsetY());
      break;
    case SKC_SETUPDATING:
      skin_data_->Updating = message.WParamLo() == 1;
      if (skin_data_->Updating) skin_data_->BGChanged = true;
      break;
    case SKC_SETEXTFLAG:
      CommonWndProc(message, skin_data_.get());
      if (skin_data_->ExtFlag) PaintFrame();
      break;
    case SKC_QUERYREPAINT: message.LParam = skin_data_->BGChanged || skin_data_->Updating; break;
    case SKC_SETCMDVALUE: skin_data_->CmdValue = message.LParam; break;
    case SKC_QUERYTEXTURED:
      if (const TsGeneralData* s = skin_data_->Section()) message.LParam = s->GradientPercent + s->ImagePercent > 0;
      break;
    case SKC_QUERYCOLOR:
      if (const TsGeneralData* s = skin_data_->Section(); s && !skin_data_->CustomColor())
        ParentBgColor = s->HotColor;
      else
        ParentBgColor = static_cast<TColor>(ColorToRGB(form_->Color()));
      break;
    case SKC_ADAPTCHILDREN:
      if (message.LParam && adapter_) adapter_->AddAllItems(reinterpret_cast<TWinControl*>(message.LParam));
      break;
    case SKC_REDRAWOFF:
      if (skin_data_->RepaintIfMoved()) form_->Perform(WM_SETREDRAW, 0, 0);
      break;
    case SKC_REDRAWON:
      if (skin_data_->RepaintIfMoved()) {
        form_->Perform(WM_SETREDRAW, 1, 0);
        RedrawWindow(form_->Handle(), nullptr, nullptr, 0x5A1);
        if (MDIParentProvider == this && form_->ClientHandle())
          RedrawWindow(form_->ClientHandle(), nullptr, nullptr, 0x5A1);
      }
      break;
    default: break;  // eaten
  }
}

void TsSkinProvider::SkinnedMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_CREATE:
      if (ParentProvider() && ParentProvider()->ChildIsMaximized()) MDICreating = true;
      OldWndProc(message);
      RemoveSysMenuStyle();
      return;
    case WM_SIZE:
      OldWndProc(message);
      UpdateSystemMenu();  // the window state may have changed
      if (Showing()) {
        // A maximized MDI child's frame is drawn by its parent: the parent's picture is only
        // marked stale here, never marked fresh (a pending rebuild must not be lost).
        if (TsSkinProvider* parent = ParentProvider(); parent && IsMaximized() && parent->form_->HandleAllocated()) {
          parent->skin_data_->BGChanged = true;
          SendMessageA(parent->form_->Handle(), WM_NCPAINT, 1, 0);
        }
        if (const TsGeneralData* s = skin_data_->Section(); s && s->GradientPercent > 0)
          for (int i = 0; i < form_->ControlCount(); ++i)
            if (!form_->Controls(i)->IsDestroying())
              form_->Controls(i)->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_PARENTMOVED, 1), 0);
      }
      return;
    case WM_ACTIVATE:
      OldWndProc(message);
      if (!BeingCreated()) {
        form_active_ = LOWORD(message.WParam) != WA_INACTIVE;
        skin_data_->BGChanged = true;
        menu_lines_ = -1;
        if (TsSkinProvider* parent = ParentProvider()) {
          for (int i = 0; i < parent->form_->MDIChildCount(); ++i)
            if (TCustomForm* other = parent->form_->MDIChildren(i); other != form_ && IsWindowVisible(other->Handle()))
              SendMessageA(other->Handle(), WM_NCPAINT, 1, 0);
          parent->skin_data_->BGChanged = true;
        }
        SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
        UpdateMenus(true);
        // The maximized child's client stands over the parent's new picture.
        if (form_->FormStyle() == fsMDIForm && ChildIsMaximized())
          InvalidateRect(form_->ActiveMDIChild()->Handle(), nullptr, FALSE);
        UpdateSystemMenu();
        RepaintUnderClientControl();
      }
      return;
    case WM_SETTEXT:
      if (Showing() && Bordered() && !in_menu_loop_) {
        CutHeaderFromRegion();
        OldWndProc(message);
        skin_data_->BGChanged = true;
        SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
      } else {
        OldWndProc(message);
        skin_data_->BGChanged = true;
      }
      return;
    case WM_PAINT:
      if (Showing() && !BeingCreated()) {
        PaintClient();
        if (form_->OnPaint) form_->OnPaint(form_);
        // An MDI child is shown and activated while its window is being made, when its frame
        // cannot be painted yet: the frame follows its first client paint.
        if (!frame_on_screen_) SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
        if (MDICreating && IsMDIChild()) {
          MDICreating = false;
          ActiveChildProvider = this;
          form_->SetWindowState(wsMaximized);
        }
      } else {
        OldWndProc(message);
      }
      message.Result = 0;
      return;
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_SYSCOLORCHANGE:
      OldWndProc(message);
      RefreshMenuOwnerDraw();
      return;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(message); return;
    case WM_WINDOWPOSCHANGING:
      if (region_busy_) return;
      if (screen_snap_ && !IsMaximized()) SnapPosition(*reinterpret_cast<WINDOWPOS*>(message.LParam));
      OldWndProc(message);
      return;
    case WM_WINDOWPOSCHANGED:
    case WM_EXITSIZEMOVE: WMWindowPosChanged(message); return;
    case WM_NCHITTEST: WMNCHitTest(message); return;
    case WM_NCACTIVATE: WMNCActivate(message); return;
    case WM_NCPAINT: WMNCPaint(); message.Result = 0; return;
    case WM_NCLBUTTONDOWN: WMNCLButtonDown(message); return;
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP: WMButtonUp(message); return;
    case WM_NCLBUTTONDBLCLK: WMNCLButtonDblClk(message); return;
    case WM_NCMOUSEMOVE: WMNCMouseMove(message); return;
    case WM_CHILDACTIVATE:
      OldWndProc(message);
      RefreshMenuOwnerDraw();
      if (MDIParentProvider && MDIParentProvider->ChildIsMaximized()) MDIParentProvider->RepaintFrameNow();
      return;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
      if (!IsMDIChild() && MainMenuOf(form_) && measure && measure->CtlType == ODT_MENU)
        if (TMenuItem* item = TMenuItem::FromCommand(measure->itemID)) Manager()->SkinableMenus()->HookItem(item, true);
      OldWndProc(message);
      return;
    }
    case WM_MDIACTIVATE:
      OldWndProc(message);
      if (TsSkinProvider* parent = ParentProvider(); parent && !parent->IsDestroying()) {
        parent->menus_initialized_ = false;
        parent->menu_changed_ = true;
        parent->skin_data_->BGChanged = true;
        parent->menu_lines_ = -1;
        if (parent->form_->HandleAllocated()) SendMessageA(parent->form_->Handle(), WM_NCPAINT, 1, 0);
        // The message goes to the child that loses the activation too.
        if (reinterpret_cast<HWND>(message.LParam) == form_->Handle()) ActiveChildProvider = this;
      }
      return;
    case WM_NCRBUTTONDOWN: WMNCRButtonDown(message); return;
    case WM_NCRBUTTONUP: WMNCRButtonUp(message); return;
    case WM_MOUSEMOVE: WMMouseMove(message); return;
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
    case CM_MOUSELEAVE:
      if (!CursorOverHotButton()) SetHotHT(0, true);
      OldWndProc(message);
      return;
    case WM_SYSCOMMAND:
      if (IsMDIChild())
        WMMDIChildSysCommand(message);
      else
        WMSysCommand(message);
      return;
    case WM_MENUSELECT:
    case WM_ENTERIDLE: message.Result = 0; return;
    case WM_ENTERMENULOOP:
      if (form_->FormStyle() == fsMDIForm && ChildIsMaximized() && !in_menu_loop_) {
        in_menu_loop_ = true;
        ShowMenuLoopWindow();
      }
      OldWndProc(message);
      return;
    case WM_EXITMENULOOP:
      in_menu_loop_ = false;
      menu_loop_wnd_.reset();
      OldWndProc(message);
      return;
    case WM_PARENTNOTIFY:
      OldWndProc(message);
      if (!IsLoading() && adapter_) {
        if (LOWORD(message.WParam) == WM_CREATE) adapter_->AddAllItems(nullptr);
        if (LOWORD(message.WParam) == WM_DESTROY) adapter_->CleanItems();
      }
      if (!IsLoading() && scroll_wnd_ && (LOWORD(message.WParam) == WM_CREATE || LOWORD(message.WParam) == WM_DESTROY))
        RefreshScrolls(scroll_wnd_.get(), true);
      return;
    case WM_PRINT: {
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      if (!Showing() || IsLoading() || BeingCreated() || form_->IsDestroying() || skin_data_->Updating ||
          BehindMaximizedSibling())
        return;
      RefreshMenuOwnerDrawOnce();
      if (ThickBorderless())
        PaintBorderStrips(dc);
      else
        PaintAll(dc);
      const int saved = SaveDC(dc);
      SetWindowOrgEx(dc, -ClientOffsetX(), -ClientOffsetY(), nullptr);
      RECT client = ClientRectOf(form_);
      IntersectClipRect(dc, 0, 0, client.right, client.bottom);
      PaintForm(dc, false);
      RestoreDC(dc, saved);
      if (form_->OnPaint) form_->OnPaint(form_);
      return;
    }
    case WM_PRINTCLIENT: return;
    case CM_COLORCHANGED:
      if (!skin_data_->CustomColor()) return;
      if (!BeingCreated()) skin_data_->BGChanged = true;
      OldWndProc(message);
      return;
    case CM_MENUCHANGED:
      if (Showing() && !BeingCreated()) menu_changed_ = true;
      OldWndProc(message);
      return;
    case CM_SHOWINGCHANGED: WMShowingChanged(message); return;
    case WM_SIZING:
      OldWndProc(message);
      skin_data_->BGChanged = true;
      menu_lines_ = -1;
      return;
    default: OldWndProc(message); return;
  }
}

void TsSkinProvider::WMShowingChanged(TMessage& message) {
  if (!skin_data_->BGChanged) {
    OldWndProc(message);
    return;
  }
  TsSkinManager* manager = Manager();
  TacFormAnimation* show = form_->BorderStyle() == bsDialog ? static_cast<TacFormAnimation*>(manager->AnimEffects()->DialogShow())
                                                            : manager->AnimEffects()->FormShow();
  // Only a showing that makes the form visible plays, and only for some time.
  in_animation_ = show->Active() && show->Time() > 0 && form_->Visible() && form_->FormStyle() != fsMDIChild;
  if (in_animation_) form_->Perform(WM_SETREDRAW, 0, 0);
  OldWndProc(message);
  UpdateAutoScrollWnd();
  if (in_animation_) {
    in_animation_ = false;
    PlayChangeFade(form_, show->Time());
    form_->Perform(WM_SETREDRAW, 1, 0);
    SetFormRegion(false);
    RedrawWindow(form_->Handle(), nullptr, nullptr, 0x5A1);
  }
}

void TsSkinProvider::WMGetMinMaxInfo(TMessage& message) {
  auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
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
  if (region_busy_ || SkinLoading) return;
  if (!RegionFits()) region_changed_ = true;
  OldWndProc(message);
  TBitmap* cache = FrameCache();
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
  const bool changed = active != form_active_;
  OldWndProc(message);
  if (changed) skin_data_->BGChanged = true;
  TsSkinProvider* parent = ParentProvider();
  if (parent && Showing() && form_->FormState().Contains(fsShowing) && form_->FormState().Contains(fsCreatedMDIChild) &&
      parent->mdi_form_) {
    parent->skin_data_->BGChanged = true;
    parent->menu_lines_ = -1;
    parent->mdi_form_->ConnectToClient();
    SendMessageA(parent->form_->Handle(), WM_NCPAINT, 1, 0);
    SendMessageA(parent->form_->ClientHandle(), WM_NCPAINT, 1, 0);
  }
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
    if (parent) {
      skin_data_->BGChanged = true;
      SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
    }
  }
  UpdateMenus(skin_data_->Skinned());
  RefreshMenuOwnerDrawOnce();
  RepaintUnderClientControl();
}

void TsSkinProvider::WMSysCommand(TMessage& message) {
  const UINT command = message.WParam & 0xFFF0;
  if ((message.WParam & 0xFFFF) == SC_DRAGMOVE) RepaintFrame();
  if (resize_mode_ == rmBorder && (command == SC_MOVE || command == SC_SIZE)) {
    // The own frame stands in for the system's move and size loop.
    if (!Drag.armed) {
      SetCapture(form_->Handle());
      Drag.armed = true;
      Drag.noMoveYet = true;
      Drag.moving = command == SC_MOVE;
      if (!Drag.moving) drag_hit_code_ = 0;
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

void TsSkinProvider::WMMDIChildSysCommand(TMessage& message) {
  const UINT command = message.WParam & 0xFFF0;
  TsSkinProvider* parent = ParentProvider();
  const bool busy = (IsMaximized() && command != SC_MAXIMIZE) || (command == SC_RESTORE && IsIconic());
  if (busy && parent) parent->skin_data_->BeginUpdate();
  HWND wnd = form_->Handle();
  switch (command) {
    case SC_CLOSE:
      ActiveChildProvider = nullptr;
      if (parent) {
        // The parent's menu line is not touched while the child goes.
        const bool inLoop = std::exchange(parent->in_menu_loop_, true);
        OldWndProc(message);
        parent->in_menu_loop_ = inLoop;
      } else {
        OldWndProc(message);
      }
      SetHotHT(0, false);
      if (busy) RepaintMDIParent();
      return;
    case SC_RESTORE:
      ActiveChildProvider = nullptr;
      if (MDICreating) {
        if (busy && parent) parent->skin_data_->EndUpdate();
        return;
      }
      BeginFormUpdate(true);
      OldWndProc(message);
      skin_data_->BGChanged = true;
      RemoveSysMenuStyle();
      EndFormUpdate(true);
      RedrawWindow(wnd, nullptr, nullptr, 0x503);
      if (parent)
        for (int i = 0; i < parent->form_->MDIChildCount(); ++i) {
          TCustomForm* other = parent->form_->MDIChildren(i);
          if (other == form_) continue;
          if (other->WindowState() == wsMaximized) other->SetWindowState(wsNormal);
          RedrawWindow(other->Handle(), nullptr, nullptr, 0x503);
        }
      if (busy) RepaintMDIParent();
      UpdateSystemMenu();
      return;
    case SC_MINIMIZE:
      ActiveChildProvider = nullptr;
      OldWndProc(message);
      if (busy) RepaintMDIParent();
      UpdateSystemMenu();
      title_bmp_.reset();  // an icon's title is of another width
      skin_data_->BGChanged = true;
      RepaintMDIParent();
      return;
    case SC_MAXIMIZE:
      ActiveChildProvider = this;
      BeginFormUpdate(true);
      OldWndProc(message);
      EndFormUpdate(true);
      RedrawWindow(wnd, nullptr, nullptr, 0x503);
      if (parent) {
        parent->menu_lines_ = -1;
        if (parent->mdi_form_) RepaintMDIParent();
      }
      return;
    case SC_KEYMENU: break;
    default: OldWndProc(message); break;
  }
  if (busy && parent) parent->skin_data_->EndUpdate();
}

// ---- caption mouse ------------------------------------------------------------------------

void SnapCoord(int& pos, int edge, int size, int buffer) {
  if (std::abs(pos + size - edge) < buffer) pos = edge - size;
}

void TsSkinProvider::SnapPosition(WINDOWPOS& pos) const {
  if (pos.flags & SWP_NOMOVE || (pos.x == 0 && pos.y == 0)) return;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(MonitorFromWindow(form_->Handle(), MONITOR_DEFAULTTONEAREST), &info)) return;
  const RECT& work = info.rcWork;
  SnapCoord(pos.x, work.right, form_->Width(), snap_buffer_);
  SnapCoord(pos.y, work.bottom, form_->Height(), snap_buffer_);
  // Left and top snap to the work area's own edges, wherever the monitor stands.
  SnapCoord(pos.x, work.left, 0, snap_buffer_);
  SnapCoord(pos.y, work.top, 0, snap_buffer_);
}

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
  const int bandTop = (CaptionHeight() - SysButtonHeight(button_close_) + SysBorderHeight()) / 2;
  if (p.y >= bandTop && p.y <= bandTop + SysButtonHeight(button_close_)) {
    const TRect icon = IconRect();
    if (IconVisible() && p.x >= SysBorderWidth() && p.x <= SysBorderWidth() + (icon.right - icon.left)) {
      SetHotHT(HTSYSMENU, true);
      return HTSYSMENU;
    }
    int codes[4];
    const int m = PresentSystemButtons(codes);
    const int n = AboveButton(p.x);
    if (n >= 1 && n <= m) {
      const int code = codes[n - 1];
      if (code == HTMAXBUTTON && !MaximizeEnabled() && !RestoreEnabled()) return HTCAPTION;
      if (code == HTMINBUTTON && !IsIconic() && !MinimizeEnabled()) return HTCAPTION;
      SetHotHT(code, true);
      return code;
    }
    if (n > m && n <= m + title_buttons_.Count()) {
      const int i = n - m - 1;
      if (!title_buttons_.Items(i)->Enabled) return HTCAPTION;
      SetHotHT(HTTITLEBUTTON + i, true);
      return HTTITLEBUTTON + i;
    }
    return HTCAPTION;
  }
  // The grip answers in the corner, and also in the square between the scroll window's two bars.
  bool gripCorner = grip_mode_ == gmRightBottom;
  if (!gripCorner && BarThickness(true) > 0 && BarThickness(false) > 0) {
    RECT corner = scroll_wnd_->CornerRect();
    const POINT origin = FormLeftTop();
    OffsetRect(&corner, -origin.x, -origin.y);
    gripCorner = PtInRect(&corner, p);
  }
  if (gripCorner) {
    TsSkinManager* manager = Manager();
    const int grip = manager->GetMaskIndex(GlobalInfoIndex(), "GLOBALINFO", "GRIPIMAGE");
    if (manager->IsValidMaskIndex(grip)) {
      const TsMaskData& g = manager->Masks[grip];
      const int w = g.Bmp ? g.Bmp->Width() / 3 : (g.R.right - g.R.left) / std::max<int>(g.ImageCount, 1);
      const int h = g.Bmp ? g.Bmp->Height() / 2 : (g.R.bottom - g.R.top) / std::max(g.MaskType + 1, 1);
      if (p.x > FormWidth() - w - SysBorderWidth() && p.y > FormHeight() - h - SysBorderHeight()) return HTBOTTOMRIGHT;
    }
  }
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
    *previous = 0;
    if (repaint) RepaintButton(hit_code_);
  }
  hit_code_ = hitCode;
  if (int* state = ButtonStateOf(hitCode)) {
    *state = 1;
    // The non-client area tells us when the mouse leaves it.
    if (form_ && form_->HandleAllocated()) {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, form_->Handle(), 0};
      TrackMouseEvent(&track);
    }
  }
  ButtonPressed = false;
  if (repaint) RepaintButton(hitCode);
}

void TsSkinProvider::SetPressedHT(int hitCode) {
  if (int* previous = ButtonStateOf(hit_code_); previous && hit_code_ != hitCode) {
    *previous = 0;
    RepaintButton(hit_code_);
  }
  hit_code_ = hitCode;
  if (int* state = ButtonStateOf(hitCode)) {
    const bool allowed = hitCode != HTMAXBUTTON || MaximizeEnabled() || (IsMaximized() && RestoreEnabled());
    if (allowed) *state = 2;
  }
  ButtonPressed = true;
  RepaintButton(hitCode);
}

void TsSkinProvider::WMNCLButtonDown(TMessage& message) {
  const int code = static_cast<int>(message.WParam);
  switch (code) {
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP: SetPressedHT(code); return;
    case HTMDIMIN:
    case HTMDIMAX:
      // The maximized child's own rules decide.
      if (ActiveChildProvider && !(code == HTMDIMIN ? ActiveChildProvider->MinimizeEnabled()
                                                    : ActiveChildProvider->RestoreEnabled()))
        return;
      SetPressedHT(code);
      return;
    case HTMDICLOSE: SetPressedHT(code); return;
    case HTSYSMENU:
      // The system menu is the form's own; without skinned popups the system's default stands.
      if (!Manager()->SkinnedPopups()) {
        OldWndProc(message);
        return;
      }
      SetHotHT(0, true);
      DropSysMenuUnderIcon();
      return;
    default: break;
  }
  if (TsTitleButton* button = TitleButtonOf(code)) {
    SetPressedHT(code);
    const POINT at = PointOf(message.LParam);
    if (button->OnMouseDown) button->OnMouseDown(button, TMouseButton::mbLeft, TShiftState{}, at.x, at.y);
    return;
  }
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
    drag_hit_code_ = code;
    Drag.moving = !IsSizingCode(code);
    SetCapture(form_->Handle());
    Drag.armed = true;
    Drag.noMoveYet = true;
    StartDragFrame(screen.x, screen.y);
    return;
  }
  OldWndProc(message);
}

void TsSkinProvider::WMButtonUp(TMessage& message) {
  // A drag of the own frame ends first, whatever keys are held.
  if (message.Msg == WM_LBUTTONUP && DragActive && Drag.armed) {
    EndDragFrame();
    return;
  }
  // The mouse-up of the client area carries key flags, not a hit code: the pressed button
  // recorded on the way down is what acts.
  const int code = message.Msg == WM_NCLBUTTONUP ? static_cast<int>(message.WParam) : ButtonPressed ? hit_code_ : 0;
  POINT p = PointOf(message.LParam);
  if (message.Msg == WM_LBUTTONUP) {
    p = form_->ClientToScreen(p);
  }
  p = ScreenToWindow(p);
  switch (code) {
    case HTCLOSE:
      if (ButtonPressed) {
        button_close_.State = 0;
        ButtonPressed = false;
        SendMessageA(form_->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return;
    case HTMAXBUTTON:
      if (IsIconic() && !MaximizeEnabled()) return;
      if (ButtonPressed) {
        SetHotHT(0, true);
        SendMessageA(form_->Handle(), WM_SYSCOMMAND, IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, 0);
        UpdateSystemMenu();
      }
      return;
    case HTMINBUTTON:
      if (ButtonPressed && PtInRect(&button_min_.Rect, p)) {
        SetHotHT(0, true);
        // On the minimised strip this button restores, the main form's strip too: the main
        // form is the window that is minimised here, not a hidden application window.
        SendMessageA(form_->Handle(), WM_SYSCOMMAND, IsIconic() ? SC_RESTORE : SC_MINIMIZE, 0);
        return;
      }
      OldWndProc(message);
      return;
    case HTHELP:
      if (ButtonPressed) {
        SendMessageA(form_->Handle(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
        SetHotHT(0, true);
        UpdateSystemMenu();
        SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
      }
      return;
    case HTMDICLOSE:
    case HTMDIMAX:
    case HTMDIMIN:
      if (TCustomForm* child = form_->ActiveMDIChild(); child && ButtonPressed) {
        const WPARAM command = code == HTMDICLOSE ? SC_CLOSE : code == HTMDIMAX ? SC_RESTORE : SC_MINIMIZE;
        SetHotHT(0, code == HTMDIMIN);
        SendMessageA(child->Handle(), WM_SYSCOMMAND, command, 0);
      }
      return;
    default: break;
  }
  if (TsTitleButton* button = TitleButtonOf(code)) {
    // Cleared before the handler runs, which may take the form away.
    const bool pressed = ButtonPressed;
    const POINT at = PointOf(message.LParam);
    SetHotHT(0, true);
    if (pressed && button->OnMouseUp) button->OnMouseUp(button, TMouseButton::mbLeft, TShiftState{}, at.x, at.y);
    return;
  }
  if (IsIconic()) {
    // A minimized MDI child's caption answers a click with its system menu, where the mouse is.
    if (MDIParentProvider && Manager()->SkinnedPopups()) {
      POINT cursor{};
      GetCursorPos(&cursor);
      DropSysMenu(cursor.x, cursor.y);
    } else {
      OldWndProc(message);
    }
    return;
  }
  if (resize_mode_ == rmBorder && !IsMaximized() && DragActive && Drag.armed) {
    EndDragFrame();
    return;
  }
  OldWndProc(message);
}

void TsSkinProvider::WMNCLButtonDblClk(TMessage& message) {
  if (DragActive && Drag.armed) EndDragFrame();
  const int code = static_cast<int>(message.WParam);
  if (code == HTSYSMENU) {
    form_->Close();
  } else if (code == HTCAPTION && (MaximizeEnabled() || RestoreEnabled())) {
    SendMessageA(form_->Handle(), WM_SYSCOMMAND, IsMaximized() || IsIconic() ? SC_RESTORE : SC_MAXIMIZE, 0);
    UpdateSystemMenu();
  }
  message.Result = 0;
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

void TsSkinProvider::WMMouseMove(TMessage& message) {
  OldWndProc(message);
  if (resize_mode_ != rmBorder || !Drag.armed) return;
  POINT p = form_->ClientToScreen(PointOf(message.LParam));
  MoveDragFrame(p);
}

// ---- the own move/size frame --------------------------------------------------------------

void TsSkinProvider::StartDragFrame(int x, int y) {
  if (resize_mode_ != rmBorder) return;
  DragActive = true;
  Drag.desktop = GetDesktopWindow();
  Drag.dc = GetWindowDC(Drag.desktop);
  Drag.savedDC = SaveDC(Drag.dc);
  Drag.left = form_->Left();
  Drag.top = form_->Top();
  Drag.right = Drag.left + form_->Width();
  Drag.bottom = Drag.top + form_->Height();
  SetROP2(Drag.dc, R2_NOT);
  if (Drag.moving) {
    Drag.lastX = x;
    Drag.lastY = y;
  } else {
    Drag.minWidth = form_->Constraints().MinWidth;
    Drag.minHeight = form_->Constraints().MinHeight;
  }
  DrawDragFrame();
}

TRect TsSkinProvider::DragFrameRect() const {
  TRect r{Drag.left, Drag.top, Drag.right, Drag.bottom};
  // An MDI child's place is given in its parent's client window.
  if (form_ && IsMDIChild() && form_->HandleAllocated()) {
    POINT origin{0, 0};
    ClientToScreen(GetParent(form_->Handle()), &origin);
    OffsetRect(&r, origin.x, origin.y);
  }
  return r;
}

void TsSkinProvider::DrawDragFrame() {
  if (!Drag.dc) return;
  const TRect r = DragFrameRect();
  const POINT points[5] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
  Polyline(Drag.dc, points, 5);
}

void TsSkinProvider::MoveDragFrame(POINT p) {
  if (Drag.noMoveYet) {
    Drag.noMoveYet = false;
    if (!Drag.moving) {
      Drag.lastX = p.x;
      Drag.lastY = p.y;
    }
  }
  if (!DragActive) return;
  DrawDragFrame();  // erases the frame at its old place
  if (Drag.moving) {
    const int dx = p.x - Drag.lastX, dy = p.y - Drag.lastY;
    Drag.left += dx, Drag.right += dx, Drag.top += dy, Drag.bottom += dy;
    Drag.lastX = p.x;
    Drag.lastY = p.y;
  } else {
    const int code = drag_hit_code_;
    const bool left = code == HTLEFT || code == HTTOPLEFT || code == HTBOTTOMLEFT;
    const bool right = code == HTRIGHT || code == HTTOPRIGHT || code == HTBOTTOMRIGHT;
    const bool top = code == HTTOP || code == HTTOPLEFT || code == HTTOPRIGHT;
    const bool bottom = code == HTBOTTOM || code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT;
    if (left) Drag.left = std::min<int>(p.x + form_->Left() - Drag.lastX, Drag.right - Drag.minWidth);
    if (right) Drag.right = std::max<int>(p.x + form_->Left() + form_->Width() - Drag.lastX, Drag.left + Drag.minWidth);
    if (top) Drag.top = std::min<int>(p.y + form_->Top() - Drag.lastY, Drag.bottom - Drag.minHeight);
    if (bottom) Drag.bottom = std::max<int>(p.y + form_->Top() + form_->Height() - Drag.lastY, Drag.top + Drag.minHeight);
  }
  DrawDragFrame();
}

void TsSkinProvider::EndDragFrame() {
  const bool moved = !Drag.noMoveYet;
  if (DragActive) {
    DrawDragFrame();  // the last frame off the screen
    DragActive = false;
    if (Drag.dc) {
      RestoreDC(Drag.dc, Drag.savedDC);
      ReleaseDC(Drag.desktop, Drag.dc);
    }
    Drag.dc = nullptr;
  }
  Drag.armed = false;
  drag_hit_code_ = 0;
  if (form_ && form_->HandleAllocated()) {
    if (GetCapture() == form_->Handle()) ReleaseCapture();
    if (Drag.moving)
      MoveWindow(form_->Handle(), Drag.left, Drag.top, form_->Width(), form_->Height(), TRUE);
    else if (moved)
      MoveWindow(form_->Handle(), Drag.left, Drag.top, Drag.right - Drag.left, Drag.bottom - Drag.top, TRUE);
  }
  Drag.noMoveYet = false;
}

}  // namespace kw
