// The FAT parsers over arbitrary bytes: the boot sector, its geometry and the file-system
// detection, then every 32 bytes after the boot sector as a directory entry, with long-name
// groups put together as a directory walk would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/FatLayout.h"
#include "engine/UndeleteClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kw;
  const ByteView bytes(data, size);
  DetectFileSystemType(bytes);
  uint32_t clusterCount = 0xFFFF;
  if (const auto boot = ParseFatBootSector(bytes)) {
    CheckFatGeometry(*boot);
    if (const auto geometry = MakeFatGeometry(*boot)) {
      clusterCount = geometry->ClusterCount;
      for (uint32_t cluster = 0; cluster < 64; ++cluster) {
        const ByteView entry = bytes.from(cluster * 4 % 512);
        DecodeFatEntry(geometry->FatType, cluster, entry);
        geometry->EndsChain(cluster * 977);
        geometry->FatEntryOffset(cluster);
      }
    }
  }
  std::vector<TLongNameEntry> group;
  for (size_t at = 512; at + kDirEntrySize <= size; at += kDirEntrySize) {
    const ByteView raw = bytes.from(at);
    const TFatDirEntry entry = ParseDirEntry(raw).value();
    switch (ClassifyDirEntry(entry, clusterCount)) {
      case deLongName:
        group.push_back(ParseLongNameEntry(raw).value());
        break;
      case deShort:
        AssembleLongName(group, entry);
        ShortNameText(entry.Name);
        group.clear();
        break;
      default:
        group.clear();
    }
  }
  return 0;
}
