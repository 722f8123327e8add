// What core asks of the skin a form carries. The form's skin provider (skin/forms) derives
// from this and answers SKC_QUERYPROVIDER with itself, so core reaches a provider through these
// calls without knowing the forms layer above it.
#pragma once

#include <windows.h>

#include "gui/Component.h"
#include "gui/Messages.h"

namespace kw {

class TsCommonData;

class TacFormSkin : public TComponent {
 public:
  using TComponent::TComponent;

  // The form's skin state: its manager, section and the picture of the whole window.
  virtual TsCommonData* SkinData() = 0;
  // The skin commands a form's skin is handed directly.
  virtual void AlphaMessage(TMessage& message) = 0;
  // The key-coloured areas of the frame picture found again, then the window region they leave.
  virtual void FillRegionAreas() = 0;
  virtual HRGN MakeFormRegion(int offsetX = 0, int offsetY = 0) const = 0;
  virtual void SetFormRegion(bool repaint = true) = 0;
};

}  // namespace kw
