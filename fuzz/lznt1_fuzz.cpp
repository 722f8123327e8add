// Fuzzes the LZNT1 decoder with a destination of one 64 KiB compression unit.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Lznt1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> unit(65536);
  const std::span<const uint8_t> source(data, size);
  const int64_t written = kw::Lznt1Decompress(unit, source);
  if (written > static_cast<int64_t>(unit.size())) __builtin_trap();
  (void)kw::IsCompressedChunk(source);
  return 0;
}
