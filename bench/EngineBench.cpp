// The engine end to end on volume images, for comparing it with other recovery tools:
//   engine-bench [--recover DIR] [--list FILE] IMAGE...
// Maps the images to E:, F:, ..., runs CreateEngine, RefreshDisks and one StartScan over all of
// them; with --recover it recovers every found file (folders expanded) into DIR/E, DIR/F, ...,
// keeping the folder structure and naming targets as the window does (names made safe, a
// second file of one name numbered "_1"); with --list it writes one JSON object per found entry
// and line. Names are written in UTF-8.
// Prints last: scan_s=... entries=... files=... recover_s=... bytes=... peak_rss_kb=...
// base_rss_kb=... bytes_per_entry=...
// Exit code 2, with the engine's error lines on stderr, when a volume cannot be scanned; 1 when
// files could not be recovered whole.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "Files.h"
#include "ProcStatus.h"
#include "base/Thread.h"
#include "engine/FilesMasterList.h"
#include "engine/RecoveryTargets.h"
#include "engine/UndeleteCore.h"
#include "engine/UndeleteErr.h"
#include "sys/Drives.h"
#include "sys/Text.h"

namespace {

namespace fs = std::filesystem;
using kw::PFileInfo;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point From) { return std::chrono::duration<double>(Clock::now() - From).count(); }

void Pump(const std::atomic<bool>& Done) {
  while (!Done) kw::CheckSynchronize(10);
}

// Marks Done and wakes the pumping thread at once, so the time measured ends with the event.
void Finish(std::atomic<bool>& Done) {
  Done = true;
  kw::TThread::Queue(nullptr, [] {});
}

// Code-page text in UTF-8.
std::string Utf8(const std::string& Text) {
  std::string out;
  for (char16_t c : kw::sys::AnsiToWide(Text)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string JsonText(const std::string& Text) {
  std::string out = "\"";
  for (char c : Utf8(Text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A volume's root is listed as the window shows it, "E:\".
std::string ListedPath(PFileInfo Entry) {
  const std::string path = kw::GetEntryFullPath(Entry);
  return Entry->Parent ? path : path + "\\";
}

void WriteList(const std::string& File) {
  std::ofstream out(File, std::ios::binary);
  kw::TEngineGuard guard(kw::EngineLock());
  for (int32_t i = 0; i < kw::MasterList->Count(); ++i) {
    const PFileInfo e = kw::MasterList->GetEntry(i);
    out << "{\"path\": " << JsonText(ListedPath(e)) << ", \"size\": " << e->Size
        << ", \"folder\": " << (e->IsFolder ? "true" : "false") << ", \"condition\": " << e->Condition
        << ", \"ctime\": " << e->CreationTime << ", \"mtime\": " << e->LastWriteTime << ", \"attr\": " << e->Attributes
        << "}\n";
  }
}

// The target of "E:\DOCS\$eport.doc" under DIR/E/, planned as the window plans it with its
// folders kept; the part below DIR in UTF-8, its folders made. Empty when there is no safe one.
std::string TargetFor(const std::string& Dir, const std::string& FullPath) {
  const std::vector<std::string> names = kw::SplitSourcePath(FullPath);
  const std::string volume = Dir + kw::SanitizeNameComponent(names.front().substr(0, 1)) + "\\";
  kw::TTargetPlan plan = kw::PlanTarget(names, volume, true);
  if (plan.FileName.empty()) return {};
  auto native = [&](const std::string& Path) { return Dir + Utf8(Path.substr(Dir.size())); };
  for (std::string& folder : plan.Folders) folder = native(folder);
  plan.Folders.insert(plan.Folders.begin(), volume);
  kw::MakeTargetFolders(plan);
  return native(plan.FileName);
}

// The engine's warnings and errors, from whichever thread logs them.
class TProblems {
 public:
  void Add(kw::TMessageType Level, const std::string& Line) {
    if (Level < kw::mtWarning) return;
    std::lock_guard guard(Lock_);
    Lines_.push_back(Line);
    if (Level == kw::mtError) ++Errors_;
  }
  // Prints what came since the last call; true when an error or a volume that could not be
  // scanned was among it.
  bool Report() {
    std::lock_guard guard(Lock_);
    bool failed = Errors_ > 0;
    for (const std::string& line : Lines_) {
      std::cerr << line << "\n";
      if (line.find("can't be scanned") != std::string::npos) failed = true;
    }
    Lines_.clear();
    Errors_ = 0;
    return failed;
  }

 private:
  std::mutex Lock_;
  std::vector<std::string> Lines_;
  int Errors_ = 0;
};

int Usage() {
  std::cerr << "usage: engine-bench [--recover DIR] [--list FILE] IMAGE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string recoverDir, listFile;
  std::vector<std::string> images;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--recover" || arg == "--list") && i + 1 < argc) {
      (arg == "--recover" ? recoverDir : listFile) = argv[++i];
    } else if (arg.starts_with("--")) {
      return Usage();
    } else {
      images.push_back(arg);
    }
  }
  if (images.empty() || images.size() > 22) return Usage();

  kw::TStringList roots;
  for (size_t i = 0; i < images.size(); ++i) {
    const char letter = static_cast<char>('E' + i);
    if (!fs::is_regular_file(images[i]) || !kw::sys::MapDriveImage(letter, images[i])) {
      std::cerr << "engine-bench: cannot map " << images[i] << "\n";
      return 2;
    }
    roots.Add(std::string(1, letter) + ":\\");
  }

  const long baseKb = kw::bench::OwnStatusKb("VmRSS");
  // The kernel reports VmHWM as the larger of the resident set now and a peak it records, from
  // per-CPU counts that lag, when memory is unmapped: read after the engine is freed alone, it
  // can fall below what the engine held. The peak is the highest of a read at each stage.
  long peakKb = 0;
  auto notePeak = [&] { peakKb = std::max(peakKb, kw::bench::OwnStatusKb("VmHWM")); };
  const auto scanStart = Clock::now();
  kw::CreateEngine();
  TProblems problems;
  kw::LogJournal->AddListener([&](kw::TMessageType Level, const std::string& Line) { problems.Add(Level, Line); });
  std::atomic<bool> scanned{false};
  kw::UndeleteMaster->SetOnScanComplete([&](int32_t) { Finish(scanned); });
  kw::UndeleteMaster->RefreshDisks();
  kw::TScanMask mask;
  mask.Filter.Masks = "*.*";
  mask.Folders = &roots;
  if (kw::IsFatalError(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN))) {
    problems.Report();
    std::cerr << "engine-bench: the scan did not start\n";
    return 2;
  }
  Pump(scanned);
  notePeak();
  const double scanSeconds = Seconds(scanStart);
  if (problems.Report()) {
    std::cerr << "engine-bench: a volume could not be scanned\n";
    return 2;
  }

  std::vector<PFileInfo> topEntries;
  int32_t entries = 0, files = 0;
  {
    kw::TEngineGuard guard(kw::EngineLock());
    entries = kw::MasterList->Count();
    for (int32_t i = 0; i < entries; ++i) {
      const PFileInfo e = kw::MasterList->GetEntry(i);
      if (!e->IsFolder) ++files;
      if (!e->Parent) topEntries.push_back(e);
    }
  }
  if (!listFile.empty()) WriteList(listFile);

  double recoverSeconds = 0;
  uint64_t bytes = 0;
  bool recoveryFailed = false;
  std::string dir;
  if (!recoverDir.empty() && !topEntries.empty()) {
    std::error_code error;
    fs::create_directories(recoverDir, error);
    dir = fs::weakly_canonical(recoverDir, error).string() + "/";
    std::atomic<int32_t> failed{0};
    kw::UndeleteMaster->OnRecoveryQuery = [&](kw::TRecoveryQuery Stage, std::string& Name) {
      if (Stage == kw::rqTargetName) Name = TargetFor(dir, Name);
      if (Stage == kw::rqTargetExists) Name = kw::FirstFreeName(Name, kw::TargetNameTaken);
      if (Stage == kw::rqCreateFailed) ++failed;
    };
    std::atomic<bool> recovered{false};
    kw::UndeleteMaster->OnRecoveryDone = [&] { Finish(recovered); };
    const auto recoverStart = Clock::now();
    kw::UndeleteMaster->RecoverFiles(topEntries);
    Pump(recovered);
    notePeak();
    recoverSeconds = Seconds(recoverStart);
    recoveryFailed = problems.Report();
    if (failed) std::cerr << "engine-bench: " << failed << " target(s) could not be created\n";
    recoveryFailed = recoveryFailed || failed;
  }
  notePeak();
  kw::FreeEngine();
  notePeak();
  // The bench's own walk of what was written comes after the peak is taken.
  if (!dir.empty()) bytes = kw::bench::BytesBelow(dir);
  const long perEntry = entries > 0 ? (peakKb - baseKb) * 1024 / entries : 0;
  std::printf("scan_s=%.3f entries=%d files=%d recover_s=%.3f bytes=%llu peak_rss_kb=%ld base_rss_kb=%ld "
              "bytes_per_entry=%ld\n",
              scanSeconds, entries, files, recoverSeconds, static_cast<unsigned long long>(bytes), peakKb, baseKb,
              perEntry);
  return recoveryFailed ? 1 : 0;
}
