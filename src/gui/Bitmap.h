#pragma once
// TBitmap: a device-independent bitmap (a DIB section) whose pixels the program reads and
// writes directly through ScanLine, and draws on through Canvas. Rows are stored bottom-up, as
// in a BMP file: ScanLine(0) is the top row and lies at the highest address, so the distance
// from one row to the next is -BytesPerRow().
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Canvas.h"
#include "base/Color.h"
#include "gui/GdiHandle.h"
#include "gui/Graphic.h"

namespace kw {

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
using enum TPixelFormat;
enum class TTransparentMode { tmAuto, tmFixed };
using enum TTransparentMode;
enum class TBitmapHandleType { bmDIB, bmDDB };
using enum TBitmapHandleType;

class TBitmap;

// Pictures larger than this are taken as damaged.
inline constexpr std::int64_t MaxPicturePixels = 64ll << 20;

// The canvas of a bitmap: a memory DC with the bitmap selected, made when first drawn on.
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }
  // Lets go of the DC (before the bitmap's handle changes).
  void FreeContext();

 protected:
  void CreateHandle() override;
  void FreeOwnDC() override { FreeContext(); }

 private:
  TBitmap* bitmap_;
  HDC dc_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
};

class TBitmap : public TGraphic {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pf24bit);
  ~TBitmap() override;

  // A bitmap copies the pixels; another graphic is drawn on a 24-bit bitmap of its size.
  void Assign(const TPersistent& source) override;

  bool Empty() const override { return width_ == 0 || height_ == 0; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Changing the size keeps the picture's top-left part; new area is white.
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  void SetSize(int width, int height);
  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels to another format.
  void SetPixelFormat(TPixelFormat format);
  TBitmapHandleType HandleType() const { return bmDIB; }
  void SetHandleType(TBitmapHandleType) {}  // always a DIB section

  HBITMAP Handle() const { return handle_.Get(); }
  // Row `row` (0 = top) of the pixels: 3 bytes blue, green, red per pixel in pf24bit.
  std::uint8_t* ScanLine(int row);
  // Bytes per stored row, padded to four.
  int BytesPerRow() const;
  int BitsPerPixel() const;
  // The colour table of a bitmap of 8 bits per pixel or less (empty for the others).
  std::vector<RGBQUAD> Palette() const;

  TCanvas* Canvas();

  // The colour drawn as see-through when Transparent: the bottom-left pixel unless fixed.
  TColor TransparentColor();
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparent_mode_; }
  void SetTransparentMode(TTransparentMode mode) { transparent_mode_ = mode; }

  void Draw(TCanvas* canvas, const RECT& rect) override;
  // A BMP file (uncompressed 1, 4, 8, 16, 24 or 32 bits, bit fields, RLE4 or RLE8).
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Refuses, before it allocates anything, a picture of more than `maxPixels`.
  void LoadFromBytes(const std::uint8_t* data, size_t size, std::int64_t maxPixels = MaxPicturePixels);
  // A bitmap resource of a module (RT_BITMAP).
  void LoadFromResourceName(HINSTANCE instance, const std::string& name);
  void LoadFromResourceID(HINSTANCE instance, int id);

 protected:
  void Changed() override;

 private:
  friend class TBitmapCanvas;
  // A new DIB section of the given shape; palette for formats of 8 bits and less (nullptr: the
  // layer's default palette). The pixels start white.
  void Allocate(int width, int height, TPixelFormat format, const RGBQUAD* palette = nullptr, int colors = 0);
  void Reshape(int width, int height, TPixelFormat format);
  void LoadFromResource(HINSTANCE instance, const char* name);
  void LoadPackedDib(const std::uint8_t* data, size_t size, size_t bitsOffset,
                     std::int64_t maxPixels = MaxPicturePixels);

  TBitmapHandle handle_;
  std::uint8_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  TPixelFormat format_ = pfDevice;
  TTransparentMode transparent_mode_ = tmAuto;
  TColor transparent_color_ = clDefault;
  std::unique_ptr<TBitmapCanvas> canvas_;
};

}  // namespace kw
