// The skin folder's file format in one place: the "Options.dat" INI text, its section and key
// names, and the forms an image value takes. Portable (no window code), so the parser is fuzzed
// natively; the loader turns a parsed value into a mask record.
//
// An image value, by its first character:
//   "!file!count!masktype!imgtype[!WL!WT!WR!WB]"  an own bitmap from a file (relative to the folder)
//   "@LLLL,TTTT,RRRR,BBBB,C,M"                   a glyph rectangle of the master bitmap
//   "^LLLL,TTTT,RRRR,BBBB,WLWL,WTWT,WRWR,WBWB,C,M,S,B"  a border rectangle of the master bitmap
//   "~LLLL,TTTT,RRRR,BBBB,SS[,M]"                a texture rectangle of the master bitmap
//   "...#(L,T,R,B) (C,M[,B[,S]])"                a rectangle given by words
//   "name.bmp"                                   an own bitmap: 3 states with a mask
// Fixed columns are counted from 1 (the form's character); the characters between them are
// not read. Numbers are decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Exceptions.h"
#include "skin/core/sSkinTables.h"

namespace kw {

class TMemIniFile;
class TStrings;

namespace skinfile {

inline constexpr char OptionsFileName[] = "Options.dat";

// Sections.
inline constexpr char GlobalInfo[] = "GLOBALINFO";
inline constexpr char Form[] = "FORM";
inline constexpr char FormTitle[] = "FORMTITLE";
inline constexpr char Dialog[] = "DIALOG";
inline constexpr char MenuLine[] = "MENULINE";
inline constexpr char MDIArea[] = "MDIAREA";
inline constexpr char MainMenu[] = "MAINMENU";
inline constexpr char MenuItem[] = "MENUITEM";
inline constexpr char ExtraLine[] = "EXTRALINE";
inline constexpr char DividerV[] = "DIVIDERV";
inline constexpr char TrackBar[] = "TRACKBAR";
// A list view's column headers (painted as BUTTON when the skin has no header section).
inline constexpr char ColHeader[] = "COLHEADER";
inline constexpr char ProgressH[] = "PROGRESSH";
inline constexpr char ProgressV[] = "PROGRESSV";
// A page control's body for tabs at another side than the top: its section's name with these.
inline constexpr char BottomSuffix[] = "BOTTOM";
inline constexpr char LeftSuffix[] = "LEFT";
inline constexpr char RightSuffix[] = "RIGHT";

// Keys of GLOBALINFO read as the skin's own data, never as images.
inline constexpr char Version[] = "VERSION";
inline constexpr char Author[] = "AUTHOR";
inline constexpr char Description[] = "DESCRIPTION";
inline constexpr char Shadow1Color[] = "SHADOW1COLOR";
inline constexpr char Shadow1Offset[] = "SHADOW1OFFSET";
inline constexpr char Shadow1Blur[] = "SHADOW1BLUR";
inline constexpr char Shadow1Transparency[] = "SHADOW1TRANSPARENCY";
inline constexpr char MasterBitmap[] = "MASTERBITMAP";

// Keys of every section.
inline constexpr char ParentClass[] = "PARENTCLASS";
inline constexpr char Color[] = "COLOR";
inline constexpr char Bevel[] = "BEVEL";
inline constexpr char FontColor[] = "FONTCOLOR";
inline constexpr char TCLeft[] = "TCLEFT";
inline constexpr char TCTop[] = "TCTOP";
inline constexpr char TCRight[] = "TCRIGHT";
inline constexpr char TCBottom[] = "TCBOTTOM";
inline constexpr char HotFontColor[] = "HOTFONTCOLOR";
inline constexpr char HotTCLeft[] = "HOTTCLEFT";
inline constexpr char HotTCTop[] = "HOTTCTOP";
inline constexpr char HotTCRight[] = "HOTTCRIGHT";
inline constexpr char HotTCBottom[] = "HOTTCBOTTOM";
inline constexpr char ReservedBoolean[] = "RESERVEDBOOLEAN";
inline constexpr char ShadowBlur[] = "SHADOWBLUR";
inline constexpr char ShadowColor[] = "SHADOWCOLOR";
inline constexpr char ShadowEnabled[] = "SHADOWENABLED";
inline constexpr char ShadowOffset[] = "SHADOWOFFSET";
inline constexpr char ShadowTransparency[] = "SHADOWTRANSPARENCY";
inline constexpr char Transparency[] = "TRANSPARENCY";
inline constexpr char GradientPercent[] = "GRADIENTPERCENT";
inline constexpr char GradientData[] = "GRADIENTDATA";
inline constexpr char ImagePercent[] = "IMAGEPERCENT";
inline constexpr char ShowFocus[] = "SHOWFOCUS";
inline constexpr char FadingEnabled[] = "FADINGENABLED";
inline constexpr char FadingIntervalIn[] = "FADINGINTERVALIN";
inline constexpr char FadingIntervalOut[] = "FADINGINTERVALOUT";
inline constexpr char FadingIterations[] = "FADINGITERATIONS";
inline constexpr char HotColor[] = "HOTCOLOR";
inline constexpr char HotTransparency[] = "HOTTRANSPARENCY";
inline constexpr char HotBevel[] = "HOTBEVEL";
inline constexpr char HotGradientPercent[] = "HOTGRADIENTPERCENT";
inline constexpr char HotGradientData[] = "HOTGRADIENTDATA";
inline constexpr char HotImagePercent[] = "HOTIMAGEPERCENT";
inline constexpr char BorderColor1[] = "BORDERCOLOR1";
inline constexpr char BorderColor2[] = "BORDERCOLOR2";

// Image keys the painters look up.
inline constexpr char BordersMask[] = "BORDERSMASK";
inline constexpr char Pattern[] = "PATTERN";
inline constexpr char HotPattern[] = "HOTPATTERN";
inline constexpr char GlyphMask[] = "GLYPHMASK";
inline constexpr char BIconClose[] = "BICONCLOSE";
inline constexpr char BIconMax[] = "BICONMAX";
inline constexpr char BIconMin[] = "BICONMIN";
inline constexpr char BIconHelp[] = "BICONHELP";
inline constexpr char BIconNorm[] = "BICONNORM";
inline constexpr char SIconClose[] = "SICONCLOSE";
inline constexpr char SIconMax[] = "SICONMAX";
inline constexpr char SIconMin[] = "SICONMIN";
inline constexpr char SIconNorm[] = "SICONNORM";
inline constexpr char TitleButton[] = "TITLEBUTTON";
inline constexpr char TitleBar[] = "TITLEBAR";
inline constexpr char GripImage[] = "GRIPIMAGE";
inline constexpr char RadioChecked[] = "RADIOCHECKED";
inline constexpr char Check[] = "CHECK";
inline constexpr char BoxChecked[] = "BOXCHECKED";
inline constexpr char SliderChannel[] = "SLIDERCHANNEL";

// Sections the cached indexes and the painters look up.
inline constexpr char TabTop[] = "TABTOP";
inline constexpr char TabBottom[] = "TABBOTTOM";
inline constexpr char TabLeft[] = "TABLEFT";
inline constexpr char TabRight[] = "TABRIGHT";
inline constexpr char ScrollBtnTop[] = "SCROLLBTNTOP";
inline constexpr char ScrollBtnBottom[] = "SCROLLBTNBOTTOM";
inline constexpr char ScrollBtnLeft[] = "SCROLLBTNLEFT";
inline constexpr char ScrollBtnRight[] = "SCROLLBTNRIGHT";
inline constexpr char ScrollSliderV[] = "SCROLLSLIDERV";
inline constexpr char ScrollSliderH[] = "SCROLLSLIDERH";
inline constexpr char ScrollBar1H[] = "SCROLLBAR1H";
inline constexpr char ScrollBar1V[] = "SCROLLBAR1V";
inline constexpr char ScrollBar2H[] = "SCROLLBAR2H";
inline constexpr char ScrollBar2V[] = "SCROLLBAR2V";
inline constexpr char ComboBtn[] = "COMBOBTN";
inline constexpr char ComboBox[] = "COMBOBOX";
inline constexpr char WebButton[] = "WEBBUTTON";
inline constexpr char IcoLine[] = "ICOLINE";

// Sections a control takes by its kind when it names none of its own.
inline constexpr char Edit[] = "EDIT";
inline constexpr char Bar[] = "BAR";
inline constexpr char BarTitle[] = "BARTITLE";
inline constexpr char CheckBox[] = "CHECKBOX";
inline constexpr char RadioButton[] = "RADIOBUTTON";
inline constexpr char Panel[] = "PANEL";
inline constexpr char PanelLow[] = "PANEL_LOW";
inline constexpr char ToolBar[] = "TOOLBAR";
inline constexpr char DragBar[] = "DRAGBAR";
inline constexpr char TabSheet[] = "TABSHEET";
inline constexpr char GroupBox[] = "GROUPBOX";
inline constexpr char Splitter[] = "SPLITTER";
inline constexpr char SpeedButton[] = "SPEEDBUTTON";
inline constexpr char Button[] = "BUTTON";
inline constexpr char ToolButton[] = "TOOLBUTTON";
inline constexpr char PageControl[] = "PAGECONTROL";
inline constexpr char TabControl[] = "TABCONTROL";
inline constexpr char StatusBar[] = "STATUSBAR";
inline constexpr char Gauge[] = "GAUGE";
// The section of a control of no known kind.
inline constexpr char Unknown[] = "UNKNOWN";

// Glyph keys of GLOBALINFO: check boxes, radio buttons and small boxes in each state (BOXCHECKED
// and RADIOCHECKED are named with the image keys above).
inline constexpr char BoxUnChecked[] = "BOXUNCHECKED";
inline constexpr char BoxGrayed[] = "BOXGRAYED";
inline constexpr char RadioUnChecked[] = "RADIOUNCHECKED";
inline constexpr char RadioGrayed[] = "RADIOGRAYED";
inline constexpr char SmallChecked[] = "SMALLCHECKED";
inline constexpr char SmallUnChecked[] = "SMALLUNCHECKED";
inline constexpr char SmallGrayed[] = "SMALLGRAYED";

// Corner image keys of a section, drawn over its corners.
inline constexpr char ImgTopLeft[] = "IMGTOPLEFT";
inline constexpr char ImgTopRight[] = "IMGTOPRIGHT";
inline constexpr char ImgBottomLeft[] = "IMGBTMLEFT";
inline constexpr char ImgBottomRight[] = "IMGBTMRIGHT";

// Boolean values: a key is true only when its value upper-cased is "TRUE".
inline constexpr char TrueValue[] = "TRUE";
inline constexpr char FalseValue[] = "FALSE";

// Absent markers of the inherited reads: a key written as -1 (or "?") counts as absent.
inline constexpr int AbsentInteger = -1;
inline constexpr char AbsentString[] = "?";
// A parent chain longer than this is a loop: the walk ends as if the key were absent.
inline constexpr int MaxParentDepth = 32;
// What a skin may cost. A skin folder is read at every start, so a damaged or hostile one must
// not take the program's memory or minutes of its start: an image past its own bound is skipped
// as damaged, a skin past a bound of the whole is a broken skin.
inline constexpr std::int64_t MaxOptionsBytes = 64ll << 20;     // the Options.dat file
inline constexpr std::int64_t MaxImageFileBytes = 32ll << 20;   // one image file
inline constexpr std::int64_t MaxSkinFileBytes = 256ll << 20;   // every file a load reads
inline constexpr std::int64_t MaxImagePixels = 4ll << 20;       // one decoded image (2048 x 2048)
inline constexpr std::int64_t MaxSkinPixels = 16ll << 20;       // all decoded images of a skin

// A skin past one of the bounds of the whole.
class ESkinTooLarge : public Exception {
 public:
  using Exception::Exception;
};
// A JPEG texture smaller than this many pixels becomes a bitmap texture.
inline constexpr int SmallTexturePixels = 90000;

// The kinds of skin image, as numbered in the "!" form and in stored skins.
inline constexpr int ImgBorder = 0, ImgTexture = 1, ImgGlyph = 2;

// An image's StretchMode, as numbered in the file: how it fills a rectangle. A nine-part image
// tiles its edges and centre with smTile and stretches them with any other mode; a texture
// fills by its mode, and paints nothing for a number not named here.
enum TsStretchMode : int {
  smTile = 0,               // cells tiled over the whole rectangle
  smStretch = 1,            // one cell stretched over the whole rectangle
  smTileTopRow = 2,         // cells tiled along the top, a cell high; the rest below is left
  smTileLeftColumn = 3,     // cells tiled down the left, a cell wide; the rest beside is left
  smStretchTopRow = 4,      // one cell stretched along the top, a cell high; the rest below is left
  smStretchLeftColumn = 5,  // one cell stretched down the left, a cell wide; the rest beside is left
  smTileBottomRow = 6,      // cells tiled along the bottom, a cell high; the rest above is left
  smTileRightColumn = 7,    // cells tiled down the right, a cell wide; the rest beside is left
  smTileWholeCells = 10,    // whole cells only: no cut row (with an alpha half, no cut column)
};

enum class TsImageForm { OwnFile, Glyph, Border, Texture, Words, PlainFile };

// One image value, parsed. For the file forms the rectangle is the whole bitmap, known only
// once it is loaded; the border widths are then completed by FitToBitmap.
struct TsImageValue {
  TsImageForm Form = TsImageForm::Words;
  std::string FileName;  // the file forms: the name as written (the plain form upper-cased)
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int ImageCount = 1;
  int MaskType = 0;
  int BorderWidth = 0;
  int StretchMode = 1;
  int ImgType = ImgBorder;
  int WL = 0, WT = 0, WR = 0, WB = 0;
};

// Parses the value of `key` (upper-case). nullopt when the value has no image form ("#" alone,
// empty, text without ".BMP"). A number that is not one raises EConvertError. Counts are made
// safe to divide by: ImageCount at least 1, MaskType and BorderWidth at least 0.
std::optional<TsImageValue> ParseImageValue(std::string_view key, std::string_view value);

// When the four border widths add up to 0: all BorderWidth when it is set, else a third of a
// cell's width and height.
void DefaultBorderWidths(TsImageValue& image);

// Clips the rectangle to a bitmap of the given size; false when nothing is left.
bool ClipToBitmap(TsImageValue& image, int width, int height);
// Makes an image's values fit the bitmap it is read from, so damaged values never reach into
// other pictures: the rectangle clipped to the bitmap, no more states than columns nor mask
// parts than rows, the default border widths (not for the "@", "^" and "~" forms, whose widths
// are as written), and every border width inside one cell (the two
// of a side shrink evenly to fit it). False when nothing of the rectangle is left.
bool FitToBitmap(TsImageValue& image, int width, int height);

// GLOBALINFO's own keys (VERSION, AUTHOR, DESCRIPTION, SHADOW1*, MASTERBITMAP) hold text, not images.
bool IsSkinInfoKey(std::string_view section, std::string_view key);
// Whether a value names a JPEG file (".JPG" or ".JPEG", any case).
bool NamesJpeg(std::string_view value);
// Whether a value names a BMP file (".BMP", any case).
bool NamesBitmap(std::string_view value);

// Reads a key with parent fallback through PARENTCLASS: -1 (integers) or "?" (strings) count as
// absent; a chain that loops ends as if the key were absent.
int ReadInheritedInteger(const TMemIniFile& ini, const std::string& section, const std::string& key, int fallback);
std::string ReadInheritedString(const TMemIniFile& ini, const std::string& section, const std::string& key,
                                const std::string& fallback);

// One section of a skin folder: every key read with parent fallback and the defaults of an absent
// key (SHADOWCOLOR and PARENTCLASS plainly), COLOR resolved to RGB, the gradients parsed.
// Raises EConvertError on a malformed gradient.
TsGeneralData ReadSection(const TMemIniFile& ini, const std::string& section);
// Appends the sections of the common lines merged into every skin: a key they leave out takes
// the value of their parent among the sections loaded so far (found by upper-cased name), else
// the default.
void AppendCommonSections(const TStrings& lines, TsGeneralDataArray& sections);

}  // namespace skinfile
}  // namespace kw
