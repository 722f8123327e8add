/*
 * Each metric is worked out from the form's window and client rectangles, system metrics and the
 * skin manager's masks whenever it is asked for, and nothing is kept between calls. Frame sizes
 * come from the difference between window and client rectangles, less the scroll window's bars
 * when the skin draws them. Button sizes come from mask images laid out as a row of states, with
 * 21 pixels when no valid mask exists. Hit-test codes lead to the caption and title buttons, whose
 * State and Rect fields are handed out by pointer. The auto-scroll window is made or dropped here
 * to follow the skinned state, with the common controls' flat scroll bars switched the other way.
 */
#include "skin/forms/sSkinProvider.h"

#include <algorithm>

#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/acSBUtils.h"

// The frame's metrics, each evaluated when used from the form's window and the skin's images.

namespace kw {

// Example: a caption of 22 gives 16, one of 8 gives 0 and one of 30 gives 32.
int TsSkinProvider::IconSizeFor(int size) {
  if (size < 9) return 0;
  if (size <= 16) return 8;
  if (size <= 27) return 16;
  return 32;
}

POINT TsSkinProvider::PointOf(LPARAM lparam) {
  // The cast to short keeps negative coordinates from other monitors: a low word of 65526 becomes
  // -10.
  return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

// The test relies on the sizing border codes, from HTLEFT to HTBOTTOMRIGHT, forming one run of
// numbers.
bool TsSkinProvider::IsSizingCode(int code) { return code >= HTLEFT && code <= HTBOTTOMRIGHT; }

// One state of an image laid out in a row of states.
int TsSkinProvider::StateWidth(const TsMaskData& m) {
  // An own bitmap's width is used before the mask rectangle. Example: a width of 63 with 3 images
  // gives 21; an ImageCount of 0 divides by 1.
  return (m.Bmp ? m.Bmp->Width() : m.R.right - m.R.left) / std::max<int>(m.ImageCount, 1);
}

// One cell of a small glyph image (an own bitmap: three states wide, two rows high).
SIZE TsSkinProvider::CellSize(const TsMaskData& m) {
  // Example: an own bitmap of 48x32 gives a 16x16 cell; without a bitmap the rectangle's height is
  // split into MaskType + 1 rows.
  const int w = m.Bmp ? m.Bmp->Width() / 3 : (m.R.right - m.R.left) / std::max<int>(m.ImageCount, 1);
  const int h = m.Bmp ? m.Bmp->Height() / 2 : (m.R.bottom - m.R.top) / std::max(m.MaskType + 1, 1);
  return {w, h};
}

bool TsSkinProvider::Bordered() const { return form_ && form_->BorderStyle() != bsNone; }

bool TsSkinProvider::IsIconic() const { return form_ && form_->HandleAllocated() && ::IsIconic(form_->Handle()); }

bool TsSkinProvider::IsMaximized() const {
  return form_ && form_->HandleAllocated() && ::IsZoomed(form_->Handle());
}

bool TsSkinProvider::Showing() const {
  return form_ && form_->HandleAllocated() && IsWindowVisible(form_->Handle());
}

bool TsSkinProvider::BeingCreated() const {
  // No form, or no window handle, also counts as being created.
  return !form_ || form_->ControlState().Contains(csCreating) || !form_->HandleAllocated();
}

int TsSkinProvider::CaptionHeight() const {
  if (!form_ || form_->BorderStyle() == bsNone) return 0;
  // A window whose style lacks either part of WS_CAPTION has no caption height.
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
  // Dialog frames use the dialog frame metric, and all other borders use the sizing frame metric.
  return GetSystemMetrics(DialogFrame() ? SM_CXDLGFRAME : SM_CXFRAME);
}

int TsSkinProvider::SysBorderHeight() const {
  if (!form_ || form_->BorderStyle() == bsNone) return 0;
  return GetSystemMetrics(DialogFrame() ? SM_CYDLGFRAME : SM_CYFRAME);
}

RECT TsSkinProvider::FormWindowRect() const {
  // Without a handle the form's Width and Height are used.
  RECT r{0, 0, form_->Width(), form_->Height()};
  if (form_->HandleAllocated()) {
    GetWindowRect(form_->Handle(), &r);
    // Moved to the origin, so right and bottom hold the width and height.
    OffsetRect(&r, -r.left, -r.top);
  }
  return r;
}

RECT TsSkinProvider::FormClientRect() const {
  RECT r{0, 0, 0, 0};
  if (form_->HandleAllocated()) GetClientRect(form_->Handle(), &r);
  return r;
}

int TsSkinProvider::FormWidth() const { return form_ ? FormWindowRect().right : 0; }
int TsSkinProvider::FormHeight() const { return form_ ? FormWindowRect().bottom : 0; }

// The form's own BorderWidth is added to the system border.
int TsSkinProvider::BottomFrameHeight() const { return SysBorderHeight() + (form_ ? form_->BorderWidth() : 0); }

int TsSkinProvider::HeaderHeight() const {
  if (!form_) return 0;
  const int wh = FormWindowRect().bottom, ch = FormClientRect().bottom;
  // Example: window height 600, client height 560, a caption and a border of 4 give 36; without a
  // caption the whole difference counts.
  int h = CaptionHeight() == 0 ? wh - ch : wh - ch - SysBorderHeight();
  h = std::max(h, 0);
  if (IsIconic()) h += SysBorderHeight();
  // The horizontal bar lies between the client and the frame, so its height is part of the
  // difference and is taken off.
  return h - BarThickness(true);
}

// The thickness of a bar the form's scroll window shows (it lies between frame and client).
int TsSkinProvider::BarThickness(bool horizontal) const {
  // The bars count only when the scroll window is hooked and the form is skinned.
  if (!scroll_wnd_ || !scroll_wnd_->Hooked() || !skin_data_->Skinned()) return 0;
  const TacScrollBar* bar = horizontal ? scroll_wnd_->HorzBar.get() : scroll_wnd_->VertBar.get();
  return bar->Visible ? GetScrollMetric(bar, true, true) : 0;
}

int TsSkinProvider::ClientOffsetX() const {
  if (!form_) return 0;
  // Half the width difference is taken as the left border. Example: window 808, client 783,
  // vertical bar 17 gives 4.
  return (FormWindowRect().right - FormClientRect().right - BarThickness(false)) / 2;
}

int TsSkinProvider::ClientOffsetY() const {
  if (!form_) return 0;
  const int wh = FormWindowRect().bottom, ch = FormClientRect().bottom;
  // Example: window 600, client 560 and a bottom frame of 4 give 36 when there is no horizontal
  // bar.
  return wh - ch - (CaptionHeight() > 0 ? BottomFrameHeight() : 0) - BarThickness(true);
}

namespace {

// The common controls' flat scroll bars are switched off while the skin draws the form's bars.
// They are looked up by name: not every import library lists them.
void SetFlatScrollBars(HWND wnd, bool on) {
  // The library is loaded once on the first call; if that fails, no later call touches the flat
  // bars.
  static const HMODULE library = LoadLibraryA("comctl32.dll");
  if (!library) return;
  if (on) {
    using InitFn = BOOL(WINAPI*)(HWND);
    if (auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(library, "InitializeFlatSB"))))
      init(wnd);
  } else {
    using UninitFn = HRESULT(WINAPI*)(HWND);
    if (auto uninit = reinterpret_cast<UninitFn>(reinterpret_cast<void*>(GetProcAddress(library, "UninitializeFlatSB"))))
      uninit(wnd);
  }
}

}  // namespace

void TsSkinProvider::UpdateAutoScrollWnd() {
  // Only an auto-scroll form with a handle, which is neither loading nor being destroyed, is
  // handled.
  if (!form_ || !form_->AutoScroll() || !form_->HandleAllocated() || IsLoading() || form_->IsDestroying()) return;
  if (!skin_data_->Skinned()) {
    scroll_wnd_.reset();
    SetFlatScrollBars(form_->Handle(), true);
    return;
  }
  SetFlatScrollBars(form_->Handle(), false);
  // A scroll window that has lost its hook is dropped and made anew.
  if (scroll_wnd_ && !scroll_wnd_->Hooked()) scroll_wnd_.reset();
  if (scroll_wnd_) return;
  scroll_wnd_ = NewScrollWnd<TacScrollWnd>(form_->Handle(), skin_data_.get(), Manager(), false);
  // The bars the style asks for are laid out by the next frame calculation: made now, so that
  // they show at once.
  if (scroll_wnd_->HorzBar->Flags || scroll_wnd_->VertBar->Flags) RefreshFrame(form_->Handle(), true);
}

int TsSkinProvider::MenuHeight() const {
  // One pixel less than the system menu height, and 0 when the form has no main menu, which also
  // stops PaintMenuLine.
  return form_ && MainMenuOf(form_) ? GetSystemMetrics(SM_CYMENU) - 1 : 0;
}

int TsSkinProvider::SysButtonWidth(const TsCaptionButton& button) const {
  TsSkinManager* manager = Manager();
  // Without a manager or a valid mask the width falls back to 21.
  if (!manager || !manager->IsValidMaskIndex(button.ImageIndex)) return 21;
  return StateWidth(manager->Masks[button.ImageIndex]);
}

int TsSkinProvider::SysButtonHeight(const TsCaptionButton& button) const {
  TsSkinManager* manager = Manager();
  if (!manager || !manager->IsValidMaskIndex(button.ImageIndex)) return 21;
  const TsMaskData& m = manager->Masks[button.ImageIndex];
  // The same height rule as CellSize, with an own bitmap's height halved.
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
  // The close button counts whenever there is a system menu; each bool adds 0 or 1, so visible
  // maximize and minimize buttons plus help give 4.
  return 1 + MaximizeVisible() + MinimizeVisible() + form_->BorderIcons().Contains(biHelp);
}

int TsSkinProvider::ButtonsWidth() const {
  if (!form_) return 0;
  int w = 0;
  // Title buttons are added even when there is no system menu.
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
  if (manager && manager->IsValidMaskIndex(title_button_image_)) image = StateWidth(manager->Masks[title_button_image_]);
  // Example: a 16-pixel glyph against a 21-pixel image gives 21; a 24-pixel glyph gives 26.
  return std::max(button.Glyph()->Width() + 2, image);
}

TsTitleButton* TsSkinProvider::TitleButtonOf(int hitCode) {
  // Title buttons are numbered from HTTITLEBUTTON, so HTTITLEBUTTON + 2 is the third button; codes
  // out of range give null.
  const int i = hitCode - HTTITLEBUTTON;
  return i >= 0 && i < title_buttons_.Count() ? title_buttons_.Items(i) : nullptr;
}

int* TsSkinProvider::ButtonStateOf(int hitCode) {
  // Caption buttons are looked up before title buttons.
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
  // Only single and sizeable borders show the icon, and only when show_app_icon_ is set.
  return form_ && (form_->BorderStyle() == bsSingle || form_->BorderStyle() == bsSizeable) && show_app_icon_;
}

int TsSkinProvider::IconWidth() const {
  if (!IconVisible()) return 0;
  // An icon size set in title_icon_ is used before the size worked out from the caption.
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
  // Centred in the caption plus top border. Example: caption 23, border 4 and icon 16 give a top
  // of (27 - 16) / 2 = 5.
  r.top = (CaptionHeight() + SysBorderHeight() - IconHeight()) / 2;
  r.bottom = r.top + IconHeight();
  return r;
}

POINT TsSkinProvider::FormLeftTop() const {
  RECT r{};
  // Without a handle the origin is (0,0).
  if (form_ && form_->HandleAllocated()) GetWindowRect(form_->Handle(), &r);
  return {r.left, r.top};
}

POINT TsSkinProvider::ScreenToWindow(POINT screen) const {
  const POINT origin = FormLeftTop();
  return {screen.x - origin.x, screen.y - origin.y};
}

// An empty title_skin_ falls back to the skin's standard form title section.
std::string TsSkinProvider::TitleSkinSection() const { return title_skin_.empty() ? skinfile::FormTitle : title_skin_; }

// The HTMDI codes lead to the maximized child's buttons, which are drawn in the parent's menu
// line.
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

}  // namespace kw
