#pragma once
// TGraphic: a picture that can draw itself on a canvas and be read from a stream or file
// (bitmap, icon, JPEG image).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/Object.h"
#include "base/Stream.h"
#include "base/Delegate.h"

namespace kw {

// A picture that cannot be read: a broken or truncated file, an unknown format.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

class TCanvas;

class TGraphic : public TPersistent {
 public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Draws the picture stretched into rect.
  virtual void Draw(TCanvas* canvas, const RECT& rect) = 0;

  // Reads the picture from the stream's position to its end; EInvalidGraphic when it is broken.
  virtual void LoadFromStream(TStream& stream) = 0;
  // Writes the picture in its own file format; the base refuses.
  virtual void SaveToStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool transparent);

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
  // The bytes from the stream's position to its end.
  static std::vector<std::uint8_t> ReadRest(TStream& stream);

 private:
  bool transparent_ = false;
};

}  // namespace kw
