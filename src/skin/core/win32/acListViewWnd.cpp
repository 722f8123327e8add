/*
 * Skins a list view together with its header child window. The header is subclassed by HookHeader,
 * either when Create finds it or when WM_PARENTNOTIFY reports it being created. Its messages then
 * reach HeaderWndProc until UnhookHeader or its own destruction clears HeaderHandle. In report
 * view PaintHeader draws each item off-screen with the skin's column-header section, falling back
 * to the button section. HotColumn and HeaderPressed, set by mouse presses on the header, choose
 * the pressed look. Thumb dragging is turned into LVM_SCROLL requests in pixels.
 */
#include "skin/core/win32/acListViewWnd.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/GdiHandle.h"
#include "gui/ImgList.h"
#include "gui/ListView.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/acSBMouse.h"
#include "skin/core/win32/acSBPaint.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sRedraw.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinCommands.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

// Used both to find the header with FindWindowExA and to recognise it with a case-insensitive
// compare.
constexpr char HeaderClass[] = "SysHeader32";
// A class name longer than this is not the header's.
constexpr int ClassNameLength = 96;
// A header item's caption: the longest read, and where it is written inside the item (moved
// one pixel right and down while the item is pressed).
constexpr int HeaderTextLength = 256;
constexpr int HeaderTextLeft = 4, HeaderTextRightInset = 8, HeaderTextVInset = 1, PressedShift = 1;

bool IsHeader(HWND wnd) {
  char name[ClassNameLength] = {};
  GetClassNameA(wnd, name, sizeof name);
  return lstrcmpiA(name, HeaderClass) == 0;
}

UINT HeaderTextAlign(int format) {
  if ((format & HDF_JUSTIFYMASK) == HDF_RIGHT) return DT_RIGHT;
  // Only the justify bits are compared: HDF_CENTER gives DT_CENTER, and any other value, HDF_LEFT
  // included, gives DT_LEFT.
  if ((format & HDF_JUSTIFYMASK) == HDF_CENTER) return DT_CENTER;
  return DT_LEFT;
}

}  // namespace

TacListViewWnd::~TacListViewWnd() { UnhookScrollWnd(this, false); }

void TacListViewWnd::Create(bool repaint) {
  TacEditWnd::Create(repaint);
  // No column looks pressed after the window is created again. A header that does not exist yet is
  // hooked later through WM_PARENTNOTIFY.
  HotColumn = -1;
  if (HWND header = FindWindowExA(Handle, nullptr, HeaderClass, nullptr)) HookHeader(header);
}

void TacListViewWnd::HookHeader(HWND header) {
  // Any earlier header is released first, so at most one header is subclassed at a time.
  UnhookHeader();
  HeaderHandle = header;
  header_hook_.Subclass(header, TWndMethod(this, &TacListViewWnd::HeaderWndProc));
}

void TacListViewWnd::UnhookHeader() {
  header_hook_.Remove();
  HeaderHandle = nullptr;
}

void TacListViewWnd::RestoreStdParams() {
  // The header subclass is removed before the base restores the list.
  UnhookHeader();
  TacEditWnd::RestoreStdParams();
}

bool TacListViewWnd::ReportView() const {
  return (GetWindowLongA(Handle, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT;
}

// Headers of a list whose columns cannot be clicked never look pressed.
bool TacListViewWnd::ColumnClick() const {
  return Handle && !(GetWindowLongA(Handle, GWL_STYLE) & LVS_NOSORTHEADER);
}

// ----- The list's messages -----

void TacListViewWnd::WndProc(TMessage& message) {
  if (!Skinned()) return TacEditWnd::WndProc(message);
  switch (message.Msg) {
    case SM_ALPHACMD: return SkinCommand(message);
    case WM_HSCROLL: return WMHScroll(message);
    case WM_VSCROLL: return WMVScroll(message);
    case WM_STYLECHANGED: return WMStyleChanged(message);
    case WM_PARENTNOTIFY: return WMParentNotify(message);
    case WM_PRINT: return WMPrint(message);
  }
  TacEditWnd::WndProc(message);
}

void TacListViewWnd::SkinCommand(TMessage& message) {
  if (SkinCmdCode(message) != SKC_SKINUPDATED || !IsOwnManager(message, SkinData)) return TacEditWnd::WndProc(message);
  const TacLifeCheck life(*this);
  TacEditWnd::WndProc(message);
  // After a skin change from this list's own manager, the header is redrawn at once, unless this
  // object was freed during the base handling.
  if (!life.Freed() && HeaderHandle) RedrawWindow(HeaderHandle, nullptr, nullptr, RedrawNow);
}

// A horizontal thumb drag scrolls the list by the pixels the position moved.
void TacListViewWnd::WMHScroll(TMessage& message) {
  // On a track, scroll distance = TrackPos - LastPos pixels, e.g. 120 - 100 = 20 pixels to the
  // right. The track message itself is not passed on.
  if (message.WParamLo() != SB_THUMBTRACK) return TacEditWnd::WndProc(message);
  const std::shared_ptr<TacScrollMouse> mouse = ScrollMouseOf(this);
  SendMessageA(Handle, LVM_SCROLL, static_cast<WPARAM>(mouse->TrackPos() - mouse->LastPos()), 0);
}

void TacListViewWnd::WMVScroll(TMessage& message) {
  if (message.WParamLo() == SB_THUMBTRACK && SkinData->OwnerControl()) return ScrollRowsToTrack();
  // Anything other than a track goes straight to the previous window procedure.
  CallOldProc(message);
}

// Example in report view: track 10, last 7, row height 17 gives 3 * 17 = 51 pixels down. In other
// views the same move is 3 pixels.
void TacListViewWnd::ScrollRowsToTrack() {
  const std::shared_ptr<TacScrollMouse> mouse = ScrollMouseOf(this);
  const int pos = mouse->TrackPos();
  if (pos == mouse->LastPos()) return;
  // Only report view has rows of a height; the other views scroll by the position itself.
  int itemHeight = 1;
  if (ReportView()) {
    RECT item{};
    item.left = LVIR_BOUNDS;
    // Reads the bounds of item 0, so its height stands for every row. If the request fails, the
    // height stays 1.
    if (SendMessageA(Handle, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))) itemHeight = HeightOf(item);
  }
  SendMessageA(Handle, LVM_SCROLL, 0, static_cast<LPARAM>((pos - mouse->LastPos()) * std::max(1, itemHeight)));
}

// A new view may show other bars: they are read again, and the edit sees the change once more.
void TacListViewWnd::WMStyleChanged(TMessage& message) {
  const TacLifeCheck life(*this);
  TacEditWnd::WndProc(message);
  if (life.Lost()) return;
  RefreshScrolls(this, true);
  TacEditWnd::WndProc(message);
}

void TacListViewWnd::WMParentNotify(TMessage& message) {
  const TacLifeCheck life(*this);
  TacEditWnd::WndProc(message);
  if (life.Lost()) return;
  const WORD event = message.WParamLo();
  const HWND child = reinterpret_cast<HWND>(message.LParam);
  // lParam holds the child window only for the create and destroy events, so other events are left
  // alone. Destroying some other header leaves the hooked one in place.
  if ((event != WM_CREATE && event != WM_DESTROY) || !IsHeader(child)) return;
  if (event == WM_CREATE) HookHeader(child);
  else if (child == HeaderHandle) UnhookHeader();
}

void TacListViewWnd::WMPrint(TMessage& message) {
  const TacLifeCheck life(*this);
  TacEditWnd::WndProc(message);
  // The header is drawn into the print DC only in report view and only while one is hooked.
  if (life.Lost() || !ReportView() || !HeaderHandle) return;
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  InClientPart(dc, [&] { PaintHeader(dc); });
}

// ----- The header's messages -----

void TacListViewWnd::HeaderWndProc(TMessage& message) {
  // Outside report view, or when unskinned, the header behaves as its own window procedure makes
  // it.
  if (!ReportView() || !Skinned()) return header_hook_.CallPrevious(message);
  switch (message.Msg) {
    case WM_NCDESTROY: return HeaderNCDestroy(message);
    case WM_PAINT: return HeaderPaint(message);
    // Nothing is erased here; HeaderPaint covers the whole width with its items and the strip to
    // their right.
    case WM_ERASEBKGND: message.Result = 0; return;
    case WM_WINDOWPOSCHANGING:
      // The list's frame is painted around the header's new place.
      SendMessageA(Handle, WM_NCPAINT, 0, 0);
      break;
    case WM_LBUTTONUP: return HeaderLButtonUp(message);
    case WM_LBUTTONDOWN: return HeaderLButtonDown(message);
  }
  header_hook_.CallPrevious(message);
}

void TacListViewWnd::HeaderNCDestroy(TMessage& message) {
  const TacLifeCheck life(*this);
  header_hook_.CallPrevious(message);
  // The handle is cleared only after the header has handled its final message, and only when this
  // object still exists.
  if (!life.Freed()) HeaderHandle = nullptr;
}

void TacListViewWnd::HeaderPaint(TMessage& message) {
  {
    // The scope ends the painting before the result is set.
    const TPaintScope paint(HeaderHandle);
    PaintHeader(paint.Get());
  }
  message.Result = 0;
}

void TacListViewWnd::HeaderLButtonUp(TMessage& message) {
  // When columns cannot be clicked, HotColumn and HeaderPressed were never set by a press, so
  // there is nothing to clear.
  if (ColumnClick()) {
    HotColumn = -1;
    HeaderPressed = false;
  }
  header_hook_.CallPrevious(message);
}

// A press on a column (not on a divider) shows that column pressed.
void TacListViewWnd::HeaderLButtonDown(TMessage& message) {
  const TacLifeCheck life(*this);
  header_hook_.CallPrevious(message);
  if (life.Freed() || !HeaderHandle || !ColumnClick()) return;
  HeaderPressed = true;
  HDHITTESTINFO hit{};
  // HDM_HITTEST takes the point in header client coordinates, as lParam carries it. It returns -1
  // when no item is hit.
  hit.pt = LParamPoint(message.LParam);
  const int item = static_cast<int>(SendMessageA(HeaderHandle, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // A press on a divider starts a resize, so no column is shown pressed.
  HotColumn = (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) ? -1 : item;
  RedrawWindow(HeaderHandle, nullptr, nullptr, RDW_INVALIDATE);
}

// ----- Header painting -----

// The items in display order, then the strip right of the last one as an empty item.
void TacListViewWnd::PaintHeader(HDC dc) {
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
    // Zero-width items are not painted, but they still advance right.
    if (WidthOf(r) > 0) PaintHeaderItem(dc, r, order[i]);
    right = std::max<int>(right, r.right);
  }
  if (count == 0) {
    RECT r{};
    // With no items, item 0 is asked for, and HeaderHeight changes only if that request succeeds.
    if (SendMessageA(HeaderHandle, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) HeaderHeight = HeightOf(r);
  }
  if (right < client.right) PaintHeaderItem(dc, {right, 0, client.right, client.bottom}, -1);
}

namespace {

// The column's image from the list's small images, enabled as the list is; the text's left
// edge moves past it.
void PaintHeaderImage(TBitmap* bmp, TControl* control, const HDITEMA& item, int& textLeft) {
  auto* listView = dynamic_cast<TCustomListView*>(control);
  TCustomImageList* images = listView ? listView->SmallImages() : nullptr;
  // Nothing is drawn without small images, HDF_IMAGE, or a non-negative image index.
  if (!images || !(item.fmt & HDF_IMAGE) || item.iImage < 0) return;
  auto image = NewBitmap24(images->Width(), images->Height());
  ImageListToBitmap(image.get(), images, item.iImage);
  if (!control->Enabled()) GrayscaleExceptColor(image.get(), clNoColor);
  // Centred vertically: an item 24 high and images 16 high put the image at y = 4.
  CopyTransparentRect(bmp, image.get(), textLeft, (bmp->Height() - images->Height()) / 2,
                      {0, 0, images->Width() - 1, images->Height() - 1}, clNoColor, EmptyCacheSource, true);
  textLeft += images->Width();
}

void PaintHeaderText(TBitmap* bmp, TControl* control, const char* text, const HDITEMA& item, int textLeft, bool pressed,
                     int section, TsSkinManager* manager) {
  if (control) bmp->Canvas()->Font()->Assign(*control->Font());
  const int shift = pressed ? PressedShift : 0;
  // Example for a 100 x 24 item, not pressed, textLeft 4: the rect is {4,1,92,23}. When pressed it
  // moves down one pixel.
  TRect tr{textLeft, HeaderTextVInset + shift, bmp->Width() - HeaderTextRightInset,
           bmp->Height() - HeaderTextVInset + shift};
  WriteSectionText(bmp->Canvas(), text, !control || control->Enabled(), tr,
                   HeaderTextAlign(item.fmt) | DT_SINGLELINE | DT_EXPANDTABS | DT_WORDBREAK | DT_END_ELLIPSIS |
                       DT_VCENTER,
                   section, pressed, manager);
}

}  // namespace

void TacListViewWnd::PaintHeaderItem(HDC dc, const RECT& r, int index) {
  TsSkinManager* manager = Manager();
  if (!manager || WidthOf(r) <= 0 || HeightOf(r) <= 0) return;
  std::string sectionName = skinfile::ColHeader;
  int section = manager->GetSkinIndex(sectionName);
  // sectionName is reassigned with the index, so PaintSection receives the name of the section it
  // actually uses.
  if (!manager->IsValidSkinIndex(section)) section = manager->GetSkinIndex(sectionName = skinfile::Button);
  auto bmp = NewBitmap24(WidthOf(r), HeightOf(r));
  TControl* control = SkinData->OwnerControl();
  // An item looks pressed whenever it is HotColumn, but its text and image shift only while
  // HeaderPressed also holds.
  const bool hot = index >= 0 && index == HotColumn;
  // The list's own colour is laid down first and shows where the section does not cover it.
  if (control) FillDCRect(bmp->Canvas()->Handle(), {0, 0, WidthOf(r), HeightOf(r)}, ColorToRGB(control->Color()));
  if (manager->IsValidSkinIndex(section))
    PaintSection(section, sectionName, EmptyCacheSource, true, hot ? psPressed : psNormal,
                 {0, 0, WidthOf(r), HeightOf(r)}, {0, 0}, bmp.get(), manager);
  if (index >= 0) {
    char text[HeaderTextLength] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
    item.pszText = text;
    // Caption text is limited to the buffer, 256 bytes including the terminator.
    item.cchTextMax = sizeof text;
    item.iImage = -1;
    SendMessageA(HeaderHandle, HDM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    const bool pressed = hot && HeaderPressed;
    int textLeft = HeaderTextLeft + (pressed ? PressedShift : 0);
    PaintHeaderImage(bmp.get(), control, item, textLeft);
    if (text[0]) PaintHeaderText(bmp.get(), control, text, item, textLeft, pressed, section, manager);
  }
  // The item is composed off-screen and reaches dc in a single copy.
  BitBlt(dc, r.left, r.top, WidthOf(r), HeightOf(r), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

}  // namespace kw
