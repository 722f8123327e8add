// The routines of sVclUtils that need the window system: system metrics, the owner form, text
// flags, file icons and the error box.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "gui/ControlTypes.h"
#include "skin/core/sVclUtils.h"

namespace kw {

class TComponent;
class TControl;
class TCustomForm;
class TIcon;

// The height of the caption font of the non-client metrics; 0 when they cannot be read.
std::int32_t GetCaptionFontSize();
// The first form up the owner chain; nullptr when there is none.
TCustomForm* GetOwnerForm(TComponent* component);
// DrawText flags for the alignment in the control's reading order, centred vertically.
UINT DrawTextFlagsFor(TControl* control, TAlignment alignment);
// The desktop's work area.
TRect GetWorkArea();
// An error box with one OK button; the skinned dialogs above core (forms/sDialogs.cpp) define it,
// so an error met while painting shows as the program's other messages do.
void ShowSkinnedError(const std::string& message);
// The shell's icon of an existing file (flags as SHGetFileInfoA takes them); nullptr when the
// file is missing or has no icon.
std::unique_ptr<TIcon> GetFileIcon(const std::string& fileName, UINT flags);

}  // namespace kw
