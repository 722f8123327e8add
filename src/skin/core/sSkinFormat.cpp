/*
 * Reads skin description files. ParseImageValue picks one of several image value forms by the
 * value's first character, reads fixed columns or delimited words into a TsImageValue, and lifts
 * its counts to their minimums. FitToBitmap then clips the image to its bitmap and fits the border
 * widths into one cell. ReadSection fills a TsGeneralData from a section and its chain of
 * ParentClass sections, the nearest value winning. AppendCommonSections reads extra sections that
 * inherit from sections already in the array. Both readers fill fields through the same key
 * tables.
 */
#include "skin/core/sSkinFormat.h"

#include <algorithm>
#include <vector>

#include "base/IniFile.h"
#include "base/TextUtils.h"
#include "skin/core/sGradient.h"
#include "skin/core/sVclUtils.h"

namespace kw::skinfile {
namespace {

std::vector<std::string> Words(std::string_view text, std::string_view delimiters) {
  std::vector<std::string> words;
  // Words are counted and fetched from 1, so the vector holds them in text order from index 0.
  for (int n = 1, count = CountWords(text, delimiters); n <= count; ++n) words.push_back(NthWord(n, text, delimiters));
  return words;
}

// Characters first..last of the value, counted from 1; a value too short reads as no number.
int Column(std::string_view value, size_t first, size_t last) {
  // A value that ends before `first` gives whatever StrToInt gives for empty text. One that ends
  // inside the range reads only the characters that are there, because substr shortens the count.
  if (value.size() < first) return StrToInt("");
  return StrToInt(value.substr(first - 1, last - first + 1));
}

int Word(const std::vector<std::string>& words, size_t index, int fallback) {
  return index < words.size() ? StrToInt(words[index]) : fallback;
}

// A word that must be there: a missing one reads as no number.
int Word(const std::vector<std::string>& words, size_t index) {
  return StrToInt(index < words.size() ? words[index] : std::string_view());
}

void ReadRect(TsImageValue& image, std::string_view value) {
  // Four fields of 4 characters, each after one separator character: characters 2–5, 7–10, 12–15
  // and 17–20.
  image.Left = Column(value, 2, 5);
  image.Top = Column(value, 7, 10);
  image.Right = Column(value, 12, 15);
  image.Bottom = Column(value, 17, 20);
}

bool IsPatternKey(std::string_view key) { return key == Pattern || key == HotPattern; }

bool Contains(std::string_view text, std::string_view part) {
  return UpperCase(text).find(part) != std::string::npos;
}

// "!file!count!masktype!imgtype[!WL!WT!WR!WB]"; false without a ".BMP" file name.
bool ReadOwnFile(TsImageValue& image, std::string_view value) {
  const auto words = Words(value, "!");
  if (words.empty() || !Contains(words[0], ".BMP")) return false;
  image.Form = TsImageForm::OwnFile;
  image.FileName = words[0];
  image.ImageCount = Word(words, 1, 1);
  image.MaskType = Word(words, 2, 0);
  // The image type is kept inside ImgBorder..ImgGlyph. Textures tile and every other type
  // stretches.
  image.ImgType = std::clamp(Word(words, 3, ImgBorder), ImgBorder, ImgGlyph);
  image.StretchMode = image.ImgType == ImgTexture ? smTile : smStretch;
  // Border widths are read only when a fifth word is present. Missing later ones stay 0.
  if (words.size() >= 5) {
    image.WL = Word(words, 4, 0);
    image.WT = Word(words, 5, 0);
    image.WR = Word(words, 6, 0);
    image.WB = Word(words, 7, 0);
  }
  return true;
}

void ReadGlyph(TsImageValue& image, std::string_view value) {
  image.Form = TsImageForm::Glyph;
  ReadRect(image, value);
  // Single-digit counts at characters 22 and 24, after the rectangle.
  image.ImageCount = Column(value, 22, 22);
  image.MaskType = Column(value, 24, 24);
  image.ImgType = ImgGlyph;
}

void ReadBorder(TsImageValue& image, std::string_view value) {
  image.Form = TsImageForm::Border;
  ReadRect(image, value);
  image.WL = Column(value, 22, 25);
  image.WT = Column(value, 27, 30);
  image.WR = Column(value, 32, 35);
  image.WB = Column(value, 37, 40);
  image.ImageCount = Column(value, 42, 42);
  image.MaskType = Column(value, 44, 44);
  image.StretchMode = Column(value, 46, 46);
  image.BorderWidth = Column(value, 48, 48);
}

void ReadTexture(TsImageValue& image, std::string_view value) {
  image.Form = TsImageForm::Texture;
  ReadRect(image, value);
  image.StretchMode = Column(value, 22, 23);
  // A value of 24 characters or fewer has mask type 0, not StrToInt of empty text.
  image.MaskType = value.size() > 24 ? Column(value, 25, 25) : 0;
  image.ImgType = ImgTexture;
}

// "...#(L,T,R,B) (C,M[,B[,S]])"; under a pattern key the image is a texture.
void ReadWords(TsImageValue& image, std::string_view key, std::string_view value) {
  const auto words = Words(value, " ()");
  // words[1] is the rectangle group and words[2] the count group. Each is split again on commas
  // and spaces, and a missing group gives no words.
  const auto rect = Words(words.size() > 1 ? std::string_view(words[1]) : std::string_view(), ", ");
  const auto counts = Words(words.size() > 2 ? std::string_view(words[2]) : std::string_view(), ", ");
  image.Form = TsImageForm::Words;
  image.Left = Word(rect, 0);
  image.Top = Word(rect, 1);
  image.Right = Word(rect, 2);
  image.Bottom = Word(rect, 3);
  image.ImageCount = Word(counts, 0);
  image.MaskType = Word(counts, 1);
  image.BorderWidth = Word(counts, 2, 0);
  // Under a pattern key the stretch mode is always tiling, whatever the fourth count says.
  if (IsPatternKey(key)) {
    image.ImgType = ImgTexture;
    image.StretchMode = smTile;
  } else {
    image.StretchMode = Word(counts, 3, smStretch);
  }
}

// A plain file name: 3 states with a mask; false without ".BMP".
bool ReadPlainFile(TsImageValue& image, std::string_view value) {
  const std::string name = UpperCase(value);
  if (name.find(".BMP") == std::string::npos) return false;
  image.Form = TsImageForm::PlainFile;
  // The name is kept upper-cased.
  image.FileName = name;
  image.ImageCount = 3;
  image.MaskType = 1;
  return true;
}

// Reads the form the first character (or a "#" anywhere) names; false when it is none.
bool ReadForm(TsImageValue& image, std::string_view key, std::string_view value) {
  // value is never empty here: ParseImageValue returns before calling with an empty value.
  switch (value.front()) {
    case '!':
      return ReadOwnFile(image, value);
    case '@':
      ReadGlyph(image, value);
      return true;
    case '^':
      ReadBorder(image, value);
      return true;
    case '~':
      ReadTexture(image, value);
      return true;
    default:
      // Any other first character is the word form when a "#" appears; otherwise it must name a
      // bitmap file.
      if (value.find('#') == std::string_view::npos) return ReadPlainFile(image, value);
      ReadWords(image, key, value);
      return true;
  }
}

}  // namespace

std::optional<TsImageValue> ParseImageValue(std::string_view key, std::string_view value) {
  // An empty value or a lone "#" names no image.
  if (value.empty() || value == "#") return std::nullopt;
  TsImageValue image;
  if (!ReadForm(image, key, value)) return std::nullopt;
  // Counts are lifted to their minimums for every form. Only the word form gets default border
  // widths here; other forms get them in FitToBitmap, where the bitmap size is known.
  image.ImageCount = std::max(image.ImageCount, 1);
  image.MaskType = std::max(image.MaskType, 0);
  image.BorderWidth = std::max(image.BorderWidth, 0);
  if (image.Form == TsImageForm::Words) DefaultBorderWidths(image);
  return image;
}

namespace {

// A third of `length` shared by `parts` cells, in 64 bits: damaged values may be anything.
int ThirdOfCell(std::int64_t length, std::int64_t parts) {
  // For example, length 90 shared by 3 cells gives 90/9 = 10. A count below 1 divides as 1, and 64
  // bits keep the product from overflowing.
  return static_cast<int>(length / (std::max<std::int64_t>(parts, 1) * 3));
}

// The two border widths of one side inside `extent`: each at least 0; when together they are
// wider, both shrink evenly, the odd pixel off the second.
void FitPair(int& first, int& second, int extent) {
  std::int64_t a = std::max(first, 0), b = std::max(second, 0);
  const std::int64_t excess = a + b - extent;
  if (excess > 0) {
    // For example, widths 10 and 7 in extent 12: excess 5, the first loses 2 (to 8), and the
    // second gets 12 − 8 = 4, losing 3. The clamp keeps the second from going below 0.
    a = std::clamp<std::int64_t>(a - excess / 2, 0, extent);
    b = extent - a;
  }
  first = static_cast<int>(a);
  second = static_cast<int>(b);
}

}  // namespace

void DefaultBorderWidths(TsImageValue& image) {
  const std::int64_t width = std::int64_t{image.Right} - image.Left, height = std::int64_t{image.Bottom} - image.Top;
  // Widths are filled in only when the four add up to 0.
  if (std::int64_t{image.WL} + image.WT + image.WR + image.WB != 0) return;
  if (image.BorderWidth != 0) {
    image.WL = image.WT = image.WR = image.WB = image.BorderWidth;
    return;
  }
  image.WL = image.WR = ThirdOfCell(width, image.ImageCount);
  // Heights are shared by MaskType + 1 rows of parts, because each mask part lies below the colour
  // part.
  image.WT = image.WB = ThirdOfCell(height, std::int64_t{image.MaskType} + 1);
}

bool ClipToBitmap(TsImageValue& image, int width, int height) {
  image.Left = std::max(image.Left, 0);
  image.Top = std::max(image.Top, 0);
  image.Right = std::min(image.Right, width);
  image.Bottom = std::min(image.Bottom, height);
  return image.Right > image.Left && image.Bottom > image.Top;
}

bool FitToBitmap(TsImageValue& image, int width, int height) {
  if (!ClipToBitmap(image, width, height)) return false;
  const int w = image.Right - image.Left, h = image.Bottom - image.Top;
  // At most one cell per pixel column and one part per pixel row, so the divisions below give at
  // least 1.
  image.ImageCount = std::clamp(image.ImageCount, 1, w);
  image.MaskType = std::clamp(image.MaskType, 0, h - 1);
  // The column forms give their widths as they are: zero widths there mean no borders.
  const bool columns = image.Form == TsImageForm::Glyph || image.Form == TsImageForm::Border ||
                       image.Form == TsImageForm::Texture;
  if (!columns) DefaultBorderWidths(image);
  const int cellW = w / image.ImageCount, cellH = h / (image.MaskType + 1);
  FitPair(image.WL, image.WR, cellW);
  FitPair(image.WT, image.WB, cellH);
  // A border width is at most half of the cell's shorter side.
  image.BorderWidth = std::clamp(image.BorderWidth, 0, std::min(cellW, cellH) / 2);
  return true;
}

bool IsSkinInfoKey(std::string_view section, std::string_view key) {
  // Case-insensitive, and only in the GlobalInfo section.
  if (!SameText(section, GlobalInfo)) return false;
  for (std::string_view own : {Version, Author, Description, Shadow1Color, Shadow1Offset, Shadow1Blur,
                               Shadow1Transparency, MasterBitmap})
    if (SameText(key, own)) return true;
  return false;
}

bool NamesJpeg(std::string_view value) { return Contains(value, ".JPG") || Contains(value, ".JPEG"); }

bool NamesBitmap(std::string_view value) { return Contains(value, ".BMP"); }

namespace {

// The parent named by a section, or "" when it names none or itself.
std::string ParentOf(const TMemIniFile& ini, const std::string& section) {
  std::string parent = ini.ReadString(section, ParentClass, "");
  if (parent == AbsentString || SameText(parent, section)) return "";
  return parent;
}

// The section and its parents, nearest first: as many as the depth bound allows, so a chain
// that loops ends.
std::vector<std::string> ParentChain(const TMemIniFile& ini, const std::string& section) {
  std::vector<std::string> chain;
  // The loop ends at an empty parent or after MaxParentDepth + 1 sections, so a parent loop such
  // as A→B→A repeats until the bound instead of running forever.
  for (std::string s = section; !s.empty() && chain.size() <= static_cast<size_t>(MaxParentDepth); s = ParentOf(ini, s))
    chain.push_back(s);
  return chain;
}

int ReadInheritedInteger(const TMemIniFile& ini, const std::vector<std::string>& chain, const char* key,
                         int fallback) {
  // The first section in the chain that has the key wins. A stored value equal to AbsentInteger
  // reads as absent and falls through to the parents.
  for (const std::string& s : chain)
    if (const int value = ini.ReadInteger(s, key, AbsentInteger); value != AbsentInteger) return value;
  return fallback;
}

std::string ReadInheritedString(const TMemIniFile& ini, const std::vector<std::string>& chain, const char* key,
                                const std::string& fallback) {
  for (const std::string& s : chain)
    if (std::string value = ini.ReadString(s, key, AbsentString); value != AbsentString) return value;
  return fallback;
}

}  // namespace

// These overloads build the chain on every call. ReadSection builds it once and uses the private
// overloads.
int ReadInheritedInteger(const TMemIniFile& ini, const std::string& section, const std::string& key, int fallback) {
  return ReadInheritedInteger(ini, ParentChain(ini, section), key.c_str(), fallback);
}

std::string ReadInheritedString(const TMemIniFile& ini, const std::string& section, const std::string& key,
                                const std::string& fallback) {
  return ReadInheritedString(ini, ParentChain(ini, section), key.c_str(), fallback);
}

namespace {

// The integer and text fields of a section with their keys and the defaults of an absent key,
// so the folder reader and the common sections' reader fill the same fields.
struct IntField {
  const char* key;
  // Member pointers let ReadSection and AppendCommonSections loop over one table and write each
  // field in place.
  std::int32_t TsGeneralData::*field;
  std::int32_t fallback;
};
struct ColorField {
  const char* key;
  TColor TsGeneralData::*field;
  TColor fallback;
};
struct BoolField {
  const char* key;
  bool TsGeneralData::*field;
};

constexpr IntField kIntFields[] = {
    {TCLeft, &TsGeneralData::TCLeft, -1},           {TCTop, &TsGeneralData::TCTop, -1},
    {TCRight, &TsGeneralData::TCRight, -1},         {TCBottom, &TsGeneralData::TCBottom, -1},
    {HotTCLeft, &TsGeneralData::HotTCLeft, -1},     {HotTCTop, &TsGeneralData::HotTCTop, -1},
    {HotTCRight, &TsGeneralData::HotTCRight, -1},   {HotTCBottom, &TsGeneralData::HotTCBottom, -1},
    {ShadowBlur, &TsGeneralData::ShadowBlur, 6},    {ShadowOffset, &TsGeneralData::ShadowOffset, 3},
    {ShadowTransparency, &TsGeneralData::ShadowTransparency, 50},
    {Transparency, &TsGeneralData::Transparency, 0}, {GradientPercent, &TsGeneralData::GradientPercent, 0},
    {ImagePercent, &TsGeneralData::ImagePercent, 0}, {FadingIntervalIn, &TsGeneralData::FadingIntervalIn, 5},
    {FadingIntervalOut, &TsGeneralData::FadingIntervalOut, 5},
    {FadingIterations, &TsGeneralData::FadingIterations, 5},
    {HotTransparency, &TsGeneralData::HotTransparency, 0},
    {HotGradientPercent, &TsGeneralData::HotGradientPercent, 0},
    {HotImagePercent, &TsGeneralData::HotImagePercent, 0},
};
constexpr ColorField kColorFields[] = {
    {Color, &TsGeneralData::Color, 0xFFFFFF},        {FontColor, &TsGeneralData::FontColor, 0},
    {HotFontColor, &TsGeneralData::HotFontColor, 0}, {HotColor, &TsGeneralData::HotColor, 0xFFFFFF},
    {BorderColor1, &TsGeneralData::BorderColor1, 0}, {BorderColor2, &TsGeneralData::BorderColor2, 0},
};
constexpr BoolField kBoolFields[] = {
    {ReservedBoolean, &TsGeneralData::ReservedBoolean}, {ShadowEnabled, &TsGeneralData::ShadowEnabled},
    {ShowFocus, &TsGeneralData::ShowFocus},             {FadingEnabled, &TsGeneralData::FadingEnabled},
};

TsControlBevel BevelOf(std::int32_t value) {
  // Values outside 0..4 read as cbNone.
  return value >= 0 && value <= 4 ? static_cast<TsControlBevel>(value) : cbNone;
}

void ParseGradients(TsGeneralData& data) {
  // A single space means no gradient. Any other text, including an empty one, is handed to
  // ParseGradient.
  if (data.GradientData != " ") ParseGradient(data.GradientData, data.GradientArray);
  if (data.HotGradientData != " ") ParseGradient(data.HotGradientData, data.HotGradientArray);
}

}  // namespace

TsGeneralData ReadSection(const TMemIniFile& ini, const std::string& section) {
  TsGeneralData data;
  data.Name = section;
  // ParentClass is the section's own value, not inherited.
  data.ParentClass = ini.ReadString(section, ParentClass, "");
  // The parents are found once for all the keys.
  const std::vector<std::string> chain = ParentChain(ini, section);
  auto integer = [&](const char* key, std::int32_t fallback) { return ReadInheritedInteger(ini, chain, key, fallback); };
  auto text = [&](const char* key, const std::string& fallback) { return ReadInheritedString(ini, chain, key, fallback); };
  for (const IntField& f : kIntFields) data.*f.field = integer(f.key, f.fallback);
  for (const ColorField& f : kColorFields) data.*f.field = integer(f.key, f.fallback);
  // A flag is true only when its text, upper-cased, equals TrueValue. An absent key reads as
  // FalseValue.
  for (const BoolField& f : kBoolFields) data.*f.field = UpperCase(text(f.key, FalseValue)) == TrueValue;
  // The colour is converted only after inheritance, so the value from a parent is converted the
  // same way.
  data.Color = static_cast<TColor>(ColorToRGB(data.Color));
  data.Bevel = BevelOf(integer(Bevel, 0));
  data.HotBevel = BevelOf(integer(HotBevel, 0));
  // The shadow colour comes from the section alone, with no parent lookup.
  data.ShadowColor = ini.ReadInteger(section, ShadowColor, 0);
  data.GradientData = text(GradientData, " ");
  data.HotGradientData = text(HotGradientData, "");
  ParseGradients(data);
  return data;
}

void AppendCommonSections(const TStrings& lines, TsGeneralDataArray& sections) {
  TsIniSections common;
  ParseIniSections(lines, common);
  for (int i = 0; i < common.Count(); ++i) {
    const std::string name = common.Name(i);
    const std::string parentName = UpperCase(ReadIniString(common, name, ParentClass, "-1"));
    // The parent is searched only among sections already in the array, including common sections
    // appended earlier in this loop. A parent listed later is not found, and the section starts
    // from defaults.
    const TsGeneralData* parent = nullptr;
    for (const TsGeneralData& loaded : sections)
      if (UpperCase(loaded.Name) == parentName) {
        parent = &loaded;
        break;
      }
    // Starting from a copy of the parent lets each absent key keep the parent's value.
    TsGeneralData data = parent ? *parent : TsGeneralData{};
    data.Name = name;
    data.ParentClass = parentName;
    auto integer = [&](const char* key, std::int32_t inherited) {
      // −1 stands for an absent key, so a stored −1 also keeps the inherited value.
      const std::int32_t v = ReadIniInteger(common, name, key, -1);
      return v == -1 ? inherited : v;
    };
    auto text = [&](const char* key, const std::string& inherited) {
      const std::string v = ReadIniString(common, name, key, AbsentString);
      return v == AbsentString ? inherited : v;
    };
    for (const IntField& f : kIntFields) data.*f.field = integer(f.key, data.*f.field);
    for (const ColorField& f : kColorFields) data.*f.field = integer(f.key, data.*f.field);
    for (const BoolField& f : kBoolFields)
      data.*f.field = UpperCase(text(f.key, data.*f.field ? TrueValue : FalseValue)) == TrueValue;
    data.Color = static_cast<TColor>(ColorToRGB(data.Color));
    data.Bevel = BevelOf(integer(Bevel, static_cast<std::int32_t>(data.Bevel)));
    data.HotBevel = BevelOf(integer(HotBevel, static_cast<std::int32_t>(data.HotBevel)));
    data.ShadowColor = integer(ShadowColor, parent ? parent->ShadowColor : 0);
    data.GradientData = text(GradientData, data.GradientData);
    data.HotGradientData = text(HotGradientData, data.HotGradientData);
    // The arrays copied from the parent are cleared and rebuilt from the (possibly inherited)
    // gradient text.
    data.GradientArray.clear();
    data.HotGradientArray.clear();
    ParseGradients(data);
    // Appending here makes the section available as a parent to the common sections that follow.
    sections.push_back(std::move(data));
  }
}

}  // namespace kw::skinfile
