/*
 * Font, brush and pen turn their properties into a LOGFONT, LOGBRUSH or LOGPEN, and SharedHandle
 * uses that struct's raw bytes as the key into a process-wide map of weak references. Each tool
 * keeps a shared_ptr to its entry, so tools with equal descriptions get one GDI object; the
 * entry's destructor, run when the last tool lets go, erases the key and deletes the handle.
 * Setters compare before assigning and call Modified, which drops the tool's reference only when
 * the change alters the GDI object.
 */
#include "gui/GraphicsObjects.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace kw {

// One GDI object, shared by the tools of its description; deleted with the last of them.
struct TSharedGdiObject {
  std::string key;
  HGDIOBJ handle = nullptr;
  ~TSharedGdiObject();
};

namespace {

struct GdiCache {
  std::mutex lock;
  std::unordered_map<std::string, std::weak_ptr<TSharedGdiObject>> objects;
};

GdiCache& Cache() {
  static GdiCache* cache = new GdiCache;  // outlives every static tool
  return *cache;
}

}  // namespace

TSharedGdiObject::~TSharedGdiObject() {
  {
    std::lock_guard guard(Cache().lock);
    // Erases only an expired entry: between the last reference dropping and this lock,
    // SharedHandle may have stored a new object under the same key, and that live entry must stay.
    if (auto it = Cache().objects.find(key); it != Cache().objects.end() && it->second.expired())
      Cache().objects.erase(it);
  }
  if (handle) DeleteObject(handle);
}

int SharedGdiObjectCount() {
  std::lock_guard guard(Cache().lock);
  return static_cast<int>(Cache().objects.size());
}

void TGraphicsObject::Changing() { Fire(OnChanging, this); }
void TGraphicsObject::Changed() { Fire(OnChange, this); }

void TGraphicsObject::Modified(bool reshaped) {
  handle_changed_ = reshaped;
  if (reshaped) {
    Changing();
    // Drops only this tool's reference; the GDI object lives on while other tools share it, and
    // the next Handle call looks up the new description.
    object_.reset();
  }
  Changed();
}

void TGraphicsObject::SystemColorsChanged() {
  // Only a tool that already holds an object and reports a system colour (a negative TColor in
  // TBrush and TPen) is rebuilt; the base reports none.
  if (object_ && UsesSystemColor()) Modified();
}

HGDIOBJ TGraphicsObject::SharedHandle(const void* description, size_t size, HGDIOBJ (*make)(const void*)) {
  std::string key(static_cast<const char*>(description), size);
  // The held object already matches the description, so the cache and its lock are skipped.
  if (object_ && object_->key == key) return object_->handle;
  // The guard is built after previous and so destroyed before it: if this was the last reference,
  // its destructor, which locks the cache, runs only after the unlock instead of locking a
  // non-recursive mutex twice.
  std::shared_ptr<TSharedGdiObject> previous = object_;  // let go of outside the lock
  std::lock_guard guard(Cache().lock);
  auto& slot = Cache().objects[key];
  auto shared = slot.lock();
  // No entry or an expired one: a new GDI object is made and stored; operator[] above had inserted
  // an empty weak_ptr for an unseen key.
  if (!shared) {
    shared = std::make_shared<TSharedGdiObject>();
    shared->key = key;
    shared->handle = make(description);
    slot = shared;
  }
  object_ = std::move(shared);
  return object_->handle;
}

int ScreenPixelsPerInch() {
  static const int ppi = [] {
    TWindowDC screen(nullptr);
    const int v = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    return v > 0 ? v : 96;
  }();
  return ppi;
}

TFont::TFont() = default;

void TFont::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TFont*>(&source);
  if (!other) return TGraphicsObject::Assign(source);
  if (*this == *other) return;
  // Only a colour difference leaves the shape equal, and then the shared font is kept.
  const bool reshaped = !SameShape(*other);
  name_ = other->name_;
  height_ = other->height_;
  color_ = other->color_;
  style_ = other->style_;
  charset_ = other->charset_;
  pitch_ = other->pitch_;
  Modified(reshaped);
}

void TFont::AssignLogFont(const LOGFONTA& font) {
  name_ = font.lfFaceName;
  height_ = font.lfHeight;
  style_ = {};
  // Weights from FW_BOLD up count as bold, so a semibold font reads as normal.
  if (font.lfWeight >= FW_BOLD) style_.Include(fsBold);
  if (font.lfItalic) style_.Include(fsItalic);
  if (font.lfUnderline) style_.Include(fsUnderline);
  if (font.lfStrikeOut) style_.Include(fsStrikeOut);
  // The pitch is not read from the LOGFONT, so pitch_ keeps its value.
  charset_ = font.lfCharSet;
  Modified();
}

bool TFont::SameShape(const TFont& o) const {
  return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && charset_ == o.charset_ &&
         pitch_ == o.pitch_;
}

bool TFont::operator==(const TFont& o) const { return SameShape(o) && color_ == o.color_; }

// Sets a property; a change drops the GDI object when the property shapes it.
template <class T>
static bool Change(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

void TFont::SetName(const std::string& name) {
  if (!name.empty() && Change(name_, name)) Modified();
}
void TFont::SetHeight(int height) {
  if (Change(height_, height)) Modified();
}
// At 96 ppi a height of -11 gives -MulDiv(-11, 72, 96) = 8 points, as MulDiv rounds -8.25 to -8.
int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }
// At 96 ppi, 10 points becomes -MulDiv(10, 96, 72) = -13 pixels, 13.33 rounded.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72)); }
void TFont::SetColor(TColor color) {
  if (Change(color_, color)) Modified(false);  // the colour is not part of the GDI font
}
void TFont::SetStyle(TFontStyles style) {
  if (Change(style_, style)) Modified();
}
void TFont::SetCharset(TFontCharset charset) {
  if (Change(charset_, charset)) Modified();
}
void TFont::SetPitch(TFontPitch pitch) {
  if (Change(pitch_, pitch)) Modified();
}

HFONT TFont::Handle() {
  // Zero-filled, because every byte of the struct is the cache key: unset fields and the tail of
  // lfFaceName must be the same for equal fonts, and the name stays null-terminated.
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
  return static_cast<HFONT>(SharedHandle(&lf, sizeof lf, [](const void* d) -> HGDIOBJ {
    return CreateFontIndirectA(static_cast<const LOGFONTA*>(d));
  }));
}

void TBrush::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TBrush*>(&source);
  if (!other) return TGraphicsObject::Assign(source);
  if (color_ == other->color_ && style_ == other->style_) return;
  color_ = other->color_;
  style_ = other->style_;
  Modified();
}

void TBrush::SetColor(TColor color) {
  // The same colour on a solid or hatched brush changes nothing; on a clear brush it still
  // switches the style back to solid.
  if (color == color_ && style_ != bsClear) return;
  color_ = color;
  if (style_ == bsClear) style_ = bsSolid;  // a colour makes a cleared brush solid again
  Modified();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (Change(style_, style)) Modified();
}

HBRUSH TBrush::Handle() {
  if (style_ == bsClear) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  static constexpr LONG kHatch[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
  LOGBRUSH lb{};
  lb.lbStyle = style_ == bsSolid ? BS_SOLID : BS_HATCHED;
  lb.lbColor = ColorToRGB(color_);
  // The hatch styles follow bsHorizontal in the order of kHatch: bsCross (6) minus bsHorizontal
  // (2) picks kHatch[4], HS_CROSS.
  lb.lbHatch = style_ == bsSolid ? 0 : kHatch[static_cast<int>(style_) - static_cast<int>(bsHorizontal)];
  return static_cast<HBRUSH>(SharedHandle(&lb, sizeof lb, [](const void* d) -> HGDIOBJ {
    return CreateBrushIndirect(static_cast<const LOGBRUSH*>(d));
  }));
}

void TPen::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TPen*>(&source);
  if (!other) return TGraphicsObject::Assign(source);
  if (color_ == other->color_ && width_ == other->width_ && style_ == other->style_ && mode_ == other->mode_) return;
  const bool reshaped = color_ != other->color_ || width_ != other->width_ || style_ != other->style_;
  color_ = other->color_;
  width_ = other->width_;
  style_ = other->style_;
  mode_ = other->mode_;
  Modified(reshaped);
}

void TPen::SetColor(TColor color) {
  if (Change(color_, color)) Modified();
}
void TPen::SetWidth(int width) {
  if (width >= 0 && Change(width_, width)) Modified();
}
void TPen::SetStyle(TPenStyle style) {
  if (Change(style_, style)) Modified();
}
void TPen::SetMode(TPenMode mode) {
  if (Change(mode_, mode)) Modified(false);  // the mode belongs to the DC, not to the pen
}

int TPen::Rop2() const {
  static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,       R2_NOP,        R2_NOT,
                                  R2_COPYPEN,     R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                  R2_MERGENOTPEN, R2_MASKNOTPEN,  R2_MERGEPEN,    R2_NOTMERGEPEN,
                                  R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};
  // kRop2 follows the TPenMode order, so pmXor (14) gives R2_XORPEN.
  return kRop2[static_cast<int>(mode_)];
}

HPEN TPen::Handle() {
  static constexpr UINT kStyle[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
  LOGPEN lp{};
  lp.lopnStyle = kStyle[static_cast<int>(style_)];
  lp.lopnWidth.x = width_;
  lp.lopnColor = ColorToRGB(color_);
  return static_cast<HPEN>(SharedHandle(&lp, sizeof lp, [](const void* d) -> HGDIOBJ {
    return CreatePenIndirect(static_cast<const LOGPEN*>(d));
  }));
}

}  // namespace kw
