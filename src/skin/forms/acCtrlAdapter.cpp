/*
 * Gives a form's list views, tree views and edits, and the editors, virtual trees and grids
 * recognised by class name or published property, a TsCommonData and a scroll window over their
 * handle. TacCtrlAdapter owns one TacAdapterItem per adapted control. AddAllItems walks a parent's
 * direct children, lets the provider's OnSkinItem veto each or change its section, and hands each
 * to AddNewItem, which creates the item and calls DoHook. An item left without a scroll window
 * after hooking is dropped again, and CleanItems later drops items whose window has gone. The
 * default manager's AdapterBusy flag, raised by TBusyGuard, makes AddAllItems return at once while
 * a walk or RemoveAllItems is running.
 */
#include "skin/forms/acCtrlAdapter.h"

#include "base/PublishedProps.h"
#include "gui/CustomControl.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/ListView.h"
#include "gui/TreeView.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/acGridWnd.h"
#include "skin/core/win32/acListViewWnd.h"
#include "skin/core/win32/acScrollWnds.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"

namespace kw {

namespace {

// One flag guards the walk and the removal of every adapter against each other and themselves
// (a child form's new control notifies its MDI parent's form too). The default manager keeps it;
// without a manager no skin is being applied and nothing is guarded.
bool AdapterBusy() { return DefaultManager && DefaultManager->AdapterBusy; }

// Raises the default manager's AdapterBusy for its lifetime and lowers it on leaving scope,
// including by exception; without a default manager it does nothing.
class TBusyGuard {
 public:
  TBusyGuard() { SetBusy(true); }
  ~TBusyGuard() { SetBusy(false); }

 private:
  static void SetBusy(bool busy) {
    if (DefaultManager) DefaultManager->AdapterBusy = busy;
  }
};

// A control without a parent is never taken as already skinned.
bool AnswersSkinned(TControl* control) {
  return control && control->Parent() && QuerySkinCmd(control, SKC_QUERYSKINNED);
}

// Editor and tree classes known by their own class name (a descendant's name does not match).
bool IsSynEdit(const std::string& name) { return name == "TSynEdit" || name == "TSynMemo" || name == "TDBSynEdit"; }
bool IsVirtualTree(const std::string& name) { return name == "TVirtualStringTree" || name == "TVirtualDrawTree"; }

// A grid is known by its published "OptionsEh".
bool IsGridEh(TControl* control) {
  // Both conditions are needed: a TCustomControl descendant that also publishes OptionsEh.
  return dynamic_cast<TCustomControl*>(control) && HasProperty(control, "OptionsEh");
}

}  // namespace

// ----- TacAdapterItem -----

TacAdapterItem::TacAdapterItem(TacCtrlAdapter* adapter) : Adapter(adapter) {
  // Until DoHook runs, the skin state is bound to the item itself.
  SkinData = std::make_unique<TsCommonData>(this, true);
  SkinData->ControlCategory = ccAdapterItem;
}

TacAdapterItem::~TacAdapterItem() {
  ScrollWnd.reset();
  SkinData.reset();
}

void TacAdapterItem::DoHook(TWinControl* control) {
  // A control that is null, has no handle yet, or already answers as skinned is left unhooked.
  if (!control || !control->HandleAllocated() || AnswersSkinned(control)) return;
  Control = control;
  // The skin state belongs to the control from now on: its colours, state and parent picture.
  const std::string section = SkinData->SkinSection();
  TsSkinManager* manager = SkinData->StoredSkinManager();
  SkinData = std::make_unique<TsCommonData>(control, true);
  SkinData->ControlCategory = ccAdapterItem;
  // Falls back to the manager of the provider's own skin state.
  if (!manager && Adapter && Adapter->Provider) manager = Adapter->Provider->SkinData()->StoredSkinManager();
  if (manager) SkinData->SetSkinManager(manager);
  // An empty section takes the adapter's DefaultSection, e.g. "" with DefaultSection "EDIT" gives
  // "EDIT".
  SkinData->SetSkinSection(section.empty() && Adapter ? Adapter->DefaultSection : section);
  SkinData->UpdateIndexes();
  // Without a parent no scroll window is made, so AddNewItem drops a new item that stops here.
  if (!control->Parent()) return;
  const HWND wnd = control->Handle();
  TsSkinManager* used = SkinData->GetSkinManager();
  // Checks run in order, and the first match picks the window class; class checks come before name
  // checks.
  if (dynamic_cast<TCustomListView*>(control))
    ScrollWnd = NewScrollWnd<TacListViewWnd>(wnd, SkinData.get(), used, true);
  else if (dynamic_cast<TCustomTreeView*>(control))
    ScrollWnd = NewScrollWnd<TacTreeViewWnd>(wnd, SkinData.get(), used, true);
  else if (dynamic_cast<TCustomEdit*>(control) || IsSynEdit(control->ClassName()))
    ScrollWnd = NewScrollWnd<TacEditWnd>(wnd, SkinData.get(), used, true);
  else if (IsVirtualTree(control->ClassName()))
    ScrollWnd = NewScrollWnd<TacVirtualTreeViewWnd>(wnd, SkinData.get(), used, true);
  else if (IsGridEh(control))
    ScrollWnd = NewScrollWnd<TacGridEhWnd>(wnd, SkinData.get(), used, true);
}

// ----- TacCtrlAdapter -----

TacCtrlAdapter::~TacCtrlAdapter() {
  // Items with dead or missing windows go first; the rest are then destroyed under the busy guard.
  CleanItems();
  RemoveAllItems();
}

bool TacCtrlAdapter::IsControlSupported(TControl* control) const {
  if (!control || !control->Parent()) return false;
  if (dynamic_cast<TCustomListView*>(control) || dynamic_cast<TCustomTreeView*>(control) ||
      dynamic_cast<TCustomEdit*>(control))
    return true;
  const std::string name = control->ClassName();
  return IsSynEdit(name) || IsVirtualTree(name) || IsGridEh(control);
}

TacAdapterItem* TacCtrlAdapter::GetItem(int index) const {
  return index >= 0 && index < Count() ? items_[index].get() : nullptr;
}

int TacCtrlAdapter::IndexOf(const TWinControl* control) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i] && items_[i]->Control == control) return i;
  return -1;
}

void TacCtrlAdapter::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TacCtrlAdapter::AddAllItems(TWinControl* parent) {
  if (AdapterBusy()) return;
  // With no parent given, the provider's owner is used when it is a windowed control.
  if (!parent && Provider) parent = dynamic_cast<TWinControl*>(Provider->Owner());
  if (!parent) return;
  TBusyGuard guard;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!IsControlSupported(child)) continue;
    bool canBeAdded = true;
    // Each child starts with the Edit section; OnSkinItem may clear canBeAdded or change the
    // section.
    std::string section = skinfile::Edit;
    if (Provider && Provider->OnSkinItem) Provider->OnSkinItem(child, canBeAdded, section);
    if (canBeAdded) AddNewItem(static_cast<TWinControl*>(child), section);
  }
}

void TacCtrlAdapter::AddControl(TControl* control) {
  // A control that answers as skinned is skipped unless this adapter already holds it; a
  // non-windowed control is ignored.
  if (AnswersSkinned(control) && IndexOf(dynamic_cast<TWinControl*>(control)) < 0) return;
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) AddNewItem(windowed, DefaultSection);
}

void TacCtrlAdapter::AddNewItem(TWinControl* control, const std::string& section) {
  if (!control) return;
  int index = IndexOf(control);
  // A control adapted here answers as skinned through its hook; only others are skipped.
  if (index < 0 && AnswersSkinned(control)) return;
  const bool found = index >= 0;
  if (!found) {
    items_.push_back(std::make_unique<TacAdapterItem>(this));
    index = Count() - 1;
    items_[index]->Control = control;
  }
  TacAdapterItem* item = items_[index].get();
  // For an existing item this sets the section on the state already bound to its control.
  item->SkinData->SetSkinSection(section);
  if (found) {
    // A found item whose scroll window was destroyed is hooked again, but only when the control
    // still has a parent.
    if (item->ScrollWnd && item->ScrollWnd->Destroyed) {
      item->ScrollWnd.reset();
      if (control->Parent()) item->DoHook(control);
    }
    return;
  }
  if (control->Parent()) item->DoHook(control);
  // A new item is kept only when DoHook made a scroll window; for a control with no handle or
  // parent, it is removed again at once.
  if (!item->ScrollWnd) Delete(index);
}

void TacCtrlAdapter::RemoveAllItems() {
  TBusyGuard guard;
  while (!items_.empty()) items_.pop_back();
}

void TacCtrlAdapter::CleanItems() {
  // Removes null items, items never hooked, and items whose scroll window reports Destroyed.
  std::erase_if(items_, [](const std::unique_ptr<TacAdapterItem>& item) {
    return !item || !item->ScrollWnd || item->ScrollWnd->Destroyed;
  });
}

LRESULT TacCtrlAdapter::BroadcastToItems(TMessage& message) {
  for (int i = 0; i < Count(); ++i) {
    TacAdapterItem* item = items_[i].get();
    // Only items with a live hook and a control that still has a parent are sent the message.
    if (!item || !item->ScrollWnd || item->ScrollWnd->Destroyed || !item->Control || !item->Control->Parent())
      continue;
    try {
      // SendMessageA delivers to each control in turn, and any exception raised is swallowed so
      // the remaining items still receive it.
      SendMessageA(item->Control->Handle(), message.Msg, message.WParam, message.LParam);
    } catch (...) {
      // One control's fault must not keep the others from the message.
    }
  }
  // The result is always 0, whatever the controls answered.
  return 0;
}

}  // namespace kw
