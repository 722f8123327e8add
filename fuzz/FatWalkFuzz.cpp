// A whole FAT volume image as the input: the scanner opens it through a drive letter, walks
// it, and every file it finds is read back through the recovery stream.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FatUndelete.h"
#include "support/TestScanHost.h"
#include "sys/Drives.h"

namespace {

// One image file per process, rewritten for every input.
const std::string& ImagePath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("kw-fat-walk-" + std::to_string(getpid()) + ".img")).string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kw;
  {
    std::ofstream out(ImagePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  sys::MapDriveImage('W', ImagePath());
  {
    test::TestScanHost host;
    TFatScanner scanner('W', host);
    // InitVolume, not OpenVolume: the volume facts come from the test seam, not from the engine.
    if (scanner.InitVolume() == ERR_NO_ERROR) {
      scanner.Stopped = false;
      scanner.Scan();  // on this (the main) thread the marshalled calls run inline
      std::vector<uint8_t> block(65536);
      for (int32_t i = 0; i < host.List.Count(); ++i) {
        const PFileInfo entry = host.List.GetEntry(i);
        if (entry->IsFolder || entry->Size > (1 << 20)) continue;
        TFatRecoveryStream stream(scanner, entry);
        while (stream.Read(block.data(), int32_t(block.size())) > 0) {
        }
      }
    }
  }
  sys::UnmapDrive('W');
  std::remove(ImagePath().c_str());
  return 0;
}
