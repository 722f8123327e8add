/*
 * Builds the skinned system menu and keeps it in step with the form. The constructor adds Restore,
 * Move, Size, Minimize, Maximize, a separator and Close, and each click sends the matching
 * WM_SYSCOMMAND to the form. UpdateItems shows and enables each item from the form's border style,
 * border icons and window state, and is called again after the clicks that change that state.
 * MakeSkinItems puts a submenu of skin names at the top, and picking a name sets the manager's
 * skin. The title button copies its settings, name and glyph from another title button.
 */
#include "skin/forms/sSystemMenu.h"

#include "base/StringList.h"
#include "gui/Application.h"
#include "gui/Form.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"

namespace kw {

namespace {

// Null when there is no provider or when the provider's owner is not a form.
TCustomForm* FormOf(TsSkinProvider* provider) {
  return provider ? dynamic_cast<TCustomForm*>(provider->Owner()) : nullptr;
}

}  // namespace

TsSystemMenu::TsSystemMenu(TsSkinProvider* provider) : TPopupMenu(provider), Provider(provider) {
  Form = FormOf(provider);
  // The letters the system's own window menu underlines, for the keyboard.
  ItemRestore = MakeItem("ItemRestore", "&Restore", &TsSystemMenu::RestoreClick);
  ItemMove = MakeItem("ItemMove", "&Move", &TsSystemMenu::MoveClick);
  ItemSize = MakeItem("ItemSize", "&Size", &TsSystemMenu::SizeClick);
  ItemMinimize = MakeItem("ItemMinimize", "Mi&nimize", &TsSystemMenu::MinimizeClick);
  ItemMaximize = MakeItem("ItemMaximize", "Ma&ximize", &TsSystemMenu::MaximizeClick);
  auto* separator = new TMenuItem(this);
  separator->SetCaption("-");
  Items()->Add(separator);
  ItemClose = MakeItem("ItemClose", "&Close", &TsSystemMenu::CloseClick);
  ItemClose->SetShortCut(scAlt | VK_F4);
}

TMenuItem* TsSystemMenu::MakeItem(const std::string& name, const std::string& caption,
                                  void (TsSystemMenu::*click)(TObject*)) {
  auto* item = new TMenuItem(this);
  item->SetName(name);
  item->SetCaption(caption);
  item->OnClick = TNotifyEvent(this, click);
  Items()->Add(item);
  return item;
}

void TsSystemMenu::UpdateItems() {
  if (!Form) return;
  // The icons come from the provider's owner form when it is one, and from Form otherwise.
  TCustomForm* iconsForm = FormOf(Provider) ? FormOf(Provider) : Form;
  const TBorderIcons icons = iconsForm->BorderIcons();
  const TFormBorderStyle style = Form->BorderStyle();
  const TWindowState state = Form->WindowState();
  const bool sysMenu = icons.Contains(biSystemMenu);
  // A form with no handle counts as not minimized, so its items then follow only its border and
  // state.
  const bool iconic = Form->HandleAllocated() && IsIconic(Form->Handle());

  ItemRestore->SetVisible((style == bsSingle || style == bsSizeable) && sysMenu);
  ItemMove->SetVisible(true);
  ItemSize->SetVisible(style != bsNone && style != bsDialog && style != bsToolWindow);
  bool minimize;
  // A minimized window always shows Minimize. Otherwise bsNone, dialogs and single borders without
  // biMinimize hide it, and so do tool windows and forms with no system menu. For example,
  // bsSizeable with biSystemMenu shows it.
  if (iconic) minimize = true;
  else if (style == bsNone || style == bsDialog || (style == bsSingle && !icons.Contains(biMinimize))) minimize = false;
  else minimize = style != bsToolWindow && style != bsSizeToolWin && sysMenu;
  ItemMinimize->SetVisible(minimize);
  bool maximize;
  if (iconic) maximize = true;
  else if (style == bsDialog || (style == bsSingle && !icons.Contains(biMaximize))) maximize = false;
  else maximize = style != bsNone && style != bsToolWindow && style != bsSizeToolWin && sysMenu;
  ItemMaximize->SetVisible(maximize);
  ItemClose->SetVisible(sysMenu);

  // Restore is enabled when the form is minimized, or when it has biMaximize and is not normal. A
  // maximized form without biMaximize therefore gets Restore disabled.
  ItemRestore->SetEnabled((icons.Contains(biMaximize) && state != wsNormal) || state == wsMinimized);
  ItemMove->SetEnabled(state != wsMaximized);
  // A single border is fixed, so Size is disabled for it, and also while the form is minimized.
  ItemSize->SetEnabled(style != bsSingle && !iconic);
  ItemMinimize->SetEnabled(icons.Contains(biMinimize) && state != wsMinimized);
  ItemMaximize->SetEnabled(AllowsMaximize(icons, style) && state != wsMaximized);
  ItemClose->SetEnabled(true);
}

bool TsSystemMenu::AllowsMaximize(TBorderIcons icons, TFormBorderStyle style) {
  return icons.Contains(biMaximize) && (style == bsSingle || style == bsSizeable || style == bsSizeToolWin);
}

// Adds nothing when there is no manager or no skin names. The submenu goes at index 0 and its
// separator at index 1. A caller that rebuilds the menu must delete these first, or a second
// submenu is stacked on top.
void TsSystemMenu::MakeSkinItems() {
  TsSkinManager* manager = Provider ? Provider->SkinData()->GetSkinManager() : nullptr;
  if (!manager) return;
  TStringList names;
  manager->GetSkinNames(names);
  if (names.Count() == 0) return;
  auto* parent = new TMenuItem(this);
  parent->SetName("SkinSelectItem");
  parent->SetCaption("Available skins");
  Items()->Insert(0, parent);
  auto* separator = new TMenuItem(this);
  separator->SetCaption("-");
  Items()->Insert(1, separator);
  for (int i = 0; i < names.Count(); ++i) {
    auto* item = new TMenuItem(this);
    item->SetName("SkinSelectItem" + std::to_string(i));
    item->SetCaption(names[i]);
    item->SetRadioItem(true);
    // Only an exact match with the manager's skin name is checked.
    item->SetChecked(names[i] == manager->SkinName());
    // Items 20, 40 and so on start a new column, so 45 skins give columns of 20, 20 and 5.
    if (i > 0 && i % 20 == 0) item->SetBreak(mbBreak);
    item->OnClick = TNotifyEvent(this, &TsSystemMenu::SkinClick);
    parent->Add(item);
  }
}

void TsSystemMenu::SendCommand(WPARAM command) {
  if (Form && Form->HandleAllocated()) SendMessageA(Form->Handle(), WM_SYSCOMMAND, command, 0);
}

void TsSystemMenu::RestoreClick(TObject*) {
  SendCommand(SC_RESTORE);
  UpdateItems();
}

void TsSystemMenu::MoveClick(TObject*) { SendCommand(SC_MOVE); }

void TsSystemMenu::SizeClick(TObject*) { SendCommand(SC_SIZE); }

void TsSystemMenu::MinimizeClick(TObject*) {
  // For the application's main form the whole application is minimized. Any other form gets
  // SC_MINIMIZE sent straight to the provider's owner form.
  if (Application && Form && Application->MainForm() == Form) {
    Application->Minimize();
    UpdateItems();
    return;
  }
  if (TCustomForm* form = FormOf(Provider); form && form->HandleAllocated())
    SendMessageA(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void TsSystemMenu::MaximizeClick(TObject*) {
  // An MDI child is maximized by the command alone.
  if (Form && Form->FormStyle() != fsMDIChild) Form->SetWindowState(wsMaximized);
  SendCommand(SC_MAXIMIZE);
  UpdateItems();
}

void TsSystemMenu::CloseClick(TObject*) { SendCommand(SC_CLOSE); }

void TsSystemMenu::SkinClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  TsSkinManager* manager = Provider ? Provider->SkinData()->GetSkinManager() : nullptr;
  if (!item || !manager) return;
  std::string name = item->Caption();
  // The skin name is the item's caption with every '&' removed.
  std::erase(name, '&');
  manager->SetSkinName(name);
}

// ----- title buttons and icon -----

TsTitleButton::TsTitleButton() { glyph_.SetPixelFormat(pf24bit); }

void TsTitleButton::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
}

// Rect, State and ImageIndex are not copied: they keep what the provider last wrote. A source that
// is not a title button goes to the base class.
void TsTitleButton::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TsTitleButton*>(&source);
  if (!other) {
    TCollectionItem::Assign(source);
    return;
  }
  UseSkinData = other->UseSkinData;
  Enabled = other->Enabled;
  OnMouseUp = other->OnMouseUp;
  OnMouseDown = other->OnMouseDown;
  name_ = other->name_;
  glyph_.Assign(other->glyph_);
}

TsTitleButtons::TsTitleButtons(TsSkinProvider* owner) : TCollectionOf<TsTitleButton>(owner), Provider(owner) {}

}  // namespace kw
