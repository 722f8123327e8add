// An NTFS scanner over a volume image behind a drive letter (N: unless told), with what it found
// by full path and a way to read each entry back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/FilesMasterList.h"
#include "engine/NtfsUndelete.h"
#include "support/MappedImage.h"
#include "support/TestScanHost.h"

namespace kw::test {

class NtfsScanFixture {
 public:
  static constexpr char Letter = kNtfsImageLetter;

  explicit NtfsScanFixture(const std::string& imagePath, char letter = Letter)
      : mapped_(letter, imagePath), scanner_(std::make_unique<TNtfsScanner>(letter, Host)) {}
  ~NtfsScanFixture() { scanner_.reset(); }

  bool Mapped() const { return mapped_.Mapped(); }
  TNtfsScanner& Scanner() { return *scanner_; }

  // Opens the volume and runs the first pass on this thread; the pass's code, or the open's
  // when fatal.
  int32_t Scan() {
    const int32_t open = scanner_->OpenVolume();
    if (IsFatalError(open)) return open;
    scanner_->Stopped = false;
    const int32_t code = scanner_->Scan();
    scanner_->Stopped = true;
    return code;
  }

  // The entry with that full path ("N:\Docs\a.txt"), nil when there is none.
  PFileInfo Find(const std::string& path) {
    for (int32_t i = 0; i < Host.List.Count(); ++i)
      if (GetEntryFullPath(Host.List.GetEntry(i)) == path) return Host.List.GetEntry(i);
    return nullptr;
  }
  // Full paths of every entry, files and folders, in the order found.
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < Host.List.Count(); ++i) paths.push_back(GetEntryFullPath(Host.List.GetEntry(i)));
    return paths;
  }
  TNtfsFileInfo* Info(PFileInfo entry) { return Host.List.GetData<TNtfsFileInfo>(entry, DATA_NTFS_FILE); }

  // The whole stream read through a recovery stream, in reads of `step` bytes.
  std::vector<uint8_t> Recover(PFileInfo entry, const std::string& stream = "", int32_t step = 65536) {
    auto source = TNtfsRecoveryStream::CreateNamed(*scanner_, stream, entry);
    std::vector<uint8_t> bytes, block(static_cast<size_t>(step));
    for (int32_t got; (got = source->Read(block.data(), step)) > 0;) bytes.insert(bytes.end(), block.begin(), block.begin() + got);
    return bytes;
  }

  TestScanHost Host;

 private:
  MappedImage mapped_;
  std::unique_ptr<TNtfsScanner> scanner_;
};

}  // namespace kw::test
