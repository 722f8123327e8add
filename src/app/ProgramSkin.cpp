/*
 * Serves the program's built-in skin files from RCDATA resources by the names Options.dat uses.
 * ProgramSkinFiles returns a reader that maps a name to its resource bytes. AddProgramSkin reads
 * Options.dat with it, adds a stored skin, loads it through the same reader, and removes the skin
 * again when loading throws.
 */
#include "app/ProgramSkin.h"

#include <windows.h>

#include "base/Exceptions.h"
#include "base/TextUtils.h"

namespace kw {
namespace {

struct SkinFile {
  const char* name;      // as Options.dat names it
  const char* resource;  // RCDATA in res/kestrowin.rc
};
constexpr SkinFile kSkinFiles[] = {{"Options.dat", "SKIN_OPTIONS"},
                                   {"MASTER.BMP", "SKIN_MASTER"},
                                   {"BUTTONS.BMP", "SKIN_BUTTONS"},
                                   {"TITLE.BMP", "SKIN_TITLE"}};

std::optional<std::vector<std::uint8_t>> ReadResource(const char* resource) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, resource, RT_RCDATA);
  if (!found) return std::nullopt;
  // Resource bytes are copied out into a vector the size of the resource.
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes, bytes + SizeofResource(module, found));
}

}  // namespace

TsSkinFileReader ProgramSkinFiles() {
  return [](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    for (const SkinFile& file : kSkinFiles)
      if (SameText(name, file.name)) return ReadResource(file.resource);
    return std::nullopt;
  };
}

bool AddProgramSkin(TsStoredSkins& skins) {
  const TsSkinFileReader files = ProgramSkinFiles();
  const auto options = files("Options.dat");
  if (!options) return false;
  TsStoredSkin* skin = skins.Add();
  try {
    LoadStoredSkinFromFolder(*skin, std::string(options->begin(), options->end()), files);
  } catch (const Exception&) {
    // The skin added above is deleted so a failed load leaves no half-loaded entry behind.
    skins.Delete(skin->Index());
    return false;
  }
  // The name is set only once loading has succeeded.
  skin->Name = kProgramSkinName;
  return true;
}

}  // namespace kw
