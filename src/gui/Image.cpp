#include "gui/Image.h"

namespace kw {

// Picture edits reach PictureChanged through OnChange, which is set here and cleared in the
// destructor.
TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle().Include(csReplicatable);
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = TNotifyEvent(this, &TImage::PictureChanged);
}

// The picture member is destroyed after this body runs, so it must not call back into the control.
TImage::~TImage() { picture_.OnChange = nullptr; }

void TImage::PictureChanged(TObject*) {
  // Reapplied on every picture change, as a newly loaded graphic does not carry the setting.
  if (TGraphic* graphic = picture_.Graphic()) graphic->SetTransparent(transparent_);
  AdjustSize();
  Invalidate();
}

void TImage::SetCenter(bool value) {
  if (center_ == value) return;
  center_ = value;
  Invalidate();
}

void TImage::SetStretch(bool value) {
  if (stretch_ == value) return;
  stretch_ = value;
  Invalidate();
}

void TImage::SetProportional(bool value) {
  if (proportional_ == value) return;
  proportional_ = value;
  Invalidate();
}

void TImage::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  // Goes through PictureChanged to push the new setting onto the current graphic.
  PictureChanged(nullptr);
}

bool TImage::CanAutoSize(int& newWidth, int& newHeight) {
  // A picture with no size leaves the control's size alone.
  if (picture_.Width() <= 0 || picture_.Height() <= 0) return false;
  newWidth = picture_.Width();
  newHeight = picture_.Height();
  return true;
}

RECT TImage::DestRect() {
  int w = picture_.Width(), h = picture_.Height();
  const int cw = ClientWidth(), ch = ClientHeight();
  // Proportional alone only shrinks: a picture smaller than the client stays at its own size
  // unless Stretch is on.
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      // The larger of the two shrinkings decides; the other side follows the picture's shape.
      if (static_cast<long long>(cw) * h < static_cast<long long>(ch) * w) {
        h = static_cast<int>(static_cast<long long>(h) * cw / w);
        w = cw;
      } else {
        w = static_cast<int>(static_cast<long long>(w) * ch / h);
        h = ch;
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  int x = 0, y = 0;
  if (center_) {
    // Negative offsets when the picture is larger than the client, which shows its middle.
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return {x, y, x + w, y + h};
}

void TImage::Paint() {
  TGraphic* graphic = picture_.Graphic();
  if (!graphic || graphic->Empty()) return;
  Canvas()->StretchDraw(DestRect(), graphic);
}

}  // namespace kw
