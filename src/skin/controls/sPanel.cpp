/*
 * Paints a panel from the skin: the face is drawn into a cache bitmap over the parent's cached
 * picture, with the caption and any OnPaint drawing on top, and each paint copies that cache to
 * the DC. WndProc routes messages in order: skin commands first, then the plain panel path while
 * the control is not ready or not skinned, else the skinned message map, else the common and
 * default handling. BGChanged marks the cache stale and PrepareCache clears it. Updating makes
 * PaintToDC skip painting until a parent-updated command or a visibility change clears it.
 */
#include "skin/controls/sPanel.h"

#include "gui/GdiHandle.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sRedraw.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/sVclUtils.h"

namespace kw {

TsPanel::TsPanel(TComponent* owner) : TPanel(owner) {
  ControlStyle().Include(csOpaque);
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccPanel;
}

void TsPanel::AfterConstruction() {
  TPanel::AfterConstruction();
  skin_data_->Loaded();
}

void TsPanel::Loaded() {
  TPanel::Loaded();
  skin_data_->Loaded();
}

void TsPanel::Paint() {
  // OnPaint takes over the painting, except while a visible panel is loading, when the panel
  // paints itself.
  if (OnPaint && !(IsLoading() && Visible()))
    OnPaint(this, Canvas());
  else
    TPanel::Paint();
}

void TsPanel::PaintWindow(HDC dc) {
  TPanel::PaintWindow(dc);
  // The skinned picture is laid over the default painting; PaintToDC returns early for an
  // unskinned panel, so only the default painting stays then.
  PaintToDC(dc, true);
}

void TsPanel::DrawCaption() {
  TCanvas* canvas = skin_data_->CacheBmp()->Canvas();
  canvas->Font()->Assign(*Font());
  canvas->Brush()->SetStyle(bsClear);
  TRect r = ClientRect();
  const int h = canvas->TextHeight("W");
  // Centres one text line vertically: a client height of 40 and a text height of 16 give top 12
  // and bottom 28.
  r.top = (r.top + r.bottom - h) / 2;
  r.bottom = r.top + h;
  WriteSkinDataText(canvas, Caption(), Enabled(), r, DrawTextFlagsFor(this, Alignment()) | DT_NOPREFIX,
                    skin_data_.get(), false);
}

void TsPanel::PrepareCache() {
  TsCommonData* sd = skin_data_.get();
  sd->InitCacheBmp();
  const TsCacheSource source = GetParentCache(sd);
  // The face is painted over the parent's picture at the panel's place, so parts the skin leaves
  // see-through show the parent.
  PaintControlFace(sd, source, true, 0, {0, 0, Width(), Height()}, {Left(), Top()}, sd->CacheBmp(), true);
  DrawCaption();
  // OnPaint draws into the cache, so its drawing is kept and copied with the face on every paint.
  if (OnPaint) OnPaint(this, sd->CacheBmp()->Canvas());
  sd->BGChanged = false;
}

void TsPanel::PaintToDC(HDC dc, bool sendUpdated, const RECT* covered) {
  TsCommonData* sd = skin_data_.get();
  if (IsDestroying() || (Parent() && Parent()->ControlState().Contains(csCreating)) || !sd->Skinned(false)) return;
  sd->Updating = sd->GetUpdating();
  if (sd->Updating) return;
  // Taken before HalfVisible is recomputed, so a paint clipped to part of the panel makes the next
  // paint rebuild the cache.
  const bool changed = sd->HalfVisible || sd->BGChanged;
  if (!dc) dc = Canvas()->Handle();
  if (sd->RepaintIfMoved()) {
    RECT clip{};
    GetClipBox(dc, &clip);
    // A clip box of 0,0,50,20 on a 100 by 20 panel makes the panel half visible.
    sd->HalfVisible = clip.left != 0 || clip.top != 0 || clip.right != Width() || clip.bottom != Height();
  } else {
    sd->HalfVisible = false;
  }
  if (changed && !sd->ExtFlag) PrepareCache();
  CopyCacheToDC(this, sd, {0, 0}, {0, 0, Width(), Height()}, dc, true, covered);
  PaintGraphicControls(dc, this, {0, 0});
  if (sendUpdated) BroadcastParentUpdated(this);
}

void TsPanel::PrintThroughOnPaint(HDC dc) {
  // The canvas draws on a picture of the panel's own, not on the screen: a panel printed while
  // hidden or covered gives what OnPaint draws all the same.
  std::unique_ptr<TBitmap> picture = NewBitmap24(Width(), Height());
  TCanvas* surface = picture->Canvas();
  surface->Brush()->SetColor(Color());
  surface->FillRect({0, 0, Width(), Height()});
  ControlCanvas()->PaintOn(surface->Handle(), [&] { OnPaint(this, Canvas()); });
  BitBlt(dc, 0, 0, Width(), Height(), surface->Handle(), 0, 0, SRCCOPY);
}

void TsPanel::AfterSkinChange(int code) {
  if (code == SKC_SKINREMOVED) Invalidate();
}

void TsPanel::AfterChildrenKnow(int code) {
  if (code == SKC_SKINUPDATED) Repaint();
}

// The skin commands of a skinned panel; every one is handled whole.
bool TsPanel::HandleSkinCommand(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  switch (SkinCmdCode(message)) {
    case SKC_PARENTUPDATED:
      // Updating is cleared so that PaintToDC paints again.
      if (IsNTFamily() || sd->Updating) {
        sd->Updating = false;
        RedrawWindow(Handle(), nullptr, nullptr, RedrawFull);
      }
      return true;
    default:
      if (!AnswerContainerCmd(message, sd, this)) HandleSkinCmd(message, sd);
      return true;
  }
}

void TsPanel::PrintSkinned(HDC dc) {
  TsCommonData* sd = skin_data_.get();
  // Cleared so PaintToDC does not return early while painting is held back.
  sd->Updating = false;
  if (sd->BGChanged) PrepareCache();
  PaintSkinBorders(sd, 0);
  PaintToDC(dc, true);
}

void TsPanel::WMPaint(HDC given) {
  const TGivenOrOwnDC<TPaintScope> dc(given, Handle());
  // Its own paint DC clips the child windows away: the largest one's part is not copied.
  RECT child{};
  PaintToDC(dc.Get(), true, !given && LargestShownChild(this, child) ? &child : nullptr);
}

void TsPanel::CMVisibleChanged(TMessage& message) {
  // A visibility change alters the background under the panel, so the cache is rebuilt and any
  // held-back painting resumes.
  skin_data_->BGChanged = true;
  skin_data_->Updating = false;
  Repaint();
  TPanel::WndProc(message);
}

void TsPanel::PlainMessage(TMessage& message) {
  // Without a skin, OnPaint draws the whole face, so erasing is reported as done and skipped.
  if (message.Msg == WM_ERASEBKGND && OnPaint) {
    message.Result = 1;
    return;
  }
  if (message.Msg == WM_PRINT && OnPaint) return PrintThroughOnPaint(reinterpret_cast<HDC>(message.WParam));
  TPanel::WndProc(message);
}

bool TsPanel::SkinnedMessage(TMessage& message) {
  switch (message.Msg) {
    case SM_ALPHACMD: return HandleSkinCommand(message);
    case WM_PRINT: PrintSkinned(reinterpret_cast<HDC>(message.WParam)); return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: TPanel::WndProc(message); return true;
    case WM_PAINT:
      // A hidden panel's paint falls through to the common and default handling.
      if (!Visible()) return false;
      WMPaint(reinterpret_cast<HDC>(message.WParam));
      return true;
    case WM_ERASEBKGND: message.Result = 1; return true;
    case CM_VISIBLECHANGED: CMVisibleChanged(message); return true;
    case CM_TEXTCHANGED:
      if (Parent()) skin_data_->Invalidate();
      return true;
    default: return false;
  }
}

void TsPanel::WndProc(TMessage& message) {
  if (message.Msg == SM_ALPHACMD && HandleControlSkinCmd(message, skin_data_.get(), *this)) return;
  // Until the control is ready, and while it is unskinned, messages take only the plain path.
  if (!ControlIsReady(this) || !skin_data_->Skinned(false)) return PlainMessage(message);
  if (SkinnedMessage(message)) return;
  CommonWndProc(message, skin_data_.get());
  TPanel::WndProc(message);
}

}  // namespace kw
