/*
 * Implements the splitter bar. A left-button press finds the sibling on the bar's aligned side and
 * works out how large it may grow, moves compute a clamped size, and the release applies that
 * size. rsUpdate resizes the control on every move. rsLine and rsPattern draw an inverted line on
 * the parent, which each DrawLine call toggles. rsNone only records the size. control_ is set from
 * a press that finds a control until the release, where StopSizing clears it and fires OnMoved.
 */
#include "gui/Splitter.h"

#include <algorithm>

#include "gui/Frame3D.h"
#include "gui/GdiHandle.h"
#include "gui/WinControl.h"

namespace kw {

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetAlign(alLeft);
  // By default the bar is 3 pixels thick, aligned left, and shows the horizontal-split cursor.
  SetBounds(0, 0, 3, 100);
  SetCursor(crHSplit);
}

TSplitter::~TSplitter() = default;

// Horizontal means the bar is dragged along x, that is, it is aligned left or right.
bool TSplitter::Horizontal() const { return Align() == alLeft || Align() == alRight; }

void TSplitter::SetBeveled(bool value) {
  if (beveled_ == value) return;
  beveled_ = value;
  Invalidate();
}

void TSplitter::Paint() {
  TCanvas* canvas = Canvas();
  RECT rect = ClientRect();
  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(rect);
  if (beveled_) {
    // The bevel rectangle is pulled in 1 pixel across the bar and pushed out 2 pixels along it.
    if (Horizontal())
      InflateRect(&rect, -1, 2);
    else
      InflateRect(&rect, 2, -1);
    Frame3D(canvas->Handle(), rect, clBtnHighlight, clBtnShadow, 1);
  }
  Fire(OnPaint, this);
}

TControl* TSplitter::FindResizedControl() {
  if (!Parent()) return nullptr;
  // The probe point sits one pixel outside the bar on its aligned side. For example, a
  // left-aligned bar at x 100 probes x 99, and a right-aligned one probes Left()+Width().
  POINT p{Left(), Top()};
  switch (Align()) {
    case alLeft: --p.x; break;
    case alRight: p.x += Width(); break;
    case alTop: --p.y; break;
    case alBottom: p.y += Height(); break;
    default: return nullptr;
  }
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    TControl* c = Parent()->Controls(i);
    if (c == this || !c->Visible() || !c->Enabled()) continue;
    RECT r = c->BoundsRect();
    // A control squeezed to nothing is still found at its edge.
    if (r.right == r.left) (Align() == alLeft || Align() == alTop) ? --r.left : ++r.right;
    if (r.bottom == r.top) (Align() == alLeft || Align() == alTop) ? --r.top : ++r.bottom;
    // PtInRect excludes the right and bottom edges, so a probe on a neighbour's far edge misses
    // it.
    if (PtInRect(&r, p)) return c;
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  control_ = FindResizedControl();
  if (!control_) return;
  down_ = {x, y};
  // old_size_ is the control's size along the drag axis at the moment of the press.
  old_size_ = Horizontal() ? control_->Width() : control_->Height();
  new_size_ = old_size_;
  // The room left once every other control aligned the same way keeps its size.
  max_size_ = Horizontal() ? Parent()->ClientWidth() : Parent()->ClientHeight();
  max_size_ -= min_size_;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    TControl* c = Parent()->Controls(i);
    if (!c->Visible()) continue;
    if (Horizontal() && (c->Align() == alLeft || c->Align() == alRight)) max_size_ -= c->Width();
    if (!Horizontal() && (c->Align() == alTop || c->Align() == alBottom)) max_size_ -= c->Height();
  }
  // The resized control was subtracted in the loop along with the bar itself, so its own size is
  // added back. For example, a parent 600 wide with MinSize 30, a 200-wide control and a 3-wide
  // bar gives 600-30-200-3+200 = 567.
  max_size_ += old_size_;
  if (resize_style_ == rsLine || resize_style_ == rsPattern) {
    // The line starts at the bar's own position along the axis.
    line_pos_ = Horizontal() ? Left() : Top();
    DrawLine();
  }
}

int TSplitter::SizeFromPoint(int x, int y) {
  // split is the mouse's travel since the press. Dragging right grows a left-aligned control and
  // shrinks a right-aligned one.
  const int split = Horizontal() ? x - down_.x : y - down_.y;
  int size = (Align() == alLeft || Align() == alTop) ? old_size_ + split : old_size_ - split;
  // Ordering the bounds keeps std::clamp valid when max_size_ has fallen below min_size_. For
  // example, MinSize 30 with max 10 clamps to 10..30.
  size = std::clamp(size, std::min(min_size_, max_size_), std::max(max_size_, min_size_));
  bool accept = true;
  if (OnCanResize) OnCanResize(this, size, accept);
  // A refusal returns the last accepted size, so MouseMove sees no change. The handler may also
  // change size through its reference.
  if (!accept) return new_size_;
  // AutoSnap runs after the handler. A size at or below MinSize, such as 30 with MinSize 30,
  // collapses to 0.
  if (auto_snap_ && size <= min_size_) size = 0;
  return size;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  // Moves are ignored when no control was found at the press or the mouse capture has been lost.
  if (!control_ || !MouseCapture()) return;
  const int size = SizeFromPoint(x, y);
  if (size == new_size_) return;
  if (resize_style_ == rsUpdate) {
    ApplySize(size);
    // The splitter moved with the control: the mouse's offset is measured from here on.
    old_size_ = size;
    return;
  }
  if (resize_style_ == rsNone) {
    new_size_ = size;
    return;
  }
  DrawLine();  // takes the old line off
  const int delta = size - new_size_;
  // The line moves by the size change in the mouse's direction: right when a left-aligned control
  // grows, left when a right-aligned one grows.
  line_pos_ += (Align() == alLeft || Align() == alTop) ? delta : -delta;
  new_size_ = size;
  DrawLine();
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (control_) {
    // A line still showing is erased before the control is resized. With rsNone, the control gets
    // its size only here.
    if (line_visible_) DrawLine();
    ApplySize(new_size_);
    StopSizing();
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TSplitter::ApplySize(int size) {
  new_size_ = size;
  if (!control_) return;
  if (Horizontal()) {
    // A right- or bottom-aligned control keeps its far edge. For example, left 400 and width 200
    // resized to 250 moves left to 350.
    if (Align() == alRight) control_->SetLeft(control_->Left() + control_->Width() - size);
    control_->SetWidth(size);
  } else {
    if (Align() == alBottom) control_->SetTop(control_->Top() + control_->Height() - size);
    control_->SetHeight(size);
  }
  // The parent is updated at once, so with rsUpdate the new layout shows during the drag.
  if (Parent()) Parent()->Update();
}

void TSplitter::StopSizing() {
  control_ = nullptr;
  Fire(OnMoved, this);
}

// The inverted line shown in place of the splitter while dragging; drawn twice it is gone.
void TSplitter::DrawLine() {
  // Without a parent window nothing is drawn and line_visible_ keeps its value.
  if (!Parent() || !Parent()->HandleAllocated()) return;
  // Inverting the same rectangle twice restores it, so the visibility flag simply flips.
  line_visible_ = !line_visible_;
  TWindowDC dc(Parent()->Handle());
  static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  TBitmapHandle bits(CreateBitmap(8, 8, 1, 1, kPattern));
  TBrushHandle brush(CreatePatternBrush(bits.Get()));
  TSelectedObject selected(dc.Get(), brush.Get());
  // rsPattern XORs the pattern brush into the parent, while the other styles use DSTINVERT, which
  // ignores the brush.
  const DWORD rop = resize_style_ == rsPattern ? PATINVERT : DSTINVERT;
  if (Horizontal())
    PatBlt(dc.Get(), line_pos_, Top(), Width(), Height(), rop);
  else
    PatBlt(dc.Get(), Left(), line_pos_, Width(), Height(), rop);
}

}  // namespace kw
