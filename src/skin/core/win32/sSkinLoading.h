// Filling a manager's skin tables from a skin folder (its Options.dat and image files) or from
// a stored skin: the images (border masks, textures, glyphs) with the master bitmap, the JPEG
// textures, the sections, then the common sections merged into every skin and the hue and
// saturation applied to every colour and picture.
//
// Damaged, missing or too large image files are skipped, and every image is made to fit its
// bitmap. A malformed value raises EConvertError, and pictures past the skin's bound of all
// pictures ESkinTooLarge; the manager turns either into a fallback (it never keeps half a skin).
#pragma once

#include <cstdint>
#include <memory>

#include "gui/Bitmap.h"
#include "skin/core/sSkinTables.h"
#include "skin/core/win32/sStoredSkins.h"

namespace kw {

class TMemIniFile;
class TStrings;
class TsSkinData;
class TsSkinManager;

// What a load fills.
struct TsSkinLoadTarget {
  TsSkinTables& Tables;
  std::unique_ptr<TBitmap>& Master;
  TsSkinData& Data;
  TsSkinManager* Manager = nullptr;
  // Pixels of the pictures decoded so far, against the skin's bound of all pictures.
  std::int64_t PixelsLoaded = 0;
};

// Where a skin comes from: a folder (Ini and Read) or a stored skin; Common are the common
// sections' lines.
struct TsSkinSource {
  const TMemIniFile* Ini = nullptr;
  TsSkinFileReader Read;
  const TsStoredSkin* Stored = nullptr;
  const TStrings* Common = nullptr;
};

// Each empties its own table first; a source with neither folder nor stored skin loads nothing.
void LoadMasks(TsSkinLoadTarget& target, const TsSkinSource& source);
void LoadPatterns(TsSkinLoadTarget& target, const TsSkinSource& source);
void LoadGeneralData(TsSkinLoadTarget& target, const TsSkinSource& source);

// Turns every colour and picture of the loaded skin (0 does nothing; key colour and greys stay).
void ApplyHueOffset(TsSkinLoadTarget& target, int hueOffset);
void ApplySaturation(TsSkinLoadTarget& target, int saturation);

// Decodes a BMP file's bytes into a 24-bit bitmap; nullptr when damaged or larger than one
// skin image may be.
std::shared_ptr<TBitmap> DecodeSkinBitmap(const std::vector<std::uint8_t>& bytes);

}  // namespace kw
