// The POSIX drive table: letters mapped to volume images, with the volume facts read from the
// image's boot sector (and, for FAT, its allocation table).
#include "sys/Drives.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sys/ByteView.h"
#include "sys/LastError.h"
#include "sys/posix/Posix.h"

namespace kw::sys {

namespace {

struct MappedDrive {
  std::string image;
  DriveKind kind = DriveKind::Fixed;
};

std::mutex tableLock;
std::map<char, MappedDrive> table;
std::atomic<std::uint32_t> errorMode{0};

char Letter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::optional<MappedDrive> Lookup(char letter) {
  std::lock_guard lock(tableLock);
  const auto found = table.find(Letter(letter));
  if (found == table.end()) return std::nullopt;
  return found->second;
}

// Reads count bytes at offset (fewer at the end of the image). The buffer never grows past
// what the image holds, whatever a damaged boot sector asks for.
bool ReadImage(const std::string& image, std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(image, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
  const std::uint64_t available = offset < size ? size - offset : 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, available));
  in.seekg(static_cast<std::streamoff>(offset));
  bytes.resize(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

// What the boot sector of a FAT or NTFS volume says about it.
struct Volume {
  std::string fileSystem;  // "FAT", "FAT32" or "NTFS"
  int fatBits = 0;         // 12, 16 or 32 for FAT
  std::string label;
  std::uint32_t serial = 0;
  std::uint32_t bytesPerSector = 0;
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t totalClusters = 0;
  std::uint64_t fatOffset = 0;  // first allocation table, in bytes
  std::uint64_t fatBytes = 0;
};

std::string Label(ByteView sector, std::size_t offset) {
  const auto bytes = sector.sub(offset, 11);
  if (!bytes) return {};
  std::string label(reinterpret_cast<const char*>(bytes->data()), 11);
  while (!label.empty() && (label.back() == ' ' || label.back() == 0)) label.pop_back();
  return label == "NO NAME" ? std::string() : label;
}

bool PowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

std::optional<Volume> ParseNtfs(ByteView sector) {
  Volume v;
  v.fileSystem = "NTFS";
  const std::uint32_t bps = sector.u16at(0x0B).value_or(0);
  const std::uint8_t rawSpc = sector.u8at(0x0D).value_or(0);
  // Cluster sizes above 64 KiB are written as a negative power of two.
  const std::uint32_t spc = rawSpc > 0x80 ? (256 - rawSpc < 32 ? 1u << (256 - rawSpc) : 0) : rawSpc;
  const std::uint64_t totalSectors = sector.u64at(0x28).value_or(0);
  if (bps < 512 || bps > 4096 || !PowerOfTwo(bps) || !PowerOfTwo(spc)) return std::nullopt;
  v.bytesPerSector = bps;
  v.sectorsPerCluster = spc;
  const std::uint64_t clusters = totalSectors / spc;
  v.totalClusters = clusters > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(clusters);
  v.serial = static_cast<std::uint32_t>(sector.u64at(0x48).value_or(0));
  return v;  // the label lives in the $Volume file, which this table does not read
}

std::optional<Volume> ParseFat(ByteView sector) {
  const std::uint32_t bps = sector.u16at(0x0B).value_or(0);
  const std::uint32_t spc = sector.u8at(0x0D).value_or(0);
  const std::uint32_t reserved = sector.u16at(0x0E).value_or(0);
  const std::uint32_t fats = sector.u8at(0x10).value_or(0);
  const std::uint32_t rootEntries = sector.u16at(0x11).value_or(0);
  const std::uint32_t total16 = sector.u16at(0x13).value_or(0);
  const std::uint32_t fat16Size = sector.u16at(0x16).value_or(0);
  const std::uint32_t totalSectors = total16 != 0 ? total16 : sector.u32at(0x20).value_or(0);
  const std::uint32_t fatSize = fat16Size != 0 ? fat16Size : sector.u32at(0x24).value_or(0);
  if (bps < 512 || bps > 4096 || !PowerOfTwo(bps) || !PowerOfTwo(spc) || reserved == 0 || fats == 0 || fatSize == 0)
    return std::nullopt;
  const std::uint64_t rootSectors = (rootEntries * 32ull + bps - 1) / bps;
  const std::uint64_t dataStart = reserved + std::uint64_t{fats} * fatSize + rootSectors;
  if (totalSectors <= dataStart) return std::nullopt;
  Volume v;
  v.bytesPerSector = bps;
  v.sectorsPerCluster = spc;
  v.totalClusters = static_cast<std::uint32_t>((totalSectors - dataStart) / spc);
  v.fatBits = v.totalClusters < 4085 ? 12 : v.totalClusters < 65525 ? 16 : 32;
  v.fileSystem = v.fatBits == 32 ? "FAT32" : "FAT";
  v.fatOffset = std::uint64_t{reserved} * bps;
  v.fatBytes = std::uint64_t{fatSize} * bps;
  // The extended boot record (signature 0x28 or 0x29) holds the serial and the label.
  const std::size_t ext = v.fatBits == 32 ? 0x40 : 0x24;
  const std::uint8_t signature = sector.u8at(ext + 2).value_or(0);
  if (signature == 0x28 || signature == 0x29) {
    v.serial = sector.u32at(ext + 3).value_or(0);
    if (signature == 0x29) v.label = Label(sector, ext + 7);
  }
  return v;
}

std::optional<Volume> ReadVolume(const std::string& root) {
  if (root.empty()) {
    SetLastError(kErrorInvalidParameter);
    return std::nullopt;
  }
  const auto drive = Lookup(root[0]);
  if (!drive) {
    SetLastError(kErrorPathNotFound);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadImage(drive->image, 0, 512, bytes) || bytes.size() < 512) {
    SetLastError(kErrorNotReady);
    return std::nullopt;
  }
  const ByteView sector(bytes.data(), bytes.size());
  const auto oem = sector.sub(3, 8);
  const bool ntfs = oem && std::string(reinterpret_cast<const char*>(oem->data()), 8) == "NTFS    ";
  auto volume = ntfs ? ParseNtfs(sector) : ParseFat(sector);
  if (!volume) SetLastError(kErrorUnrecognizedVolume);
  return volume;
}

// Free clusters from the first allocation table, read a window at a time; entries the image
// lacks count as used. NTFS keeps its free space in the $Bitmap file, which this table does not
// read: 0.
std::atomic<std::uint64_t> largestTableRead{0};

std::uint32_t FreeClusters(const std::string& image, const Volume& v) {
  if (v.fatBits == 0) return 0;
  std::ifstream in(image, std::ios::binary);
  if (!in) return 0;
  // Whole entries per window (a multiple of 4 bytes and of 3 bytes for two FAT12 entries).
  constexpr std::uint64_t kWindowBytes = 3 * 4 * 2048;
  const std::uint64_t end = std::uint64_t{v.totalClusters} + 2;
  std::vector<std::uint8_t> window;
  std::uint32_t free = 0;
  for (std::uint64_t first = 2; first < end;) {
    // The window starts at the entry pair (FAT12) or entry that holds cluster "first".
    const std::uint64_t startByte = v.fatBits == 12 ? first / 2 * 3 : first * (v.fatBits / 8);
    const std::uint64_t want = std::min(kWindowBytes, v.fatBytes > startByte ? v.fatBytes - startByte : 0);
    if (want == 0) break;
    window.resize(static_cast<std::size_t>(want));
    for (std::uint64_t most = largestTableRead; want > most && !largestTableRead.compare_exchange_weak(most, want);) {
    }
    in.clear();
    in.seekg(static_cast<std::streamoff>(v.fatOffset + startByte));
    in.read(reinterpret_cast<char*>(window.data()), static_cast<std::streamsize>(want));
    window.resize(static_cast<std::size_t>(in.gcount()));
    const ByteView table(window.data(), window.size());
    const std::uint64_t before = first;
    for (; first < end; ++first) {
      std::optional<std::uint32_t> entry;
      if (v.fatBits == 12) {
        const auto pair = table.u16at(static_cast<std::size_t>(first * 3 / 2 - startByte));
        if (pair) entry = first % 2 ? *pair >> 4 : *pair & 0x0FFF;
      } else if (v.fatBits == 16) {
        entry = table.u16at(static_cast<std::size_t>(first * 2 - startByte));
      } else {
        const auto value = table.u32at(static_cast<std::size_t>(first * 4 - startByte));
        if (value) entry = *value & 0x0FFFFFFF;
      }
      if (!entry) break;
      if (*entry == 0) ++free;
    }
    if (first == before) break;  // the image ends inside the table
  }
  return free;
}

}  // namespace

std::uint64_t LargestTableRead() { return largestTableRead.load(); }

std::string DeviceImagePath(const std::string& path) {
  // "\\.\X:" exactly: the volume itself, not a file on it.
  if (path.size() != 6 || path.rfind("\\\\.\\", 0) != 0 || path[5] != ':') return {};
  const auto drive = Lookup(path[4]);
  return drive ? drive->image : std::string();
}

std::uint32_t LogicalDrives() {
  std::lock_guard lock(tableLock);
  std::uint32_t bits = 0;
  for (const auto& [letter, drive] : table) bits |= 1u << (letter - 'A');
  SetLastError(kErrorSuccess);
  return bits;
}

DriveKind DriveKindOf(const std::string& root) {
  if (root.empty()) return DriveKind::NoRootDir;
  const auto drive = Lookup(root[0]);
  return drive ? drive->kind : DriveKind::NoRootDir;
}

bool QueryVolume(const std::string& root, VolumeInfo& info) {
  const auto volume = ReadVolume(root);
  if (!volume) return false;
  info.Label = volume->label;
  info.Serial = volume->serial;
  info.MaxComponentLength = 255;
  info.Flags = 0x06;  // case-preserved names, Unicode on disk
  info.FileSystemName = volume->fileSystem;
  SetLastError(kErrorSuccess);
  return true;
}

bool QueryClusters(const std::string& root, ClusterGeometry& geometry) {
  const auto volume = ReadVolume(root);
  if (!volume) return false;
  geometry.SectorsPerCluster = volume->sectorsPerCluster;
  geometry.BytesPerSector = volume->bytesPerSector;
  geometry.TotalClusters = volume->totalClusters;
  geometry.FreeClusters = FreeClusters(Lookup(root[0])->image, *volume);
  SetLastError(kErrorSuccess);
  return true;
}

bool QueryDiskSizes(const std::string& root, DiskSizes& sizes) {
  ClusterGeometry geometry;
  if (!QueryClusters(root, geometry)) return false;
  const std::uint64_t clusterBytes = std::uint64_t{geometry.SectorsPerCluster} * geometry.BytesPerSector;
  sizes.Total = clusterBytes * geometry.TotalClusters;
  sizes.TotalFree = sizes.FreeToCaller = clusterBytes * geometry.FreeClusters;
  return true;
}

bool MapDriveImage(char letter, const std::string& imagePath, DriveKind kind) {
  letter = Letter(letter);
  if (letter < 'A' || letter > 'Z') {
    SetLastError(kErrorInvalidDrive);
    return false;
  }
  std::lock_guard lock(tableLock);
  table[letter] = MappedDrive{imagePath, kind};
  SetLastError(kErrorSuccess);
  return true;
}

void UnmapDrive(char letter) {
  std::lock_guard lock(tableLock);
  table.erase(Letter(letter));
}

std::uint32_t SetErrorModeFlags(std::uint32_t mode) { return errorMode.exchange(mode); }

}  // namespace kw::sys
