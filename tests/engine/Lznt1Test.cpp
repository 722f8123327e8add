/*
 * Checks LZNT1 decompression against chunks built by hand. Lznt1ChunkWriter lays literals, matches
 * and raw tokens into one chunk, and Finish gives its bytes; test helpers make stored chunks and
 * whole compressed streams. Lznt1Decompress writes into a given buffer and returns the bytes
 * produced, or -1 for malformed input. The tests pin down its rules: a chunk stands for 4096 bytes
 * unless it is a short last chunk followed by more source; decoding stops at a zero header, an
 * empty source or a full destination; and back-references may overlap their own output.
 */
#include "engine/Lznt1.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/Lznt1Writer.h"

namespace kw {
namespace {

using test::Lznt1ChunkWriter;

// The same seed gives the same bytes; each byte is the low eight bits of one generator output.
std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

int64_t Decode(std::vector<uint8_t>& dest, const std::vector<uint8_t>& source) {
  return Lznt1Decompress(dest, source);
}

// A back-reference made right after `position` literal bytes, reaching back as far as the
// offset bits of that position allow, copies the chunk's first bytes.
TEST(Lznt1, BackReferencesAtTheOffsetBitBoundaries) {
  // Each power of two is paired with the position one past it, where the offset bit count from
  // Lznt1OffsetBits may change. reach is the farthest back a match may go: at position 1 it is 1,
  // so the match repeats the one literal three times.
  for (size_t position : {1u, 2u, 15u, 16u, 17u, 32u, 33u, 64u, 65u, 128u, 129u, 256u, 257u, 512u, 513u, 1024u,
                          1025u, 2048u, 2049u, 3000u}) {
    SCOPED_TRACE(position);
    const auto literals = RandomBytes(position, static_cast<unsigned>(position));
    const size_t reach = std::min(position, size_t{1} << test::Lznt1OffsetBits(position));
    Lznt1ChunkWriter writer;
    writer.Literals(literals).Match(reach, 3);
    std::vector<uint8_t> expected = literals;
    // Copies one byte at a time from reach back, so a reach shorter than the match would repeat
    // bytes just appended.
    for (size_t i = 0; i < 3; ++i) expected.push_back(expected[expected.size() - reach]);
    expected.resize(4096, 0);  // the chunk ends the source, so it stands for a whole chunk

    // Filled with 0xEE so any byte the decoder leaves unwritten differs from the zero padding
    // expected.
    std::vector<uint8_t> out(4096, 0xEE);
    ASSERT_EQ(Decode(out, writer.Finish()), 4096);
    EXPECT_EQ(out, expected);
  }
}

TEST(Lznt1, OverlappingCopiesRepeatTheLastBytes) {
  Lznt1ChunkWriter writer;
  // A match two back of length 4093 reads bytes it has just written, giving 2 + 4093 = 4095 bytes;
  // z makes the 4096th.
  writer.Literal('a').Literal('b').Match(2, 4095 - 2);  // "ab" repeated to 4095 bytes
  writer.Literal('z');
  std::vector<uint8_t> out(8192);
  ASSERT_EQ(Decode(out, writer.Finish()), 4096);
  for (size_t i = 0; i < 4095; ++i) ASSERT_EQ(out[i], i % 2 ? 'b' : 'a') << i;
  EXPECT_EQ(out[4095], 'z');
}

TEST(Lznt1, RoundTripsStoredAndCompressedChunks) {
  // Three random chunks, then five text chunks, each shifted by its chunk number so no two are
  // alike, then a zero chunk: 9 * 4096 bytes in all.
  std::vector<uint8_t> data = RandomBytes(3 * 4096, 7);  // incompressible: stored chunks
  for (size_t i = 0; i < 5 * 4096; ++i) data.push_back(static_cast<uint8_t>("kestrowin "[i % 10] + i / 4096));
  data.resize(data.size() + 4096, 0);
  const auto packed = test::Lznt1Compress(data);
  ASSERT_LT(packed.size(), data.size());
  EXPECT_FALSE(IsCompressedChunk(packed));  // the first chunk is stored
  // One spare chunk of room, so the end comes from the source, not the destination.
  std::vector<uint8_t> out(data.size() + 4096);
  ASSERT_EQ(Lznt1Decompress(out, packed), static_cast<int64_t>(data.size()));
  out.resize(data.size());
  EXPECT_EQ(out, data);
}

TEST(Lznt1, ShortLastChunkEndsTheData) {
  const auto full = RandomBytes(4096, 1), tail = RandomBytes(100, 2);
  std::vector<uint8_t> source = test::Lznt1StoredChunk(full);
  const auto shortChunk = Lznt1ChunkWriter().Literals(tail).Finish();
  source.insert(source.end(), shortChunk.begin(), shortChunk.end());
  const auto spare = source.size();
  // The zeros after the short chunk read as a zero header, which ends the data.
  source.resize(source.size() + 40, 0);  // the rest of the cluster

  std::vector<uint8_t> out(16384);
  EXPECT_EQ(Decode(out, source), 4096 + 100);  // not padded: the source goes on after it
  source.resize(spare);
  // Cut back to the two chunks, the short one is filled out to 4096 bytes with zeros.
  EXPECT_EQ(Decode(out, source), 8192);  // padded: the source ends with it
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), out.begin() + 4096));
  EXPECT_EQ(out[4096 + 100], 0);
}

TEST(Lznt1, MalformedDataGivesMinusOne) {
  const auto full = RandomBytes(4096, 3);
  auto storedShort = test::Lznt1StoredChunk(RandomBytes(100, 4));
  auto pastSource = Lznt1ChunkWriter().Literals(RandomBytes(1000, 5)).Finish();
  pastSource.resize(pastSource.size() - 10);
  auto tokenCut = Lznt1ChunkWriter().Literal('x').RawToken(0x0000).Finish();
  tokenCut.pop_back();  // the token's second byte is missing, the header still says so
  // The header's size byte is lowered by one to agree with the dropped byte, so the chunk ends in
  // the middle of the token.
  tokenCut[0] = static_cast<uint8_t>(tokenCut[0] - 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> source;
    size_t destSize;
  } cases[] = {
      {"header 0x3000", {0x00, 0x30, 0x41, 0, 0, 0, 0, 0}, 4096},
      {"stored chunk of other than 4096 bytes", storedShort, 4096},
      {"chunk past the source", pastSource, 8192},
      {"back-reference before any byte", Lznt1ChunkWriter().RawToken(0x0000).Finish(), 4096},
      {"displacement before the chunk", Lznt1ChunkWriter().Literal('a').RawToken(0x1000).Finish(), 4096},
      {"length past 4096", Lznt1ChunkWriter().Literal('a').Match(1, 4095).Literal('b').Finish(), 4096},
      {"token cut by the chunk end", tokenCut, 4096},
      {"destination without room for a chunk", Lznt1ChunkWriter().Literal('a').Finish(), 4095},
  };
  // For length past 4096, one literal plus 4095 copied bytes already fills the chunk, leaving no
  // room for b. A 4095-byte destination can't take a whole chunk, so it fails rather than stopping
  // early.
  for (const auto& c : cases) {
    std::vector<uint8_t> out(c.destSize);
    EXPECT_EQ(Lznt1Decompress(out, c.source), -1) << c.name;
  }
}

TEST(Lznt1, EndsAtAZeroHeaderAnEmptySourceOrAFullDestination) {
  std::vector<uint8_t> out(4096);
  // An empty source and a zero header both give 0, the header even with bytes after it; two chunks
  // of q into room for one stop at 4096 without error.
  EXPECT_EQ(Lznt1Decompress(out, std::vector<uint8_t>{}), 0);
  EXPECT_EQ(Lznt1Decompress(out, std::vector<uint8_t>{0, 0, 0xB0, 0x01}), 0);
  const auto two = test::Lznt1Compress(std::vector<uint8_t>(8192, 'q'));
  EXPECT_EQ(Lznt1Decompress(out, two), 4096);
}

TEST(Lznt1, CompressedChunkFlag) {
  // The high bit of the second header byte marks a compressed chunk, so 0xB0 and 0x80 do and 0x3F
  // doesn't; one byte is too short for a header.
  EXPECT_TRUE(IsCompressedChunk(std::vector<uint8_t>{0x12, 0xB0}));
  EXPECT_TRUE(IsCompressedChunk(std::vector<uint8_t>{0x00, 0x80}));
  EXPECT_FALSE(IsCompressedChunk(std::vector<uint8_t>{0xFF, 0x3F}));
  EXPECT_FALSE(IsCompressedChunk(std::vector<uint8_t>{0xB0}));
}

}  // namespace
}  // namespace kw
