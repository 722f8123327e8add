#include "skin/core/win32/acSBUtils.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Collection.h"
#include "base/PublishedProps.h"
#include "gui/Control.h"
#include "gui/Form.h"
#include "gui/ImgList.h"
#include "gui/ListView.h"
#include "gui/WinControl.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

// The theme library's switch for a window's visual styles; missing on old systems.
class TThemeSwitch {
 public:
  TThemeSwitch() {
    lib_ = LoadLibraryA("UXTHEME");
    if (lib_) fn_ = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib_, "SetWindowTheme")));
  }
  ~TThemeSwitch() {
    if (lib_) FreeLibrary(lib_);
  }
  void Set(HWND wnd, const wchar_t* app, const wchar_t* id) const {
    if (fn_) fn_(wnd, app, id);
  }

 private:
  using Fn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  HMODULE lib_ = nullptr;
  Fn fn_ = nullptr;
};

const TThemeSwitch& ThemeSwitch() {
  static const TThemeSwitch themes;
  return themes;
}

// The mouse over all subclassed windows: one bar hot, one press at a time.
struct TacMouseState {
  HWND HotWnd = nullptr;
  int HotBar = -1;
  int HotPortion = -1;
  int LastHotPortion = -1;
  RECT HotBarRect{};
  UINT_PTR HoverTimer = 0;

  HWND PressedWnd = nullptr;
  int PressedBar = -1;
  int PressedPortion = -1;
  int ShownPortion = -1;
  UINT ScrollMsg = 0;
  UINT_PTR RepeatTimer = 0;

  int ThumbLength = 0;
  int ThumbStart = 0;
  RECT DragBarRect{};
  int DragOffset = 0;
  int LastPos = 0;
  int TrackPos = 0;  // the whole position being sent; the message's word holds 16 bits of it
};
TacMouseState Mouse;

bool Horizontal(const TacScrollBar* bar) { return bar->Kind == SB_HORZ; }
// Length along the bar and the coordinate along it.
int AlongLength(const TacScrollBar* bar, const RECT& r) { return Horizontal(bar) ? WidthOf(r) : HeightOf(r); }
int AlongStart(const TacScrollBar* bar, const RECT& r) { return Horizontal(bar) ? r.left : r.top; }
int AlongOf(const TacScrollBar* bar, POINT p) { return Horizontal(bar) ? p.x : p.y; }
bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

TsSkinManager* ManagerOf(const TacScrollWnd* wnd) {
  if (wnd->SkinManager) return wnd->SkinManager;
  return wnd->SkinData ? wnd->SkinData->GetSkinManager() : DefaultManager;
}

TacScrollBar* BarOf(const TacScrollWnd* wnd, int kind) {
  return kind == SB_HORZ ? wnd->HorzBar.get() : kind == SB_VERT ? wnd->VertBar.get() : nullptr;
}

POINT MessagePoint() {
  const DWORD pos = GetMessagePos();
  return {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
}

POINT LParamPoint(LPARAM lparam) { return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))}; }

// The indexes of one arrow button or of the thumb, from the manager's cached ones.
struct TPartIndexes {
  int Section = -1, Mask = -1, Texture = -1, HotTexture = -1, Glyph = -1;
};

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

// One part's face (and glyph, centred in `glyphArea`) into R of the bar picture.
void PaintPart(TBitmap* bmp, const TRect& r, const TPartIndexes& part, int state, const TsCacheSource& source,
               TPoint offset, TsSkinManager* manager, const TRect* glyphArea) {
  if (!manager->IsValidSkinIndex(part.Section) || r.right <= r.left || r.bottom <= r.top) return;
  const std::string& name = manager->Sections[part.Section].Name;
  if (manager->IsValidMaskIndex(part.Mask))
    PaintSectionWithMask(part.Section, part.Mask, part.Texture, part.HotTexture, name, source, true, state, r,
                         {offset.x + r.left, offset.y + r.top}, bmp, manager);
  else
    PaintSectionBgCached(part.Section, part.Texture, part.HotTexture, name, source, state, r,
                         {offset.x + r.left, offset.y + r.top}, bmp, manager);
  if (!glyphArea || !manager->IsValidMaskIndex(part.Glyph)) return;
  const TsMaskData& glyph = manager->Masks[part.Glyph];
  const TacMaskShape shape = MaskShape(glyph);
  const int x = glyphArea->left + (glyphArea->right - glyphArea->left - shape.CellWidth()) / 2;
  const int y = glyphArea->top + (glyphArea->bottom - glyphArea->top - shape.CellHeight()) / 2;
  DrawSkinGlyph(bmp, {x, y}, state, 1, glyph);
}

// An arrow button: its face, the glyph in the 16-pixel square at the button's far end.
void PaintArrow(TBitmap* bmp, const TRect& r, bool horizontal, bool high, int state, const TsCacheSource& source,
                TPoint offset, TsSkinManager* manager) {
  TRect area = r;
  if (horizontal) {
    if (high) area.left = std::max(r.left, r.right - DefArrowLength);
    else area.right = std::min(r.right, r.left + DefArrowLength);
  } else {
    if (high) area.top = std::max(r.top, r.bottom - DefArrowLength);
    else area.bottom = std::min(r.bottom, r.top + DefArrowLength);
  }
  PaintPart(bmp, r, ArrowIndexes(manager->CachedIndexes, horizontal, high), state, source, offset, manager, &area);
}

// A rectangle of a bar picture from a start and an end along the bar.
TRect AlongRect(bool horizontal, int from, int to, int across) {
  return horizontal ? TRect{from, 0, to, across} : TRect{0, from, across, to};
}

// The bar into the DC: tracks split at the thumb's centre, arrows, thumb; pressedPortion is the
// portion shown pressed, dragStart the thumb's start while it is dragged (-1: none).
void PaintBar(TacScrollWnd* wnd, TacScrollBar* bar, HDC dc, int pressedPortion, int dragStart) {
  if ((wnd->ThumbTracking && dragStart == -1) || !bar->Visible) return;
  TsSkinManager* manager = ManagerOf(wnd);
  if (!manager) return;
  const bool horizontal = Horizontal(bar);
  const TsCachedIndexes& cached = manager->CachedIndexes;
  if (!manager->IsValidSkinIndex(horizontal ? cached.ScrollBar1H : cached.ScrollBar1V)) return;
  RECT window{};
  GetWindowRect(wnd->Handle, &window);
  RECT r = wnd->BarRect(bar);
  const int length = AlongLength(bar, r);
  if (length < 2 || WidthOf(r) <= 0 || HeightOf(r) <= 0) return;
  OffsetRect(&r, -window.left, -window.top);
  bar->ReadInfo();
  const int arrow = GetScrollMetric(bar, false, true);
  const int across = horizontal ? HeightOf(r) : WidthOf(r);

  bool enabled = wnd->BarActive(bar);
  if (wnd->SkinData && wnd->SkinData->OwnerControl()) enabled = enabled && wnd->SkinData->OwnerControl()->Enabled();
  const bool hotWindow = Mouse.HotWnd == wnd->Handle;
  if (!hotWindow && dragStart == -1) pressedPortion = -1;
  auto arrowState = [&](int portion) {
    if (dragStart != -1) return 0;
    if (hotWindow && pressedPortion == portion) return 2;
    if (hotWindow && Mouse.HotBar == bar->Kind && Mouse.HotPortion == portion && enabled) return 1;
    return 0;
  };

  auto bmp = NewBitmap24(WidthOf(r), HeightOf(r));
  TsCacheSource source;
  SendSkinCmdToWnd(wnd->Handle, SKC_QUERYCACHE, ReplyParam(source));
  TPoint offset{r.left, r.top};
  if (auto* mdi = dynamic_cast<TacMDIWnd*>(wnd); mdi && mdi->Form && mdi->Form->HandleAllocated()) {
    RECT form{};
    GetWindowRect(mdi->Form->Handle(), &form);
    offset.x += window.left - form.left;
    offset.y += window.top - form.top;
  }
  if (!source.Ready) source = EmptyCacheSource;

  if (2 * arrow >= length) {
    const int half = length / 2;
    PaintPart(bmp.get(), AlongRect(horizontal, 0, half, across), TrackIndexes(cached, horizontal, false), 0, source,
              offset, manager, nullptr);
    PaintPart(bmp.get(), AlongRect(horizontal, half, length, across), TrackIndexes(cached, horizontal, true), 0,
              source, offset, manager, nullptr);
    PaintArrow(bmp.get(), AlongRect(horizontal, 0, half, across), horizontal, false, arrowState(0), source, offset,
               manager);
    PaintArrow(bmp.get(), AlongRect(horizontal, half, length, across), horizontal, true, arrowState(1), source,
               offset, manager);
  } else {
    const TacThumb thumb = ThumbOf(bar, length);
    const int start = dragStart != -1 ? dragStart : thumb.Start;
    const int split = std::clamp(start + thumb.Length / 2, 0, length);
    PaintPart(bmp.get(), AlongRect(horizontal, 0, split, across), TrackIndexes(cached, horizontal, false),
              pressedPortion == spPageLow ? 2 : 0, source, offset, manager, nullptr);
    PaintPart(bmp.get(), AlongRect(horizontal, split, length, across), TrackIndexes(cached, horizontal, true),
              pressedPortion == spPageHigh ? 2 : 0, source, offset, manager, nullptr);
    PaintArrow(bmp.get(), AlongRect(horizontal, 0, arrow, across), horizontal, false, arrowState(0), source, offset,
               manager);
    PaintArrow(bmp.get(), AlongRect(horizontal, length - arrow, length, across), horizontal, true, arrowState(1),
               source, offset, manager);
    const SCROLLINFO& si = bar->ScrollInfo;
    const int work = length - 2 * arrow;
    const int shown = std::max(MulDiv(static_cast<int>(si.nPage), work, si.nMax - si.nMin), bar->MinThumbSize);
    if (enabled && shown >= 1 && shown <= work) {
      int state = hotWindow && Mouse.HotBar == bar->Kind && Mouse.HotPortion == spThumb ? 1 : 0;
      if (dragStart != -1 || pressedPortion == spThumb) state = 2;
      const TRect tr = AlongRect(horizontal, start, start + thumb.Length, across);
      PaintPart(bmp.get(), tr, ThumbIndexes(cached, horizontal), state, source, offset, manager, &tr);
    }
  }

  if (!enabled) {
    TsCacheSource reply;
    SendSkinCmdToWnd(wnd->Handle, SKC_QUERYCACHE, ReplyParam(reply));
    if (reply.Ready && reply.Bmp) {
      const TRect src{reply.X + offset.x, reply.Y + offset.y, reply.X + offset.x + WidthOf(r) - 1,
                      reply.Y + offset.y + HeightOf(r) - 1};
      BlendBitmapRect(bmp.get(), 0, 0, reply.Bmp, src, 0.4, static_cast<TColor>(0xFF000000));  // no key colour
    } else {
      const int index = TrackIndexes(cached, horizontal, false).Section;
      PaintShadow(bmp.get(), {-1, -1, WidthOf(r) + 1, HeightOf(r) + 1}, 60, manager->Sections[index].Color, 0, 0);
    }
  }
  BitBlt(dc, r.left, r.top, WidthOf(r), HeightOf(r), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void PaintCorner(TacScrollWnd* wnd, HDC dc) {
  TsSkinManager* manager = ManagerOf(wnd);
  if (!manager) return;
  RECT window{};
  GetWindowRect(wnd->Handle, &window);
  RECT r = wnd->CornerRect();
  if (WidthOf(r) <= 0 || HeightOf(r) <= 0) return;
  OffsetRect(&r, -window.left, -window.top);
  auto bmp = NewBitmap24(WidthOf(r), HeightOf(r));
  TsCacheSource reply;
  SendSkinCmdToWnd(wnd->Handle, SKC_QUERYCACHE, ReplyParam(reply));
  if (reply.Ready && reply.Bmp) {
    BitBlt(bmp->Canvas()->Handle(), 0, 0, WidthOf(r), HeightOf(r), reply.Bmp->Canvas()->Handle(), reply.X + r.left,
           reply.Y + r.top, SRCCOPY);
  } else {
    const int global = manager->CachedIndexes.GlobalInfo;
    const TColor colour = manager->IsValidSkinIndex(global) ? manager->Sections[global].HotColor
                                                             : ColorToRGB(clWindow);
    FillDCRect(bmp->Canvas()->Handle(), {0, 0, WidthOf(r), HeightOf(r)}, colour);
  }
  if (wnd->GripShown()) {
    const int grip = manager->GetMaskIndex(manager->CachedIndexes.GlobalInfo, "GLOBALINFO", "GRIPIMAGE");
    if (manager->IsValidMaskIndex(grip)) {
      const TacMaskShape shape = MaskShape(manager->Masks[grip]);
      DrawSkinGlyph(bmp.get(), {WidthOf(r) - shape.CellWidth(), HeightOf(r) - shape.CellHeight()}, 0, 1,
                    manager->Masks[grip]);
    }
  }
  BitBlt(dc, r.left, r.top, WidthOf(r), HeightOf(r), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace

// ----- TacScrollBar -----

TacScrollBar::TacScrollBar(TacScrollWnd* owner, int kind) : Kind(static_cast<std::uint16_t>(kind)), Owner(owner) {
  ScrollInfo.cbSize = sizeof(SCROLLINFO);
  ScrollInfo.fMask = SIF_ALL;
  MinThumbSize = IsNTFamily() ? 6 : 8;
  ReadInfo();
}

void TacScrollBar::ReadInfo() {
  ScrollInfo.cbSize = sizeof(SCROLLINFO);
  ScrollInfo.fMask = SIF_ALL;
  if (Owner && Owner->Handle) GetScrollInfo(Owner->Handle, Kind, &ScrollInfo);
}

// ----- metrics -----

int GetScrollMetric(const TacScrollBar* Bar, bool Thickness, bool UseSkin) {
  if (!Bar) return 0;
  const bool horizontal = Horizontal(Bar);
  if (Thickness) {
    if (Bar->Thickness >= 0) return Bar->Thickness;
    return -Bar->Thickness * GetSystemMetrics(horizontal ? SM_CYHSCROLL : SM_CXVSCROLL);
  }
  if (Bar->ArrowLength >= 0) return Bar->ArrowLength;
  if (UseSkin && Bar->Owner) {
    TsSkinManager* manager = ManagerOf(Bar->Owner);
    if (manager) {
      const TsCachedIndexes& c = manager->CachedIndexes;
      const int section = horizontal ? c.ScrollBtnLeft : c.ScrollBtnTop;
      const int mask = horizontal ? c.ScrollBtnLeftMask : c.ScrollBtnTopMask;
      if (manager->IsValidSkinIndex(section) && manager->IsValidMaskIndex(mask)) {
        const TsMaskData& m = manager->Masks[mask];
        const int cell = horizontal ? (m.R.right - m.R.left) / std::max<int>(1, m.ImageCount)
                                    : (m.R.bottom - m.R.top) / std::max<int>(1, 1 + m.MaskType);
        return -Bar->ArrowLength * std::max(DefArrowLength, cell);
      }
    }
  }
  return -Bar->ArrowLength * DefArrowLength;
}

TacThumb ThumbOf(const TacScrollBar* Bar, int length) {
  const SCROLLINFO& si = Bar->ScrollInfo;
  const int arrow = GetScrollMetric(Bar, false, false);
  const int range = si.nMax - si.nMin + 1;
  const int work = length - 2 * arrow;
  TacThumb thumb;
  if (si.nPage == 0 || range <= 0) thumb.Length = arrow;
  else thumb.Length = std::max(MulDiv(static_cast<int>(si.nPage), work, range), Bar->MinThumbSize);
  int offset = 0;
  if (range > 0) {
    offset = MulDiv(si.nPos - si.nMin, work - thumb.Length, range - std::max<int>(static_cast<int>(si.nPage), 1));
    offset = std::max(0, std::min(offset, work - thumb.Length));
  }
  thumb.Start = arrow + offset;
  return thumb;
}

int PortionAt(const TacScrollBar* Bar, int start, int end, int p) {
  const int arrow = GetScrollMetric(Bar, false, true);
  const int length = end - start;
  if (p < start || p >= end) return spNone;
  // A bar no longer than two arrows is two half-length arrows and nothing else.
  if (length <= 2 * arrow) return p < start + length / 2 ? spArrowLow : spArrowHigh;
  if (p >= start && p < start + arrow) return spArrowLow;
  if (p >= end - arrow && p < end) return spArrowHigh;
  const TacThumb thumb = ThumbOf(Bar, length);
  if (thumb.Length >= length - 2 * arrow) return spNone;
  const int thumbStart = start + thumb.Start;
  if (p >= thumbStart && p < thumbStart + thumb.Length) return spThumb;
  if (p >= start + arrow && p < thumbStart) return spPageLow;
  if (p < thumbStart + thumb.Length) return spNone;
  if (p < end - arrow) return spPageHigh;
  return spNone;
}

int DragPosition(const SCROLLINFO& Info, int thumbStart, int trackStart, int trackLength, int thumbLength,
                 int keep) {
  const int page = static_cast<int>(Info.nPage);
  int pos;
  if (Info.nMax - Info.nMin >= 1) {
    const int divisor = trackLength - thumbLength;
    if (divisor == 0) return keep;  // a thumb filling the track has nowhere to go
    pos = Info.nMin + MulDiv(thumbStart - trackStart, Info.nMax - Info.nMin - page + 1, divisor);
  } else {
    pos = Info.nMin + thumbStart - trackStart;
  }
  const int highest = std::max(Info.nMin, Info.nMax - std::max(page, 1) + 1);
  return std::clamp(pos, Info.nMin, highest);
}

// ----- TacScrollWnd -----

TacScrollWnd::TacScrollWnd(HWND handle, TsCommonData* skinData, TsSkinManager* skinManager)
    : Handle(handle), SkinManager(skinManager) {
  ThemeSwitch().Set(handle, L" ", L" ");
  if (!skinData) {
    own_skin_data_ = std::make_unique<TsCommonData>(this, true);
    if (skinManager) own_skin_data_->SetSkinManager(skinManager);
    SkinData = own_skin_data_.get();
  } else {
    SkinData = skinData;
    if (!SkinManager) SkinManager = skinData->GetSkinManager();
  }
  if (SkinData->SkinSection().empty()) SkinData->SetSkinSection("EDIT");
}

void TacScrollWnd::Create(bool Repaint) {
  SaveStdParams();
  SkinParamsApplied = false;
  InitScrollHook(this, Handle, Repaint);
}

TacScrollWnd::~TacScrollWnd() {
  if (!Destroyed && hook_.Installed()) {
    if (IsWindow(Handle)) ThemeSwitch().Set(Handle, nullptr, nullptr);
    UnhookScrollWnd(this, false);
  }
  SkinManager = nullptr;
  SkinData = nullptr;
}

std::unique_ptr<TsCommonData> TacScrollWnd::ReleaseOwnSkinData() {
  if (SkinData == own_skin_data_.get()) SkinData = nullptr;
  return std::move(own_skin_data_);
}

void TacScrollWnd::CallOldProc(TMessage& Message) { hook_.CallPrevious(Message); }

LRESULT TacScrollWnd::CallOldProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  return hook_.CallPrevious(Msg, WParam, LParam);
}

void InitScrollHook(TacScrollWnd* Wnd, HWND Handle, bool Repaint) {
  Wnd->SendingScroll = false;
  Wnd->Handle = Handle;
  Wnd->HorzBar = std::make_unique<TacScrollBar>(Wnd, SB_HORZ);
  Wnd->VertBar = std::make_unique<TacScrollBar>(Wnd, SB_VERT);
  Wnd->LeftScrollBar = (GetWindowLongA(Handle, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  SetPropA(Handle, ScrollWndProp, Wnd);
  const LONG style = GetWindowLongA(Handle, GWL_STYLE);
  Wnd->HorzBar->Flags = (style & WS_HSCROLL) ? 8 : 0;
  Wnd->VertBar->Flags = (style & WS_VSCROLL) ? 8 : 0;
  Wnd->PreventStyleChange = false;
  Wnd->hook_.Subclass(Handle, TWndMethod(Wnd, &TacScrollWnd::WndProc));
  if (Repaint) RefreshFrame(Handle, true);
}

// Takes the hook off (a hook with another one above it stays as a pass-through) and forgets
// the mouse state of the window.
void UnhookScrollWnd(TacScrollWnd* Wnd, bool Repaint) {
  if (Wnd->Destroyed) return;
  Wnd->Destroyed = true;
  const HWND handle = Wnd->Handle;
  if (Mouse.PressedWnd == handle) {
    if (Mouse.RepeatTimer) KillTimer(handle, Mouse.RepeatTimer);
    Mouse.RepeatTimer = 0;
    Mouse.PressedWnd = nullptr;
    Mouse.PressedBar = Mouse.PressedPortion = Mouse.ShownPortion = -1;
    if (GetCapture() == handle) ReleaseCapture();
  }
  if (Mouse.HotWnd == handle) {
    if (Mouse.HoverTimer) KillTimer(handle, Mouse.HoverTimer);
    Mouse.HoverTimer = 0;
    Mouse.HotWnd = nullptr;
    Mouse.HotBar = Mouse.HotPortion = Mouse.LastHotPortion = -1;
  }
  Wnd->ThumbTracking = false;
  Wnd->hook_.Remove();
  // The property may already bind another object to the window.
  if (GetPropA(handle, ScrollWndProp) == Wnd) RemovePropA(handle, ScrollWndProp);
  Wnd->RestoreStdParams();
  if (Repaint && IsWindow(handle)) RefreshFrame(handle, true);
}

void RemoveScrollHook(HWND Handle, bool FreeObject, bool Repaint, std::unique_ptr<TacScrollWnd>& Wnd) {
  if (!Wnd) return;
  if (!Wnd->Destroyed) {
    UnhookScrollWnd(Wnd.get(), false);
    if (IsWindow(Handle)) RefreshFrame(Handle, Repaint);
  }
  if (FreeObject) Wnd.reset();
}

void RefreshFrame(HWND Handle, bool Repaint) {
  if (Repaint)
    SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  else
    SendMessageA(Handle, WM_NCPAINT, 1, 0);
}

TacScrollWnd* GetScrollWnd(HWND Handle) { return static_cast<TacScrollWnd*>(GetPropA(Handle, ScrollWndProp)); }

TacScrollBar* GetScrollBarOf(HWND Handle, int Kind) {
  TacScrollWnd* wnd = GetScrollWnd(Handle);
  return wnd ? BarOf(wnd, Kind) : nullptr;
}

int LastThumbPos() { return Mouse.LastPos; }
int TrackedThumbPos() { return Mouse.TrackPos; }

bool SetMinThumbSize(HWND Handle, int Which, int Size) {
  TacScrollWnd* wnd = GetScrollWnd(Handle);
  if (!wnd) return false;
  if ((Which == 0 || Which == 3) && wnd->HorzBar) wnd->HorzBar->MinThumbSize = Size;
  if ((Which == 1 || Which == 3) && wnd->VertBar) wnd->VertBar->MinThumbSize = Size;
  return true;
}

void RefreshScrolls(TacScrollWnd* Wnd, bool Repaint) {
  if (!Wnd || !Wnd->HorzBar || !Wnd->VertBar || Wnd->Destroyed) return;
  Wnd->HorzBar->ReadInfo();
  Wnd->VertBar->ReadInfo();
  if (Repaint) PaintScrollBars(Wnd, Wnd->Handle, nullptr, -1, 0);
}

namespace {

template <class Kind>
void UpdateScrollWnd(TsCommonData* SkinData, std::unique_ptr<TacScrollWnd>& Wnd) {
  auto* control = dynamic_cast<TWinControl*>(SkinData ? SkinData->OwnerControl() : nullptr);
  if (SkinData && SkinData->Skinned()) {
    if (Wnd && Wnd->Destroyed) Wnd.reset();
    if (!Wnd && control && control->HandleAllocated())
      Wnd = NewScrollWnd<Kind>(control->Handle(), SkinData, SkinData->GetSkinManager(), true);
  } else if (Wnd) {
    RemoveScrollHook(Wnd->Handle, true, true, Wnd);
  }
}

}  // namespace

void UpdateEditScrollWnd(TsCommonData* SkinData, std::unique_ptr<TacScrollWnd>& Wnd) {
  UpdateScrollWnd<TacEditWnd>(SkinData, Wnd);
}

void UpdateTreeScrollWnd(TsCommonData* SkinData, std::unique_ptr<TacScrollWnd>& Wnd) {
  UpdateScrollWnd<TacTreeViewWnd>(SkinData, Wnd);
}

RECT TacScrollWnd::BarRect(const TacScrollBar* Bar) const {
  RECT w{};
  GetWindowRect(Handle, &w);
  const int vThick = VertBar->Visible ? GetScrollMetric(VertBar.get(), true, false) : 0;
  const int hThick = HorzBar->Visible ? GetScrollMetric(HorzBar.get(), true, false) : 0;
  RECT r{};
  if (Bar == HorzBar.get()) {
    r.left = w.left + LeftEdge + (LeftScrollBar ? vThick : 0);
    r.right = w.right - RightEdge - (LeftScrollBar ? 0 : vThick);
    r.bottom = w.bottom - BottomEdge;
    r.top = r.bottom - hThick;
  } else {
    r.top = w.top + TopEdge;
    r.bottom = w.bottom - BottomEdge - hThick;
    if (LeftScrollBar) {
      r.left = w.left + LeftEdge;
      r.right = r.left + vThick;
    } else {
      r.right = w.right - RightEdge;
      r.left = r.right - vThick;
    }
  }
  return r;
}

RECT TacScrollWnd::CornerRect() const {
  if (!HorzBar->Visible || !VertBar->Visible) return RECT{};
  const RECT h = BarRect(HorzBar.get()), v = BarRect(VertBar.get());
  return LeftScrollBar ? RECT{v.left, h.top, h.left, h.bottom} : RECT{h.right, h.top, v.right, h.bottom};
}

bool TacScrollWnd::GripShown() const {
  const HWND parent = GetParent(Handle);
  if (!parent || !(GetWindowLongA(Handle, GWL_STYLE) & WS_CHILD)) return true;
  RECT w{}, client{};
  GetWindowRect(Handle, &w);
  GetClientRect(parent, &client);
  POINT corner{LeftScrollBar ? client.left : client.right, client.bottom};
  ClientToScreen(parent, &corner);
  return w.bottom == corner.y && (LeftScrollBar ? w.left == corner.x : w.right == corner.x);
}

bool TacScrollWnd::BarActive(const TacScrollBar* Bar) const {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  if (!GetScrollBarInfo(Handle, Horizontal(Bar) ? OBJID_HSCROLL : OBJID_VSCROLL, &info)) return false;
  return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
}

LRESULT PaintScrollBars(TacScrollWnd* Wnd, HWND Handle, HDC DC, int DragPos, LPARAM) {
  if (!Wnd || Wnd->Destroyed || !Wnd->HorzBar) return 0;
  if (TsCommonData* state = Wnd->SkinData) {
    state->Updating = state->GetUpdating();
    if (state->Updating) return 0;
    if (state->OwnerControl() && !ControlIsReady(state->OwnerControl())) return 0;
    if (state->BGChanged) SendSkinCmdToWnd(Handle, SKC_REBUILDCACHE);
  }
  const bool own = DC == nullptr;
  HDC dc = own ? GetWindowDC(Handle) : DC;
  if (!dc) return 0;
  const bool pressedHere = Mouse.PressedWnd == Handle;
  PaintBar(Wnd, Wnd->HorzBar.get(), dc, pressedHere && Mouse.PressedBar == SB_HORZ ? Mouse.ShownPortion : -1,
           DragPos);
  PaintBar(Wnd, Wnd->VertBar.get(), dc, pressedHere && Mouse.PressedBar == SB_VERT ? Mouse.ShownPortion : -1,
           DragPos);
  if (Wnd->HorzBar->Visible && Wnd->VertBar->Visible) PaintCorner(Wnd, dc);
  if (own) ReleaseDC(Handle, dc);
  return 0;
}

// Paints one bar now (the other left as it is).
static void RepaintBar(TacScrollWnd* wnd, TacScrollBar* bar, int dragStart = -1) {
  HDC dc = GetWindowDC(wnd->Handle);
  if (!dc) return;
  const int shown = Mouse.PressedWnd == wnd->Handle && Mouse.PressedBar == bar->Kind ? Mouse.ShownPortion : -1;
  PaintBar(wnd, bar, dc, shown, dragStart);
  ReleaseDC(wnd->Handle, dc);
}

// Sends the window its own scroll message between the redraw lock's commands.
static void SendScrollMessage(TacScrollWnd* wnd, int code, int pos) {
  const std::weak_ptr<int> alive = wnd->LifeToken();
  const HWND handle = wnd->Handle;
  const UINT msg = Mouse.ScrollMsg;
  SendSkinCmdToWnd(handle, SKC_REDRAWOFF);
  if (alive.expired()) return;
  wnd->SendingScroll = true;
  SendMessageA(handle, msg, MAKEWPARAM(code, pos), 0);
  if (alive.expired()) return;
  wnd->SendingScroll = false;
  SendSkinCmdToWnd(handle, SKC_REDRAWON, MAKELPARAM(code, msg));
}

void TacScrollWnd::WndProc(TMessage& Message) {
  const UINT msg = Message.Msg;
  if (msg == WM_DESTROY || msg == WM_NCDESTROY) {
    UnhookScrollWnd(this, false);
    CallOldProc(Message);
    return;
  }
  if (!SkinData || !SkinData->Skinned()) {
    CallOldProc(Message);
    return;
  }
  const std::weak_ptr<int> alive = life_;
  switch (msg) {
    case SM_ALPHACMD:
      switch (SkinCmdCode(Message)) {
        case SKC_PARENTUPDATED:
          if (SkinData->Updating) {
            SkinData->Updating = false;
            RedrawWindow(Handle, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
          }
          break;
        case SKC_QUERYSKINNED:
          Message.LParam = 1;
          Message.Result = 1;
          return;
      }
      break;
    case WM_MOUSEMOVE: MouseMove(Message); return;
    case WM_LBUTTONUP: ButtonUp(Message); return;
    case WM_CAPTURECHANGED:
      // A press ends when another window takes the mouse.
      if (Mouse.PressedWnd == Handle && reinterpret_cast<HWND>(Message.LParam) != Handle) EndPress(false);
      if (alive.expired()) return;
      break;
    case WM_TIMER:
      Timer(Message);
      if (alive.expired() || Destroyed) return;
      if (!SendingScroll && !ThumbTracking) RefreshScrolls(this, true);
      return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (Message.WParam == HTHSCROLL || Message.WParam == HTVSCROLL) {
        ButtonDown(Message);
        return;
      }
      break;
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
      if (Message.WParam == HTHSCROLL || Message.WParam == HTVSCROLL) {
        Message.Result = 0;
        return;
      }
      break;
    case WM_SYSCOMMAND:
      if (LOWORD(Message.WParam) == 0xF077) return;
      break;
    case WM_NCHITTEST: NcHitTest(Message); return;
    case WM_NCMOUSEMOVE: NcMouseMove(Message); return;
    case WM_NCCALCSIZE: NcCalcSize(Message); return;
    case WM_NOTIFY: CallOldProc(Message); return;
    case WM_STYLECHANGED:
      if (PreventStyleChange) {
        Message.Result = 0;
        return;
      }
      if (Message.WParam == static_cast<WPARAM>(GWL_EXSTYLE))
        LeftScrollBar = (Message.LParamAs<STYLESTRUCT>()->styleNew & WS_EX_LEFTSCROLLBAR) != 0;
      break;
    case WM_NCPAINT:
      // The old procedure paints the border (and, as the style still asks for them, the
      // system's bars); the skinned bars go over them.
      CallOldProc(Message);
      if (alive.expired() || Destroyed) return;
      SkinData->Updating = SkinData->GetUpdating();
      if (!SkinData->Updating && !SendingScroll) PaintScrollBars(this, Handle, nullptr, -1, Message.LParam);
      return;
  }
  CallOldProc(Message);
  if (alive.expired() || Destroyed) return;
  if ((msg == WM_MOUSEWHEEL || msg == 0xB043) && !SendingScroll) RefreshScrolls(this, true);
  else if (msg == CM_FOCUSCHANGED) RefreshScrolls(this, true);
}

void TacScrollWnd::NcCalcSize(TMessage& Message) {
  RECT* rect = Message.LParamAs<RECT>();
  const RECT proposed = *rect;
  const LONG style = GetWindowLongA(Handle, GWL_STYLE);
  if (style & (WS_HSCROLL | WS_VSCROLL)) {
    PreventStyleChange = true;
    SetWindowLongA(Handle, GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
    CallOldProc(Message);
    SetWindowLongA(Handle, GWL_STYLE, style);
    PreventStyleChange = false;
  } else {
    CallOldProc(Message);
  }
  RECT& client = *rect;
  LeftEdge = client.left - proposed.left;
  RightEdge = proposed.right - client.right;
  TopEdge = client.top - proposed.top;
  BottomEdge = proposed.bottom - client.bottom;
  HorzBar->Flags = (style & WS_HSCROLL) ? 8 : 0;
  const int hThick = GetScrollMetric(HorzBar.get(), true, false);
  HorzBar->Visible = HorzBar->Flags == 8 && hThick <= HeightOf(client);
  if (HorzBar->Visible) client.bottom -= hThick;
  VertBar->Flags = (style & WS_VSCROLL) ? 8 : 0;
  const int vThick = GetScrollMetric(VertBar.get(), true, false);
  VertBar->Visible = VertBar->Flags == 8 && vThick <= WidthOf(client);
  if (VertBar->Visible) {
    if (LeftScrollBar) client.left += vThick;
    else client.right -= vThick;
  }
}

void TacScrollWnd::NcHitTest(TMessage& Message) {
  const POINT p = LParamPoint(Message.LParam);
  if (HorzBar->Visible && InRect(BarRect(HorzBar.get()), p)) {
    Message.Result = BarActive(HorzBar.get()) ? HTHSCROLL : HTNOWHERE;
    return;
  }
  if (VertBar->Visible && InRect(BarRect(VertBar.get()), p)) {
    Message.Result = BarActive(VertBar.get()) ? HTVSCROLL : HTNOWHERE;
    return;
  }
  if (HorzBar->Visible && VertBar->Visible && InRect(CornerRect(), p) && GripShown()) {
    Message.Result = HTBOTTOMRIGHT;
    return;
  }
  CallOldProc(Message);
}

void TacScrollWnd::NcMouseMove(TMessage& Message) {
  if (Message.WParam == HTHSCROLL || Message.WParam == HTVSCROLL) {
    const int kind = Message.WParam == HTHSCROLL ? SB_HORZ : SB_VERT;
    if (!(Mouse.HotWnd == Handle && Mouse.HotBar == kind)) {
      if (Mouse.HotWnd && Mouse.HotWnd != Handle && Mouse.HoverTimer) KillTimer(Mouse.HotWnd, Mouse.HoverTimer);
      Mouse.HotWnd = Handle;
      Mouse.LastHotPortion = Mouse.HotPortion = -1;
      Mouse.HotBarRect = BarRect(BarOf(this, kind));
      Mouse.HotBar = kind;
      Mouse.HoverTimer = SetTimer(Handle, HoverTimerId, HoverTimerMs, nullptr);
      PaintScrollBars(this, Handle, nullptr, -1, 0);
    }
  }
  CallOldProc(Message);
}

void TacScrollWnd::ButtonDown(TMessage& Message) {
  const std::weak_ptr<int> alive = life_;
  const int kind = Message.WParam == HTHSCROLL ? SB_HORZ : SB_VERT;
  TacScrollBar* bar = BarOf(this, kind);
  Mouse.HotWnd = Handle;
  Mouse.ScrollMsg = kind == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  Mouse.PressedBar = kind;
  Mouse.PressedWnd = Handle;
  bar->ReadInfo();
  const RECT r = BarRect(bar);
  const POINT p = LParamPoint(Message.LParam);
  Mouse.PressedPortion = PortionAt(bar, AlongStart(bar, r), AlongStart(bar, r) + AlongLength(bar, r), AlongOf(bar, p));
  const bool active = BarActive(bar);
  switch (Mouse.PressedPortion) {
    case spArrowLow:
    case spArrowHigh:
    case spPageLow:
    case spPageHigh:
      if (!active) {
        Mouse.PressedPortion = -1;
        break;
      }
      Mouse.ShownPortion = Mouse.PressedPortion;
      RepaintBar(this, bar);
      SetCapture(Handle);
      SendScrollMessage(this, Mouse.PressedPortion, 0);
      if (alive.expired() || Destroyed) return;
      Mouse.RepeatTimer = SetTimer(Handle, FirstRepeatTimerId, FirstRepeatMs, nullptr);
      break;
    case spThumb: {
      if (!active) {
        Mouse.PressedPortion = -1;
        break;
      }
      const TacThumb thumb = ThumbOf(bar, AlongLength(bar, r));
      Mouse.DragBarRect = r;
      Mouse.ThumbLength = thumb.Length;
      Mouse.ThumbStart = AlongStart(bar, r) + thumb.Start;
      ThumbTracking = true;
      bar->ScrollInfo.nTrackPos = bar->ScrollInfo.nPos;
      Mouse.DragOffset = AlongOf(bar, p) - Mouse.ThumbStart;
      Mouse.LastPos = Mouse.TrackPos = bar->ScrollInfo.nPos;
      Mouse.ShownPortion = spThumb;
      RepaintBar(this, bar, thumb.Start);
      SetCapture(Handle);
      break;
    }
    default:
      Mouse.PressedBar = -1;
      Mouse.PressedWnd = nullptr;
      CallOldProc(Message);
      return;
  }
  if (Mouse.PressedPortion == -1) {
    Mouse.PressedBar = -1;
    Mouse.PressedWnd = nullptr;
  }
  Message.Result = 0;
}

void TacScrollWnd::DragThumb(POINT screen) {
  TacScrollBar* bar = BarOf(this, Mouse.PressedBar);
  if (!bar) return;
  const int arrow = GetScrollMetric(bar, false, false);
  const int trackStart = AlongStart(bar, Mouse.DragBarRect) + arrow;
  const int trackEnd = AlongStart(bar, Mouse.DragBarRect) + AlongLength(bar, Mouse.DragBarRect) - arrow;
  const int start = std::max(trackStart, std::min(AlongOf(bar, screen) - Mouse.DragOffset, trackEnd - Mouse.ThumbLength));
  RepaintBar(this, bar, start - AlongStart(bar, Mouse.DragBarRect));
  const int pos = DragPosition(bar->ScrollInfo, start, trackStart, trackEnd - trackStart, Mouse.ThumbLength,
                               Mouse.LastPos);
  if (pos != Mouse.LastPos) {
    bar->ScrollInfo.nTrackPos = pos;
    Mouse.TrackPos = pos;
    const std::weak_ptr<int> alive = life_;
    SendScrollMessage(this, SB_THUMBTRACK, pos);
    if (!alive.expired()) Mouse.LastPos = pos;
  }
}

void TacScrollWnd::MouseMove(TMessage& Message) {
  if (Mouse.PressedWnd != Handle || Mouse.PressedBar == -1) {
    CallOldProc(Message);
    return;
  }
  if (ThumbTracking) {
    DragThumb(MessagePoint());
  } else {
    TacScrollBar* bar = BarOf(this, Mouse.PressedBar);
    POINT p{};
    GetCursorPos(&p);
    const RECT r = BarRect(bar);
    const bool across = Horizontal(bar) ? (p.y >= r.top && p.y < r.bottom) : (p.x >= r.left && p.x < r.right);
    const int portion =
        across ? PortionAt(bar, AlongStart(bar, r), AlongStart(bar, r) + AlongLength(bar, r), AlongOf(bar, p)) : -1;
    const int shown = portion == Mouse.PressedPortion ? portion : -1;
    if (shown != Mouse.ShownPortion) {
      Mouse.ShownPortion = shown;
      RepaintBar(this, bar);
    }
  }
  Message.Result = 0;
}

void TacScrollWnd::EndPress(bool releaseCapture) {
  const std::weak_ptr<int> alive = life_;
  const int portion = Mouse.PressedPortion;
  TacScrollBar* bar = BarOf(this, Mouse.PressedBar);
  // Cleared first: the messages sent below must not find the press still held.
  if (Mouse.RepeatTimer) KillTimer(Handle, Mouse.RepeatTimer);
  Mouse.RepeatTimer = 0;
  Mouse.PressedWnd = nullptr;
  Mouse.PressedPortion = Mouse.ShownPortion = -1;
  Mouse.PressedBar = -1;
  if (releaseCapture && GetCapture() == Handle) ReleaseCapture();
  if (alive.expired() || Destroyed) return;
  if (ThumbTracking) {
    ThumbTracking = false;
    SendScrollMessage(this, SB_THUMBPOSITION, Mouse.LastPos);
    if (alive.expired() || Destroyed) return;
  }
  if (portion != -1) {
    SendScrollMessage(this, SB_ENDSCROLL, 0);
    if (alive.expired() || Destroyed) return;
  }
  Mouse.ScrollMsg = 0;
  if (bar) RepaintBar(this, bar);
}

void TacScrollWnd::ButtonUp(TMessage& Message) {
  const std::weak_ptr<int> alive = life_;
  if (Mouse.PressedWnd == Handle && Mouse.PressedBar != -1) {
    EndPress(true);
    if (alive.expired() || Destroyed) return;
  }
  CallOldProc(Message);
}

void TacScrollWnd::Timer(TMessage& Message) {
  const UINT_PTR id = Message.WParam;
  const bool ours = (id == HoverTimerId && Mouse.HotWnd == Handle && Mouse.HoverTimer) ||
                    ((id == FirstRepeatTimerId || id == RepeatTimerId) && Mouse.PressedWnd == Handle &&
                     Mouse.RepeatTimer);
  if (!ours) {
    if (id == HoverTimerId || id == FirstRepeatTimerId || id == RepeatTimerId) KillTimer(Handle, id);
    else CallOldProc(Message);
    return;
  }
  switch (id) {
    case HoverTimerId: {
      if (ThumbTracking) return;
      POINT p{};
      GetCursorPos(&p);
      TacScrollBar* bar = BarOf(this, Mouse.HotBar);
      if (bar && InRect(Mouse.HotBarRect, p)) {
        const RECT& r = Mouse.HotBarRect;
        Mouse.HotPortion = PortionAt(bar, AlongStart(bar, r), AlongStart(bar, r) + AlongLength(bar, r), AlongOf(bar, p));
        if (Mouse.HotPortion != Mouse.LastHotPortion) RepaintBar(this, bar);
        Mouse.LastHotPortion = Mouse.HotPortion;
      } else {
        KillTimer(Handle, HoverTimerId);
        Mouse.HoverTimer = 0;
        Mouse.HotBar = Mouse.HotPortion = Mouse.LastHotPortion = -1;
        PaintScrollBars(this, Handle, nullptr, -1, 0);
      }
      return;
    }
    case FirstRepeatTimerId:
      KillTimer(Handle, Mouse.RepeatTimer);
      Mouse.RepeatTimer = SetTimer(Handle, RepeatTimerId, RepeatMs, nullptr);
      return;
    case RepeatTimerId: {
      const std::weak_ptr<int> alive = life_;
      TMessage move{WM_MOUSEMOVE, 0, 0, 0};
      MouseMove(move);
      if (alive.expired() || Destroyed) return;
      if (Mouse.ShownPortion != -1) SendScrollMessage(this, Mouse.ShownPortion, 0);
      return;
    }
  }
}


// ----- TacBaseWnd -----

namespace {

bool FromOwnManager(const TMessage& m, const TacScrollWnd* wnd) {
  return reinterpret_cast<TsSkinManager*>(m.LParam) == ManagerOf(wnd);
}

TWinControl* ControlOf(const TacScrollWnd* wnd) {
  return wnd->SkinData ? dynamic_cast<TWinControl*>(wnd->SkinData->OwnerControl()) : nullptr;
}

RECT WindowSize(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  return {0, 0, WidthOf(r), HeightOf(r)};
}

}  // namespace

void TacBaseWnd::WndProc(TMessage& Message) {
  if (!SkinData || !SkinData->Skinned()) {
    TacScrollWnd::WndProc(Message);
    return;
  }
  const std::weak_ptr<int> alive = LifeToken();
  const UINT msg = Message.Msg;
  switch (msg) {
    case SM_ALPHACMD:
      switch (SkinCmdCode(Message)) {
        case SKC_SKINREMOVED:
          if (FromOwnManager(Message, this)) {
            RestoreStdParams();
            TWinControl* control = ControlOf(this);
            if (control && !control->IsDestroying() && control->HandleAllocated()) {
              control->RecreateWnd();  // the window (and this hook) go; the owner makes a new one
              return;
            }
          }
          break;
        case SKC_SKINUPDATED:
          if (FromOwnManager(Message, this)) {
            SkinData->UpdateIndexes();
            SkinData->BGChanged = true;
            SendMessageA(Handle, WM_NCPAINT, 0, 0);
            return;
          }
          break;
        case SKC_QUERYCACHE:
          if (SkinData->CacheBmp()) {
            AnswerCache(Message, TsCacheSource{SkinData->CacheBmp(), 0, 0, true});
            Message.Result = 1;
            return;
          }
          break;
        case SKC_REBUILDCACHE: RebuildCache(); return;
      }
      break;
    case WM_SIZE: SkinData->BGChanged = true; break;
    case WM_SETCURSOR: CallOldProc(Message); return;
    case 0x2100: return;
  }
  TacScrollWnd::WndProc(Message);
  if (alive.expired() || Destroyed) return;
  switch (msg) {
    case WM_SIZE:
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (!SendingScroll) RefreshScrolls(this, true);
      break;
    case WM_ENABLE:
    case CM_ENABLEDCHANGED: SendMessageA(Handle, WM_NCPAINT, 0, 0); break;
  }
}

void TacBaseWnd::RebuildCache() {
  if (!SkinData->BGChanged || !IsWindow(Handle)) return;
  TBitmap* cache = SkinData->CacheBmp();
  if (!cache) return;
  const RECT size = WindowSize(Handle);
  cache->SetSize(size.right, size.bottom);
  TWinControl* control = ControlOf(this);
  const TsCacheSource source = GetParentCache(SkinData);
  const TPoint offset = control ? TPoint{control->Left(), control->Top()} : TPoint{0, 0};
  TsSkinManager* manager = ManagerOf(this);
  if (manager && manager->IsValidSkinIndex(SkinData->SkinIndex))
    PaintControlFace(SkinData, source, true, 0, {0, 0, size.right, size.bottom}, offset, cache, true);
  if (control && !control->Enabled()) {
    SendSkinCmdToWnd(Handle, SKC_DISABLEDPAINT);
    ApplyDisabledKind(cache, TsDisabledKind{dkBlended}, control, offset, source);
  }
  SkinData->BGChanged = false;
}

void TacBaseWnd::RebuildIfChanged() {
  if (!SkinData->BGChanged) return;
  if (!SkinParamsApplied) SetSkinParams();
  SendSkinCmdToWnd(Handle, SKC_REBUILDCACHE);
}

void TacBaseWnd::CopyBorder(HDC DC) {
  TBitmap* cache = SkinData->CacheBmp();
  if (!cache || Edge() <= 0) return;
  PaintSkinBorders(SkinData, 0);
  BitBltFrame(DC, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, Edge());
}

// ----- TacEditWnd -----

TacEditWnd::~TacEditWnd() { UnhookScrollWnd(this, false); }

void TacEditWnd::SaveStdParams() {
  if (TControl* control = SkinData->OwnerControl()) {
    StdColor = control->Color();
    StdFontColor = control->Font()->Color();
  }
}

void TacEditWnd::RestoreStdParams() {
  TControl* control = SkinData ? SkinData->OwnerControl() : nullptr;
  if (!control || control->IsDestroying()) return;
  control->SetColor(StdColor);
  control->Font()->SetColor(StdFontColor);
}

void TacEditWnd::SetSkinParams() {
  PreventStyleChange = true;
  SkinParamsApplied = true;
  const TsGeneralData* section = SkinData->Section();
  if (TControl* control = SkinData->OwnerControl()) {
    if (section) {
      if (control->Color() != section->Color) control->SetColor(section->Color);
      if (control->Font()->Color() != section->HotFontColor) control->Font()->SetColor(section->HotFontColor);
    }
  } else if (section) {
    WindowColor = section->Color;
    WindowValue = 0;
  }
  SkinData->BGChanged = true;
  PreventStyleChange = false;
}

void TacEditWnd::PrintWindow(TMessage& Message, bool client) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  SkinData->Updating = false;
  RebuildIfChanged();
  CopyBorder(dc);
  PaintScrollBars(this, Handle, dc, -1, 0);
  if (!client) return;
  const int saved = EnterClientPart(dc);
  if (!saved) return;
  SendMessageA(Handle, WM_ERASEBKGND, Message.WParam, 0);
  SendMessageA(Handle, WM_PRINTCLIENT, Message.WParam, Message.LParam);
  RestoreDC(dc, saved);
}

int TacEditWnd::EnterClientPart(HDC dc) {
  TBitmap* cache = SkinData->CacheBmp();
  if (!cache) return 0;
  const int saved = SaveDC(dc);
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  SetWindowOrgEx(dc, origin.x - Edge(), origin.y - Edge(), nullptr);
  const int w = cache->Width() - 2 * Edge() - (VertBar->Visible ? GetScrollMetric(VertBar.get(), true, false) : 0);
  const int h = cache->Height() - 2 * Edge() - (HorzBar->Visible ? GetScrollMetric(HorzBar.get(), true, false) : 0);
  IntersectClipRect(dc, 0, 0, w, h);
  return saved;
}

void TacEditWnd::WndProc(TMessage& Message) {
  if (!SkinData || !SkinData->Skinned()) {
    TacBaseWnd::WndProc(Message);
    return;
  }
  const std::weak_ptr<int> alive = LifeToken();
  const UINT msg = Message.Msg;
  switch (msg) {
    case SM_ALPHACMD:
      if (SkinCmdCode(Message) == SKC_SKINUPDATED && FromOwnManager(Message, this)) {
        TacBaseWnd::WndProc(Message);
        if (!alive.expired() && !Destroyed) SetSkinParams();
        return;
      }
      break;
    case WM_ERASEBKGND:
      if (SkinData->Updating) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_NCPAINT:
      SkinData->Updating = SkinData->GetUpdating();
      if (!SkinData->Updating) {
        RebuildIfChanged();
        if (alive.expired() || Destroyed) return;
        if (HDC dc = GetWindowDC(Handle)) {
          CopyBorder(dc);
          Message.Result = PaintScrollBars(this, Handle, dc, -1, 0);
          ReleaseDC(Handle, dc);
        }
      }
      return;
    case WM_PRINT:
      // The border and bars are this object's; the old procedure would draw the system's.
      PrintWindow(Message, true);
      return;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // This tree scrolls to the bar's position, not to the one the message carries.
      if (Message.WParamLo() == SB_THUMBTRACK && SkinData->OwnerControl() &&
          SkinData->OwnerControl()->ClassName() == "TVirtualStringTree")
        SetBarPos(msg == WM_HSCROLL ? HorzBar.get() : VertBar.get(), 0);
      break;
  }
  TacBaseWnd::WndProc(Message);
  if (alive.expired() || Destroyed) return;
  switch (msg) {
    case WM_SIZE: SendMessageA(Handle, WM_NCPAINT, 0, 0); break;
    case 0x180:
    case EM_REPLACESEL: RefreshScrolls(this, true); break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case CN_KEYDOWN:
    case CN_KEYUP:
      if (!SendingScroll) RefreshScrolls(this, true);
      break;
  }
}

void TacEditWnd::SetBarPos(TacScrollBar* Bar, int Ahead) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = Bar->ScrollInfo.nTrackPos + Ahead;
  SetScrollInfo(Handle, Bar->Kind, &info, FALSE);
}

// ----- TacListViewWnd -----

TacListViewWnd::~TacListViewWnd() { UnhookScrollWnd(this, false); }

void TacListViewWnd::Create(bool Repaint) {
  TacEditWnd::Create(Repaint);
  HotColumn = -1;
  if (HWND header = FindWindowExA(Handle, nullptr, "SysHeader32", nullptr)) HookHeader(header);
}

void TacListViewWnd::HookHeader(HWND header) {
  UnhookHeader();
  HeaderHandle = header;
  header_hook_.Subclass(header, TWndMethod(this, &TacListViewWnd::HeaderWndProc));
}

void TacListViewWnd::UnhookHeader() {
  header_hook_.Remove();
  HeaderHandle = nullptr;
}

void TacListViewWnd::RestoreStdParams() {
  UnhookHeader();
  TacEditWnd::RestoreStdParams();
}

bool TacListViewWnd::ReportView() const {
  return (GetWindowLongA(Handle, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT;
}

void TacListViewWnd::WndProc(TMessage& Message) {
  if (!SkinData || !SkinData->Skinned()) {
    TacEditWnd::WndProc(Message);
    return;
  }
  const std::weak_ptr<int> alive = LifeToken();
  const UINT msg = Message.Msg;
  if (msg == SM_ALPHACMD && SkinCmdCode(Message) == SKC_SKINUPDATED && FromOwnManager(Message, this)) {
    TacEditWnd::WndProc(Message);
    if (!alive.expired() && HeaderHandle) RedrawWindow(HeaderHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return;
  }
  if (msg == WM_HSCROLL && Message.WParamLo() == SB_THUMBTRACK) {
    SendMessageA(Handle, LVM_SCROLL, static_cast<WPARAM>(Mouse.TrackPos - Mouse.LastPos), 0);
    return;
  }
  if (msg == WM_VSCROLL) {
    if (Message.WParamLo() == SB_THUMBTRACK && SkinData->OwnerControl()) {
      const int pos = Mouse.TrackPos;
      if (pos == Mouse.LastPos) return;
      int itemHeight = 1;
      if (ReportView()) {
        RECT item{};
        item.left = LVIR_BOUNDS;
        if (SendMessageA(Handle, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))) itemHeight = HeightOf(item);
      }
      SendMessageA(Handle, LVM_SCROLL, 0, static_cast<LPARAM>((pos - Mouse.LastPos) * std::max(1, itemHeight)));
      return;
    }
    CallOldProc(Message);
    return;
  }
  TacEditWnd::WndProc(Message);
  if (alive.expired() || Destroyed) return;
  if (msg == WM_STYLECHANGED) {
    RefreshScrolls(this, true);
    TacEditWnd::WndProc(Message);
  } else if (msg == WM_PARENTNOTIFY && (Message.WParamLo() == WM_CREATE || Message.WParamLo() == WM_DESTROY)) {
    char name[96] = {};
    const HWND child = reinterpret_cast<HWND>(Message.LParam);
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, "SysHeader32") == 0) {
      if (Message.WParamLo() == WM_CREATE) HookHeader(child);
      else if (child == HeaderHandle) UnhookHeader();
    }
  } else if (msg == WM_PRINT && ReportView() && HeaderHandle) {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (const int saved = EnterClientPart(dc)) {
      PaintHeader(dc);
      RestoreDC(dc, saved);
    }
  }
}

void TacListViewWnd::HeaderWndProc(TMessage& Message) {
  if (!ReportView() || !SkinData || !SkinData->Skinned()) {
    header_hook_.CallPrevious(Message);
    return;
  }
  const std::weak_ptr<int> alive = LifeToken();
  switch (Message.Msg) {
    case WM_NCDESTROY:
      header_hook_.CallPrevious(Message);
      if (!alive.expired()) HeaderHandle = nullptr;
      return;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(HeaderHandle, &ps);
      PaintHeader(dc);
      EndPaint(HeaderHandle, &ps);
      Message.Result = 0;
      return;
    }
    case WM_ERASEBKGND: Message.Result = 0; return;
    case WM_WINDOWPOSCHANGING:
      SendMessageA(Handle, WM_NCPAINT, 0, 0);
      break;
    case WM_LBUTTONUP:
      if (!ColumnClick()) break;
      HotColumn = -1;
      HeaderPressed = false;
      break;
    case WM_LBUTTONDOWN: {
      header_hook_.CallPrevious(Message);
      if (alive.expired() || !HeaderHandle || !ColumnClick()) return;
      HeaderPressed = true;
      HDHITTESTINFO hit{};
      hit.pt = LParamPoint(Message.LParam);
      const int item = static_cast<int>(SendMessageA(HeaderHandle, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      HotColumn = (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) ? -1 : item;
      RedrawWindow(HeaderHandle, nullptr, nullptr, RDW_INVALIDATE);
      return;
    }
  }
  header_hook_.CallPrevious(Message);
}

// Headers of a list whose columns cannot be clicked never look pressed.
bool TacListViewWnd::ColumnClick() const {
  return Handle && !(GetWindowLongA(Handle, GWL_STYLE) & LVS_NOSORTHEADER);
}

void TacListViewWnd::PaintHeader(HDC DC) {
  if (!HeaderHandle) return;
  const int count = static_cast<int>(SendMessageA(HeaderHandle, HDM_GETITEMCOUNT, 0, 0));
  RECT client{};
  GetClientRect(HeaderHandle, &client);
  std::vector<int> order(std::max(count, 0));
  if (count > 0) SendMessageA(HeaderHandle, HDM_GETORDERARRAY, count, reinterpret_cast<LPARAM>(order.data()));
  int right = 0;
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (!SendMessageA(HeaderHandle, HDM_GETITEMRECT, order[i], reinterpret_cast<LPARAM>(&r))) continue;
    HeaderHeight = HeightOf(r);
    if (WidthOf(r) > 0) PaintHeaderItem(DC, r, order[i]);
    right = std::max<int>(right, r.right);
  }
  if (count == 0) {
    RECT r{};
    if (SendMessageA(HeaderHandle, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) HeaderHeight = HeightOf(r);
  }
  if (right < client.right) PaintHeaderItem(DC, {right, 0, client.right, client.bottom}, -1);
}

void TacListViewWnd::PaintHeaderItem(HDC DC, const RECT& R, int Index) {
  TsSkinManager* manager = ManagerOf(this);
  if (!manager || WidthOf(R) <= 0 || HeightOf(R) <= 0) return;
  std::string sectionName = "COLHEADER";
  int section = manager->GetSkinIndex(sectionName);
  if (!manager->IsValidSkinIndex(section)) section = manager->GetSkinIndex(sectionName = "BUTTON");
  auto bmp = NewBitmap24(WidthOf(R), HeightOf(R));
  TControl* control = SkinData->OwnerControl();
  const bool hot = Index >= 0 && Index == HotColumn;
  if (control) FillDCRect(bmp->Canvas()->Handle(), {0, 0, WidthOf(R), HeightOf(R)}, ColorToRGB(control->Color()));
  if (manager->IsValidSkinIndex(section))
    PaintSection(section, sectionName, EmptyCacheSource, true, hot ? 2 : 0, {0, 0, WidthOf(R), HeightOf(R)}, {0, 0},
                 bmp.get(), manager);
  if (Index >= 0) {
    char text[256] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    item.iImage = -1;
    SendMessageA(HeaderHandle, HDM_GETITEMA, Index, reinterpret_cast<LPARAM>(&item));
    const bool pressed = hot && HeaderPressed;
    int textLeft = 4 + (pressed ? 1 : 0);
    // The column's image from the list's small images, enabled as the list is.
    auto* listView = dynamic_cast<TCustomListView*>(control);
    TCustomImageList* images = listView ? listView->SmallImages() : nullptr;
    if (images && (item.fmt & HDF_IMAGE) && item.iImage >= 0) {
      auto image = NewBitmap24(images->Width(), images->Height());
      ImageListToBitmap(image.get(), images, item.iImage);
      if (!control->Enabled()) GrayscaleExceptColor(image.get(), clFuchsia);
      CopyTransparentRect(bmp.get(), image.get(), textLeft, (HeightOf(R) - images->Height()) / 2,
                          {0, 0, images->Width() - 1, images->Height() - 1}, clFuchsia, EmptyCacheSource, true);
      textLeft += images->Width();
    }
    if (text[0]) {
      if (control) bmp->Canvas()->Font()->Assign(*control->Font());
      TRect tr{textLeft, 1 + (pressed ? 1 : 0), WidthOf(R) - 8, HeightOf(R) - 1 + (pressed ? 1 : 0)};
      UINT align = DT_LEFT;
      if ((item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
      else if ((item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
      WriteSectionText(bmp->Canvas(), text, !control || control->Enabled(), tr,
                       align | DT_SINGLELINE | DT_EXPANDTABS | DT_WORDBREAK | DT_END_ELLIPSIS | DT_VCENTER, section,
                       pressed, manager);
    }
  }
  BitBlt(DC, R.left, R.top, WidthOf(R), HeightOf(R), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// ----- TacTreeViewWnd -----

TacTreeViewWnd::~TacTreeViewWnd() { UnhookScrollWnd(this, false); }

void TacTreeViewWnd::SetSkinParams() {
  SkinParamsApplied = true;
  const TsGeneralData* section = SkinData->Section();
  if (!section) return;
  if (TControl* control = SkinData->OwnerControl())
    if (control->Font()->Color() != section->HotFontColor) control->Font()->SetColor(section->HotFontColor);
  SendMessageA(Handle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(section->HotColor)));
  SkinData->BGChanged = true;
}

void TacTreeViewWnd::WndProc(TMessage& Message) {
  if (Message.Msg != WM_ERASEBKGND || !SkinData || !SkinData->Skinned()) {
    TacEditWnd::WndProc(Message);
    return;
  }
  SkinData->Updating = SkinData->GetUpdating();
  Message.Result = 0;
  if (SkinData->Updating) return;
  const std::weak_ptr<int> alive = LifeToken();
  if (SkinData->BGChanged) SendSkinCmdToWnd(Handle, SKC_REBUILDCACHE);
  if (alive.expired() || Destroyed) return;
  const TsGeneralData* section = SkinData->Section();
  if (!section) return;
  RECT client{};
  GetClientRect(Handle, &client);
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  const bool own = dc == nullptr;
  if (own) dc = GetDC(Handle);
  FillDCRect(dc, {client.left, client.top, client.right, client.bottom}, ColorToRGB(section->HotColor));
  if (own) ReleaseDC(Handle, dc);
}

// ----- TacGridWnd -----

namespace {

TColor FontColorOf(TControl* control, const char* name) {
  auto* font = dynamic_cast<TFont*>(GetObjectPropByName(control, name));
  return font ? font->Color() : clWindowText;
}

void SetFontColorOf(TObject* object, const char* name, TColor color) {
  if (auto* font = dynamic_cast<TFont*>(GetObjectPropByName(object, name))) font->SetColor(color);
}

// The published colours a grid keeps while skinned, each with where its own value is kept.
struct TGridColor {
  const char* Name;
  TColor TacGridWnd::*Std;
};
constexpr TGridColor GridColors[] = {{"FixedColor", &TacGridWnd::StdFixedColor},
                                     {"FooterColor", &TacGridWnd::StdFooterColor},
                                     {"FooterCellColor", &TacGridWnd::StdFooterCellColor},
                                     {"TitleColor", &TacGridWnd::StdTitleColor},
                                     {"IndicatorIconColor", &TacGridWnd::StdIndicatorIconColor}};

}  // namespace

TacGridWnd::~TacGridWnd() { UnhookScrollWnd(this, false); }

bool TacGridWnd::IsAdvGrid() const {
  TControl* control = SkinData ? SkinData->OwnerControl() : nullptr;
  return control && control->ClassName() == "TDBAdvGrid";
}

void TacGridWnd::SetColumnColors(TColor headerFont, TColor font, TColor color) {
  auto* columns = dynamic_cast<TCollection*>(GetObjectPropByName(SkinData->OwnerControl(), "Columns"));
  for (int i = 0; columns && i < columns->Count(); ++i) {
    TCollectionItem* column = columns->Items(i);
    SetFontColorOf(column, "HeaderFont", headerFont);
    SetFontColorOf(column, "Font", font);
    SetOrdPropByName(column, "Color", static_cast<std::int32_t>(color));
  }
}

void TacGridWnd::SaveStdParams() {
  TacEditWnd::SaveStdParams();
  TControl* control = SkinData->OwnerControl();
  if (!control) return;
  for (const TGridColor& c : GridColors)
    if (HasProperty(control, c.Name)) this->*c.Std = static_cast<TColor>(GetOrdPropByName(control, c.Name));
  StdTitleFontColor = FontColorOf(control, IsAdvGrid() ? "FixedFont" : "TitleFont");
}

void TacGridWnd::RestoreStdParams() {
  TacEditWnd::RestoreStdParams();
  TControl* control = SkinData ? SkinData->OwnerControl() : nullptr;
  if (!control || control->IsDestroying()) return;
  for (const TGridColor& c : GridColors) SetOrdPropByName(control, c.Name, this->*c.Std);
  SetFontColorOf(control, "TitleFont", StdTitleFontColor);
  if (IsAdvGrid()) {
    SetFontColorOf(control, "FixedFont", StdTitleFontColor);
    SetColumnColors(StdTitleFontColor, StdFontColor, StdColor);
  }
}

void TacGridWnd::SetSkinParams() {
  TacEditWnd::SetSkinParams();
  TControl* control = SkinData->OwnerControl();
  TsSkinManager* manager = ManagerOf(this);
  const TsGeneralData* section = SkinData->Section();
  if (!control || !manager || !section) return;
  // The fixed cells, titles and footers take the skin's global colour; the indicator the text's.
  for (const TGridColor& c : GridColors)
    SetOrdPropByName(control, c.Name, c.Std == &TacGridWnd::StdIndicatorIconColor ? section->FontColor
                                                                                   : manager->GetGlobalColor());
  const TColor globalFont = manager->GetGlobalFontColor();
  SetFontColorOf(control, "TitleFont", globalFont);
  if (IsAdvGrid()) {
    SetFontColorOf(control, "FixedFont", globalFont);
    SetColumnColors(globalFont, section->HotFontColor, section->Color);
  }
}

void TacGridWnd::WndProc(TMessage& Message) {
  if (!SkinData || !SkinData->Skinned()) {
    TacEditWnd::WndProc(Message);
    return;
  }
  const std::weak_ptr<int> alive = LifeToken();
  const UINT msg = Message.Msg;
  switch (msg) {
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_NCPAINT: SkinData->Updating = false; break;
    case WM_VSCROLL:
      // A data grid scrolls its records to the bar's position; a release lands one further on.
      if (HasProperty(SkinData->OwnerControl(), "DataSource")) {
        if (Message.WParamLo() == SB_THUMBPOSITION) SetBarPos(VertBar.get(), 1);
        if (Message.WParamLo() == SB_THUMBTRACK) SetBarPos(VertBar.get(), 0);
      }
      break;
    case WM_PRINT: {
      TacEditWnd::WndProc(Message);
      if (alive.expired() || Destroyed) return;
      HDC dc = reinterpret_cast<HDC>(Message.WParam);
      if (const int saved = EnterClientPart(dc)) {
        SendMessageA(Handle, WM_PAINT, Message.WParam, 0);
        RestoreDC(dc, saved);
      }
      return;
    }
  }
  TacEditWnd::WndProc(Message);
  if (alive.expired() || Destroyed) return;
  if (msg == WM_PAINT) RefreshScrolls(this, true);
  if (msg == WM_WINDOWPOSCHANGED) SendMessageA(Handle, WM_NCPAINT, 0, 0);
}

TacGridEhWnd::~TacGridEhWnd() { UnhookScrollWnd(this, false); }

// ----- TacVirtualTreeViewWnd -----

TacVirtualTreeViewWnd::~TacVirtualTreeViewWnd() { UnhookScrollWnd(this, false); }

void TacVirtualTreeViewWnd::WndProc(TMessage& Message) {
  if (!SkinData || !SkinData->Skinned() || (Message.Msg != WM_NCPAINT && Message.Msg != WM_PRINT)) {
    TacEditWnd::WndProc(Message);
    return;
  }
  const std::weak_ptr<int> alive = LifeToken();
  if (Message.Msg == WM_PRINT) {
    CallOldProc(Message);
    if (alive.expired() || Destroyed) return;
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    RebuildIfChanged();
    if (alive.expired() || Destroyed) return;
    CopyBorder(dc);
    PaintScrollBars(this, Handle, dc, -1, 0);
    return;
  }
  SkinData->Updating = SkinData->GetUpdating();
  if (SkinData->Updating) return;
  RebuildIfChanged();
  if (alive.expired() || Destroyed) return;
  if (HDC dc = GetWindowDC(Handle)) {
    CopyBorder(dc);
    SendMessageA(Handle, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0);
    if (!alive.expired() && !Destroyed) Message.Result = PaintScrollBars(this, Handle, dc, -1, 0);
    ReleaseDC(Handle, dc);
  }
}

// ----- TacMDIWnd -----

TacMDIWnd::~TacMDIWnd() {
  FormSkinData = nullptr;
  UnhookScrollWnd(this, false);
}

bool TacMDIWnd::ChildMaximized() {
  BOOL maximized = FALSE;
  const HWND active =
      reinterpret_cast<HWND>(SendMessageA(Handle, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
  return active && maximized;
}

POINT TacMDIWnd::OffsetInForm() const {
  RECT client{}, form{};
  GetWindowRect(Handle, &client);
  if (Form && Form->HandleAllocated()) GetWindowRect(Form->Handle(), &form);
  return {client.left - form.left, client.top - form.top};
}

void TacMDIWnd::WndProc(TMessage& Message) {
  TBitmap* formCache = FormSkinData && FormSkinData->Skinned() ? FormSkinData->CacheBmp() : nullptr;
  // A skin loaded again hooks the client before the form has painted its new picture.
  if (formCache && (formCache->Width() == 0 || formCache->Height() == 0)) formCache = nullptr;
  const std::weak_ptr<int> alive = LifeToken();
  const UINT msg = Message.Msg;
  if (formCache && SkinData && SkinData->Skinned()) {
    const POINT at = OffsetInForm();
    switch (msg) {
      case WM_PAINT:
        if (!ChildMaximized()) {
          PAINTSTRUCT ps{};
          HDC dc = BeginPaint(Handle, &ps);
          const RECT size = WindowSize(Handle);
          BitBlt(dc, 0, 0, size.right - 4, size.bottom - 4, formCache->Canvas()->Handle(), at.x + 2, at.y + 2,
                 SRCCOPY);
          EndPaint(Handle, &ps);
          SendMessageA(Handle, WM_NCPAINT, 0, 0);
          return;
        }
        break;
      case WM_ERASEBKGND:
        if (Message.WParam) {
          if (!ChildMaximized()) {
            const RECT size = WindowSize(Handle);
            BitBlt(reinterpret_cast<HDC>(Message.WParam), 0, 0, size.right - 4, size.bottom - 4,
                   formCache->Canvas()->Handle(), at.x + 2, at.y + 2, SRCCOPY);
          }
          Message.Result = 1;
          return;
        }
        break;
      case WM_NCPAINT:
        if (!ChildMaximized()) {
          if (HDC dc = GetWindowDC(Handle)) {
            const RECT size = WindowSize(Handle);
            BitBltFrame(dc, 0, 0, size.right, size.bottom, formCache->Canvas()->Handle(), at.x, at.y, 2);
            Message.Result = PaintScrollBars(this, Handle, dc, -1, 0);
            ReleaseDC(Handle, dc);
          }
          return;
        }
        break;
      case SM_ALPHACMD:
        if (SkinCmdCode(Message) == SKC_QUERYCACHE && Form) {
          Message.Result = SendSkinCmd(Form, SKC_QUERYCACHE, Message.LParam);
          return;
        }
        break;
    }
  }
  TacBaseWnd::WndProc(Message);
  if (alive.expired() || Destroyed) return;
  if (msg == 0x3F || msg == WM_PARENTNOTIFY) {
    const LONG style = GetWindowLongA(Handle, GWL_STYLE);
    VertBar->Visible = (style & WS_VSCROLL) != 0;
    HorzBar->Visible = (style & WS_HSCROLL) != 0;
    RefreshScrolls(this, true);
  } else if (msg == SM_ALPHACMD && SkinCmdCode(Message) == SKC_REDRAWOFF) {
    SendMessageA(Handle, WM_SETREDRAW, 0, 0);
  } else if (msg == SM_ALPHACMD && SkinCmdCode(Message) == SKC_REDRAWON) {
    SendMessageA(Handle, WM_SETREDRAW, 1, 0);
    if (LOWORD(Message.LParam) != SB_THUMBTRACK) {
      RedrawWindow(Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
      RefreshScrolls(this, false);
      // A held press keeps the mouse: it ends by its own release or a lost capture.
      if (Mouse.PressedWnd != Handle) ReleaseCapture();
    }
  }
}

}  // namespace kw
