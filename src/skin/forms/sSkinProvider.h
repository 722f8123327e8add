// The skin provider a form carries for its skinned title bar, frame and system menu. Until the
// skin engine paints, it keeps the settings the window gives it.
#pragma once

#include "gui/Component.h"

namespace kw {

class TsSkinProvider : public TComponent {
 public:
  explicit TsSkinProvider(TComponent* owner) : TComponent(owner) {}

  // Whether the system menu offers the skins to choose from.
  bool MakeSkinMenu() const { return make_skin_menu_; }
  void SetMakeSkinMenu(bool value) { make_skin_menu_ = value; }

 private:
  bool make_skin_menu_ = true;
};

}  // namespace kw
