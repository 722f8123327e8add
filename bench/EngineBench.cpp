// The engine end to end on volume images, for comparing it with other recovery tools:
//   engine-bench [--recover DIR] [--list FILE] [--warm] IMAGE...
// Maps the images to E:, F:, ..., runs CreateEngine, RefreshDisks and one StartScan over all of
// them; with --recover it recovers every found file (folders expanded) into DIR/E, DIR/F, ...,
// keeping the folder structure and naming targets as the window does (names made safe, a
// second file of one name numbered "_1"); with --list it writes one JSON object per found entry
// and line. Names are written in UTF-8.
// Prints last: scan_s=... entries=... files=... recover_s=... bytes=... peak_rss_kb=...
// base_rss_kb=... code_kb=... cold_bytes_per_entry=... warm_peak_rss_kb=... warm_base_rss_kb=...
// warm_bytes_per_entry=...
// The cold figures and the times are this process's run; the warm figures come from the same
// run done again by a fresh process of this program (--warm) with its code paged in first:
// all the memory the run takes, and none of the code it pages in.
// Exit code 2, with the engine's error lines on stderr, when a volume cannot be scanned or read
// whole (the files still found are listed and recovered all the same); 1 when files could not
// be recovered whole.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// One engine's life over the mapped drives: CreateEngine, a scan, a recovery of every found file
// into RecoverDir when it is set, FreeEngine.
struct TRun {
  double ScanSeconds = 0, RecoverSeconds = 0;
  int32_t Entries = 0, Files = 0;
  long PeakKb = 0;  // the highest VmHWM read along the way
  long FileKb = 0;  // the pages of mapped files (code) resident at the end, before FreeEngine
  int Exit = 0;     // 2: a volume could not be scanned or read whole; 1: files were not recovered whole
  bool Scanned = false;  // the scan ran: what it found is listed and recovered, read whole or not
};

TRun RunEngine(kw::TStringList& Roots, const std::string& RecoverDir, const std::string& ListFile) {
  TRun run;
  // The kernel reports VmHWM as the larger of the resident set now and a peak it records, from
  // per-CPU counts that lag, when memory is unmapped: read after the engine is freed alone, it
  // can fall below what the engine held. The peak is the highest of a read at each stage.
  auto notePeak = [&] { run.PeakKb = std::max(run.PeakKb, kw::bench::OwnStatusKb("VmHWM")); };
  const auto scanStart = Clock::now();
  kw::CreateEngine();
  TProblems problems;
  kw::LogJournal->AddListener([&](kw::TMessageType Level, const std::string& Line) { problems.Add(Level, Line); });
  std::atomic<bool> scanned{false};
  kw::UndeleteMaster->SetOnScanComplete([&](int32_t) { Finish(scanned); });
  kw::UndeleteMaster->RefreshDisks();
  kw::TScanMask mask;
  mask.Filter.Masks = "*.*";
  mask.Folders = &Roots;
  if (kw::IsFatalError(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN))) {
    problems.Report();
    std::cerr << "engine-bench: the scan did not start\n";
    run.Exit = 2;
    return run;
  }
  Pump(scanned);
  notePeak();
  run.ScanSeconds = Seconds(scanStart);
  run.Scanned = true;
  // What a volume not read whole still holds is listed and recovered, as the window does.
  if (problems.Report()) {
    for (const kw::TVolumeReadErrors& volume : kw::UndeleteMaster->ScanReadErrors())
      std::cerr << "engine-bench: drive " << volume.DriveLetter << ": could not be read whole, " << volume.FilesFound
                << " file(s) found on it\n";
    std::cerr << "engine-bench: a volume could not be scanned whole\n";
    run.Exit = 2;
  }

  std::vector<PFileInfo> topEntries;
  {
    kw::TEngineGuard guard(kw::EngineLock());
    run.Entries = kw::MasterList->Count();
    for (int32_t i = 0; i < run.Entries; ++i) {
      const PFileInfo e = kw::MasterList->GetEntry(i);
      if (!e->IsFolder) ++run.Files;
      if (!e->Parent) topEntries.push_back(e);
    }
  }
  if (!ListFile.empty()) WriteList(ListFile);

  if (!RecoverDir.empty() && !topEntries.empty()) {
    std::atomic<int32_t> failed{0};
    kw::UndeleteMaster->OnRecoveryQuery = [&](kw::TRecoveryQuery Stage, std::string& Name) {
      if (Stage == kw::rqTargetName) Name = TargetFor(RecoverDir, Name);
      if (Stage == kw::rqTargetExists) Name = kw::FirstFreeName(Name, kw::TargetNameTaken);
      if (Stage == kw::rqCreateFailed) ++failed;
    };
    std::atomic<int32_t> notWritten{0}, cut{0};
    kw::UndeleteMaster->OnFileDone = [&](kw::TFileOutcome Outcome) {
      if (Outcome == kw::foCut) ++cut;
      else if (Outcome != kw::foWritten) ++notWritten;
    };
    std::atomic<bool> recovered{false};
    kw::UndeleteMaster->OnRecoveryDone = [&] { Finish(recovered); };
    const auto recoverStart = Clock::now();
    kw::UndeleteMaster->RecoverFiles(topEntries);
    Pump(recovered);
    notePeak();
    run.RecoverSeconds = Seconds(recoverStart);
    const bool problem = problems.Report();
    if (failed) std::cerr << "engine-bench: " << failed << " target(s) could not be created\n";
    if (notWritten) std::cerr << "engine-bench: " << notWritten << " file(s) could not be written\n";
    if (cut) std::cerr << "engine-bench: " << cut << " file(s) recovered in part: the volume no longer holds the rest\n";
    if ((problem || failed || notWritten) && run.Exit == 0) run.Exit = 1;
  }
  notePeak();
  run.FileKb = kw::bench::OwnFilePagesKb();
  kw::FreeEngine();
  notePeak();
  return run;
}

// The resident set (VmRSS) and its pages of mapped files, in KiB, before a run. Each is read
// twice: the first reading pages in the code that reads, which the second then counts.
std::pair<long, long> Baseline() {
  kw::bench::OwnStatusKb("VmRSS");
  kw::bench::OwnFilePagesKb();
  const long fileKb = kw::bench::OwnFilePagesKb();
  return {kw::bench::OwnStatusKb("VmRSS"), fileKb};
}

// "DIR/", the folder at Path made when it can be (a recovery into one that could not be made
// fails file by file).
std::string MadeFolder(const std::string& Path) {
  std::error_code error;
  fs::create_directories(Path, error);
  return fs::weakly_canonical(Path, error).string() + "/";
}

// The value of "Name=123" in a printed line; -1 when it is not there.
long FieldOf(const std::string& Line, const std::string& Name) {
  for (size_t at = Line.find(Name + "="); at != std::string::npos; at = Line.find(Name + "=", at + 1))
    if (at == 0 || Line[at - 1] == ' ') return std::strtol(Line.c_str() + at + Name.size() + 1, nullptr, 10);
  return -1;
}

// What this program prints when started again with Args (its errors go to this one's stderr);
// empty when it could not be started.
std::string OutputOfSelf(std::vector<std::string> Args) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (std::string& arg : Args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const bool started = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char chunk[512];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(n));
  close(out[0]);
  if (started) waitpid(child, nullptr, 0);
  return started ? text : std::string();
}

int Usage() {
  std::cerr << "usage: engine-bench [--recover DIR] [--list FILE] [--warm] IMAGE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string recoverDir, listFile;
  std::vector<std::string> images;
  bool warmOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--recover" || arg == "--list") && i + 1 < argc) {
      (arg == "--recover" ? recoverDir : listFile) = argv[++i];
    } else if (arg == "--warm") {
      warmOnly = true;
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
  const std::string dir = recoverDir.empty() ? std::string() : MadeFolder(recoverDir);

  if (warmOnly) {
    // The code of the program and its libraries is paged in before the base is taken, as a
    // timing with a warm page cache reads no disk: what the run adds is its own heap, stacks
    // and written data.
    kw::bench::PageInCode();
    malloc_trim(0);  // what reading the mappings took from the heap
    if (!kw::bench::ResetPeak()) std::cerr << "engine-bench: the peak could not be started anew\n";
    const auto [baseKb, baseFileKb] = Baseline();
    const TRun warm = RunEngine(roots, dir, listFile);
    if (!warm.Scanned) return 2;
    std::printf("entries=%d files=%d warm_peak_rss_kb=%ld warm_base_rss_kb=%ld warm_code_kb=%ld "
                "warm_bytes_per_entry=%ld\n",
                warm.Entries, warm.Files, warm.PeakKb, baseKb, warm.FileKb - baseFileKb,
                warm.Entries > 0 ? (warm.PeakKb - baseKb) * 1024 / warm.Entries : 0);
    return warm.Exit;
  }

  // The cold run: the process as it starts, each page of code counted as the engine first runs it.
  const auto [baseKb, baseFileKb] = Baseline();
  const TRun cold = RunEngine(roots, dir, listFile);
  if (!cold.Scanned) return 2;
  const long codeKb = cold.FileKb - baseFileKb;

  // The warm run does it all again in a fresh process of this program, recovering into a
  // scratch folder that goes afterwards.
  std::vector<std::string> args = {argv[0], "--warm"};
  std::string scratch;
  if (!dir.empty()) {
    std::string pattern = dir + ".warm-run-XXXXXX";
    if (mkdtemp(pattern.data())) scratch = pattern;
    args.insert(args.end(), {"--recover", scratch});
  }
  args.insert(args.end(), images.begin(), images.end());
  const std::string warm = dir.empty() || !scratch.empty() ? OutputOfSelf(args) : std::string();
  if (!scratch.empty()) {
    std::error_code error;
    fs::remove_all(scratch, error);
  }

  // The bench's own walk of what was written comes after the peaks are taken.
  const uint64_t bytes = dir.empty() ? 0 : kw::bench::BytesBelow(dir);
  const long perEntry = cold.Entries > 0 ? (cold.PeakKb - baseKb) * 1024 / cold.Entries : 0;
  std::printf("scan_s=%.3f entries=%d files=%d recover_s=%.3f bytes=%llu peak_rss_kb=%ld base_rss_kb=%ld "
              "code_kb=%ld cold_bytes_per_entry=%ld warm_peak_rss_kb=%ld warm_base_rss_kb=%ld "
              "warm_bytes_per_entry=%ld\n",
              cold.ScanSeconds, cold.Entries, cold.Files, cold.RecoverSeconds, static_cast<unsigned long long>(bytes),
              cold.PeakKb, baseKb, codeKb, perEntry, FieldOf(warm, "warm_peak_rss_kb"),
              FieldOf(warm, "warm_base_rss_kb"), FieldOf(warm, "warm_bytes_per_entry"));
  return cold.Exit;
}
