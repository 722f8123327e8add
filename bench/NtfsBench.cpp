// The NTFS engine at the scale of a busy volume: a scan over 50,000 MFT records (deleted files
// in deleted folders, with conditions from $Bitmap), reading every file found back, and LZNT1
// expansion of compressed units.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "engine/Lznt1.h"
#include "support/Lznt1Writer.h"
#include "support/NtfsImageBuilder.h"
#include "support/NtfsScanFixture.h"
#include "Timing.h"

namespace {

// Each char is widened on its own, which holds for the ASCII prefixes and digits used here.
std::u16string Name(const char* prefix, int n) {
  const std::string text = prefix + std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

int main() {
  using namespace kw;
  using bench::Time;
  using test::MftRecordBuilder;
  // Files take records from 16 + 2 000 up to 49 999, which makes 47 984 deleted files, the 48,000
  // of the label.
  constexpr uint32_t Records = 50000, Folders = 2000;
  test::NtfsImageBuilder volume(4096, 40000, 1024, Records);
  const uint64_t time = 0x01DA000000000000ull;
  // The fixed seed builds the same image and the same text on every run.
  std::mt19937 rng(1);
  // Folders take records 16..2 015 and name record 5 as their parent.
  for (uint32_t f = 0; f < Folders; ++f)
    volume.SetRecord(16 + f, MftRecordBuilder().Flags(MftRecordBuilder::IsDirectory).StdInfo(time, time, 0x10)
                                 .FileName(5, Name("folder", static_cast<int>(f))).Build());
  uint64_t lcn = volume.FirstDataCluster();
  const std::vector<uint8_t> small(300, 'x');
  for (uint32_t n = 16 + Folders; n < Records; ++n) {
    MftRecordBuilder file;
    // Each file's parent is a random folder record in 16..2 015.
    file.Flags(0).StdInfo(time, time, 0x20).FileName(16 + rng() % Folders, Name("file", static_cast<int>(n)));
    // Every fourth file gets two runs of 2 clusters, at lcn and lcn + 3 with one cluster between
    // them; lcn then moves on by 6. From L the clusters used are L, L+1, L+3 and L+4, and the next
    // file starts at L+6. The bound keeps the runs below cluster 40 000.
    if (n % 4 == 0 && lcn + 8 < 40000) {
      const test::RunSpec runs[] = {{2, static_cast<int64_t>(lcn)}, {2, static_cast<int64_t>(lcn + 3)}};
      file.NonResidentData(runs, 4 * 4096);
      lcn += 6;
    } else {
      file.ResidentData(small);
    }
    volume.SetRecord(n, file.Build());
  }
  const std::string image = (std::filesystem::temp_directory_path() / "kw-ntfs-bench.img").string();
  volume.Save(image);
  {
    // The fixture is destroyed at the closing brace, before the image file is removed.
    test::NtfsScanFixture scan(image);
    Time("scan 50,000 records (48,000 deleted files)", [&] { scan.Scan(); });
    std::printf("%-44s %10d\n", "  files found", static_cast<int>(scan.Host.Found.size()));
    size_t bytes = 0;
    Time("read every file found back", [&] {
      for (int32_t i = 0; i < scan.Host.List.Count(); ++i)
        if (!scan.Host.List.GetEntry(i)->IsFolder) bytes += scan.Recover(scan.Host.List.GetEntry(i)).size();
    });
    std::printf("%-44s %10.1f MB\n", "  bytes read", bytes / 1048576.0);
  }
  std::filesystem::remove(image);

  std::vector<uint8_t> text;
  const char* words[] = {"volume ", "cluster ", "record ", "stream ", "folder ", "deleted\n"};
  // Random words fill the buffer past 64 KiB; the resize cuts it to exactly 65 536 bytes.
  while (text.size() < 65536)
    for (const char* c = words[rng() % 6]; *c; ++c) text.push_back(static_cast<uint8_t>(*c));
  text.resize(65536);
  // Compression runs once, outside the timing, so only expansion is measured.
  const auto packed = test::Lznt1Compress(text);
  std::vector<uint8_t> unit(65536);
  Time("LZNT1: expand 1,024 units of 64 KiB (64 MiB)", [&] {
    // The same packed unit is expanded 1 024 times into one 64 KiB buffer: 64 MiB of output.
    for (int i = 0; i < 1024; ++i) Lznt1Decompress(unit, packed);
  });
  return 0;
}
