#pragma once
// Owners of GDI and user handles: each releases its handle on every path, with the call that
// matches how it was obtained.
#include <windows.h>

#include <optional>
#include <utility>

namespace kw {

// A GDI object (pen, brush, font, bitmap, region) freed with DeleteObject.
template <class H>
class TGdiHandle {
 public:
  TGdiHandle() = default;
  explicit TGdiHandle(H handle) : handle_(handle) {}
  TGdiHandle(TGdiHandle&& other) noexcept : handle_(other.Release()) {}
  TGdiHandle& operator=(TGdiHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~TGdiHandle() { Reset(); }

  H Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  H Release() { return std::exchange(handle_, nullptr); }
  void Reset(H handle = nullptr) {
    if (handle_ && handle_ != handle) DeleteObject(handle_);
    handle_ = handle;
  }

 private:
  H handle_ = nullptr;
};

using TFontHandle = TGdiHandle<HFONT>;
using TBrushHandle = TGdiHandle<HBRUSH>;
using TPenHandle = TGdiHandle<HPEN>;
using TBitmapHandle = TGdiHandle<HBITMAP>;
using TRegionHandle = TGdiHandle<HRGN>;

// An icon freed with DestroyIcon.
class TIconHandle {
 public:
  TIconHandle() = default;
  explicit TIconHandle(HICON icon) : icon_(icon) {}
  TIconHandle(TIconHandle&& other) noexcept : icon_(other.Release()) {}
  TIconHandle& operator=(TIconHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~TIconHandle() { Reset(); }
  HICON Get() const { return icon_; }
  HICON Release() { return std::exchange(icon_, nullptr); }
  void Reset(HICON icon = nullptr) {
    if (icon_ && icon_ != icon) DestroyIcon(icon_);
    icon_ = icon;
  }

 private:
  HICON icon_ = nullptr;
};

// A memory DC made with CreateCompatibleDC, deleted with DeleteDC.
class TMemoryDC {
 public:
  explicit TMemoryDC(HDC compatible = nullptr) : dc_(CreateCompatibleDC(compatible)) {}
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  ~TMemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// A DC of a window that is given back with ReleaseDC, got by GetDC or GetWindowDC.
template <HDC(WINAPI* Acquire)(HWND)>
class TReleasedDC {
 public:
  explicit TReleasedDC(HWND wnd) : wnd_(wnd), dc_(Acquire(wnd)) {}
  TReleasedDC(const TReleasedDC&) = delete;
  TReleasedDC& operator=(const TReleasedDC&) = delete;
  ~TReleasedDC() {
    if (dc_) ReleaseDC(wnd_, dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HWND wnd_;
  HDC dc_;
};
// A window's client DC (nullptr: the screen).
using TWindowDC = TReleasedDC<GetDC>;
// A window's whole DC, frame included.
using TWindowFrameDC = TReleasedDC<GetWindowDC>;

// BeginPaint and EndPaint around a paint, however it ends: a paint that never ends would come
// back at once, for ever.
class TPaintScope {
 public:
  explicit TPaintScope(HWND wnd) : wnd_(wnd) { BeginPaint(wnd_, &ps_); }
  ~TPaintScope() { EndPaint(wnd_, &ps_); }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  HDC Get() const { return ps_.hdc; }
  const RECT& Area() const { return ps_.rcPaint; }

 private:
  HWND wnd_;
  PAINTSTRUCT ps_{};
};

// The DC a paint message gave, else one of the window's own (a TWindowDC, TWindowFrameDC or
// TPaintScope) for as long as this lives.
template <class OwnDC>
class TGivenOrOwnDC {
 public:
  TGivenOrOwnDC(HDC given, HWND wnd) : dc_(given) {
    if (given) return;
    own_.emplace(wnd);
    dc_ = own_->Get();
  }
  HDC Get() const { return dc_; }

 private:
  std::optional<OwnDC> own_;
  HDC dc_;
};

// SaveDC on entry, RestoreDC on exit.
class TSavedDC {
 public:
  explicit TSavedDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  TSavedDC(const TSavedDC&) = delete;
  TSavedDC& operator=(const TSavedDC&) = delete;
  ~TSavedDC() {
    if (saved_) RestoreDC(dc_, saved_);
  }

 private:
  HDC dc_;
  int saved_;
};

// An object selected into a DC for a scope; the previous one is put back.
class TSelectedObject {
 public:
  TSelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  TSelectedObject(const TSelectedObject&) = delete;
  TSelectedObject& operator=(const TSelectedObject&) = delete;
  ~TSelectedObject() {
    if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace kw
