// The skin provider a form carries for its skinned title bar, frame and system menu. Until it
// paints the frame it keeps the settings the window gives it and its skin state.
#pragma once

#include "gui/Component.h"
#include "gui/Messages.h"
#include "skin/core/sCommonData.h"
#include "skin/forms/acCtrlAdapter.h"

namespace kw {

class TsSkinProvider : public TComponent {
 public:
  explicit TsSkinProvider(TComponent* owner) : TComponent(owner) { skin_data_.ControlCategory = ccSkinProvider; }

  // Whether the system menu offers the skins to choose from.
  bool MakeSkinMenu() const { return make_skin_menu_; }
  void SetMakeSkinMenu(bool value) { make_skin_menu_ = value; }
  TsCommonData* SkinData() { return &skin_data_; }
  // Asked before the adapter skins a plain control of the form.
  TAddItemEvent OnSkinItem;

  // The skin commands meant for the form's provider.
  void AlphaMessage(TMessage& message) { HandleSkinCmd(message, &skin_data_); }
  // A provider that draws no frame leaves the form's window region as it is.
  void SetFormRegion() {}

 private:
  bool make_skin_menu_ = true;
  TsCommonData skin_data_{this};
};

}  // namespace kw
