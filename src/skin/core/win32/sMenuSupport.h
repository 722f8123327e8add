// What the skin manager keeps and asks of the skinned menus: the layout settings it publishes
// (MenuSupport), the extra-line event, the messages that hand a popup window over, and the calls
// it makes on its menus. The menus themselves (skin/forms/sSkinMenus) lie above core: they
// implement TacManagerMenus and define NewManagerMenus, which the manager calls once when made.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "base/Delegate.h"
#include "base/Object.h"
#include "gui/GraphicsObjects.h"

namespace kw {

class TBitmap;
class TMenuItem;
class TsSkinManager;

// The extra line of a popup: its section, caption, glyph (the handler may give one; it is then
// the menus' to free) and whether it shows. The manager's OnGetMenuExtraLineData.
using TacGetExtraLineData = TDelegate<void(TMenuItem* FirstItem, std::string& SkinSection, std::string& Caption,
                                           TBitmap*& Glyph, bool& LineVisible)>;

// How skinned menus are laid out: the skin section of the icon column and the extra line.
class TacMenuSupport : public TPersistent {
 public:
  const std::string& IcoLineSkin() const { return ico_line_skin_; }
  void SetIcoLineSkin(const std::string& section) { ico_line_skin_ = section; }
  bool UseExtraLine = false;
  int ExtraLineWidth = 32;
  TFont* ExtraLineFont() { return &extra_line_font_; }

 private:
  std::string ico_line_skin_ = "ICOLINE";
  TFont extra_line_font_;
};

// The private messages by which a popup window is handed to the skinned menus once it exists.
inline constexpr UINT WM_ACPOPUPWINDOW = 0xBCB3, WM_ACPOPUPWINDOW2 = 0xBCB4;

// The skinned menus as their manager drives them.
class TacManagerMenus : public TPersistent {
 public:
  virtual bool Active() const = 0;
  // Hooks (or unhooks) every menu of the application.
  virtual void SetActive(bool value) = 0;
  // Follows the manager's skin.
  virtual void UpdateMenus() = 0;
  // -1 makes the menus look for their border width again (a new skin).
  virtual void SetSkinBorderWidth(int value) = 0;
  // Subclasses the popup window (once) and shows the picture's border on it.
  virtual void HookPopupWindow(HWND wnd, TBitmap* bmp) = 0;
  // What the open popup looks like (nullptr when none was prepared).
  virtual TBitmap* PopupPicture() const = 0;
};

// The manager's menus, made by the menus unit.
std::unique_ptr<TacManagerMenus> NewManagerMenus(TsSkinManager* manager);

}  // namespace kw
