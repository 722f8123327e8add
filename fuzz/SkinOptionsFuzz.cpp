// Fuzzes the skin folder's "Options.dat" as the loader reads it: the INI text, every value of
// every section through the image forms (a malformed number may only raise EConvertError), the
// fitting of what parses into its bitmap and cell, and the inherited reads of every key
// (parent chains that loop must end), the sections with their gradients, and the text read as
// the common sections merged into every skin.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Exceptions.h"
#include "base/IniFile.h"
#include "base/StringList.h"
#include "base/TextUtils.h"
#include "skin/core/sSkinFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  namespace sf = kw::skinfile;
  kw::TStringList lines;
  lines.SetText(std::string(reinterpret_cast<const char*>(Data), Size));
  kw::TMemIniFile ini;
  ini.SetStrings(lines);
  kw::TStringList sections, keys;
  ini.ReadSections(sections);
  for (int s = 0; s < sections.Count(); ++s) {
    const std::string section = sections[s];
    try {
      sf::ReadSection(ini, section);
    } catch (const kw::EConvertError&) {
    }
    ini.ReadSection(section, keys);
    for (int k = 0; k < keys.Count(); ++k) {
      const std::string key = kw::UpperCase(keys[k]);
      sf::ReadInheritedInteger(ini, section, key, 5);
      sf::ReadInheritedString(ini, section, key, " ");
      if (sf::IsSkinInfoKey(section, key)) continue;
      try {
        auto image = sf::ParseImageValue(key, ini.ReadString(section, key, ""));
        if (!image) continue;
        if (image->ImageCount < 1 || image->MaskType < 0) __builtin_trap();
        if (!sf::FitToBitmap(*image, 256, 256)) continue;
        // What a painter reads stays inside the bitmap and inside one cell.
        const int w = image->Right - image->Left, h = image->Bottom - image->Top;
        if (image->Left < 0 || image->Top < 0 || image->Right > 256 || image->Bottom > 256 || w <= 0 || h <= 0)
          __builtin_trap();
        if (image->ImageCount < 1 || image->ImageCount > w || image->MaskType < 0 || image->MaskType >= h)
          __builtin_trap();
        const int cellW = w / image->ImageCount, cellH = h / (image->MaskType + 1);
        if (image->WL < 0 || image->WR < 0 || image->WL + image->WR > cellW || image->WT < 0 || image->WB < 0 ||
            image->WT + image->WB > cellH || image->BorderWidth < 0 || 2 * image->BorderWidth > cellW)
          __builtin_trap();
      } catch (const kw::EConvertError&) {
      }
    }
  }
  // The same text as the common sections merged into every skin.
  kw::TsGeneralDataArray loaded;
  try {
    sf::AppendCommonSections(lines, loaded);
    sf::AppendCommonSections(lines, loaded);
  } catch (const kw::EConvertError&) {
  }
  return 0;
}
