#pragma once
// TPicture: holds one graphic of any registered format (BMP, ICO, JPEG ...) and picks the format
// by the file's extension when loading.
#include <functional>
#include <memory>
#include <string>

#include "gui/Bitmap.h"
#include "gui/Graphic.h"
#include "gui/Icon.h"

namespace kw {

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;

  // Registers a file extension (without the dot, any case) with the graphic class that reads it.
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 TGraphicFactory factory);

  void Assign(const TPersistent& source) override;
  // Reads a file in the format its extension names; EInvalidGraphic for an unknown extension.
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  TGraphic* Graphic() const { return graphic_.get(); }
  // Takes a copy of the graphic (nullptr: none).
  void SetGraphic(const TGraphic* graphic);
  // The graphic as a bitmap or icon; a graphic of another class is replaced by an empty one.
  TBitmap* Bitmap();
  TIcon* Icon();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

  TNotifyEvent OnChange;

 private:
  void Replace(std::unique_ptr<TGraphic> graphic);
  void GraphicChanged(TObject*);
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace kw
