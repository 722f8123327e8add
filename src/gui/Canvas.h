#pragma once
// A drawing surface bound to a device context. The canvas selects its font, pen and brush into
// the DC when a drawing call needs them and puts the DC's own objects back when it lets go.
#include <windows.h>

#include <mutex>
#include <span>
#include <string>

#include "gui/GraphicsObjects.h"

namespace kw {

class TGraphic;

class TCanvas : public TPersistent {
 public:
  TCanvas();
  ~TCanvas() override;

  // The DC; a canvas without one asks CreateHandle (a control's canvas gets its window's DC).
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return dc_ != nullptr; }
  HDC CurrentHandle() const { return dc_; }

  TFont* Font() { return &font_; }
  TBrush* Brush() { return &brush_; }
  TPen* Pen() { return &pen_; }
  void SetFont(const TFont& font) { font_.Assign(font); }
  void SetBrush(const TBrush& brush) { brush_.Assign(brush); }
  void SetPen(const TPen& pen) { pen_.Assign(pen); }

  // Serialises drawing from several threads on one canvas.
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }
  bool TryLock() { return lock_.try_lock(); }

  void FillRect(const RECT& rect);
  void FrameRect(const RECT& rect);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const RECT& rect) { Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  void Ellipse(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  POINT PenPos();
  void Polyline(std::span<const POINT> points);
  void Polygon(std::span<const POINT> points);
  void TextOut(int x, int y, const std::string& text);
  // Text clipped to a rectangle, drawn at (x, y).
  void TextRect(const RECT& rect, int x, int y, const std::string& text);
  // DrawText in the canvas's font over its brush (a clear brush leaves the background); flags
  // are DT_ flags, and with DT_CALCRECT rect is measured, not drawn. Returns the text's height.
  int DrawTextRect(const std::string& text, RECT& rect, UINT flags);
  SIZE TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const RECT& rect, TGraphic* graphic);
  // Copies a rectangle of another canvas with CopyMode (SRCCOPY by default).
  void CopyRect(const RECT& dest, TCanvas* source, const RECT& sourceRect);
  DWORD CopyMode() const { return copy_mode_; }
  void SetCopyMode(DWORD rop) { copy_mode_ = rop; }
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);
  RECT ClipRect();

  // Puts the DC's own font, pen and brush back; the next drawing call selects ours again.
  void Refresh();

  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  virtual void CreateHandle() {}
  void Changing();
  void Changed();
  // A canvas that took a DC of its own (a window's, a memory DC) lists itself while it holds it:
  // FreeDeviceContexts then calls FreeOwnDC when the program is idle.
  void HoldingOwnDC(bool holding);
  virtual void FreeOwnDC() {}
  friend void FreeDeviceContexts();

 private:
  enum Tool { kFont = 1, kPen = 2, kBrush = 4 };
  void Require(int tools);
  void Deselect(int tools);
  void ToolChanging(TObject* sender);
  void ToolChanged(TObject* sender);
  int ToolOf(TObject* sender) const;

  HDC dc_ = nullptr;
  int selected_ = 0;  // which of our tools are selected into dc_
  HGDIOBJ old_font_ = nullptr, old_pen_ = nullptr, old_brush_ = nullptr;
  TFont font_;
  TBrush brush_;
  TPen pen_;
  DWORD copy_mode_ = SRCCOPY;
  std::recursive_mutex lock_;
};

// Gives back the DCs that canvases of this thread took for themselves and are not drawing on now
// (a control's canvas outside painting, a bitmap's canvas): run when the message queue is empty,
// so hundreds of cached bitmaps hold no DC between paints.
void FreeDeviceContexts();

}  // namespace kw
