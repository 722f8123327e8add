// The control adapter a skinned form's provider keeps: it gives the form's standard controls
// that have no skin state of their own (list views, tree views, edits, and the editors, virtual
// trees and grids known by class name or published properties) a skin state and a
// subclassing scroll window of their kind, so that their borders, colours and scroll bars follow
// the skin. Controls that are skinned already (they answer SKC_QUERYSKINNED) are left alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Object.h"
#include "base/Delegate.h"
#include "gui/Messages.h"

namespace kw {

class TControl;
class TWinControl;
class TacCtrlAdapter;
class TacScrollWnd;
class TsCommonData;
class TsSkinProvider;

// The provider's question before a control is adapted: whether, and with which section.
using TAddItemEvent = TDelegate<void(TControl* Item, bool& CanBeAdded, std::string& SkinSection)>;

class TacAdapterItem : public TPersistent {
 public:
  explicit TacAdapterItem(TacCtrlAdapter* adapter);
  ~TacAdapterItem() override;

  TWinControl* Control = nullptr;
  TacCtrlAdapter* Adapter;
  std::unique_ptr<TsCommonData> SkinData;
  std::unique_ptr<TacScrollWnd> ScrollWnd;

  // Hooks the control's window with the scroll window of its kind (none for other kinds).
  virtual void DoHook(TWinControl* control);
};

class TacCtrlAdapter : public TPersistent {
 public:
  explicit TacCtrlAdapter(TsSkinProvider* provider) : Provider(provider) {}
  ~TacCtrlAdapter() override;

  TsSkinProvider* Provider;
  // The section of controls added one by one.
  std::string DefaultSection;

  int Count() const { return static_cast<int>(items_.size()); }
  virtual bool IsControlSupported(TControl* control) const;
  // nullptr outside 0..Count-1.
  virtual TacAdapterItem* GetItem(int index) const;
  virtual void AddControl(TControl* control);
  virtual void AddNewItem(TWinControl* control, const std::string& section);
  virtual void Delete(int index);

  // The supported children of Parent (the provider's form when nullptr), each unless the
  // provider's OnSkinItem says no.
  void AddAllItems(TWinControl* parent = nullptr);
  void RemoveAllItems();
  // Drops the items whose window has gone.
  void CleanItems();
  // Sends the message to every adapted control that still has its hook and a parent.
  LRESULT BroadcastToItems(TMessage& message);

 private:
  int IndexOf(const TWinControl* control) const;
  std::vector<std::unique_ptr<TacAdapterItem>> items_;
};

}  // namespace kw
