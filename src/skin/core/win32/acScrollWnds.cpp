/*
 * Skinned scroll windows that paint the skin's border and background as well as the bars, for
 * edits, list boxes and trees. TacBaseWnd routes skin commands and keeps a cache bitmap of the
 * whole window, which is rebuilt only while BGChanged is set. TacEditWnd draws the border from
 * that cache and then the bars on WM_NCPAINT and WM_PRINT, and it gives the owner the skin's
 * colours. The two tree kinds change the background fill and the print path. Most handlers pass
 * the message on first and then check a TacLifeCheck, because the window and this object may be
 * gone by then. UpdateEditScrollWnd and UpdateTreeScrollWnd create the hook or drop it as the skin
 * comes and goes.
 */
#include "skin/core/win32/acScrollWnds.h"

#include <commctrl.h>

#include "gui/Control.h"
#include "gui/GdiHandle.h"
#include "gui/WinControl.h"
#include "skin/core/win32/acSBPaint.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinCommands.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

// One of the skin's private message numbers (the class library keeps clear of it): these
// windows eat it, so it never reaches the control.
constexpr UINT SkinReservedMessage = 0x2100;
// The tree whose own thumb track reads the bar's position instead of the message's.
constexpr char VirtualStringTreeClass[] = "TVirtualStringTree";

}  // namespace

// ----- TacBaseWnd -----

TWinControl* TacBaseWnd::Control() const {
  // Null when there is no skin data or when the owner is not a windowed control, so callers test
  // the result.
  return SkinData ? dynamic_cast<TWinControl*>(SkinData->OwnerControl()) : nullptr;
}

// Reads SkinData without a null check, so it needs skin data to be set.
bool TacBaseWnd::HasCache() const { return SkinData->CacheBmp() != nullptr; }

RECT TacBaseWnd::WindowBounds() const {
  RECT r{};
  GetWindowRect(Handle, &r);
  // Only the size is kept: a window rectangle (100, 50)-(300, 130) gives (0, 0)-(200, 80), which
  // is the size the cache is given.
  return {0, 0, WidthOf(r), HeightOf(r)};
}

void TacBaseWnd::WndProc(TMessage& message) {
  // Without a skin, every message takes the base scroll window's path unchanged.
  if (!Skinned()) return TacScrollWnd::WndProc(message);
  switch (message.Msg) {
    case SM_ALPHACMD: return SkinCommand(message);
    case WM_SIZE: return WMSize(message);
    // Goes to CallOldProc instead of the base class's WndProc.
    case WM_SETCURSOR: return CallOldProc(message);
    case SkinReservedMessage: return;
    case WM_HSCROLL:
    case WM_VSCROLL: return WMScroll(message);
    case WM_ENABLE:
    case CM_ENABLEDCHANGED: return WMEnable(message);
  }
  TacScrollWnd::WndProc(message);
}

void TacBaseWnd::SkinCommand(TMessage& message) {
  switch (SkinCmdCode(message)) {
    case SKC_SKINREMOVED:
      // Only a command from the manager this window's skin data uses is taken here; any other
      // falls through to the base.
      if (IsOwnManager(message, SkinData)) return SkinRemoved(message);
      break;
    case SKC_SKINUPDATED:
      if (IsOwnManager(message, SkinData)) return SkinUpdated();
      break;
    case SKC_QUERYCACHE:
      // The cache is offered to an asking child only when one exists. Result 1 marks the answer as
      // set, and the message stops here.
      if (SkinData->CacheBmp()) {
        AnswerCache(message, TsCacheSource{SkinData->CacheBmp(), 0, 0, true});
        message.Result = 1;
        return;
      }
      break;
    case SKC_REBUILDCACHE: return RebuildCache();
  }
  TacScrollWnd::WndProc(message);
}

void TacBaseWnd::SkinRemoved(TMessage& message) {
  // The owner's colours saved before skinning are put back before the window is made again.
  RestoreStdParams();
  TWinControl* control = Control();
  // A control that is being destroyed or has no handle is not recreated; the base handles the
  // removal instead.
  if (control && !control->IsDestroying() && control->HandleAllocated()) {
    control->RecreateWnd();  // the window (and this hook) go; the owner makes a new one
    return;
  }
  TacScrollWnd::WndProc(message);
}

void TacBaseWnd::SkinUpdated() {
  // New indexes for the updated skin. BGChanged makes the non-client paint sent next rebuild the
  // cache.
  SkinData->UpdateIndexes();
  SkinData->BGChanged = true;
  SendMessageA(Handle, WM_NCPAINT, 0, 0);
}

void TacBaseWnd::WMSize(TMessage& message) {
  SkinData->BGChanged = true;
  // A resize goes through the scroll path, so the bars are refreshed after the base has handled
  // it.
  WMScroll(message);
}

// A scroll or a new size that was not the bars' own doing moves the thumbs.
void TacBaseWnd::WMScroll(TMessage& message) {
  // The base handler can destroy the window; once life.Lost() reports that, no member may be
  // touched.
  const TacLifeCheck life(*this);
  TacScrollWnd::WndProc(message);
  if (life.Lost()) return;
  if (!SendingScroll) RefreshScrolls(this, true);
}

void TacBaseWnd::WMEnable(TMessage& message) {
  const TacLifeCheck life(*this);
  TacScrollWnd::WndProc(message);
  if (life.Lost()) return;
  // A non-client repaint follows so the frame shows the new enabled state.
  SendMessageA(Handle, WM_NCPAINT, 0, 0);
}

void TacBaseWnd::RebuildCache() {
  // Nothing happens unless BGChanged is set and the handle is still a window. BGChanged stays set
  // when there is no cache.
  if (!SkinData->BGChanged || !IsWindow(Handle)) return;
  TBitmap* cache = SkinData->CacheBmp();
  if (!cache) return;
  const RECT size = WindowBounds();
  // The cache covers the full window, border and bars included, for example 200 by 80.
  cache->SetSize(size.right, size.bottom);
  TWinControl* control = Control();
  const TsCacheSource source = GetParentCache(SkinData);
  // The control's position in its parent, used to line the face up with the parent's cache.
  // Without a control the origin is used.
  const TPoint offset = control ? TPoint{control->Left(), control->Top()} : TPoint{0, 0};
  TsSkinManager* manager = Manager();
  // With a skin index the manager does not know, the resized cache stays unpainted, yet BGChanged
  // is still cleared below.
  if (manager && manager->IsValidSkinIndex(SkinData->SkinIndex))
    PaintControlFace(SkinData, source, true, psNormal, {0, 0, size.right, size.bottom}, offset, cache, true);
  // A disabled control gets a blended disabled look over the painted face, after the window is
  // sent SKC_DISABLEDPAINT.
  if (control && !control->Enabled()) {
    SendSkinCmdToWnd(Handle, SKC_DISABLEDPAINT);
    ApplyDisabledKind(cache, TsDisabledKind{dkBlended}, control, offset, source);
  }
  // Cleared only at the end, so every early return keeps the rebuild due.
  SkinData->BGChanged = false;
}

void TacBaseWnd::RebuildIfChanged() {
  if (!SkinData->BGChanged) return;
  // The skin's colours are applied once, before the first rebuild.
  if (!SkinParamsApplied) SetSkinParams();
  // The rebuild is sent as a message, so this window's own SKC_REBUILDCACHE handling
  // (RebuildCache) performs it.
  SendSkinCmdToWnd(Handle, SKC_REBUILDCACHE);
}

void TacBaseWnd::CopyBorder(HDC dc) {
  TBitmap* cache = SkinData->CacheBmp();
  // With no cache or a zero-width border, nothing is copied.
  if (!cache || Edge() <= 0) return;
  PaintSkinBorders(SkinData, psNormal);
  // Only a frame Edge pixels thick is copied, so the client part of the DC is left as it was.
  BitBltFrame(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, Edge());
}

// ----- TacEditWnd -----

TacEditWnd::~TacEditWnd() { UnhookScrollWnd(this, false); }

void TacEditWnd::SaveStdParams() {
  // These colours are what RestoreStdParams puts back when the skin is removed.
  if (TControl* control = SkinData->OwnerControl()) {
    StdColor = control->Color();
    StdFontColor = control->Font()->Color();
  }
}

void TacEditWnd::RestoreStdParams() {
  TControl* control = SkinData ? SkinData->OwnerControl() : nullptr;
  // An owner that is being destroyed is left alone.
  if (!control || control->IsDestroying()) return;
  control->SetColor(StdColor);
  control->Font()->SetColor(StdFontColor);
}

void TacEditWnd::SetSkinParams() {
  // PreventStyleChange is set only while the colours are being changed here.
  PreventStyleChange = true;
  SkinParamsApplied = true;
  const TsGeneralData* section = SkinData->Section();
  if (TControl* control = SkinData->OwnerControl()) {
    if (section) {
      // A colour is set only when it differs from the current one.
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

void TacEditWnd::PrintWindow(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  // Cleared so that WMEraseBkgnd does not swallow the WM_ERASEBKGND sent below.
  SkinData->Updating = false;
  RebuildIfChanged();
  CopyBorder(dc);
  // The bars are drawn before the client, which is clipped so it stays off them.
  PaintScrollBars(this, Handle, dc, -1, 0);
  // Erases and then prints the client inside the border. InClientPart does nothing when there is
  // no cache.
  InClientPart(dc, [&] {
    SendMessageA(Handle, WM_ERASEBKGND, message.WParam, 0);
    SendMessageA(Handle, WM_PRINTCLIENT, message.WParam, message.LParam);
  });
}

void TacEditWnd::EnterClientPart(HDC dc) {
  TBitmap* cache = SkinData->CacheBmp();
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  // Moves the origin Edge pixels in: with origin (0, 0) and Edge 2 it becomes (-2, -2), so logical
  // (0, 0) lands on device (2, 2).
  SetWindowOrgEx(dc, origin.x - Edge(), origin.y - Edge(), nullptr);
  // Client width is the cache width less both borders and a visible vertical bar; for example 200
  // - 4 - 17 = 179.
  const int w = cache->Width() - 2 * Edge() - (VertBar->Visible ? GetScrollMetric(VertBar.get(), true, false) : 0);
  const int h = cache->Height() - 2 * Edge() - (HorzBar->Visible ? GetScrollMetric(HorzBar.get(), true, false) : 0);
  // The clip is set in the moved coordinates, so the client cannot paint over the border or the
  // bars.
  IntersectClipRect(dc, 0, 0, w, h);
}

void TacEditWnd::WndProc(TMessage& message) {
  if (!Skinned()) return TacBaseWnd::WndProc(message);
  switch (message.Msg) {
    case SM_ALPHACMD: return SkinCommand(message);
    case WM_ERASEBKGND: return WMEraseBkgnd(message);
    // A non-client paint leaves the client for the control to paint.
    case WM_NCPAINT: return PaintNonClient(message, TClientPrint::Leave);
    // The border and bars are this object's; the old procedure would draw the system's.
    case WM_PRINT: return PrintWindow(message);
    case WM_HSCROLL:
    case WM_VSCROLL: return WMScroll(message);
    case WM_SIZE: return WMSize(message);
    // A list box's new string or an edit's new text may change the range.
    case LB_ADDSTRING:
    case EM_REPLACESEL: return ContentChanged(message);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case CN_KEYDOWN:
    // Keys and clicks can scroll the content, so after the base has handled them the bars are
    // refreshed.
    case CN_KEYUP: return WMKeyOrClick(message);
  }
  TacBaseWnd::WndProc(message);
}

void TacEditWnd::SkinCommand(TMessage& message) {
  // Only an update from this window's own manager gets the extra step; everything else goes to the
  // base.
  if (SkinCmdCode(message) != SKC_SKINUPDATED || !IsOwnManager(message, SkinData)) return TacBaseWnd::WndProc(message);
  const TacLifeCheck life(*this);
  TacBaseWnd::WndProc(message);
  // After the base has rebuilt the indexes, the new skin's colours are applied, unless the window
  // went away.
  if (!life.Lost()) SetSkinParams();
}

void TacEditWnd::WMEraseBkgnd(TMessage& message) {
  // A fade capturing the window into its picture needs the background all the same.
  if (SkinData->Updating && !FadeCapturing()) {
    // Result 1 reports the background as erased, so nothing is drawn while updating.
    message.Result = 1;
    return;
  }
  TacBaseWnd::WndProc(message);
}

void TacEditWnd::PaintNonClient(TMessage& message, TClientPrint client) {
  const TacLifeCheck life(*this);
  // Updating is refreshed from the parent on each paint; while it is set, nothing is painted.
  SkinData->Updating = SkinData->GetUpdating();
  if (SkinData->Updating) return;
  RebuildIfChanged();
  if (life.Lost()) return;
  // A DC for the whole window frame; if none is obtained, the paint ends.
  const TWindowFrameDC dc(Handle);
  if (!dc.Get()) return;
  CopyBorder(dc.Get());
  // With Print, the window's WM_PRINT draws into the same DC between the border and the bars.
  if (client == TClientPrint::Print) SendMessageA(Handle, WM_PRINT, reinterpret_cast<WPARAM>(dc.Get()), 0);
  // The value PaintScrollBars returns becomes the message result.
  if (!life.Lost()) message.Result = PaintScrollBars(this, Handle, dc.Get(), -1, 0);
}

void TacEditWnd::WMScroll(TMessage& message) {
  // This tree scrolls to the bar's position, not to the one the message carries.
  if (message.WParamLo() == SB_THUMBTRACK && SkinData->OwnerControl() &&
      SkinData->OwnerControl()->ClassName() == VirtualStringTreeClass)
    SetBarPos(message.Msg == WM_HSCROLL ? HorzBar.get() : VertBar.get(), 0);
  TacBaseWnd::WndProc(message);
}

void TacEditWnd::WMSize(TMessage& message) {
  const TacLifeCheck life(*this);
  TacBaseWnd::WndProc(message);
  if (life.Lost()) return;
  // The base's WM_SIZE has set BGChanged, so this non-client paint rebuilds the cache at the new
  // size.
  SendMessageA(Handle, WM_NCPAINT, 0, 0);
}

void TacEditWnd::ContentChanged(TMessage& message) {
  const TacLifeCheck life(*this);
  TacBaseWnd::WndProc(message);
  if (life.Lost()) return;
  // Refreshed even while SendingScroll is set, unlike after keys and clicks.
  RefreshScrolls(this, true);
}

void TacEditWnd::WMKeyOrClick(TMessage& message) {
  const TacLifeCheck life(*this);
  TacBaseWnd::WndProc(message);
  if (life.Lost()) return;
  if (!SendingScroll) RefreshScrolls(this, true);
}

void TacEditWnd::SetBarPos(TacScrollBar* bar, int ahead) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  // A track position of 40 with ahead 0 gives 40. FALSE keeps the system from redrawing the bar,
  // which the skin paints.
  info.nPos = bar->ScrollInfo.nTrackPos + ahead;
  SetScrollInfo(Handle, bar->Kind, &info, FALSE);
}

// ----- TacTreeViewWnd -----

TacTreeViewWnd::~TacTreeViewWnd() { UnhookScrollWnd(this, false); }

void TacTreeViewWnd::SetSkinParams() {
  SkinParamsApplied = true;
  const TsGeneralData* section = SkinData->Section();
  // Without a section nothing changes, and BGChanged keeps its value.
  if (!section) return;
  if (TControl* control = SkinData->OwnerControl())
    if (control->Font()->Color() != section->HotFontColor) control->Font()->SetColor(section->HotFontColor);
  // The tree's own background colour becomes the section's HotColor.
  SendMessageA(Handle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(section->HotColor)));
  SkinData->BGChanged = true;
}

void TacTreeViewWnd::WndProc(TMessage& message) {
  if (!Skinned()) return TacEditWnd::WndProc(message);
  switch (message.Msg) {
    case WM_ERASEBKGND: return WMEraseBkgnd(message);
  }
  TacEditWnd::WndProc(message);
}

void TacTreeViewWnd::WMEraseBkgnd(TMessage& message) {
  SkinData->Updating = SkinData->GetUpdating();
  // Result 0 means not erased; while updating, the handler returns without filling.
  message.Result = 0;
  if (SkinData->Updating) return;
  const TacLifeCheck life(*this);
  // A pending rebuild goes first, by message, and it can destroy the window; hence the life check.
  if (SkinData->BGChanged) SendSkinCmdToWnd(Handle, SKC_REBUILDCACHE);
  if (life.Lost()) return;
  const TsGeneralData* section = SkinData->Section();
  if (!section) return;
  RECT client{};
  GetClientRect(Handle, &client);
  // Fills with the DC given in WParam, or with a temporary window DC when none is given.
  if (HDC given = reinterpret_cast<HDC>(message.WParam)) FillDCRect(given, client, ColorToRGB(section->HotColor));
  else FillDCRect(TWindowDC(Handle).Get(), client, ColorToRGB(section->HotColor));
}

// ----- TacVirtualTreeViewWnd -----

TacVirtualTreeViewWnd::~TacVirtualTreeViewWnd() { UnhookScrollWnd(this, false); }

void TacVirtualTreeViewWnd::WndProc(TMessage& message) {
  if (!Skinned()) return TacEditWnd::WndProc(message);
  switch (message.Msg) {
    case WM_PRINT: return WMPrint(message);
    // The tree paints its client only when printed: it is printed into the frame.
    case WM_NCPAINT: return PaintNonClient(message, TClientPrint::Print);
  }
  TacEditWnd::WndProc(message);
}

void TacVirtualTreeViewWnd::WMPrint(TMessage& message) {
  const TacLifeCheck life(*this);
  // The tree prints itself first through its old procedure; the frame and bars are then drawn over
  // what it printed.
  CallOldProc(message);
  if (life.Lost()) return;
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  RebuildIfChanged();
  if (life.Lost()) return;
  CopyBorder(dc);
  PaintScrollBars(this, Handle, dc, -1, 0);
}

// ----- Scroll windows of the skinned list and tree views -----

namespace {

template <class Kind>
void UpdateScrollWnd(TsCommonData* skinData, std::unique_ptr<TacScrollWnd>& wnd) {
  // The owner must be a windowed control to have a handle to hook.
  auto* control = dynamic_cast<TWinControl*>(skinData ? skinData->OwnerControl() : nullptr);
  if (skinData && skinData->Skinned()) {
    // A window object marked Destroyed is dropped so that a new one can be made.
    if (wnd && wnd->Destroyed) wnd.reset();
    // A hook is made only once the control has a handle; until then each call tries again.
    if (!wnd && control && control->HandleAllocated())
      wnd = NewScrollWnd<Kind>(control->Handle(), skinData, skinData->GetSkinManager(), true);
  } else if (wnd) {
    // Unskinned: an existing hook is taken off the window.
    RemoveScrollHook(wnd->Handle, true, true, wnd);
  }
}

}  // namespace

void UpdateEditScrollWnd(TsCommonData* skinData, std::unique_ptr<TacScrollWnd>& wnd) {
  UpdateScrollWnd<TacEditWnd>(skinData, wnd);
}

void UpdateTreeScrollWnd(TsCommonData* skinData, std::unique_ptr<TacScrollWnd>& wnd) {
  UpdateScrollWnd<TacTreeViewWnd>(skinData, wnd);
}

}  // namespace kw
