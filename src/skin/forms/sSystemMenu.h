// What a skinned form's title bar carries besides the frame: the system menu that stands in for
// the window's own (itself drawn as a skinned popup), the extra title-bar buttons and the title
// icon's options. The form's skin provider owns them, shows the menu and paints and hit-tests
// the buttons and the icon.
#pragma once

#include <memory>
#include <string>

#include "base/Collection.h"
#include "gui/Bitmap.h"
#include "gui/Control.h"
#include "gui/Form.h"
#include "gui/Menus.h"

namespace kw {

class TsSkinProvider;

class TsSystemMenu : public TPopupMenu {
 public:
  explicit TsSystemMenu(TsSkinProvider* provider);

  TsSkinProvider* Provider;
  TCustomForm* Form = nullptr;
  TMenuItem* ItemRestore;
  TMenuItem* ItemMove;
  TMenuItem* ItemSize;
  TMenuItem* ItemMinimize;
  TMenuItem* ItemMaximize;
  TMenuItem* ItemClose;

  // Shows and enables the items as the form's border, icons and state allow.
  void UpdateItems();
  // The skins to choose from, in a submenu at the top (with a new column every 20 skins).
  void MakeSkinItems();

  // Whether the commands are allowed now (the items' enabling).
  bool EnabledMinimize() const { return ItemMinimize->Visible() && ItemMinimize->Enabled(); }
  bool EnabledMaximize() const { return ItemMaximize->Visible() && ItemMaximize->Enabled(); }
  bool EnabledRestore() const { return ItemRestore->Visible() && ItemRestore->Enabled(); }
  // Whether a form of these icons and border style may be maximized at all (whatever its state).
  static bool AllowsMaximize(TBorderIcons icons, TFormBorderStyle style);

 private:
  TMenuItem* MakeItem(const std::string& name, const std::string& caption, void (TsSystemMenu::*click)(TObject*));
  void SendCommand(WPARAM command);
  void RestoreClick(TObject*);
  void MoveClick(TObject*);
  void SizeClick(TObject*);
  void MinimizeClick(TObject*);
  void MaximizeClick(TObject*);
  void CloseClick(TObject*);
  void SkinClick(TObject* sender);
};

// One extra button of the title bar.
class TsTitleButton : public TCollectionItem {
 public:
  TsTitleButton();

  bool UseSkinData = true;
  bool Enabled = true;
  TMouseEvent OnMouseUp;
  TMouseEvent OnMouseDown;
  // Written by the provider: where the button is in the title bar, how it looks now (0 normal,
  // 1 hot, 2 pressed) and the skin image it is drawn with (-1 none).
  RECT Rect{};
  int State = 0;
  int ImageIndex = -1;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  TBitmap* Glyph() { return &glyph_; }
  const TBitmap* Glyph() const { return &glyph_; }
  void SetGlyph(const TBitmap& glyph) { glyph_.Assign(glyph); }
  std::string GetDisplayName() const override { return name_; }
  // Copies the published settings of another title button.
  void Assign(const TPersistent& source) override;

 private:
  std::string name_ = "TsTitleButton";
  TBitmap glyph_;
};

class TsTitleButtons : public TCollectionOf<TsTitleButton> {
 public:
  explicit TsTitleButtons(TsSkinProvider* owner);
  TsSkinProvider* Provider;
};

// The title icon's own picture and size (0: the system's).
class TsTitleIcon : public TPersistent {
 public:
  TBitmap* Glyph() { return &glyph_; }
  void SetGlyph(const TBitmap& glyph) { glyph_.Assign(glyph); }
  int Height = 0;
  int Width = 0;

 private:
  TBitmap glyph_;
};

}  // namespace kw
