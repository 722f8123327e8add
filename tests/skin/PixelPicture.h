// A small picture for pixel tests: 24-bit (or 32-bit) rows stored top-down or bottom-up, each
// padded to four bytes as in a DIB. The padding holds a marker, so a routine that writes outside
// the picture's pixels is caught even where AddressSanitizer sees only the buffer's own ends.
#pragma once

#include <cstdint>
#include <vector>

#include "skin/core/sGraphUtils.h"

namespace kw::test {

class PixelPicture {
 public:
  static constexpr std::uint8_t kPadding = 0xA5;

  PixelPicture(int width, int height, bool bottomUp, TColor fill = 0, int pixelBytes = 3)
      : width_(width), height_(height), pixel_bytes_(pixelBytes), bottom_up_(bottomUp),
        row_bytes_((width * pixelBytes + 3) / 4 * 4),
        bytes_(static_cast<size_t>(row_bytes_) * height, kPadding) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        Set(x, y, fill);
        if (pixelBytes == 4) At(x, y)[3] = 0x77;
      }
  }

  TacPixelRows Rows() {
    if (bytes_.empty()) return {nullptr, 0, width_, height_, pixel_bytes_};
    std::uint8_t* row0 = bottom_up_ ? &bytes_[static_cast<size_t>(row_bytes_) * (height_ - 1)] : bytes_.data();
    return {row0, bottom_up_ ? -row_bytes_ : row_bytes_, width_, height_, pixel_bytes_};
  }

  std::uint8_t* At(int x, int y) {
    const int stored = bottom_up_ ? height_ - 1 - y : y;
    return &bytes_[static_cast<size_t>(stored) * row_bytes_ + static_cast<size_t>(x) * pixel_bytes_];
  }
  // Colour values: red in the low byte.
  TColor Get(int x, int y) {
    const std::uint8_t* p = At(x, y);
    return p[2] | (p[1] << 8) | (p[0] << 16);
  }
  void Set(int x, int y, TColor c) {
    std::uint8_t* p = At(x, y);
    p[0] = static_cast<std::uint8_t>(c >> 16), p[1] = static_cast<std::uint8_t>(c >> 8), p[2] = static_cast<std::uint8_t>(c);
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // True while every byte between the end of a row's pixels and the next row is untouched.
  bool PaddingIntact() const {
    for (int y = 0; y < height_; ++y)
      for (int i = width_ * pixel_bytes_; i < row_bytes_; ++i)
        if (bytes_[static_cast<size_t>(y) * row_bytes_ + i] != kPadding) return false;
    return true;
  }

 private:
  int width_, height_, pixel_bytes_;
  bool bottom_up_;
  int row_bytes_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kw::test
