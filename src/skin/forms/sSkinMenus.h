// How skinned menus are laid out: the skin section of the icon column and the extra line's font.
#pragma once

#include <string>

#include "base/Object.h"
#include "gui/GraphicsObjects.h"

namespace kw {

class TacMenuSupport : public TPersistent {
 public:
  const std::string& IcoLineSkin() const { return ico_line_skin_; }
  void SetIcoLineSkin(const std::string& section) { ico_line_skin_ = section; }
  TFont* ExtraLineFont() { return &extra_line_font_; }

 private:
  std::string ico_line_skin_ = "ICOLINE";
  TFont extra_line_font_;
};

}  // namespace kw
