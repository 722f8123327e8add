/*
 * TCanvas draws on a DC that subclasses supply through CreateHandle, selecting its font, pen and
 * brush only when an operation needs them: Require selects the missing ones and sets their
 * selected_ bits, and keeps the first object each replaced in old_font_, old_pen_ or old_brush_ so
 * Deselect can put it back. Each drawing call runs Require, then Changing, the GDI call, and
 * Changed. A locked registry records canvases holding their own DC with the thread that took it,
 * so FreeDeviceContexts can release the ones the calling thread owns.
 */
#include "gui/Canvas.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "gui/Graphic.h"

namespace kw {

TCanvas::TCanvas() {
  for (TGraphicsObject* tool : {static_cast<TGraphicsObject*>(&font_), static_cast<TGraphicsObject*>(&pen_),
                                static_cast<TGraphicsObject*>(&brush_)}) {
    // A tool's change events reach the canvas, so the tool is taken out of the DC before its
    // handle goes and reselected on the next draw.
    tool->OnChanging = TNotifyEvent(this, &TCanvas::ToolChanging);
    tool->OnChange = TNotifyEvent(this, &TCanvas::ToolChanged);
  }
}

namespace {

struct OwnDCs {
  std::mutex lock;
  std::vector<std::pair<TCanvas*, DWORD>> canvases;  // with the thread that took the DC
};

OwnDCs& Holders() {
  // Allocated and never deleted, so canvases destroyed during static destruction can still
  // unregister.
  static OwnDCs* holders = new OwnDCs;  // outlives every static canvas
  return *holders;
}

}  // namespace

TCanvas::~TCanvas() {
  HoldingOwnDC(false);
  SetHandle(nullptr);
}

void TCanvas::HoldingOwnDC(bool holding) {
  std::lock_guard guard(Holders().lock);
  auto& list = Holders().canvases;
  // Removing first keeps at most one entry per canvas; holding again records the current thread.
  std::erase_if(list, [this](const auto& entry) { return entry.first == this; });
  if (holding) list.emplace_back(this, GetCurrentThreadId());
}

void FreeDeviceContexts() {
  // Candidates are gathered under the lock and freed outside it: FreeOwnDC can end in
  // HoldingOwnDC(false), which takes the same non-recursive mutex.
  std::vector<TCanvas*> idle;
  {
    std::lock_guard guard(Holders().lock);
    for (const auto& [canvas, thread] : Holders().canvases)
      if (thread == GetCurrentThreadId()) idle.push_back(canvas);
  }
  for (TCanvas* canvas : idle) {
    if (!canvas->TryLock()) continue;  // drawn on right now
    canvas->FreeOwnDC();
    canvas->Unlock();
  }
}

// Anything that is not the font or the pen is taken as the brush.
int TCanvas::ToolOf(TObject* sender) const {
  if (sender == &font_) return kFont;
  if (sender == &pen_) return kPen;
  return kBrush;
}

// A tool about to drop its GDI handle must not be selected into the DC when it does.
void TCanvas::ToolChanging(TObject* sender) { Deselect(ToolOf(sender)); }
// Clearing the bit makes the next Require select the tool's new handle.
void TCanvas::ToolChanged(TObject* sender) { selected_ &= ~ToolOf(sender); }

HDC TCanvas::Handle() {
  // A subclass may leave dc_ null after CreateHandle; that becomes an exception rather than
  // drawing with no DC.
  if (!dc_) CreateHandle();
  if (!dc_) throw std::runtime_error("Canvas does not allow drawing");
  return dc_;
}

void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  // Tools are restored into the outgoing DC; the saved originals belonged to it, so they are
  // forgotten.
  Deselect(kFont | kPen | kBrush);
  old_font_ = old_pen_ = old_brush_ = nullptr;
  dc_ = dc;
}

void TCanvas::Deselect(int tools) {
  // Without a DC nothing can be selected, so only the bits are cleared.
  if (!dc_) {
    selected_ = 0;
    return;
  }
  if ((tools & selected_ & kFont) && old_font_) SelectObject(dc_, old_font_);
  if ((tools & selected_ & kPen) && old_pen_) SelectObject(dc_, old_pen_);
  if ((tools & selected_ & kBrush) && old_brush_) SelectObject(dc_, old_brush_);
  selected_ &= ~tools;
}

void TCanvas::Require(int tools) {
  HDC dc = Handle();
  // Only tools not yet selected are selected: e.g. selected_ = kFont and tools = kFont | kBrush
  // leave missing = kBrush.
  const int missing = tools & ~selected_;
  if (missing & kFont) {
    HGDIOBJ old = SelectObject(dc, font_.Handle());
    // Kept only on the first selection, so it stays the DC's own object and not an earlier tool of
    // this canvas.
    if (!old_font_) old_font_ = old;
    SetTextColor(dc, ColorToRGB(font_.Color()));
  }
  if (missing & kPen) {
    HGDIOBJ old = SelectObject(dc, pen_.Handle());
    if (!old_pen_) old_pen_ = old;
    SetROP2(dc, pen_.Rop2());
  }
  if (missing & kBrush) {
    HGDIOBJ old = SelectObject(dc, brush_.Handle());
    if (!old_brush_) old_brush_ = old;
    SetBkColor(dc, ColorToRGB(brush_.Color()));
    // A solid brush makes text backgrounds opaque; any other style leaves them transparent.
    SetBkMode(dc, brush_.Style() == bsSolid ? OPAQUE : TRANSPARENT);
  }
  selected_ |= missing;
}

// Deselects every tool so the next drawing call reselects them from their current state.
void TCanvas::Refresh() { Deselect(kFont | kPen | kBrush); }

void TCanvas::Changing() { Fire(OnChanging, this); }
void TCanvas::Changed() { Fire(OnChange, this); }

void TCanvas::FillRect(const RECT& rect) {
  Require(kBrush);
  Changing();
  ::FillRect(dc_, &rect, brush_.Handle());
  Changed();
}

void TCanvas::FrameRect(const RECT& rect) {
  Require(kBrush);
  Changing();
  ::FrameRect(dc_, &rect, brush_.Handle());
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Require(kPen | kBrush);
  Changing();
  ::Rectangle(dc_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  Require(kPen | kBrush);
  Changing();
  ::RoundRect(dc_, x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Require(kPen | kBrush);
  Changing();
  ::Ellipse(dc_, x1, y1, x2, y2);
  Changed();
}

void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y, nullptr); }

void TCanvas::LineTo(int x, int y) {
  Require(kPen | kBrush);
  Changing();
  ::LineTo(dc_, x, y);
  Changed();
}

POINT TCanvas::PenPos() {
  POINT p{};
  GetCurrentPositionEx(Handle(), &p);
  return p;
}

void TCanvas::Polyline(std::span<const POINT> points) {
  Require(kPen | kBrush);
  Changing();
  ::Polyline(dc_, points.data(), static_cast<int>(points.size()));
  Changed();
}

void TCanvas::Polygon(std::span<const POINT> points) {
  Require(kPen | kBrush);
  Changing();
  ::Polygon(dc_, points.data(), static_cast<int>(points.size()));
  Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  Require(kFont | kBrush);
  Changing();
  ExtTextOutA(dc_, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  Changed();
}

void TCanvas::TextRect(const RECT& rect, int x, int y, const std::string& text) {
  Require(kFont | kBrush);
  Changing();
  // A solid brush fills the whole rectangle behind the text; with any style the text is clipped to
  // the rectangle.
  const UINT options = ETO_CLIPPED | (brush_.Style() == bsSolid ? ETO_OPAQUE : 0);
  ExtTextOutA(dc_, x, y, options, &rect, text.data(), static_cast<UINT>(text.size()), nullptr);
  Changed();
}

int TCanvas::DrawTextRect(const std::string& text, RECT& rect, UINT flags) {
  Require(kFont | kBrush);
  Changing();
  const int height = DrawTextA(dc_, text.data(), static_cast<int>(text.size()), &rect, flags);
  Changed();
  return height;
}

SIZE TCanvas::TextExtent(const std::string& text) {
  // Measured with the canvas's font; nothing is drawn, so no change events fire.
  Require(kFont);
  SIZE size{};
  GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Require(kFont | kPen | kBrush);
  // Drawn at the graphic's own size: e.g. 16x16 at (5, 5) gives {5, 5, 21, 21}.
  const RECT rect{x, y, x + graphic->Width(), y + graphic->Height()};
  Changing();
  graphic->Draw(this, rect);
  Changed();
}

void TCanvas::StretchDraw(const RECT& rect, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Require(kFont | kPen | kBrush);
  Changing();
  graphic->Draw(this, rect);
  Changed();
}

void TCanvas::CopyRect(const RECT& dest, TCanvas* source, const RECT& sourceRect) {
  Require(kFont | kPen | kBrush);
  // The source DC is fetched before Changing, so a source that cannot give one throws before any
  // event fires.
  HDC src = source->Handle();
  Changing();
  const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  const int sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
  // Equal sizes copy directly; otherwise the source rectangle is stretched to the destination.
  if (dw == sw && dh == sh)
    BitBlt(dc_, dest.left, dest.top, dw, dh, src, sourceRect.left, sourceRect.top, copy_mode_);
  else
    StretchBlt(dc_, dest.left, dest.top, dw, dh, src, sourceRect.left, sourceRect.top, sw, sh, copy_mode_);
  Changed();
}

// The COLORREF from GetPixel is returned as a TColor unchanged.
TColor TCanvas::Pixel(int x, int y) { return static_cast<TColor>(GetPixel(Handle(), x, y)); }

void TCanvas::SetPixel(int x, int y, TColor color) {
  Changing();
  ::SetPixel(Handle(), x, y, ColorToRGB(color));
  Changed();
}

RECT TCanvas::ClipRect() {
  RECT r{};
  GetClipBox(Handle(), &r);
  return r;
}

}  // namespace kw
