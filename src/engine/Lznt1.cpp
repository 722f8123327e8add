#include "engine/Lznt1.h"

#include <algorithm>
#include <cstring>

namespace kw {
namespace {

constexpr uint16_t kCompressedFlag = 0x8000;
constexpr uint16_t kStoredSizeMask = 0x0FFF;

// Offset bits of a back-reference made after `written` bytes of its chunk: enough to reach the
// chunk's start, at least 4 and at most 12.
unsigned OffsetBits(size_t written) {
  unsigned bits = 4;
  for (size_t n = written - 1; n >= 16 && bits < 12; n >>= 1) ++bits;
  return bits;
}

// Expands the tokens of one compressed chunk into out (4096 bytes); -1 when malformed.
int64_t DecodeChunk(std::span<const uint8_t> tokens, std::span<uint8_t> out) {
  size_t in = 0, written = 0;
  while (in < tokens.size()) {
    const uint8_t flags = tokens[in++];
    for (unsigned bit = 0; bit < 8 && in < tokens.size(); ++bit) {
      if ((flags >> bit & 1) == 0) {
        if (written == out.size()) return -1;
        out[written++] = tokens[in++];
        continue;
      }
      if (tokens.size() - in < 2 || written == 0) return -1;
      const uint16_t token = static_cast<uint16_t>(tokens[in] | tokens[in + 1] << 8);
      in += 2;
      const unsigned bits = OffsetBits(written);
      const size_t displacement = (token >> (16 - bits)) + 1u;
      const size_t length = (token & (0xFFFFu >> bits)) + 3u;
      if (displacement > written || length > out.size() - written) return -1;
      // Byte by byte: a length above the displacement repeats the bytes just written.
      for (size_t i = 0; i < length; ++i, ++written) out[written] = out[written - displacement];
    }
  }
  return static_cast<int64_t>(written);
}

}  // namespace

int64_t Lznt1Decompress(std::span<uint8_t> dest, std::span<const uint8_t> source) {
  size_t in = 0, out = 0;
  for (;;) {
    if (source.size() - in < 2 || out == dest.size()) return static_cast<int64_t>(out);
    const uint16_t header = static_cast<uint16_t>(source[in] | source[in + 1] << 8);
    if (header == 0) return static_cast<int64_t>(out);
    if (dest.size() - out < Lznt1ChunkSize) return -1;
    const size_t chunkEnd = in + (header & kStoredSizeMask) + 3u;
    if (chunkEnd > source.size()) return -1;
    const auto body = source.subspan(in + 2, chunkEnd - in - 2);
    const auto target = dest.subspan(out, Lznt1ChunkSize);
    in = chunkEnd;
    if ((header & kCompressedFlag) == 0) {
      if (body.size() != Lznt1ChunkSize) return -1;
      std::memcpy(target.data(), body.data(), body.size());
      out += Lznt1ChunkSize;
      continue;
    }
    const int64_t produced = DecodeChunk(body, target);
    if (produced < 0) return -1;
    out += static_cast<size_t>(produced);
    if (static_cast<size_t>(produced) == Lznt1ChunkSize) continue;
    // A short chunk is the last one. Ending the source with it, it stands for a whole chunk.
    if (in == source.size()) {
      std::fill(target.begin() + produced, target.end(), uint8_t{0});
      out += Lznt1ChunkSize - static_cast<size_t>(produced);
    }
    return static_cast<int64_t>(out);
  }
}

bool IsCompressedChunk(std::span<const uint8_t> data) { return data.size() >= 2 && data[1] >= 0x80; }

}  // namespace kw
