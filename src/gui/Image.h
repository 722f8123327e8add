#pragma once
// Images: a picture (bitmap, icon, JPEG) shown by the parent, as it is, centred or stretched.
#include "gui/GraphicControl.h"
#include "gui/Picture.h"

namespace kw {

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture* Picture() { return &picture_; }
  bool Center() const { return center_; }
  void SetCenter(bool value);
  // Stretch fills the control; Proportional keeps the picture's shape and only ever shrinks it.
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // Where the picture is drawn, in client coordinates.
  RECT DestRect();

 protected:
  void Paint() override;
  bool CanAutoSize(int& newWidth, int& newHeight) override;

 private:
  void PictureChanged(TObject* sender);

  TPicture picture_;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
};

}  // namespace kw
