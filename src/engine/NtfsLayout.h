// NTFS on-disk structures, one place per structure: the byte offset of each field read, with its
// width and meaning. All values are little-endian and are read through a ByteView.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kw::ntfs {

// The boot sector, the first sector of the volume.
namespace boot {
inline constexpr size_t OemId = 0x03;              // 8 bytes: "NTFS    "
inline constexpr size_t BytesPerSector = 0x0B;     // 2 bytes
inline constexpr size_t SectorsPerCluster = 0x0D;  // 1 byte, unsigned
inline constexpr size_t TotalSectors = 0x28;       // 8 bytes: sectors of the volume
inline constexpr size_t MftCluster = 0x30;         // 8 bytes: first cluster of $MFT
inline constexpr size_t MftMirrCluster = 0x38;     // 8 bytes: first cluster of $MFTMirr (records 0-3)
inline constexpr size_t ClustersPerRecord = 0x40;  // 4 bytes; a negative low byte -n means 2^n bytes
inline constexpr size_t KeptSize = 92;             // bytes 0x00..0x5B are kept by the parser
inline constexpr size_t ReadSize = 512;
inline constexpr char OemText[] = "NTFS    ";
}  // namespace boot

// The MFT record (FILE record) header.
namespace record {
inline constexpr size_t Signature = 0x00;    // 4 bytes: "FILE"
inline constexpr size_t UsaOffset = 0x04;    // 2 bytes: offset of the update-sequence array
inline constexpr size_t UsaCount = 0x06;     // 2 bytes: entries of the array (the USN + one per 512 bytes)
inline constexpr size_t FirstAttr = 0x14;    // 2 bytes: offset of the first attribute
inline constexpr size_t Flags = 0x16;        // 2 bytes: InUse, IsDirectory
inline constexpr size_t BaseRecord = 0x20;   // 8 bytes: base record reference; 0 in a base record
inline constexpr size_t RecordNumber = 0x2C; // 4 bytes: this record's number (NTFS 3.1 headers)
inline constexpr size_t HeaderSize = 0x30;   // a header that holds RecordNumber
inline constexpr uint16_t InUse = 0x0001;
inline constexpr uint16_t IsDirectory = 0x0002;
inline constexpr uint32_t FileMagic = 0x454C4946;  // "FILE"
inline constexpr size_t FixupStride = 512;        // fix-ups protect every 512 bytes, whatever the sector size
}  // namespace record

// The header shared by every attribute, then the resident and non-resident parts.
namespace attr {
inline constexpr size_t Type = 0x00;         // 4 bytes; EndMarker ends the record's attributes
inline constexpr size_t Length = 0x04;       // 4 bytes: the whole attribute
inline constexpr size_t NonResident = 0x08;  // 1 byte: 0 resident, else non-resident
inline constexpr size_t NameLength = 0x09;   // 1 byte: UTF-16 units
inline constexpr size_t NameOffset = 0x0A;   // 2 bytes
inline constexpr size_t Flags = 0x0C;        // 2 bytes: Compressed, Encrypted, Sparse
inline constexpr size_t Id = 0x0E;           // 2 bytes: attribute id, unique in its record
inline constexpr size_t MinLength = 0x10;    // the common header
inline constexpr size_t ResidentMin = 0x18;  // the resident header
// resident
inline constexpr size_t ValueLength = 0x10;  // 4 bytes
inline constexpr size_t ValueOffset = 0x14;  // 2 bytes
// non-resident
inline constexpr size_t StartVcn = 0x10;         // 8 bytes: first VCN of this extent
inline constexpr size_t RunsOffset = 0x20;       // 2 bytes: offset of the mapping pairs
inline constexpr size_t CompressionUnit = 0x22;  // 1 byte: log2 of clusters per compression unit
inline constexpr size_t AllocatedSize = 0x28;    // 8 bytes: the bytes of the clusters given to it
inline constexpr size_t DataSize = 0x30;         // 8 bytes: the stream's size in bytes
inline constexpr size_t NonResidentMin = 0x40;   // the non-resident header

inline constexpr uint32_t EndMarker = 0xFFFFFFFF;
inline constexpr uint16_t IsCompressed = 0x0001;

inline constexpr uint32_t StandardInformation = 0x10;
inline constexpr uint32_t AttributeList = 0x20;
inline constexpr uint32_t FileName = 0x30;
inline constexpr uint32_t Data = 0x80;
inline constexpr uint32_t Bitmap = 0xB0;
inline constexpr uint32_t LoggedUtilityStream = 0x100;
}  // namespace attr

// The value of $STANDARD_INFORMATION.
namespace stdinfo {
inline constexpr size_t CreationTime = 0x00;    // 8 bytes, FILETIME (UTC)
inline constexpr size_t LastWriteTime = 0x08;   // 8 bytes, FILETIME (UTC)
inline constexpr size_t FileAttributes = 0x20;  // 4 bytes, FILE_ATTRIBUTE_* bits
inline constexpr size_t MinSize = 0x24;
inline constexpr uint32_t CompressedBit = 0x0800;
inline constexpr uint32_t EncryptedBit = 0x4000;
}  // namespace stdinfo

// The value of $FILE_NAME.
namespace filename {
inline constexpr size_t ParentRef = 0x00;   // 8 bytes: parent folder reference
inline constexpr size_t NameLength = 0x40;  // 1 byte: UTF-16 units
inline constexpr size_t Namespace = 0x41;   // 1 byte: 0 POSIX, 1 Win32, 2 DOS (8.3), 3 Win32 and DOS
inline constexpr size_t Name = 0x42;        // 2 x NameLength bytes, UTF-16
inline constexpr uint8_t DosNamespace = 2;
}  // namespace filename

// One entry of an $ATTRIBUTE_LIST value.
namespace listentry {
inline constexpr size_t Type = 0x00;       // 4 bytes
inline constexpr size_t Length = 0x04;     // 2 bytes: the whole entry
inline constexpr size_t RecordRef = 0x10;  // 8 bytes: record that holds the attribute
inline constexpr size_t AttrId = 0x18;     // 2 bytes
inline constexpr size_t MinLength = 0x1A;
}  // namespace listentry

// A file reference: the record number in the low 48 bits, a sequence number above them.
inline constexpr uint64_t RecordNumberMask = 0x0000FFFFFFFFFFFFull;

// Records with a fixed role.
inline constexpr uint64_t MftRecord = 0;
inline constexpr uint64_t RootRecord = 5;
inline constexpr uint64_t BitmapRecord = 6;

}  // namespace kw::ntfs
