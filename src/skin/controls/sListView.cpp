#include "skin/controls/sListView.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <commctrl.h>

#include "gui/ImgList.h"
#include "skin/controls/sButton.h"
#include "skin/controls/sLabel.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/core/win32/acSBMouse.h"
#include "skin/core/win32/acScrollWnds.h"

namespace kw {

namespace {

// Holds the DC the list prints into for as long as the printing lasts.
class TPrintDCScope {
 public:
  TPrintDCScope(HDC& slot, HDC dc) : slot_(slot), saved_(std::exchange(slot, dc)) {}
  ~TPrintDCScope() { slot_ = saved_; }
  TPrintDCScope(const TPrintDCScope&) = delete;
  TPrintDCScope& operator=(const TPrintDCScope&) = delete;

 private:
  HDC& slot_;
  HDC saved_;
};

}  // namespace

TsCustomListView::TsCustomListView(TComponent* owner) : TCustomListView(owner) {
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccListView;
  bound_label_ = std::make_unique<TsBoundLabel>(this);
  header_height_ = Font()->Size();
  // The background comes from the skin unless the user draws it.
  saved_custom_draw_ = OnAdvancedCustomDraw;
  OnAdvancedCustomDraw = TLVAdvancedCustomDrawEvent(this, &TsCustomListView::BackgroundDraw);
}

TsCustomListView::~TsCustomListView() {
  scroll_wnd_.reset();
  header_hook_.Remove();
  bound_label_.reset();
}

void TsCustomListView::AfterConstruction() {
  loading_ = true;
  TCustomListView::AfterConstruction();
  skin_data_->Loaded();
  loading_ = false;
}

void TsCustomListView::TakeSkinColors() {
  if (Skinned()) skin_data_->ApplyEditColors();
}

void TsCustomListView::Loaded() {
  loading_ = true;
  TCustomListView::Loaded();
  skin_data_->Loaded();
  TakeSkinColors();
  loading_ = false;
}

int TsCustomListView::TotalColumnWidth() {
  if (!HandleAllocated()) return 0;
  int total = 0;
  for (int i = 0; i < Columns()->Count(); ++i) {
    const int width = static_cast<int>(SendMessageA(Handle(), LVM_GETCOLUMNWIDTH, i, 0));
    if (std::abs(width) > 999999) break;
    total += width;
  }
  return total;
}

// ---- The header ---------------------------------------------------------------------------------

void TsCustomListView::HookHeader(HWND header) {
  header_hook_.Remove();
  header_ = header;
  header_hook_.Subclass(header, TWndMethod(this, &TsCustomListView::HeaderWndProc));
}

int TsCustomListView::ColumnAt(POINT screen) {
  if (!header_) return -2;
  ::ScreenToClient(header_, &screen);
  const int count = static_cast<int>(SendMessageA(header_, HDM_GETITEMCOUNT, 0, 0));
  std::vector<int> order(std::max(count, 0));
  for (int i = 0; i < count; ++i) order[i] = i;
  if (FullDrag() && count > 0) SendMessageA(header_, HDM_GETORDERARRAY, count, reinterpret_cast<LPARAM>(order.data()));
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (SendMessageA(header_, HDM_GETITEMRECT, order[i], reinterpret_cast<LPARAM>(&r)) && PtInRect(&r, screen))
      return order[i];
  }
  return -2;
}

void TsCustomListView::RepaintHeader() {
  if (header_ && IsWindow(header_)) RedrawWindow(header_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TsCustomListView::HeaderWndProc(TMessage& m) {
  if (ViewStyle() != vsReport || !Skinned()) return header_hook_.CallPrevious(m);
  switch (m.Msg) {
    case WM_NCHITTEST:
      header_hook_.CallPrevious(m);
      if (ColumnClick() && highlight_headers_) {
        const int column = ColumnAt({static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))});
        if (column != hot_column_) {
          hot_column_ = column;
          RepaintHeader();
        }
      }
      return;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(header_, &ps);
      PaintHeader(dc);
      EndPaint(header_, &ps);
      m.Result = 0;
      return;
    }
    case WM_ERASEBKGND: m.Result = 0; return;
    case WM_NCDESTROY:
      header_hook_.CallPrevious(m);
      header_hook_.Remove();
      header_ = nullptr;
      return;
    case WM_LBUTTONUP:
      if (ColumnClick()) {
        pressed_column_ = -1;
        header_mouse_down_ = false;
      }
      return header_hook_.CallPrevious(m);
    case WM_PRINT:
      PaintHeader(reinterpret_cast<HDC>(m.WParam));
      return header_hook_.CallPrevious(m);
    case WM_PRINTCLIENT:
      // The header's own printing of its face: the skinned face, as on the screen.
      PaintHeader(reinterpret_cast<HDC>(m.WParam));
      m.Result = 0;
      return;
  }
  const UINT msg = m.Msg;
  const LPARAM lparam = m.LParam;
  header_hook_.CallPrevious(m);
  if (msg == WM_MOUSEMOVE && header_mouse_down_ && scroll_wnd_) RefreshScrolls(scroll_wnd_.get(), true);
  if (msg == WM_LBUTTONDOWN && ColumnClick() && header_) {
    header_mouse_down_ = true;
    HDHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    const int item = static_cast<int>(SendMessageA(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // A press on a divider resizes a column: no column shows pressed.
    pressed_column_ = (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) ? -1 : item;
    RedrawWindow(header_, nullptr, nullptr, RDW_INVALIDATE);
  }
}

void TsCustomListView::PaintHeader(HDC dc) {
  if (!header_ || !skin_data_->CacheBmp() || !dc) return;
  const int count = static_cast<int>(SendMessageA(header_, HDM_GETITEMCOUNT, 0, 0));
  RECT client{};
  GetClientRect(header_, &client);
  int right = 0;
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (!SendMessageA(header_, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)) || IsRectEmpty(&r)) continue;
    PaintHeaderItem(dc, r, i);
    header_height_ = HeightOf(r);
    right = std::max<int>(right, r.right);
  }
  if (count == 0) {
    RECT r{};
    if (SendMessageA(header_, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) header_height_ = HeightOf(r);
  }
  if (right < client.right) PaintHeaderItem(dc, {right, 0, client.right, client.bottom}, -1);
}

// The header printed into the list's picture, through its own window procedure, where it stands
// on the list's face. The DC comes at the list's client origin, clipped to the part inside the
// border and the scroll bars (the skinned scroll layer prints the frame and sets both).
void TsCustomListView::PrintHeader(HDC dc, LPARAM flags) {
  if (ViewStyle() != vsReport || !header_ || !dc) return;
  RECT placed{};
  GetWindowRect(header_, &placed);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&placed), 2);
  const int saved = SaveDC(dc);
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  SetWindowOrgEx(dc, origin.x - placed.left, origin.y - placed.top, nullptr);
  SendMessageA(header_, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
  RestoreDC(dc, saved);
}

void TsCustomListView::PaintHeaderItem(HDC dc, const RECT& rect, int index) {
  TsSkinManager* manager = skin_data_->GetSkinManager();
  const int w = WidthOf(rect), h = HeightOf(rect);
  if (!manager || w <= 0 || h <= 0) return;
  std::unique_ptr<TBitmap> bmp = NewBitmap24(w, h);
  const int state = pressed_column_ >= 0 ? (index == pressed_column_ ? 2 : 0) : (index >= 0 && index == hot_column_ ? 1 : 0);
  std::string name = "COLHEADER";
  int section = manager->GetSkinIndex(name);
  if (section < 0) section = manager->GetSkinIndex(name = "BUTTON");
  TsCacheSource source = EmptyCacheSource;
  if (scroll_wnd_ && scroll_wnd_->HorzBar->Visible) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_HORZ, &info);
    source = MakeCacheSource(skin_data_->CacheBmp(), -info.nPos, 0);
  }
  PaintSection(section, name, source, true, state, {0, 0, w, h}, {rect.left, rect.top}, bmp.get(), manager);
  if (index >= 0 && index < Columns()->Count()) {
    TListColumn* column = Columns()->Items(index);
    TCanvas* canvas = bmp->Canvas();
    canvas->Font()->Assign(*Font());
    const int p = state == 2 ? 1 : 0;
    TRect text{4 + p, 1 + p, w - 8, h - 1 + p};
    if (!column->Caption().empty() || column->ImageIndex() >= 0) {
      TCustomImageList* images = SmallImages();
      const bool image = images && column->ImageIndex() >= 0 && column->ImageIndex() < images->Count();
      if (image) text.left += images->Width();
      const UINT align = column->Alignment() == taRightJustify ? DT_RIGHT
                         : column->Alignment() == taCenter   ? DT_CENTER
                                                             : DT_LEFT;
      canvas->Brush()->SetStyle(bsClear);
      WriteSectionText(canvas, column->Caption(), Enabled(), text,
                       DrawTextBiDiModeFlags(align | DT_WORDBREAK | DT_EXPANDTABS), section, state != 0, manager);
      if (image) images->Draw(canvas, 4 + p, (h - images->Height()) / 2, column->ImageIndex(), Enabled());
    }
  }
  BitBlt(dc, rect.left, rect.top, w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// ---- The background -----------------------------------------------------------------------------

void TsCustomListView::PrepareCache() {
  TsCommonData* sd = skin_data_.get();
  sd->InitCacheBmp();
  PaintControlFace(sd, GetParentCache(sd), true, 0, {0, 0, Width(), Height()}, {Left(), Top()}, sd->CacheBmp(), true);
  sd->BGChanged = false;
}

bool TsCustomListView::Textured() {
  return (Parent() && QuerySkinCmd(Parent(), SKC_QUERYTEXTURED)) || skin_data_->RepaintIfMoved();
}

void TsCustomListView::BackgroundDraw(TCustomListView* sender, const RECT& rect, TCustomDrawStage stage,
                                      bool& defaultDraw) {
  if (saved_custom_draw_) return saved_custom_draw_(sender, rect, stage, defaultDraw);
  TsCommonData* sd = skin_data_.get();
  if (!Skinned()) return;
  const bool textured = Textured();
  if (stage == cdPrePaint || stage == cdPreErase) {
    sd->Updating = sd->GetUpdating();
    if (sd->Updating) return;
    if (sd->BGChanged) PrepareCache();
    if (!textured && !sd->CustomColor()) {
      ParentBgColor = clFuchsia;
      Perform(SM_ALPHACMD, SkinCmdWParam(SKC_QUERYCOLOR));
      const TColor color = ParentBgColor;
      ParentBgColor = clFuchsia;
      if (color != clFuchsia && color != static_cast<TColor>(ColorToRGB(Color()))) SetColor(color);
    }
    // A paint that began with the background's erase has it already: the copy is not made twice.
    const bool erased = stage == cdPrePaint && background_erased_;
    if (stage == cdPreErase) background_erased_ = textured && painting_;
    if (textured && !erased) {
      HDC dc = Canvas()->Handle();
      const int saved = SaveDC(dc);
      const int from = BorderStyle() == bsSingle ? 2 : 0;
      BitBlt(dc, 0, 0, ClientWidth(), ClientHeight(), sd->CacheBmp()->Canvas()->Handle(), from, from, SRCCOPY);
      RestoreDC(dc, saved);
    }
    if (textured && stage == cdPrePaint && !sd->CustomColor()) {
      SetBkMode(Canvas()->Handle(), TRANSPARENT);
      SendMessageA(Handle(), LVM_SETTEXTBKCOLOR, 0, CLR_NONE);
      SendMessageA(Handle(), LVM_SETBKCOLOR, 0, CLR_NONE);
    }
  }
  // Only a background painted here replaces the list's own erase; a plain one is the list's.
  if (textured && (stage == cdPreErase || stage == cdPostErase)) defaultDraw = false;
}

void TsCustomListView::RepaintTextured(bool forced) {
  if (!HandleAllocated() || !Textured()) return;
  bool repaint = forced;
  if (!repaint) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (ViewStyle() == vsList) {
      GetScrollInfo(Handle(), SB_HORZ, &info);
      repaint = info.nPos > info.nMin && info.nPos < info.nMax - 1;
    } else if (ViewStyle() == vsReport) {
      GetScrollInfo(Handle(), SB_VERT, &info);
      repaint = info.nPos > info.nMin && info.nPos < info.nMax - Font()->Size() - 3;
    }
  }
  if (repaint) InvalidateRect(Handle(), nullptr, FALSE);
}

void TsCustomListView::ScrollToThumb(bool vertical) {
  const int delta = TrackedThumbPos() - LastThumbPos();
  if (delta == 0) return;
  if (vertical) {
    // A report list's vertical positions are rows; the list scrolls by pixels.
    int rowHeight = 1;
    if (ViewStyle() == vsReport) {
      RECT row{};
      row.left = LVIR_BOUNDS;
      if (SendMessageA(Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) rowHeight = HeightOf(row);
    }
    SendMessageA(Handle(), LVM_SCROLL, 0, static_cast<LPARAM>(delta * std::max(1, rowHeight)));
    RepaintTextured(false);
  } else {
    SendMessageA(Handle(), LVM_SCROLL, static_cast<WPARAM>(delta), 0);
    RepaintTextured(false);
    RepaintHeader();
  }
}

// The rows are painted into a picture of the part to paint, then copied to the window at once:
// pictures drawn onto a window's DC (check boxes, file icons) cost a screen-compatible bitmap each
// under Wine, and the rows show without flicker.
void TsCustomListView::PaintBuffered(TMessage& m) {
  PAINTSTRUCT ps{};
  beginning_buffered_paint_ = true;
  HDC dc = BeginPaint(Handle(), &ps);
  beginning_buffered_paint_ = false;
  const RECT r = ps.rcPaint;
  const int w = WidthOf(r), h = HeightOf(r);
  if (dc && w > 0 && h > 0) {
    if (!paint_buffer_ || paint_buffer_->Width() < w || paint_buffer_->Height() < h)
      paint_buffer_ = NewBitmap24(std::max(w, paint_buffer_ ? paint_buffer_->Width() : 0),
                                  std::max(h, paint_buffer_ ? paint_buffer_->Height() : 0));
    HDC buffer = paint_buffer_->Canvas()->Handle();
    const int saved = SaveDC(buffer);
    SetWindowOrgEx(buffer, r.left, r.top, nullptr);
    IntersectClipRect(buffer, r.left, r.top, r.right, r.bottom);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(buffer), 0);
    TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(buffer), 0, 0};
    TCustomListView::WndProc(paint);
    GdiFlush();
    BitBlt(dc, r.left, r.top, w, h, buffer, r.left, r.top, SRCCOPY);
    RestoreDC(buffer, saved);
  }
  EndPaint(Handle(), &ps);
  m.Result = 0;
}

// The scroll window gives the list its section's colours; a colour or font colour the control
// keeps as its own stays.
void TsCustomListView::UpdateScrollWndKeepingColors() {
  const TColor color = Color(), fontColor = Font()->Color();
  UpdateEditScrollWnd(skin_data_.get(), scroll_wnd_);
  if (skin_data_->CustomColor() && Color() != color) SetColor(color);
  if (skin_data_->CustomFont() && Font()->Color() != fontColor) Font()->SetColor(fontColor);
}

// ---- The window procedure -----------------------------------------------------------------------

void TsCustomListView::WndProc(TMessage& m) {
  TsCommonData* sd = skin_data_.get();
  if (m.Msg == SM_ALPHACMD) {
    switch (SkinCmdCode(m)) {
      case SKC_SKINLOADED:
        if (!FromOwnManager(m, sd)) break;
        CommonWndProc(m, sd);
        return;
      case SKC_SKINREMOVED:
        if (!FromOwnManager(m, sd)) break;
        Items()->BeginUpdate();
        CommonWndProc(m, sd);
        sd->RestoreWindowColors();
        scroll_wnd_.reset();
        Items()->EndUpdate();
        if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        return;
      case SKC_SKINUPDATED:
        if (!FromOwnManager(m, sd)) break;
        Items()->BeginUpdate();
        CommonWndProc(m, sd);
        if (Skinned() && !loading_) {
          TakeSkinColors();
          UpdateScrollWndKeepingColors();
          if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
          RepaintHeader();
        }
        Items()->EndUpdate();
        return;
      case SKC_PARENTUPDATED: return;
      case SKC_QUERYSKINNED:
        m.LParam = 1;
        m.Result = 1;
        return;
    }
  }
  if (m.Msg == WM_PARENTNOTIFY && (m.WParamLo() == WM_CREATE || m.WParamLo() == WM_DESTROY)) {
    char name[96] = {};
    HWND child = reinterpret_cast<HWND>(m.LParam);
    GetClassNameA(child, name, sizeof name);
    if (lstrcmpiA(name, WC_HEADERA) == 0) {
      if (m.WParamLo() == WM_CREATE)
        HookHeader(child);
      else if (child == header_) {
        header_hook_.Remove();
        header_ = nullptr;
      }
    }
  }
  if (!ControlIsReady(this) || !Skinned()) {
    TCustomListView::WndProc(m);
    FollowWithBoundLabel(bound_label_.get(), this, m);
    return;
  }
  switch (m.Msg) {
    case LVM_SETCOLUMNA:
    case LVM_INSERTCOLUMNA:
      // A column without an image gets no room for one.
      if (auto* column = reinterpret_cast<LVCOLUMNA*>(m.LParam); column && column->iImage == -1)
        column->mask &= ~LVCF_IMAGE;
      break;
    case WM_ERASEBKGND:
      if (print_dc_) {
        m.WParam = reinterpret_cast<WPARAM>(print_dc_);
        break;
      }
      if (sd->Updating) return;
      // A buffered paint erases its own picture; an erase of the window would only flicker.
      if (beginning_buffered_paint_) {
        m.Result = 1;
        return;
      }
      break;
    case WM_NCHITTEST:
      TCustomListView::WndProc(m);
      if (hot_column_ >= 0 && highlight_headers_) {
        hot_column_ = -2;
        RepaintHeader();
      }
      return;
    case CM_MOUSELEAVE:
      if (ViewStyle() == vsReport && hot_column_ >= 0) {
        hot_column_ = -2;
        RepaintHeader();
      }
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // The list's own handler reads the track position from the system's bar, which a skinned
      // drag never moves: the list follows the dragged thumb itself.
      if (m.WParamLo() == SB_THUMBTRACK && scroll_wnd_ && scroll_wnd_->ThumbTracking) {
        ScrollToThumb(m.Msg == WM_VSCROLL);
        return;
      }
      break;
  }
  CommonWndProc(m, sd);
  // While the list prints itself, its erase goes into the picture being printed, even while the
  // screen waits for the parent.
  TPrintDCScope printing(print_dc_, m.Msg == WM_PRINT ? reinterpret_cast<HDC>(m.WParam) : print_dc_);
  if (m.Msg == WM_PAINT) {
    painting_ = true;
    background_erased_ = false;
    // While the parent is still being painted the erase waits, so a picture would show stale parts.
    if (m.WParam || sd->Updating) TCustomListView::WndProc(m);
    else PaintBuffered(m);
    painting_ = background_erased_ = false;
  } else {
    TCustomListView::WndProc(m);
  }
  switch (m.Msg) {
    case WM_PRINTCLIENT: PrintHeader(reinterpret_cast<HDC>(m.WParam), m.LParam); break;
    case WM_MOUSEWHEEL:
    case CM_MOUSEWHEEL: RepaintTextured(false); break;
    case CN_KEYDOWN:
    case CN_KEYUP:
      if (m.WParam >= VK_PRIOR && m.WParam <= VK_DOWN) RepaintTextured(false);
      break;
    case WM_MOVE:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
      if (IsDestroying()) break;
      SendMessageA(Handle(), WM_NCPAINT, 0, 0);
      RepaintTextured(true);
      // The border over a textured background is drawn again once the list has moved under it.
      if ((m.Msg == WM_MOVE || m.Msg == WM_SIZE) && Textured()) SendMessageA(Handle(), WM_NCPAINT, 0, 0);
      break;
    case CM_SHOWINGCHANGED: UpdateScrollWndKeepingColors(); break;
    case WM_STYLECHANGED:
      if (ControlState().Contains(csReadingState)) break;
      SendMessageA(Handle(), LVM_SCROLL, 0, 0);
      if (scroll_wnd_) RefreshScrolls(scroll_wnd_.get(), true);
      break;
    case WM_NCPAINT: RepaintHeader(); break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (m.WParamLo() == SB_LINEUP || m.WParamLo() == SB_LINEDOWN || m.WParamLo() == SB_THUMBTRACK)
        RepaintTextured(false);
      if (m.Msg == WM_HSCROLL) RepaintHeader();
      break;
  }
  FollowWithBoundLabel(bound_label_.get(), this, m);
}

}  // namespace kw
