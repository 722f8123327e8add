/*
 * Paints and drives the skinned up-down without any skin data of its own. The window procedure
 * reads the DefaultManager's active flag and sends paints to PaintSkinned, which paints each half
 * through PaintButton into a bitmap and copies it into the DC. button_state_ is shared: HitTest
 * sets the hot state, PressButton the pressed one, and the button-up and mouse-leave handlers
 * reset it. PaintButton reads the manager's cached scroll-button indexes, or a named section's,
 * and maps button_state_ to a paint state of 0 to 2 for each half.
 */
#include "skin/controls/sUpDown.h"

#include <algorithm>

#include "gui/GdiHandle.h"
#include "skin/controls/sPageControl.h"
#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinCommands.h"
#include "skin/core/win32/sSkinManager.h"

namespace kw {

namespace {

struct TButtonIndexes {
  // -1 marks an index the skin lacks; the painter checks each one with the manager's validity
  // tests.
  int Section = -1, Mask = -1, Texture = -1, HotTexture = -1, Glyph = -1;
};

// The scroll-bar button sections of buttons 0 (top) to 3 (right).
TButtonIndexes ScrollButtonIndexes(const TsCachedIndexes& c, int button) {
  // Any button number other than 0 to 2 takes the right-button sections.
  switch (button) {
    case 0: return {c.ScrollBtnTop, c.ScrollBtnTopMask, c.ScrollBtnTopTexture, c.ScrollBtnTopHotTexture, c.ScrollBtnTopGlyph};
    case 1:
      return {c.ScrollBtnLeft, c.ScrollBtnLeftMask, c.ScrollBtnLeftTexture, c.ScrollBtnLeftHotTexture, c.ScrollBtnLeftGlyph};
    case 2:
      return {c.ScrollBtnBottom, c.ScrollBtnBottomMask, c.ScrollBtnBottomTexture, c.ScrollBtnBottomHotTexture,
              c.ScrollBtnBottomGlyph};
    default:
      return {c.ScrollBtnRight, c.ScrollBtnRightMask, c.ScrollBtnRightTexture, c.ScrollBtnRightHotTexture,
              c.ScrollBtnRightGlyph};
  }
}

// The parent's picture; not ready when it has none.
TsCacheSource QueryParentCache(TControl* control) {
  return QueryCache(control->Parent());
}

}  // namespace

TsUpDown::TsUpDown(TComponent* owner) : TCustomUpDown(owner) { ControlStyle().Exclude(csDoubleClicks); }

void TsUpDown::SetShowInaccessibility(bool value) {
  if (value == show_inaccessibility_) return;
  show_inaccessibility_ = value;
  Repaint();
}

void TsUpDown::SetDisabledKind(TsDisabledKind kind) {
  if (kind == disabled_kind_) return;
  disabled_kind_ = kind;
  Repaint();
}

void TsUpDown::SetButtonState(int state) {
  if (state == button_state_) return;
  button_state_ = state;
  Repaint();
}

void TsUpDown::SetButtonSkin(const std::string& section) {
  if (section == button_skin_) return;
  button_skin_ = section;
  // Invalidate defers the repaint rather than painting at once as the other setters do.
  Invalidate();
}

TsSkinManager* TsUpDown::Manager() {
  // A page control's own manager wins, so buttons on it follow that skin; otherwise DefaultManager
  // is used, which may be null.
  if (auto* pages = dynamic_cast<TsPageControl*>(Parent())) return pages->SkinData()->GetSkinManager();
  return DefaultManager;
}

RECT TsUpDown::FirstButtonRect() {
  // Example: a vertical 16x31 control gives {0,0,16,15}, and the second button takes the remaining
  // 16 pixels.
  return Vertical() ? RECT{0, 0, Width(), Height() / 2} : RECT{0, 0, Width() / 2, Height()};
}

int TsUpDown::FirstLimit() const { return Vertical() ? Max() : Min(); }
int TsUpDown::SecondLimit() const { return Vertical() ? Min() : Max(); }

bool TsUpDown::AtLimit(int button) {
  // Buttons 0 (top) and 3 (right) are spent at Max, and 1 (left) and 2 (bottom) at Min.
  return Position() == (button == 0 || button == 1 ? (button == 0 ? Max() : Min()) : (button == 2 ? Min() : Max()));
}

void TsUpDown::PaintButton(TBitmap* bmp, int button) {
  TsSkinManager* manager = Manager();
  if (!manager || !bmp) return;
  const bool second = button >= 2;
  POINT offset{0, 0};
  // The bitmap comes sized like the first button. For the second it is resized to what is left and
  // offset past the first, so an odd size gives the extra pixel to it. Example: Height 31 with a
  // bitmap 15 high gives offset.y 15 and a height of 16.
  if (second) {
    if (button == 2) {
      offset.y = bmp->Height();
      bmp->SetSize(bmp->Width(), Height() - bmp->Height());
    } else {
      offset.x = bmp->Width();
      bmp->SetSize(Width() - bmp->Width(), bmp->Height());
    }
  }
  const int w = bmp->Width(), h = bmp->Height();
  // A zero-sized button paints nothing.
  if (w < 1 || h < 1) return;
  const TButtonIndexes cached = ScrollButtonIndexes(manager->CachedIndexes, button);
  TButtonIndexes use = cached;
  // A named section replaces the section, mask and textures, but the glyph stays the scroll-bar
  // arrow. A name the skin lacks keeps all the scroll-bar indexes.
  if (!button_skin_.empty()) {
    const int index = manager->GetSkinIndex(button_skin_);
    if (index >= 0)
      use = {index, manager->GetMaskIndex(index, button_skin_, skinfile::BordersMask),
             manager->GetTextureIndex(index, button_skin_, skinfile::Pattern),
             manager->GetTextureIndex(index, button_skin_, skinfile::HotPattern), cached.Glyph};
  }
  if (!manager->IsValidSkinIndex(use.Section)) return;
  // Each half reads only its own states. The second maps 2 (hot) to 1 and 4 (pressed) to 2; the
  // first maps 1 and 3 the same way. Any other state draws the button normal.
  const int state = second ? (button_state_ == 2 ? 1 : button_state_ == 4 ? 2 : 0)
                           : (button_state_ == 1 ? 1 : button_state_ == 3 ? 2 : 0);
  const TsCacheSource source = QueryParentCache(this);
  // The button's place in the parent, so its background lines up with the parent's picture behind
  // it.
  const TPoint at{Left() + offset.x, Top() + offset.y};
  const std::string& name = manager->Sections[use.Section].Name;
  PaintSectionBgCached(use.Section, use.Texture, use.HotTexture, name, source, state, {0, 0, w, h}, at, bmp, manager);
  if (manager->IsValidMaskIndex(use.Mask))
    DrawSkinMask(bmp, {0, 0, w, h}, true, source, manager->Masks[use.Mask], state, true);

  if (manager->IsValidMaskIndex(use.Glyph)) {
    const TsMaskData& glyph = manager->Masks[use.Glyph];
    int cw = 0, ch = 0;
    // A glyph bitmap less than twice the button's height is read as three images across and two
    // down; otherwise the mask rectangle and its counts give the cell. Example: a 27x18 glyph in a
    // 15-high button gives 9x9 cells.
    if (glyph.Bmp && glyph.Bmp->Height() / 2 < h) {
      cw = glyph.Bmp->Width() / 3;
      ch = glyph.Bmp->Height() / 2;
    } else {
      // A damaged skin's counts are taken as 1.
      cw = WidthOf(glyph.R) / std::max<int>(1, glyph.ImageCount);
      ch = HeightOf(glyph.R) / std::max<int>(1, glyph.MaskType + 1);
    }
    const int x = (w - cw) / 2, y = (h - ch) / 2;
    // A glyph larger than the button is not drawn.
    if (x >= 0 && y >= 0) DrawSkinGlyph(bmp, {x, y}, state, 1, glyph);
  }

  // A disabled button, or one at its limit with ShowInaccessibility on, is blended against the
  // parent's picture when one is ready, else shaded toward the parent's colour.
  if (!Enabled() || (show_inaccessibility_ && AtLimit(button))) {
    if (source.Ready)
      ApplyDisabledKind(bmp, disabled_kind_, Parent(), at, source);
    else if (Parent())
      PaintShadow(bmp, {0, 0, w + 1, h + 1}, 60, ColorToRGB(Parent()->Color()), 0, 0);
  }
}

void TsUpDown::PaintSkinned(HDC dc) {
  const bool vertical = Vertical();
  const int first = vertical ? 0 : 1;
  // Vertical paints button 0 and then 2; horizontal paints 1 and then 3.
  std::unique_ptr<TBitmap> bmp = vertical ? NewBitmap24(Width(), Height() / 2) : NewBitmap24(Width() / 2, Height());
  PaintButton(bmp.get(), first);
  BitBlt(dc, 0, 0, bmp->Width(), bmp->Height(), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
  const int half = vertical ? Height() / 2 : Width() / 2;
  // A fresh bitmap is needed because PaintButton resized the first one.
  bmp = vertical ? NewBitmap24(Width(), half) : NewBitmap24(half, Height());
  PaintButton(bmp.get(), first + 2);
  BitBlt(dc, vertical ? 0 : half, vertical ? half : 0, bmp->Width(), bmp->Height(), bmp->Canvas()->Handle(), 0, 0,
         SRCCOPY);
}

// Every hit test repaints the buttons, except over a spent one, which only loses the hot state.
void TsUpDown::HitTest(POINT screen) {
  if (!HandleAllocated()) return;
  ::ScreenToClient(Handle(), &screen);
  const RECT first = FirstButtonRect();
  const bool inFirst = PtInRect(&first, screen);
  if (show_inaccessibility_ && Position() == (inFirst ? FirstLimit() : SecondLimit())) {
    button_state_ = 0;
    return;
  }
  // While pressed the state is kept, so moving over the other half does not make it hot. The
  // repaint happens either way.
  if (button_state_ != (inFirst ? 1 : 2) && !pressed_) button_state_ = inFirst ? 1 : 2;
  Repaint();
}

// A press on a hot button shows it pressed while the position can still move toward Max (the
// first button) or Min (the second).
void TsUpDown::PressButton() {
  if (button_state_ == 1 && Position() < Max())
    SetButtonState(3);
  else if (button_state_ == 2 && Position() > Min())
    SetButtonState(4);
}

void TsUpDown::SkinCmd(TMessage& message) {
  switch (SkinCmdCode(message)) {
    case SKC_SKINREMOVED:
    case SKC_SKINUPDATED:
      // Only changes to DefaultManager repaint; the command still goes on to the base.
      if (reinterpret_cast<TsSkinManager*>(message.LParam) == DefaultManager) Repaint();
      break;
    // Answered here and not passed to the base.
    case SKC_QUERYSKINNED: return AnswerSkinned(message);
  }
  TCustomUpDown::WndProc(message);
}

// The print is the paint into the DC given.
void TsUpDown::WMPrint(TMessage& message) {
  message.Msg = WM_PAINT;
  WndProc(message);
  // The caller gets its own message back.
  message.Msg = WM_PRINT;
}

// True when the skin painted the buttons.
bool TsUpDown::WMPaint(TMessage& message) {
  if (!Manager()) return false;
  const auto& c = Manager()->CachedIndexes;
  // Both sections of the orientation's pair must exist, else the native paint runs.
  const bool sections = Vertical() ? c.ScrollBtnTop >= 0 && c.ScrollBtnBottom >= 0
                                   : c.ScrollBtnLeft >= 0 && c.ScrollBtnRight >= 0;
  if (!sections) return false;
  {
    // A DC passed in WParam is painted into as given; otherwise a paint scope on the handle
    // supplies one, closed at the end of the block before Result is set.
    const TGivenOrOwnDC<TPaintScope> dc(reinterpret_cast<HDC>(message.WParam), Handle());
    PaintSkinned(dc.Get());
  }
  message.Result = 0;
  return true;
}

void TsUpDown::WMLButtonUp(TMessage& message) {
  TCustomUpDown::WndProc(message);
  if (pressed_) {
    pressed_ = false;
    // The released button turns hot again unless the press took it to Max (the first button) or
    // Min (any other state, which hands the hot look to the second).
    if (button_state_ == 3) {
      if (!(show_inaccessibility_ && Position() == Max())) SetButtonState(1);
    } else if (!(show_inaccessibility_ && Position() == Min())) {
      SetButtonState(2);
    }
  }
  // Result 1 is set whether or not a press was tracked.
  message.Result = 1;
}

// The mouse; true when handled whole.
bool TsUpDown::MouseMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_NCHITTEST:
      TCustomUpDown::WndProc(message);
      // The base handles the hit test first, so its Result stands. The coordinates are read as
      // signed because screen positions can be negative on multiple monitors.
      HitTest({static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))});
      return true;
    case WM_LBUTTONDOWN:
      TCustomUpDown::WndProc(message);
      // pressed_ is set before PressButton so HitTest keeps the state for the rest of the press.
      pressed_ = true;
      PressButton();
      message.Result = 1;
      return true;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK:
      TCustomUpDown::WndProc(message);
      // A double click presses again without setting pressed_, so the button-up that follows
      // restores no hot state.
      PressButton();
      return true;
    case WM_LBUTTONUP: WMLButtonUp(message); return true;
    case CM_MOUSELEAVE:
      TCustomUpDown::WndProc(message);
      pressed_ = false;
      // Leaving clears both the press and the hot state.
      SetButtonState(0);
      return true;
    default: return false;
  }
}

void TsUpDown::WndProc(TMessage& message) {
  // Whether to skin is read from DefaultManager alone, even where Manager() picks a page control's
  // manager.
  const bool skinned = DefaultManager && DefaultManager->SkinData()->Active;
  switch (message.Msg) {
    case SM_ALPHACMD: return SkinCmd(message);
    case WM_PRINT: return WMPrint(message);
    case WM_PAINT:
      if (skinned && WMPaint(message)) return;
      break;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
      if (!skinned) break;
      // Reports the background as handled, so no default erase or frame is drawn under the skinned
      // buttons.
      message.Result = 1;
      return;
    default:
      // Every other message is offered to the mouse map before the base.
      if (MouseMessage(message)) return;
  }
  TCustomUpDown::WndProc(message);
}

}  // namespace kw
