#pragma once
// TGraphic: a picture that can draw itself on a canvas (bitmap, icon, JPEG image).
#include <windows.h>

#include "base/Exceptions.h"
#include "base/Object.h"
#include "gui/Delegate.h"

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

  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool transparent);

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  bool transparent_ = false;
};

}  // namespace kw
