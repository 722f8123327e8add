// The program's own skin. It is a skin folder (src/app/res/skin, drawn by scripts/draw-skin)
// carried file by file in the program's resources, and becomes the skin manager's stored skin.
#pragma once

#include "skin/core/win32/sStoredSkins.h"

namespace kw {

inline constexpr char kProgramSkinName[] = "Tavel_Skin (internal)";

// The skin folder's files by their names in Options.dat, read from the program's resources.
TsSkinFileReader ProgramSkinFiles();
// Adds the program's skin to the stored skins. False (and nothing added) when its resources
// are missing or do not load.
bool AddProgramSkin(TsStoredSkins& skins);

}  // namespace kw
