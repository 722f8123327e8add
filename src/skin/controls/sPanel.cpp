#include "skin/controls/sPanel.h"

#include "skin/controls/sButton.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/win32/sMessages.h"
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
  if (OnPaint && !(IsLoading() && Visible()))
    OnPaint(this, Canvas());
  else
    TPanel::Paint();
}

void TsPanel::PaintWindow(HDC dc) {
  TPanel::PaintWindow(dc);
  PaintToDC(dc, true);
}

void TsPanel::DrawCaption() {
  TCanvas* canvas = skin_data_->CacheBmp()->Canvas();
  canvas->Font()->Assign(*Font());
  canvas->Brush()->SetStyle(bsClear);
  TRect r = ClientRect();
  const int h = canvas->TextHeight("W");
  r.top = (r.top + r.bottom - h) / 2;
  r.bottom = r.top + h;
  WriteSkinDataText(canvas, Caption(), Enabled(), r, DrawTextFlagsFor(this, Alignment()) | DT_NOPREFIX,
                    skin_data_.get(), false);
}

void TsPanel::PrepareCache() {
  TsCommonData* sd = skin_data_.get();
  sd->InitCacheBmp();
  const TsCacheSource source = GetParentCache(sd);
  PaintControlFace(sd, source, true, 0, {0, 0, Width(), Height()}, {Left(), Top()}, sd->CacheBmp(), true);
  DrawCaption();
  if (OnPaint) OnPaint(this, sd->CacheBmp()->Canvas());
  sd->BGChanged = false;
}

void TsPanel::PaintToDC(HDC dc, bool sendUpdated, const RECT* covered) {
  TsCommonData* sd = skin_data_.get();
  if (IsDestroying() || (Parent() && Parent()->ControlState().Contains(csCreating)) || !sd->Skinned(false)) return;
  sd->Updating = sd->GetUpdating();
  if (sd->Updating) return;
  const bool changed = sd->HalfVisible || sd->BGChanged;
  if (!dc) dc = Canvas()->Handle();
  if (sd->RepaintIfMoved()) {
    RECT clip{};
    GetClipBox(dc, &clip);
    sd->HalfVisible = clip.left != 0 || clip.top != 0 || clip.right != Width() || clip.bottom != Height();
  } else {
    sd->HalfVisible = false;
  }
  if (changed && !sd->ExtFlag) PrepareCache();
  CopyCacheToDC(this, sd, {0, 0}, {0, 0, Width(), Height()}, dc, false, covered);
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

// The skin commands of a skinned panel; true when done.
bool TsPanel::HandleSkinCommand(TMessage& m) {
  TsCommonData* sd = skin_data_.get();
  switch (SkinCmdCode(m)) {
    case SKC_PARENTUPDATED:
      if (IsNTFamily || sd->Updating) {
        sd->Updating = false;
        RedrawWindow(Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
      }
      return true;
    case SKC_SETEXTFLAG:
      CommonWndProc(m, sd);
      if (sd->ExtFlag) PrepareCache();
      return true;
    case SKC_QUERYREPAINT:
      m.LParam = sd->BGChanged || sd->Updating ? 1 : 0;
      // A child asking through the window reads the result as the answer.
      m.Result = m.LParam;
      return true;
    case SKC_QUERYHALFVISIBLE:
      HandleSkinCmd(m, sd);
      m.Result = m.LParam;
      return true;
    default: HandleSkinCmd(m, sd); return true;
  }
}

void TsPanel::WndProc(TMessage& m) {
  TsCommonData* sd = skin_data_.get();
  if (m.Msg == SM_ALPHACMD) {
    const bool own = FromOwnManager(m, sd);
    switch (SkinCmdCode(m)) {
      case SKC_SKINLOADED:
        // The children first: they learn of the new skin before the panel repaints.
        BroadcastSkinCmd(this, m);
        if (own) CommonWndProc(m, sd);
        return;
      case SKC_SKINREMOVED:
        if (own) {
          CommonWndProc(m, sd);
          Invalidate();
        }
        BroadcastSkinCmd(this, m);
        return;
      case SKC_SKINUPDATED:
        if (own) CommonWndProc(m, sd);
        BroadcastSkinCmd(this, m);
        if (own) Repaint();
        return;
      case SKC_QUERYSKINNED: return AnswerSkinned(m);
    }
  }
  if (!ControlIsReady(this) || !sd->Skinned(false)) {
    if (m.Msg == WM_ERASEBKGND && OnPaint) {
      m.Result = 1;
      return;
    }
    if (m.Msg == WM_PRINT && OnPaint) return PrintThroughOnPaint(reinterpret_cast<HDC>(m.WParam));
    return TPanel::WndProc(m);
  }
  switch (m.Msg) {
    case SM_ALPHACMD:
      if (HandleSkinCommand(m)) return;
      break;
    case WM_PRINT:
      sd->Updating = false;
      if (sd->BGChanged) PrepareCache();
      PaintSkinBorders(sd, 0);
      PaintToDC(reinterpret_cast<HDC>(m.WParam), true);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return TPanel::WndProc(m);
    case WM_PAINT:
      if (!Visible()) break;
      {
        PAINTSTRUCT ps{};
        HDC given = reinterpret_cast<HDC>(m.WParam);
        HDC dc = given ? given : BeginPaint(Handle(), &ps);
        // Its own paint DC clips the child windows away: the largest one's part is not copied.
        RECT child{};
        PaintToDC(dc, true, !given && LargestShownChild(this, child) ? &child : nullptr);
        if (!given) EndPaint(Handle(), &ps);
      }
      return;
    case WM_ERASEBKGND: m.Result = 1; return;
    case CM_VISIBLECHANGED:
      sd->BGChanged = true;
      sd->Updating = false;
      Repaint();
      TPanel::WndProc(m);
      return;
    case CM_TEXTCHANGED:
      if (Parent()) sd->Invalidate();
      return;
  }
  CommonWndProc(m, sd);
  TPanel::WndProc(m);
}

}  // namespace kw
