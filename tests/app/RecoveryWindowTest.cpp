// Step 3 of the main window as a user meets it, in-process on the session's drives: I: (FAT16,
// the FAT scanner's cases, originals in volumes/fatcases.orig), E: and F: (the demo tree) and
// K: (long names that are hostile as paths, originals in volumes/hostile.orig). The volumes are
// scanned, files ticked, and "Start Recovery!" clicked; message boxes answer through the
// application's hook and the save dialog through a scripted one.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/IconList.h"
#include "app/skMainForm.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/StringList.h"
#include "base/Thread.h"
#include "engine/DebugLog.h"
#include "engine/FilesMasterList.h"
#include "engine/UndeleteCore.h"
#include "gui/Application.h"
#include "gui/UtilityWindow.h"
#include "support/FatImageWriter.h"
#include "support/MappedImage.h"
#include "support/Screenshot.h"
#include "support/TempDir.h"
#include "support/WindowProbes.h"
#include "sys/File.h"
#include "sys/LastError.h"

namespace {

namespace fs = std::filesystem;
using kw::TfrmMainFormSk;
using kwtest::RunUntil;

const fs::path kVolumes = fs::path(KW_BINARY_DIR) / "volumes";

bool DriveExists(char letter) { return GetLogicalDrives() & (1u << (letter - 'A')); }

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every byte of a volume as the raw device shows it, folded into a checksum.
uint64_t VolumeChecksum(char letter) {
  const std::string device = std::string("\\\\.\\") + letter + ":";
  HANDLE volume = CreateFileA(device.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (volume == INVALID_HANDLE_VALUE) return 0;
  uint64_t hash = 1469598103934665603ull;
  std::vector<unsigned char> block(1 << 16);
  DWORD got = 0;
  while (ReadFile(volume, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0)
    for (DWORD i = 0; i < got; ++i) hash = (hash ^ block[i]) * 1099511628211ull;
  CloseHandle(volume);
  return hash;
}

// Names of everything below a folder, relative to it, with "/" between levels.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    names.insert(fs::relative(entry.path(), root).generic_string());
  return names;
}

struct Box {
  std::string text, caption;
  UINT flags;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "[" << box.caption << "|" << box.flags << "] " << box.text;
}

// The save dialog of the prompt, answered by the test: the name it opened with is kept, and
// the scripted answer is chosen (an empty one cancels).
class TScriptedSaveDialog : public kw::TSaveDialog {
 public:
  using TSaveDialog::TSaveDialog;
  // The answer that shows the system's own dialog.
  static constexpr const char* kRealDialog = "(the real dialog)";
  std::vector<std::string> opened;
  std::string answer;

 protected:
  bool RunDialog(OPENFILENAMEA& ofn) override {
    opened.push_back(ofn.lpstrFile);
    if (answer == kRealDialog) return TSaveDialog::RunDialog(ofn);
    if (answer.empty()) return false;
    lstrcpynA(ofn.lpstrFile, answer.c_str(), static_cast<int>(ofn.nMaxFile));
    return true;
  }
};

// A box's text without the line breaks that fit its long lines to the box. The text's own
// breaks end a paragraph (two in a row), or come before a log line ("[") or a count of lines
// left out ("...").
std::string Unbroken(std::string text) {
  for (size_t at = 1; (at = text.find("\r\n", at)) != std::string::npos;) {
    const char next = at + 2 < text.size() ? text[at + 2] : '\r';
    if (text[at - 1] != '\n' && next != '\r' && next != '[' && next != '.')
      text.erase(at, 2);
    else
      at += 2;
  }
  return text;
}

// A person at the screen, on a thread of its own: waits for each message box of this process
// with the expected caption, in turn, keeps its text (unbroken), the thread that shows it and a picture
// of it, and presses the given button; with button 0 it closes `closeInstead` (posts WM_CLOSE,
// as another program or the system may) while the box stays up.
class TBoxAnswerer {
 public:
  struct Seen {
    std::string text;
    DWORD thread = 0;
    RECT box{}, button{};  // on the screen; the button is the box's first (OK, Yes)
  };
  TBoxAnswerer(std::vector<std::pair<std::string, int>> script, HWND closeInstead = nullptr)
      : script_(std::move(script)), closeInstead_(closeInstead) {
    worker_ = std::thread([this] { Run(); });
  }
  ~TBoxAnswerer() { worker_.join(); }
  std::vector<Seen> seen;

 private:
  void Run() {
    for (const auto& [caption, button] : script_) {
      HWND box = nullptr;
      for (int waited = 0; !box && waited < 20000; waited += 20) {
        Sleep(20);
        box = Find(caption);
      }
      if (!box) return;
      Sleep(100);  // let it paint
      char text[16384] = {};
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      Seen shown{Unbroken(text), GetWindowThreadProcessId(box, nullptr)};
      GetWindowRect(box, &shown.box);
      GetWindowRect(GetDlgItem(box, IDOK) ? GetDlgItem(box, IDOK) : GetDlgItem(box, IDYES), &shown.button);
      seen.push_back(shown);
      static int pictures = 0;
      kwtest::SaveScreenshot(box, "recovery-box-" + std::to_string(++pictures));
      if (button == 0)
        PostMessageA(closeInstead_, WM_CLOSE, 0, 0);
      else
        PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
      for (int waited = 0; IsWindow(box) && waited < 20000; waited += 10) Sleep(10);
    }
  }
  struct Search {
    std::string caption;
    HWND found = nullptr;
  };
  static BOOL CALLBACK Each(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(wnd, &process);
    char cls[32] = {}, title[256] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    GetWindowTextA(wnd, title, sizeof title);
    if (process != GetCurrentProcessId() || !IsWindowVisible(wnd) || lstrcmpA(cls, "#32770") != 0 ||
        search->caption != title)
      return TRUE;
    search->found = wnd;
    return FALSE;
  }
  static HWND Find(const std::string& caption) {
    Search search{caption};
    EnumWindows(Each, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  std::vector<std::pair<std::string, int>> script_;
  HWND closeInstead_;
  std::thread worker_;
};

class RecoveryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DriveExists('I') && DriveExists('K')) << "runs in the test session with its volumes";
    kw::Application->MessageBoxHook = [this](const std::string& text, const std::string& caption, UINT flags) {
      boxes.push_back({text, caption, flags});
      if (onBox) onBox();
      if (answers.empty()) return IDOK;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    };
    kw::InitIconList();
    form = kw::CreateOwned<TfrmMainFormSk>(nullptr);
    saveDialog = kw::Create<TScriptedSaveDialog>(form.get());
    form->SaveDialog = saveDialog;
    form->Show();
    kwtest::PumpUntilIdle();
    ASSERT_NE(kw::UndeleteMaster, nullptr) << "the engine is made when step 1 shows";
  }
  void TearDown() override {
    form.reset();
    kw::Application->MessageBoxHook = nullptr;
    kwtest::PumpUntilIdle();
    kw::DoneIconList();
  }

  void Click(kw::TWinControl* button) {
    SendMessageA(button->Handle(), BM_CLICK, 0, 0);
    kwtest::PumpUntilIdle();
  }

  // Scans the roots as the scan step does, and goes on to step 3.
  void Scan(const std::vector<std::string>& roots) {
    kw::TStringList list;
    for (const std::string& root : roots) list.Add(root);
    kw::TScanMask mask;
    mask.Filter.Masks = "*.*";
    mask.Filter.Attributes = -1;
    mask.Folders = &list;
    ASSERT_EQ(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN), 0);
    ASSERT_TRUE(RunUntil([] { return !kw::UndeleteMaster->Scanning(); }));
    form->btnRecoverClick(nullptr);
    kwtest::PumpUntilIdle();
  }

  static kw::PFileInfo Find(const std::string& path) {
    kw::TEngineGuard guard(kw::EngineLock());
    for (int32_t i = 0; i < kw::MasterList->Count(); ++i)
      if (kw::GetEntryFullPath(kw::MasterList->GetEntry(i)) == path) return kw::MasterList->GetEntry(i);
    return nullptr;
  }
  // Ticks entries as the found-files list does; the earlier ticks go.
  void Tick(const std::vector<std::string>& paths) {
    {
      kw::TEngineGuard guard(kw::EngineLock());
      for (int32_t i = 0; i < kw::MasterList->Count(); ++i) kw::MasterList->GetEntry(i)->Tick = 0;
    }
    for (const std::string& path : paths) {
      kw::PFileInfo entry = Find(path);
      ASSERT_NE(entry, nullptr) << path;
      entry->Tick = 1;
    }
  }
  std::vector<kw::PFileInfo> AllFiles() {
    std::vector<kw::PFileInfo> files;
    kw::TEngineGuard guard(kw::EngineLock());
    for (int32_t i = 0; i < kw::MasterList->Count(); ++i)
      if (!kw::MasterList->GetEntry(i)->IsFolder) files.push_back(kw::MasterList->GetEntry(i));
    return files;
  }

  // Three deleted files of I:, in the order of the volume's directory, which the recovery follows.
  const std::vector<std::string> three = {"$uarterly report 2026.doc", "$EADME.TXT", "$mpty file.txt"};
  // The three ticked, each with a target in dest that exists ("old"), the prompt policy chosen
  // and the folders not kept.
  void PromptOverExistingTargets(const fs::path& dest) {
    fs::create_directories(dest);
    for (const std::string& name : three) Write(dest / name, "old");
    Tick({"I:\\" + three[0], "I:\\" + three[1], "I:\\" + three[2]});
    form->rbPrompt->SetChecked(true);
    form->cbxCreateFolders->SetChecked(false);
  }

  // Starts the recovery into dest and waits for the box that announces its end.
  void Recover(const std::string& dest) {
    form->edDestFolder->SetText(dest);
    const size_t before = boxes.size();
    Click(form->btnStartRecovery);
    ASSERT_TRUE(RunUntil([&] {
      return std::any_of(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end(),
                         [](const Box& box) {
                           return box.caption == "Infromation" || box.caption == "Recovery stopped" ||
                                  box.caption == "Recovery failed" || box.caption == "Recovery incomplete";
                         });
    })) << "no done box";
    kwtest::PumpUntilIdle();
  }

  bool Idle() const {
    const std::vector<kw::TControl*> locked = {form->btnBrowse,  form->edDestFolder,     form->btnStartRecovery,
                                               form->rbOverwrite, form->rbRename,        form->rbSkip,
                                               form->rbPrompt,    form->cbxCreateFolders, form->btnGotoStep1_1,
                                               form->btnGotoStep2};
    return std::all_of(locked.begin(), locked.end(), [](kw::TControl* c) { return c->Enabled(); }) &&
           !form->btnStopRecovery->Enabled();
  }

  kw::TOwned<TfrmMainFormSk> form;
  TScriptedSaveDialog* saveDialog = nullptr;
  std::vector<Box> boxes;
  std::deque<int> answers;
  std::function<void()> onBox;
  kw::test::TempDir dir;
};

const Box kDone{"Recovery completed!", "Infromation", 0};
// The end of a run the user stopped before any file was written, out of three.
const Box kStoppedAtFirst{"Recovery was stopped by the user.\r\n\r\n0 of 3 files recovered.", "Recovery stopped",
                          MB_ICONINFORMATION};

TEST_F(RecoveryWindow, TheDestinationMustBeAnExistingFolder) {
  Scan({"I:\\"});
  Tick({"I:\\$EADME.TXT"});
  for (const std::string& dest : {std::string(), dir.Path("missing")}) {
    boxes.clear();
    form->edDestFolder->SetText(dest);
    Click(form->btnStartRecovery);
    EXPECT_EQ(boxes, (std::vector<Box>{{"Please select another destination folder", "Information", MB_ICONINFORMATION}}))
        << dest;
    EXPECT_TRUE(Idle());
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(RecoveryWindow, BrowsePutsTheChosenFolderIntoTheDestination) {
  std::vector<std::string> titles;
  std::string chosen = dir.Path();
  form->FolderPickerHook = [&](HWND owner, const std::string& title) {
    EXPECT_EQ(owner, form->Handle());
    titles.push_back(title);
    return chosen;
  };
  Click(form->btnBrowse);
  EXPECT_EQ(form->edDestFolder->Text(), dir.Path());
  chosen.clear();  // cancelled
  Click(form->btnBrowse);
  EXPECT_EQ(form->edDestFolder->Text(), dir.Path());
  EXPECT_EQ(titles, std::vector<std::string>(2, "Select Destination Folder:"));
}

// The deleted files of I: and the originals holding their bytes.
const std::map<std::string, std::string> kCasesFiles = {
    {"I:\\$uarterly report 2026.doc", "report"}, {"I:\\$EADME.TXT", "readme"},
    {"I:\\$mpty file.txt", "empty"},             {"I:\\Documents\\Old Letters\\$etter to Anna.txt", "letter"},
    {"I:\\$rash\\$nner file.bin", "inner"},      {"I:\\$rash\\$EEPER\\$EEP.TXT", "deep"},
};

TEST_F(RecoveryWindow, RecoversTheTickedFilesWithTheirBytesTimesAndAttributes) {
  const uint64_t image = VolumeChecksum('I');
  ASSERT_NE(image, 0u);
  Scan({"I:\\"});
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keeping the folders" : "into the destination itself");
    const fs::path dest = fs::path(dir.Path()) / (keep ? "kept" : "flat");
    fs::create_directories(dest);
    std::vector<std::string> ticked;
    for (const auto& [path, original] : kCasesFiles) ticked.push_back(path);
    Tick(ticked);
    form->cbxCreateFolders->SetChecked(keep);
    boxes.clear();
    Recover(dest.string());  // without a trailing "\": the window adds one
    EXPECT_EQ(boxes, std::vector<Box>{kDone});
    // The files follow each other faster than a name can be read; the last one stays shown.
    std::string last;
    for (int32_t i = 0; i < kw::MasterList->Count(); ++i)
      if (kw::MasterList->GetEntry(i)->Tick == 1 && !kw::MasterList->GetEntry(i)->IsFolder)
        last = kw::GetEntryFullPath(kw::MasterList->GetEntry(i));
    EXPECT_EQ(form->lblRecoversFile->Caption(), last);

    for (const auto& [path, original] : kCasesFiles) {
      const kw::PFileInfo entry = Find(path);
      const std::string relative = keep ? path.substr(3) : kw::ExtractFileName(path);
      const fs::path target = dest / relative;
      ASSERT_TRUE(fs::exists(target)) << target;
      EXPECT_TRUE(Bytes(target) == Bytes(kVolumes / "fatcases.orig" / original)) << path;
      // Wine keeps no creation time of its own on these file systems: the last-write time and
      // the read-only and archive bits are what can be compared.
      WIN32_FILE_ATTRIBUTE_DATA data{};
      ASSERT_TRUE(GetFileAttributesExA(target.string().c_str(), GetFileExInfoStandard, &data));
      EXPECT_EQ(uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime,
                entry->LastWriteTime)
          << path;
      EXPECT_EQ(data.dwFileAttributes & 0x21, entry->Attributes & 0x21) << path;
    }
    EXPECT_EQ(Tree(dest).size(), keep ? kCasesFiles.size() + 4 : kCasesFiles.size())
        << "the files, and with their folders Documents, Old Letters, $rash and $EEPER";
    EXPECT_TRUE(Idle());
    for (kw::TsProgressBar* bar : {form->pbFileProgress, form->pbEntireProgress}) {
      EXPECT_EQ(bar->Position(), 100);
      EXPECT_FALSE(bar->Enabled());
    }
  }
  EXPECT_TRUE(kw::LogJournal->Lines().back().ends_with("Recovery completed"));
  kwtest::SaveScreenshot(form->Handle(), "recovery-done");
  EXPECT_EQ(VolumeChecksum('I'), image) << "the volume recovered from is never written";
}

TEST_F(RecoveryWindow, WarnsOnceWhenAnyChosenFileLiesOnTheDestinationDrive) {
  ASSERT_TRUE(DriveExists('E') && DriveExists('F'));
  Scan({"E:\\", "F:\\"});
  Tick({"E:\\$EADME.TXT", "F:\\$EADME.TXT", "F:\\$mpty file.txt"});
  // The destination is a folder of F:'s drive, beside its image, never in the image itself.
  const std::string dest = "F:\\kw-recovery-warning";
  fs::remove_all(dest);
  ASSERT_TRUE(CreateDirectoryA(dest.c_str(), nullptr));
  const std::string warning =
      "You are attempting to restore a file to the same drive it was deleted from.\r\n\r\n"
      "We recommend restoring to a different drive, in order to avoid overwriting any required data clusters."
      "\r\n\r\nAre you sure you wish to continue restoring to drive \"F:\\\"?";

  answers = {IDNO};
  form->edDestFolder->SetText(dest);
  Click(form->btnStartRecovery);
  EXPECT_EQ(boxes, (std::vector<Box>{{warning, "Warning", MB_YESNO | MB_ICONWARNING}}));
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(fs::is_empty(dest));

  boxes.clear();
  answers = {IDYES};
  Recover(dest);
  EXPECT_EQ(boxes, (std::vector<Box>{{warning, "Warning", MB_YESNO | MB_ICONWARNING}, kDone}));
  EXPECT_EQ(Tree(dest).size(), 3u);  // one README renamed "_1"
  fs::remove_all(dest);
}

TEST_F(RecoveryWindow, AnExistingTargetIsRenamedOverwrittenOrSkipped) {
  Scan({"I:\\"});
  const std::string readme = Bytes(kVolumes / "fatcases.orig" / "readme");
  struct Case {
    kw::TsRadioButton* TfrmMainFormSk::*policy;
    std::string written;  // the file the recovery writes
  };
  const Case cases[] = {
      {&TfrmMainFormSk::rbRename, "$EADME_3.TXT"},
      {&TfrmMainFormSk::rbOverwrite, "$EADME.TXT"},
      {&TfrmMainFormSk::rbSkip, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const fs::path dest = fs::path(dir.Path()) / ("policy" + std::to_string(&c - cases));
    fs::create_directories(dest / "$EADME_2.TXT");  // a folder takes a name as much as a file
    Write(dest / "$EADME.TXT", "old");
    Write(dest / "$EADME_1.TXT", "old");
    Tick({"I:\\$EADME.TXT"});
    (form.get()->*c.policy)->SetChecked(true);
    Recover(dest.string() + "\\");
    EXPECT_TRUE(Bytes(dest / "$EADME.TXT") == (c.written == "$EADME.TXT" ? readme : "old"));
    EXPECT_EQ(Bytes(dest / "$EADME_1.TXT"), "old");
    if (!c.written.empty()) {
      EXPECT_TRUE(Bytes(dest / c.written) == readme);
    }
    EXPECT_EQ(Tree(dest).size(), c.written == "$EADME_3.TXT" ? 4u : 3u);
  }
}

TEST_F(RecoveryWindow, ThePromptOverwritesSavesUnderAnotherNameSkipsOrStops) {
  Scan({"I:\\"});
  const fs::path dest = dir.Path("prompt");
  const std::vector<std::string>& names = three;
  auto reset = [&] {
    PromptOverExistingTargets(dest);
    fs::remove(dest / "chosen.txt");
    boxes.clear();
  };
  auto question = [](const std::string& name) {
    return Box{"File " + name + " already exists. Overwrite?", "Confirmation", MB_YESNOCANCEL};
  };

  // Yes overwrites; No opens the save dialog on the target, whose choice is written, and a
  // cancelled dialog skips the file.
  reset();
  answers = {IDYES, IDNO, IDNO};
  saveDialog->answer = (dest / "chosen.txt").string();
  onBox = [&] {
    if (boxes.size() == 1) {
      kwtest::PumpUntilIdle();  // the window paints what the run shows while the box is up
      kwtest::SaveScreenshot(form->Handle(), "recovery-prompt");
    }
    if (boxes.size() == 3) saveDialog->answer.clear();
  };
  Recover(dest.string());
  onBox = nullptr;
  EXPECT_EQ(boxes, (std::vector<Box>{question(names[0]), question(names[1]), question(names[2]), kDone}));
  EXPECT_EQ(saveDialog->opened, (std::vector<std::string>{(dest / names[1]).string(), (dest / names[2]).string()}));
  EXPECT_TRUE(Bytes(dest / names[0]) == Bytes(kVolumes / "fatcases.orig" / "report"));
  EXPECT_TRUE(Bytes(dest / "chosen.txt") == Bytes(kVolumes / "fatcases.orig" / "readme"));
  EXPECT_EQ(Bytes(dest / names[1]), "old");
  EXPECT_EQ(Bytes(dest / names[2]), "old");

  // Cancel stops the whole recovery: the file asked about and those after it stay as they were,
  // and the end is still announced.
  reset();
  answers = {IDCANCEL};
  Recover(dest.string());
  EXPECT_EQ(boxes, (std::vector<Box>{question(names[0]), kStoppedAtFirst}));
  for (const std::string& name : names) EXPECT_EQ(Bytes(dest / name), "old") << name;
  EXPECT_TRUE(Idle());
  EXPECT_EQ(form->pbEntireProgress->Position(), 0) << "nothing was done";
}

TEST_F(RecoveryWindow, FilesThatCannotBeWrittenAreReportedWithTheDoneMessage) {
  Scan({"I:\\"});
  // A file where the folder Documents would be made.
  const fs::path blocked = dir.Path("blocked");
  fs::create_directories(blocked);
  Write(blocked / "Documents", "in the way");
  Tick({"I:\\$EADME.TXT", "I:\\Documents\\Old Letters\\$etter to Anna.txt"});
  Recover(blocked.string());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Recovery incomplete");
  EXPECT_EQ(boxes[0].flags, UINT(MB_ICONWARNING));
  EXPECT_TRUE(boxes[0].text.starts_with("Recovery ended: not every file could be recovered whole.\r\n\r\n"
                                        "1 of 2 files recovered.\r\n\r\n1 file(s) could not be written:\r\n["))
      << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("] Couldn't create file " + (blocked / "Documents\\Old Letters\\$etter to Anna.txt").string()),
            std::string::npos)
      << boxes[0].text;
  EXPECT_TRUE(fs::exists(blocked / "$EADME.TXT"));

  // A destination where nothing can be made (the system reports the folder read-only).
  const std::string readOnly = "Z:\\proc\\self\\";
  ASSERT_NE(GetFileAttributesA(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  boxes.clear();
  Tick({"I:\\$EADME.TXT", "I:\\$mpty file.txt", "I:\\$uarterly report 2026.doc"});
  Recover(readOnly);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].text.starts_with("Recovery ended: no file could be written.\r\n\r\n0 of 3 files recovered."
                                        "\r\n\r\n3 file(s) could not be written:"))
      << boxes[0].text;
  EXPECT_EQ(boxes[0].caption, "Recovery failed");
  EXPECT_EQ(boxes[0].flags, UINT(MB_ICONERROR));
  EXPECT_EQ(form->pbEntireProgress->Position(), 0) << "nothing was done";
}

TEST_F(RecoveryWindow, NamesFromTheVolumeNeverLeaveTheDestination) {
  const uint64_t image = VolumeChecksum('K');
  Scan({"K:\\"});
  for (kw::PFileInfo file : AllFiles()) file->Tick = 1;
  const fs::path dest = dir.Path("dest");
  fs::create_directories(dest);
  Recover(dest.string());
  EXPECT_EQ(boxes, std::vector<Box>{kDone});
  // "..", "." -> "_"; "a/b", "a\b" -> "a_b"; "CON" -> "CON_"; "x:y" -> "x_y"; control
  // characters -> "_"; "$..." (a deleted "a...") -> "$"; the deleted files lost their first
  // character to "$".
  const std::map<std::string, std::string> expected = {
      {"_/$1.BIN", "dir1"},   {"a_b/$2.BIN", "dir2"}, {"CON_/$3.BIN", "dir3"}, {"x_y/$4.BIN", "dir4"},
      {"c_tl_/$5.BIN", "dir5"}, {"a_b/$6.BIN", "dir6"}, {"_/$7.BIN", "dir7"},   {"$_y.txt", "file1"},
      {"$_b.txt", "file2"},   {"$_.txt", "file3"},   {"$", "file4"},           {"$_____", "file5"},
  };
  std::set<std::string> files;
  for (const std::string& name : Tree(dest))
    if (fs::is_regular_file(dest / name)) files.insert(name);
  std::set<std::string> wanted;
  for (const auto& [name, original] : expected) {
    wanted.insert(name);
    EXPECT_TRUE(Bytes(dest / name) == Bytes(kVolumes / "hostile.orig" / original)) << name;
  }
  EXPECT_EQ(files, wanted);
  for (const std::string& name : Tree(dir.Path()))
    EXPECT_TRUE(name == "dest" || name.starts_with("dest/")) << name << " lies beside the destination";
  EXPECT_EQ(VolumeChecksum('K'), image);
}

TEST_F(RecoveryWindow, OnlyTickedFilesAreRecoveredNeverTheWholeOfATickedFolder) {
  Scan({"I:\\"});
  Tick({"I:\\$rash", "I:\\$EADME.TXT"});
  Recover(dir.Path());
  EXPECT_EQ(Tree(dir.Path()), (std::set<std::string>{"$EADME.TXT"}));
}

TEST_F(RecoveryWindow, StopEndsTheRunAndItsEndIsStillAnnounced) {
  Scan({"I:\\"});
  const fs::path dest = dir.Path("stop");
  PromptOverExistingTargets(dest);
  // "Stop" is pressed while the first file is on its way; the answer that follows changes nothing.
  answers = {IDYES};
  onBox = [&] {
    if (boxes.size() == 1) Click(form->btnStopRecovery);
  };
  Recover(dest.string());
  EXPECT_EQ(boxes.size(), 2u) << "the question, then the end";
  if (boxes.size() == 2) {
    EXPECT_EQ(boxes[1], kStoppedAtFirst);
  }
  for (const std::string& name : three) EXPECT_EQ(Bytes(dest / name), "old") << name;
  EXPECT_TRUE(Idle());
  EXPECT_EQ(form->pbEntireProgress->Position(), 0) << "nothing was done";
}

// With "Overwrite", a stop during a copy leaves the file that was there as it was, and nothing
// beside it; the end counts no file recovered.
TEST_F(RecoveryWindow, AStopDuringAnOverwriteKeepsTheFileThatWasThere) {
  Scan({"I:\\"});
  const fs::path dest = dir.Path("overwrite-stopped");
  PromptOverExistingTargets(dest);
  form->rbOverwrite->SetChecked(true);
  // "Stop" is clicked while the first file (70000 bytes, two blocks) is half copied.
  const auto shown = kw::UndeleteMaster->OnFileProgress.Get();
  std::atomic<bool> clicked{false};
  kw::UndeleteMaster->OnFileProgress = [&, shown](int32_t percent) {
    if (!clicked.exchange(true)) SendMessageA(form->btnStopRecovery->Handle(), BM_CLICK, 0, 0);
    shown(percent);
  };
  Recover(dest.string());
  kw::UndeleteMaster->OnFileProgress = shown;
  EXPECT_TRUE(clicked);
  EXPECT_EQ(boxes, std::vector<Box>{kStoppedAtFirst});
  for (const std::string& name : three) EXPECT_TRUE(Bytes(dest / name) == "old") << name;
  EXPECT_EQ(Tree(dest).size(), three.size()) << "nothing is left beside them";
}

// A run of large files queues one call at most to show its progress: the percentages of every
// block of 300 files, and the name, wait as their latest values, never as a call each ahead of
// the user's clicks.
TEST_F(RecoveryWindow, TheProgressOfManyLargeFilesWaitsAsOneCallAtMost) {
  Scan({"I:\\"});
  Tick({"I:\\" + three[0]});
  const auto fileShown = kw::UndeleteMaster->OnFileProgress.Get();
  const auto overallShown = kw::UndeleteMaster->OnOverallProgress.Get();
  size_t pending = SIZE_MAX;
  std::atomic<bool> flooded{false};
  kw::UndeleteMaster->OnFileProgress = [&, fileShown, overallShown](int32_t percent) {
    if (!flooded.exchange(true))
      kw::TThread::Synchronize(nullptr, [&] {
        // Here the window runs nothing in between: whatever is posted stays queued.
        for (int file = 0; file < 300; ++file) {
          for (int32_t p = 0; p <= 100; ++p) fileShown(p);
          overallShown(file / 3);
        }
        pending = form->PendingEngineCalls();
      });
    fileShown(percent);
  };
  fs::create_directories(dir.Path("flood"));
  Recover(dir.Path("flood"));
  kw::UndeleteMaster->OnFileProgress = fileShown;
  EXPECT_LE(pending, 1u);
  EXPECT_EQ(boxes, std::vector<Box>{kDone});
}

// Four deleted files of 4 MB on M:, a volume made for the test.
// The step with M: holding a hand-made volume.
class RecoveryWindowOnAVolume : public RecoveryWindow {
 protected:
  void SetUpWith(const kw::test::FatImageWriter& image, const std::string& scratch) {
    const std::string path = (kw::test::ScratchDir(scratch) / "volume.img").string();
    image.Save(path);
    // Before the window makes its engine, which takes the drive for FAT by its boot sector.
    volume = std::make_unique<kw::test::MappedImage>(kw::test::kFatImageLetter, path);
    if (!volume->Mapped()) GTEST_SKIP() << kw::test::kNotMapped;
    RecoveryWindow::SetUp();
  }
  void TearDown() override {
    RecoveryWindow::TearDown();
    volume.reset();
  }
  std::unique_ptr<kw::test::MappedImage> volume;
};

class RecoveryWindowWithLargeFiles : public RecoveryWindowOnAVolume {
 protected:
  static constexpr int kFiles = 4;
  static constexpr uint32_t kFileBytes = 4u << 20;
  void SetUp() override {
    kw::test::FatImageWriter image{{.FatBits = 16, .SectorsPerCluster = 8, .ClusterCount = 5000}};
    kw::test::FatImageWriter::Dir root = image.Root();
    const uint32_t clusters = kFileBytes / image.BytesPerCluster();
    for (int i = 0; i < kFiles; ++i) {
      const uint32_t first = 3 + i * clusters;
      root.Entry({.Name83 = "BIG" + std::to_string(i + 1) + "    BIN", .FirstCluster = first, .Size = kFileBytes,
                  .Deleted = true});
      image.WriteData(first, kw::test::PatternBytes(kFileBytes, static_cast<uint8_t>(i)));
    }
    SetUpWith(image, "recovery-large-files");
  }
};

// Stop, clicked with the mouse while a large file is copied from a source that keeps reporting
// progress as fast as it can, is obeyed in that file; closing the window is too. The source
// goes on until the stop has reached the engine (or gives up after a while, which would let
// every file be written).
TEST_F(RecoveryWindowWithLargeFiles, StopOrClosingTheWindowEndsTheRunInTheFileBeingCopied) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing the window" : "Stop");
    Scan({"M:\\"});
    ASSERT_EQ(AllFiles().size(), size_t(kFiles));
    for (kw::PFileInfo file : AllFiles()) file->Tick = 1;
    const fs::path dest = dir.Path(closing ? "closed" : "stopped");
    fs::create_directories(dest);
    form->cbxCreateFolders->SetChecked(false);

    static std::atomic<bool> stopHeard;
    stopHeard = false;
    kw::LogJournal->AddListener([](kw::TMessageType, const std::string& line) {
      if (line.find("Recovery terminated by user") != std::string::npos) stopHeard = true;
    });
    const auto shown = kw::UndeleteMaster->OnFileProgress.Get();
    std::atomic<bool> asked{false};
    std::string fileShown;
    const HWND window = form->Handle();
    const POINT stop = form->btnStopRecovery->ClientToScreen(
        {form->btnStopRecovery->Width() / 2, form->btnStopRecovery->Height() / 2});
    kw::UndeleteMaster->OnFileProgress = [&, shown](int32_t percent) {
      if (!asked.exchange(true)) {
        // The file's name shows while it is copied.
        const DWORD shownFrom = GetTickCount();
        for (int32_t p = 0; fileShown.empty() && GetTickCount() - shownFrom < 5000; ++p) {
          shown(p % 100);
          if (p % 1000 == 0)
            kw::TThread::Synchronize(nullptr, [&] { fileShown = form->lblRecoversFile->Caption(); });
        }
        if (closing) {
          PostMessageA(window, WM_CLOSE, 0, 0);
        } else {
          kwtest::SendMouse(0, stop);
          kwtest::SendMouse(MOUSEEVENTF_LEFTDOWN, stop);
          kwtest::SendMouse(MOUSEEVENTF_LEFTUP, stop);
        }
        const DWORD start = GetTickCount();
        for (int32_t p = 0; !stopHeard && GetTickCount() - start < 5000; ++p) {
          shown(p % 100);
          if (p % 1000 == 0) Sleep(1);
        }
      }
      shown(percent);
    };
    form->edDestFolder->SetText(dest.string());
    const size_t before = boxes.size();
    Click(form->btnStartRecovery);
    if (closing) {
      ASSERT_TRUE(RunUntil([] { return kw::UndeleteMaster == nullptr; })) << "the engine was not freed";
      EXPECT_EQ(boxes.size(), before) << "no end is announced";
    } else {
      ASSERT_TRUE(RunUntil([&] { return boxes.size() > before && Idle(); })) << "no end box";
      kw::UndeleteMaster->OnFileProgress = shown;
      EXPECT_EQ(boxes.back(), (Box{"Recovery was stopped by the user.\r\n\r\n0 of 4 files recovered.",
                                   "Recovery stopped", MB_ICONINFORMATION}));
      EXPECT_EQ(fileShown, "M:\\$IG1.BIN") << "the file in progress is named";
      kwtest::SaveScreenshot(form->Handle(), "recovery-large-files-stopped");
    }
    EXPECT_TRUE(stopHeard);
    EXPECT_TRUE(Tree(dest).empty()) << "the file being copied was dropped, and no other was started";
  }
}

// The step with M: holding two deleted files of one name in two folders, DIR1\$AME.TXT and
// DIR2\$AME.TXT, each with bytes of its own.
class RecoveryWindowWithSameNames : public RecoveryWindowOnAVolume {
 protected:
  void SetUp() override {
    kw::test::FatImageWriter image{{.FatBits = 12, .ClusterCount = 100}};
    kw::test::FatImageWriter::Dir root = image.Root();
    root.Entry({.Name83 = "DIR1       ", .Attributes = 0x10, .FirstCluster = 10});
    root.Entry({.Name83 = "DIR2       ", .Attributes = 0x10, .FirstCluster = 11});
    image.SetFat(10, image.EndOfChain());
    image.SetFat(11, image.EndOfChain());
    const std::pair<uint32_t, const std::string*> files[] = {{10, &first}, {11, &second}};
    for (const auto& [folder, bytes] : files) {
      image.Folder({folder}).Entry(
          {.Name83 = "SAME    TXT", .FirstCluster = folder + 10, .Size = uint32_t(bytes->size()), .Deleted = true});
      image.WriteData(folder + 10, std::vector<uint8_t>(bytes->begin(), bytes->end()));
    }
    SetUpWith(image, "recovery-same-names");
  }
  const std::string first = "DIR1's file", second = "the file of DIR2";
};

// Every ticked file of a run is written though two of them go to one target: with the folders
// not kept, two files of one name from two folders; with them kept, one path on two drives.
// Whatever the policy, the later file takes the next free numbered name: the policies are for
// the files that were in the destination before the run, which they still decide.
TEST_F(RecoveryWindowWithSameNames, EveryTickedFileIsWrittenThoughTwoShareATarget) {
  ASSERT_TRUE(DriveExists('E') && DriveExists('F'));
  Scan({"M:\\", "E:\\", "F:\\"});
  const std::string letter = "Documents\\Old Letters\\$etter to Anna.txt";
  struct Layout {
    const char* what;
    bool keep;
    std::vector<std::string> ticked;
    std::string target, numbered;  // below the destination
  };
  const Layout layouts[] = {
      {"one name in two folders", false, {"M:\\DIR1\\$AME.TXT", "M:\\DIR2\\$AME.TXT"}, "$AME.TXT", "$AME_1.TXT"},
      {"one path on two drives", true, {"E:\\" + letter, "F:\\" + letter}, letter,
       "Documents\\Old Letters\\$etter to Anna_1.txt"},
  };
  struct Policy {
    const char* what;
    kw::TsRadioButton* TfrmMainFormSk::*button;
  };
  const Policy policies[] = {{"rename", &TfrmMainFormSk::rbRename},
                             {"overwrite", &TfrmMainFormSk::rbOverwrite},
                             {"skip", &TfrmMainFormSk::rbSkip},
                             {"prompt", &TfrmMainFormSk::rbPrompt}};
  int run = 0;
  for (const Layout& layout : layouts) {
    for (const Policy& policy : policies) {
      SCOPED_TRACE(std::string(layout.what) + ", " + policy.what);
      const fs::path dest = dir.Path("same" + std::to_string(++run));
      fs::create_directories(dest);
      Tick(layout.ticked);
      (form.get()->*policy.button)->SetChecked(true);
      form->cbxCreateFolders->SetChecked(layout.keep);
      boxes.clear();
      Recover(dest.string());
      EXPECT_EQ(boxes, std::vector<Box>{kDone}) << "nobody is asked about a file of the run";
      if (layout.keep) {
        EXPECT_EQ(Bytes(dest / layout.target).size(), 10u);
        EXPECT_EQ(Bytes(dest / layout.numbered), Bytes(dest / layout.target));
        EXPECT_EQ(Tree(dest).size(), 4u) << "the two files and their two folders";
      } else {
        EXPECT_EQ(Bytes(dest / layout.target), first);
        EXPECT_EQ(Bytes(dest / layout.numbered), second);
        EXPECT_EQ(Tree(dest).size(), 2u);
      }
    }
  }

  // A file that was there before the run is still the policy's: overwritten by the first file
  // or kept by skipping both, or asked about once.
  struct There {
    kw::TsRadioButton* TfrmMainFormSk::*button;
    std::string target, numbered;  // "" where no file is
    size_t questions;
  };
  const There cases[] = {
      {&TfrmMainFormSk::rbOverwrite, first, second, 0},
      {&TfrmMainFormSk::rbSkip, "old", "", 0},
      {&TfrmMainFormSk::rbPrompt, first, second, 1},
  };
  for (const There& c : cases) {
    SCOPED_TRACE(&c - cases);
    const fs::path dest = dir.Path("there" + std::to_string(&c - cases));
    fs::create_directories(dest);
    Write(dest / "$AME.TXT", "old");
    Tick({"M:\\DIR1\\$AME.TXT", "M:\\DIR2\\$AME.TXT"});
    (form.get()->*c.button)->SetChecked(true);
    form->cbxCreateFolders->SetChecked(false);
    boxes.clear();
    answers = {IDYES};
    Recover(dest.string());
    answers.clear();
    ASSERT_EQ(boxes.size(), c.questions + 1);
    if (c.questions) {
      EXPECT_EQ(boxes[0], (Box{"File $AME.TXT already exists. Overwrite?", "Confirmation", MB_YESNOCANCEL}));
    }
    EXPECT_EQ(boxes.back(), kDone);
    EXPECT_EQ(Bytes(dest / "$AME.TXT"), c.target);
    EXPECT_EQ(fs::exists(dest / "$AME_1.TXT") ? Bytes(dest / "$AME_1.TXT") : "", c.numbered);
    EXPECT_EQ(Tree(dest).size(), c.numbered.empty() ? 1u : 2u);
  }
}

// A destination that fills up: each file that does not fit is deleted rather than left empty
// with its old times, and the end names it with the system's reason.
TEST_F(RecoveryWindow, FilesThatDoNotFitTheDestinationAreDeletedAndNamedWithTheReason) {
  kw::Application->MessageBoxHook = nullptr;
  Scan({"I:\\"});
  const fs::path dest = dir.Path("full");
  fs::create_directories(dest);
  Tick({"I:\\" + three[0], "I:\\" + three[1], "I:\\" + three[2]});
  form->cbxCreateFolders->SetChecked(false);
  form->edDestFolder->SetText(dest.string());
  struct TDiskRoom {
    explicit TDiskRoom(uint64_t bytes) { kw::sys::SetWriteQuota(bytes); }
    ~TDiskRoom() { kw::sys::SetWriteQuota(kw::sys::kNoWriteQuota); }
  };
  const std::string diskFull = kw::sys::SysErrorMessage(kw::sys::kErrorDiskFull);
  {
    TDiskRoom room(0);  // for empty files only
    TBoxAnswerer person({{"Recovery incomplete", IDOK}});
    Click(form->btnStartRecovery);
    ASSERT_TRUE(RunUntil([&] { return person.seen.size() == 1 && Idle(); }));
    const std::string& text = person.seen[0].text;
    EXPECT_TRUE(text.starts_with("Recovery ended: not every file could be recovered whole.\r\n\r\n"
                                 "1 of 3 files recovered.\r\n\r\n2 file(s) could not be written:\r\n["))
        << text;
    for (const std::string& name : {three[0], three[1]})
      EXPECT_NE(text.find("] Couldn't write to " + (dest / name).string() + ": " + diskFull), std::string::npos)
          << name << " in " << text;
    EXPECT_EQ(text.find("cut"), std::string::npos) << text;
  }
  EXPECT_EQ(Tree(dest), std::set<std::string>{three[2]}) << "the empty file, whole";

  // A file that cannot be deleted either (another program holds it open) stays, and the end
  // names it as incomplete.
  fs::remove(dest / three[2]);
  Tick({"I:\\" + three[0]});
  const std::string target = (dest / three[0]).string();
  HANDLE holder = INVALID_HANDLE_VALUE;
  const auto shown = kw::UndeleteMaster->OnFileProgress.Get();
  kw::UndeleteMaster->OnFileProgress = [&, shown](int32_t percent) {
    if (holder == INVALID_HANDLE_VALUE)
      holder = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    shown(percent);
  };
  {
    TDiskRoom room(kw::TUndeleteMaster::CopyBlockSize);  // the first block of 70000 bytes fits
    TBoxAnswerer person({{"Recovery failed", IDOK}});
    Click(form->btnStartRecovery);
    ASSERT_TRUE(RunUntil([&] { return person.seen.size() == 1 && Idle(); }));
    const std::string& text = person.seen[0].text;
    EXPECT_NE(text.find("\r\n\r\n1 file(s) could not be written:\r\n["), std::string::npos) << text;
    EXPECT_NE(text.find("] Couldn't write to " + target + ": " + diskFull), std::string::npos) << text;
    EXPECT_NE(text.find("] File " + target + " is incomplete: it could not be deleted: "), std::string::npos) << text;
  }
  kw::UndeleteMaster->OnFileProgress = shown;
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  CloseHandle(holder);
  EXPECT_EQ(fs::file_size(target), uint64_t(kw::TUndeleteMaster::CopyBlockSize));
}

// The system's reason why a file cannot be created at path.
std::string CreateFailure(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kw::sys::SysErrorMessage(GetLastError());
  CloseHandle(file);
  DeleteFileA(path.c_str());
  return "(created)";
}

// Targets too long for the system, and a destination where nothing can be made: each file is
// named with the system's reason.
TEST_F(RecoveryWindow, FilesThatCannotBeCreatedAreNamedWithTheSystemsReason) {
  Scan({"I:\\"});
  form->cbxCreateFolders->SetChecked(false);
  // The destination's own path fits; its targets do not.
  std::string deep = dir.Path("deep");
  while (deep.size() < 252) deep += "\\folder_of_a_long_path";
  deep.resize(252);
  ASSERT_TRUE(fs::create_directories(deep));
  EXPECT_EQ(CreateFailure(deep + "\\" + three[1]), kw::sys::SysErrorMessage(ERROR_FILENAME_EXCED_RANGE));
  for (const std::string& dest : {deep + "\\", std::string("Z:\\proc\\self\\")}) {
    Tick({"I:\\" + three[0], "I:\\" + three[1]});
    boxes.clear();
    Recover(dest);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Recovery failed") << boxes[0].text;
    for (const std::string& name : {three[0], three[1]}) {
      const std::string reason = CreateFailure(dest + name);
      EXPECT_NE(reason, "(created)");
      EXPECT_NE(boxes[0].text.find("] Couldn't create file " + dest + name + ": " + reason), std::string::npos)
          << name << " in " << boxes[0].text;
    }
  }
}

// A run whose every file fails with a long path: its box stays in the work area with its
// caption, counts and button, lists what there is room for, counts the rest and names the
// log that has them all.
TEST_F(RecoveryWindow, TheEndOfManyFailedLongPathsFitsTheScreenAndNamesTheLog) {
  ASSERT_TRUE(DriveExists('J'));
  kw::InitDebugLog();
  kw::Application->MessageBoxHook = nullptr;
  Scan({"J:\\"});
  std::vector<kw::PFileInfo> files = AllFiles();
  ASSERT_GE(files.size(), 40u);
  files.resize(40);
  for (kw::PFileInfo file : files) file->Tick = 1;
  std::string dest = dir.Path("Recovered");
  while (dest.size() < 240) dest += "\\Holiday_pictures_of_the_year_" + std::to_string(2000 + dest.size() % 7);
  ASSERT_TRUE(fs::create_directories(dest));
  form->edDestFolder->SetText(dest);
  {
    TBoxAnswerer person({{"Recovery failed", IDOK}});
    Click(form->btnStartRecovery);
    ASSERT_TRUE(RunUntil([&] { return person.seen.size() == 1 && Idle(); }));
    const TBoxAnswerer::Seen& box = person.seen[0];
    EXPECT_TRUE(kwtest::InWorkArea(box.box)) << box.box.left << "," << box.box.top << " " << box.box.right << ","
                                             << box.box.bottom;
    EXPECT_TRUE(kwtest::InWorkArea(box.button)) << "the OK button";
    EXPECT_TRUE(box.text.starts_with("Recovery ended: no file could be written.\r\n\r\n0 of 40 files recovered."
                                     "\r\n\r\n40 file(s) could not be written:\r\n["))
        << box.text;
    int listed = 0;
    for (size_t at = 0; (at = box.text.find("] Couldn't create file ", at)) != std::string::npos; ++at) ++listed;
    EXPECT_GT(listed, 0);
    EXPECT_TRUE(box.text.ends_with(kw::Format("\r\n... and %d more\r\n\r\nThe whole list is in the log: %s", 40 - listed,
                                              kw::DebugLogPath())))
        << box.text;
  }
  kw::TStringList log;
  log.LoadFromFile(kw::DebugLogPath());
  int logged = 0;
  for (int i = 0; i < log.Count(); ++i) logged += log[i].find("] Couldn't create file " + dest) != std::string::npos;
  EXPECT_EQ(logged, 40) << "the log lists every file";
  DeleteFileA(kw::DebugLogPath().c_str());
  kw::DoneDebugLog();
}

// A destination is checked as the folder it names, however it is spelt: relative to the current
// folder (on the drive being recovered from), with a "\\?\" or "\\.\" prefix, through "..", or
// in other letter case. Each asks before writing.
TEST_F(RecoveryWindow, EverySpellingOfADestinationOnTheSourceDriveIsWarnedAbout) {
  ASSERT_TRUE(DriveExists('F'));
  Scan({"F:\\"});
  Tick({"F:\\$EADME.TXT"});
  fs::remove_all("F:\\kw-relative");
  ASSERT_TRUE(CreateDirectoryA("F:\\kw-relative", nullptr));
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  ASSERT_TRUE(SetCurrentDirectoryA("F:\\"));
  for (const char* typed : {"kw-relative", "\\\\?\\F:\\kw-relative", "\\\\.\\F:\\kw-relative\\", "f:\\KW-RELATIVE",
                            "F:\\kw-relative\\..\\kw-relative", "F:kw-relative"}) {
    boxes.clear();
    answers = {IDNO};
    form->edDestFolder->SetText(typed);
    Click(form->btnStartRecovery);
    EXPECT_EQ(boxes.size(), 1u) << typed;
    if (boxes.empty()) continue;
    EXPECT_EQ(boxes[0].caption, "Warning") << typed;
    EXPECT_TRUE(boxes[0].text.ends_with("restoring to drive \"F:\\\"?")) << typed << ": " << boxes[0].text;
  }
  SetCurrentDirectoryA(previous);
  EXPECT_TRUE(fs::is_empty("F:\\kw-relative"));
  fs::remove_all("F:\\kw-relative");
}

// The whole road through the window: the scan, the selection commands and a tick clicked in the
// list, "Recover" and "Start Recovery!". What is recovered is the files left ticked; a ticked
// folder never brings the files below it along.
TEST_F(RecoveryWindow, TheFilesLeftTickedAreRecoveredAndNoOthers) {
  ASSERT_TRUE(DriveExists('E'));
  kw::TsListView* disks = form->lvDisks;
  for (int row = 0; row < kwtest::ListRows(disks); ++row)
    if (kwtest::ListCell(disks, row, 0).starts_with("e:")) ListView_SetCheckState(disks->Handle(), row, TRUE);
  Click(form->btnStartScan);
  ASSERT_TRUE(RunUntil([&] { return !boxes.empty(); })) << "the scan completes";
  form->acListView->Execute();
  kwtest::PumpUntilIdle();
  kw::TsListView* list = form->lvFiles;
  auto clickTick = [&](const std::string& name) {
    for (int row = 0; row < kwtest::ListRows(list); ++row) {
      if (kwtest::ListCell(list, row, 0) != name) continue;
      RECT bounds{};
      ListView_GetItemRect(list->Handle(), row, &bounds, LVIR_BOUNDS);
      const bool before = kwtest::ListTicked(list, row);
      kwtest::ClickOn(list, {bounds.left + 3, (bounds.top + bounds.bottom) / 2});
      ASSERT_TRUE(RunUntil([&] { return kwtest::ListTicked(list, row) != before; })) << name;
      kwtest::Settle();
      return;
    }
    FAIL() << name << " is not listed";
  };
  const std::set<std::string> others = {"$mpty file.txt", "Documents/$uarterly report 2026.doc",
                                        "Documents/Old Letters/$etter to Anna.txt",
                                        "Pictures from the holiday/$each at sunset.jpg"};
  fs::create_directories(dir.Path("first"));
  fs::create_directories(dir.Path("second"));
  auto recoveredFiles = [&](const fs::path& dest) {
    std::set<std::string> files;
    for (const std::string& name : Tree(dest))
      if (fs::is_regular_file(dest / name)) files.insert(name);
    return files;
  };

  // Everything, then one file unticked.
  form->acFilesSelectAll->Execute();
  clickTick("$EADME.TXT");
  Click(form->btnRecover);
  Recover(dir.Path("first"));
  EXPECT_EQ(recoveredFiles(dir.Path("first")), others);

  // One file ticked, then everything inverted: the folders come ticked, that file does not.
  Click(form->btnGotoStep2);
  form->acFilesSelectNone->Execute();
  clickTick("$EADME.TXT");
  form->acFilesInvertSel->Execute();
  Click(form->btnRecover);
  Recover(dir.Path("second"));
  EXPECT_EQ(recoveredFiles(dir.Path("second")), others);
}

// The real message boxes: the question and the end are shown by the window's own thread while
// the engine waits, and they say what the user reads.
TEST_F(RecoveryWindow, TheQuestionAndTheEndAreRealBoxesOfTheWindowsThread) {
  kw::Application->MessageBoxHook = nullptr;
  Scan({"I:\\"});
  const fs::path dest = dir.Path("real");
  fs::create_directories(dest);
  Write(dest / "$EADME.TXT", "old");
  Tick({"I:\\$EADME.TXT"});
  form->rbPrompt->SetChecked(true);
  form->cbxCreateFolders->SetChecked(false);
  form->edDestFolder->SetText(dest.string());
  {
    TBoxAnswerer person({{"Confirmation", IDYES}, {"Infromation", IDOK}});
    Click(form->btnStartRecovery);
    ASSERT_TRUE(RunUntil([&] { return person.seen.size() == 2 && Idle(); })) << person.seen.size();
    EXPECT_EQ(person.seen[0].text, "File $EADME.TXT already exists. Overwrite?");
    EXPECT_EQ(person.seen[1].text, "Recovery completed!");
    for (const auto& box : person.seen) EXPECT_EQ(box.thread, GetCurrentThreadId()) << box.text;
  }
  EXPECT_TRUE(Bytes(dest / "$EADME.TXT") == Bytes(kVolumes / "fatcases.orig" / "readme"));

  // A file that could not be written is named in the end's box.
  Write(dest / "Documents", "in the way");
  Tick({"I:\\Documents\\Old Letters\\$etter to Anna.txt"});
  form->cbxCreateFolders->SetChecked(true);
  TBoxAnswerer person({{"Recovery failed", IDOK}});
  Click(form->btnStartRecovery);
  ASSERT_TRUE(RunUntil([&] { return person.seen.size() == 1 && Idle(); }));
  EXPECT_TRUE(person.seen[0].text.starts_with("Recovery ended: no file could be written.\r\n\r\n0 of 1 files "
                                              "recovered.\r\n\r\n1 file(s) could not be written:"))
      << person.seen[0].text;
}

// Stopped on the way through the files of three drives, ticked with folders not kept (so that
// many share a target name), the end's box counts every file ticked as the files to recover.
TEST_F(RecoveryWindow, AStopAcrossSeveralDrivesCountsEveryTickedFile) {
  kw::Application->MessageBoxHook = nullptr;
  Scan({"E:\\", "I:\\", "J:\\"});
  const std::vector<kw::PFileInfo> files = AllFiles();
  {
    kw::TEngineGuard guard(kw::EngineLock());
    for (kw::PFileInfo file : files) file->Tick = 1;
  }
  ASSERT_GT(files.size(), 1000u);
  const fs::path dest = dir.Path("several");
  fs::create_directories(dest);
  form->cbxCreateFolders->SetChecked(false);
  form->edDestFolder->SetText(dest.string());
  TBoxAnswerer person({{"Recovery stopped", IDOK}});
  PostMessageA(form->btnStartRecovery->Handle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(RunUntil([&] { return form->pbEntireProgress->Position() > 0; }));
  Click(form->btnStopRecovery);
  ASSERT_TRUE(RunUntil([&] { return person.seen.size() == 1 && Idle(); }));
  const std::string text = person.seen[0].text;
  EXPECT_TRUE(text.starts_with("Recovery was stopped by the user.")) << text;
  EXPECT_NE(text.find(" of " + std::to_string(files.size()) + " files recovered."), std::string::npos) << text;
}

// Closing the window while a recovery runs stops the run, lets the engine finish with it, and
// frees the engine without announcing an end nobody waits for.
TEST_F(RecoveryWindow, ClosingTheWindowDuringARecoveryStopsItFirst) {
  Scan({"I:\\"});
  const fs::path dest = dir.Path("closing");
  PromptOverExistingTargets(dest);
  // The user answers the first question, then closes the window.
  answers = {IDYES};
  onBox = [&] { PostMessageA(form->Handle(), WM_CLOSE, 0, 0); };
  form->edDestFolder->SetText(dest.string());
  Click(form->btnStartRecovery);
  ASSERT_TRUE(RunUntil([] { return kw::UndeleteMaster == nullptr; })) << "the engine was not freed";
  EXPECT_EQ(boxes.size(), 1u) << "one question, and no end announced";
  EXPECT_EQ(Bytes(dest / three[1]), "old");
  EXPECT_EQ(Bytes(dest / three[2]), "old");
  EXPECT_TRUE(Idle());
}

// A question the run sent just before the window was closed reaches the window after the close
// has stopped the run: it is answered as Cancel and not shown.
TEST_F(RecoveryWindow, AQuestionOnItsWayWhenTheWindowClosesIsNotShown) {
  Scan({"I:\\"});
  const fs::path dest = dir.Path("late");
  PromptOverExistingTargets(dest);
  // A message ahead of the close holds this thread until the run's next question is on its way.
  std::atomic<bool> queued{false};
  const std::function<void()> wake = kw::WakeMainThread();
  kw::SetWakeMainThread([&queued, wake] {
    queued = true;
    if (wake) wake();
  });
  const HWND holder = kw::AllocateHWnd(kw::TWndMethod([&](kw::TMessage& m) {
    if (m.Msg != WM_USER) return;
    const DWORD start = GetTickCount();
    while (!queued && GetTickCount() - start < 5000) Sleep(1);
  }));
  answers = {IDYES};
  onBox = [&] {
    if (boxes.size() > 1) return;
    queued = false;
    PostMessageA(holder, WM_USER, 0, 0);
    PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
  };
  form->edDestFolder->SetText(dest.string());
  Click(form->btnStartRecovery);
  const bool freed = RunUntil([] { return kw::UndeleteMaster == nullptr; });
  kw::SetWakeMainThread(wake);
  kw::DeallocateHWnd(holder);
  ASSERT_TRUE(freed) << "the engine was not freed";
  EXPECT_TRUE(queued) << "the next question never came";
  ASSERT_EQ(boxes.size(), 1u) << "the question that came after the close was shown: "
                              << (boxes.empty() ? std::string("(none)") : boxes.back().text);
  EXPECT_EQ(Bytes(dest / three[1]), "old");
}

// A close posted while a question is on screen (the system's restart manager or another program
// may send one) answers the question as Cancel; the window closes once the run has ended.
TEST_F(RecoveryWindow, ClosingWhileAQuestionIsOpenAnswersItCancelAndClosesAfterTheRun) {
  kw::Application->MessageBoxHook = nullptr;
  const fs::path dest = dir.Path("closing-question");
  // The question itself, then the save dialog that "No" opens.
  const std::vector<std::pair<std::string, int>> scripts[] = {{{"Confirmation", 0}},
                                                              {{"Confirmation", IDNO}, {"Save As", 0}}};
  saveDialog->answer = TScriptedSaveDialog::kRealDialog;
  for (const auto& script : scripts) {
    form->Show();
    if (!kw::UndeleteMaster) form->sTabSheet1Show(form.get());  // the engine the last close freed
    Scan({"I:\\"});
    PromptOverExistingTargets(dest);
    form->edDestFolder->SetText(dest.string());
    TBoxAnswerer person(script, form->Handle());
    Click(form->btnStartRecovery);
    ASSERT_TRUE(RunUntil([&] { return kw::UndeleteMaster == nullptr; })) << "the engine was not freed";
    EXPECT_FALSE(IsWindowVisible(form->Handle())) << "the window closed";
    EXPECT_EQ(person.seen.size(), script.size()) << "the questions, the last answered by the close";
    for (const std::string& name : three) EXPECT_EQ(Bytes(dest / name), "old") << name;
    EXPECT_TRUE(Idle());
  }
}

constexpr const char* kGaveUpWaiting = "The engine's threads did not end in time; waiting for them while freeing it";

// Holds the engine's own thread (never this one) when it logs a line with `where` in it, until the
// window logs that it gave up waiting for the engine: an engine that does not end while the
// window waits for it. Freeing the engine then joins the thread as it goes on.
class TEngineHold {
 public:
  explicit TEngineHold(const std::string& where) : state_(std::make_shared<TState>()) {
    state_->where = where;
    state_->window = GetCurrentThreadId();
    kw::LogJournal->AddListener([state = state_](kw::TMessageType level, const std::string& line) { state->Hear(level, line); });
  }
  ~TEngineHold() { state_->Release(); }
  bool Holding() const {
    std::lock_guard guard(state_->lock);
    return state_->holding;
  }
  // Whether the window gave up, with a warning, while it held the engine.
  bool GaveUpWhileHolding() const {
    std::lock_guard guard(state_->lock);
    return state_->gaveUp;
  }

 private:
  struct TState {
    std::mutex lock;
    std::condition_variable released;
    std::string where;
    DWORD window = 0;
    bool holding = false, done = false, gaveUp = false;
    void Hear(kw::TMessageType level, const std::string& line) {
      std::unique_lock guard(lock);
      if (line.find(kGaveUpWaiting) != std::string::npos) {
        gaveUp = gaveUp || (holding && level == kw::mtWarning);
        done = true;
        released.notify_all();
      } else if (!done && GetCurrentThreadId() != window && line.find(where) != std::string::npos) {
        holding = true;
        released.wait_for(guard, std::chrono::seconds(30), [this] { return done; });  // a bound for a failing test
      }
    }
    void Release() {
      std::lock_guard guard(lock);
      done = true;
      released.notify_all();
    }
  };
  std::shared_ptr<TState> state_;
};

// The window waits 10 seconds for the engine's threads to end before it frees the engine
// anyway: after a scan and after a recovery, each held up here, the wait gives up at its limit
// with a warning, and the window closes.
TEST_F(RecoveryWindow, TheWaitForAnEngineThatDoesNotEndGivesUpAtItsLimit) {
  EXPECT_EQ(form->EngineStopWaitMs, 10000u);
  form->EngineStopWaitMs = 300;
  const fs::path dest = dir.Path("held");
  // The second drive's scan is started by the first drive's scanning thread.
  const struct {
    const char* name;
    const char* where;
  } cases[] = {{"scan", "Scanning disk [-k-]"}, {"recovery", "was overwritten"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form->Show();
    if (!kw::UndeleteMaster) form->sTabSheet1Show(form.get());  // the engine the last close freed
    TEngineHold hold(c.where);
    if (std::string(c.name) == "scan") {
      kw::TStringList roots;
      roots.Add("I:\\");
      roots.Add("K:\\");
      kw::TScanMask mask;
      mask.Filter.Masks = "*.*";
      mask.Folders = &roots;
      ASSERT_EQ(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN), 0);
    } else {
      Scan({"I:\\"});
      PromptOverExistingTargets(dest);
      form->rbOverwrite->SetChecked(true);
      form->edDestFolder->SetText(dest.string());
      Click(form->btnStartRecovery);
    }
    ASSERT_TRUE(RunUntil([&] { return hold.Holding(); })) << "the engine was not held";
    PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(RunUntil([] { return kw::UndeleteMaster == nullptr; })) << "the engine was not freed";
    EXPECT_TRUE(hold.GaveUpWhileHolding());
    EXPECT_FALSE(IsWindowVisible(form->Handle())) << "the window closed";
  }
}

}  // namespace
