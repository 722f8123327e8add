#pragma once
// TJPEGImage: a JPEG picture, decoded with libjpeg into a 24-bit bitmap that it draws from.
// A broken or truncated file raises EInvalidGraphic; the decoder never ends the process.
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/Bitmap.h"
#include "gui/Graphic.h"

namespace kw {

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  void Assign(const TPersistent& source) override;
  bool Empty() const override { return bitmap_->Empty(); }
  int Width() const override { return bitmap_->Width(); }
  int Height() const override { return bitmap_->Height(); }
  void Draw(TCanvas* canvas, const RECT& rect) override;
  void LoadFromStream(TStream& stream) override;
  // Writes the JPEG data as it was read.
  void SaveToStream(TStream& stream) override;
  // Refuses a picture of more than `maxPixels` once its header is read, before it is decoded.
  void LoadFromBytes(const std::uint8_t* data, size_t size, std::int64_t maxPixels = MaxPicturePixels);
  // The decoded picture (24 bits per pixel).
  TBitmap* Bitmap() { return bitmap_.get(); }

 private:
  std::unique_ptr<TBitmap> bitmap_;
  std::vector<std::uint8_t> data_;
};

}  // namespace kw
