/*
 * Drives the skinned splitter bar. A press sets moving_ and suspends hints, and a release clears
 * it and restores them. The window procedure passes each message through the skin command handler,
 * then the skinned map, the common handler and the base class. Paint draws the face from the skin
 * data's cache in the look that CurrentState picks from moving_, the ResizeStyle and the active
 * flag. The skin data's Loaded runs both after construction and after streaming.
 */
#include "skin/controls/sSplitter.h"

#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"

namespace kw {

TsSplitter::TsSplitter(TComponent* owner) : TSplitter(owner) {
  skin_data_ = std::make_unique<TsCommonData>(this, false);
  skin_data_->ControlCategory = ccSplitter;
  // Assigning the whole set replaces the base control's styles rather than adding to them.
  ControlStyle() = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
  // The bar is six pixels wide by default.
  SetWidth(6);
}

TsSplitter::~TsSplitter() = default;

void TsSplitter::AfterConstruction() {
  TSplitter::AfterConstruction();
  skin_data_->Loaded();
}

void TsSplitter::Loaded() {
  TSplitter::Loaded();
  skin_data_->Loaded();
}

void TsSplitter::BeforeDestruction() {
  // Hints suspended by a press come back even if the splitter is destroyed in the middle of a
  // drag.
  hints_.Restore();
  TSplitter::BeforeDestruction();
}

int TsSplitter::CurrentState() const {
  // The pressed look appears only while dragging with rsUpdate, because only then is the bar
  // repainted during the drag. Example: with moving_ true and another resize style, the result
  // falls through to 1 or 0.
  if (moving_ && ResizeStyle() == rsUpdate) return 2;
  return skin_data_->ControlIsActive() ? 1 : 0;
}

void TsSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Hints stay off for the whole drag; MouseUp or a capture change restores them.
  hints_.Suspend();
  // Controls aligned against the same edge keep their order ahead of the splitter.
  if (AutoSnap() && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      TControl* sibling = Parent()->Controls(i);
      if (sibling == this) continue;
      // A sibling lying at the very edge, at 0, is moved to the splitter's own coordinate before
      // the base class handles the press.
      if (sibling->Align() == alTop && sibling->Top() == 0) sibling->SetTop(Top());
      if (sibling->Align() == alLeft && sibling->Left() == 0) sibling->SetLeft(Left());
    }
  }
  TSplitter::MouseDown(button, shift, x, y);
  // This is set after the base call, and the repaint that follows shows state 2 at once.
  moving_ = true;
  if (ResizeStyle() == rsUpdate) Repaint();
}

void TsSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TSplitter::MouseUp(button, shift, x, y);
  moving_ = false;
  if (ResizeStyle() == rsUpdate) Repaint();
  hints_.Restore();
}

void TsSplitter::Paint() {
  TsCommonData* sd = skin_data_.get();
  // Unskinned, the base paints and OnPaint is not fired here.
  if (!sd->Skinned()) return TSplitter::Paint();
  sd->InitCacheBmp();
  TBitmap* cache = sd->CacheBmp();
  PaintControlFace(sd, GetParentCache(sd), true, CurrentState(), {0, 0, Width(), Height()}, {Left(), Top()}, cache,
                   true);
  BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
  // A bar keeps no picture between paints.
  cache->SetSize(0, 0);
  Fire(OnPaint, this);
}

void TsSplitter::AfterSkinChange(int code) {
  // Every code except SKC_SKINLOADED repaints the bar at once.
  if (code != SKC_SKINLOADED) Repaint();
}

bool TsSplitter::SkinnedMessage(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  switch (message.Msg) {
    // Only a parent-updated command is taken, and only when EndUpdatingAndRepaint reports true;
    // anything else goes on to the common and base handling.
    case SM_ALPHACMD: return SkinCmdCode(message) == SKC_PARENTUPDATED && EndUpdatingAndRepaint(sd, this);
    case WM_MOVE:
    case WM_SIZE:
    case WM_MOUSEWHEEL:
    case CM_VISIBLECHANGED:
    // These mark the background as stale so the next paint redraws it, but they still reach the
    // common and base handlers.
    case CM_ENABLEDCHANGED: sd->BGChanged = true; return false;
    case WM_ERASEBKGND:
    // Swallowed, so nothing is erased or drawn by default before Paint covers the bar.
    case WM_NCPAINT: return true;
    // A lost capture ends the drag as far as hints go, even when no MouseUp arrives.
    case WM_CAPTURECHANGED: hints_.Restore(); return false;
    default: return false;
  }
}

// The focus and the mouse change the bar's look at once.
void TsSplitter::AfterDefaultHandling(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  switch (message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENTER:
    case CM_EXIT:
      sd->Focused = message.Msg == WM_SETFOCUS || message.Msg == CM_ENTER;
      sd->MouseAbove = false;
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // While the bar is focused it keeps the focused look, so the mouse does not change it.
      if (sd->Focused) return;
      sd->MouseAbove = message.Msg == CM_MOUSEENTER;
      break;
    default: return;
  }
  sd->BGChanged = true;
  Repaint();
}

void TsSplitter::WndProc(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  if (message.Msg == SM_ALPHACMD && HandleControlSkinCmd(message, sd, *this)) return;
  // Before the control is ready, or while no skin is active, the base handles everything. A lost
  // capture still restores the hints.
  if (!ControlIsReady(this) || !sd->Skinned()) {
    if (message.Msg == WM_CAPTURECHANGED) hints_.Restore();
    return TSplitter::WndProc(message);
  }
  // The order is the skinned map, then the common handler, then the base, and last the focus and
  // mouse updates that need the base to have run.
  if (SkinnedMessage(message)) return;
  CommonWndProc(message, sd);
  TSplitter::WndProc(message);
  AfterDefaultHandling(message);
}

}  // namespace kw
