// LZNT1, the compression of NTFS compressed attributes: a compression unit is stored as a series
// of chunks, each of which expands to at most 4096 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kw {

inline constexpr size_t Lznt1ChunkSize = 4096;

// Expands the chunks of source into dest. Returns the bytes written, or -1 when the data is
// malformed (a chunk that leaves the source, a stored chunk that is not 4096 bytes, a token or
// back-reference that leaves its chunk) or dest lacks room for a whole chunk.
int64_t Lznt1Decompress(std::span<uint8_t> dest, std::span<const uint8_t> source);

// True when the first chunk header of data says compressed (bit 15 of the 16-bit header).
bool IsCompressedChunk(std::span<const uint8_t> data);

}  // namespace kw
