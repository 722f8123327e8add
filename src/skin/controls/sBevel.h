// The skinned form's bevel: a plain bevel (lines and boxes that divide a form).
#pragma once

#include "gui/Bevel.h"

namespace kw {

class TsBevel : public TBevel {
 public:
  explicit TsBevel(TComponent* owner) : TBevel(owner) {}
};

}  // namespace kw
