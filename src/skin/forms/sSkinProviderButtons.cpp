/*
 * Picks the caption-button images from the skin's masks, lays out the form's system, title and
 * MDI-child buttons from right to left, and draws them into the frame cache bitmap. RepaintButton
 * then redraws a single button and copies it to the window. InitButtons fills each button record's
 * ImageIndex once. ButtonImageFor and ButtonEnabled then choose, per hit code, the image and the
 * enabled look for the current window state. The paint methods swap that image in only while
 * drawing. RepaintButton needs a finished first paint and a cache as wide as the form, because it
 * restores each button's background from kept bitmaps before drawing over it.
 */
#include "skin/forms/sSkinProvider.h"

#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sSkinManager.h"

// The caption buttons: their images from the skin, where they stand, and how they are drawn in
// each state into the picture of the window.

namespace kw {

// If the global section has a big close image, every image comes from the global section.
// Otherwise all of them come from the form's own skin section, and MDI buttons copy the big ones.
void TsSkinProvider::InitButtons() {
  TsSkinManager* manager = Manager();
  const int global = GlobalInfoIndex();
  // With no manager, no global section or no form, every index keeps its previous value.
  if (!manager || global < 0 || !form_) return;
  auto globalMask = [&](const char* name) { return manager->GetMaskIndex(global, skinfile::GlobalInfo, name); };
  button_close_.ImageIndex = globalMask(skinfile::BIconClose);
  if (button_close_.ImageIndex >= 0) {
    const TFormBorderStyle style = form_->BorderStyle();
    // Other border styles get the small images, but only when the skin actually has a small close
    // image.
    if (style == bsSingle || style == bsSizeable || globalMask(skinfile::SIconClose) < 0) {
      button_min_.ImageIndex = globalMask(skinfile::BIconMin);
      button_max_.ImageIndex = globalMask(skinfile::BIconMax);
    } else {
      button_close_.ImageIndex = globalMask(skinfile::SIconClose);
      button_min_.ImageIndex = globalMask(skinfile::SIconMin);
      button_max_.ImageIndex = globalMask(skinfile::SIconMax);
    }
    button_help_.ImageIndex = globalMask(skinfile::BIconHelp);
    if (form_->FormStyle() == fsMDIForm) {
      button_mdi_min_.ImageIndex = globalMask(skinfile::SIconMin);
      button_mdi_max_.ImageIndex = globalMask(skinfile::SIconMax);
      button_mdi_close_.ImageIndex = globalMask(skinfile::SIconClose);
      // Only the small minimize is tested: when it is missing, all three MDI indexes take the big
      // images, even if a small close or maximize was found.
      if (button_mdi_min_.ImageIndex < 0) {
        button_mdi_min_.ImageIndex = button_min_.ImageIndex;
        button_mdi_max_.ImageIndex = button_max_.ImageIndex;
        button_mdi_close_.ImageIndex = button_close_.ImageIndex;
      }
    }
  } else {
    auto formMask = [&](const char* name) { return manager->GetMaskIndex(skin_data_->SkinIndex, skinfile::Form, name); };
    button_min_.ImageIndex = formMask(skinfile::BIconMin);
    button_max_.ImageIndex = formMask(skinfile::BIconMax);
    button_close_.ImageIndex = formMask(skinfile::BIconClose);
    button_help_.ImageIndex = formMask(skinfile::BIconHelp);
    if (form_->FormStyle() == fsMDIForm) {
      button_mdi_min_.ImageIndex = button_min_.ImageIndex;
      button_mdi_max_.ImageIndex = button_max_.ImageIndex;
      button_mdi_close_.ImageIndex = button_close_.ImageIndex;
    }
  }
  title_button_image_ = globalMask(skinfile::TitleButton);
  // Overwrites the title_button_image_ just read from the global section with a value that falls
  // back to the form section.
  UpdateTitleButtonImages();
}

// Title buttons that follow the skin are drawn with its title-button image (the global one,
// else the form section's own).
void TsSkinProvider::UpdateTitleButtonImages() {
  TsSkinManager* manager = Manager();
  if (!manager) return;
  // Buttons with UseSkinData false get -1, so only their glyph is drawn.
  int image = manager->GetMaskIndex(GlobalInfoIndex(), skinfile::GlobalInfo, skinfile::TitleButton);
  if (!manager->IsValidMaskIndex(image))
    image = manager->GetMaskIndex(skin_data_->SkinIndex, skin_data_->SkinSection(), skinfile::TitleButton);
  title_button_image_ = image;
  for (int i = 0; i < title_buttons_.Count(); ++i)
    title_buttons_.Items(i)->ImageIndex = title_buttons_.Items(i)->UseSkinData ? image : -1;
}

// The restore image of a maximized (or, for minimize, iconic) window; the record's own else.
int TsSkinProvider::ButtonImageFor(int hitCode) const {
  TsSkinManager* manager = Manager();
  // The restore image is the global BIconNorm when present, else the form section's.
  auto restoreImage = [&] {
    const int global = manager->GetMaskIndex(GlobalInfoIndex(), skinfile::GlobalInfo, skinfile::BIconNorm);
    return global >= 0 ? global : manager->GetMaskIndex(skin_data_->SkinIndex, skinfile::Form, skinfile::BIconNorm);
  };
  switch (hitCode) {
    case HTMAXBUTTON:
      if (IsMaximized()) return restoreImage();
      // An iconic window's maximize reads the global BIconMax directly, not the record, so it is
      // -1 when the global section lacks one.
      if (IsIconic()) return manager->GetMaskIndex(GlobalInfoIndex(), skinfile::GlobalInfo, skinfile::BIconMax);
      return button_max_.ImageIndex;
    case HTMINBUTTON: return IsIconic() ? restoreImage() : button_min_.ImageIndex;
    case HTCLOSE: return button_close_.ImageIndex;
    case HTHELP: return button_help_.ImageIndex;
    case HTMDIMIN: return button_mdi_min_.ImageIndex;
    case HTMDICLOSE: return button_mdi_close_.ImageIndex;
    case HTMDIMAX: {
      // The maximized child's middle button shows restore: the small global normal image, else the
      // form section's big one.
      const int small = manager->GetMaskIndex(GlobalInfoIndex(), skinfile::GlobalInfo, skinfile::SIconNorm);
      return small >= 0 ? small : manager->GetMaskIndex(skin_data_->SkinIndex, skinfile::Form, skinfile::BIconNorm);
    }
    default: return -1;
  }
}

bool TsSkinProvider::ButtonEnabled(int hitCode) const {
  switch (hitCode) {
    // Maximize on a maximized form acts as restore, so it follows the restore rule; minimize
    // likewise while iconic.
    case HTMAXBUTTON: return IsMaximized() ? RestoreEnabled() : MaximizeEnabled();
    case HTMINBUTTON: return IsIconic() ? RestoreEnabled() : MinimizeEnabled();
    // The maximized child's own rules.
    case HTMDIMIN: return !shared_.activeChild || shared_.activeChild->MinimizeEnabled();
    case HTMDIMAX: return !shared_.activeChild || shared_.activeChild->RestoreEnabled();
    default: return true;
  }
}

void TsSkinProvider::DrawButton(TsCaptionButton& button, bool enabled) {
  TsSkinManager* manager = Manager();
  if (!manager || !manager->IsValidMaskIndex(button.ImageIndex)) return;
  // Every button of an inactive form draws faded, as does any disabled button.
  const int mode = !form_active_ || !enabled ? GlyphFaded : GlyphOpaque;
  DrawSkinGlyph(FrameCache(), {button.Rect.left, button.Rect.top}, button.State, mode, manager->Masks[button.ImageIndex]);
}

void TsSkinProvider::PaintCaptionButtons() {
  // Buttons not placed in this pass keep an empty rect, which RepaintButton treats as absent.
  button_min_.Rect = button_max_.Rect = button_close_.Rect = button_help_.Rect = TRect{0, 0, 0, 0};
  if (!form_) return;
  // x starts at the inner right edge and moves to each placed button's left, so close, maximize,
  // minimize and help line up right to left, and title buttons continue further left.
  int x = FormWidth() - SysBorderWidth();
  // Centres h in the caption plus border; images under 16 pixels sit 2 lower. Example: caption 22,
  // border 4, h 14 gives (22-14+4)/2+2 = 8.
  auto top = [&](int h) { return (CaptionHeight() - h + SysBorderHeight()) / 2 + (h < 16 ? 2 : 0); };
  auto place = [&](TsCaptionButton& button, int hitCode) {
    const int w = SysButtonWidth(button), h = SysButtonHeight(button);
    button.Rect.right = x;
    button.Rect.left = x - w;
    button.Rect.top = top(h);
    button.Rect.bottom = button.Rect.top + h;
    // The state-dependent image is used only for this draw, so the record keeps what InitButtons
    // set.
    const int saved = button.ImageIndex;
    button.ImageIndex = ButtonImageFor(hitCode);
    DrawButton(button, ButtonEnabled(hitCode));
    button.ImageIndex = saved;
    x = button.Rect.left;
  };
  if (form_->BorderIcons().Contains(biSystemMenu) && system_menu_) {
    place(button_close_, HTCLOSE);
    if (MaximizeVisible()) place(button_max_, HTMAXBUTTON);
    if (MinimizeVisible()) place(button_min_, HTMINBUTTON);
    if (form_->BorderIcons().Contains(biHelp)) place(button_help_, HTHELP);
  }
  // The title buttons, as high as the system ones.
  const int h = SysButtonHeight(button_close_);
  for (int i = 0; i < title_buttons_.Count(); ++i) {
    TsTitleButton& button = *title_buttons_.Items(i);
    // Title buttons take the close button's height and their own width.
    button.ImageIndex = button.UseSkinData ? title_button_image_ : -1;  // also for buttons added since
    button.Rect = {x - TitleButtonWidth(button), top(h), x, top(h) + h};
    PaintTitleButton(button, !form_active_ || !button.Enabled ? GlyphFaded : GlyphOpaque);
    x = button.Rect.left;
  }
}

// The skin's image in the button's state, then its glyph centred (the glyph's bottom-left
// colour see-through), a pixel lower right while pressed.
void TsSkinProvider::PaintTitleButton(TsTitleButton& button, int mode) {
  TsSkinManager* manager = Manager();
  TBitmap* cache = FrameCache();
  const TRect& r = button.Rect;
  if (manager && manager->IsValidMaskIndex(button.ImageIndex)) {
    DrawSkinGlyph(cache, {r.left, r.top}, button.State, mode, manager->Masks[button.ImageIndex]);
  }
  TBitmap* glyph = button.Glyph();
  if (glyph->Empty()) return;
  // The glyph is made 24-bit before its bottom-left pixel is read as the TransparentBlt key
  // colour.
  glyph->SetPixelFormat(pf24bit);
  const int shift = button.State == ButtonStatePressed ? 1 : 0;
  // Example: rect 20 wide, glyph 16 wide gives left+2, or left+3 while pressed.
  const int x = r.left + (r.right - r.left - glyph->Width()) / 2 + shift;
  const int y = r.top + (r.bottom - r.top - glyph->Height()) / 2 + shift;
  TransparentBlt(cache->Canvas()->Handle(), x, y, glyph->Width(), glyph->Height(), glyph->Canvas()->Handle(), 0, 0,
                 glyph->Width(), glyph->Height(), ColorToPixel24(ColorToRGB(glyph->Canvas()->Pixel(0, glyph->Height() - 1))));
}

// One state's size of the small button image; 16 square without one.
SIZE TsSkinProvider::MDIButtonSize() const {
  TsSkinManager* manager = Manager();
  const int image = button_mdi_close_.ImageIndex;
  // All three MDI buttons share the close image's cell size.
  if (!manager || !manager->IsValidMaskIndex(image)) return {16, 16};
  return CellSize(manager->Masks[image]);
}

int TsSkinProvider::MDIButtonWidth() const { return MDIButtonSize().cx; }
int TsSkinProvider::MDIButtonHeight() const { return MDIButtonSize().cy; }

void TsSkinProvider::PaintMDIButtons() {
  button_mdi_min_.Rect = button_mdi_max_.Rect = button_mdi_close_.Rect = TRect{0, 0, 0, 0};
  // They stand on the menu line and restore their background from its picture.
  if (!ChildIsMaximized() || !HasMenuLine() || MenuHeight() <= 0) return;
  const int w = MDIButtonWidth(), h = MDIButtonHeight();
  // Example: header 50, menu 20, h 16 gives 50-2-16-1 = 31, centring the buttons in the menu line
  // that ends at the header's bottom.
  const int top = HeaderHeight() - (MenuHeight() - h) / 2 - h - 1;
  const int right = FormWidth() - SysBorderWidth();
  auto place = [&](TsCaptionButton& button, int hitCode, int left) {
    button.Rect = TRect{left, top, left + w, top + h};
    const int saved = button.ImageIndex;
    button.ImageIndex = ButtonImageFor(hitCode);
    DrawButton(button, ButtonEnabled(hitCode));
    button.ImageIndex = saved;
  };
  // Buttons step by w+1 with a 1-pixel gap: with w 16 and right 600, close, max and min start at
  // 583, 566 and 549.
  place(button_mdi_close_, HTMDICLOSE, right - w - 1);
  place(button_mdi_max_, HTMDIMAX, right - 2 * (w + 1));
  place(button_mdi_min_, HTMDIMIN, right - 3 * (w + 1));
}

void TsSkinProvider::RepaintButton(int hitCode) {
  TsCaptionButton* button = ButtonOf(hitCode);
  TsTitleButton* titleButton = TitleButtonOf(hitCode);
  const TRect* rect = ButtonRectOf(hitCode);
  TsSkinManager* manager = Manager();
  // Before the first paint, after a width change, or without a handle, the kept backgrounds would
  // not line up with the cache, so nothing is drawn.
  if (!rect || !manager || IsRectEmpty(rect) || !first_paint_done_ || !FrameCache() ||
      FrameCache()->Width() != FormWidth() || !form_->HandleAllocated())
    return;
  // The child's minimize button keeps its picture while the child cannot be minimized.
  if (hitCode == HTMDIMIN && !ButtonEnabled(HTMDIMIN)) return;
  const TRect& r = *rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // buttons_bg_ is aligned to the frame's right edge: with bg width 200, cache 800 and r.left 700,
  // the copy starts at bg x 100. Menu-line buttons instead copy from menu_line_bmp_, shifted by
  // the line's top.
  TBitmap* cache = FrameCache();
  // The maximized MDI child's buttons stand on the menu line, whose background is kept whole.
  if (hitCode == HTMDIMIN || hitCode == HTMDIMAX || hitCode == HTMDICLOSE)
    BitBlt(cache->Canvas()->Handle(), r.left, r.top, w, h, menu_line_bmp_->Canvas()->Handle(), r.left,
           r.top - MenuLineTop(), SRCCOPY);
  else
    BitBlt(cache->Canvas()->Handle(), r.left, r.top, w, h, buttons_bg_->Canvas()->Handle(),
           buttons_bg_->Width() - (cache->Width() - r.left), r.top, SRCCOPY);
  const int image = ButtonImageFor(hitCode);
  // A hot or pressed button shows plainly on an inactive form too.
  auto modeFor = [&](bool enabled, int state) {
    return !enabled || (state == ButtonStateNormal && !form_active_) ? GlyphFaded : GlyphOpaque;
  };
  // Title buttons go through PaintTitleButton so their glyph is redrawn over the skin image.
  if (titleButton) {
    PaintTitleButton(*titleButton, modeFor(titleButton->Enabled, titleButton->State));
  } else if (manager->IsValidMaskIndex(image)) {
    DrawSkinGlyph(cache, {r.left, r.top}, button->State, modeFor(ButtonEnabled(hitCode), button->State),
                  manager->Masks[image]);
  }
  // Only the button's rectangle goes from the cache to the window frame, leaving the rest of the
  // frame untouched.
  TWindowFrameDC dc(form_->Handle());
  BitBlt(dc.Get(), r.left, r.top, w, h, cache->Canvas()->Handle(), r.left, r.top, SRCCOPY);
}

}  // namespace kw
