#include "gui/GraphicsObjects.h"

#include <algorithm>
#include <cstring>

namespace kw {

void TGraphicsObject::Changing() { Fire(OnChanging, this); }
void TGraphicsObject::Changed() { Fire(OnChange, this); }

int ScreenPixelsPerInch() {
  static const int ppi = [] {
    TWindowDC screen(nullptr);
    const int v = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    return v > 0 ? v : 96;
  }();
  return ppi;
}

TFont::TFont() = default;

void TFont::Modified() {
  Changing();
  handle_.Reset();
  Changed();
}

void TFont::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TFont*>(&source);
  if (!other) return TGraphicsObject::Assign(source);
  if (*this == *other) return;
  name_ = other->name_;
  height_ = other->height_;
  color_ = other->color_;
  style_ = other->style_;
  charset_ = other->charset_;
  pitch_ = other->pitch_;
  Modified();
}

void TFont::AssignLogFont(const LOGFONTA& font) {
  name_ = font.lfFaceName;
  height_ = font.lfHeight;
  style_ = {};
  if (font.lfWeight >= FW_BOLD) style_.Include(fsBold);
  if (font.lfItalic) style_.Include(fsItalic);
  if (font.lfUnderline) style_.Include(fsUnderline);
  if (font.lfStrikeOut) style_.Include(fsStrikeOut);
  charset_ = font.lfCharSet;
  Modified();
}

bool TFont::operator==(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
         charset_ == o.charset_ && pitch_ == o.pitch_;
}

void TFont::SetName(const std::string& name) {
  if (name.empty() || name == name_) return;
  name_ = name;
  Modified();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Modified();
}

int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72)); }

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();  // the colour is not part of the GDI font
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Modified();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Modified();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == pitch_) return;
  pitch_ = pitch;
  Modified();
}

HFONT TFont::Handle() {
  if (!handle_) {
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_.Contains(fsItalic);
    lf.lfUnderline = style_.Contains(fsUnderline);
    lf.lfStrikeOut = style_.Contains(fsStrikeOut);
    lf.lfCharSet = charset_;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    const size_t n = std::min(name_.size(), sizeof lf.lfFaceName - 1);
    std::memcpy(lf.lfFaceName, name_.data(), n);
    handle_.Reset(CreateFontIndirectA(&lf));
  }
  return handle_.Get();
}

void TBrush::Modified() {
  Changing();
  handle_.Reset();
  Changed();
}

void TBrush::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TBrush*>(&source);
  if (!other) return TGraphicsObject::Assign(source);
  color_ = other->color_;
  style_ = other->style_;
  Modified();
}

void TBrush::SetColor(TColor color) {
  if (color == color_ && style_ != bsClear) return;
  color_ = color;
  if (style_ == bsClear) style_ = bsSolid;  // a colour makes a cleared brush solid again
  Modified();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_) return;
  style_ = style;
  Modified();
}

HBRUSH TBrush::Handle() {
  if (!handle_) {
    const COLORREF rgb = ColorToRGB(color_);
    switch (style_) {
      case bsSolid: handle_.Reset(CreateSolidBrush(rgb)); break;
      case bsClear: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
      default: {
        static constexpr int kHatch[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
        handle_.Reset(CreateHatchBrush(kHatch[static_cast<int>(style_) - static_cast<int>(bsHorizontal)], rgb));
      }
    }
  }
  return handle_.Get();
}

void TPen::Modified() {
  Changing();
  handle_.Reset();
  Changed();
}

void TPen::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TPen*>(&source);
  if (!other) return TGraphicsObject::Assign(source);
  color_ = other->color_;
  width_ = other->width_;
  style_ = other->style_;
  mode_ = other->mode_;
  Modified();
}

void TPen::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Modified();
}

void TPen::SetWidth(int width) {
  if (width < 0 || width == width_) return;
  width_ = width;
  Modified();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  Modified();
}

void TPen::SetMode(TPenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  Changed();  // the mode belongs to the DC, not to the pen
}

int TPen::Rop2() const {
  static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,       R2_NOP,        R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN,  R2_MERGEPEN,    R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};
  return kRop2[static_cast<int>(mode_)];
}

HPEN TPen::Handle() {
  if (!handle_) {
    static constexpr int kStyle[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    handle_.Reset(CreatePen(kStyle[static_cast<int>(style_)], width_, ColorToRGB(color_)));
  }
  return handle_.Get();
}

}  // namespace kw
