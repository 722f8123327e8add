/*
 * The shared skinned push-button behaviour for TButton and TBitBtn. A cache bitmap is built in
 * four steps (PrepareFace, PaintBorderAndRegion, DrawCaptionAndFocus, FinishCache), and WM_PAINT
 * copies it to the screen, handing any newly cut region to the window on the way. Mouse, keyboard
 * and focus handlers only set the shared flags Pressed, RegionChanged and BGChanged, then repaint
 * or fade, and the next paint acts on those flags. WndProc answers skin commands first, passes
 * everything through while unskinned, and otherwise runs the skinned map, CommonWndProc, the base
 * procedure and the after-handling, in that order.
 */
#include "skin/controls/sButton.h"

#include "gui/GdiHandle.h"
#include "gui/BitBtn.h"
#include "skin/controls/sBitBtn.h"
#include "skin/controls/sLabel.h"

#include "gui/ActnList.h"
#include "gui/Application.h"
#include "gui/ControlTypes.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

// The state's section has a visible border image (a mask index above 0 that the manager holds).
bool HasBorderMask(const TsCommonData* state) {
  TsSkinManager* manager = state->GetSkinManager();
  return manager && state->BorderIndex > 0 && manager->IsValidMaskIndex(state->BorderIndex);
}

// Copies the four corner squares of the state's border image from the cache picture to the DC.
void CopyBorderCorners(const TsCommonData* state, HDC dc, int width, int height) {
  TsSkinManager* manager = state->GetSkinManager();
  TBitmap* cache = state->CacheBmp();
  // With no manager, no cache or no visible border image, nothing is copied and the DC keeps what
  // it had.
  if (!manager || !cache || !HasBorderMask(state)) return;
  const int index = state->BorderIndex;
  const int wl = manager->MaskWidthLeft(index), wt = manager->MaskWidthTop(index);
  const int wr = manager->MaskWidthRight(index), wb = manager->MaskWidthBottom(index);
  HDC src = cache->Canvas()->Handle();
  // Each corner keeps its own mask widths: with width 80 and a right width of 4, the top-right
  // square covers x 76..79 in both the cache and the DC.
  BitBlt(dc, 0, 0, wl, wt, src, 0, 0, SRCCOPY);
  BitBlt(dc, width - wr, 0, wr, wt, src, width - wr, 0, SRCCOPY);
  BitBlt(dc, 0, height - wb, wl, wb, src, 0, height - wb, SRCCOPY);
  BitBlt(dc, width - wr, height - wb, wr, wb, src, width - wr, height - wb, SRCCOPY);
}

// The parent's colour for a cache build: ParentBgColor (and MaskFillColor when the parent has no
// picture) as the parent answers it.
void TakeParentColor(TsCommonData* state, const TsCacheSource& source) {
  TControl* owner = state->OwnerControl();
  TWinControl* parent = owner ? owner->Parent() : nullptr;
  // Cleared first so that a colour left by an earlier build is never used by this one.
  SetParentBgColor(clNoColor);
  // With no parent picture ready, the parent's plain colour serves as both background and mask
  // fill.
  if (!source.Ready && parent) {
    SetParentBgColor(ColorToRGB(parent->Color()));
    SetMaskFillColor(ParentBgColor());
  } else if (source.Ready && parent && !state->RepaintIfMoved() && ParentBgColor() == clNoColor) {
    GetControlColor(parent);
  }
}

}  // namespace

// ---- The push-button pattern ----------------------------------------------------------------------------------

template <class Base>
TsButtonPattern<Base>::TsButtonPattern(TComponent* owner, int category) : Base(owner) {
  this->ControlStyle().Exclude(csOpaque);
  // Each button owns its own skin data; the true argument and the category are fixed here, before
  // any message can arrive.
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = category;
  this->SetWordWrap(true);
}

template <class Base>
TsButtonPattern<Base>::~TsButtonPattern() = default;

template <class Base>
void TsButtonPattern<Base>::AfterConstruction() {
  Base::AfterConstruction();
  // The cache canvas takes the control's font both after construction and after loading, so that
  // measuring before the first paint uses the right font.
  skin_data_->CacheBmp()->Canvas()->Font()->Assign(*this->Font());
  skin_data_->Loaded();
}

template <class Base>
void TsButtonPattern<Base>::Loaded() {
  Base::Loaded();
  skin_data_->CacheBmp()->Canvas()->Font()->Assign(*this->Font());
  skin_data_->Loaded();
}

template <class Base>
void TsButtonPattern<Base>::BeforeDestruction() {
  // The fade timer and the suspended hints are dealt with before the base teardown, so a press
  // held at destruction cannot leave the hints suspended.
  FreeFadeTimer(FadeTimer);
  hints_.Restore();
  Base::BeforeDestruction();
}

template <class Base>
void TsButtonPattern<Base>::SetDisabledKind(TsDisabledKind kind) {
  SetLookProperty(disabled_kind_, kind, skin_data_.get());
}

template <class Base>
void TsButtonPattern<Base>::SetDown(bool value) {
  // Setting the same value again causes no repaint.
  if (value == down_) return;
  down_ = value;
  // Pressed mirrors Down, and both flags force a full rebuild with a new region at the Repaint.
  Pressed = value;
  RegionChanged = true;
  skin_data_->BGChanged = true;
  this->Repaint();
}

template <class Base>
void TsButtonPattern<Base>::ActionChange(TObject* sender, bool checkDefaults) {
  Base::ActionChange(sender, checkDefaults);
  if (auto* action = dynamic_cast<TCustomAction*>(sender)) this->SetEnabled(action->Enabled());
}

template <class Base>
bool TsButtonPattern<Base>::ShownPressed() { return (Pressed || down_) && (mouse_over_press_ || !MouseInside); }

template <class Base>
int TsButtonPattern<Base>::CurrentState() {
  // The pressed state wins over the hot one; the default-button look counts as hot.
  if (ShownPressed()) return 2;
  if (skin_data_->ControlIsActive() || active_look_) return 1;
  return 0;
}

template <class Base>
bool TsButtonPattern<Base>::CaptionHot() { return skin_data_->ControlIsActive() || active_look_ || down_; }

template <class Base>
void TsButtonPattern<Base>::SetActiveLook(bool active) {
  if (active == active_look_) return;
  active_look_ = active;
  skin_data_->Invalidate();
}

template <class Base>
void TsButtonPattern<Base>::StopRunningFade() {
  // Only a fade that has not reached its last step is stopped; the background is then rebuilt so
  // the final look replaces the half-faded frame.
  if (FadeTimer && FadeTimer->Enabled() && FadeTimer->CurrentStep < FadeTimer->Iterations) {
    FadeTimer->SetEnabled(false);
    skin_data_->BGChanged = true;
    this->Repaint();
  }
}

// ---- Painting ----------------------------------------------------------------------------------

template <class Base>
void TsButtonPattern<Base>::MakeRegion() {
  // Without RegionChanged the region already made, or the one the window holds, stays in use.
  if (!RegionChanged) return;
  // A region that never reached the window is ours to delete: no handle is lost however often
  // the cache is rebuilt between two paints (fades rebuild it on every press).
  region_.Reset(CreateRectRgn(0, 0, this->Width(), this->Height()));
}

template <class Base>
void TsButtonPattern<Base>::PaintBorderAndRegion(int state, bool fillCentre) {
  TsCommonData* sd = skin_data_.get();
  TsSkinManager* manager = sd->GetSkinManager();
  // With no valid border image the region stays the plain rectangle made by MakeRegion.
  if (!manager || !manager->IsValidMaskIndex(sd->BorderIndex)) return;
  // The raw handle is lent for cutting; region_ keeps ownership until HandOverRegion.
  HRGN region = region_.Get();  // cut in place
  DrawSkinMaskRgn(sd->CacheBmp(), region, fillCentre, manager->Masks[sd->BorderIndex], state);
}

template <class Base>
TsCacheSource TsButtonPattern<Base>::PrepareFace(int state) {
  TsCommonData* sd = skin_data_.get();
  // The parent's cache is fetched before the cache is reset, and the parent colour globals are set
  // before the face is painted, since painting the face reads them.
  const TsCacheSource source = GetParentCache(sd);
  sd->InitCacheBmp();
  TakeParentColor(sd, source);
  PaintSkinDataBg(sd, source, state, {0, 0, this->Width(), this->Height()}, {this->Left(), this->Top()},
                  sd->CacheBmp());
  MakeRegion();
  return source;
}

template <class Base>
void TsButtonPattern<Base>::FinishCache(bool disabled) {
  TsCommonData* sd = skin_data_.get();
  // The disabled look is applied over the parent's cache, fetched again after the background
  // colour global is cleared.
  if (disabled) {
    SetParentBgColor(clNoColor);
    const TsCacheSource again = GetParentCache(sd);
    ApplyDisabledKind(sd->CacheBmp(), disabled_kind_, this, {this->Left(), this->Top()}, again);
  }
  // The globals are reset so the next control's build does not inherit them; BGChanged false marks
  // the cache as up to date.
  SetParentBgColor(clNoColor);
  SetMaskFillColor(ParentBgColor());
  sd->BGChanged = false;
}

template <class Base>
void TsButtonPattern<Base>::PrepareCache() {
  // The state is taken once, so the face, the border and the caption all use the same look even if
  // a flag changes during the build.
  const int state = CurrentState();
  PrepareFace(state);
  PaintBorderAndRegion(state);
  DrawCaptionAndFocus();
  FinishCache(!this->Enabled());
}

template <class Base>
void TsButtonPattern<Base>::HandOverRegion() {
  // A region not handed over yet stays owned here and RegionChanged stays true, so the next paint
  // tries again (for example after the parent has finished aligning).
  if (!region_.Get() || !this->HandleAllocated() || (this->Parent() && this->Parent()->ControlState().Contains(csAlignmentNeeded))) return;
  // Release hands the handle to the window, which deletes it from then on; FALSE asks for no
  // redraw.
  SetWindowRgn(this->Handle(), region_.Release(), FALSE);  // the window owns it now
  RegionChanged = false;
}

template <class Base>
void TsButtonPattern<Base>::WMPaint(HDC given) {
  TsCommonData* sd = skin_data_.get();
  // A DC given by WM_PRINT is used as it is; otherwise a paint scope is opened on the window.
  const TGivenOrOwnDC<TPaintScope> paint(given, this->Handle());
  HDC dc = paint.Get();
  const TSavedDC saved(dc);
  sd->Updating = sd->GetUpdating();
  const bool fading = FadeTimer && FadeTimer->Enabled();
  // While updating or fading nothing is copied here.
  if (!sd->Updating && !fading) {
    if (PaintFreesFadeTimer()) FreeFadeTimer(FadeTimer);
    // A button that was or is partly outside its parent, or whose parent reports half-visibility,
    // is rebuilt, since what shows behind it may have changed.
    sd->BGChanged = sd->BGChanged || sd->HalfVisible ||
                    (this->Parent() && QuerySkinCmd(this->Parent(), SKC_QUERYHALFVISIBLE));
    sd->HalfVisible = PartlyOutsideParent(this);
    // A region is only made by a cache build; one asked for without a build would take the
    // window's shape off.
    if (sd->BGChanged || (RegionChanged && !region_.Get())) {
      // With ExtFlag set, a build is skipped only in the normal state.
      if (!sd->ExtFlag || CurrentState() != 0) PrepareCache();
    }
    if (RegionChanged && region_.Get()) {
      PaintSkinBorders(sd, CurrentState());
      // The corners go straight to the DC before the region is applied, so the cut corners show
      // the border image instead of an old frame.
      if (HasBorderMask(sd)) CopyBorderCorners(sd, dc, this->Width(), this->Height());
      HandOverRegion();
    }
    TBitmap* cache = sd->CacheBmp();
    BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
  }
}

// ---- Caption -----------------------------------------------------------------------------------

template <class Base>
SIZE TsButtonPattern<Base>::TextSize(int maxWidth, UINT flags) {
  // DT_CALCRECT only measures: text wraps at maxWidth when DT_WORDBREAK is given, and the
  // rectangle grows to the text's height.
  RECT r{0, 0, maxWidth, 0};
  TCanvas* canvas = skin_data_->CacheBmp()->Canvas();
  canvas->Font()->Assign(*this->Font());
  canvas->DrawTextRect(this->Caption(), r, flags | DT_CALCRECT);
  return {r.right - r.left, r.bottom - r.top};
}

template <class Base>
void TsButtonPattern<Base>::CaptionRect(RECT& rect) {
  // The caption is centred with one pixel of slack at the left and two at the right: a 75x25
  // button with 40x13 text gets left 16, top 6, right 60, bottom 19, and the pressed look moves it
  // to 17, 7, 61, 20.
  const int maxWidth = this->Caption().empty() ? 0 : this->Width() - 2;
  const SIZE t = TextSize(maxWidth, DT_EXPANDTABS | DT_CENTER | (this->WordWrap() ? DT_WORDBREAK : 0));
  rect.left = (this->Width() - t.cx) / 2 - 1;
  rect.top = (this->Height() - t.cy) / 2;
  rect.right = this->Width() - (this->Width() - t.cx) / 2 + 2;
  rect.bottom = this->Height() - (this->Height() - t.cy) / 2;
  if (ShownPressed()) OffsetRect(&rect, 1, 1);
}

template <class Base>
void TsButtonPattern<Base>::DrawCaption(RECT rect, UINT flags) {
  TRect r = rect;
  WriteSkinDataText(skin_data_->CacheBmp()->Canvas(), this->Caption(), true, r, this->DrawTextBiDiModeFlags(flags),
                    skin_data_.get(), CaptionHot());
}

template <class Base>
void TsButtonPattern<Base>::DrawCaptionAndFocus() {
  TCanvas* canvas = skin_data_->CacheBmp()->Canvas();
  canvas->Font()->Assign(*this->Font());
  canvas->Brush()->SetStyle(bsClear);
  RECT r{};
  CaptionRect(r);
  DrawCaption(r, DT_EXPANDTABS | DT_CENTER | (this->WordWrap() ? DT_WORDBREAK : 0));
  const TsGeneralData* section = skin_data_->Section();
  // The focus frame needs an enabled, focused button with a caption and a section that shows
  // focus; it is drawn FocusMargin pixels outside the caption rectangle.
  if (this->Enabled() && this->Focused() && !this->Caption().empty() && section && section->ShowFocus) {
    InflateRect(&r, focus_margin_, focus_margin_);
    DrawDottedRect(canvas, r);
  }
}

// ---- Mouse and keyboard ------------------------------------------------------------------------

template <class Base>
void TsButtonPattern<Base>::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Unskinned or disabled presses skip the skin handling but still reach the base class.
  if (IsSkinned() && this->Enabled()) {
    // The hints are suspended only for the left button and come back on release, capture loss,
    // focus loss or destruction.
    if (button == mbLeft) hints_.Suspend();
    MouseInside = true;
    mouse_over_press_ = true;
    // A press while the pressed look already shows starts no second fade.
    if (button == mbLeft && !ShownPressed()) {
      Pressed = true;
      RegionChanged = true;
      skin_data_->Updating = PressClearsUpdating() ? false : skin_data_->GetUpdating();
      FadeOrRepaint(FadeTimer, skin_data_.get(), true, fdIn,
                    EventEnabled(aeMouseDown, AnimatEvents, skin_data_->GetSkinManager()));
    }
  }
  Base::MouseDown(button, shift, x, y);
}

template <class Base>
void TsButtonPattern<Base>::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Whatever became of the skin meanwhile, the hints come back with the release.
  if (button == mbLeft) hints_.Restore();
  if (!IsSkinned() || !this->Enabled()) {
    MouseInside = false;
    Pressed = false;
    return Base::MouseUp(button, shift, x, y);
  }
  // A release with no press here is dropped, and the base MouseUp is not called.
  if (!MouseInside || this->IsDestroying()) return;
  MouseInside = false;
  if (button == mbLeft) {
    StopRunningFade();
    Pressed = false;
    // Only a release inside the client area clicks; a release elsewhere just restores the look.
    const bool inside = x >= 0 && y >= 0 && x < this->Width() && y < this->Height();
    // Click can destroy the button, so the weak reference is checked before any member is touched
    // again.
    TWeakRef<TsButtonPattern> self(this);
    if (inside) this->Click();
    if (!self || self->IsDestroying()) return;
    try {
      RegionChanged = true;
      if (PressClearsUpdating()) skin_data_->Updating = false;
      FadeOrRepaint(FadeTimer, skin_data_.get(), true, fdIn,
                    EventEnabled(aeMouseUp, AnimatEvents, skin_data_->GetSkinManager()));
    } catch (const Exception&) {
      // The look catches up at the next paint.
    }
  }
  Base::MouseUp(button, shift, x, y);
}

// A held press dragged off the button shows the normal look, and the pressed one again when
// the mouse comes back.
template <class Base>
void TsButtonPattern<Base>::AfterPressMoved(TMessage& message) {
  const bool over = message.XPos() >= 0 && message.YPos() >= 0 && message.XPos() < this->Width() && message.YPos() < this->Height();
  // Only a change of side repaints, not every move.
  if (over == mouse_over_press_) return;
  mouse_over_press_ = over;
  skin_data_->BGChanged = true;
  this->Repaint();
}

template <class Base>
void TsButtonPattern<Base>::WMKeyUp(TMessage& message) {
  // A space release while the button shows pressed restores the look before the click; if Click
  // destroyed the button, the message goes no further.
  if (skin_data_->Skinned(false) && (Pressed || down_) && message.WParam == VK_SPACE) {
    Pressed = false;
    RegionChanged = true;
    skin_data_->BGChanged = true;
    this->Repaint();
    TWeakRef<TsButtonPattern> self(this);
    this->Click();
    if (!self) return;
  }
  Base::Dispatch(message);
}

template <class Base>
void TsButtonPattern<Base>::CMFocusChanged(TMessage& message) {
  // Only the default button reacts; LParam carries the control that just got the focus.
  if (skin_data_->Skinned(false) && this->Default()) {
    auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
    // Only a skinned button takes the default look over; on anything else it stays here.
    const bool button = dynamic_cast<TsButton*>(focused) || dynamic_cast<TsBitBtn*>(focused);
    // Focus on another skinned button hands the look over to it; focus on anything else, such as
    // an edit, keeps the default look here.
    SetActiveLook(button ? focused == this : this->Default());
  }
  Base::Dispatch(message);
}

template <class Base>
void TsButtonPattern<Base>::Dispatch(TMessage& message) {
  switch (message.Msg) {
    // WM_KEYUP always goes to WMKeyUp, which checks the skin itself and passes the message on.
    case WM_KEYUP: return WMKeyUp(message);
    case CM_FOCUSCHANGED:
      if (skin_data_->Skinned(false)) return CMFocusChanged(message);
      break;
  }
  Base::Dispatch(message);
}

// ---- Window procedure --------------------------------------------------------------------------

template <class Base>
void TsButtonPattern<Base>::BeforeSkinChange(int code) {
  FreeFadeTimer(FadeTimer);
  // A new skin needs a new region, made at the next build.
  if (code == SKC_SKINLOADED) RegionChanged = true;
}

template <class Base>
void TsButtonPattern<Base>::AfterSkinChange(int code) {
  if (code == SKC_SKINLOADED) return;
  if (code == SKC_SKINREMOVED) {
    // Removing the skin gives the window back its full rectangle and deletes any region not handed
    // over.
    if (this->HandleAllocated()) SetWindowRgn(this->Handle(), nullptr, FALSE);
    region_.Reset();
  } else {
    RegionChanged = true;
  }
  this->Repaint();
}

// The commands answered skinned or not; true when handled whole.
template <class Base>
bool TsButtonPattern<Base>::AnswerAnySkinCmd(TMessage& message) {
  // The control commands are tried before the fade and cache commands; the first that handles the
  // message ends the search.
  return HandleControlSkinCmd(message, skin_data_.get(), *this) || AnswerFadeAndCacheCmd(message, this);
}

template <class Base>
bool TsButtonPattern<Base>::AnswerSkinnedCmd(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  switch (SkinCmdCode(message)) {
    case SKC_PARENTUPDATED: return EndUpdatingAndRepaint(sd, this);
    case SKC_SETEXTFLAG:
      // The flag is taken by the common procedure first, so the rebuild sees the new value.
      CommonWndProc(message, sd);
      if (sd->ExtFlag) PrepareCache();
      return true;
    default: return false;
  }
}

template <class Base>
void TsButtonPattern<Base>::WMMove() {
  TsCommonData* sd = skin_data_.get();
  const TsGeneralData* section = sd->Section();
  // A moved transparent button shows a different part of its parent, so the background is rebuilt.
  if (section && (section->Transparency >= 1 || (section->HotTransparency >= 1 && sd->ControlIsActive()))) {
    sd->BGChanged = true;
    this->Repaint();
  }
}

template <class Base>
void TsButtonPattern<Base>::WMSetFocus(TMessage& message) {
  // A disabled button ignores the focus, and the base procedure never sees the message.
  if (!this->Enabled()) return;
  Base::WndProc(message);
  if (FadeTimer && FadeTimer->Enabled())
    FadeTimer->NextFrame();
  else
    skin_data_->Invalidate();
}

// True when handled whole; a disabled button leaves the loss of focus to the rest of the map.
template <class Base>
bool TsButtonPattern<Base>::WMKillFocus(TMessage& message) {
  // Pressed is cleared even for a disabled button, so a lost focus never leaves the pressed look.
  Pressed = false;
  if (message.Msg == WM_KILLFOCUS) hints_.Restore();
  if (!this->Enabled()) return false;
  if (FadeTimer && FadeTimer->Enabled()) FreeFadeTimer(FadeTimer);
  Base::WndProc(message);
  skin_data_->Focused = false;
  RegionChanged = true;
  skin_data_->Invalidate();
  return true;
}

// The system button would paint itself over the skin at once.
template <class Base>
void TsButtonPattern<Base>::BMSetStyle(TMessage& message) {
  // LParam FALSE asks BM_SETSTYLE for no redraw; the skin repaints instead.
  message.LParam = FALSE;
  Base::WndProc(message);
  skin_data_->Invalidate();
}

// Alt+Space is the window menu's key, not a press.
template <class Base>
void TsButtonPattern<Base>::CMDialogChar(TMessage& message) {
  // Only a space press on an enabled, focused button shows the pressed look; the click follows
  // from the key's release in WMKeyUp.
  if (!this->Enabled() || !this->Focused() || message.WParam != VK_SPACE || AltHeld(message.LParam)) return;
  FreeFadeTimer(FadeTimer);
  Pressed = true;
  RegionChanged = true;
  skin_data_->BGChanged = true;
  this->Repaint();
}

template <class Base>
void TsButtonPattern<Base>::CMEnabledChanged() {
  // A hidden button is not repainted.
  if (!this->Visible()) return;
  skin_data_->Updating = false;
  skin_data_->Invalidate();
}

template <class Base>
void TsButtonPattern<Base>::RepaintFromSkin() {
  skin_data_->BGChanged = true;
  this->Repaint();
}

template <class Base>
void TsButtonPattern<Base>::CMMouseEnterLeave(TMessage& message) {
  if (!this->Enabled()) return;
  const bool enter = message.Msg == CM_MOUSEENTER;
  skin_data_->MouseAbove = enter;
  FadeOrRepaint(FadeTimer, skin_data_.get(), false, fdIn,
                EventEnabled(enter ? aeMouseEnter : aeMouseLeave, AnimatEvents, skin_data_->GetSkinManager()));
}

// The skinned map; true when the message was handled whole.
template <class Base>
bool TsButtonPattern<Base>::SkinnedMessage(TMessage& message) {
  switch (message.Msg) {
    case SM_ALPHACMD: return AnswerSkinnedCmd(message);
    // Returning 1 skips erasing, since the cache copy covers the whole client area.
    case WM_ERASEBKGND: message.Result = 1; return true;
    case WM_PAINT:
    case WM_PRINT: WMPaint(reinterpret_cast<HDC>(message.WParam)); return true;
    // Moves, sizes and the messages marked false go on to the common and base procedures after the
    // flags are set.
    case WM_MOVE: WMMove(); return false;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: RegionChanged = true; return false;
    case WM_SETFOCUS:
    case CM_ENTER: WMSetFocus(message); return true;
    case WM_KILLFOCUS:
    case CM_EXIT: return WMKillFocus(message);
    // The press ends without a release here: hints come back, and no click follows.
    case WM_CAPTURECHANGED: hints_.Restore(); return false;
    case WM_MOUSEMOVE:
      if (MouseInside && (Pressed || down_)) AfterPressMoved(message);
      return false;
    case BM_SETSTYLE: BMSetStyle(message); return true;
    case WM_ENABLE:
    case BM_SETSTATE:
    case CN_DRAWITEM:
    // These are swallowed so the system button neither draws itself nor takes its pressed state.
    case CN_CTLCOLORBTN: return true;
    case CM_DIALOGCHAR: CMDialogChar(message); return false;
    case CM_ENABLEDCHANGED: CMEnabledChanged(); return false;
    case CM_TEXTCHANGED: RepaintFromSkin(); return true;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: CMMouseEnterLeave(message); return false;
    case CM_UIACTIVATE: skin_data_->Updating = false; return false;
    default: return false;
  }
}

// What follows the standard handling while skinned.
template <class Base>
void TsButtonPattern<Base>::AfterDefaultHandling(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFONT:
      skin_data_->Updating = false;
      skin_data_->Invalidate();
      break;
    case CM_VISIBLECHANGED: RepaintFromSkin(); break;
    case CM_ACTIONUPDATE:
      if (auto* action = dynamic_cast<TCustomAction*>(this->Action())) this->SetEnabled(action->Enabled());
      break;
  }
}

template <class Base>
void TsButtonPattern<Base>::WndProc(TMessage& message) {
  // Skin commands are answered first, whether the button is skinned or not.
  if (message.Msg == SM_ALPHACMD && AnswerAnySkinCmd(message)) return;
  // Until ready and skinned, only the hints are looked after, and the base procedure does the
  // rest.
  if (!ControlIsReady(this) || !IsSkinned()) {
    if (message.Msg == WM_CAPTURECHANGED || message.Msg == WM_KILLFOCUS) hints_.Restore();
    return Base::WndProc(message);
  }
  if (SkinnedMessage(message)) return;
  CommonWndProc(message, skin_data_.get());
  Base::WndProc(message);
  AfterDefaultHandling(message);
}

// The pattern is built for its two bases only.
template class TsButtonPattern<TButton>;
template class TsButtonPattern<TBitBtn>;

}  // namespace kw
