#include "skin/controls/sListView.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include <commctrl.h>

#include "gui/GdiHandle.h"
#include "gui/ImgList.h"
#include "skin/controls/sControlShared.h"
#include "skin/controls/sLabel.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sRedraw.h"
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
  SetSmallImages(nullptr);
  SetLargeImages(nullptr);
  header_hook_.Remove();
  bound_label_.reset();
  OnAdvancedCustomDraw = saved_custom_draw_;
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
  if (header_ && IsWindow(header_)) RedrawWindow(header_, nullptr, nullptr, RedrawNow);
}

void TsCustomListView::HeaderWndProc(TMessage& message) {
  if (ViewStyle() != vsReport || !Skinned()) return header_hook_.CallPrevious(message);
  switch (message.Msg) {
    case WM_NCHITTEST:
      header_hook_.CallPrevious(message);
      if (ColumnClick() && highlight_headers_) {
        const int column = ColumnAt({static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))});
        if (column != hot_column_) {
          hot_column_ = column;
          RepaintHeader();
        }
      }
      return;
    case WM_PAINT: {
      {
        const TPaintScope paint(header_);
        PaintHeader(paint.Get());
      }
      message.Result = 0;
      return;
    }
    case WM_ERASEBKGND: message.Result = 0; return;
    case WM_NCDESTROY:
      header_hook_.CallPrevious(message);
      header_hook_.Remove();
      header_ = nullptr;
      return;
    case WM_LBUTTONUP:
      if (ColumnClick()) {
        pressed_column_ = -1;
        header_mouse_down_ = false;
      }
      return header_hook_.CallPrevious(message);
    case WM_PRINT:
      PaintHeader(reinterpret_cast<HDC>(message.WParam));
      return header_hook_.CallPrevious(message);
    case WM_PRINTCLIENT:
      // The header's own printing of its face: the skinned face, as on the screen.
      PaintHeader(reinterpret_cast<HDC>(message.WParam));
      message.Result = 0;
      return;
  }
  const UINT msg = message.Msg;
  const LPARAM lparam = message.LParam;
  header_hook_.CallPrevious(message);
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
  const TSavedDC saved(dc);
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  SetWindowOrgEx(dc, origin.x - placed.left, origin.y - placed.top, nullptr);
  SendMessageA(header_, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
}

void TsCustomListView::PaintHeaderItem(HDC dc, const RECT& rect, int index) {
  TsSkinManager* manager = skin_data_->GetSkinManager();
  const int w = WidthOf(rect), h = HeightOf(rect);
  if (!manager || w <= 0 || h <= 0) return;
  std::unique_ptr<TBitmap> bmp = NewBitmap24(w, h);
  const int state = pressed_column_ >= 0 ? (index == pressed_column_ ? 2 : 0) : (index >= 0 && index == hot_column_ ? 1 : 0);
  std::string name = skinfile::ColHeader;
  int section = manager->GetSkinIndex(name);
  if (section < 0) section = manager->GetSkinIndex(name = skinfile::Button);
  // The items stand over the list's picture, moved with the list when it is scrolled sideways.
  TsCacheSource source = MakeCacheSource(skin_data_->CacheBmp(), 0, 0);
  if (scroll_wnd_ && scroll_wnd_->HorzBar->Visible) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(Handle(), SB_HORZ, &info);
    source.X = -info.nPos;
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
      TColor color = clNoColor;
      Perform(SM_ALPHACMD, SkinCmdWParam(SKC_QUERYCOLOR), ReplyParam(color));
      if (color != clNoColor && color != static_cast<TColor>(ColorToRGB(Color()))) SetColor(color);
    }
    // A paint that began with the background's erase has it already: the copy is not made twice.
    const bool erased = stage == cdPrePaint && background_erased_;
    if (stage == cdPreErase) background_erased_ = textured && painting_;
    if (textured && !erased) {
      HDC dc = Canvas()->Handle();
      const TSavedDC saved(dc);
      const int from = BorderStyle() == bsSingle ? 2 : 0;
      BitBlt(dc, 0, 0, ClientWidth(), ClientHeight(), sd->CacheBmp()->Canvas()->Handle(), from, from, SRCCOPY);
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
void TsCustomListView::PaintBuffered(TMessage& message) {
  beginning_buffered_paint_ = true;
  const TPaintScope scope(Handle());
  beginning_buffered_paint_ = false;
  HDC dc = scope.Get();
  const RECT r = scope.Area();
  const int w = WidthOf(r), h = HeightOf(r);
  if (dc && w > 0 && h > 0) {
    if (!paint_buffer_ || paint_buffer_->Width() < w || paint_buffer_->Height() < h)
      paint_buffer_ = NewBitmap24(std::max(w, paint_buffer_ ? paint_buffer_->Width() : 0),
                                  std::max(h, paint_buffer_ ? paint_buffer_->Height() : 0));
    HDC buffer = paint_buffer_->Canvas()->Handle();
    const TSavedDC saved(buffer);
    SetWindowOrgEx(buffer, r.left, r.top, nullptr);
    IntersectClipRect(buffer, r.left, r.top, r.right, r.bottom);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(buffer), 0);
    TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(buffer), 0, 0};
    TCustomListView::WndProc(paint);
    GdiFlush();
    BitBlt(dc, r.left, r.top, w, h, buffer, r.left, r.top, SRCCOPY);
  }
  message.Result = 0;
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

// The items are held still while the skin changes under them.
void TsCustomListView::BeforeSkinChange(int code) {
  if (code != SKC_SKINLOADED) Items()->BeginUpdate();
}

void TsCustomListView::AfterSkinChange(int code) {
  if (code == SKC_SKINREMOVED) return SkinRemoved();
  if (code == SKC_SKINUPDATED) return SkinUpdated();
}

// A new window drops whatever the skin left in the old one.
void TsCustomListView::SkinRemoved() {
  skin_data_->RestoreWindowColors();
  scroll_wnd_.reset();
  Items()->EndUpdate();
  if (!IsDestroying()) RecreateWnd();
}

void TsCustomListView::SkinUpdated() {
  if (Skinned() && !loading_) {
    TakeSkinColors();
    UpdateScrollWndKeepingColors();
    RedrawWhole();
    RepaintHeader();
  }
  Items()->EndUpdate();
}

void TsCustomListView::RedrawWhole() {
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RedrawAll);
}

// The header window comes and goes with the report view: it is hooked while it is there.
void TsCustomListView::WMParentNotify(TMessage& message) {
  if (message.WParamLo() != WM_CREATE && message.WParamLo() != WM_DESTROY) return;
  char name[96] = {};
  HWND child = reinterpret_cast<HWND>(message.LParam);
  GetClassNameA(child, name, sizeof name);
  if (lstrcmpiA(name, WC_HEADERA) != 0) return;
  if (message.WParamLo() == WM_CREATE) {
    HookHeader(child);
  } else if (child == header_) {
    header_hook_.Remove();
    header_ = nullptr;
  }
}

// True when handled whole.
bool TsCustomListView::WMEraseBkgnd(TMessage& message) {
  if (print_dc_) {
    message.WParam = reinterpret_cast<WPARAM>(print_dc_);
    return false;
  }
  if (skin_data_->Updating) return true;
  // A buffered paint erases its own picture; an erase of the window would only flicker.
  if (!beginning_buffered_paint_) return false;
  message.Result = 1;
  return true;
}

void TsCustomListView::ForgetHotColumn() {
  hot_column_ = -2;
  RepaintHeader();
}

// The skinned map before the standard handling; true when handled whole.
bool TsCustomListView::SkinnedMessage(TMessage& message) {
  switch (message.Msg) {
    case LVM_SETCOLUMNA:
    case LVM_INSERTCOLUMNA:
      // A column without an image gets no room for one.
      if (auto* column = reinterpret_cast<LVCOLUMNA*>(message.LParam); column && column->iImage == -1)
        column->mask &= ~LVCF_IMAGE;
      return false;
    case WM_ERASEBKGND: return WMEraseBkgnd(message);
    case WM_NCHITTEST:
      TCustomListView::WndProc(message);
      if (hot_column_ >= 0 && highlight_headers_) ForgetHotColumn();
      return true;
    case CM_MOUSELEAVE:
      if (ViewStyle() == vsReport && hot_column_ >= 0) ForgetHotColumn();
      return false;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // The list's own handler reads the track position from the system's bar, which a skinned
      // drag never moves: the list follows the dragged thumb itself.
      if (message.WParamLo() != SB_THUMBTRACK || !scroll_wnd_ || !scroll_wnd_->ThumbTracking) return false;
      ScrollToThumb(message.Msg == WM_VSCROLL);
      return true;
    default: return false;
  }
}

// While the list prints itself, its erase goes into the picture being printed, even while the
// screen waits for the parent.
void TsCustomListView::DefaultHandling(TMessage& message) {
  TPrintDCScope printing(print_dc_, message.Msg == WM_PRINT ? reinterpret_cast<HDC>(message.WParam) : print_dc_);
  if (message.Msg != WM_PAINT) return TCustomListView::WndProc(message);
  painting_ = true;
  background_erased_ = false;
  // While the parent is still being painted the erase waits, so a picture would show stale parts.
  if (message.WParam || skin_data_->Updating)
    TCustomListView::WndProc(message);
  else
    PaintBuffered(message);
  painting_ = background_erased_ = false;
}

void TsCustomListView::AfterMovedOrShown(TMessage& message) {
  if (IsDestroying()) return;
  SendMessageA(Handle(), WM_NCPAINT, 0, 0);
  RepaintTextured(true);
  // The border over a textured background is drawn again once the list has moved under it.
  if ((message.Msg == WM_MOVE || message.Msg == WM_SIZE) && Textured()) SendMessageA(Handle(), WM_NCPAINT, 0, 0);
}

void TsCustomListView::AfterStyleChanged() {
  if (ControlState().Contains(csReadingState)) return;
  SendMessageA(Handle(), LVM_SCROLL, 0, 0);
  if (scroll_wnd_) RefreshScrolls(scroll_wnd_.get(), true);
}

void TsCustomListView::AfterScrolled(TMessage& message) {
  const int how = message.WParamLo();
  if (how == SB_LINEUP || how == SB_LINEDOWN || how == SB_THUMBTRACK) RepaintTextured(false);
  if (message.Msg == WM_HSCROLL) RepaintHeader();
}

// What follows the standard handling while skinned.
void TsCustomListView::AfterDefaultHandling(TMessage& message) {
  switch (message.Msg) {
    case WM_PRINTCLIENT: PrintHeader(reinterpret_cast<HDC>(message.WParam), message.LParam); break;
    case WM_MOUSEWHEEL:
    case CM_MOUSEWHEEL:
      // A wheel turned with a key held is no plain scroll of the rows.
      if (message.WParamLo() == 0) RepaintTextured(false);
      break;
    case CN_KEYDOWN:
    case CN_KEYUP:
      if (message.WParam >= VK_PRIOR && message.WParam <= VK_DOWN) RepaintTextured(false);
      break;
    case WM_MOVE:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED: AfterMovedOrShown(message); break;
    case CM_SHOWINGCHANGED: UpdateScrollWndKeepingColors(); break;
    case WM_STYLECHANGED: AfterStyleChanged(); break;
    case WM_NCPAINT: RepaintHeader(); break;
    case WM_VSCROLL:
    case WM_HSCROLL: AfterScrolled(message); break;
  }
}

void TsCustomListView::WndProc(TMessage& message) {
  if (message.Msg == SM_ALPHACMD) {
    if (HandleControlSkinCmd(message, skin_data_.get(), *this)) return;
    if (SkinCmdCode(message) == SKC_PARENTUPDATED) return;
  }
  if (message.Msg == WM_PARENTNOTIFY) WMParentNotify(message);
  if (!ControlIsReady(this) || !Skinned()) {
    TCustomListView::WndProc(message);
  } else {
    if (SkinnedMessage(message)) return;
    CommonWndProc(message, skin_data_.get());
    DefaultHandling(message);
    AfterDefaultHandling(message);
  }
  FollowWithBoundLabel(bound_label_.get(), this, message);
}

}  // namespace kw
