// The program's own skin as the program carries it: its resources become a stored skin whose
// tables equal those of the skin folder they were made from, and the window loads it.
#include <gtest/gtest.h>

#include "app/ProgramSkin.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/SkinTablesCompare.h"

namespace {

std::string SourcePath(const std::string& relative) {
  std::string path = "Z:" + std::string(KW_SOURCE_DIR) + "/" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

TEST(ProgramSkin, TheResourcesGiveTheTablesOfTheSkinFolder) {
  auto fromFolder = kw::CreateOwned<kw::TsSkinManager>(nullptr);
  fromFolder->SetSkinDirectory(SourcePath("src/app/res"));
  fromFolder->SetSkinName("skin");
  ASSERT_FALSE(fromFolder->SkinData()->SkinPath.empty()) << fromFolder->LastLoadError();

  auto program = kw::CreateOwned<kw::TsSkinManager>(nullptr);
  program->SetSkinDirectory(SourcePath("src/app/res/no-skins-here"));
  ASSERT_TRUE(kw::AddProgramSkin(*program->InternalSkins()));
  program->SetSkinName(kw::kProgramSkinName);
  ASSERT_TRUE(program->SkinData()->SkinPath.empty()) << "stored, not read from a folder";
  EXPECT_EQ(program->SkinName(), kw::kProgramSkinName);
  EXPECT_EQ(program->SkinInfo(), "4.8");
  kw::test::ExpectSameSkin(*fromFolder, *program);
  // The skin's shape: 66 sections (the MDI client's and the vertical progress bar's among them),
  // 56 images, no JPEG textures.
  EXPECT_EQ(program->Sections.size(), 66u);
  EXPECT_EQ(program->Masks.size(), 56u);
  EXPECT_TRUE(program->Patterns.empty());
  for (const char* section : {"MDIAREA", "PROGRESSV"}) EXPECT_GE(program->GetSkinIndex(section), 0) << section;
}

TEST(ProgramSkin, ANameOfNoSkinFallsBackToTheProgramsSkin) {
  auto manager = kw::CreateOwned<kw::TsSkinManager>(nullptr);
  manager->SetSkinDirectory(SourcePath("src/app/res/no-skins-here"));
  ASSERT_TRUE(kw::AddProgramSkin(*manager->InternalSkins()));
  manager->SetSkinName("Somebody else's skin");
  EXPECT_EQ(manager->SkinName(), kw::kProgramSkinName);
  EXPECT_TRUE(manager->SkinData()->Active);
  EXPECT_GE(manager->GetSkinIndex("BUTTON"), 0);
}

}  // namespace
