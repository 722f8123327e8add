// The skin provider a form carries for a skinned title bar, frame, caption buttons and window
// region. It hooks the form's WindowProc from its creation on (so it sees the window's first
// messages), answers the skin command message for the form, paints the whole non-client area
// from the skin into one picture of the window (its skin state's cache, which child controls
// paint over), cuts the skin's key-coloured corners out of the window region, and runs the
// caption buttons, the hit test and, with rmBorder, its own XOR move and size frame.
//
// The client area keeps the system's frame metrics; the skin paints within them. GUI thread
// only: the pressed-button, drag-frame and MDI state are shared by the process's providers.
//
// One class over several files, one per job: sSkinProvider.cpp (life, settings, message map),
// ...Messages (window state), ...Commands (skin commands), ...Metrics, ...Region, ...Frame
// (frame and title painting), ...Buttons (caption buttons), ...MenuLine, ...Caption (hit test
// and caption mouse), ...SysMenu, ...DragFrame (own move/size frame), ...MDI.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "gui/Bitmap.h"
#include "gui/Component.h"
#include "gui/ControlTypes.h"
#include "gui/Form.h"
#include "gui/GdiHandle.h"
#include "gui/Menus.h"
#include "gui/MessageHook.h"
#include "gui/Messages.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sRedraw.h"
#include "skin/core/win32/sFormSkin.h"
#include "skin/forms/acCtrlAdapter.h"
#include "skin/forms/sSystemMenu.h"

namespace kw {

class TsSkinManager;
class TsSkinProvider;
struct TsMaskData;
class TacScrollWnd;
class TsMDIForm;

enum class TsGripMode { gmNone, gmRightBottom };
using enum TsGripMode;
enum class TsResizeMode { rmStandard, rmBorder };
using enum TsResizeMode;

// A caption button's state, which is also the cell of its image drawn.
inline constexpr int ButtonStateNormal = 0, ButtonStateHot = 1, ButtonStatePressed = 2;
// How a caption button's glyph is drawn: opaque, or faded (inactive form, button that cannot act).
inline constexpr int GlyphOpaque = 1, GlyphFaded = 2;

// One caption button: State one of ButtonState*; ImageIndex the skin image (-1 none); Rect in
// window coordinates, set by the painter.
struct TsCaptionButton {
  int State = ButtonStateNormal;
  int ImageIndex = -1;
  TRect Rect{};
};

// Hit codes of the caption beyond the system's.
inline constexpr int HTMDICLOSE = 101, HTMDIMAX = 102, HTMDIMIN = 103;
// Title button i answers HTTITLEBUTTON + i.
inline constexpr int HTTITLEBUTTON = 1000;
// Asked of a form before its first frame paint: answering FormKeepsRegionAnswer keeps its region.
inline constexpr UINT WM_FORMKEEPSREGION = 0xBC4D;
inline constexpr WPARAM FormKeepsRegionAnswer = 0x41A2;

// The system command that moves a window by its caption (SC_MOVE with the caption's hit code).
inline constexpr UINT SC_DRAGMOVE = 0xF012;
// A system command's own bits; the low four are the system's.
inline constexpr UINT SysCommandMask = 0xFFF0;

class TsSkinProvider : public TacFormSkin {
 public:
  explicit TsSkinProvider(TComponent* owner);
  ~TsSkinProvider() override;
  void AfterConstruction() override;
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

  // Settings.
  TAlignment CaptionAlignment() const { return caption_alignment_; }
  void SetCaptionAlignment(TAlignment value);
  TsCommonData* SkinData() override { return skin_data_.get(); }
  TsGripMode GripMode() const { return grip_mode_; }
  void SetGripMode(TsGripMode value) { grip_mode_ = value; }
  // Whether the system menu offers the skins to choose from.
  bool MakeSkinMenu() const { return make_skin_menu_; }
  void SetMakeSkinMenu(bool value) { make_skin_menu_ = value; }
  const std::string& MenuLineSkin() const { return menu_line_skin_; }
  void SetMenuLineSkin(const std::string& value) { menu_line_skin_ = value; }
  TsResizeMode ResizeMode() const { return resize_mode_; }
  void SetResizeMode(TsResizeMode value) { resize_mode_ = value; }
  bool ScreenSnap() const { return screen_snap_; }
  void SetScreenSnap(bool value) { screen_snap_ = value; }
  int SnapBuffer() const { return snap_buffer_; }
  void SetSnapBuffer(int value) { snap_buffer_ = value; }
  bool ShowAppIcon() const { return show_app_icon_; }
  void SetShowAppIcon(bool value);
  const std::string& TitleSkin() const { return title_skin_; }
  void SetTitleSkin(const std::string& value);
  bool UseGlobalColor() const { return use_global_color_; }
  void SetUseGlobalColor(bool value);
  // Extra title-bar buttons, left of the caption buttons (hit codes HTTITLEBUTTON + index).
  TsTitleButtons* TitleButtons() { return &title_buttons_; }
  void SetTitleButtons(const TsTitleButtons& value) { title_buttons_.Assign(value); }
  // The title icon's own picture and size.
  TsTitleIcon* TitleIcon() { return &title_icon_; }
  // Asked before the adapter skins a plain control of the form.
  TAddItemEvent OnSkinItem;

  TCustomForm* Form() const { return form_; }
  TacCtrlAdapter* Adapter() const { return adapter_.get(); }
  // The picture of the whole window.
  TBitmap* FrameCache() const { return skin_data_->CacheBmp(); }
  // The button of a hit code (HTMINBUTTON, HTMAXBUTTON, HTCLOSE, HTHELP, HTMDI*), or nullptr.
  TsCaptionButton* ButtonOf(int hitCode);
  int HitCode() const { return hit_code_; }
  bool FormActive() const { return form_active_; }
  bool FirstPaintDone() const { return first_paint_done_; }

  // The skin commands a form's provider is handed directly (empty: the window procedure
  // answers the form's commands).
  void AlphaMessage(TMessage&) override {}
  void PrepareForm();
  void CreateAdapter();
  void RemoveAdapter();
  void BroadcastToAdapter(TMessage& message);
  // Painting held back on the form (and, for an MDI child, on its parent too).
  void BeginFormUpdate(bool withParent = false);
  void EndFormUpdate(bool withParent = false);
  // The frame rebuilt and painted now.
  void RepaintFrameNow();
  // The frame marked for a rebuild and repainted through WM_NCPAINT.
  void RepaintFrame();

  // MDI: the parent's support object (made with True, freed with False); the parent repainted
  // after its children changed.
  void InitMDIForm(bool create);
  TsMDIForm* MDIForm() const { return mdi_form_.get(); }
  void RepaintMDIParent();
  // The MDI support brought up to date: its client hook, and a maximized child's frame.
  void RefreshMDISupport();
  // The form is the MDI parent and its active child is maximized.
  bool ChildIsMaximized() const;
  bool IsMDIChild() const;
  int MenuLines() const { return menu_lines_; }

  // The menu line: shown for a form with a visible item on its menu bar, or an MDI parent whose
  // active child's menu has one (not for dialogs and MDI children); its background picture,
  // which the skinned top-line items paint over.
  bool HasMenuLine() const;
  int MenuLineCount();
  TBitmap* MenuLineBmp() const { return menu_line_bmp_.get(); }
  // Where the menu line starts in the window.
  int MenuLineTop() const { return SysBorderHeight() + CaptionHeight(); }
  // One menu-line item painted again in the picture and the window.
  void RepaintMenuItem(TMenuItem* item, const TRect& rect, TOwnerDrawState state);
  void RefreshMenuOwnerDraw();
  // The menu bar built again for the skin once, until a child's activation asks for it again.
  void RefreshMenuOwnerDrawOnce();
  void UpdateMenus(bool active);
  // The menu-line item under a screen point (-1 none) and its rectangle in window coordinates.
  TMenuItem* MenuItemAt(POINT screen, TRect& rect) const;
  TMenuItem* HotMenuItem() const { return hot_menu_item_; }
  // While the menu loop of an MDI parent with a maximized child runs: the window that keeps the
  // child's buttons in sight over the system's menu bar.
  TCustomForm* MenuLoopWindow() const { return menu_loop_wnd_.get(); }

  // The scroll window of an AutoScroll form: made while skinned, freed when not.
  void UpdateAutoScrollWnd();
  TacScrollWnd* ScrollWnd() const { return scroll_wnd_.get(); }

  // Metrics, each evaluated when used.
  int CaptionHeight() const;
  int SysBorderWidth() const;
  int SysBorderHeight() const;
  int FormWidth() const;
  int FormHeight() const;
  int BottomFrameHeight() const;
  int HeaderHeight() const;
  int ClientOffsetX() const;
  int ClientOffsetY() const;
  int MenuHeight() const;
  int SysButtonWidth(const TsCaptionButton& button) const;
  int SysButtonHeight(const TsCaptionButton& button) const;
  int VisibleButtonCount() const;
  int ButtonsWidth() const;
  bool IconVisible() const;
  int IconWidth() const;
  int IconHeight() const;
  TRect IconRect() const;
  POINT FormLeftTop() const;
  POINT ScreenToWindow(POINT screen) const;
  // The window's title section (TitleSkin, else "FORMTITLE").
  std::string TitleSkinSection() const;

  // The form's own system menu (made when the form is prepared under a skin), or nullptr.
  TsSystemMenu* SystemMenu() const { return system_menu_; }
  // What the system menu shows and allows now (false without one): its items follow the
  // form's border style, icons and state.
  bool MaximizeVisible() const;
  bool MinimizeVisible() const;
  bool MaximizeEnabled() const;
  bool MinimizeEnabled() const;
  bool RestoreEnabled() const;

  // The window region: the rectangle of the window less the skin's key-coloured corners.
  void FillRegionAreas() override;
  const TAOR& RegionAreas() const { return region_areas_; }
  HRGN MakeFormRegion(int offsetX = 0, int offsetY = 0) const override;
  void SetFormRegion(bool repaint = true) override;

  // Painting (the picture is rebuilt only when the skin state's BGChanged is set).
  void InitButtons();
  void PaintFrame();
  void PaintCaptionButtons();
  // The maximized MDI child's minimize, restore and close buttons in the menu line.
  void PaintMDIButtons();
  int MDIButtonWidth() const;
  int MDIButtonHeight() const;
  void PaintAll(HDC dc);
  void PaintForm(HDC dc, bool sendUpdated);
  void RepaintButton(int hitCode);

  // Caption mouse.
  int HTProcess(TMessage& message);
  void SetHotHT(int hitCode, bool repaint = true);
  void SetPressedHT(int hitCode);
  // The 1-based number of the present caption button spanning X (window coordinates), 0 none;
  // title buttons are numbered after the system ones.
  int AboveButton(int x) const;
  // The title button of a hit code, or nullptr.
  TsTitleButton* TitleButtonOf(int hitCode);
  int TitleButtonWidth(const TsTitleButton& button) const;
  // Where the own move/size frame stands on the screen.
  TRect DragFrameRect() const;

  // What the process's providers share: a caption button is held down (somewhere in the
  // process); the own move/size frame is shown; the provider of the MDI parent form, and of the
  // MDI child last activated or maximized (none once that child restores, minimizes or closes).
  static bool CaptionButtonPressed() { return shared_.buttonPressed; }
  static bool DragFrameActive() { return shared_.drag.active; }
  static TsSkinProvider* MDIParent() { return shared_.mdiParent; }
  static TsSkinProvider* ActiveChild() { return shared_.activeChild; }

 private:
  void NewWndProc(TMessage& message);
  void OldWndProc(TMessage& message) { hook_.CallPrevious(message); }
  void UnskinnedWndProc(TMessage& message);
  bool UnconditionalCmd(TMessage& message);
  void SkinnedCmd(TMessage& message);
  void SkinnedMessage(TMessage& message);
  void SkinLoaded();
  void SkinRemoved(TsSkinManager* manager);
  void ApplyGlobalColor();
  void RemoveSysMenuStyle();
  void UpdateSystemMenu();

  // Window-state messages (sSkinProviderMessages.cpp).
  void WMCreate(TMessage& message);
  void WMSize(TMessage& message);
  void WMSizing(TMessage& message);
  void WMActivate(TMessage& message);
  void RepaintChildFramesBut(TCustomForm* child);
  void WMSetText(TMessage& message);
  void WMSysColorChange(TMessage& message);
  void WMWindowPosChanging(TMessage& message);
  void WMChildActivate(TMessage& message);
  void WMParentNotify(TMessage& message);
  void CMColorChanged(TMessage& message);
  void WMPaint(TMessage& message);
  void WMPrint(TMessage& message);
  void WMMeasureItem(TMessage& message);
  void CMMenuChanged(TMessage& message);
  void WMMouseLeave(TMessage& message);

  // Skin commands (sSkinProviderCommands.cpp).
  void CmdSkinLoaded();
  void CmdSkinUpdated(TMessage& message);
  void RepaintWithNewSkin();
  void CmdSetUpdating(const TMessage& message);
  void CmdSetExtFlag(TMessage& message);
  void CmdQueryTextured(TMessage& message);
  void CmdQueryColor(const TMessage& message);
  void CmdRedrawOn();

  // MDI (sSkinProviderMDI.cpp).
  void WMMDIActivate(TMessage& message);
  void WMEnterMenuLoop(TMessage& message);
  void WMExitMenuLoop(TMessage& message);
  void MDIChildClose(TMessage& message, bool busy);
  void MDIChildRestore(TMessage& message, bool busy);
  void MDIChildMinimize(TMessage& message, bool busy);
  void MDIChildMaximize(TMessage& message);
  void RestoreMaximizedChildrenBut(TCustomForm* child);
  void MaximizeCreatedChild();

  // Caption mouse (sSkinProviderCaption.cpp).
  bool InCaptionButtonBand(POINT p) const;
  int CaptionHitCode(POINT p);
  bool InGripCorner(POINT p) const;
  bool PressCaptionButton(int code);
  bool PressAllowed(int hitCode);
  void IconButtonDown(TMessage& message);
  void TitleButtonDown(int code, const TMessage& message);
  bool ReleaseCaptionButton(int code, TMessage& message);
  void MaximizeButtonUp();
  void MinimizeButtonUp(TMessage& message);
  void MDIButtonUp(int code);
  void TitleButtonUp(TsTitleButton& button, const TMessage& message);
  void IconicCaptionUp(TMessage& message);

  // The own move/size frame (sSkinProviderDragFrame.cpp).
  void ArmDragFrame(bool moving);
  void GrabDragFrame(int hitCode, POINT screen);
  bool DragFrameArmed() const;
  bool DragFrameShown() const;

  // Metrics helpers (sSkinProviderMetrics.cpp).
  static int IconSizeFor(int size);
  static POINT PointOf(LPARAM lparam);
  static bool IsSizingCode(int code);
  static int StateWidth(const TsMaskData& mask);
  static SIZE CellSize(const TsMaskData& mask);
  RECT FormWindowRect() const;
  RECT FormClientRect() const;
  SIZE MDIButtonSize() const;

  void WMNCPaint();
  void WMNCActivate(TMessage& message);
  void WMSysCommand(TMessage& message);
  void WMGetMinMaxInfo(TMessage& message);
  void WMWindowPosChanged(TMessage& message);
  void WMNCHitTest(TMessage& message);
  void WMNCLButtonDown(TMessage& message);
  void WMButtonUp(TMessage& message);
  void WMNCLButtonDblClk(TMessage& message);
  void WMNCRButtonDown(TMessage& message);
  void WMNCRButtonUp(TMessage& message);
  void WMMouseMove(TMessage& message);
  void WMShowingChanged(TMessage& message);
  void CutHeaderFromRegion();
  bool BehindMaximizedSibling() const;
  void RepaintUnderClientControl();
  void FreeMenuPicture();
  bool CursorOverHotButton() const;
  bool FormKeepsRegion();
  void SnapPosition(WINDOWPOS& pos) const;

  void PaintClient();
  void PaintTitle(const TRect& titleRect);
  void PaintCaptionText(const TRect& titleRect);
  void PaintTitleIcon();
  void DrawButton(TsCaptionButton& button, bool enabled);
  int ButtonImageFor(int hitCode) const;
  bool ButtonEnabled(int hitCode) const;
  bool Bordered() const;
  bool DialogFrame() const;
  bool IsIconic() const;
  bool IsMaximized() const;
  bool Showing() const;
  bool BeingCreated() const;
  TsSkinManager* Manager() const;
  void UseDefaultSection();
  int GlobalInfoIndex() const;

  void StartDragFrame(int x, int y);
  void DrawDragFrame();
  void MoveDragFrame(POINT screen);
  void EndDragFrame();
  // Shows the system menu at a screen point, as a skinned popup when the skin draws popups.
  void DropSysMenu(int x, int y);
  // At the window's top-left corner, below the title icon (an MDI child's: below its caption):
  // a click on the icon and Alt+Space.
  void DropSysMenuUnderIcon();

  void PaintMenuLine();
  void PaintMDIArea();
  // Lays the menu line out; draws each item into the picture when `draw`. Gives the lines used.
  int WalkMenuLine(bool draw);
  void SetHotMenuItem(POINT screen);
  void WMNCMouseMove(TMessage& message);
  void WMMDIChildSysCommand(TMessage& message);
  void ShowMenuLoopWindow();
  void PaintChild(HDC dc, TControl* child);
  int BarThickness(bool horizontal) const;
  TsSkinProvider* ParentProvider() const;
  // A child of this MDI parent shows and was (de)activated: with MDI support, the frame and menu
  // line are rebuilt, the client window hooked again, and both repainted.
  void MDIChildActivated();

  TCustomForm* form_ = nullptr;
  std::unique_ptr<TsCommonData> skin_data_;
  std::unique_ptr<TacCtrlAdapter> adapter_;
  std::unique_ptr<TBitmap> buttons_bg_;
  TMessageHook hook_;

  TAOR region_areas_;
  bool region_changed_ = true;
  bool region_busy_ = false;
  // The window and size the form's whole region was last made for (none once the region was cut
  // or dropped, or the frame's look changed).
  HWND region_wnd_ = nullptr;
  SIZE region_size_{};
  TAOR region_applied_;  // the holes of the region the window was given
  // Whether the region standing is the whole one made for the form's present size.
  bool RegionFits() const;
  bool form_keeps_region_ = false;  // the form answered that it keeps its own region
  bool menu_changed_ = true;
  int menu_lines_ = -1;
  int hit_code_ = 0;
  bool first_paint_done_ = false;
  bool first_prepare_ = true;
  bool prepared_ = false;
  bool form_active_ = false;
  bool in_menu_loop_ = false;
  bool in_animation_ = false;
  bool full_repaint_ = false;
  bool painting_ = false;

  TAlignment caption_alignment_ = taLeftJustify;
  TsGripMode grip_mode_ = gmNone;
  bool make_skin_menu_ = true;
  std::string menu_line_skin_;
  TsResizeMode resize_mode_ = rmStandard;
  bool screen_snap_ = false;
  int snap_buffer_ = 10;
  bool show_app_icon_ = true;
  std::string title_skin_;
  bool use_global_color_ = true;

  // Minimize, maximize/restore, close, help.
  TsCaptionButton button_min_, button_max_, button_close_, button_help_;
  int title_button_image_ = -1;

  // The border code the next hit test records for a drag of the own frame.
  int drag_hit_code_ = 0;

  // MDI-child minimize, restore, close (drawn in an MDI parent's menu line).
  TsCaptionButton button_mdi_min_, button_mdi_max_, button_mdi_close_;
  std::unique_ptr<TsMDIForm> mdi_form_;
  bool menus_initialized_ = false;
  bool frame_on_screen_ = false;  // a frame paint has reached the window
  std::unique_ptr<TBitmap> menu_line_bmp_;
  // The menu-line item shown hot, and where.
  TMenuItem* hot_menu_item_ = nullptr;
  TRect hot_menu_rect_{};
  std::unique_ptr<TacScrollWnd> scroll_wnd_;
  TOwned<TForm> menu_loop_wnd_;
  // Owned as a component of the provider; freed with it.
  TsSystemMenu* system_menu_ = nullptr;
  TsTitleButtons title_buttons_{this};
  TsTitleIcon title_icon_;
  // The icon the title drew last, at the title's icon size: making it costs more than a
  // millisecond under Wine, and the title is painted on every frame paint.
  HICON title_icon_source_ = nullptr;
  SIZE title_icon_size_{};
  TIconHandle title_icon_sized_;
  // The hit codes of the present system buttons, in their order from the right; their count.
  int PresentSystemButtons(int (&codes)[4]) const;
  void PaintTitleButton(TsTitleButton& button, int mode);
  void UpdateTitleButtonImages();
  int* ButtonStateOf(int hitCode);
  const TRect* ButtonRectOf(int hitCode);

  // The title strip of the picture as it was before the title was painted over it, kept when the
  // form's section asks for title-only repaints.
  std::unique_ptr<TBitmap> title_bmp_;
  bool CanRepaintTitleOnly() const;
  void SaveTitleBmp();
  // A borderless form with a sizing frame gets only its frame strips painted.
  bool ThickBorderless() const;
  void PaintBorderStrips(HDC dc);

  // The own move/size frame: one at a time in the process, drawn on the desktop's DC.
  struct TDragFrame {
    bool active = false;  // shown on the screen
    bool armed = false;   // a button down or a command asked for it
    bool moving = true;
    bool noMoveYet = false;
    std::optional<TWindowFrameDC> dc;
    std::optional<TSavedDC> saved;
    int left = 0, top = 0, right = 0, bottom = 0;
    int lastX = 0, lastY = 0;
    int minWidth = 0, minHeight = 0;
  };
  // The state the process's providers share (see the public accessors).
  struct TShared {
    bool buttonPressed = false;
    TDragFrame drag;
    TsSkinProvider* mdiParent = nullptr;
    TsSkinProvider* activeChild = nullptr;
    // An MDI child made while the parent's active child is maximized: it is maximized itself
    // at its first paint.
    bool mdiCreating = false;
  };
  static TShared shared_;
};

// The provider of the form a component belongs to (through the Owner chain), or nullptr.
TsSkinProvider* GetFormProvider(TComponent* component);
// Snaps `pos` so that pos + size lies on `edge` when it lies within `buffer` of it.
void SnapCoord(int& pos, int edge, int size, int buffer);

}  // namespace kw
