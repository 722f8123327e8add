/*
 * The MDI client's scroll window paints its area from the form's picture while the form and the
 * client are both skinned and that picture has a size. Paint, erase and frame painting each copy
 * their part of the picture at the client's offset inside the form. When there is no picture, or a
 * child is maximized, painting goes to the default handling. Cache queries are answered by the
 * form. Redraw-off and redraw-on commands wrap a scroll in WM_SETREDRAW. Bar visibility is read
 * again from the style after the client recalculates its bars or gets a parent notification.
 */
#include "skin/core/win32/acMDIWnd.h"

#include "gui/Bitmap.h"
#include "gui/Form.h"
#include "gui/GdiHandle.h"
#include "skin/core/win32/acSBMouse.h"
#include "skin/core/win32/acSBPaint.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sRedraw.h"

namespace kw {

namespace {

// The MDI client's own message to recalculate its scroll bars (not in the public headers; Wine
// posts it too).
constexpr UINT WM_MDICALCCHILDSCROLL = 0x003F;
// The form's picture holds the client's sunken frame, this thick, around the MDI area.
constexpr int MDIFrame = 2;

}  // namespace

TacMDIWnd::~TacMDIWnd() {
  // Cleared before unhooking, so FormPicture returns nullptr for any message handled during the
  // unhook, and painting falls back to the default.
  FormSkinData = nullptr;
  UnhookScrollWnd(this, false);
}

TBitmap* TacMDIWnd::FormPicture() const {
  if (!FormSkinData || !FormSkinData->Skinned() || !Skinned()) return nullptr;
  TBitmap* picture = FormSkinData->CacheBmp();
  // A skin loaded again hooks the client before the form has painted its new picture.
  if (picture && (picture->Width() == 0 || picture->Height() == 0)) return nullptr;
  return picture;
}

bool TacMDIWnd::ChildMaximized() {
  BOOL maximized = FALSE;
  // WM_MDIGETACTIVE writes the active child's maximized state into the BOOL that lParam points to;
  // with no active child, nothing is maximized.
  const HWND active =
      reinterpret_cast<HWND>(SendMessageA(Handle, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
  return active && maximized;
}

POINT TacMDIWnd::OffsetInForm() const {
  RECT client{}, form{};
  GetWindowRect(Handle, &client);
  // Without a form handle the form rectangle stays zero, so the offset is the client's screen
  // position; PictureOffset returns {0, 0} in that case instead.
  if (Form && Form->HandleAllocated()) GetWindowRect(Form->Handle(), &form);
  return {client.left - form.left, client.top - form.top};
}

POINT TacMDIWnd::PictureOffset() const {
  if (!Form || !Form->HandleAllocated()) return {0, 0};
  return OffsetInForm();
}

void TacMDIWnd::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: return WMPaint(message);
    case WM_ERASEBKGND: return WMEraseBkgnd(message);
    case WM_NCPAINT: return WMNCPaint(message);
    case SM_ALPHACMD: return SkinCommand(message);
    case WM_MDICALCCHILDSCROLL:
    case WM_PARENTNOTIFY: return BarsChanged(message);
  }
  TacBaseWnd::WndProc(message);
}

void TacMDIWnd::WMPaint(TMessage& message) {
  TBitmap* picture = FormPicture();
  if (!picture || ChildMaximized()) return TacBaseWnd::WndProc(message);
  const POINT at = OffsetInForm();
  {
    const TPaintScope paint(Handle);
    const RECT size = WindowBounds();
    // The client area lies inside the MDIFrame border, so the copy is two frames smaller and
    // starts two pixels in: for a 300×200 window, 296×196 pixels are copied from (at.x + 2, at.y +
    // 2).
    BitBlt(paint.Get(), 0, 0, size.right - 2 * MDIFrame, size.bottom - 2 * MDIFrame, picture->Canvas()->Handle(),
           at.x + MDIFrame, at.y + MDIFrame, SRCCOPY);
  }
  // The frame and bars are painted after the client area, over the same picture.
  SendMessageA(Handle, WM_NCPAINT, 0, 0);
}

void TacMDIWnd::WMEraseBkgnd(TMessage& message) {
  TBitmap* picture = FormPicture();
  if (!picture || !message.WParam) return TacBaseWnd::WndProc(message);
  // While a child is maximized nothing is drawn, but the erase is still reported as done.
  if (!ChildMaximized()) {
    const POINT at = OffsetInForm();
    const RECT size = WindowBounds();
    BitBlt(reinterpret_cast<HDC>(message.WParam), 0, 0, size.right - 2 * MDIFrame, size.bottom - 2 * MDIFrame,
           picture->Canvas()->Handle(), at.x + MDIFrame, at.y + MDIFrame, SRCCOPY);
  }
  message.Result = 1;
}

void TacMDIWnd::WMNCPaint(TMessage& message) {
  TBitmap* picture = FormPicture();
  if (!picture || ChildMaximized()) return TacBaseWnd::WndProc(message);
  const POINT at = OffsetInForm();
  const TWindowFrameDC dc(Handle);
  if (!dc.Get()) return;
  const RECT size = WindowBounds();
  BitBltFrame(dc.Get(), 0, 0, size.right, size.bottom, picture->Canvas()->Handle(), at.x, at.y, MDIFrame);
  // The bars are painted over the frame just copied; their result becomes the message's result.
  message.Result = PaintScrollBars(this, Handle, dc.Get(), -1, 0);
}

// The form answers for the MDI area's picture; the redraw lock of a scroll covers the client.
void TacMDIWnd::SkinCommand(TMessage& message) {
  if (SkinCmdCode(message) == SKC_QUERYCACHE && Form && FormPicture()) {
    message.Result = SendSkinCmd(Form, SKC_QUERYCACHE, message.LParam);
    return;
  }
  // The base handling can destroy this window, so nothing below runs once it is lost.
  const TacLifeCheck life(*this);
  TacBaseWnd::WndProc(message);
  if (life.Lost()) return;
  switch (SkinCmdCode(message)) {
    case SKC_REDRAWOFF: SendMessageA(Handle, WM_SETREDRAW, 0, 0); break;
    case SKC_REDRAWON: RedrawOn(message); break;
  }
}

void TacMDIWnd::RedrawOn(TMessage& message) {
  SendMessageA(Handle, WM_SETREDRAW, 1, 0);
  // The scroll code travels in the low word (see SendScroll); during a thumb drag the full redraw
  // and the capture release wait for the drag to end.
  if (LOWORD(message.LParam) == SB_THUMBTRACK) return;
  RedrawWindow(Handle, nullptr, nullptr, RedrawFull);
  RefreshScrolls(this, false);
  // A held press keeps the mouse: it ends by its own release or a lost capture.
  if (!ScrollMouseOf(this)->PressedIn(Handle)) ReleaseCapture();
}

void TacMDIWnd::BarsChanged(TMessage& message) {
  const TacLifeCheck life(*this);
  TacBaseWnd::WndProc(message);
  if (life.Lost()) return;
  const LONG style = GetWindowLongA(Handle, GWL_STYLE);
  // Visibility follows the style bits left by the default handling, which can add or remove
  // WS_VSCROLL and WS_HSCROLL.
  VertBar->Visible = (style & WS_VSCROLL) != 0;
  HorzBar->Visible = (style & WS_HSCROLL) != 0;
  RefreshScrolls(this, true);
}

}  // namespace kw
