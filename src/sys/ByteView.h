// A read-only window on on-disk bytes that refuses every read past its end. Every parser reads
// its fields through one, so a bound is checked in one place instead of at every field.
// Multi-byte values are little-endian, as all FAT and NTFS structures are.
// It needs nothing of the system; it sits in sys so that the seam's own reading of a volume's
// boot sector goes through it too. Every layer above knows it as kw::ByteView (base/ByteView.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kw::sys {

class ByteView {
 public:
  constexpr ByteView() = default;
  ByteView(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
  constexpr ByteView(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.data() ? bytes.size() : 0) {}

  constexpr const uint8_t* data() const { return data_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

  // True when [offset, offset + count) lies inside the view (no overflow on huge values).
  constexpr bool has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }

  std::optional<uint8_t> u8at(size_t offset) const { return read<uint8_t>(offset); }
  std::optional<uint16_t> u16at(size_t offset) const { return read<uint16_t>(offset); }
  std::optional<uint32_t> u32at(size_t offset) const { return read<uint32_t>(offset); }
  std::optional<uint64_t> u64at(size_t offset) const { return read<uint64_t>(offset); }

  // The bytes [offset, offset + count); nothing when they leave the view.
  std::optional<ByteView> sub(size_t offset, size_t count) const {
    if (!has(offset, count)) return std::nullopt;
    return ByteView(data_ + offset, count);
  }
  // The bytes from offset to the end; an empty view when offset lies past it.
  ByteView from(size_t offset) const { return offset <= size_ ? ByteView(data_ + offset, size_ - offset) : ByteView(); }

 private:
  template <typename T>
  std::optional<T> read(size_t offset) const {
    if (!has(offset, sizeof(T))) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = sizeof(T); i-- > 0;) value = value << 8 | data_[offset + i];
    return static_cast<T>(value);
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace kw::sys
