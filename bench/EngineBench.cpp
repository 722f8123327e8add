// The engine end to end on volume images, for comparing it with other recovery tools:
//   engine-bench [--recover DIR] [--list FILE] IMAGE...
// Maps the images to E:, F:, ..., runs CreateEngine, RefreshDisks and one StartScan over all of
// them; with --recover it recovers every found file (folders expanded) into DIR, keeping the
// folder structure (E:\DOCS\$eport.doc lands at DIR/E/DOCS/$eport.doc, a named stream beside
// its file as "name:stream"); with --list it writes one JSON object per found entry and line.
// Prints last: scan_s=... entries=... files=... recover_s=... bytes=... peak_rss_kb=...
// The Windows build (run under Wine) takes drive letters ("E:") already mapped to volumes in
// place of images.
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/Thread.h"
#include "engine/FilesMasterList.h"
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

// Code-page text as a JSON string.
std::string JsonText(const std::string& Text) {
  std::string out = "\"";
  for (char16_t c : kw::sys::AnsiToWide(Text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else if (c < 0x80) {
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
  return out + "\"";
}

void WriteList(const std::string& File) {
  std::ofstream out(File, std::ios::binary);
  kw::TEngineGuard guard(kw::EngineLock());
  for (int32_t i = 0; i < kw::MasterList->Count(); ++i) {
    const PFileInfo e = kw::MasterList->GetEntry(i);
    out << "{\"path\": " << JsonText(kw::GetEntryFullPath(e)) << ", \"size\": " << e->Size
        << ", \"folder\": " << (e->IsFolder ? "true" : "false") << ", \"condition\": " << e->Condition
        << ", \"ctime\": " << e->CreationTime << ", \"mtime\": " << e->LastWriteTime << ", \"attr\": " << e->Attributes
        << "}\n";
  }
}

// "E:\DOCS\$eport.doc" -> DIR/E/DOCS/$eport.doc, its folders made. A "/" or ":" inside a name
// would make a folder or a stream of its own: it becomes "_".
std::string TargetFor(const fs::path& Dir, const std::string& FullPath) {
  std::string relative = FullPath;
  if (relative.size() >= 2 && relative[1] == ':') relative.erase(1, 1);
  for (char& c : relative) {
    if (c == '/' || c == ':') c = '_';
    if (c == '\\') c = '/';
  }
  const fs::path target = Dir / relative;
  std::error_code ignored;
  fs::create_directories(target.parent_path(), ignored);
  return target.string();
}

uint64_t BytesBelow(const fs::path& Dir) {
  uint64_t total = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(Dir, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_regular_file()) total += it->file_size();
  return total;
}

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
#ifdef _WIN32
    if (images[i].size() != 2 || images[i][1] != ':') {
      std::cerr << "engine-bench: " << images[i] << " is not a drive letter\n";
      return 1;
    }
    const char letter = images[i][0];
#else
    const char letter = static_cast<char>('E' + i);
    if (!fs::is_regular_file(images[i]) || !kw::sys::MapDriveImage(letter, images[i])) {
      std::cerr << "engine-bench: cannot map " << images[i] << "\n";
      return 1;
    }
#endif
    roots.Add(std::string(1, letter) + ":\\");
  }

  const auto scanStart = Clock::now();
  kw::CreateEngine();
  std::atomic<bool> scanned{false};
  kw::UndeleteMaster->SetOnScanComplete([&](int32_t) { scanned = true; });
  kw::UndeleteMaster->RefreshDisks();
  kw::TScanMask mask;
  mask.Filter.Masks = "*.*";
  mask.Folders = &roots;
  if (kw::IsFatalError(kw::UndeleteMaster->StartScan(mask, kw::OP_SCAN))) {
    std::cerr << "engine-bench: the scan did not start\n";
    return 1;
  }
  Pump(scanned);
  const double scanSeconds = Seconds(scanStart);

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
  if (!recoverDir.empty() && !topEntries.empty()) {
    const fs::path dir = recoverDir;
    fs::create_directories(dir);
    std::atomic<int32_t> failed{0};
    kw::UndeleteMaster->OnRecoveryQuery = [&](kw::TRecoveryQuery Stage, std::string& Name) {
      if (Stage == kw::rqTargetName) Name = TargetFor(dir, Name);
      if (Stage == kw::rqCreateFailed) ++failed;  // rqTargetExists: the same name overwrites
    };
    std::atomic<bool> recovered{false};
    kw::UndeleteMaster->OnRecoveryDone = [&] { recovered = true; };
    const auto recoverStart = Clock::now();
    kw::UndeleteMaster->RecoverFiles(topEntries);
    Pump(recovered);
    recoverSeconds = Seconds(recoverStart);
    bytes = BytesBelow(dir);
    if (failed) std::cerr << "engine-bench: " << failed << " target(s) could not be created\n";
  }
  kw::FreeEngine();

#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS memory{};
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  const long peakKb = static_cast<long>(memory.PeakWorkingSetSize / 1024);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const long peakKb = usage.ru_maxrss;
#endif
  std::printf("scan_s=%.3f entries=%d files=%d recover_s=%.3f bytes=%llu peak_rss_kb=%ld\n", scanSeconds, entries, files,
              recoverSeconds, static_cast<unsigned long long>(bytes), peakKb);
  return 0;
}
