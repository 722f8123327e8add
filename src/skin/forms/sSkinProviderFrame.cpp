#include "skin/forms/sSkinProvider.h"

#include "gui/Application.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sVclUtils.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sMDIForm.h"

// The frame and title painted from the skin into the picture of the whole window, and the
// picture put on the window: the non-client area, the client's background, WM_PRINT.

namespace kw {

void TsSkinProvider::PaintTitleIcon() {
  if (!IconVisible()) return;
  const TRect r = IconRect();
  TBitmap* cache = FrameCache();
  if (TBitmap* glyph = title_icon_.Glyph(); !glyph->Empty()) {
    // The own picture, the skin's key colour see-through, fitted to the title unless its size is given.
    const int fit = IconSizeFor(HeaderHeight() - 2);
    const int w = title_icon_.Width ? title_icon_.Width : fit, h = title_icon_.Height ? title_icon_.Height : fit;
    glyph->SetPixelFormat(pf24bit);
    TransparentBlt(cache->Canvas()->Handle(), r.left, r.top, w, h, glyph->Canvas()->Handle(), 0, 0, glyph->Width(),
                   glyph->Height(), ColorToPixel24(ColorToRGB(clNoColor)));
    return;
  }
  if (IconWidth() == 0) return;
  HICON icon = form_->Icon()->Handle();
  if (!icon && Application) icon = Application->Icon()->Handle();
  if (!icon) {
    TIcon* shell = IconWidth() > 16 && ProgramLargeIcon() ? ProgramLargeIcon() : ProgramSmallIcon();
    if (shell) icon = shell->Handle();
  }
  if (!icon) icon = LoadIconA(nullptr, IDI_APPLICATION);
  // An icon from a resource is drawn from its own picture of this size when it has one, not
  // shrunk from its large one.
  if (icon != title_icon_source_ || title_icon_size_.cx != IconWidth() || title_icon_size_.cy != IconHeight()) {
    title_icon_sized_.Reset(
        static_cast<HICON>(CopyImage(icon, IMAGE_ICON, IconWidth(), IconHeight(), LR_COPYFROMRESOURCE)));
    title_icon_source_ = icon;
    title_icon_size_ = {IconWidth(), IconHeight()};
  }
  HICON sized = title_icon_sized_.Get();
  DrawIconEx(cache->Canvas()->Handle(), r.left, r.top, sized ? sized : icon, IconWidth(), IconHeight(), 0, nullptr,
             DI_NORMAL);
}

void TsSkinProvider::PaintCaptionText(const TRect& titleRect) {
  TCanvas* canvas = FrameCache()->Canvas();
  canvas->Font()->Assign(*form_->Font());
  canvas->Font()->SetHeight(GetCaptionFontSize());
  TFontStyles style = canvas->Font()->Style();
  style.Include(fsBold);
  canvas->Font()->SetStyle(style);
  const int iconRight = IconVisible() ? IconRect().right : 0;
  const std::string text = CutTextToWidth(canvas, form_->Caption(), FormWidth() - ButtonsWidth() - iconRight - 6);
  TRect r{(IconVisible() ? IconWidth() : 0) + SysBorderWidth() + 4, titleRect.top, FormWidth() - ButtonsWidth() - 6,
          titleRect.bottom};
  if (r.right <= r.left || text.empty()) return;
  const int titleIndex = Manager()->GetSkinIndex(TitleSkinSection());
  WriteSectionText(canvas, text, true, r, DrawTextFlagsFor(form_, caption_alignment_) | DT_VCENTER | DT_SINGLELINE,
                   titleIndex, form_active_, Manager());
}

void TsSkinProvider::PaintTitle(const TRect& titleRect) {
  TsSkinManager* manager = Manager();
  TBitmap* cache = FrameCache();
  const std::string title = TitleSkinSection();
  const int titleIndex = manager->GetSkinIndex(title);
  // A title's first cell is its active look, the second its inactive one.
  const int state = form_active_ ? 0 : 1;
  if (titleIndex >= 0)
    PaintSection(titleIndex, title, MakeCacheSource(cache, 0, 0), true, state, titleRect, {0, 0}, cache, manager);
  PaintTitleIcon();
  if (VisibleButtonCount() > 0) {
    const int bar = manager->GetMaskIndex(skin_data_->SkinIndex, skin_data_->SkinSection(), skinfile::TitleBar);
    if (manager->IsValidMaskIndex(bar)) {
      const TsMaskData& m = manager->Masks[bar];
      const int count = std::max<int>(m.ImageCount, 1);
      const int piece = m.Bmp ? m.Bmp->Width() / 9 * 2 : (m.R.right - m.R.left) / (count * 3) * 2;
      const TRect r{FormWidth() - piece - ButtonsWidth(), 0, FormWidth(), titleRect.bottom};
      DrawSkinMask(cache, r, true, MakeCacheSource(cache, 0, 0), m, state, true, manager);
    }
  }
  // The background under the buttons, for their hot and pressed repaints.
  const int bgWidth = ButtonsWidth() + SysBorderWidth();
  buttons_bg_->SetSize(bgWidth, HeaderHeight());
  BitBlt(buttons_bg_->Canvas()->Handle(), 0, 0, bgWidth, HeaderHeight(), cache->Canvas()->Handle(),
         FormWidth() - bgWidth, 0, SRCCOPY);
  PaintCaptionButtons();
  PaintMDIButtons();
  PaintCaptionText(titleRect);
}

void TsSkinProvider::PaintFrame() {
  TsSkinManager* manager = Manager();
  if (!form_ || !manager || BeingCreated() || !skin_data_->BGChanged) {
    first_paint_done_ = first_paint_done_ || (form_ && !BeingCreated());
    skin_data_->Updating = false;
    return;
  }
  UpdateSystemMenu();  // the buttons drawn are those the menu allows
  TBitmap* cache = FrameCache();
  const int width = FormWidth(), height = FormHeight();
  const TRect titleRect{0, 0, width, SysBorderHeight() + CaptionHeight() + (IsIconic() ? 1 : 0)};
  if (CanRepaintTitleOnly()) {
    BitBlt(cache->Canvas()->Handle(), 0, 0, title_bmp_->Width(), title_bmp_->Height(),
           title_bmp_->Canvas()->Handle(), 0, 0, SRCCOPY);
    PaintTitle(titleRect);
    first_paint_done_ = true;
    skin_data_->Updating = false;
    return;
  }
  region_changed_ = true;  // the region follows the rebuilt frame
  if (manager->IsValidSkinIndex(skin_data_->SkinIndex)) {
    cache->SetSize(width, height);
    PaintSection(skin_data_->SkinIndex, skin_data_->SkinSection(), EmptyCacheSource, true, 0, {0, 0, width, height},
                 {0, 0}, cache, manager);
  }
  if (grip_mode_ == gmRightBottom) {
    const int grip = manager->GetMaskIndex(GlobalInfoIndex(), skinfile::GlobalInfo, skinfile::GripImage);
    if (manager->IsValidMaskIndex(grip)) {
      const TsMaskData& m = manager->Masks[grip];
      const SIZE size = CellSize(m);
      DrawSkinGlyph(cache, {width - size.cx - SysBorderWidth(), height - size.cy - SysBorderHeight()},
                    ButtonStateNormal, GlyphOpaque, m);
    }
  }
  PaintMenuLine();
  if (const TsGeneralData* section = skin_data_->Section();
      section && section->ReservedBoolean && (!title_bmp_ || title_bmp_->Width() != width))
    SaveTitleBmp();
  if (CaptionHeight() > 0) PaintTitle(titleRect);
  PaintMDIArea();
  menu_changed_ = false;
  first_paint_done_ = true;
  skin_data_->Updating = false;
}

// A skin's form section may ask for title-only repaints: while the menu, the width and the height
// stay, the title strip saved from the last full picture is put back and the title painted again.
bool TsSkinProvider::CanRepaintTitleOnly() const {
  const TsGeneralData* section = skin_data_->Section();
  return !menu_changed_ && section && section->ReservedBoolean && title_bmp_ && title_bmp_->Width() == FormWidth() &&
         FrameCache()->Height() == FormHeight() && CaptionHeight() > 0;
}

void TsSkinProvider::SaveTitleBmp() {
  TBitmap* cache = FrameCache();
  const int height = CaptionHeight() + SysBorderHeight();
  title_bmp_ = NewBitmap24(cache->Width(), height);
  BitBlt(title_bmp_->Canvas()->Handle(), 0, 0, cache->Width(), height, cache->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TsSkinProvider::PaintAll(HDC dc) {
  int top = SysBorderHeight() + CaptionHeight() + (IsIconic() ? 1 : 0);
  if (skin_data_->BGChanged) {
    if (!CanRepaintTitleOnly() || !Bordered()) full_repaint_ = !first_paint_done_;
    PaintFrame();
    skin_data_->BGChanged = false;
    skin_data_->Updating = false;
  }
  TBitmap* cache = FrameCache();
  if (!cache || cache->Width() == 0) return;
  HDC src = cache->Canvas()->Handle();
  const int bw = form_->BorderWidth();
  top += HasMenuLine() ? MenuLineCount() * MenuHeight() : 0;
  const int width = FormWidth(), height = FormHeight(), cacheW = cache->Width(), cacheH = cache->Height();
  BitBlt(dc, 0, 0, width, HeaderHeight(), src, 0, 0, SRCCOPY);
  BitBlt(dc, 0, top + bw, SysBorderWidth() + bw, cacheH, src, 0, top + bw, SRCCOPY);
  const int bottom = BottomFrameHeight();
  BitBlt(dc, bottom, height - bottom, width - bottom, bottom, src, SysBorderWidth() + bw, height - bottom, SRCCOPY);
  const int rightX = cacheW - SysBorderWidth() - bw;
  BitBlt(dc, rightX, top + bw, SysBorderHeight() + bw, cacheH, src, rightX, top + bw, SRCCOPY);
}

void TsSkinProvider::PaintForm(HDC dc, bool sendUpdated) {
  if (painting_ || !form_) return;
  painting_ = true;
  // A child named by SKC_SETCMDVALUE is painted alone; a form whose picture depends on what lies
  // under it (ExtFlag) rebuilt that picture when the flag was set.
  if (skin_data_->CmdValue == 0) {
    if (!skin_data_->ExtFlag && skin_data_->BGChanged) {
      PaintFrame();
      skin_data_->BGChanged = false;
    }
    RECT client = FormClientRect();
    const POINT origin{ClientOffsetX(), ClientOffsetY()};
    CopyCacheToDC(form_, skin_data_.get(), origin, client, dc, full_repaint_);
    PaintGraphicControls(dc, form_, {0, 0});
    if (!sendUpdated) full_repaint_ = false;
    BroadcastParentUpdated(form_);
    TMessage m = MakeSkinCmd(SKC_PARENTUPDATED);
    BroadcastToAdapter(m);
    full_repaint_ = false;
  } else {
    PaintChild(dc, reinterpret_cast<TControl*>(skin_data_->CmdValue));
  }
  painting_ = false;
}

// One child painted where it stands; one that is not opaque over the form's picture.
void TsSkinProvider::PaintChild(HDC dc, TControl* child) {
  if (!child || child->Parent() != form_) return;
  const int w = child->Width(), h = child->Height();
  TSavedDC saved(dc);
  OffsetViewportOrgEx(dc, child->Left(), child->Top(), nullptr);
  IntersectClipRect(dc, 0, 0, w, h);
  if (!child->ControlStyle().Contains(csOpaque)) {
    auto bmp = NewBitmap24(w, h);
    BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, FrameCache()->Canvas()->Handle(), child->Left() + ClientOffsetX(),
           child->Top() + ClientOffsetY(), SRCCOPY);
    child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), 0);
    BitBlt(dc, 0, 0, w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
  } else {
    child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  }
}

void TsSkinProvider::PaintClient() {
  const TPaintScope paint(form_->Handle());
  const HDC dc = paint.Get();
  skin_data_->Updating = skin_data_->GetUpdating();
  // While a child is maximized only that one shows.
  bool shows = true;
  if (TsSkinProvider* parent = ParentProvider(); parent && !shared_.mdiCreating && parent->ChildIsMaximized())
    shows = parent->form_->ActiveMDIChild() == form_;
  if (shows && !in_animation_ && !skin_data_->Updating && !form_->IsDestroying()) PaintForm(dc, true);
}

void TsSkinProvider::WMNCPaint() {
  if (in_animation_ || !Showing() || BeingCreated() || form_->IsDestroying() || IsLoading() ||
      skin_data_->Updating)
    return;
  if (BehindMaximizedSibling()) return;
  RefreshMenuOwnerDrawOnce();
  if (region_changed_ && !region_busy_ && (Bordered() || ThickBorderless())) {
    FillRegionAreas();
    region_changed_ = false;
    SetFormRegion(true);
  }
  TWindowFrameDC dc(form_->Handle());
  if (ThickBorderless())
    PaintBorderStrips(dc.Get());
  else
    PaintAll(dc.Get());
  frame_on_screen_ = true;
  if (mdi_form_) mdi_form_->ConnectToClient();
}

// An MDI parent's client window shows the skin's MDI area, taken from this picture.
void TsSkinProvider::PaintMDIArea() {
  TsSkinManager* manager = Manager();
  if (!manager || form_->FormStyle() != fsMDIForm || !form_->ClientHandle()) return;
  const int index = manager->GetSkinIndex(skinfile::MDIArea);
  if (index < 0) return;
  RECT area{}, window{};
  GetWindowRect(form_->ClientHandle(), &area);
  GetWindowRect(form_->Handle(), &window);
  OffsetRect(&area, -window.left, -window.top);
  TBitmap* cache = FrameCache();
  PaintSection(index, skinfile::MDIArea, MakeCacheSource(cache, 0, 0), true, 0, TRect{area.left, area.top, area.right, area.bottom},
               {area.left, area.top}, cache, manager);
}

bool TsSkinProvider::ThickBorderless() const {
  return form_->BorderStyle() == bsNone && form_->HandleAllocated() &&
         (GetWindowLongA(form_->Handle(), GWL_STYLE) & WS_THICKFRAME);
}

// A sizing frame without a caption: only its own thickness of the picture, all round, so the
// client area under the frame's inner edge is left to the client.
void TsSkinProvider::PaintBorderStrips(HDC dc) {
  if (skin_data_->BGChanged) {
    PaintFrame();
    skin_data_->BGChanged = false;
  }
  TBitmap* cache = FrameCache();
  if (!cache || cache->Width() == 0) return;
  HDC src = cache->Canvas()->Handle();
  const int t = form_->BorderWidth() + 3, w = cache->Width(), h = cache->Height();
  BitBlt(dc, 0, 0, w, t, src, 0, 0, SRCCOPY);
  BitBlt(dc, 0, t, t, h - 2 * t, src, 0, t, SRCCOPY);
  BitBlt(dc, 0, h - t, w, t, src, 0, h - t, SRCCOPY);
  BitBlt(dc, w - t, t, t, h - 2 * t, src, w - t, t, SRCCOPY);
}

void TsSkinProvider::WMPaint(TMessage& message) {
  if (Showing() && !BeingCreated()) {
    PaintClient();
    if (form_->OnPaint) form_->OnPaint(form_);
    // An MDI child is shown and activated while its window is being made, when its frame
    // cannot be painted yet: the frame follows its first client paint.
    if (!frame_on_screen_) SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
    if (shared_.mdiCreating && IsMDIChild()) MaximizeCreatedChild();
  } else {
    OldWndProc(message);
  }
  message.Result = 1;
}

void TsSkinProvider::WMPrint(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  if (!Showing() || IsLoading() || BeingCreated() || form_->IsDestroying() || skin_data_->Updating ||
      BehindMaximizedSibling())
    return;
  RefreshMenuOwnerDrawOnce();
  if (ThickBorderless())
    PaintBorderStrips(dc);
  else
    PaintAll(dc);
  {
    TSavedDC saved(dc);
    SetWindowOrgEx(dc, -ClientOffsetX(), -ClientOffsetY(), nullptr);
    RECT client = FormClientRect();
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    PaintForm(dc, false);
  }
  if (form_->OnPaint) form_->OnPaint(form_);
}

}  // namespace kw
