// Menus drawn by the skin. TsSkinableMenus switches every menu bar and popup menu of the
// application to owner drawing and gives their items its measure and draw handlers (items that
// have handlers of their own keep them). A popup is drawn as one skinned picture: a background
// of the popup's size made once per popup (section "MAINMENU" with its border, an optional extra
// line at the left, an optional icon column), each item's "MENUITEM" face over it, and the popup
// window itself subclassed so that its frame shows the picture's border and its corners are cut
// where the border image is transparent. Menu-bar items are drawn with "MENUITEM" over the
// "MENULINE" look. One popup is open at a time; GUI thread only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/Delegate.h"
#include "base/Object.h"
#include "gui/ControlTypes.h"
#include "gui/GraphicsObjects.h"
#include "gui/Menus.h"
#include "skin/core/sConst.h"
#include "skin/core/win32/sMenuSupport.h"

namespace kw {

class TBitmap;
class TsSkinManager;
struct TsPopupState;

enum TsMenuItemType { smCaption, smDivider, smNormal, smTopLine };

// Called after an item is painted, on the item's picture.
using TsMenuManagerDrawItemEvent = TDelegate<void(TObject* Sender, TCanvas* ACanvas, const RECT& ARect,
                                                  TOwnerDrawState State, TsMenuItemType ItemType)>;
class TsSkinableMenus : public TacManagerMenus {
 public:
  explicit TsSkinableMenus(TsSkinManager* manager);
  ~TsSkinableMenus() override;

  int Margin = 3;
  int BevelWidth = 0;
  int BorderWidth = 3;
  int Spacing = 6;
  TAlignment Alignment = taLeftJustify;
  TFont* CaptionFont() { return &caption_font_; }
  TsMenuManagerDrawItemEvent OnDrawItem;

  // The border width of "MAINMENU"'s border image (values below 1 give 3); 0 without one. Found
  // once and kept while the stored value is not negative; the manager sets -1 on a new skin.
  int SkinBorderWidth() const;
  void SetSkinBorderWidth(int value) override { skin_border_width_ = value; }
  // The extra line's width while it shows (inner: less the frame the skin's border leaves).
  int ExtraLineWidth(bool inner) const;

  bool Active() const override { return active_; }
  // Hooks (or unhooks) every menu of the application.
  void SetActive(bool value) override;
  // Follows the manager's skin.
  void UpdateMenus() override;
  void HookMainMenu(TMainMenu* menu, bool active);
  void HookPopupMenu(TPopupMenu* popup, bool active);
  void HookMenuItem(TMenuItem* item, bool active);
  void HookItem(TMenuItem* item, bool active);

  // The item handlers.
  void MeasureItem(TObject* sender, TCanvas* aCanvas, int& width, int& height);
  void DrawItem(TObject* sender, TCanvas* aCanvas, const RECT& aRect, TOwnerDrawState state);
  void MeasureTopLineItem(TObject* sender, TCanvas* aCanvas, int& width, int& height);
  void DrawTopLineItem(TObject* sender, TCanvas* aCanvas, const RECT& aRect, TOwnerDrawState state);
  void PaintDivider(TCanvas* canvas, const RECT& rect, TBitmap* picture);

  // Subclasses the popup window (once) and shows the picture's border on it. The manager's hook
  // on the application window calls it for WM_ACPOPUPWINDOW and WM_ACPOPUPWINDOW2.
  void HookPopupWindow(HWND wnd, TBitmap* bmp) override;
  void FreePopupPicture();

  // What the open popup looks like (nullptr when none was prepared).
  TBitmap* PopupPicture() const override;
  HWND PopupWindow() const;

 private:
  void DrawNormalItem(TMenuItem* item, HDC dc, const RECT& rect, TOwnerDrawState state, HWND wnd);
  void PaintItemText(TCanvas* canvas, TMenuItem* item, TOwnerDrawState state, int menuItem, SIZE size);

  TsSkinManager* manager_;
  std::unique_ptr<TsPopupState> popup_;  // the one open popup's picture, window and extra line
  TFont caption_font_;
  mutable int skin_border_width_ = -1;
  bool active_ = false;
  bool busy_ = false;
};

// The kind of an item: "-" a divider, "-text-" a caption, anything else normal.
TsMenuItemType MenuItemType(const TMenuItem* item);

}  // namespace kw
