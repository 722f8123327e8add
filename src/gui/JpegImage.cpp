#include "gui/JpegImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

// jpeglib.h needs size_t and FILE declared first, and jerror.h needs jpeglib.h.
#include <jpeglib.h>
// clang-format off
#include <jerror.h>
// clang-format on

namespace kw {
namespace {

// libjpeg's default error handler ends the process; this one jumps back to the decoder with the
// library's message, and treats the warnings that mean damaged data (a truncated file, a bad
// Huffman code) as errors too.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void FailDecode(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
      return;  // harmless oddities
    default:
      FailDecode(info);
  }
}

void Silent(j_common_ptr) {}

}  // namespace

TJPEGImage::TJPEGImage() : bitmap_(std::make_unique<TBitmap>()) {}
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TJPEGImage*>(&source)) {
    data_ = other->data_;
    bitmap_->Assign(*other->bitmap_);
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TJPEGImage::Draw(TCanvas* canvas, const RECT& rect) { bitmap_->Draw(canvas, rect); }

void TJPEGImage::LoadFromStream(TStream& stream) {
  const std::vector<std::uint8_t> bytes = ReadRest(stream);
  LoadFromBytes(bytes.data(), bytes.size());
}

void TJPEGImage::SaveToStream(TStream& stream) {
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<std::int32_t>(data_.size()));
}

// Everything between setjmp and the end of decoding is plain data: a failure jumps back here
// and no destructor is skipped.
void TJPEGImage::LoadFromBytes(const std::uint8_t* data, size_t size, std::int64_t maxPixels) {
  if (size < 4) throw EInvalidGraphic("JPEG error: not a JPEG file");
  auto picture = std::make_unique<TBitmap>();
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = FailDecode;
  errors.base.emit_message = OnMessage;
  errors.base.output_message = Silent;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    throw EInvalidGraphic(std::string("JPEG error: ") + errors.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Decoding buffers grow with the picture: its size is checked before they are made.
  if (static_cast<std::int64_t>(info.image_width) * info.image_height > std::min(maxPixels, MaxPicturePixels)) {
    std::strcpy(errors.message, "picture too large");
    std::longjmp(errors.jump, 1);
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (info.output_components != 3) {
    std::strcpy(errors.message, "picture of an unsupported colour space");
    std::longjmp(errors.jump, 1);
  }
  bool allocated = false;
  try {
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    allocated = true;
  } catch (...) {
  }
  if (!allocated) {
    std::strcpy(errors.message, "out of memory for the picture");
    std::longjmp(errors.jump, 1);
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture->ScanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
    // libjpeg gives red, green, blue; a bitmap row holds blue, green, red.
    for (JDIMENSION x = 0; x < info.output_width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  bitmap_ = std::move(picture);
  data_.assign(data, data + size);
  Changed();
}

}  // namespace kw
