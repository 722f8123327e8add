/*
 * Paints the skinned progress bar through a cache bitmap. PrepareCache lays the trough from the
 * control's own section over the parent's cache. PaintPieces then adds the fill, either one smooth
 * piece or chunks placed by ChunkLayout and counted by FilledChunks; ProgressRect and ChunkSize
 * give the fill's extent and the piece size. WMPaint rebuilds the cache whenever BGChanged is set
 * and copies it to the window. WndProc sends paint messages there only once the control is ready
 * and skinned.
 */
#include "skin/controls/acProgressBar.h"

#include <cmath>

#include "gui/GdiHandle.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

// Rounds half to even, as the bar's geometry always has.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

// A chunk takes its size plus at least two pixels, and the room left over is shared among the
// Count - 1 gaps, rounding down. Example: length 100 and size 10 give Count 100 / 12 = 8 and Gap
// (100 - 80) / 7 = 2.
TacChunkLayout ChunkLayout(int length, int chunkSize) {
  TacChunkLayout layout;
  layout.Size = chunkSize;
  if (chunkSize < 1 || length < 1) return layout;
  layout.Count = length / (chunkSize + 2);
  // One chunk (or none) has nothing to keep apart.
  if (layout.Count >= 2) layout.Gap = (length - layout.Count * chunkSize) / (layout.Count - 1);
  return layout;
}

// Scales Position - Min to 0..count in 64-bit arithmetic and then clamps, so a position outside
// the range gives 0 or count. Example: 50 of 0..100 with 8 chunks gives 50 * 8 / 100 = 4.
int FilledChunks(int position, int min, int max, int count) {
  if (max <= min || count <= 0) return 0;
  const long long filled = static_cast<long long>(position - min) * count / (max - min);
  return static_cast<int>(filled < 0 ? 0 : filled > count ? count : filled);
}

TsProgressBar::TsProgressBar(TComponent* owner) : TProgressBar(owner) {
  skin_data_ = std::make_unique<TsCommonData>(this, false);
  skin_data_->ControlCategory = ccProgressBar;
  ControlStyle().Include(csOpaque);
}

TsProgressBar::~TsProgressBar() = default;

void TsProgressBar::AfterConstruction() {
  TProgressBar::AfterConstruction();
  skin_data_->Loaded();
}

void TsProgressBar::Loaded() {
  TProgressBar::Loaded();
  skin_data_->Loaded();
}

void TsProgressBar::SetProgressSkin(const std::string& section) {
  if (section == progress_skin_) return;
  progress_skin_ = section;
  skin_data_->Invalidate();
}

std::string TsProgressBar::FillSection() const {
  if (!progress_skin_.empty()) return progress_skin_;
  return Orientation() == pbVertical ? skinfile::ProgressV : skinfile::ProgressH;
}

RECT TsProgressBar::InnerRect() {
  RECT r = ClientRect();
  OffsetRect(&r, 1, 1);
  return r;
}

// A Min other than 0 counts from Min: the part filled is (Position - Min) of (Max - Min).
RECT TsProgressBar::ProgressRect() {
  // Example: Width 100, margin 2, range 0..100 and Position 25 give right = 2 + round(0.25 * 96) =
  // 26. At Max the whole inner rectangle stays, so rounding never leaves the end unfilled. A
  // vertical bar fills upwards from the bottom.
  const int b = Margin();
  if (Max() <= Min()) return {b, b, b, b};
  const int position = Position();
  const double share = static_cast<double>(position - Min()) / (Max() - Min());
  if (Orientation() == pbVertical) {
    RECT r{b, b, Width() - b, Height() - b};
    if (position != Max()) r.top = r.bottom - RoundEven(share * (Height() - 2 * b));
    return r;
  }
  RECT r{b, b, Width() - b, Height() - b};
  if (position != Max()) r.right = b + RoundEven(share * (Width() - 2 * b));
  return r;
}

// A chunk is about two thirds of the bar's thickness less 2 long, so thickness 20 gives
// round(13.2) - 2 = 11. A smooth piece runs the whole fill instead.
SIZE TsProgressBar::ChunkSize() {
  const RECT inner = InnerRect();
  const RECT filled = ProgressRect();
  const int b = Margin();
  if (Orientation() == pbVertical) {
    const int across = WidthOf(inner);
    return {across, Smooth() ? filled.bottom - b : RoundEven(across * 0.66) - 2};
  }
  const int across = HeightOf(inner);
  return {Smooth() ? filled.right - b : RoundEven(across * 0.66) - 2, across};
}

// Each piece is painted into a bitmap of its own over the trough at that place in the cache, then
// copied back, so see-through parts of the fill section show the trough.
void TsProgressBar::PaintPieces(const RECT& filled, const SIZE& chunk) {
  TsSkinManager* manager = skin_data_->GetSkinManager();
  TBitmap* cache = skin_data_->CacheBmp();
  const std::string section = FillSection();
  const int index = manager->GetSkinIndex(section);
  // The trough just painted lies beneath every piece.
  const TsCacheSource beneath = MakeCacheSource(cache, 0, 0);
  auto piece = [&](int x, int y, int w, int h) {
    if (w < 1 || h < 1) return;
    std::unique_ptr<TBitmap> work = NewBitmap24(w, h);
    PaintSection(index, section, beneath, true, 0, {0, 0, w, h}, {x, y}, work.get(), manager);
    BitBlt(cache->Canvas()->Handle(), x, y, w, h, work->Canvas()->Handle(), 0, 0, SRCCOPY);
  };
  const bool vertical = Orientation() == pbVertical;
  // The one smooth piece runs the length of the fill and is as thick as a chunk.
  if (Smooth()) {
    if (vertical)
      piece(filled.left, filled.top, chunk.cx, HeightOf(filled));
    else
      piece(filled.left, filled.top, WidthOf(filled), chunk.cy);
    return;
  }
  const RECT inner = InnerRect();
  const int along = vertical ? chunk.cy : chunk.cx;
  const TacChunkLayout layout = ChunkLayout((vertical ? HeightOf(inner) : WidthOf(inner)) - 2, along);
  const int n = FilledChunks(Position(), Min(), Max(), layout.Count);
  const int step = along + layout.Gap;
  for (int i = 0; i < n; ++i) {
    if (vertical)
      piece(filled.left, filled.bottom - i * step - along, chunk.cx, chunk.cy);
    else
      piece(filled.left + i * step, filled.top, chunk.cx, chunk.cy);
  }
  // A full bar closes the strip its whole chunks leave at the end.
  const int length = (vertical ? HeightOf(inner) : WidthOf(inner)) - 2;
  // rest is the room after the last chunk. Example: length 100, chunks of 10 with gap 2 and all 8
  // filled give 100 - 7 * 12 - 10 = 6. That is over 3, so a piece 6 wide is added at 96.
  const int rest = length - (n - 1) * step - along;
  if (n > 0 && Position() == Max() && rest > 3) {
    if (vertical)
      piece(filled.left, filled.top, chunk.cx, HeightOf(inner) - n * step);
    else
      piece(filled.left + n * step, filled.top, rest, chunk.cy);
  }
}

void TsProgressBar::PrepareCache() {
  // An empty range, or no skin manager, leaves the cache as it was.
  if (Min() >= Max()) return;
  TsCommonData* sd = skin_data_.get();
  TsSkinManager* manager = sd->GetSkinManager();
  if (!manager) return;
  sd->InitCacheBmp();
  const TsCacheSource source = GetParentCache(sd);
  PaintControlFace(sd, source, true, 0, {0, 0, Width(), Height()}, {Left(), Top()}, sd->CacheBmp(), true);
  const RECT filled = ProgressRect();
  if (!IsRectEmpty(&filled)) PaintPieces(filled, ChunkSize());
  // Left set: every paint rebuilds, so a new position shows at the next paint.
  sd->BGChanged = true;
}

void TsProgressBar::WMPaint(HDC given) {
  if (Width() < 1 || Height() < 1) return;
  TsCommonData* sd = skin_data_.get();
  // The paint is ended either way; without a DC given the bar paints its whole window.
  const TPaintScope paint(Handle());
  const TGivenOrOwnDC<TWindowFrameDC> window(given, Handle());
  HDC dc = window.Get();
  const TSavedDC saved(dc);
  sd->Updating = sd->GetUpdating();
  if (!sd->Updating) {
    // The cache is rebuilt when it is stale, when the bar was partly outside its parent at the
    // last paint, or when the parent reports that it is so itself, since the background behind may
    // then differ. ExtFlag stops the rebuild.
    sd->BGChanged = sd->BGChanged || sd->HalfVisible || (Parent() && QuerySkinCmd(Parent(), SKC_QUERYHALFVISIBLE));
    sd->HalfVisible = PartlyOutsideParent(this);
    if (sd->BGChanged && !sd->ExtFlag) PrepareCache();
    if (TBitmap* cache = sd->CacheBmp(); cache && cache->Width() > 0) {
      PaintSkinBorders(sd, 0);
      BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    }
  }
}

void TsProgressBar::AfterSkinChange(int code) {
  if (code != SKC_SKINLOADED) Repaint();
}

void TsProgressBar::WndProc(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  // Skin commands are handled before the skinned check, so they reach the bar with or without an
  // active skin.
  if (message.Msg == SM_ALPHACMD) {
    if (HandleControlSkinCmd(message, sd, *this)) return;
    if (SkinCmdCode(message) == SKC_PARENTUPDATED && EndUpdatingAndRepaint(sd, this)) return;
  }
  if (!ControlIsReady(this) || !sd->Skinned(false)) return TProgressBar::WndProc(message);
  switch (message.Msg) {
    case WM_PAINT: return WMPaint(reinterpret_cast<HDC>(message.WParam));
    // These are marked handled with nothing drawn, because the paint copies the whole window from
    // the cache.
    case WM_ERASEBKGND:
    case WM_NCPAINT: message.Result = 1; return;
    // A print paints into the DC in WParam even while the skin data is updating.
    case WM_PRINT:
      sd->Updating = false;
      return WMPaint(reinterpret_cast<HDC>(message.WParam));
  }
  CommonWndProc(message, sd);
  TProgressBar::WndProc(message);
}

}  // namespace kw
