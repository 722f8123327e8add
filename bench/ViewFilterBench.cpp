// The found-files view at the scale of a large volume: 200 000 files in 2 000 folders, filtered
// the ways the main window filters them (name masks, the chosen folder, a size range), and the
// column texts of 10 000 rows served as the virtual list asks for them.
// Prints one line per measure with the fastest and the mean of its runs.
//
// With arguments, `engine_viewfilter_bench FILES FOLDERS MASK...`, it fills FILES files named
// like "$000123X.TXT" in FOLDERS folders instead and times each wildcard MASK as the window
// applies it from the name filter.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "NumberedFiles.h"
#include "Timing.h"
#include "base/StringList.h"
#include "engine/FilesMasterList.h"
#include "engine/RegEx.h"
#include "engine/UndeleteCore.h"

namespace {

using namespace kw;

constexpr int Folders = 2000;
constexpr int Files = 200000;
constexpr int Runs = 5;
constexpr int ServedRows = 10000;

using bench::Report;

template <class F>
std::vector<double> Measure(F&& Work) {
  return bench::MeasureRuns(Runs, Work);
}

// A volume's worth of found entries: a root, folders two levels deep under it, and files spread
// over the folders in the order a scan finds them.
std::vector<PFileInfo> FillMasterList() {
  static const char* const extensions[] = {".txt", ".doc", ".jpg", ".dat", ".TXT", ".docx", ".pdf"};
  TFileInfo root;
  root.Name = "E:";
  root.IsFolder = true;
  PFileInfo rootEntry = MasterList->AddEntry(root);
  std::vector<PFileInfo> folders;
  for (int i = 0; i < Folders; ++i) {
    TFileInfo folder;
    folder.Name = "Folder" + std::to_string(i);
    folder.IsFolder = true;
    folder.Parent = i < 50 ? rootEntry : folders[i % 50];
    folders.push_back(MasterList->AddEntry(folder));
  }
  TListFilter& view = MasterList->ListFilter();
  for (int i = 0; i < Files; ++i) {
    TFileInfo file;
    file.Name = "Document " + std::to_string(i) + extensions[i % 7];
    file.Size = (static_cast<int64_t>(i) * 7919) % 5000000;
    file.Condition = static_cast<int16_t>(i % 101);
    file.CreationTime = 132000000000000000LL + i * 10000000LL;
    file.LastWriteTime = file.CreationTime + 3600 * 10000000LL;
    file.Parent = folders[(i * 13) % Folders];
    view.AddIfMatches(MasterList->AddEntry(file));
  }
  return folders;
}

// Files named "$000123X.TXT", the view showing every one.
void FillNumberedFiles(int Files, int FolderCount) {
  TListFilter& view = MasterList->ListFilter();
  for (const PFileInfo file : bench::AddNumberedFiles(Files, FolderCount)) view.AddIfMatches(file);
}

TFileFilter NameFilter(std::string Text) {
  TFileFilter filter;
  WildcardToRegEx(Text);
  filter.Masks = Text;
  filter.Flags = FILTER_NAME;
  return filter;
}

void MeasureFilter(const char* What, TFileFilter Filter) {
  const auto ms = Measure([&] {
    Filter.Masks = Filter.Masks.Text();  // a new assignment: the view is rebuilt every run
    UndeleteMaster->ApplyFilter(Filter);
  });
  char rows[32];
  std::snprintf(rows, sizeof rows, "%d rows", MasterList->ListFilter().Count());
  Report(What, ms, rows);
}

}  // namespace

int MeasureMasks(int Files, int FolderCount, char** Masks, int MaskCount) {
  CreateEngine();
  bench::Time("fill", [&] { FillNumberedFiles(Files, FolderCount); });
  for (int k = 0; k < MaskCount; ++k) {
    const std::string what = "filter \"" + std::string(Masks[k]) + "\"";
    // The list as it was, then the mask: the whole pass at once.
    UndeleteMaster->ApplyFilter(TFileFilter{});
    const auto whole = bench::MeasureRuns(3, [&] { UndeleteMaster->ApplyFilter(NameFilter(Masks[k])); });
    char rows[96];
    std::snprintf(rows, sizeof rows, "%d rows", MasterList->ListFilter().Count());
    Report((what + " at once").c_str(), whole, rows);
    // As the window applies it: pieces of 512 entries until 15 ms have passed, then the
    // window's input. The longest slice is the longest the window waits for the filter.
    UndeleteMaster->ApplyFilter(TFileFilter{});
    TListFilter& view = MasterList->ListFilter();
    double longest = 0;
    int slices = 0;
    const auto sliced = bench::MeasureRuns(1, [&] {
      view.BeginFilter(NameFilter(Masks[k]));
      for (bool ended = false; !ended;) {
        const auto start = std::chrono::steady_clock::now();
        do ended = view.ContinueFilter(512);
        while (!ended && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(15));
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
        ++slices;
      }
    });
    std::snprintf(rows, sizeof rows, "%d rows, %d slices, longest %.1f ms", view.Count(), slices, longest);
    Report((what + " in slices").c_str(), sliced, rows);
  }
  FreeEngine();
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 3) return MeasureMasks(std::atoi(argv[1]), std::atoi(argv[2]), argv + 3, argc - 3);
  CreateEngine();
  MasterList->ListFilter().SetColumns({dffFileName, dffCondition, dffFileType, dffFilePath, dffFileSize, dffLastWriteTime});

  std::vector<PFileInfo> folders;
  const auto fill = Measure([&] {
    if (!folders.empty()) {
      FreeEngine();
      CreateEngine();
      MasterList->ListFilter().SetColumns(
          {dffFileName, dffCondition, dffFileType, dffFilePath, dffFileSize, dffLastWriteTime});
    }
    folders = FillMasterList();
  });
  Report("fill 200000 files in 2000 folders", fill);

  MeasureFilter("filter \"\" (every file)", TFileFilter{});
  MeasureFilter("filter \"*.txt\"", NameFilter("*.txt"));
  MeasureFilter("filter \"*.txt;*.doc\"", NameFilter("*.txt;*.doc"));
  TFileFilter folder;
  folder.Flags = FILTER_FOLDER;
  folder.Folder = folders[Folders / 2];
  MeasureFilter("filter by a folder", folder);
  TFileFilter size;
  size.Flags = FILTER_SIZE | FILTER_SIZE_BETWEEN;
  size.SizeFrom = 100000;
  size.SizeTo = 1000000;
  MeasureFilter("filter by a size range", size);

  UndeleteMaster->ApplyFilter(TFileFilter{});
  TListFilter& view = MasterList->ListFilter();
  const int32_t rows = view.Count();
  const auto serve = Measure([&] {
    TStringList texts;
    for (int i = 0; i < ServedRows; ++i) {
      texts.Clear();
      const int32_t row = static_cast<int32_t>((static_cast<int64_t>(i) * 7717) % rows);
      TEngineGuard guard(EngineLock());
      if (PFileInfo entry = view.GetRow(row)) (void)entry->Tick;
      view.GetRowTexts(row, texts);
    }
  });
  Report("serve 10000 rows of column texts", serve);
  FreeEngine();
  return 0;
}
