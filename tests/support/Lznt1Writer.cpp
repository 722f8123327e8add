/*
 * Produces LZNT1 data: chunks of at most 4096 uncompressed bytes, each behind a 2-byte header.
 * Inside a compressed chunk, items come in groups of up to eight, each group led by a flag byte
 * whose set bits mark 2-byte back-references. Lznt1ChunkWriter lets a test place literals, matches
 * or raw tokens by hand, and counts the bytes they expand to because that count sets how a token
 * divides its bits. Lznt1Compress drives it with a greedy matcher per 4096-byte piece.
 */
#include "support/Lznt1Writer.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace kw::test {
namespace {

// The header is stored little-endian before the body.
std::vector<uint8_t> WithHeader(uint16_t header, std::span<const uint8_t> body) {
  std::vector<uint8_t> chunk(body.size() + 2);
  chunk[0] = static_cast<uint8_t>(header);
  chunk[1] = static_cast<uint8_t>(header >> 8);
  std::copy(body.begin(), body.end(), chunk.begin() + 2);
  return chunk;
}

}  // namespace

// Displacement bits start at 4 for up to 16 bytes written and grow by one with each doubling, up
// to 12. For written = 17, n = 16 gives 5 bits.
unsigned Lznt1OffsetBits(size_t written) {
  unsigned bits = 4;
  for (size_t n = written - 1; n >= 16 && bits < 12; n >>= 1) ++bits;
  return bits;
}

void Lznt1ChunkWriter::NextItem(bool isToken) {
  // A new flag byte is reserved in the stream whenever eight items have followed the previous one.
  if (items_ == 8) {
    flagAt_ = tokens_.size();
    tokens_.push_back(0);
    items_ = 0;
  }
  if (isToken) tokens_[flagAt_] = static_cast<uint8_t>(tokens_[flagAt_] | 1u << items_);
  ++items_;
}

Lznt1ChunkWriter& Lznt1ChunkWriter::Literal(uint8_t byte) {
  NextItem(false);
  tokens_.push_back(byte);
  ++written_;
  return *this;
}

Lznt1ChunkWriter& Lznt1ChunkWriter::Literals(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) Literal(b);
  return *this;
}

Lznt1ChunkWriter& Lznt1ChunkWriter::Match(size_t displacement, size_t length) {
  const unsigned bits = Lznt1OffsetBits(written_);
  // At 100 bytes written, bits is 7, so displacement runs 1 to 128 and length 3 to 511 + 3 = 514.
  if (displacement < 1 || displacement > (size_t{1} << bits) || length < 3 || length > (0xFFFFu >> bits) + 3u)
    throw std::invalid_argument("back-reference out of range for its position");
  // Displacement minus 1 fills the top bits and length minus 3 the rest.
  RawToken(static_cast<uint16_t>((displacement - 1) << (16 - bits) | (length - 3)));
  written_ += length;
  return *this;
}

Lznt1ChunkWriter& Lznt1ChunkWriter::RawToken(uint16_t token) {
  NextItem(true);
  tokens_.push_back(static_cast<uint8_t>(token));
  tokens_.push_back(static_cast<uint8_t>(token >> 8));
  return *this;
}

std::vector<uint8_t> Lznt1ChunkWriter::Finish() const {
  const size_t stored = tokens_.size() + 2;
  // The low 12 bits hold the chunk's full size, header included, minus 3; the high nibble differs
  // from the stored header's by its top bit.
  return WithHeader(static_cast<uint16_t>(0xB000 | (stored - 3)), tokens_);
}

std::vector<uint8_t> Lznt1StoredChunk(std::span<const uint8_t> bytes) {
  return WithHeader(static_cast<uint16_t>(0x3000 | ((bytes.size() + 2 - 3) & 0x0FFF)), bytes);
}

namespace {

// One chunk compressed greedily: the longest match among the recent positions with the same
// three leading bytes.
std::vector<uint8_t> CompressChunk(std::span<const uint8_t> in) {
  Lznt1ChunkWriter writer;
  // Maps each 3-byte prefix to the positions where it occurs, oldest first.
  std::unordered_map<uint32_t, std::vector<size_t>> seen;
  auto key = [&](size_t i) { return uint32_t{in[i]} | uint32_t{in[i + 1]} << 8 | uint32_t{in[i + 2]} << 16; };
  size_t i = 0;
  while (i < in.size()) {
    size_t bestLength = 0, bestDisplacement = 0;
    // No match is tried at position 0 or with fewer than 3 bytes left.
    if (i > 0 && in.size() - i >= 3) {
      const unsigned bits = Lznt1OffsetBits(i);
      const size_t maxLength = std::min<size_t>((0xFFFFu >> bits) + 3u, in.size() - i);
      const auto found = seen.find(key(i));
      if (found != seen.end()) {
        // Scans at most the 32 newest candidates, stopping at the first one beyond the
        // displacement range.
        for (auto at = found->second.rbegin(); at != found->second.rend() && at - found->second.rbegin() < 32; ++at) {
          const size_t displacement = i - *at;
          if (displacement > (size_t{1} << bits)) break;
          size_t length = 0;
          while (length < maxLength && in[*at + length] == in[i + length]) ++length;
          if (length > bestLength) bestLength = length, bestDisplacement = displacement;
        }
      }
    }
    const size_t step = bestLength >= 3 ? bestLength : 1;
    if (bestLength >= 3) writer.Match(bestDisplacement, bestLength);
    else writer.Literal(in[i]);
    // Every covered position is indexed, so later matches can start inside this one.
    for (size_t k = i; k < i + step; ++k)
      if (in.size() - k >= 3) seen[key(k)].push_back(k);
    i += step;
  }
  return writer.Finish();
}

}  // namespace

std::vector<uint8_t> Lznt1Compress(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at < data.size(); at += 4096) {
    const auto piece = data.subspan(at, std::min<size_t>(4096, data.size() - at));
    auto chunk = CompressChunk(piece);
    // Only a full 4096-byte piece that does not shrink is stored; a shorter last piece stays
    // compressed.
    if (chunk.size() >= piece.size() + 2 && piece.size() == 4096) chunk = Lznt1StoredChunk(piece);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace kw::test
