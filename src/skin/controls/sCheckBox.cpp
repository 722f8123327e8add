/*
 * Carries the skinned look shared by the check box and the radio button as one template over the
 * system button class, with each final kind choosing its glyph images. Painting runs from WM_PAINT
 * or WM_PRINT through WMPaint and PaintToDC into PrepareCache. PrepareCache draws the
 * parent-matched face, the caption, the glyph and the disabled look into the cache bitmap, which
 * is then copied to the DC in one piece. WndProc tries skin commands first, then focus and hover,
 * focus loss, the common handler, and then the skinned or unskinned map. A press sets Pressed
 * (plus space_down_ for the space key); the matching release clears it and calls UserCheck, and a
 * focus loss or mouse leave cancels it.
 */
#include "skin/controls/sCheckBox.h"

#include <algorithm>

#include "gui/GdiHandle.h"
#include "skin/controls/sRadioButton.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

// An image of the skin's GLOBALINFO section; -1 when there is none.
int GlobalMask(TsCommonData* state, const char* name) {
  TsSkinManager* manager = state->GetSkinManager();
  // Without a skin manager there is no skin, so there is no image either.
  if (!manager) return -1;
  return manager->GetMaskIndex(manager->CachedIndexes.GlobalInfo, skinfile::GlobalInfo, name);
}

// The cell size of a GLOBALINFO image: a third of an own bitmap's width and half its height,
// else the rectangle's share by image count and mask type.
SIZE MaskCell(TsSkinManager* manager, int index) {
  const TsMaskData& mask = manager->Masks[index];
  if (mask.Bmp) return {mask.Bmp->Width() / 3, mask.Bmp->Height() / 2};
  // For example, a 48×32 rectangle with ImageCount 3 and MaskType 1 gives a 16×16 cell; max(1, …)
  // keeps a zero count from dividing by zero.
  return {(mask.R.right - mask.R.left) / std::max<int>(1, mask.ImageCount),
          (mask.R.bottom - mask.R.top) / std::max<int>(1, mask.MaskType + 1)};
}

}  // namespace

template <class Base>
TsCheckPattern<Base>::TsCheckPattern(TComponent* owner, int category) : Base(owner) {
  skin_data_ = std::make_unique<TsCommonData>(this, false);
  skin_data_->ControlCategory = category;
  // Auto size starts on and word wrap off; Invalidate turns word wrap off again for as long as
  // auto size stays on.
  this->SetAutoSize(true);
  this->SetWordWrap(false);
}

template <class Base>
void TsCheckPattern<Base>::AfterConstruction() {
  Base::AfterConstruction();
  // Loaded repeats this once the streamed properties are in.
  skin_data_->Loaded();
}

template <class Base>
void TsCheckPattern<Base>::Loaded() {
  Base::Loaded();
  skin_data_->Loaded();
  // CanAutoSize leaves sizing to the base class while loading, so the skinned size is first worked
  // out here.
  this->AdjustSize();
}

template <class Base>
void TsCheckPattern<Base>::BeforeDestruction() {
  FreeFadeTimer(FadeTimer);
  Base::BeforeDestruction();
}

template <class Base>
void TsCheckPattern<Base>::ChangeLook() {
  // The size is fixed first, so the invalidated picture is rebuilt at the new size.
  if (this->AutoSize()) this->AdjustSize();
  skin_data_->Invalidate();
}

template <class Base>
void TsCheckPattern<Base>::SetDisabledKind(TsDisabledKind kind) {
  SetLookProperty(disabled_kind_, kind, skin_data_.get());
}

template <class Base>
void TsCheckPattern<Base>::SetGlyphChecked(const TBitmap& glyph) {
  // There is no equality check here: every assignment resizes and repaints.
  glyph_checked_.Assign(glyph);
  ChangeLook();
}

template <class Base>
void TsCheckPattern<Base>::SetGlyphUnChecked(const TBitmap& glyph) {
  glyph_unchecked_.Assign(glyph);
  ChangeLook();
}

template <class Base>
void TsCheckPattern<Base>::SetTextIndent(int value) {
  // An equal value returns early, which spares a resize and a repaint.
  if (value == text_indent_) return;
  text_indent_ = value;
  ChangeLook();
}

template <class Base>
void TsCheckPattern<Base>::SetMargin(int value) {
  if (value == margin_) return;
  margin_ = value;
  ChangeLook();
}

template <class Base>
void TsCheckPattern<Base>::SetShowFocus(bool value) {
  SetLookProperty(show_focus_, value, skin_data_.get());
}

template <class Base>
void TsCheckPattern<Base>::Invalidate() {
  Base::Invalidate();
  // Auto size measures the caption as a single line, so wrapping cannot stay on alongside it.
  if (this->AutoSize() && this->WordWrap()) this->SetWordWrap(false);
}

template <class Base>
void TsCheckPattern<Base>::ActionChange(TObject* sender, bool checkDefaults) {
  // Marked before the base applies the action's caption or state, so that the repaint rebuilds the
  // picture.
  skin_data_->BGChanged = true;
  Base::ActionChange(sender, checkDefaults);
  this->Repaint();
}

// ---- Geometry ----------------------------------------------------------------------------------

template <class Base>
RECT TsCheckPattern<Base>::CheckRect() {
  SIZE g{};
  // ListGlyph has already filled g, so its branch is empty. The priority is image list, then own
  // checked glyph, then the skin's size image.
  if (ListGlyph(g, nullptr)) {
  } else if (!glyph_checked_.Empty()) {
    g = {glyph_checked_.Width() / 3, glyph_checked_.Height() / 2};
  } else {
    const int index = SizeMaskIndex();
    // With no image at all, a fixed 16×16 box is placed at the corner, without alignment or
    // centering.
    if (index < 0) return {0, 0, 16, 16};
    g = MaskCell(skin_data_->GetSkinManager(), index);
  }
  // taLeftJustify keeps the caption left and moves the glyph to the right edge: with Width 100, a
  // 16-pixel glyph and margin 2, x is 82; otherwise x is the margin.
  const int x = this->Alignment() == taLeftJustify ? this->Width() - g.cx - margin_ : margin_;
  // The glyph is centered vertically: Height 20 and a 16-pixel glyph give y 2.
  const int y = (this->Height() - g.cy) / 2;
  return {x, y, x + g.cx, y + g.cy};
}

template <class Base>
bool TsCheckPattern<Base>::CanAutoSize(int& newWidth, int& newHeight) {
  // When unskinned or still loading, the base class does the sizing.
  if (!skin_data_->Skinned(false) || this->IsLoading()) return Base::CanAutoSize(newWidth, newHeight);
  // With auto size off, the current size stands and is still accepted.
  if (!this->AutoSize()) return true;
  const std::string caption = this->Caption();
  const SIZE t = caption.empty() ? SIZE{} : GetTextExtentFont(this->Font()->Handle(), caption);
  const RECT r = CheckRect();
  // Example: a 16×16 glyph, margin 2, caption extent 40×13 and indent 0 give width 16+4+40+0+8 =
  // 68 and height max(16, 17)+2 = 19; an empty caption gives width 20.
  newWidth = (r.right - r.left) + 2 * margin_ + (caption.empty() ? 0 : t.cx + text_indent_ + 8);
  newHeight = std::max<int>(r.bottom - r.top, t.cy + 2 * margin_) + 2;
  return true;
}

// ---- Painting ----------------------------------------------------------------------------------

template <class Base>
bool TsCheckPattern<Base>::Hot() {
  // A read-only control never shows the hover look.
  return skin_data_->ControlIsActive() && !ReadOnly();
}

template <class Base>
int TsCheckPattern<Base>::GlyphState() {
  // Pressed outranks hot.
  if (Pressed) return 2;
  return Hot() ? 1 : 0;
}

template <class Base>
void TsCheckPattern<Base>::DrawCheck() {
  TBitmap* cache = skin_data_->CacheBmp();
  // There is nothing to draw into until the cache has been built with a height.
  if (!cache || cache->Height() == 0) return;
  const RECT r = CheckRect();
  const int state = GlyphState();
  // Only the top row of cells is read: with 16-pixel cells, state 2 takes source x 32 to 48.
  auto drawCell = [&](TBitmap* glyph, SIZE cell) {
    glyph->SetPixelFormat(pf24bit);
    DrawMaskedCell({r.left, r.top, r.left + cell.cx, r.top + cell.cy},
                   {state * cell.cx, 0, state * cell.cx + cell.cx, cell.cy}, cache, glyph, EmptyCacheSource, false);
  };
  SIZE cell{};
  TBitmap item;
  // An image list glyph wins over own bitmaps and skin images.
  if (ListGlyph(cell, &item)) return drawCell(&item, cell);
  // The skin image is used unless a checked glyph is set; an unchecked glyph alone is not enough.
  if (glyph_checked_.Empty()) {
    const int index = StateMaskIndex();
    if (index < 0) return;
    SetMaskFillColor(clNoColor);
    DrawSkinGlyph(cache, {r.left, r.top}, state, 1, skin_data_->GetSkinManager()->Masks[index]);
    return;
  }
  // Own glyph bitmaps know no grayed look.
  TBitmap* glyph = this->Checked() ? &glyph_checked_ : &glyph_unchecked_;
  // If the bitmap for the current state is empty, nothing is drawn; with only a checked glyph set,
  // the unchecked state shows no glyph.
  if (!glyph->Empty()) drawCell(glyph, {glyph->Width() / 3, glyph->Height() / 2});
}

template <class Base>
void TsCheckPattern<Base>::DrawCaption() {
  const std::string caption = this->Caption();
  if (caption.empty()) return;
  const RECT check = CheckRect();
  // The text starts after the glyph's width, the indent, 3 pixels and the margin, plus 1 for the
  // check box: 16+0+3+2+1 = 22.
  const int x0 = (check.right - check.left) + text_indent_ + 3 + margin_ + (kCheckBox ? 1 : 0);
  const int w = this->Width(), h = this->Height();
  // The text rectangle stays clear of the glyph's side: from the margin to w−x0−2 when the glyph
  // is on the right, or from x0 to w−margin−2 otherwise.
  TRect r = this->Alignment() == taLeftJustify ? TRect{margin_, margin_, w - x0 - 2, h - margin_}
                                                : TRect{x0, margin_, w - margin_ - 2, h - margin_};
  // The check box's caption stands 1 pixel higher than the radio button's; its focus frame
  // does not.
  const int raised = kCheckBox ? 2 : 0;
  r.bottom -= raised;
  TCanvas* canvas = skin_data_->CacheBmp()->Canvas();
  // Wrapped text is centered horizontally; single-line text is centered vertically.
  WriteSkinDataText(canvas, caption, true, r, this->WordWrap() ? DT_WORDBREAK | DT_CENTER : DT_VCENTER,
                    skin_data_.get(), Hot());
  r.bottom += raised;
  // The dotted frame is the text rectangle with 2 pixels cut from the bottom and 1 from the top,
  // then grown by 1 on every side.
  if (this->Focused() && show_focus_) {
    r.bottom -= 2;
    r.top += 1;
    InflateRect(&r, 1, 1);
    DrawDottedRect(canvas, r);
  }
}

template <class Base>
void TsCheckPattern<Base>::PrepareCache() {
  TsCommonData* sd = skin_data_.get();
  sd->InitCacheBmp();
  TBitmap* cache = sd->CacheBmp();
  // The font is copied before the caption is measured and written.
  cache->Canvas()->Font()->Assign(*this->Font());
  const TsCacheSource source = GetParentCache(sd);
  const TPoint offset{this->Left(), this->Top()};
  // The face is taken from the parent's picture at the control's own position, so the background
  // matches what lies behind it.
  PaintControlFace(sd, source, true, Hot() ? 1 : 0, {0, 0, cache->Width(), this->Height()}, offset, cache, true);
  DrawCaption();
  DrawCheck();
  // The disabled look goes over face, caption and glyph alike, so it comes last.
  if (!this->Enabled()) ApplyDisabledKind(cache, disabled_kind_, this, offset, source);
  // Cleared last: the cache now matches the control.
  sd->BGChanged = false;
}

template <class Base>
void TsCheckPattern<Base>::PaintToDC(HDC dc) {
  // While a fade runs, its timer paints the frames: the check box skips every paint, the radio
  // button only those before the last step.
  if (FadeTimer && FadeTimer->Enabled() && (kCheckBox || FadeTimer->CurrentStep < FadeTimer->Iterations)) return;
  PrepareCache();
  PaintSkinBorders(skin_data_.get(), 0);
  TBitmap* cache = skin_data_->CacheBmp();
  // The whole cache is copied, so no erase is needed.
  BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
}

template <class Base>
void TsCheckPattern<Base>::WMPaint(HDC given) {
  // The mask fill takes the parent's color only for this paint and is reset afterwards.
  SetMaskFillColor(this->Parent() ? ColorToRGB(this->Parent()->Color()) : clNoColor);
  // A DC passed in the message is used as given; with none, one is taken for the window for this
  // scope.
  const TGivenOrOwnDC<TPaintScope> dc(given, this->Handle());
  // The DC's state is saved here and restored when the scope ends.
  const TSavedDC saved(dc.Get());
  // While the parent's picture is not ready nothing is painted; ParentUpdated repaints once it is.
  skin_data_->Updating = skin_data_->GetUpdating();
  if (!skin_data_->Updating) PaintToDC(dc.Get());
  SetMaskFillColor(clNoColor);
}

// ---- Window procedure --------------------------------------------------------------------------

template <class Base>
void TsCheckPattern<Base>::TakeFocus() {
  // A control that already has the focus, or cannot take it, is left alone.
  if (this->Focused() || !this->CanFocus()) return;
  this->SetClicksDisabled(true);
  ::SetFocus(this->Handle());
  this->SetClicksDisabled(false);
}

template <class Base>
void TsCheckPattern<Base>::ParentUpdated() {
  // A repaint happens only when the control was waiting on its parent or is half visible.
  if (!skin_data_->Updating && !skin_data_->HalfVisible) return;
  skin_data_->Updating = false;
  this->Repaint();
}

template <class Base>
void TsCheckPattern<Base>::LeftPress(TMessage& message) {
  // Set before the fade starts, so its first frame already uses the pressed cell.
  Pressed = true;
  FadeOrRepaint(FadeTimer, skin_data_.get(), true, fdIn,
                EventEnabled(aeMouseDown, AnimatEvents, skin_data_->GetSkinManager()));
  TakeFocus();
  // A double click also sets Pressed, so its release toggles just like a single press.
  if (message.Msg == WM_LBUTTONDBLCLK)
    this->DblClick();
  else
    Fire(this->OnMouseDown, this, mbLeft, MouseShiftState(message.WParam), message.XPos(), message.YPos());
}

template <class Base>
void TsCheckPattern<Base>::LeftRelease(TMessage& message) {
  // UserCheck can run handlers that free the control; OnMouseUp fires only if it still lives.
  TWeakRef<TControl> self(this);
  // A release without a press made here, such as one after the mouse left, toggles nothing.
  if (Pressed) {
    Pressed = false;
    UserCheck();
  }
  if (self) Fire(this->OnMouseUp, this, mbLeft, MouseShiftState(message.WParam), message.XPos(), message.YPos());
}

template <class Base>
void TsCheckPattern<Base>::SpaceDown() {
  Pressed = true;
  space_down_ = true;
  TakeFocus();
  // The space press gets no fade; the marked background rebuilds the pressed cell at once.
  skin_data_->BGChanged = true;
  this->Repaint();
  WORD key = VK_SPACE;
  Fire(this->OnKeyDown, this, key, KeyboardShiftState());
}

// Only the release of a space press made here toggles: any other key-up, or one after the focus
// went and came back, changes nothing.
template <class Base>
void TsCheckPattern<Base>::SpaceUp() {
  // As in LeftRelease, the key-up event waits until the control is known to be alive.
  TWeakRef<TControl> self(this);
  if (Pressed && space_down_) {
    Pressed = false;
    space_down_ = false;
    UserCheck();
  }
  WORD key = VK_SPACE;
  if (self) Fire(this->OnKeyUp, this, key, KeyboardShiftState());
}

template <class Base>
void TsCheckPattern<Base>::BMSetCheck(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  // For the check box, nothing more happens and the message goes no further; its fade starts from
  // CM_CHANGED.
  if constexpr (kCheckBox) {
    // A fade at its last step stays to finish; one still running is dropped.
    if (FadeTimer && FadeTimer->CurrentStep < FadeTimer->Iterations) FreeFadeTimer(FadeTimer);
  } else {
    // A running fade is stopped and a still picture is painted before the state changes.
    if (FadeTimer && FadeTimer->Enabled()) {
      FadeTimer->SetEnabled(false);
      sd->BGChanged = true;
      this->Repaint();
    }
    // Only 0 and 1 change the state; any other value, such as 2, leaves it as it is.
    if (message.WParam == 0 || message.WParam == 1) this->SetChecked(message.WParam == 1);
    FadeOrRepaint(FadeTimer, sd, true, fdIn, EventEnabled(aeMouseUp, AnimatEvents, skin_data_->GetSkinManager()));
  }
}

// The skinned map. A disabled control leaves presses and keys to the system; a read-only one
// swallows them.
template <class Base>
bool TsCheckPattern<Base>::HandleSkinned(TMessage& message) {
  const bool enabled = this->Enabled();
  const bool space = message.WParam == VK_SPACE;
  switch (message.Msg) {
    case SM_ALPHACMD:
      // Returns false, so the command still reaches the rest of the chain.
      if (SkinCmdCode(message) == SKC_PARENTUPDATED) ParentUpdated();
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Returning false lets the base class handle the message.
      if (!enabled) return false;
      // A read-only control returns true without acting, so the press never reaches the system
      // button.
      if (!ReadOnly()) LeftPress(message);
      return true;
    case WM_LBUTTONUP:
      if (!enabled) return false;
      if (!ReadOnly()) LeftRelease(message);
      return true;
    case WM_KEYDOWN:
      if (!enabled || !space) return false;
      if (!ReadOnly()) SpaceDown();
      return true;
    case WM_KEYUP:
      if (!enabled || !space) return false;
      if (!ReadOnly()) SpaceUp();
      return true;
    // The check box swallows the frame paint; the radio button passes it on.
    case WM_NCPAINT: return kCheckBox;
    case WM_ENABLE: return true;
    // A result of 1 reports the background as erased; the cache copy covers the whole area.
    case WM_ERASEBKGND: message.Result = 1; return true;
    // The system button printing itself too would cover the skin's picture.
    case WM_PAINT:
    case WM_PRINT: WMPaint(reinterpret_cast<HDC>(message.WParam)); return true;
    case BM_SETCHECK: BMSetCheck(message); return true;
    // The radio button swallows the system's pressed-state change; the check box passes it on.
    case BM_SETSTATE: return !kCheckBox;
    case CM_TEXTCHANGED:
      if (this->AutoSize()) this->AdjustSize();
      this->Repaint();
      return true;
    case CM_ENABLEDCHANGED:
      // The base class runs first, so Enabled already holds the new value when the repaint
      // happens.
      Base::WndProc(message);
      this->Repaint();
      return true;
    case CM_CHANGED:
      // Returns false afterwards, so the base class still processes the change.
      if (kCheckBox) FadeOrRepaint(FadeTimer, skin_data_.get(), true, fdIn,
                                   EventEnabled(aeMouseUp, AnimatEvents, skin_data_->GetSkinManager()));
      return false;
    default: return false;
  }
}

// The layer keeps the state itself: a read-only control refuses the system's click.
template <class Base>
bool TsCheckPattern<Base>::UnskinnedMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    // Pressed is kept in step while the system button still gets the press.
    case WM_KEYDOWN: Pressed = true; return false;
    case WM_LBUTTONUP:
    case WM_KEYUP: Pressed = false; return false;
    case WM_LBUTTONDBLCLK:
    // Swallowing CN_COMMAND keeps the base class from acting on the system button's click.
    case CN_COMMAND: return ReadOnly();
    default: return false;
  }
}

template <class Base>
void TsCheckPattern<Base>::BeforeSkinChange(int /*code*/) {
  FreeFadeTimer(FadeTimer);
}

template <class Base>
void TsCheckPattern<Base>::AfterSkinChange(int code) {
  // Loading a skin needs nothing more here.
  if (code == SKC_SKINLOADED) return;
  // The system button shows the state again.
  if (code == SKC_SKINREMOVED && this->HandleAllocated())
    SendMessageA(this->Handle(), BM_SETCHECK, this->CheckState(), 0);
  // Only the check box is resized on a skin update.
  if (code == SKC_SKINUPDATED && kCheckBox) this->AdjustSize();
  this->Repaint();
}

// The commands answered skinned or not; true when handled whole.
template <class Base>
bool TsCheckPattern<Base>::AnswerAnySkinCmd(TMessage& message) {
  // Control commands are tried first; the fade and cache commands only if those leave it.
  // SKC_REBUILDCACHE rebuilds and still passes on.
  return HandleControlSkinCmd(message, skin_data_.get(), *this) || AnswerFadeAndCacheCmd(message, this);
}

template <class Base>
void TsCheckPattern<Base>::CMMouseEnter() {
  TsCommonData* sd = skin_data_.get();
  // A repeated enter while MouseAbove is already set does nothing.
  if (!this->Enabled() || sd->MouseAbove) return;
  sd->MouseAbove = true;
  FadeOrRepaint(FadeTimer, sd, false, fdIn, EventEnabled(aeMouseEnter, AnimatEvents, skin_data_->GetSkinManager()));
}

template <class Base>
void TsCheckPattern<Base>::CMMouseLeave() {
  if (!this->Enabled()) return;
  skin_data_->MouseAbove = false;
  // Clearing Pressed means a release after the mouse has left toggles nothing.
  Pressed = false;
  FadeOrRepaint(FadeTimer, skin_data_.get(), false, fdIn,
                EventEnabled(aeMouseLeave, AnimatEvents, skin_data_->GetSkinManager()));
}

template <class Base>
void TsCheckPattern<Base>::WMSetFocus(TMessage& message) {
  // A disabled control drops the message, since the caller treats it as handled.
  if (!this->Enabled()) return;
  Base::WndProc(message);
  if (FadeTimer && FadeTimer->Enabled()) {
    // A running fade moves on a frame instead of repainting from scratch.
    FadeTimer->NextFrame();
  } else {
    skin_data_->BGChanged = true;
    this->Repaint();
  }
}

template <class Base>
bool TsCheckPattern<Base>::SkinnedFocusAndHover(TMessage& message) {
  switch (message.Msg) {
    // Returns false so the base class still sees enter and leave.
    case CM_MOUSEENTER: CMMouseEnter(); return false;
    case CM_MOUSELEAVE: CMMouseLeave(); return false;
    case WM_SETFOCUS:
    case CM_ENTER: WMSetFocus(message); return true;
    default: return false;
  }
}

// A press or a space held when the focus goes is over: its release toggles nothing.
template <class Base>
bool TsCheckPattern<Base>::FocusLost(TMessage& message, bool skinned) {
  // Cleared whether or not the control is skinned.
  Pressed = false;
  space_down_ = false;
  // When unskinned or disabled, the default chain continues.
  if (!skinned || !this->Enabled()) return false;
  if (FadeTimer && FadeTimer->Enabled()) FreeFadeTimer(FadeTimer);
  Base::WndProc(message);
  skin_data_->Focused = false;
  skin_data_->MouseAbove = false;
  skin_data_->Invalidate();
  return true;
}

template <class Base>
void TsCheckPattern<Base>::WndProc(TMessage& message) {
  // Skin commands are answered first, skinned or not.
  if (message.Msg == SM_ALPHACMD && AnswerAnySkinCmd(message)) return;
  const bool skinned = skin_data_->Skinned(false);
  if (skinned && SkinnedFocusAndHover(message)) return;
  // Focus loss is checked in both modes; its flags are cleared in both.
  if ((message.Msg == WM_KILLFOCUS || message.Msg == CM_EXIT) && FocusLost(message, skinned)) return;
  // A control that is not ready goes straight to the base, skipping the common handler.
  if (!ControlIsReady(this)) return Base::WndProc(message);
  if (CommonWndProc(message, skin_data_.get())) return;
  if (skinned ? HandleSkinned(message) : UnskinnedMessage(message)) return;
  Base::WndProc(message);
}

// ---- TsCheckBox --------------------------------------------------------------------------------

void TsCheckBox::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  // The free notification moves from the old list to the new one, so Notification can clear
  // images_ when that list is destroyed.
  if (images_) images_->RemoveFreeNotification(this);
  images_ = images;
  if (images_) images_->FreeNotification(this);
  ChangeLook();
}

void TsCheckBox::SetImgChecked(int index) {
  if (index == img_checked_) return;
  img_checked_ = index;
  // The size is redone, but the picture is invalidated only if the state currently shown uses this
  // index.
  if (AutoSize()) AdjustSize();
  if (Checked()) skin_data_->Invalidate();
}

void TsCheckBox::SetImgUnchecked(int index) {
  if (index == img_unchecked_) return;
  img_unchecked_ = index;
  if (AutoSize()) AdjustSize();
  if (!Checked()) skin_data_->Invalidate();
}

void TsCheckBox::Notification(TComponent* component, TOperation operation) {
  TsCheckPattern::Notification(component, operation);
  if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

bool TsCheckBox::ListGlyph(SIZE& cell, TBitmap* item) {
  // A negative index on either side falls back to own glyphs or the skin.
  if (!images_ || img_checked_ < 0 || img_unchecked_ < 0) return false;
  // A 48×32 list gives 16×16 cells.
  cell = {images_->Width() / 3, images_->Height() / 2};
  // A null item asks for the size only, as CheckRect does.
  if (item) ImageListToBitmap(item, images_, Checked() ? img_checked_ : img_unchecked_);
  return true;
}

int TsCheckBox::StateMaskIndex() {
  switch (State()) {
    case cbUnchecked: return GlobalMask(skin_data_.get(), skinfile::BoxUnChecked);
    case cbChecked: return GlobalMask(skin_data_.get(), skinfile::BoxChecked);
    case cbGrayed: return GlobalMask(skin_data_.get(), skinfile::BoxGrayed);
  }
  // Any state outside the three gets no image.
  return -1;
}

// The checked image sizes the glyph for every state.
int TsCheckBox::SizeMaskIndex() { return GlobalMask(skin_data_.get(), skinfile::BoxChecked); }

// ---- TsRadioButton -----------------------------------------------------------------------------

int TsRadioButton::StateMaskIndex() {
  return GlobalMask(skin_data_.get(), Checked() ? skinfile::RadioChecked : skinfile::RadioUnChecked);
}

void TsRadioButton::SetChecked(bool value) {
  // An unchanged value, or loading, gets the plain setter with no forced repaint.
  if (value == Checked() || IsLoading()) return TsCheckPattern::SetChecked(value);
  skin_data_->BGChanged = true;
  TsCheckPattern::SetChecked(value);
  Repaint();
}

// The template's bodies live in this file, so both bases are instantiated here.
template class TsCheckPattern<TCustomCheckBox>;
template class TsCheckPattern<TRadioButton>;

}  // namespace kw
