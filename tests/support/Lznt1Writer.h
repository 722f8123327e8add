// Writes LZNT1 data for tests: chunk by chunk with chosen tokens (to hit exact offset-bit
// boundaries and malformed cases), or a whole buffer compressed greedily.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kw::test {

class Lznt1ChunkWriter {
 public:
  Lznt1ChunkWriter& Literal(uint8_t byte);
  Lznt1ChunkWriter& Literals(std::span<const uint8_t> bytes);
  // A back-reference, encoded with the offset bits of the bytes written so far in this chunk.
  Lznt1ChunkWriter& Match(size_t displacement, size_t length);
  // A raw 16-bit token, for malformed cases.
  Lznt1ChunkWriter& RawToken(uint16_t token);
  size_t Written() const { return written_; }
  // The chunk: its compressed header, then the tokens.
  std::vector<uint8_t> Finish() const;

 private:
  void NextItem(bool isToken);

  std::vector<uint8_t> tokens_;
  size_t flagAt_ = 0;
  unsigned items_ = 8;  // items in the current group; 8 opens a new flag byte
  size_t written_ = 0;
};

// A stored (uncompressed) chunk of exactly the bytes given.
std::vector<uint8_t> Lznt1StoredChunk(std::span<const uint8_t> bytes);

// The whole buffer as LZNT1 chunks of 4096 bytes, each compressed when that makes it smaller.
std::vector<uint8_t> Lznt1Compress(std::span<const uint8_t> data);

unsigned Lznt1OffsetBits(size_t written);

}  // namespace kw::test
