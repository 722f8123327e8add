#pragma once
// Image lists: a row of same-sized pictures with masks, kept in a native image list so list
// views, tree views, tabs and menus can draw them by index.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "base/Color.h"
#include "gui/Component.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"
#include "gui/Icon.h"

namespace kw {

enum class TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
using enum TDrawingStyle;
enum class TImageType { itImage, itMask };
using enum TImageType;

class TCustomImageList : public TComponent {
 public:
  explicit TCustomImageList(TComponent* owner);
  ~TCustomImageList() override;

  // Changing the size empties the list.
  int Width() const { return width_; }
  void SetWidth(int width) { SetSize(width, height_); }
  int Height() const { return height_; }
  void SetHeight(int height) { SetSize(width_, height); }
  void SetSize(int width, int height);
  // The colour behind the pictures when drawn normally; clNone draws them transparently.
  TColor BkColor() const { return bk_color_; }
  void SetBkColor(TColor color);
  TDrawingStyle DrawingStyle() const { return drawing_style_; }
  void SetDrawingStyle(TDrawingStyle style) { drawing_style_ = style; }
  TImageType ImageType() const { return image_type_; }
  void SetImageType(TImageType type) { image_type_ = type; }
  bool Masked() const { return masked_; }
  void SetMasked(bool masked);

  HIMAGELIST Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  int Count() const;

  // Adds a bitmap (several pictures when it is a multiple of Width wide) with an optional mask
  // whose set bits mark the transparent pixels; the list copies both. Returns the index of the
  // first picture, or -1.
  int Add(TBitmap* image, TBitmap* mask);
  // Adds a bitmap whose pixels of `mask_color` are transparent.
  int AddMasked(TBitmap* image, TColor maskColor);
  // Adds a copy of an icon; an icon without a handle adds nothing and gives -1.
  int AddIcon(TIcon* icon);
  void Delete(int index);
  void Clear();

  // Draws picture `index` with its top-left corner at (x, y), greyed when not enabled.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
  void Draw(HDC dc, int x, int y, int index, bool enabled = true);
  // The picture as a bitmap of Width x Height over BkColor (clBtnFace when it is clNone).
  void GetBitmap(int index, TBitmap* image);
  // The picture as a new icon owned by `icon`.
  void GetIcon(int index, TIcon* icon);

  // Tells `listener` about every change of the pictures or the handle.
  void RegisterChanges(TObject* listener, TNotifyEvent onChange);
  void UnRegisterChanges(TObject* listener);

 protected:
  void Change();

 private:
  void DestroyHandle();

  int width_ = 16;
  int height_ = 16;
  TColor bk_color_ = clNone;
  TDrawingStyle drawing_style_ = dsNormal;
  TImageType image_type_ = itImage;
  bool masked_ = true;
  HIMAGELIST handle_ = nullptr;
  struct Listener {
    TObject* object;
    TNotifyEvent onChange;
  };
  std::vector<Listener> listeners_;
};

class TImageList : public TCustomImageList {
 public:
  explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};

}  // namespace kw
