// File-type icons: the key and hash rules as tables, then look-ups through class keys written
// into the test session's registry, with every icon taken from a file recorded.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/IconList.h"
#include "gui/ImgList.h"
#include "sys/Registry.h"

namespace {

using Taken = std::vector<std::pair<std::string, int>>;

// Takes icons as the cache does, and notes each file and index asked for.
class RecordingIcons : public kw::TFileIcons {
 public:
  using TFileIcons::TFileIcons;
  // Holds each (file, index) pair in the order asked, failed extractions included, so a case that
  // falls back shows both the failing file and the fallback.
  Taken taken;

 protected:
  // The pair is recorded before delegating, so it is there whatever the base extraction returns;
  // the base's result is passed on unchanged.
  HICON ExtractSmallIcon(const std::string& file, int index) override {
    taken.emplace_back(file, index);
    return TFileIcons::ExtractSmallIcon(file, index);
  }
};

// Class keys under HKEY_CLASSES_ROOT that live as long as the object: what did not exist
// before is deleted again, whole.
class ClassKeys {
 public:
  ClassKeys() = default;
  // Copies are deleted because two copies would each delete the same keys in their destructors.
  ClassKeys(const ClassKeys&) = delete;
  ClassKeys& operator=(const ClassKeys&) = delete;
  ~ClassKeys() {
    // Deletes newest first, so a key recorded below an earlier recorded one goes before its
    // parent; RegDeleteTreeA removes each key with all its subkeys and values.
    for (auto key = created_.rbegin(); key != created_.rend(); ++key)
      RegDeleteTreeA(HKEY_CLASSES_ROOT, key->c_str());
  }

  // Creates the key (and its parents) with `value` as its default value.
  void Set(const std::string& key, const std::string& value) {
    // Walks the key's levels from the top and records only the first missing one, since deleting
    // it later removes everything created below it: "KwTest.Quoted\\DefaultIcon" tries
    // "KwTest.Quoted" first. The search starts at end + 1, and substr(0, npos) makes the last
    // level the whole key, after which the loop stops. If every level exists, nothing is recorded
    // and nothing is deleted.
    for (size_t end = 0; end != std::string::npos;) {
      end = key.find('\\', end + 1);
      const std::string level = key.substr(0, end);
      if (!Exists(level)) {
        created_.push_back(level);
        break;
      }
    }
    HKEY handle = nullptr;
    // ASSERT inside a void member: on failure only Set returns, with the missing level already
    // recorded, and the test is marked failed.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
              ERROR_SUCCESS)
        << key;
    // A null value name writes the key's default value; the size counts the terminating null.
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
  }

 private:
  // Any failure to open for reading counts as missing, not only absence.
  static bool Exists(const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
  }

  std::vector<std::string> created_;
};

class IconLookup : public ::testing::Test {
 protected:
  // Each test starts a fresh icon list and ends it; the image list is sized 16 by 16 before any
  // icon is added.
  void SetUp() override {
    kw::InitIconList();
    list_.SetSize(16, 16);
  }
  void TearDown() override { kw::DoneIconList(); }

  kw::TImageList list_{nullptr};
};

// Returns the system directory without a trailing separator, which is why the expected paths
// append "\\shell32.dll".
std::string SystemFolder() {
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, sizeof folder);
  return folder;
}

}  // namespace

// The table pins the rules. An extension of up to eight characters counting its dot (".jpegold")
// is written three times, and nine or more (".jpeg_old") once. Only the part after the last dot
// counts, case is kept, and "name." gives the empty extension three times. A name without a dot
// takes the **NONE key. The folder marker matches whatever its case and is written in upper case,
// while "**FOLDERS" is just a name without a dot.
TEST(IconKeys, KeyIsTheExtensionRepeatedWhenShort) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"report.txt", ".txt.txt.txt"},
      {"Report.TXT", ".TXT.TXT.TXT"},  // the name's own case
      {"archive.tar.gz", ".gz.gz.gz"},
      {"photo.jpegold", ".jpegold.jpegold.jpegold"},  // 8 characters: repeated
      {"photo.jpeg_old", ".jpeg_old"},                // 9 characters: as it is
      {".profile", ".profile.profile.profile"},
      {"name.", "..."},
      {"README", "**NONE**NONE**NONE"},
      {"**FOLDER", "**FOLDER"},
      {"**folder", "**FOLDER"},
      {"**FOLDERS", "**NONE**NONE**NONE"},
  };
  for (const auto& c : cases) EXPECT_EQ(kw::IconKey(c.name), c.key) << c.name;
}

// Only the "ab" row spells its expected value out as terms. The other rows are plain results, so
// any change to the hash means recomputing every row. Only the first 20 characters of a key are
// printed on failure.
TEST(IconKeys, HashFoldsTheWeightedByteSum) {
  const struct {
    std::string key;
    std::int64_t hash;
  } cases[] = {
      {"ab", 2 + 97 * 1 + 98 * 2},
      {"**FOLDER", 2585},
      {".txt.txt.txt", 8089},
      {".TXT.TXT.TXT", 6075},
      {"**NONE**NONE**NONE", 11449},
      {".jpeg_old", 4637},
      {".\xE9t\xE9.\xE9t\xE9.\xE9t\xE9", 12912},  // bytes above 127 count as unsigned
      {std::string(2000, 'a'), 194204652},         // large enough for both shifts to matter
  };
  for (const auto& c : cases) EXPECT_EQ(kw::IconKeyHash(c.key), c.hash) << c.key.substr(0, 20);
}

TEST_F(IconLookup, EachRouteTakesTheIconItNames) {
  // Every expected fallback below names Shell32Path, so it must be the system folder's
  // shell32.dll; the environment variable makes the .kwtenv path expand to that same folder.
  const std::string shell32 = kw::Shell32Path;
  ASSERT_EQ(shell32, SystemFolder() + "\\shell32.dll");
  SetEnvironmentVariableA("KW_TEST_SYSTEM", SystemFolder().c_str());
  // The keys live until the test ends; .kwtexe names the ExeFile class, whose icon this test does
  // not set.
  ClassKeys keys;
  keys.Set(".kwtquoted", "KwTest.Quoted");
  keys.Set("KwTest.Quoted\\DefaultIcon", "\"" + shell32 + "\",3");
  keys.Set(".kwtexe", "ExeFile");
  keys.Set(".kwtenv", "KwTest.Env");
  keys.Set("KwTest.Env\\DefaultIcon", "%KW_TEST_SYSTEM%\\shell32.dll, -4");
  keys.Set(".kwtnoindex", "KwTest.NoIndex");
  keys.Set("KwTest.NoIndex\\DefaultIcon", "C:\\icons\\file.ico");
  keys.Set(".kwtnotype", "");
  keys.Set(".kwtnodefault", "KwTest.NoDefaultIcon");
  keys.Set(".kwtnofile", "KwTest.NoFile");
  keys.Set("KwTest.NoFile\\DefaultIcon", "C:\\no-such-folder\\icons.dll,5");
  keys.Set(".kwtbadindex", "KwTest.BadIndex");
  keys.Set("KwTest.BadIndex\\DefaultIcon", "icons.dll,five");

  // From the table: quotes around the file are dropped and a negative index is kept. A path
  // without an index, a missing or empty class, a class without DefaultIcon and a non-numeric
  // index all give shell32's icon 0 without trying the named file. An unreadable file is tried
  // first and then falls back.
  const struct {
    const char* name;
    Taken taken;
  } cases[] = {
      {"a.kwtquoted", {{shell32, 3}}},
      {"b.kwtexe", {{shell32, 2}}},
      {"c.kwtenv", {{SystemFolder() + "\\shell32.dll", -4}}},
      {"d.kwtnoindex", {{shell32, 0}}},
      {"e.kwtmissing", {{shell32, 0}}},
      {"f.kwtnotype", {{shell32, 0}}},
      {"g.kwtnodefault", {{shell32, 0}}},
      {"h.kwtnofile", {{"C:\\no-such-folder\\icons.dll", 5}, {shell32, 0}}},
      {"i.kwtbadindex", {{shell32, 0}}},
      {"README", {{shell32, 0}}},
  };
  // A new RecordingIcons for each case starts with an empty cache and record while sharing the
  // fixture's image list. The second look-up must return the same index with no new extraction, as
  // results are kept per key.
  for (const auto& c : cases) {
    RecordingIcons icons(&list_);
    const int index = icons.GetIconIndex(c.name);
    EXPECT_EQ(icons.taken, c.taken) << c.name;
    EXPECT_GE(index, 0) << c.name << ": every key gets a real image";
    EXPECT_EQ(icons.GetIconIndex(c.name), index) << c.name;
    EXPECT_EQ(icons.taken.size(), c.taken.size()) << c.name << ": looked up once";
  }
}

// Keys keep the name's case, so A.TXT and b.txt get separate images while c.txt reuses b.txt's.
// **folder shares **FOLDER's key, and Makefile and LICENSE share the no-extension key: four keys,
// four images, four extractions.
TEST_F(IconLookup, KeysDifferingInCaseGetTheirOwnImages) {
  RecordingIcons icons(&list_);
  const int upper = icons.GetIconIndex("A.TXT");
  const int lower = icons.GetIconIndex("b.txt");
  const int folder = icons.GetIconIndex("**FOLDER");
  const int none = icons.GetIconIndex("Makefile");

  EXPECT_NE(upper, lower);
  EXPECT_EQ(icons.GetIconIndex("c.txt"), lower);
  EXPECT_EQ(icons.GetIconIndex("**folder"), folder);
  EXPECT_EQ(icons.GetIconIndex("LICENSE"), none);
  EXPECT_EQ(list_.Count(), 4);
  EXPECT_EQ(icons.taken.size(), 4u);
}

TEST_F(IconLookup, FolderIconComesFromTheFolderClass) {
  const std::string shell32 = kw::Shell32Path;
  {
    // Inside this block the Folder class has icon 1; leaving the block deletes the key again if it
    // was created here.
    ClassKeys keys;
    keys.Set("Folder\\DefaultIcon", shell32 + ",1");
    RecordingIcons icons(&list_);
    EXPECT_GE(icons.GetIconIndex("**Folder"), 0);
    EXPECT_EQ(icons.taken, (Taken{{shell32, 1}}));
  }
  // Without the key the folder still gets shell32's first icon.
  ASSERT_EQ(kw::sys::ClassesRootDefault("Folder\\DefaultIcon"), "") << "the session's registry has a folder icon";
  // A new RecordingIcons, so the folder image cached inside the block is not reused and the
  // fallback extraction is recorded.
  RecordingIcons icons(&list_);
  EXPECT_GE(icons.GetIconIndex("**FOLDER"), 0);
  EXPECT_EQ(icons.taken, (Taken{{shell32, 0}}));
}
