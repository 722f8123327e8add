/*
 * Keeps one graphic behind a picture, with a registry that maps lowercased file extensions to a
 * description and a factory. LoadFromFile picks the factory by extension, and Replace takes
 * ownership and routes the graphic's OnChange to the picture's OnChange. SetGraphic and Assign
 * copy the source into a fresh graphic of a matching class.
 */
#include "gui/Picture.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "gui/JpegImage.h"

namespace kw {
namespace {

struct Format {
  std::string description;
  TGraphicFactory factory;
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::map<std::string, Format>& Formats() {
  // The function-local static is built once, on the first call, and later registrations add to it
  // or overwrite it.
  static std::map<std::string, Format> formats = {
      {"bmp", {"Bitmaps", [] { return std::make_unique<TBitmap>(); }}},
      {"ico", {"Icons", [] { return std::make_unique<TIcon>(); }}},
      {"jpg", {"JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }}},
      {"jpeg", {"JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }}},
  };
  return formats;
}

// A fresh graphic of the same class as `graphic`.
std::unique_ptr<TGraphic> SameKind(const TGraphic& graphic) {
  if (dynamic_cast<const TJPEGImage*>(&graphic)) return std::make_unique<TJPEGImage>();
  if (dynamic_cast<const TIcon*>(&graphic)) return std::make_unique<TIcon>();
  // Any class other than JPEG or icon, including registered ones, is copied into a bitmap.
  return std::make_unique<TBitmap>();
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicFactory factory) {
  // Lowercasing the key makes lookups ignore case; registering an extension again replaces its
  // entry.
  Formats()[Lower(extension)] = {description, std::move(factory)};
}

void TPicture::Replace(std::unique_ptr<TGraphic> graphic) {
  // The old graphic is destroyed here, and OnChange fires even when the picture becomes empty.
  graphic_ = std::move(graphic);
  if (graphic_) graphic_->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
  Fire(OnChange, this);
}

void TPicture::GraphicChanged(TObject*) { Fire(OnChange, this); }

void TPicture::SetGraphic(const TGraphic* graphic) {
  // A null graphic empties the picture.
  if (!graphic) return Replace(nullptr);
  auto copy = SameKind(*graphic);
  copy->Assign(*graphic);
  Replace(std::move(copy));
}

void TPicture::Assign(const TPersistent& source) {
  if (auto* picture = dynamic_cast<const TPicture*>(&source)) return SetGraphic(picture->Graphic());
  if (auto* graphic = dynamic_cast<const TGraphic*>(&source)) return SetGraphic(graphic);
  TPersistent::Assign(source);
}

void TPicture::LoadFromFile(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  // "photo.JPG" gives "jpg"; a name with no dot gives an empty extension, which is not in the map
  // and throws.
  const std::string extension = dot == std::string::npos ? "" : Lower(fileName.substr(dot + 1));
  const auto found = Formats().find(extension);
  if (found == Formats().end()) throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
  auto graphic = found->second.factory();
  // The file is read before Replace, so when reading throws, the current graphic stays.
  graphic->LoadFromFile(fileName);
  Replace(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& fileName) {
  // Without a graphic nothing is written.
  if (graphic_) graphic_->SaveToFile(fileName);
}

TBitmap* TPicture::Bitmap() {
  // A graphic of another class, such as a JPEG, is discarded for an empty bitmap, and OnChange
  // fires.
  if (!dynamic_cast<TBitmap*>(graphic_.get())) Replace(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::Icon() {
  if (!dynamic_cast<TIcon*>(graphic_.get())) Replace(std::make_unique<TIcon>());
  return static_cast<TIcon*>(graphic_.get());
}

}  // namespace kw
