#pragma once
// The drawing tools a canvas and a control carry: font, brush and pen. Each takes its GDI object
// on demand from a cache shared by every tool of the same description, so painting that switches
// between a few fonts makes no new ones; a property that shapes the object drops it (a font's
// colour does not), and OnChange tells the owner. An object is deleted only when no tool holds it.
#include <windows.h>

#include <memory>
#include <string>

#include "base/Color.h"
#include "base/Object.h"
#include "base/Delegate.h"
#include "gui/GdiHandle.h"
#include "base/Set.h"

namespace kw {

struct TSharedGdiObject;

class TGraphicsObject : public TPersistent {
 public:
  // OnChanging fires before the GDI object is let go (a canvas deselects it then), OnChange after.
  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;
  // Whether the last change dropped the GDI object (false for a change of a font's colour).
  bool HandleChanged() const { return handle_changed_; }
  // System colours changed: an object made from one is made again on next use.
  void SystemColorsChanged();

 protected:
  void Changing();
  void Changed();
  // A property changed; `reshaped` when it shapes the GDI object.
  void Modified(bool reshaped = true);
  // The shared object of a description (the bytes of a LOGFONT, LOGBRUSH or LOGPEN).
  HGDIOBJ SharedHandle(const void* description, size_t size, HGDIOBJ (*make)(const void* description));
  virtual bool UsesSystemColor() const { return false; }

 private:
  std::shared_ptr<TSharedGdiObject> object_;
  bool handle_changed_ = true;
};

// How many GDI objects the shared cache holds now.
int SharedGdiObjectCount();

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
using enum TFontStyle;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
using enum TFontPitch;
using TFontCharset = BYTE;

// The screen's logical pixels per inch, used to turn point sizes into pixel heights.
int ScreenPixelsPerInch();

class TFont : public TGraphicsObject {
 public:
  TFont();

  void Assign(const TPersistent& source) override;
  // Takes over the description of an existing font handle (not its ownership).
  void AssignLogFont(const LOGFONTA& font);

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  // Negative heights are character heights in pixels, as LOGFONT has them.
  int Height() const { return height_; }
  void SetHeight(int height);
  int Size() const;
  void SetSize(int points);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch pitch);

  HFONT Handle();
  bool operator==(const TFont& other) const;
  // Equal in everything that shapes the GDI font (all but the colour).
  bool SameShape(const TFont& other) const;

 private:
  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
};

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
using enum TBrushStyle;

class TBrush : public TGraphicsObject {
 public:
  void Assign(const TPersistent& source) override;
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style);
  HBRUSH Handle();

 protected:
  bool UsesSystemColor() const override { return color_ < 0; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
using enum TPenStyle;
enum class TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
using enum TPenMode;

class TPen : public TGraphicsObject {
 public:
  void Assign(const TPersistent& source) override;
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Width() const { return width_; }
  void SetWidth(int width);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode mode);
  // The raster operation (R2_*) the mode stands for.
  int Rop2() const;
  HPEN Handle();

 protected:
  bool UsesSystemColor() const override { return color_ < 0; }

 private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

}  // namespace kw
