/*
 * Implements TBitmap as a DIB section: Allocate makes the section, its colour table or bit masks
 * and a white fill, and every load, resize or format change ends in Allocate. The pixels are
 * reached two ways that must not overlap: directly through bits_ (ScanLine, Assign, the loaders,
 * SaveToStream), and through GDI via the lazily made TBitmapCanvas, whose memory DC holds the
 * bitmap selected. So the canvas's DC is let go before the handle is replaced, and GdiFlush runs
 * before bits_ is touched after GDI drawing. Loading parses BMP headers by hand, copying plain
 * rows as they are and handing 16-bit, bit-field and run-length data to GDI.
 */
#include "gui/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kw {
namespace {

// Largest width or height accepted; the area is checked separately against MaxPicturePixels.
constexpr int kMaxSide = 32768;

// Storage bits per pixel for a format; pf15bit shares 16 with pf16bit and differs only in getting
// no bit masks, so the BI_RGB 5-5-5 layout applies to it.
int FormatBits(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;  // pfDevice and pfCustom are kept as 32 bits per pixel
  }
}

// Row size in bytes, rounded up to whole 32-bit words as DIB rows are; e.g. width 10 at 24 bits:
// (240 + 31) / 32 = 8 words, 32 bytes, two of them padding.
int Stride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// The palette a new bitmap of 8 bits or less gets: black and white, the 16 standard colours, or
// a 6x6x6 colour cube followed by greys and white.
std::vector<RGBQUAD> DefaultPalette(int bits) {
  std::vector<RGBQUAD> palette;
  if (bits == 1) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
  if (bits == 4) {
    static constexpr std::uint32_t kVga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                               0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Each entry is written as 0xRRGGBB; the shifts split it into the blue, green, red order of
    // RGBQUAD.
    for (std::uint32_t c : kVga)
      palette.push_back({static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0});
    return palette;
  }
  // 216 cube entries in steps of 51 (0 to 255), red changing slowest; then greys 8, 14, ... 236
  // (39 of them) bring the count to 255 before the final white makes 256.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        palette.push_back({static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
  for (int i = 0; palette.size() < 255; ++i) {
    const auto v = static_cast<BYTE>(8 + i * 6);
    palette.push_back({v, v, v, 0});
  }
  palette.push_back({255, 255, 255, 0});  // the last index is white: what WHITENESS paints
  return palette;
}

// Little-endian reads byte by byte, so header fields need no alignment and the result does not
// depend on the host's byte order.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | static_cast<std::uint32_t>(U16(p + 2)) << 16; }

}  // namespace

// Makes the memory DC on first use; the DC's original bitmap is kept in old_bitmap_ so FreeContext
// can put it back before deleting the DC, and the canvas is registered so FreeDeviceContexts can
// reclaim the DC.
void TBitmapCanvas::CreateHandle() {
  if (!bitmap_->Handle()) throw EInvalidGraphic("Cannot draw on an empty bitmap");
  dc_ = CreateCompatibleDC(nullptr);
  old_bitmap_ = SelectObject(dc_, bitmap_->Handle());
  SetHandle(dc_);
  HoldingOwnDC(true);
}

// SetHandle(nullptr) comes first so the base canvas restores its font, pen and brush into this DC
// while it still exists; then the bitmap is deselected, leaving it free for SetDIBits or another
// DC.
void TBitmapCanvas::FreeContext() {
  if (!dc_) return;
  SetHandle(nullptr);
  SelectObject(dc_, old_bitmap_);
  DeleteDC(dc_);
  dc_ = nullptr;
  HoldingOwnDC(false);
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) { Allocate(width, height, format); }

// The canvas is destroyed first so its DC drops the bitmap before handle_ deletes it.
TBitmap::~TBitmap() { canvas_.reset(); }

void TBitmap::Changed() { TGraphic::Changed(); }

// Read through the canvas's DC: the bitmap can be selected into one DC only.
std::vector<RGBQUAD> TBitmap::Palette() const {
  std::vector<RGBQUAD> palette;
  // An empty bitmap, or one above 8 bits per pixel, has no colour table.
  if (!handle_ || BitsPerPixel() > 8) return palette;
  palette.resize(256);
  HDC dc = const_cast<TBitmap*>(this)->Canvas()->Handle();
  palette.resize(GetDIBColorTable(dc, 0, 256, palette.data()));
  return palette;
}

int TBitmap::BitsPerPixel() const { return FormatBits(format_); }
int TBitmap::BytesPerRow() const { return Stride(width_, BitsPerPixel()); }

void TBitmap::Allocate(int width, int height, TPixelFormat format, const RGBQUAD* palette, int colors) {
  // The size is checked before anything is released, so a refused size leaves the bitmap as it
  // was.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<std::int64_t>(width) * height > MaxPicturePixels)
    throw EInvalidGraphic("Bitmap size out of range");
  // The canvas's DC must drop the old bitmap before handle_ is reset or replaced, and SetDIBits in
  // LoadPackedDib needs the new one unselected.
  if (canvas_) canvas_->FreeContext();
  const int bits = FormatBits(format);
  // Zero width or height gives an empty bitmap with no handle and no pixels, but the size and
  // format are still recorded.
  if (width == 0 || height == 0) {
    handle_.Reset();
    bits_ = nullptr;
    width_ = width, height_ = height, format_ = format;
    return;
  }
  // Header plus room for a full 256-entry table; BI_BITFIELDS masks use the first 12 bytes of the
  // same space.
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;  // bottom-up
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(bits);
  header->biCompression = BI_RGB;
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  if (bits <= 8) {
    std::vector<RGBQUAD> fallback;
    if (!palette) {
      fallback = DefaultPalette(bits);
      palette = fallback.data();
      colors = static_cast<int>(fallback.size());
    }
    // A caller's count is clamped to what the depth can index: e.g. 300 colours at 8 bits become
    // 256, and zero becomes 1.
    colors = std::clamp(colors, 1, 1 << bits);
    std::copy(palette, palette + colors, table);
    header->biClrUsed = static_cast<DWORD>(colors);
  } else if (format == pf16bit) {
    // 16-bit bitmaps get explicit 5-6-5 masks for red, green and blue.
    header->biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(table, masks, sizeof masks);
  }
  void* pixels = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &pixels,
                                 nullptr, 0);
  if (!dib || !pixels) throw EOutOfMemory("Out of system resources for a " + std::to_string(width) + "x" +
                                          std::to_string(height) + " bitmap");
  handle_.Reset(dib);
  bits_ = static_cast<std::uint8_t*>(pixels);
  width_ = width, height_ = height, format_ = format;
  // The fill goes through a temporary DC rather than the canvas, which holds none at this point;
  // GdiFlush makes the white visible through bits_ before the caller writes rows.
  TMemoryDC dc;
  TSelectedObject selected(dc.Get(), dib);
  PatBlt(dc.Get(), 0, 0, width, height, WHITENESS);
  GdiFlush();
}

void TBitmap::Reshape(int width, int height, TPixelFormat format) {
  // The old handle is taken out of handle_ so Allocate does not delete it: it is the copy source
  // below, and is put back if Allocate throws.
  TBitmapHandle old(handle_.Release());
  const int oldWidth = width_, oldHeight = height_;
  // The old bitmap must leave the canvas's DC before it can be selected into the copy source DC
  // below.
  if (canvas_) canvas_->FreeContext();
  try {
    Allocate(width, height, format);
  } catch (...) {
    handle_ = std::move(old);
    throw;
  }
  if (old && handle_) {
    TMemoryDC from, to;
    TSelectedObject a(from.Get(), old.Get()), b(to.Get(), handle_.Get());
    // DC coordinates run top-down, so this keeps the top-left part: e.g. 100x50 to 80x60 copies
    // 80x50, and the bottom 10 new rows stay white. Between formats GDI converts the pixels.
    BitBlt(to.Get(), 0, 0, std::min(width, oldWidth), std::min(height, oldHeight), from.Get(), 0, 0, SRCCOPY);
    GdiFlush();
  }
  Changed();
}

void TBitmap::SetSize(int width, int height) {
  // Same size: nothing to copy and no change notification.
  if (width == width_ && height == height_) return;
  Reshape(width, height, format_);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  Reshape(width_, height_, format);
}

std::uint8_t* TBitmap::ScanLine(int row) {
  // An empty bitmap throws here too, since bits_ is null then.
  if (!bits_ || row < 0 || row >= height_) throw EInvalidGraphic("Scan line index out of range");
  GdiFlush();  // drawing through the canvas is finished before the pixels are read
  // Row 0 is the top but lies last in memory: e.g. height 4 and 32-byte rows put row 0 at offset
  // 96 and row 3 at offset 0.
  return bits_ + static_cast<size_t>(height_ - 1 - row) * BytesPerRow();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TBitmapCanvas>(this);
    // Drawing on the canvas then reports a change of the bitmap itself.
    canvas_->OnChange = TNotifyEvent([this](TObject*) { Changed(); });
  }
  return canvas_.get();
}

void TBitmap::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TBitmap*>(&source)) {
    // Assigning to itself would reallocate and lose the very pixels it is about to copy.
    if (other == this) return;
    // The source's actual colour table is passed on so indexed pixels keep their colours.
    const std::vector<RGBQUAD> palette = other->Palette();
    Allocate(other->width_, other->height_, other->format_, palette.empty() ? nullptr : palette.data(),
             static_cast<int>(palette.size()));
    if (bits_) {
      GdiFlush();
      // Same width and format give the same stride, so one copy of BytesPerRow times height bytes
      // moves every row.
      std::memcpy(bits_, other->bits_, static_cast<size_t>(BytesPerRow()) * height_);
    }
    SetTransparent(other->Transparent());
    transparent_mode_ = other->transparent_mode_;
    transparent_color_ = other->transparent_color_;
    Changed();
    return;
  }
  if (auto* graphic = dynamic_cast<const TGraphic*>(&source)) {
    // Any other graphic is drawn onto a white 24-bit bitmap of its size; an empty one leaves this
    // bitmap empty.
    Allocate(graphic->Width(), graphic->Height(), pf24bit);
    if (!Empty()) {
      const RECT all{0, 0, width_, height_};
      const_cast<TGraphic*>(graphic)->Draw(Canvas(), all);
    }
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

TColor TBitmap::TransparentColor() {
  if (transparent_mode_ == tmFixed && transparent_color_ != clDefault) return transparent_color_;
  if (Empty()) return clDefault;
  // Auto mode, or fixed with clDefault: the bottom-left pixel, read through the canvas.
  return Canvas()->Pixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  transparent_color_ = color;
  // Passing clDefault switches back to the bottom-left pixel.
  transparent_mode_ = color == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::Draw(TCanvas* canvas, const RECT& rect) {
  if (Empty()) return;
  HDC source = Canvas()->Handle();
  HDC target = canvas->Handle();
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // TransparentBlt both stretches to the rectangle and skips the transparent colour; the top byte
  // of the TColor is masked off to leave a plain RGB. The canvas copy mode is not used on this
  // path.
  if (Transparent()) {
    TransparentBlt(target, rect.left, rect.top, w, h, source, 0, 0, width_, height_,
                   ColorToRGB(TransparentColor()) & 0xFFFFFF);
  } else if (w == width_ && h == height_) {
    BitBlt(target, rect.left, rect.top, w, h, source, 0, 0, canvas->CopyMode());
  } else {
    // COLORONCOLOR drops rows and columns when shrinking rather than blending them; the target's
    // previous mode is restored after.
    const int old = SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, rect.left, rect.top, w, h, source, 0, 0, width_, height_, canvas->CopyMode());
    SetStretchBltMode(target, old);
  }
}

void TBitmap::LoadFromStream(TStream& stream) {
  const std::vector<std::uint8_t> bytes = ReadRest(stream);
  LoadFromBytes(bytes.data(), bytes.size());
}

void TBitmap::LoadFromBytes(const std::uint8_t* data, size_t size, std::int64_t maxPixels) {
  // The 14-byte file header: 'BM', then at byte 10 the offset of the pixels from the file start.
  constexpr size_t kFileHeader = 14;
  if (size < kFileHeader + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M')
    throw EInvalidGraphic("Bitmap image is not valid");
  // The file offset becomes an offset into the DIB; one below 14 is passed as 0, meaning just
  // after the colour table.
  LoadPackedDib(data + kFileHeader, size - kFileHeader, U32(data + 10) >= kFileHeader ? U32(data + 10) - kFileHeader : 0,
                maxPixels);
}

// A packed DIB: info header, then colour table or bit masks, then the pixels at bitsOffset
// (0: right after the colour table).
void TBitmap::LoadPackedDib(const std::uint8_t* dib, size_t size, size_t bitsOffset, std::int64_t maxPixels) {
  if (size < sizeof(BITMAPINFOHEADER)) throw EInvalidGraphic("Bitmap image is not valid");
  const std::uint32_t headerSize = U32(dib);
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > size) throw EInvalidGraphic("Unsupported bitmap format");
  // Fields of BITMAPINFOHEADER by byte offset: width 4, height 8, planes 12, bit count 14,
  // compression 16, colours used 32.
  const auto width = static_cast<std::int32_t>(U32(dib + 4));
  const auto rawHeight = static_cast<std::int32_t>(U32(dib + 8));
  const int bits = U16(dib + 14);
  const std::uint32_t compression = U32(dib + 16);
  const std::uint32_t used = U32(dib + 32);
  const bool topDown = rawHeight < 0;
  // The negation is done in 64 bits so the most negative 32-bit height cannot overflow; that
  // height is then refused by the kMaxSide check.
  const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
  // The area limit is the smaller of the caller's and MaxPicturePixels, checked before any
  // allocation.
  if (U16(dib + 12) != 1 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<std::int64_t>(width) * height > std::min(maxPixels, MaxPicturePixels))
    throw EInvalidGraphic("Bitmap size out of range");
  const bool rgb = compression == BI_RGB && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool fields = compression == BI_BITFIELDS && (bits == 16 || bits == 32);
  const bool rle = (compression == BI_RLE8 && bits == 8) || (compression == BI_RLE4 && bits == 4);
  if (!rgb && !fields && !rle) throw EInvalidGraphic("Unsupported bitmap format");
  if (rle && topDown) throw EInvalidGraphic("Bitmap image is not valid");

  // For 8 bits or less, zero colours used means a full table: e.g. 4 bits and 0 used give 16
  // entries, 64 bytes.
  const size_t colors = bits <= 8 ? (used ? used : size_t{1} << bits) : 0;
  if (bits <= 8 && colors > (size_t{1} << bits)) throw EInvalidGraphic("Bitmap image is not valid");
  const size_t tableAt = headerSize;
  // Bit fields after a plain 40-byte header add 12 bytes of masks; a longer header already holds
  // them within headerSize.
  const size_t tableSize = colors * sizeof(RGBQUAD) + (fields && headerSize == sizeof(BITMAPINFOHEADER) ? 12 : 0);
  if (tableAt + tableSize > size) throw EInvalidGraphic("Bitmap image is truncated");
  // An offset of 0, or one pointing into the header or table, is moved to just past the table:
  // e.g. 8 bits with 256 colours gives 40 + 1024 = 1064.
  if (bitsOffset == 0 || bitsOffset < tableAt + tableSize) bitsOffset = tableAt + tableSize;
  if (bitsOffset > size) throw EInvalidGraphic("Bitmap image is truncated");
  const size_t available = size - bitsOffset;
  const int stride = Stride(width, bits);
  // Uncompressed data must hold every padded row; run-length data has no fixed size, and SetDIBits
  // is told how many bytes are available instead.
  if (!rle && available < static_cast<size_t>(stride) * static_cast<size_t>(height))
    throw EInvalidGraphic("Bitmap image is truncated");

  // The info block GDI reads: a plain 40-byte header, then the colour table or masks.
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  std::memcpy(info.data(), dib, sizeof(BITMAPINFOHEADER));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  // Whatever the file's header size, GDI gets a 40-byte header with the table right after it.
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biClrUsed = static_cast<DWORD>(colors);
  if (fields) {
    // Masks follow a plain header, or sit at the same place inside the longer V4/V5 headers.
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), dib + sizeof(BITMAPINFOHEADER), 12);
  } else {
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), dib + tableAt, colors * sizeof(RGBQUAD));
  }
  // The compressed length goes in biSizeImage: every byte from the pixel offset to the end.
  if (rle) header->biSizeImage = static_cast<DWORD>(available);

  const std::uint8_t* pixels = dib + bitsOffset;
  // Plain 1, 4, 8, 24 and 32-bit data matches a TBitmap format, so the rows are copied as they
  // are; the stride from the file equals the new bitmap's BytesPerRow.
  if (rgb && bits != 16) {
    // Kept in its own format, the rows copied (turned over for a top-down file).
    const TPixelFormat format = bits == 1 ? pf1bit : bits == 4 ? pf4bit : bits == 8 ? pf8bit : bits == 24 ? pf24bit : pf32bit;
    Allocate(width, static_cast<int>(height), format,
             colors ? reinterpret_cast<const RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER)) : nullptr,
             static_cast<int>(colors));
    for (std::int64_t row = 0; row < height; ++row) {
      const std::int64_t from = topDown ? height - 1 - row : row;  // stored row index, bottom-up
      // bits_ is stored bottom-up too, so a bottom-up file copies row for row and a top-down one
      // is turned over.
      std::memcpy(bits_ + row * stride, pixels + from * stride, static_cast<size_t>(stride));
    }
  } else {
    // Bit fields, 16-bit and run-length data go through GDI into 24 bits per pixel.
    Allocate(width, static_cast<int>(height), pf24bit);
    // Allocate has already let go of the canvas DC, so the new section is free for SetDIBits to
    // decode into.
    TWindowDC screen(nullptr);
    if (!SetDIBits(screen.Get(), handle_.Get(), 0, static_cast<UINT>(height), pixels,
                   reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS))
      throw EInvalidGraphic("Bitmap image is not valid");
  }
  GdiFlush();
  Changed();
}

void TBitmap::SaveToStream(TStream& stream) {
  const int bits = BitsPerPixel();
  const std::vector<RGBQUAD> palette = Palette();
  // Only pf16bit is written with bit masks; pf15bit goes out as BI_RGB 16-bit, whose layout is
  // 5-5-5.
  const bool fields = format_ == pf16bit;
  const size_t tableSize = palette.size() * sizeof(RGBQUAD) + (fields ? 12 : 0);
  const size_t imageSize = static_cast<size_t>(BytesPerRow()) * height_;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // Layout: 14-byte file header, 40-byte info header, masks, colour table, then the pixels; e.g. 8
  // bits with 256 colours puts the pixels at 14 + 40 + 1024 = 1078.
  file.bfOffBits = static_cast<DWORD>(sizeof file + sizeof(BITMAPINFOHEADER) + tableSize);
  file.bfSize = static_cast<DWORD>(file.bfOffBits + imageSize);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width_;
  // A positive height matches the memory order: the bottom row is written first, as stored.
  header.biHeight = height_;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(bits);
  header.biCompression = fields ? BI_BITFIELDS : BI_RGB;
  header.biSizeImage = static_cast<DWORD>(imageSize);
  header.biClrUsed = static_cast<DWORD>(palette.size());
  stream.WriteBuffer(&file, sizeof file);
  stream.WriteBuffer(&header, sizeof header);
  if (fields) {
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    stream.WriteBuffer(masks, sizeof masks);
  }
  if (!palette.empty()) stream.WriteBuffer(palette.data(), static_cast<std::int32_t>(palette.size() * sizeof(RGBQUAD)));
  // An empty bitmap writes only the headers.
  if (imageSize) {
    GdiFlush();
    stream.WriteBuffer(bits_, static_cast<std::int32_t>(imageSize));
  }
}

void TBitmap::LoadFromResource(HINSTANCE instance, const char* name) {
  HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const auto* data = static_cast<const std::uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!data) throw EInvalidGraphic("Bitmap resource not found");
  // A bitmap resource is a packed DIB with no file header, so offset 0 places the pixels right
  // after the colour table.
  LoadPackedDib(data, SizeofResource(instance, found), 0);
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
  LoadFromResource(instance, name.c_str());
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, int id) { LoadFromResource(instance, MAKEINTRESOURCEA(id)); }

}  // namespace kw
