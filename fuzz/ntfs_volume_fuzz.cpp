// Fuzzes the NTFS scanner over a whole (small) volume image: the boot sector checks, the runs
// of $MFT, every record with its attribute list, the folder chains, the conditions from $Bitmap,
// and the recovery stream over every stream of every file found.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/NtfsScanFixture.h"

namespace {

// The image file of this process, in the build folder (libFuzzer may end the process without
// running destructors), removed when it ends normally.
struct ImageFile {
  std::string Path = (std::filesystem::path(KW_BINARY_DIR) / ("ntfs-fuzz-" + std::to_string(getpid()) + ".img")).string();
  ~ImageFile() { std::filesystem::remove(Path); }
};

const std::string& ImagePath() {
  static const ImageFile file;
  return file.Path;
}

// Reads at most 1 MiB of a stream: a fuzzed size may be anything.
void ReadSome(kw::TRecoveryStream& stream) {
  uint8_t block[16384];
  for (int i = 0; i < 64 && stream.Read(block, sizeof block) > 0; ++i) {
  }
  stream.Seek(0, kw::soEnd);
  stream.Read(block, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kw;
  {
    std::ofstream out(ImagePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  test::NtfsScanFixture scan(ImagePath());
  scan.Scan();
  TMftParser* parser = scan.Scanner().Parser();
  for (int32_t i = 0; parser != nullptr && i < scan.Host.List.Count(); ++i) {
    const PFileInfo entry = scan.Host.List.GetEntry(i);
    const TNtfsFileInfo* info = scan.Info(entry);
    if (entry->IsFolder || info == nullptr) continue;
    for (const auto& stream : parser->GetStreams(*info)) ReadSome(*TNtfsRecoveryStream::CreateNamed(scan.Scanner(), stream.Name, entry));
  }
  return 0;
}
