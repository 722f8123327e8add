/*
 * Paints skinned scroll bars and the corner between them into a window's non-client area.
 * PaintScrollBars checks the skin state and picks the given DC or a window frame DC. It then calls
 * PaintBar for each bar, with the portion the shared mouse state shows pressed, and calls
 * PaintCorner when both bars are visible. PaintBar skips hidden or tiny bars, moves the bar
 * rectangle from screen to window coordinates, rereads the scroll info and hands over to a
 * TBarPainter. The painter builds tracks, arrows and thumb in a bitmap over the parent's picture,
 * dims it when disabled, and copies it in one BitBlt.
 */
#include "skin/core/win32/acSBPaint.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "gui/Control.h"
#include "gui/GdiHandle.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/acSBMouse.h"
#include "skin/core/win32/acSBUtils.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

// A disabled bar keeps 40 % of its own picture over the parent's.
constexpr double DisabledBarShare = 0.4;
// Without a parent picture a disabled bar is shaded with its track's colour at this transparency.
constexpr int DisabledShadeTransparency = 60;

// The indexes of one arrow button or of the thumb, from the manager's cached ones.
struct TPartIndexes {
  // Every index starts at -1; tracks never set Glyph, and they are painted without a glyph area
  // anyway.
  int Section = -1, Mask = -1, Texture = -1, HotTexture = -1, Glyph = -1;
};

// high picks the right or bottom button, otherwise the left or top one.
TPartIndexes ArrowIndexes(const TsCachedIndexes& c, bool horizontal, bool high) {
  if (horizontal)
    return high ? TPartIndexes{c.ScrollBtnRight, c.ScrollBtnRightMask, c.ScrollBtnRightTexture,
                               c.ScrollBtnRightHotTexture, c.ScrollBtnRightGlyph}
                : TPartIndexes{c.ScrollBtnLeft, c.ScrollBtnLeftMask, c.ScrollBtnLeftTexture, c.ScrollBtnLeftHotTexture,
                               c.ScrollBtnLeftGlyph};
  return high ? TPartIndexes{c.ScrollBtnBottom, c.ScrollBtnBottomMask, c.ScrollBtnBottomTexture,
                             c.ScrollBtnBottomHotTexture, c.ScrollBtnBottomGlyph}
              : TPartIndexes{c.ScrollBtnTop, c.ScrollBtnTopMask, c.ScrollBtnTopTexture, c.ScrollBtnTopHotTexture,
                             c.ScrollBtnTopGlyph};
}

// second picks the track after the thumb's centre (right or below), otherwise the one before it.
TPartIndexes TrackIndexes(const TsCachedIndexes& c, bool horizontal, bool second) {
  if (horizontal)
    return second ? TPartIndexes{c.ScrollBar2H, c.ScrollBar2HMask, c.ScrollBar2HTexture, c.ScrollBar2HHotTexture}
                  : TPartIndexes{c.ScrollBar1H, c.ScrollBar1HMask, c.ScrollBar1HTexture, c.ScrollBar1HHotTexture};
  return second ? TPartIndexes{c.ScrollBar2V, c.ScrollBar2VMask, c.ScrollBar2VTexture, c.ScrollBar2VHotTexture}
                : TPartIndexes{c.ScrollBar1V, c.ScrollBar1VMask, c.ScrollBar1VTexture, c.ScrollBar1VHotTexture};
}

TPartIndexes ThumbIndexes(const TsCachedIndexes& c, bool horizontal) {
  return horizontal ? TPartIndexes{c.ScrollSliderH, c.ScrollSliderHMask, c.ScrollSliderHTexture,
                                   c.ScrollSliderHHotTexture, c.ScrollSliderHGlyph}
                    : TPartIndexes{c.ScrollSliderV, c.ScrollSliderVMask, c.ScrollSliderVTexture,
                                   c.ScrollSliderVHotTexture, c.ScrollSliderVGlyph};
}

// The window's parent picture, as the window answers SKC_QUERYCACHE.
TsCacheSource QueryCacheOf(HWND wnd) {
  TsCacheSource reply;
  // The window fills the reply itself; every caller checks Ready before using it.
  SendSkinCmdToWnd(wnd, SKC_QUERYCACHE, ReplyParam(reply));
  return reply;
}

// A rectangle of a bar picture from a start and an end along the bar.
TRect AlongRect(bool horizontal, int from, int to, int across) {
  // across is the bar's thickness, e.g. horizontal, from 17 to 40, across 17 gives {17, 0, 40,
  // 17}.
  return horizontal ? TRect{from, 0, to, across} : TRect{0, from, across, to};
}

// One bar painted into a bitmap of its size, then copied to the window's DC.
class TBarPainter {
 public:
  TBarPainter(TacScrollWnd* wnd, TacScrollBar* bar, TsSkinManager* manager, const RECT& r, int pressedPortion,
              int dragStart);
  void Paint(HDC dc);

 private:
  int ArrowState(int portion) const;
  // A bar no longer than two arrows: two half-length tracks under two half-length arrows.
  void PaintShortBar();
  void PaintLongBar();
  void PaintThumb(int start, int length);
  void PaintDisabled();
  // One part's face (and glyph, centred in `glyphArea`) into r of the bar picture.
  void PaintPart(const TRect& r, const TPartIndexes& part, int state, const TRect* glyphArea);
  // An arrow button: its face, the glyph in the 16-pixel square at the button's far end.
  void PaintArrow(const TRect& r, bool high, int state);
  TRect Along(int from, int to) const { return AlongRect(horizontal_, from, to, across_); }

  TacScrollWnd* wnd_;
  TacScrollBar* bar_;
  TsSkinManager* manager_;
  // A reference into the manager; it is valid because the painter lives only inside one PaintBar
  // call.
  const TsCachedIndexes& cached_;
  RECT r_;  // in window coordinates
  bool horizontal_;
  // length_ runs along the bar, across_ is its thickness and arrow_ is one arrow button's length.
  int length_, across_, arrow_;
  // Cleared in the constructor when the mouse has left the window and nothing is dragged.
  int pressed_portion_;
  int drag_start_;
  bool enabled_ = false;
  bool hot_window_ = false;
  int hot_portion_ = spNone;
  std::unique_ptr<TBitmap> bmp_;
  // The parent's picture the parts are painted over; EmptyCacheSource when the window's reply was
  // not ready.
  TsCacheSource source_;
  // The bar's top-left corner inside that picture, so that backgrounds line up with the parent.
  TPoint offset_;
};

TBarPainter::TBarPainter(TacScrollWnd* wnd, TacScrollBar* bar, TsSkinManager* manager, const RECT& r,
                         int pressedPortion, int dragStart)
    : wnd_(wnd),
      bar_(bar),
      manager_(manager),
      cached_(manager->CachedIndexes),
      r_(r),
      horizontal_(Horizontal(bar)),
      length_(AlongLength(bar, r)),
      across_(horizontal_ ? HeightOf(r) : WidthOf(r)),
      arrow_(GetScrollMetric(bar, false, true)),
      pressed_portion_(pressedPortion),
      drag_start_(dragStart) {
  // The bar counts as enabled only if the system says it is usable and any owning control is
  // enabled too.
  enabled_ = wnd->BarActive(bar);
  if (wnd->SkinData && wnd->SkinData->OwnerControl()) enabled_ = enabled_ && wnd->SkinData->OwnerControl()->Enabled();
  const std::shared_ptr<TacScrollMouse> mouse = ScrollMouseOf(wnd);
  hot_window_ = mouse->HotIn(wnd->Handle);
  hot_portion_ = mouse->HotPortionOn(wnd->Handle, bar->Kind);
  // A pressed look needs the mouse over the window, unless the thumb is being dragged.
  if (!hot_window_ && drag_start_ == -1) pressed_portion_ = spNone;
  bmp_ = NewBitmap24(WidthOf(r), HeightOf(r));
  source_ = QueryCacheOf(wnd->Handle);
  const POINT picture = wnd->PictureOffset();
  offset_ = {r.left + picture.x, r.top + picture.y};
  if (!source_.Ready) source_ = EmptyCacheSource;
}

void TBarPainter::Paint(HDC dc) {
  // When two arrows fill the bar (arrow 17, length 30: 34 >= 30) there is no room for a thumb, so
  // the short layout is used.
  if (2 * arrow_ >= length_) PaintShortBar();
  else PaintLongBar();
  // Dimming comes after every part so it covers the whole picture before the single copy to the
  // DC.
  if (!enabled_) PaintDisabled();
  BitBlt(dc, r_.left, r_.top, WidthOf(r_), HeightOf(r_), bmp_->Canvas()->Handle(), 0, 0, SRCCOPY);
}

int TBarPainter::ArrowState(int portion) const {
  // During a drag neither arrow lights up; pressed wins over hot, and hot needs an enabled bar.
  if (drag_start_ != -1) return psNormal;
  if (hot_window_ && pressed_portion_ == portion) return psPressed;
  if (hot_portion_ == portion && enabled_) return psHot;
  return psNormal;
}

void TBarPainter::PaintShortBar() {
  // Length 31 gives half 15, so the low half is 0..15 and the high half 15..31; the odd pixel goes
  // to the high half.
  const int half = length_ / 2;
  PaintPart(Along(0, half), TrackIndexes(cached_, horizontal_, false), psNormal, nullptr);
  PaintPart(Along(half, length_), TrackIndexes(cached_, horizontal_, true), psNormal, nullptr);
  PaintArrow(Along(0, half), false, ArrowState(spArrowLow));
  PaintArrow(Along(half, length_), true, ArrowState(spArrowHigh));
}

void TBarPainter::PaintLongBar() {
  const TacThumb thumb = ThumbOf(bar_, length_);
  // A dragged thumb is drawn where the drag puts it, not where the scroll info says.
  const int start = drag_start_ != -1 ? drag_start_ : thumb.Start;
  // The tracks meet under the thumb's centre, e.g. start 40 and length 20 give split 50, so a
  // pressed page lights only its own side.
  const int split = std::clamp(start + thumb.Length / 2, 0, length_);
  PaintPart(Along(0, split), TrackIndexes(cached_, horizontal_, false),
            pressed_portion_ == spPageLow ? psPressed : psNormal, nullptr);
  PaintPart(Along(split, length_), TrackIndexes(cached_, horizontal_, true),
            pressed_portion_ == spPageHigh ? psPressed : psNormal, nullptr);
  // Arrows go over the tracks' ends, and the thumb is drawn last, over both.
  PaintArrow(Along(0, arrow_), false, ArrowState(spArrowLow));
  PaintArrow(Along(length_ - arrow_, length_), true, ArrowState(spArrowHigh));
  PaintThumb(start, thumb.Length);
}

// The thumb only when the bar is enabled and the thumb it would show fits the track.
void TBarPainter::PaintThumb(int start, int length) {
  const SCROLLINFO& si = bar_->ScrollInfo;
  // work is the track between the arrows.
  const int work = length_ - 2 * arrow_;
  // The thumb's share of work is page / range, e.g. nPage 10, range 0..100, work 200 give 20,
  // raised to MinThumbSize; MulDiv gives -1 when nMax equals nMin, and then MinThumbSize alone
  // decides.
  const int shown = std::max(MulDiv(static_cast<int>(si.nPage), work, si.nMax - si.nMin), bar_->MinThumbSize);
  // No thumb when the bar is disabled or the thumb would not fit between the arrows.
  if (!enabled_ || shown < 1 || shown > work) return;
  int state = hot_portion_ == spThumb ? psHot : psNormal;
  // Dragging or pressing the thumb overrides hot.
  if (drag_start_ != -1 || pressed_portion_ == spThumb) state = psPressed;
  const TRect tr = Along(start, start + length);
  // The thumb's glyph is centred in the thumb itself.
  PaintPart(tr, ThumbIndexes(cached_, horizontal_), state, &tr);
}

// A disabled bar: blended toward the parent's picture, or shaded when there is none.
void TBarPainter::PaintDisabled() {
  // The parent's picture is asked for again here rather than taken from source_.
  const TsCacheSource reply = QueryCacheOf(wnd_->Handle);
  if (reply.Ready && reply.Bmp) {
    const TRect src{reply.X + offset_.x, reply.Y + offset_.y, reply.X + offset_.x + WidthOf(r_) - 1,
                    reply.Y + offset_.y + HeightOf(r_) - 1};
    // The blend keeps DisabledBarShare of the bar over the parent's pixels at the bar's place.
    BlendBitmapRect(bmp_.get(), 0, 0, reply.Bmp, src, DisabledBarShare, NoKeyColor);
    return;
  }
  // With no parent picture, the bar is shaded with the colour of the first track's section.
  const int index = TrackIndexes(cached_, horizontal_, false).Section;
  PaintShadow(bmp_.get(), {-1, -1, WidthOf(r_) + 1, HeightOf(r_) + 1}, DisabledShadeTransparency,
              manager_->Sections[index].Color, 0, 0);
}

void TBarPainter::PaintPart(const TRect& r, const TPartIndexes& part, int state, const TRect* glyphArea) {
  // Nothing is painted for an invalid section or an empty rectangle, e.g. a zero-length track when
  // the thumb's centre sits at 0.
  if (!manager_->IsValidSkinIndex(part.Section) || r.right <= r.left || r.bottom <= r.top) return;
  const std::string& name = manager_->Sections[part.Section].Name;
  // The part's place in the parent's picture, so cached backgrounds match what lies under the
  // window.
  const TPoint at{offset_.x + r.left, offset_.y + r.top};
  // Parts with a valid mask are painted through it; the others get the section's plain cached
  // background.
  if (manager_->IsValidMaskIndex(part.Mask))
    PaintSectionWithMask(part.Section, part.Mask, part.Texture, part.HotTexture, name, source_, true, state, r, at,
                         bmp_.get(), manager_);
  else
    PaintSectionBgCached(part.Section, part.Texture, part.HotTexture, name, source_, state, r, at, bmp_.get(),
                         manager_);
  if (!glyphArea || !manager_->IsValidMaskIndex(part.Glyph)) return;
  const TsMaskData& glyph = manager_->Masks[part.Glyph];
  const TacMaskShape shape = MaskShape(glyph);
  // The glyph cell is centred, e.g. an area 16 wide with a cell 10 wide gives left + 3.
  const int x = glyphArea->left + (glyphArea->right - glyphArea->left - shape.CellWidth()) / 2;
  const int y = glyphArea->top + (glyphArea->bottom - glyphArea->top - shape.CellHeight()) / 2;
  DrawSkinGlyph(bmp_.get(), {x, y}, state, GlyphOpaque, glyph);
}

void TBarPainter::PaintArrow(const TRect& r, bool high, int state) {
  // The glyph area is the DefArrowLength-long stretch at the button's outer end, or the whole
  // button when it is shorter.
  TRect area = r;
  if (horizontal_) {
    if (high) area.left = std::max(r.left, r.right - DefArrowLength);
    else area.right = std::min(r.right, r.left + DefArrowLength);
  } else {
    if (high) area.top = std::max(r.top, r.bottom - DefArrowLength);
    else area.bottom = std::min(r.bottom, r.top + DefArrowLength);
  }
  // The face takes the whole button; only the glyph is kept to the outer end.
  PaintPart(r, ArrowIndexes(cached_, horizontal_, high), state, &area);
}

// The bar into the DC; pressedPortion is the portion shown pressed, dragStart the thumb's start
// while it is dragged (-1: none).
void PaintBar(TacScrollWnd* wnd, TacScrollBar* bar, HDC dc, int pressedPortion, int dragStart) {
  // While the thumb is tracked, only calls that carry the drag position paint, so ordinary
  // repaints do not redraw the thumb at its old place.
  if ((wnd->ThumbTracking && dragStart == -1) || !bar->Visible) return;
  TsSkinManager* manager = wnd->Manager();
  if (!manager) return;
  const TsCachedIndexes& cached = manager->CachedIndexes;
  // A skin without the first track section for this orientation leaves the system's bar as it is.
  if (!manager->IsValidSkinIndex(Horizontal(bar) ? cached.ScrollBar1H : cached.ScrollBar1V)) return;
  RECT window{};
  GetWindowRect(wnd->Handle, &window);
  RECT r = wnd->BarRect(bar);
  // Bars shorter than 2 pixels along, or with no area, are skipped.
  if (AlongLength(bar, r) < 2 || WidthOf(r) <= 0 || HeightOf(r) <= 0) return;
  // From screen to window coordinates, where the frame DC's origin lies.
  OffsetRect(&r, -window.left, -window.top);
  // The scroll info is reread so the thumb matches the window's current range, page and position.
  bar->ReadInfo();
  TBarPainter(wnd, bar, manager, r, pressedPortion, dragStart).Paint(dc);
}

// The corner's background: the parent's picture, else the skin's global hot colour (the
// window colour without a skin).
void PaintCornerBackground(TacScrollWnd* wnd, TsSkinManager* manager, TBitmap* bmp, const RECT& r) {
  const TsCacheSource reply = QueryCacheOf(wnd->Handle);
  if (reply.Ready && reply.Bmp) {
    // The corner's place in the parent's picture is copied as it is.
    BitBlt(bmp->Canvas()->Handle(), 0, 0, WidthOf(r), HeightOf(r), reply.Bmp->Canvas()->Handle(),
           reply.X + r.left, reply.Y + r.top, SRCCOPY);
    return;
  }
  const int global = manager->CachedIndexes.GlobalInfo;
  // With no parent picture: the skin's global hot colour, or the system window colour when
  // GlobalInfo is not a valid section.
  const TColor colour =
      manager->IsValidSkinIndex(global) ? manager->Sections[global].HotColor : ColorToRGB(clWindow);
  FillDCRect(bmp->Canvas()->Handle(), {0, 0, WidthOf(r), HeightOf(r)}, colour);
}

void PaintCorner(TacScrollWnd* wnd, HDC dc) {
  TsSkinManager* manager = wnd->Manager();
  if (!manager) return;
  RECT window{};
  GetWindowRect(wnd->Handle, &window);
  RECT r = wnd->CornerRect();
  if (WidthOf(r) <= 0 || HeightOf(r) <= 0) return;
  OffsetRect(&r, -window.left, -window.top);
  auto bmp = NewBitmap24(WidthOf(r), HeightOf(r));
  PaintCornerBackground(wnd, manager, bmp.get(), r);
  // The grip goes in the corner's bottom-right, using the grip image of the skin's GlobalInfo
  // section.
  if (wnd->GripShown()) {
    const int grip = manager->GetMaskIndex(manager->CachedIndexes.GlobalInfo, skinfile::GlobalInfo, skinfile::GripImage);
    if (manager->IsValidMaskIndex(grip)) {
      const TacMaskShape shape = MaskShape(manager->Masks[grip]);
      DrawSkinGlyph(bmp.get(), {WidthOf(r) - shape.CellWidth(), HeightOf(r) - shape.CellHeight()}, psNormal, GlyphOpaque,
                    manager->Masks[grip]);
    }
  }
  BitBlt(dc, r.left, r.top, WidthOf(r), HeightOf(r), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// The window DC, or the one given.
class TBarsDC {
 public:
  TBarsDC(HWND wnd, HDC given) {
    // A window frame DC is made only when none was given; the optional owns it until the TBarsDC
    // goes away, and a given DC is never released here.
    if (!given) own_.emplace(wnd);
    dc_ = given ? given : own_->Get();
  }
  HDC Get() const { return dc_; }

 private:
  std::optional<TWindowFrameDC> own_;
  HDC dc_ = nullptr;
};

}  // namespace

LRESULT PaintScrollBars(TacScrollWnd* wnd, HWND handle, HDC dc, int dragStart, LPARAM) {
  // A window without HorzBar has not been through InitScrollHook.
  if (!wnd || wnd->Destroyed || !wnd->HorzBar) return 0;
  if (TsCommonData* state = wnd->SkinData) {
    // Updating is refreshed from the skin state, and nothing is painted while an update is under
    // way.
    state->Updating = state->GetUpdating();
    if (state->Updating) return 0;
    if (state->OwnerControl() && !ControlIsReady(state->OwnerControl())) return 0;
    // A changed background is rebuilt first, so the parent's picture queried below is current.
    if (state->BGChanged) SendSkinCmdToWnd(handle, SKC_REBUILDCACHE);
  }
  const TBarsDC bars(handle, dc);
  if (!bars.Get()) return 0;
  const std::shared_ptr<TacScrollMouse> mouse = ScrollMouseOf(wnd);
  PaintBar(wnd, wnd->HorzBar.get(), bars.Get(), mouse->ShownPortionOn(handle, SB_HORZ), dragStart);
  PaintBar(wnd, wnd->VertBar.get(), bars.Get(), mouse->ShownPortionOn(handle, SB_VERT), dragStart);
  // The corner exists only between two visible bars.
  if (wnd->HorzBar->Visible && wnd->VertBar->Visible) PaintCorner(wnd, bars.Get());
  return 0;
}

void RepaintBar(TacScrollWnd* wnd, TacScrollBar* bar, int dragStart) {
  // The frame DC stays open for the whole call and paints only the given bar.
  const TWindowFrameDC dc(wnd->Handle);
  if (!dc.Get()) return;
  PaintBar(wnd, bar, dc.Get(), ScrollMouseOf(wnd)->ShownPortionOn(wnd->Handle, bar->Kind), dragStart);
}

}  // namespace kw
