// Skin folders that cost the most to load, each loaded by a skin manager and then as the program's
// own skin at the main window's start (a folder named as the program's skin in c:\Skins replaces
// the stored skin at every start): an Options.dat of 40 MB (sections on a few parents, every
// key with a value), 600 sections in a parent loop, 20 000 images in one section, and an
// Options.dat of 600 MB (refused unread). A Windows program: run it inside scripts/wine-session
// (it writes c:\Skins of the session's own prefix). Prints the milliseconds of each.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/ProgramSkin.h"
#include "app/skMainForm.h"
#include "gui/Application.h"
#include "gui/Bitmap.h"
#include "skin/core/win32/sSkinManager.h"
#include "Timing.h"

namespace {

using namespace kw;
namespace fs = std::filesystem;

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void WriteMaster(const fs::path& folder) {
  TBitmap master(120, 60, pf24bit);
  TFileStream file((folder / "master.bmp").string(), fmCreate);
  master.SaveToStream(file);
}

// Sections of every key a section has, each on one of eight parents, up to `bytes` in all.
std::string LargeOptions(std::uintmax_t bytes) {
  std::string text = "[GLOBALINFO]\r\nVERSION=4.8\r\nMASTERBITMAP=master.bmp\r\n";
  for (int p = 0; p < 8; ++p) text += "[BASE" + std::to_string(p) + "]\r\nFADINGITERATIONS=8\r\nCOLOR=255\r\n";
  for (int s = 0; text.size() < bytes; ++s) {
    text += "[SECTION" + std::to_string(s) + "]\r\nPARENTCLASS=BASE" + std::to_string(s % 8) +
            "\r\nFONTCOLOR=0\r\nHOTCOLOR=16777215\r\nTRANSPARENCY=10\r\nGRADIENTPERCENT=50\r\n"
            "GRADIENTDATA=16777215;12632256;50;0;0;12632256;16777215;50;0;0\r\nSHOWFOCUS=TRUE\r\n"
            "BORDERSMASK=#(0,0,60,30) (3,1)\r\nGLYPHMASK=@0000,0000,0030,0030,3,0\r\n"
            "DESCRIPTION=a section as a skin carries it, with a line of free text\r\n";
  }
  return text;
}

std::string LoopedOptions(int sections) {
  std::string text;
  for (int s = 0; s < sections; ++s)
    text += "[S" + std::to_string(s) + "]\r\nPARENTCLASS=S" + std::to_string((s + 1) % sections) + "\r\n";
  return text;
}

std::string ManyImages(int keys) {
  std::string text = "[GLOBALINFO]\r\nMASTERBITMAP=master.bmp\r\n[BUTTON]\r\n";
  for (int k = 0; k < keys; ++k) text += "IMAGE" + std::to_string(k) + "=#(0,0,60,30) (3,1)\r\n";
  return text;
}

// A skin folder: its master bitmap and its Options.dat.
struct TBenchSkin {
  const char* Name;
  std::function<void(const fs::path& options)> WriteOptions;
};

void WriteSkin(const fs::path& folder, const TBenchSkin& skin) {
  fs::create_directories(folder);
  WriteMaster(folder);
  skin.WriteOptions(folder / "Options.dat");
}

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

double Megabytes(const fs::path& file) { return static_cast<double>(fs::file_size(file)) / (1 << 20); }

void TimeLoad(const fs::path& skins, const TBenchSkin& skin) {
  WriteSkin(skins / skin.Name, skin);
  auto manager = CreateOwned<TsSkinManager>(nullptr);
  AddProgramSkin(*manager->InternalSkins());
  manager->SetSkinDirectory(skins.string());
  char what[96];
  std::snprintf(what, sizeof what, "load %s (%.2f MB)", skin.Name, Megabytes(skins / skin.Name / "Options.dat"));
  bench::Time(what, [&] { manager->SetSkinName(skin.Name); });
  std::printf("    %zu sections, %zu images; skin \"%s\" %s\n", manager->Sections.size(), manager->Masks.size(),
              manager->SkinName().c_str(), manager->LastLoadError().c_str());
  manager.reset();
  fs::remove_all(skins / skin.Name);
}

// The main window made, shown and painted with the skin (none: no folder) as the program's skin.
void TimeStart(const TBenchSkin* skin) {
  const fs::path programSkin = fs::path("c:\\Skins") / kProgramSkinName;
  fs::remove_all(programSkin);
  if (skin) WriteSkin(programSkin, *skin);
  const std::string what = std::string("start with ") + (skin ? skin->Name : "the stored skin");
  TOwned<TfrmMainFormSk> form;
  bench::Time(what.c_str(), [&] {
    form = CreateOwned<TfrmMainFormSk>(nullptr);
    form->Show();
    UpdateWindow(form->Handle());
    Pump();
  });
  form.reset();
  Pump();
  fs::remove_all(programSkin);
}

}  // namespace

int main() {
  const TBenchSkin skins[] = {
      {"Large", [](const fs::path& f) { WriteText(f, LargeOptions(std::uintmax_t{40} << 20)); }},
      {"Looped", [](const fs::path& f) { WriteText(f, LoopedOptions(600)); }},
      {"Images", [](const fs::path& f) { WriteText(f, ManyImages(20000)); }},
      {"Huge",
       [](const fs::path& f) {
         WriteText(f, "[GLOBALINFO]\r\n");
         fs::resize_file(f, std::uintmax_t{600} << 20);  // sparse: nothing more is written
       }},
  };
  const fs::path folder = fs::temp_directory_path() / "kw-skin-load-bench";
  Application->Initialize();
  for (const TBenchSkin& skin : skins) TimeLoad(folder, skin);
  TimeStart(nullptr);
  for (const TBenchSkin& skin : skins) TimeStart(&skin);
  fs::remove_all(folder);
  return 0;
}
