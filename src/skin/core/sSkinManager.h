// The skin manager: which skin the program's windows are drawn with. Until the skin engine
// loads skins it keeps the settings the window gives it.
#pragma once

#include <string>

#include "gui/Component.h"
#include "skin/core/sSkinTables.h"
#include "skin/forms/sSkinMenus.h"

namespace kw {

// The loaded skin's tables and their lookups come from TsSkinTables.
class TsSkinManager : public TComponent, public TsSkinTables {
 public:
  explicit TsSkinManager(TComponent* owner) : TComponent(owner) {}

  // The skin in use: a stored skin of the window or a skin folder's name.
  const std::string& SkinName() const { return skin_name_; }
  void SetSkinName(const std::string& name) { skin_name_ = name; }
  // The folder skin folders are looked for in.
  const std::string& SkinDirectory() const { return skin_directory_; }
  void SetSkinDirectory(const std::string& directory) { skin_directory_ = directory; }
  // The loaded skin's version; "N/A" while no skin is loaded.
  std::string SkinInfo() const { return "N/A"; }
  TacMenuSupport* MenuSupport() { return &menu_support_; }

 private:
  std::string skin_name_;
  std::string skin_directory_ = "c:\\Skins";
  TacMenuSupport menu_support_;
};

}  // namespace kw
