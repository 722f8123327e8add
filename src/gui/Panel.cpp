/*
 * Draws a panel from the outside in: an outer bevel, a band of BorderWidth in the panel color, an
 * inner bevel, a solid fill, and then the caption centered vertically with the chosen alignment.
 * AdjustClientRect keeps each bevel's width out of the area given to child controls, and the bevel
 * setters realign and repaint.
 */
#include "gui/Panel.h"

#include "gui/Frame3D.h"
#include "gui/GdiHandle.h"

namespace kw {

namespace {

void BevelColors(TBevelCut cut, TColor& top, TColor& bottom) {
  // A lowered cut puts shadow on top and highlight on the bottom; any other cut gets the reverse.
  top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
  bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
}

}  // namespace

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  ControlStyle() = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                    csReplicatable};
  SetBounds(0, 0, 185, 41);
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Clearing these class styles stops the whole panel from being redrawn on every resize.
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
  // A single border is the window's own WS_BORDER frame, set at creation.
  if (border_style_ == bsSingle) params.Style |= WS_BORDER;
}

void TCustomPanel::BevelsChanged() {
  // Realign is needed because bevels change the area children are placed in.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut cut) {
  if (bevel_inner_ == cut) return;
  bevel_inner_ = cut;
  BevelsChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut cut) {
  if (bevel_outer_ == cut) return;
  bevel_outer_ = cut;
  BevelsChanged();
}

void TCustomPanel::SetBevelWidth(int width) {
  if (bevel_width_ == width) return;
  bevel_width_ = width;
  BevelsChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle style) { SetWindowParam(border_style_, style); }

void TCustomPanel::SetAlignment(TAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  Invalidate();
}

// Each bevel that is not bvNone takes bevel_width_ from every side; with both set and a width of
// 2, the rectangle shrinks by 4 on each side.
void TCustomPanel::AdjustClientRect(RECT& rect) {
  TCustomControl::AdjustClientRect(rect);
  int bevels = 0;
  if (bevel_outer_ != bvNone) bevels += bevel_width_;
  if (bevel_inner_ != bvNone) bevels += bevel_width_;
  InflateRect(&rect, -bevels, -bevels);
}

void TCustomPanel::Dispatch(TMessage& message) {
  // The caption is painted in Paint, so a text change repaints the panel.
  if (message.Msg == CM_TEXTCHANGED) Invalidate();
  TCustomControl::Dispatch(message);
}

void TCustomPanel::Paint() {
  HDC dc = Canvas()->Handle();
  RECT rect = ClientRect();
  // Each Frame3D call receives rect in turn, and the fill and caption use it as those calls leave
  // it.
  TColor top = clNone, bottom = clNone;
  if (bevel_outer_ != bvNone) {
    BevelColors(bevel_outer_, top, bottom);
    Frame3D(dc, rect, top, bottom, bevel_width_);
  }
  Frame3D(dc, rect, Color(), Color(), BorderWidth());
  if (bevel_inner_ != bvNone) {
    BevelColors(bevel_inner_, top, bottom);
    Frame3D(dc, rect, top, bottom, bevel_width_);
  }
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(rect);
  const std::string caption = Caption();
  // An empty caption ends painting after the fill.
  if (caption.empty()) return;
  canvas->Brush()->SetStyle(bsClear);
  dc = canvas->Handle();
  TSelectedObject font(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Font()->Color()));
  // DT_VCENTER takes effect only together with DT_SINGLELINE. The BiDi flags adapt the text to the
  // control's reading direction.
  const UINT flags = DrawTextBiDiModeFlags(DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | AlignmentFlags(alignment_));
  DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &rect, flags);
}

}  // namespace kw
