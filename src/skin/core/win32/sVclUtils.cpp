// The routines of sVclUtils that need the window system.
#include "skin/core/win32/sVclUtils.h"

#include <shellapi.h>

#include "base/FileUtils.h"
#include "gui/Control.h"
#include "gui/Form.h"
#include "gui/Icon.h"

namespace kw {

// The same 340-byte size goes into cbSize and the uiParam. The static_assert ensures the record is
// at least that large. The height is returned as LOGFONT stores it, so it may be negative.
std::int32_t GetCaptionFontSize() {
  // The record as it was before Vista added iPaddedBorderWidth: every system accepts that size.
  constexpr UINT kClassicMetricsSize = 340;
  NONCLIENTMETRICSA metrics{};
  static_assert(sizeof metrics >= kClassicMetricsSize);
  metrics.cbSize = kClassicMetricsSize;
  if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kClassicMetricsSize, &metrics, 0)) return 0;
  return metrics.lfCaptionFont.lfHeight;
}

// The walk starts at the component itself, so a form passed in is returned as is.
TCustomForm* GetOwnerForm(TComponent* component) {
  for (TComponent* c = component; c; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

UINT DrawTextFlagsFor(TControl* control, TAlignment alignment) {
  UINT flags = DT_VCENTER | DT_EXPANDTABS;
  switch (alignment) {
    case taLeftJustify: flags |= DT_LEFT; break;
    case taRightJustify: flags |= DT_RIGHT; break;
    case taCenter: flags |= DT_CENTER; break;
  }
  // Without a control the flags are returned unchanged; with one, the control adjusts them for its
  // bidirectional mode.
  return control ? control->DrawTextBiDiModeFlags(flags) : flags;
}

TRect GetWorkArea() {
  RECT area{};
  // The result is not checked; when the call fails, the zeroed rectangle is returned.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

std::unique_ptr<TIcon> GetFileIcon(const std::string& fileName, UINT flags) {
  if (!FileExists(fileName)) return nullptr;
  SHFILEINFOA info{};
  if (!SHGetFileInfoA(fileName.c_str(), 0, &info, sizeof info, flags | SHGFI_ICON) || !info.hIcon) return nullptr;
  auto icon = std::make_unique<TIcon>();
  icon->SetHandle(info.hIcon);
  // An icon whose handle leaves it Empty is dropped, and nullptr is returned.
  if (icon->Empty()) return nullptr;
  return icon;
}

}  // namespace kw
