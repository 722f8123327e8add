// Loading skins: a generated skin folder with every image form, the program's own skin as a
// folder and as a stored skin, stored-skin rules, damaged and malformed skins (the manager falls
// back and stays usable), skin names and folders, hue.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "base/StringList.h"
#include "gui/Bitmap.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/sStoredSkins.h"
#include "support/StringLines.h"
#include "support/TempDir.h"
#include "SkinTablesCompare.h"

namespace {

using kw::TsSkinManager;

// A path of the source tree as the program under Wine opens it.
std::string SourcePath(const std::string& relative) {
  // Wine's Z: drive maps the host's root, so the Unix source directory placed behind Z:, with
  // every slash turned into a backslash, is a Windows path the program can open.
  std::string path = "Z:" + std::string(KW_SOURCE_DIR) + "/" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, not an
  // error.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before any later line reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A 24-bit BMP of one colour (a colour value: red in the low byte).
void WriteBitmap(const std::string& path, int width, int height, kw::TColor colour) {
  kw::TBitmap bitmap(width, height, kw::pf24bit);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* p = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x, p += 3) {
      // A 24-bit scan line holds blue, green, red for each pixel, so 0x336699 is written as the
      // bytes 0x33, 0x66, 0x99: the colour's high byte first.
      p[0] = colour >> 16 & 0xFF;
      p[1] = colour >> 8 & 0xFF;
      p[2] = colour & 0xFF;
    }
  }
  kw::TFileStream file(path, kw::fmCreate);
  bitmap.SaveToStream(file);
}

// A run-length BMP of the given size whose data ends at once: a few bytes that declare any
// number of pixels.
std::vector<std::uint8_t> RunLengthBitmap(std::int32_t width, std::int32_t height) {
  // 14 bytes of file header, 40 of info header, one 4-byte palette entry and two bytes of
  // run-length data, all zeroed first.
  std::vector<std::uint8_t> bmp(14 + 40 + 4 + 2, 0);
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  // Standard BMP fields, little-endian: the file size at 2, the pixel data offset at 10, the info
  // header size at 14, the width at 18 and the height at 22.
  put32(2, static_cast<std::uint32_t>(bmp.size()));
  put32(10, 14 + 40 + 4);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  bmp[26] = 1;             // planes
  bmp[28] = 8;             // bits per pixel
  put32(30, BI_RLE8);
  put32(46, 1);            // one colour
  // So a file of 60 bytes declares width times height pixels, 8192 x 8192 = 67,108,864 in the
  // per-image test, with no pixel data behind them.
  bmp[bmp.size() - 1] = 1;  // 0, 1: end of the bitmap
  return bmp;
}

// A JPEG whose frame header claims another size; its data then runs out early.
std::vector<std::uint8_t> JpegClaiming(std::vector<std::uint8_t> jpeg, int width, int height) {
  // Looks for a baseline (0xC0) or progressive (0xC2) start-of-frame marker. Its height sits
  // big-endian at i + 5 and its width at i + 7, and the bound i + 8 < size keeps all four writes
  // inside the data.
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  // With no frame marker the test fails, but it goes on with the bytes unchanged.
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// A good bitmap file padded with zeros to `size` bytes (sparse: nothing is written).
void WritePaddedBitmap(const std::string& path, std::uintmax_t size) {
  // The 1 x 1 header still describes a valid picture, so only the file's byte count, 40 MB or 30
  // MB below, counts against the limits.
  WriteBitmap(path, 1, 1, 0x808080);
  std::filesystem::resize_file(path, size);
}

kw::TsSkinFileReader FolderReader(const std::string& folder) {
  // The lambda keeps its own copy of the folder; a missing file gives nullopt rather than an empty
  // vector.
  return [folder](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    const std::string path = folder + "\\" + name;
    if (!std::filesystem::exists(path)) return std::nullopt;
    return ReadBytes(path);
  };
}

class SkinLoading : public ::testing::Test {
 protected:
  // A manager looking for skin folders in the test's own folder.
  kw::TOwned<TsSkinManager> Manager() {
    // The temporary folder is the skin directory, so SetSkinName with a folder's name loads the
    // folder made by SkinFolder.
    auto manager = kw::CreateOwned<TsSkinManager>(nullptr);
    manager->SetSkinDirectory(dir.Path());
    return manager;
  }
  std::string SkinFolder(const std::string& name) {
    std::filesystem::create_directories(dir.Path(name));
    return dir.Path(name);
  }
  // A small good skin, stored in the manager under `name`.
  void AddStoredSkin(TsSkinManager& manager, const std::string& name) {
    // Every call rewrites the same sources\stored folder, and the listing test expects no
    // "sources" entry among the skin names. The skin holds two sections, GLOBALINFO and BUTTON,
    // which is the count the fallback tests check.
    const std::string folder = SkinFolder("sources\\stored");
    WriteBitmap(folder + "\\m.bmp", 40, 40, 0x00FF00);
    WriteText(folder + "\\Options.dat",
              "[GLOBALINFO]\r\nVERSION=4.8\r\nMASTERBITMAP=m.bmp\r\nCOLOR=255\r\n"
              "[BUTTON]\r\nBORDERSMASK=#(0,0,30,20) (3,1)\r\n");
    kw::TsStoredSkin* skin = manager.InternalSkins()->Add();
    kw::LoadStoredSkinFromFolder(*skin, ReadText(folder + "\\Options.dat"), FolderReader(folder));
    // The name is set after loading, and SetSkinName must match it exactly.
    skin->Name = name;
  }
  static std::string ReadText(const std::string& path) {
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }
  kw::test::TempDir dir;
};

TEST_F(SkinLoading, EveryImageFormOfAFolderWithItsDefaults) {
  const std::string folder = SkinFolder("Forms");
  WriteBitmap(folder + "\\master.bmp", 100, 60, 0x336699);
  WriteBitmap(folder + "\\frame.bmp", 60, 40, 0x112233);
  WriteBitmap(folder + "\\PLAIN.BMP", 90, 30, 0x445566);
  WriteBytes(folder + "\\small.jpg", ReadBytes(SourcePath("tests/skin/fixtures/texture-200.jpg")));
  WriteBytes(folder + "\\large.jpg", ReadBytes(SourcePath("tests/skin/fixtures/texture-300.jpg")));
  // AUTHOR holds '#' and DESCRIPTION starts with '@', the markers of two image forms, yet under
  // GLOBALINFO they stay text. The other values cover every form: word, glyph, texture and border
  // columns in BUTTON; plain files and JPEGs in PANEL; own files in EDIT; and clipping in CLIPPED.
  WriteText(folder + "\\Options.dat",
            "[GLOBALINFO]\r\nVERSION=4.8\r\nAUTHOR=Skin #2\r\nDESCRIPTION=@nick\r\nMASTERBITMAP=master.bmp\r\n"
            "SHADOW1COLOR=16777215\r\nSHADOW1OFFSET=1\r\nSHADOW1BLUR=3\r\nSHADOW1TRANSPARENCY=50\r\n"
            "[BUTTON]\r\nBORDERSMASK=#(0,0,60,20) (3,1)\r\nPATTERN=#(0,0,32,32) (1,0)\r\n"
            "GLYPHMASK=@0000,0020,0030,0030,3,0\r\n"
            "HOTPATTERN=~0000,0000,0032,0032,01\r\n"
            "FRAMELESS=^0000,0000,0030,0020,0000,0000,0000,0000,3,1,1,0\r\n"
            "[PANEL]\r\nFADINGITERATIONS=8\r\nbordersmask=plain.bmp\r\nPATTERN=small.jpg\r\nHOTPATTERN=large.jpg\r\n"
            "[EDIT]\r\nPARENTCLASS=PANEL\r\nBORDERSMASK=!frame.bmp!2!1!0\r\nGLYPHMASK=!frame.bmp!1!0!2!1!2!3!4\r\n"
            "[CLIPPED]\r\nBORDERSMASK=#(50,50,300,300) (1,0)\r\nOUTSIDE=#(400,400,500,500) (1,0)\r\n"
            "NOTHING=#\r\nTEXT=hello\r\n");
  auto manager = Manager();
  manager->SetSkinName("Forms");
  ASSERT_TRUE(manager->SkinData()->Active) << manager->LastLoadError();
  EXPECT_EQ(manager->SkinInfo(), "4.8");
  EXPECT_EQ(manager->SkinData()->Author, "Skin #2") << "free text is the skin's data, not an image";
  EXPECT_EQ(manager->SkinData()->Shadow1Blur, 3);
  EXPECT_EQ(manager->FindMaskIndex("GLOBALINFO", "AUTHOR"), -1);
  EXPECT_EQ(manager->SkinData()->SkinPath, folder + "\\");

  // Returns a static empty entry for a missing key, so the field reads that follow stay in range;
  // the EXPECT inside still records the miss.
  auto mask = [&](const char* section, const char* key) -> const kw::TsMaskData& {
    const int index = manager->FindMaskIndex(section, key);
    EXPECT_GE(index, 0) << section << "." << key;
    static const kw::TsMaskData none;
    return index >= 0 ? manager->Masks[index] : none;
  };
  // 60 x 20 with three states and a mask makes cells of 20 x 10, so the default widths of a third
  // are 6 and 3, and BORDERSMASK stretches by default.
  const kw::TsMaskData& border = mask("BUTTON", "BORDERSMASK");
  EXPECT_EQ((std::array{border.ImageCount, border.MaskType, border.StretchMode, border.WL, border.WT}),
            (std::array<std::int16_t, 5>{3, 1, 1, 6, 3}));
  EXPECT_EQ(border.ImgType, kw::itisaBorder);
  EXPECT_FALSE(border.Bmp) << "a rectangle of the master bitmap";
  const kw::TsMaskData& pattern = mask("BUTTON", "PATTERN");
  EXPECT_EQ(pattern.ImgType, kw::itisaTexture);
  EXPECT_EQ(pattern.StretchMode, 0);
  EXPECT_EQ(mask("BUTTON", "GLYPHMASK").ImgType, kw::itisaGlyph);
  EXPECT_EQ(mask("BUTTON", "HOTPATTERN").StretchMode, 1);
  // The column forms keep the widths they give: none of them makes up borders.
  for (const char* key : {"FRAMELESS", "GLYPHMASK", "HOTPATTERN"}) {
    const kw::TsMaskData& m = mask("BUTTON", key);
    EXPECT_EQ((std::array{m.WL, m.WT, m.WR, m.WB}), (std::array<std::int16_t, 4>{0, 0, 0, 0})) << key;
  }

  // The key and the file name are written in lower case while the file on disk is PLAIN.BMP. A 90
  // x 30 picture with three states and a mask has 30 x 15 cells, so the widths are 10 and 5.
  const kw::TsMaskData& plain = mask("PANEL", "BORDERSMASK");
  ASSERT_TRUE(plain.Bmp);
  EXPECT_EQ((std::array{plain.R.right, plain.R.bottom}), (std::array<LONG, 2>{90, 30}));
  EXPECT_EQ((std::array{plain.ImageCount, plain.MaskType, plain.WL, plain.WT}),
            (std::array<std::int16_t, 4>{3, 1, 10, 5}));
  // The own-file form with four widths after its three counts keeps 1, 2, 3 and 4, and the
  // GLYPHMASK key makes it a glyph.
  const kw::TsMaskData& own = mask("EDIT", "GLYPHMASK");
  EXPECT_EQ((std::array{own.WL, own.WT, own.WR, own.WB}), (std::array<std::int16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(own.ImgType, kw::itisaGlyph);

  // JPEG textures: below 90000 pixels a bitmap texture among the images, else a JPEG pattern.
  const kw::TsMaskData& small = mask("PANEL", "PATTERN");
  ASSERT_TRUE(small.Bmp);
  EXPECT_EQ(small.Bmp->Width(), 200);
  EXPECT_EQ(small.ImgType, kw::itisaTexture);
  EXPECT_EQ((std::array{small.R.left, small.R.top, small.R.right, small.R.bottom}), (std::array<LONG, 4>{0, 0, 0, 0}))
      << "a whole own bitmap, tiled as it is";
  // texture-300.jpg, not below the limit, becomes the one pattern and gives no mask.
  ASSERT_EQ(manager->Patterns.size(), 1u);
  EXPECT_EQ(manager->Patterns[0].PropertyName, "HOTPATTERN");
  EXPECT_EQ(manager->Patterns[0].Img->Width(), 300);

  // The master bitmap is 100 x 60, so (50,50,300,300) is cut to (50,50,100,60).
  const kw::TsMaskData& clipped = mask("CLIPPED", "BORDERSMASK");
  EXPECT_EQ((std::array{clipped.R.left, clipped.R.top, clipped.R.right, clipped.R.bottom}),
            (std::array<LONG, 4>{50, 50, 100, 60}));
  EXPECT_EQ(manager->FindMaskIndex("CLIPPED", "OUTSIDE"), -1) << "nothing left of it";
  // A lone '#' and free text under an image section give no entry and no load error.
  EXPECT_EQ(manager->FindMaskIndex("CLIPPED", "NOTHING"), -1);
  EXPECT_EQ(manager->FindMaskIndex("CLIPPED", "TEXT"), -1);

  // Sections with parent fallback.
  const int edit = manager->GetSkinIndex("EDIT");
  ASSERT_GE(edit, 0);
  EXPECT_EQ(manager->Sections[edit].FadingIterations, 8);
  EXPECT_EQ(manager->Sections[manager->GetSkinIndex("BUTTON")].FadingIterations, 5);
  EXPECT_EQ(manager->GetTextureIndex(edit, "EDIT", "PATTERN"), manager->FindMaskIndex("PANEL", "PATTERN"));
}

TEST_F(SkinLoading, TheProgramsSkinAsAFolderAndAsAStoredSkinGiveTheSameTables) {
  const std::string folder = SourcePath("src/app/res/skin");
  auto fromFolder = kw::CreateOwned<TsSkinManager>(nullptr);
  // Loaded from disk, the skin's path is its folder with a trailing backslash; the same files
  // stored in the manager leave SkinPath empty, which tells the two loads apart.
  fromFolder->SetSkinDirectory(SourcePath("src/app/res"));
  fromFolder->SetSkinName("skin");
  ASSERT_EQ(fromFolder->SkinData()->SkinPath, folder + "\\") << fromFolder->LastLoadError();

  auto stored = Manager();
  kw::TsStoredSkin* skin = stored->InternalSkins()->Add();
  kw::LoadStoredSkinFromFolder(*skin, ReadText(folder + "\\Options.dat"), FolderReader(folder));
  skin->Name = "Tavel_Skin (internal)";
  stored->SetSkinName("Tavel_Skin (internal)");
  ASSERT_TRUE(stored->SkinData()->SkinPath.empty());

  // Compares the tables the two loads built.
  kw::test::ExpectSameSkin(*fromFolder, *stored);
  EXPECT_EQ(stored->SkinInfo(), "4.8");
  EXPECT_EQ(stored->SkinData()->Shadow1Color, 0xFFFFFF);
  EXPECT_EQ((std::array{stored->SkinData()->Shadow1Offset, stored->SkinData()->Shadow1Blur,
                        stored->SkinData()->Shadow1Transparency}),
            (std::array{1, 3, 50}));
  // Each stored image became exactly one mask.
  EXPECT_EQ(skin->Images.Count(), static_cast<int>(stored->Masks.size()));
  // The two images with their own bitmaps keep their files' names.
  int own = 0;
  for (int i = 0; i < skin->Images.Count(); ++i)
    if (!skin->Images.Items(i)->Name.empty()) {
      ++own;
      EXPECT_TRUE(skin->Images.Items(i)->Name == "BUTTONS.BMP" || skin->Images.Items(i)->Name == "TITLE.BMP")
          << skin->Images.Items(i)->Name;
    }
  EXPECT_EQ(own, 2);
  // Every section and image the painters look up is there.
  for (const char* section : {"GLOBALINFO", "FORM", "FORMTITLE", "DIALOG", "BUTTON", "EDIT", "PANEL", "CHECKBOX",
                              "RADIOBUTTON", "GROUPBOX", "SPLITTER", "GAUGE", "PROGRESSH", "COLHEADER",
                              "PAGECONTROL", "TABSHEET", "MENUITEM", "ICOLINE", "EXTRALINE", "DISK_BUTTONS",
                              "PANEL2", "BUTTON_PREV", "BUTTON_NEXT"})
    EXPECT_GE(stored->GetSkinIndex(section), 0) << section;
  // Each cached index the check lists was resolved to an entry; none is negative.
  const kw::TsCachedIndexes& cached = stored->CachedIndexes;
  for (int index : {int(cached.GlobalInfo), int(cached.TabTopMask), int(cached.ScrollBtnTopMask),
                    int(cached.ScrollBtnBottomGlyph), int(cached.ScrollSliderVMask), int(cached.ScrollSliderHGlyph),
                    int(cached.ScrollBar1HMask), int(cached.ScrollBar2VMask), int(cached.CheckBoxChecked),
                    int(cached.RadioButtonGrayed), int(cached.SmallBoxUnChecked)})
    EXPECT_GE(index, 0);
  for (const char* glyph : {"BICONCLOSE", "BICONMAX", "BICONMIN", "BICONNORM", "SICONCLOSE", "CHECK", "GRIPIMAGE",
                            "TITLEBUTTON"})
    EXPECT_GE(stored->FindMaskIndex("GLOBALINFO", glyph), 0) << glyph;
  const int form = stored->FindMaskIndex("FORM", "BORDERSMASK");
  ASSERT_GE(form, 0);
  // The frame's corner is key-coloured, for the window's region.
  const kw::TsMaskData& frame = stored->Masks[form];
  // The row is read at R.top, and the pixel lies three bytes per pixel in from R.left; the
  // expected bytes are in blue, green, red order.
  const std::uint8_t* corner = stored->MasterBitmap()->ScanLine(frame.R.top) + frame.R.left * 3;
  EXPECT_EQ((std::array{corner[0], corner[1], corner[2]}), (std::array<std::uint8_t, 3>{0xFF, 0x00, 0xFF}));
}

TEST_F(SkinLoading, StoredSkinRules) {
  auto manager = Manager();
  kw::TsStoredSkin* skin = manager->InternalSkins()->Add();
  skin->Name = "Mine";
  // The master bitmap is 64 x 64, so each image's 60 x 30 rectangle fits inside it and all three
  // images stay.
  skin->MasterBitmap.SetSize(64, 64);
  skin->MasterBitmap.SetPixelFormat(kw::pf24bit);
  auto image = [&](const char* section, const char* key, int count, kw::TacImgType type) {
    kw::TsSkinImage* item = skin->Images.Add();
    item->SectionName = section;
    item->PropertyName = key;
    item->Right = 60;
    item->Bottom = 30;
    item->ImageCount = count;
    item->StretchMode = 5;
    item->ImgType = type;
  };
  // A lower-case section name comes back upper-cased as the mask's ClassName.
  image("button", "BORDERSMASK", 0, kw::itisaBorder);
  // PATTERN is read as a texture with stretch 0, whatever type and stretch it was stored with,
  // while HOTPATTERN keeps its stored stretch of 5.
  image("BUTTON", "PATTERN", 1, kw::itisaBorder);
  image("BUTTON", "HOTPATTERN", 1, kw::itisaTexture);
  auto general = [&](const char* name, const char* font, const char* hot) {
    kw::TsSkinGeneral* item = skin->GeneralData.Add();
    item->SectionName = name;
    item->FontColor = font;
    item->HotFontColor = hot;
    item->GradientData = " ";
  };
  // A font colour string of five numbers splits into FontColor and the four TC values; a single 0
  // gives the hot font colour and leaves the hot TC values at -1.
  general("BUTTON", "0 8388608 -1 -1 -1", "0");
  // Two patterns of the same name in one section: only the first gets picture data, and the second
  // ends up sharing it.
  for (const char* name : {"tex.jpg", "tex.jpg"}) {
    kw::TsSkinPattern* item = skin->Patterns.Add();
    item->Name = name;
    item->SectionName = "PANEL";
    item->PropertyName = "PATTERN";
  }
  const auto jpeg = ReadBytes(SourcePath("tests/skin/fixtures/texture-300.jpg"));
  skin->Patterns.Items(0)->Image.LoadFromBytes(jpeg.data(), jpeg.size());

  EXPECT_EQ(manager->InternalSkins()->IndexOf("mine"), -1) << "names compare exactly";
  manager->SetSkinName("Mine");
  ASSERT_TRUE(manager->SkinData()->Active);
  ASSERT_EQ(manager->Masks.size(), 3u);
  EXPECT_EQ(manager->Masks[0].ClassName, "BUTTON");
  EXPECT_EQ((std::array{manager->Masks[0].ImageCount, manager->Masks[0].MaskType}), (std::array<std::int16_t, 2>{3, 1}))
      << "a stored count of 0 is 3 states with a mask";
  EXPECT_EQ(manager->Masks[1].ImgType, kw::itisaTexture);
  EXPECT_EQ(manager->Masks[1].StretchMode, 0) << "a PATTERN stored as a border";
  EXPECT_EQ(manager->Masks[2].StretchMode, 5);
  const kw::TsGeneralData& button = manager->Sections[0];
  EXPECT_EQ((std::array{button.FontColor, button.TCLeft, button.TCTop, button.TCRight, button.TCBottom}),
            (std::array{0, 8388608, -1, -1, -1}));
  EXPECT_EQ((std::array{button.HotFontColor, button.HotTCLeft, button.HotTCBottom}), (std::array{0, -1, -1}));
  ASSERT_EQ(manager->Patterns.size(), 2u);
  EXPECT_EQ(manager->Patterns[1].Img->Width(), 300) << "the second shares the first one's picture";
}

TEST_F(SkinLoading, ABrokenSkinFallsBackToTheStoredSkinOrSwitchesTheManagerOff) {
  // Each options text has one non-number where a number is due: in a gradient, in three image
  // forms and in a GLOBALINFO value.
  const char* broken[] = {
      "[BUTTON]\r\nGRADIENTDATA=1;x;100;0;0\r\n",
      "[BUTTON]\r\nBORDERSMASK=#(0,0,ten,20) (3,1)\r\n",
      "[BUTTON]\r\nBORDERSMASK=^0000,0000,0010\r\n",
      "[BUTTON]\r\nGLYPHMASK=@00x0,0000,0010,0010,1,0\r\n",
      "[GLOBALINFO]\r\nSHADOW1BLUR=soft\r\n",
  };
  for (const char* options : broken) {
    SCOPED_TRACE(options);
    // The same folder is rewritten for each text and every manager is new, so nothing carries over
    // from one case to the next.
    WriteText(SkinFolder("Broken") + "\\Options.dat", options);
    auto manager = Manager();
    AddStoredSkin(*manager, "Stored");
    manager->SetSkinName("Broken");
    EXPECT_FALSE(manager->SkinLoading());
    EXPECT_FALSE(manager->LastLoadError().empty());
    EXPECT_TRUE(manager->Active());
    EXPECT_EQ(manager->SkinName(), "Stored");
    EXPECT_TRUE(manager->SkinData()->Active);
    EXPECT_EQ(manager->Sections.size(), 2u) << "the stored skin's tables, not half of the broken one";
    EXPECT_GE(manager->GetSkinIndex("BUTTON"), 0);

    auto alone = Manager();
    alone->SetSkinName("Broken");
    EXPECT_FALSE(alone->SkinLoading());
    EXPECT_FALSE(alone->Active()) << "no stored skin to fall back to";
    EXPECT_TRUE(alone->Sections.empty());
    EXPECT_TRUE(alone->Masks.empty());
    EXPECT_EQ(alone->SkinInfo(), "0") << "the change ends with an empty skin of no version";
    EXPECT_EQ(alone->CachedIndexes.GlobalInfo, -1);
  }
  // Still usable: a good folder loads afterwards.
  WriteText(SkinFolder("Good") + "\\Options.dat", "[GLOBALINFO]\r\nVERSION=5\r\n[EDIT]\r\n");
  auto manager = Manager();
  // Broken still holds the last broken text, the GLOBALINFO one, so this manager ends inactive.
  manager->SetSkinName("Broken");
  ASSERT_FALSE(manager->Active());
  manager->SetSkinName("Good");
  EXPECT_TRUE(manager->Sections.empty()) << "inactive: the name is only stored";
  // Switching on loads the stored name Good, and a load that succeeds leaves LastLoadError empty
  // again.
  manager->SetActive(true);
  EXPECT_TRUE(manager->LastLoadError().empty());
  EXPECT_EQ(manager->SkinInfo(), "5");
  EXPECT_GE(manager->GetSkinIndex("EDIT"), 0);
}

// These are limits for each image. The master bitmap declaring 8192 x 8192 = 67,108,864 pixels, a
// 1 x 1 bitmap padded to 40 MB (41,943,040 bytes), a JPEG claiming 8000 x 8000 and the own-file
// use of declared.bmp in B are each skipped, while the skin still loads under its own name.
TEST_F(SkinLoading, ImagesPastWhatOneImageMayCostAreSkipped) {
  const std::string folder = SkinFolder("Costly");
  WriteBitmap(folder + "\\good.bmp", 30, 30, 0x123456);
  WriteBytes(folder + "\\declared.bmp", RunLengthBitmap(8192, 8192));
  WritePaddedBitmap(folder + "\\padded.bmp", (std::uintmax_t{40} << 20));
  WriteBytes(folder + "\\declared.jpg",
             JpegClaiming(ReadBytes(SourcePath("tests/skin/fixtures/texture-300.jpg")), 8000, 8000));
  WriteText(folder + "\\Options.dat",
            "[GLOBALINFO]\r\nMASTERBITMAP=declared.bmp\r\n"
            "[A]\r\nBORDERSMASK=good.bmp\r\nGLYPHMASK=padded.bmp\r\nPATTERN=declared.jpg\r\n"
            "[B]\r\nBORDERSMASK=!declared.bmp!1!0!0\r\n");
  auto manager = Manager();
  manager->SetSkinName("Costly");
  ASSERT_TRUE(manager->SkinData()->Active) << manager->LastLoadError();
  EXPECT_EQ(manager->SkinName(), "Costly");
  EXPECT_FALSE(manager->MasterBitmap()) << "8192 x 8192 declared in a few bytes";
  ASSERT_EQ(manager->Masks.size(), 1u) << "only the good bitmap";
  EXPECT_EQ(manager->Masks[0].ClassName, "A");
  EXPECT_EQ(manager->Masks[0].PropertyName, "BORDERSMASK");
  EXPECT_TRUE(manager->Patterns.empty()) << "an 8000 x 8000 JPEG is not decoded";
}

// These are limits for a whole skin: past them the load fails and the manager falls back to the
// stored skin. The pixel case is five uses of a 2048 x 2048 picture, 5 x 4,194,304 = 20,971,520
// pixels; the byte case is nine uses of a 30 MB file, 270 MB.
TEST_F(SkinLoading, ASkinPastWhatASkinMayCostOrOutOfMemoryFallsBackToTheStoredSkin) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> write;
    const char* error;  // a part of the load error
  };
  const Case cases[] = {
      {"an Options.dat of 600 MB",
       [](const std::string& folder) {
         WriteText(folder + "\\Options.dat", "[GLOBALINFO]\r\n");
         std::filesystem::resize_file(folder + "\\Options.dat", std::uintmax_t{600} << 20);
       },
       "Options.dat"},
      {"pictures of 20 million pixels in all",
       [](const std::string& folder) {
         WriteBytes(folder + "\\big.bmp", RunLengthBitmap(2048, 2048));
         std::string options;
         for (char section : std::string("ABCDE")) options += std::string("[") + section + "]\r\nBORDERSMASK=big.bmp\r\n";
         WriteText(folder + "\\Options.dat", options);
       },
       "pixels"},
      {"files of 270 MB in all",
       [](const std::string& folder) {
         WritePaddedBitmap(folder + "\\padded.bmp", std::uintmax_t{30} << 20);
         std::string options;
         for (char section : std::string("ABCDEFGHI")) options += std::string("[") + section + "]\r\nGLYPHMASK=padded.bmp\r\n";
         WriteText(folder + "\\Options.dat", options);
       },
       "bytes"},
      {"memory running out",
       [](const std::string& folder) {
         WriteBitmap(folder + "\\frame.bmp", 30, 30, 0x123456);
         WriteText(folder + "\\Options.dat", "[A]\r\nBORDERSMASK=!frame.bmp!1!0!0\r\n");
         // The file reader hook is static, so it outlives this manager; it throws bad_alloc only
         // for frame.bmp and reads every other file as usual.
         TsSkinManager::SetFileReaderForTesting([](const std::string& path, std::int64_t) {
           if (path.ends_with("frame.bmp")) throw std::bad_alloc();
           return std::optional(ReadBytes(path));
         });
       },
       "out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, "Costly 0" to "Costly 3", from its position in the array; the
    // skin name is the last part of that folder's path.
    const std::string folder = SkinFolder(std::string("Costly ") + std::to_string(&c - cases));
    c.write(folder);
    auto manager = Manager();
    AddStoredSkin(*manager, "Stored");
    manager->SetSkinName(folder.substr(folder.find_last_of('\\') + 1));
    // The hook is reset right after the load and before any check, so the throwing reader reaches
    // no later case or test.
    TsSkinManager::SetFileReaderForTesting(nullptr);
    EXPECT_FALSE(manager->SkinLoading());
    EXPECT_NE(manager->LastLoadError().find(c.error), std::string::npos) << manager->LastLoadError();
    EXPECT_EQ(manager->SkinName(), "Stored");
    EXPECT_TRUE(manager->SkinData()->Active);
    EXPECT_EQ(manager->Sections.size(), 2u) << "the stored skin's tables";
  }
}

// The master is 100 x 60 and own.bmp 40 x 20. BORDERSMASK has three states and no mask, so 30 x 30
// cells and widths capped at 15. GLYPHMASK's whole 32-bit range is clipped to the master, and its
// widths are half the master's sides, 50 and 30. PATTERN is one state with a mask, so a 40 x 10
// cell: left 70000 with right 9 fills the width as 40 and 0, and top 9 with bottom 9 shrink to 5
// each.
TEST_F(SkinLoading, DamagedBordersAndRectanglesStayInsideTheirPictures) {
  const std::string folder = SkinFolder("Wide");
  WriteBitmap(folder + "\\master.bmp", 100, 60, 0x336699);
  WriteBitmap(folder + "\\own.bmp", 40, 20, 0x112233);
  WriteText(folder + "\\Options.dat",
            "[GLOBALINFO]\r\nMASTERBITMAP=master.bmp\r\n"
            "[A]\r\nBORDERSMASK=^0000,0000,0090,0030,9999,9999,9999,9999,3,0,1,0\r\n"
            "GLYPHMASK=#(-2147483648,-2147483648,2147483647,2147483647) (1,0)\r\n"
            "PATTERN=!own.bmp!1!1!0!70000!9!9!9\r\n");
  auto manager = Manager();
  manager->SetSkinName("Wide");
  ASSERT_TRUE(manager->SkinData()->Active) << manager->LastLoadError();
  auto sides = [&](const char* key) {
    const kw::TsMaskData& m = manager->Masks[manager->FindMaskIndex("A", key)];
    return std::array{m.R.left, m.R.top, m.R.right, m.R.bottom, LONG{m.WL}, LONG{m.WT}, LONG{m.WR}, LONG{m.WB}};
  };
  EXPECT_EQ(sides("BORDERSMASK"), (std::array<LONG, 8>{0, 0, 90, 30, 15, 15, 15, 15})) << "cells of 30 x 30";
  EXPECT_EQ(sides("GLYPHMASK"), (std::array<LONG, 8>{0, 0, 100, 60, 50, 30, 50, 30}));
  EXPECT_EQ(sides("PATTERN"), (std::array<LONG, 8>{0, 0, 40, 20, 40, 5, 0, 5})) << "a cell of 40 x 10";
}

TEST_F(SkinLoading, DamagedImagesAndALoopOfParentsAreSkipped) {
  const std::string folder = SkinFolder("Damaged");
  WriteBitmap(folder + "\\good.bmp", 30, 30, 0x123456);
  auto bmp = ReadBytes(folder + "\\good.bmp");
  WriteBytes(folder + "\\short.bmp", std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 40));
  auto header = bmp;
  // Bytes 18 to 21 are the little-endian width field, set to 0x7FFFFFFF.
  header[18] = 0xFF, header[19] = 0xFF, header[20] = 0xFF, header[21] = 0x7F;  // a width beyond any file
  WriteBytes(folder + "\\wide.bmp", header);
  auto jpeg = ReadBytes(SourcePath("tests/skin/fixtures/texture-200.jpg"));
  WriteBytes(folder + "\\short.jpg", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 3));
  // short.bmp stops inside its headers, short.jpg after a third of its data, and noise.jpg is no
  // JPEG at all; gone.jpg and missing.bmp do not exist.
  WriteBytes(folder + "\\noise.jpg", std::vector<std::uint8_t>(400, 0x5A));
  // B's word-form GLYPHMASK needs the master bitmap, which is missing, so it is dropped as well
  // and only A's good.bmp survives.
  WriteText(folder + "\\Options.dat",
            "[GLOBALINFO]\r\nMASTERBITMAP=missing.bmp\r\n"
            "[A]\r\nPARENTCLASS=B\r\nBORDERSMASK=good.bmp\r\nGLYPHMASK=short.bmp\r\nPATTERN=short.jpg\r\n"
            "[B]\r\nPARENTCLASS=A\r\nBORDERSMASK=wide.bmp\r\nPATTERN=noise.jpg\r\nHOTPATTERN=gone.jpg\r\n"
            "GLYPHMASK=#(0,0,10,10) (1,0)\r\n");
  auto manager = Manager();
  manager->SetSkinName("Damaged");
  ASSERT_TRUE(manager->SkinData()->Active) << manager->LastLoadError();
  EXPECT_FALSE(manager->MasterBitmap());
  ASSERT_EQ(manager->Masks.size(), 1u) << "only the good bitmap";
  EXPECT_EQ(manager->Masks[0].ClassName, "A");
  EXPECT_TRUE(manager->Patterns.empty());
  const int a = manager->GetSkinIndex("A");
  EXPECT_EQ(manager->Sections[a].FadingIterations, 5) << "the loop ends as if the key were absent";
  // A's parent chain reaches B, whose HOTPATTERN file is gone, so no mask is found through it.
  EXPECT_EQ(manager->GetMaskIndex(a, "A", "HOTPATTERN"), -1);
}

TEST_F(SkinLoading, CommonSectionsJoinEverySkin) {
  auto manager = Manager();
  AddStoredSkin(*manager, "Stored");
  manager->SetSkinName("Stored");
  kw::TStringList lines;
  lines.SetText("; a comment keeps its blanks\n[MyButton]\nPARENTCLASS = button\nBORDERSMASK = #(0,0,30,20) (1,0)\n"
                "[GLOBALINFO]\nCOLOR=65280\n");
  // SetCommonSections keeps comment lines as written but writes key lines without the blanks
  // around '=', then reloads the skin with these sections joined.
  manager->SetCommonSections(lines);
  EXPECT_EQ(manager->CommonSections()[0], "; a comment keeps its blanks");
  EXPECT_EQ(manager->CommonSections()[2], "PARENTCLASS=button");
  const int mine = manager->GetSkinIndex("MyButton");
  ASSERT_GE(mine, 0) << "reloaded with the common sections";
  EXPECT_EQ(manager->Sections[mine].ParentClass, "BUTTON");
  const int mask = manager->GetMaskIndex(mine, "MyButton", "BORDERSMASK");
  ASSERT_GE(mask, 0) << "the word form over the skin's master bitmap, under the section's own name";
  EXPECT_EQ(manager->Masks[mask].ClassName, manager->Sections[mine].Name);
  EXPECT_EQ(manager->Masks[mask].ImageCount, 1);
  // GLOBALINFO's COLOR from the common lines is no image key, so it adds no mask.
  EXPECT_EQ(manager->FindMaskIndex("GLOBALINFO", "COLOR"), -1);
}

TEST_F(SkinLoading, AStoredSkinReadsTheFilesItsCommonSectionsName) {
  const std::string folder = SkinFolder("common");
  WriteBitmap(folder + "\\frame.bmp", 30, 12, 0x224466);
  WriteBytes(folder + "\\small.jpg", ReadBytes(SourcePath("tests/skin/fixtures/texture-200.jpg")));
  auto manager = Manager();
  AddStoredSkin(*manager, "Stored");
  manager->SetSkinName("Stored");
  ASSERT_TRUE(manager->SkinData()->SkinPath.empty()) << "no skin folder";
  kw::TStringList lines;
  // The lines name the files by their full paths, since the stored skin's SkinPath is empty.
  lines.SetText("[Pictures]\nBORDERSMASK=" + folder + "\\frame.bmp\nPATTERN=" + folder + "\\small.jpg\n");
  manager->SetCommonSections(lines);
  const int frame = manager->FindMaskIndex("Pictures", "BORDERSMASK");
  ASSERT_GE(frame, 0) << "a bitmap file named by the common sections";
  ASSERT_TRUE(manager->Masks[frame].Bmp);
  EXPECT_EQ(manager->Masks[frame].Bmp->Width(), 30);
  // 30 x 12 with the defaults of three states and a mask gives 10 x 6 cells, so WL is a third of
  // 10, which is 3.
  EXPECT_EQ((std::array{manager->Masks[frame].ImageCount, manager->Masks[frame].WL}),
            (std::array<std::int16_t, 2>{3, 3}));
  ASSERT_EQ(manager->Patterns.size(), 1u) << "a JPEG of the common sections stays a pattern, however small";
  // The pattern's class is the section name upper-cased.
  EXPECT_EQ(manager->Patterns[0].ClassName, "PICTURES");
  EXPECT_EQ(manager->Patterns[0].Img->Width(), 200);
}

TEST_F(SkinLoading, SkinNamesListStoredSkinsAndFoldersSorted) {
  WriteText(SkinFolder("Zebra") + "\\Options.dat", "[GLOBALINFO]\r\n");
  WriteText(SkinFolder("Apple") + "\\Options.dat", "[GLOBALINFO]\r\n");
  SkinFolder("NoOptions");
  auto manager = Manager();
  AddStoredSkin(*manager, "Mango");
  kw::TStringList names;
  // Only folders that hold an Options.dat are listed, so NoOptions and the stored skin's sources
  // folder are left out. Stored skins join the folders in one sorted list, and the value returned
  // here is the stored skin's name.
  EXPECT_EQ(manager->GetSkinNames(names), "Mango");
  EXPECT_EQ(kw::test::Lines(names), (std::vector<std::string>{"Apple", "Mango", "Zebra"}));
}

TEST_F(SkinLoading, SkinFoldersResolveAgainstTheProgramsFolder) {
  // The application folder is a static hook, so it is set back to empty at the end.
  TsSkinManager::SetAppFolderForTesting("C:\\A\\B\\");
  auto manager = kw::CreateOwned<TsSkinManager>(nullptr);
  // A relative directory resolves against C:\A\B\, with .. going up one level, while drive and UNC
  // paths stay as given. Every result here ends in a backslash, which for D:/Skins/ replaces the
  // trailing slash and leaves the other slashes as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"..\\Skins", "C:\\A\\Skins\\"}, {".\\Skins", "C:\\A\\B\\Skins\\"}, {"Skins", "C:\\A\\B\\Skins\\"},
      {"D:\\Skins", "D:\\Skins\\"},    {"\\\\srv\\x", "\\\\srv\\x\\"},   {"D:/Skins/", "D:/Skins\\"},
  };
  for (auto [directory, resolved] : cases) {
    manager->SetSkinDirectory(directory);
    EXPECT_EQ(manager->GetFullSkinDirectory(), resolved) << directory;
  }
  TsSkinManager::SetAppFolderForTesting("");
  EXPECT_EQ(kw::CreateOwned<TsSkinManager>(nullptr)->SkinDirectory(), "c:\\Skins");
}

TEST_F(SkinLoading, HueAndSaturationReloadTheActiveSkin) {
  auto manager = Manager();
  manager->SetActive(false);
  manager->SetHueOffset(120);
  EXPECT_EQ(manager->HueOffset(), 120) << "inactive: only stored";
  EXPECT_TRUE(manager->Sections.empty());
  manager->SetHueOffset(0);

  AddStoredSkin(*manager, "Stored");
  manager->SetActive(true);  // loads "Stored", the only skin there is
  ASSERT_TRUE(manager->SkinData()->Active);
  const int global = manager->GetSkinIndex("GLOBALINFO");
  // TColor keeps red in the low byte, so 0x0000FF is the stored skin's COLOR=255, red.
  EXPECT_EQ(manager->Sections[global].Color, 0x0000FF);
  manager->SetHueOffset(120);
  EXPECT_EQ(manager->Sections[global].Color, 0x00FF00) << "red turned by 120 degrees";
  EXPECT_EQ(manager->CachedIndexes.GlobalInfo, global) << "the cached indexes follow the reload";
  // The master bitmap was written green, 0x00FF00; turned by 120 degrees it is blue, whose bytes
  // in blue, green, red order are FF, 00, 00.
  const std::uint8_t* p = manager->MasterBitmap()->ScanLine(0);
  EXPECT_EQ((std::array{p[0], p[1], p[2]}), (std::array<std::uint8_t, 3>{0xFF, 0x00, 0x00})) << "green to blue";
  manager->SetSaturation(-100);
  EXPECT_EQ(manager->Sections[global].Color & 0xFF, (manager->Sections[global].Color >> 8) & 0xFF)
      << "a full desaturation leaves grey";

  // A reload for new colours reads the skin folder again: its indexes follow what it holds now.
  const std::string folder = SkinFolder("Moving");
  // Moving first holds GLOBALINFO alone, at index 0. The file is then rewritten with two sections
  // before it, and the hue change reloads from the file, which moves GLOBALINFO to 2.
  WriteText(folder + "\\Options.dat", "[GLOBALINFO]\r\nCOLOR=255\r\n");
  manager->SetSkinName("Moving");
  ASSERT_EQ(manager->CachedIndexes.GlobalInfo, 0);
  WriteText(folder + "\\Options.dat", "[EDIT]\r\n[PANEL]\r\n[GLOBALINFO]\r\nCOLOR=255\r\n");
  manager->SetHueOffset(60);
  EXPECT_EQ(manager->CachedIndexes.GlobalInfo, 2);
  manager->SetSaturation(0);
}

}  // namespace
