/*
 * Keeps a native image list that Handle makes on first use from the current size, mask flag and
 * background colour. A size or mask change destroys it, so the next Handle builds an empty list.
 * The add methods copy the caller's bitmaps before passing them on. Draw picks ImageList_DrawEx
 * flags from the drawing style, or an embossed look when disabled. Each successful change is
 * broadcast through Change to the listeners registered with RegisterChanges.
 */
#include "gui/ImgList.h"

#include <algorithm>

#include "gui/GdiHandle.h"

namespace kw {

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() { DestroyHandle(); }

void TCustomImageList::DestroyHandle() {
  if (handle_) ImageList_Destroy(handle_);
  handle_ = nullptr;
}

void TCustomImageList::SetSize(int width, int height) {
  // Sizes below one pixel become one.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The pictures are lost with the old list; Count reads 0 until something is added.
  DestroyHandle();
  Change();
}

void TCustomImageList::SetBkColor(TColor color) {
  bk_color_ = color;
  // A live list takes the new colour at once; clNone maps to CLR_NONE, which lets the background
  // show through.
  if (handle_) ImageList_SetBkColor(handle_, color == clNone ? CLR_NONE : ColorToRGB(color));
  Change();
}

void TCustomImageList::SetMasked(bool masked) {
  if (masked_ == masked) return;
  masked_ = masked;
  DestroyHandle();
  Change();
}

HIMAGELIST TCustomImageList::Handle() {
  if (!handle_) {
    // The list starts with room for 4 pictures and grows 4 at a time.
    handle_ = ImageList_Create(width_, height_, ILC_COLOR24 | (masked_ ? ILC_MASK : 0), 4, 4);
    ImageList_SetBkColor(handle_, bk_color_ == clNone ? CLR_NONE : ColorToRGB(bk_color_));
  }
  return handle_;
}

// Reports 0 without creating a list, so it stays usable on a const object.
int TCustomImageList::Count() const { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  if (!image || image->Empty()) return -1;
  // Copies: a bitmap drawn on through its canvas is selected there, out of the list's reach.
  TBitmap pixels;
  pixels.Assign(*image);
  TBitmap bits;
  if (mask && !mask->Empty()) {
    bits.Assign(*mask);
    bits.SetPixelFormat(pf1bit);
  }
  // Handle creates the list if needed; an empty mask is passed as null.
  const int index = ImageList_Add(Handle(), pixels.Handle(), bits.Empty() ? nullptr : bits.Handle());
  if (index >= 0) Change();
  return index;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->Empty()) return -1;
  TBitmap pixels;
  pixels.Assign(*image);
  const int index = ImageList_AddMasked(Handle(), pixels.Handle(), ColorToRGB(maskColor));
  if (index >= 0) Change();
  return index;
}

int TCustomImageList::AddIcon(TIcon* icon) {
  if (!icon || !icon->Handle()) return -1;
  const int index = ImageList_AddIcon(Handle(), icon->Handle());
  if (index >= 0) Change();
  return index;
}

void TCustomImageList::Delete(int index) {
  // Out-of-range indexes and a list not yet made are ignored without notifying anyone.
  if (handle_ && index >= 0 && index < Count() && ImageList_Remove(handle_, index)) Change();
}

void TCustomImageList::Clear() {
  // An index of -1 removes every picture.
  if (handle_ && ImageList_Remove(handle_, -1)) Change();
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  Draw(canvas->Handle(), x, y, index, enabled);
}

void TCustomImageList::Draw(HDC dc, int x, int y, int index, bool enabled) {
  if (!handle_ || index < 0 || index >= Count()) return;
  if (enabled) {
    // dsNormal with BkColor clNone draws transparently, and so does dsTransparent with any colour.
    UINT style = drawing_style_ == dsTransparent || bk_color_ == clNone ? ILD_TRANSPARENT : ILD_NORMAL;
    if (drawing_style_ == dsFocus) style |= ILD_FOCUS;
    if (drawing_style_ == dsSelected) style |= ILD_SELECTED;
    if (image_type_ == itMask) style |= ILD_MASK;
    ImageList_DrawEx(handle_, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
    return;
  }
  // The disabled look: the picture's shape embossed in the system's shadow colours.
  TIconHandle picture(ImageList_GetIcon(handle_, index, ILD_TRANSPARENT));
  DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(picture.Get()), 0, x, y, width_, height_,
             DST_ICON | DSS_DISABLED);
}

void TCustomImageList::GetBitmap(int index, TBitmap* image) {
  if (!image) return;
  // An invalid index leaves only the background fill, since Draw returns early.
  image->SetSize(width_, height_);
  HDC dc = image->Canvas()->Handle();
  RECT all{0, 0, width_, height_};
  TBrushHandle back(CreateSolidBrush(ColorToRGB(bk_color_ == clNone ? clBtnFace : bk_color_)));
  FillRect(dc, &all, back.Get());
  Draw(dc, 0, 0, index, true);
}

void TCustomImageList::GetIcon(int index, TIcon* icon) {
  if (!icon || !handle_ || index < 0 || index >= Count()) return;
  icon->SetHandle(ImageList_GetIcon(handle_, index, ILD_TRANSPARENT));
}

void TCustomImageList::RegisterChanges(TObject* listener, TNotifyEvent onChange) {
  // Dropping any earlier entry first keeps one entry per listener, so registering twice does not
  // notify twice.
  UnRegisterChanges(listener);
  listeners_.push_back({listener, std::move(onChange)});
}

void TCustomImageList::UnRegisterChanges(TObject* listener) {
  std::erase_if(listeners_, [listener](const Listener& l) { return l.object == listener; });
}

void TCustomImageList::Change() {
  // Iterates over a copy so that a listener which registers or unregisters during the call does
  // not disturb the loop.
  for (const Listener& l : std::vector<Listener>(listeners_)) Fire(l.onChange, this);
}

}  // namespace kw
