#include "skin/controls/sButton.h"

#include "gui/BitBtn.h"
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

bool SavedShowHint = true;

// ---- What the skinned controls share -----------------------------------------------------------

bool FromOwnManager(const TMessage& message, const TsCommonData* state) {
  return reinterpret_cast<TsSkinManager*>(message.LParam) == state->GetSkinManager();
}

bool HasBorderMask(const TsCommonData* state) {
  TsSkinManager* manager = state->GetSkinManager();
  return manager && state->BorderIndex > 0 && manager->IsValidMaskIndex(state->BorderIndex);
}

void CopyBorderCorners(const TsCommonData* state, HDC dc, int width, int height) {
  TsSkinManager* manager = state->GetSkinManager();
  TBitmap* cache = state->CacheBmp();
  if (!manager || !cache || !HasBorderMask(state)) return;
  const int index = state->BorderIndex;
  const int wl = manager->MaskWidthLeft(index), wt = manager->MaskWidthTop(index);
  const int wr = manager->MaskWidthRight(index), wb = manager->MaskWidthBottom(index);
  HDC src = cache->Canvas()->Handle();
  BitBlt(dc, 0, 0, wl, wt, src, 0, 0, SRCCOPY);
  BitBlt(dc, width - wr, 0, wr, wt, src, width - wr, 0, SRCCOPY);
  BitBlt(dc, 0, height - wb, wl, wb, src, 0, height - wb, SRCCOPY);
  BitBlt(dc, width - wr, height - wb, wr, wb, src, width - wr, height - wb, SRCCOPY);
}

bool PartlyOutsideParent(TControl* control) {
  TWinControl* parent = control->Parent();
  if (!parent) return false;
  return !RectInRect(parent->ClientRect(), control->BoundsRect());
}

void TakeParentColor(TsCommonData* state, const TsCacheSource& source) {
  TControl* owner = state->OwnerControl();
  TWinControl* parent = owner ? owner->Parent() : nullptr;
  ParentBgColor = clFuchsia;
  if (!source.Ready && parent) {
    ParentBgColor = ColorToRGB(parent->Color());
    SetMaskFillColor(ParentBgColor);
  } else if (source.Ready && parent && !state->RepaintIfMoved() && ParentBgColor == clFuchsia) {
    GetControlColor(parent);
  }
}

void FollowWithBoundLabel(TsBoundLabel* boundLabel, TControl* control, const TMessage& m) {
  TsEditLabel* label = boundLabel ? boundLabel->Label() : nullptr;
  if (!label) return;
  switch (m.Msg) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED: break;
    case CM_VISIBLECHANGED: label->SetVisible(control->Visible()); break;
    case CM_ENABLEDCHANGED: label->SetEnabled(control->Enabled()); break;
    case CM_BIDIMODECHANGED: label->SetBiDiMode(control->BiDiMode()); break;
    default: return;
  }
  boundLabel->AlignLabel();
}

void THintSuspension::Suspend() {
  TApplication* app = Application;
  if (!app || active_) return;
  SavedShowHint = app->ShowHint();
  app->SetShowHint(false);
  active_ = true;
}

void THintSuspension::Restore() {
  if (!active_) return;
  active_ = false;
  if (TApplication* app = Application) app->SetShowHint(SavedShowHint);
}

// ---- The push-button pattern ----------------------------------------------------------------------------------

template <class Base>
TsButtonPattern<Base>::TsButtonPattern(TComponent* owner, int category) : Base(owner) {
  this->ControlStyle().Exclude(csOpaque);
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = category;
  this->SetWordWrap(true);
}

template <class Base>
TsButtonPattern<Base>::~TsButtonPattern() {
  if (region_) DeleteObject(region_);
}

template <class Base>
void TsButtonPattern<Base>::AfterConstruction() {
  Base::AfterConstruction();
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
  if (value == down_) return;
  down_ = value;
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
  if (ShownPressed()) return 2;
  if (skin_data_->ControlIsActive() || this->Active()) return 1;
  return 0;
}

template <class Base>
bool TsButtonPattern<Base>::CaptionHot() { return skin_data_->ControlIsActive() || this->Active() || down_; }

template <class Base>
void TsButtonPattern<Base>::StopRunningFade() {
  if (FadeTimer && FadeTimer->Enabled() && FadeTimer->CurrentStep < FadeTimer->Iterations) {
    FadeTimer->SetEnabled(false);
    skin_data_->BGChanged = true;
    this->Repaint();
  }
}

// ---- Painting ----------------------------------------------------------------------------------

template <class Base>
void TsButtonPattern<Base>::MakeRegion() {
  if (!RegionChanged) return;
  // A region that never reached the window is ours to delete: no handle is lost however often
  // the cache is rebuilt between two paints (fades rebuild it on every press).
  if (region_) DeleteObject(region_);
  region_ = CreateRectRgn(0, 0, this->Width(), this->Height());
}

template <class Base>
void TsButtonPattern<Base>::PaintBorderAndRegion(int state, bool fillCentre) {
  TsCommonData* sd = skin_data_.get();
  TsSkinManager* manager = sd->GetSkinManager();
  if (manager && manager->IsValidMaskIndex(sd->BorderIndex))
    DrawSkinMaskRgn(sd->CacheBmp(), region_, fillCentre, manager->Masks[sd->BorderIndex], state);
}

template <class Base>
TsCacheSource TsButtonPattern<Base>::PrepareFace(int state) {
  TsCommonData* sd = skin_data_.get();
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
  if (disabled) {
    ParentBgColor = clFuchsia;
    const TsCacheSource again = GetParentCache(sd);
    ApplyDisabledKind(sd->CacheBmp(), disabled_kind_, this, {this->Left(), this->Top()}, again);
  }
  ParentBgColor = clNoColor;
  SetMaskFillColor(ParentBgColor);
  sd->BGChanged = false;
}

template <class Base>
void TsButtonPattern<Base>::PrepareCache() {
  const int state = CurrentState();
  PrepareFace(state);
  PaintBorderAndRegion(state);
  DrawCaptionAndFocus();
  FinishCache(!this->Enabled());
}

template <class Base>
void TsButtonPattern<Base>::HandOverRegion() {
  if (!region_ || !this->HandleAllocated() || (this->Parent() && this->Parent()->ControlState().Contains(csAlignmentNeeded))) return;
  SetWindowRgn(this->Handle(), region_, FALSE);  // the window owns it now
  region_ = nullptr;
  RegionChanged = false;
}

template <class Base>
void TsButtonPattern<Base>::WMPaint(HDC given) {
  TsCommonData* sd = skin_data_.get();
  PAINTSTRUCT ps{};
  HDC dc = given;
  if (!dc) dc = BeginPaint(this->Handle(), &ps);
  const int saved = SaveDC(dc);
  sd->Updating = sd->GetUpdating();
  const bool fading = FadeTimer && FadeTimer->Enabled();
  if (!sd->Updating && !fading) {
    FreeFadeTimer(FadeTimer);
    sd->BGChanged = sd->BGChanged || sd->HalfVisible ||
                    (this->Parent() && QuerySkinCmd(this->Parent(), SKC_QUERYHALFVISIBLE));
    sd->HalfVisible = PartlyOutsideParent(this);
    // A region is only made by a cache build; one asked for without a build would take the
    // window's shape off.
    if (sd->BGChanged || (RegionChanged && !region_)) {
      if (!sd->ExtFlag || CurrentState() != 0) PrepareCache();
    }
    if (RegionChanged && region_) {
      PaintSkinBorders(sd, CurrentState());
      if (HasBorderMask(sd)) CopyBorderCorners(sd, dc, this->Width(), this->Height());
      HandOverRegion();
    }
    TBitmap* cache = sd->CacheBmp();
    BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
  }
  RestoreDC(dc, saved);
  if (!given) EndPaint(this->Handle(), &ps);
}

// ---- Caption -----------------------------------------------------------------------------------

template <class Base>
SIZE TsButtonPattern<Base>::TextSize(int maxWidth, UINT flags) {
  RECT r{0, 0, maxWidth, 0};
  TCanvas* canvas = skin_data_->CacheBmp()->Canvas();
  canvas->Font()->Assign(*this->Font());
  canvas->DrawTextRect(this->Caption(), r, flags | DT_CALCRECT);
  return {r.right - r.left, r.bottom - r.top};
}

template <class Base>
void TsButtonPattern<Base>::CaptionRect(RECT& rect) {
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
  if (this->Enabled() && this->Focused() && !this->Caption().empty() && section && section->ShowFocus) {
    InflateRect(&r, focus_margin_, focus_margin_);
    DrawDottedRect(canvas, r);
  }
}

// ---- Mouse and keyboard ------------------------------------------------------------------------

template <class Base>
void TsButtonPattern<Base>::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (IsSkinned() && this->Enabled()) {
    if (button == mbLeft) hints_.Suspend();
    MouseInside = true;
    mouse_over_press_ = true;
    if (button == mbLeft && !ShownPressed()) {
      Pressed = true;
      RegionChanged = true;
      skin_data_->Updating = PressClearsUpdating() ? false : skin_data_->GetUpdating();
      FadeOrRepaint(FadeTimer, skin_data_.get(), true, fdIn, EventEnabled(aeMouseDown, AnimatEvents));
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
  if (!MouseInside || this->IsDestroying()) return;
  MouseInside = false;
  if (button == mbLeft) {
    StopRunningFade();
    Pressed = false;
    const bool inside = x >= 0 && y >= 0 && x < this->Width() && y < this->Height();
    TWeakRef<TsButtonPattern> self(this);
    if (inside) this->Click();
    if (!self || self->IsDestroying()) return;
    try {
      RegionChanged = true;
      if (PressClearsUpdating()) skin_data_->Updating = false;
      FadeOrRepaint(FadeTimer, skin_data_.get(), true, fdIn, EventEnabled(aeMouseUp, AnimatEvents));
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
  if (over == mouse_over_press_) return;
  mouse_over_press_ = over;
  skin_data_->BGChanged = true;
  this->Repaint();
}

template <class Base>
void TsButtonPattern<Base>::WMKeyUp(TMessage& message) {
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
  if (skin_data_->Skinned(false) && this->Default()) {
    auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
    const bool active = dynamic_cast<TButton*>(focused) ? focused == this : this->Default();
    if (active != this->Active()) {
      this->SetActive(active);
      skin_data_->Invalidate();
    }
  }
  Base::Dispatch(message);
}

template <class Base>
void TsButtonPattern<Base>::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYUP: return WMKeyUp(message);
    case CM_FOCUSCHANGED:
      if (skin_data_->Skinned(false)) return CMFocusChanged(message);
      break;
  }
  Base::Dispatch(message);
}

// ---- Window procedure --------------------------------------------------------------------------

template <class Base>
void TsButtonPattern<Base>::WndProc(TMessage& m) {
  TsCommonData* sd = skin_data_.get();
  if (m.Msg == SM_ALPHACMD) {
    switch (SkinCmdCode(m)) {
      case SKC_SKINLOADED:
        if (!FromOwnManager(m, sd)) break;
        FreeFadeTimer(FadeTimer);
        RegionChanged = true;
        CommonWndProc(m, sd);
        return;
      case SKC_SKINREMOVED:
        if (!FromOwnManager(m, sd)) break;
        FreeFadeTimer(FadeTimer);
        CommonWndProc(m, sd);
        if (this->HandleAllocated()) SetWindowRgn(this->Handle(), nullptr, FALSE);
        if (region_) DeleteObject(region_);
        region_ = nullptr;
        this->Repaint();
        return;
      case SKC_SKINUPDATED:
        if (!FromOwnManager(m, sd)) break;
        FreeFadeTimer(FadeTimer);
        CommonWndProc(m, sd);
        RegionChanged = true;
        this->Repaint();
        return;
      case SKC_QUERYSKINNED: return AnswerSkinned(m);
      case SKC_HALTFADE: FreeFadeTimer(FadeTimer); return;
      case SKC_REBUILDCACHE: PrepareCache(); break;
    }
  }
  if (!ControlIsReady(this) || !IsSkinned()) {
    if (m.Msg == WM_CAPTURECHANGED || m.Msg == WM_KILLFOCUS) hints_.Restore();
    return Base::WndProc(m);
  }
  if (m.Msg == SM_ALPHACMD) {
    switch (SkinCmdCode(m)) {
      case SKC_PARENTUPDATED:
        if (sd->Updating) {
          sd->Updating = false;
          this->Repaint();
          return;
        }
        break;
      case SKC_SETEXTFLAG:
        CommonWndProc(m, sd);
        if (sd->ExtFlag) PrepareCache();
        return;
    }
  } else {
    switch (m.Msg) {
      case WM_ERASEBKGND: m.Result = 1; return;
      case WM_PAINT: return WMPaint(reinterpret_cast<HDC>(m.WParam));
      case WM_PRINT: return WMPaint(reinterpret_cast<HDC>(m.WParam));
      case WM_MOVE:
        if (const TsGeneralData* section = sd->Section();
            section && (section->Transparency >= 1 || (section->HotTransparency >= 1 && sd->ControlIsActive()))) {
          sd->BGChanged = true;
          this->Repaint();
        }
        break;
      case WM_SIZE:
      case WM_WINDOWPOSCHANGING:
      case WM_WINDOWPOSCHANGED: RegionChanged = true; break;
      case WM_SETFOCUS:
      case CM_ENTER:
        if (!this->Enabled()) return;
        Base::WndProc(m);
        if (FadeTimer && FadeTimer->Enabled())
          FadeTimer->NextFrame();
        else
          sd->Invalidate();
        return;
      case WM_KILLFOCUS:
      case CM_EXIT:
        Pressed = false;
        if (m.Msg == WM_KILLFOCUS) hints_.Restore();
        if (!this->Enabled()) break;
        if (FadeTimer && FadeTimer->Enabled()) FreeFadeTimer(FadeTimer);
        Base::WndProc(m);
        sd->Focused = false;
        RegionChanged = true;
        sd->Invalidate();
        return;
      case WM_CAPTURECHANGED:
        // The press ends without a release here: hints come back, and no click follows.
        hints_.Restore();
        break;
      case WM_MOUSEMOVE:
        if (MouseInside && (Pressed || down_)) AfterPressMoved(m);
        break;
      case BM_SETSTYLE:
        // The system button would paint itself over the skin at once.
        m.LParam = FALSE;
        Base::WndProc(m);
        sd->Invalidate();
        return;
      case WM_ENABLE:
      case BM_SETSTATE:
      case CN_DRAWITEM:
      case CN_CTLCOLORBTN: return;
      case CM_DIALOGCHAR:
        // Alt+Space is the window menu's key, not a press.
        if (this->Enabled() && this->Focused() && m.WParam == VK_SPACE && !AltHeld(m.LParam)) {
          FreeFadeTimer(FadeTimer);
          Pressed = true;
          RegionChanged = true;
          sd->BGChanged = true;
          this->Repaint();
        }
        break;
      case CM_ENABLEDCHANGED:
        if (this->Visible()) {
          sd->Updating = false;
          sd->Invalidate();
        }
        break;
      case CM_TEXTCHANGED:
        sd->BGChanged = true;
        this->Repaint();
        return;
      case CM_MOUSEENTER:
        if (this->Enabled()) {
          sd->MouseAbove = true;
          FadeOrRepaint(FadeTimer, sd, false, fdIn, EventEnabled(aeMouseEnter, AnimatEvents));
        }
        break;
      case CM_MOUSELEAVE:
        if (this->Enabled()) {
          sd->MouseAbove = false;
          FadeOrRepaint(FadeTimer, sd, false, fdIn, EventEnabled(aeMouseLeave, AnimatEvents));
        }
        break;
      case CM_UIACTIVATE: sd->Updating = false; break;
    }
  }
  CommonWndProc(m, sd);
  Base::WndProc(m);
  switch (m.Msg) {
    case WM_SETFONT:
      sd->Updating = false;
      sd->Invalidate();
      break;
    case CM_VISIBLECHANGED:
      sd->BGChanged = true;
      this->Repaint();
      break;
    case CM_ACTIONUPDATE:
      if (auto* action = dynamic_cast<TCustomAction*>(this->Action())) this->SetEnabled(action->Enabled());
      break;
  }
}

template class TsButtonPattern<TButton>;
template class TsButtonPattern<TBitBtn>;

}  // namespace kw
