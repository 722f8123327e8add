/*
 * Paints a group box through the skin: PrepareCache builds the whole box in the skin data's cache
 * bitmap (the parent's picture or colour behind the caption strip, the section's face, the
 * caption, border sides), and PaintToDC copies it to a DC and paints the graphic children over it.
 * The picture is rebuilt only when BGChanged or HalfVisible is set. Unskinned or not ready,
 * messages other than handled skin commands go straight to TGroupBox.
 */
#include "skin/controls/sGroupBox.h"

#include <algorithm>

#include "skin/controls/sControlShared.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sMaskPixels.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace kw {

TsGroupBox::TsGroupBox(TComponent* owner) : TGroupBox(owner) {
  ControlStyle().Exclude(csOpaque);
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccGroupBox;
}

TsGroupBox::~TsGroupBox() = default;

void TsGroupBox::AfterConstruction() {
  TGroupBox::AfterConstruction();
  // A box made in code gets no Loaded, so the skin data is set up here as well.
  skin_data_->Loaded();
}

void TsGroupBox::Loaded() {
  TGroupBox::Loaded();
  skin_data_->Loaded();
}

void TsGroupBox::SetCaptionLayout(TsGroupCaptionLayout layout) {
  if (layout == caption_layout_) return;
  caption_layout_ = layout;
  // Layout moves only the caption, so a box without one needs no repaint.
  if (!Caption().empty()) skin_data_->Invalidate();
}

void TsGroupBox::SetCaptionYOffset(int offset) {
  if (offset == caption_y_offset_) return;
  caption_y_offset_ = offset;
  skin_data_->Invalidate();
}

void TsGroupBox::SetCaptionSkin(const std::string& section) {
  if (section == caption_skin_) return;
  caption_skin_ = section;
  skin_data_->Invalidate();
}

void TsGroupBox::AdjustClientRect(RECT& rect) {
  if (IsDestroying()) return;
  TGroupBox::AdjustClientRect(rect);
  // Children start caption_y_offset_ lower than TGroupBox puts them; a negative offset raises
  // them.
  rect.top += caption_y_offset_;
}

int TsGroupBox::CaptionHeight() {
  TCanvas* canvas = skin_data_->CacheBmp()->Canvas();
  canvas->Font()->Assign(*Font());
  // Measured with the box's font on the cache canvas, so the cache bitmap must exist: a text
  // height of 13 gives 15, and never less than 6.
  return std::max(4, canvas->TextHeight("W")) + 2;
}

RECT TsGroupBox::CaptionRect() {
  const bool skinned = skin_data_->Skinned();
  TCanvas* canvas = skin_data_->CacheBmp()->Canvas();
  canvas->Font()->Assign(*Font());
  const int w = Width(), tw = canvas->TextWidth(Caption());
  RECT r{0, 0, 0, CaptionHeight()};
  // Only a skinned caption moves: offset 5 on height 15 gives 0..20, offset -4 gives -4..11.
  if (skinned) {
    r.bottom += caption_y_offset_;
    if (caption_y_offset_ < 0) r.top = caption_y_offset_;
  }
  // For width 200 and caption width 50: left 6 (right 64), centre 70 (right 128), right 136 (right
  // 194).
  switch (caption_layout_) {
    case clTopLeft: r.left = 6; break;
    case clTopCenter: r.left = (w - tw - 10) / 2; break;
    case clTopRight: r.left = w - tw - 14; break;
  }
  // A caption wider than the box starts at 0 and ends at the box's right edge, e.g. 300 in 200
  // gives 0..200.
  r.left = std::max(0, static_cast<int>(r.left));
  r.right = std::min(w, static_cast<int>(r.left) + tw + 8);
  if (r.right - r.left < 2 * bevel_width_) {
    r.left -= bevel_width_;
    r.right += bevel_width_;
  }
  return r;
}

void TsGroupBox::PaintCaption(const RECT& rect, const TsCacheSource& source) {
  TsCommonData* sd = skin_data_.get();
  TsSkinManager* manager = sd->GetSkinManager();
  TBitmap* cache = sd->CacheBmp();
  // The background behind the caption: its own section (state 1 while focused), else the CHECKBOX
  // section over the parent's picture, else the parent's flat colour; with neither picture nor
  // parent nothing is laid down.
  if (!caption_skin_.empty()) {
    PaintSection(manager->GetSkinIndex(caption_skin_), caption_skin_, source, true, Focused() ? 1 : 0, rect,
                 {Left(), Top()}, cache, manager);
  } else if (source.Ready) {
    PaintSection(manager->GetSkinIndex("CHECKBOX"), "CHECKBOX", source, true, 0, rect, {Left(), Top()}, cache, manager);
  } else if (Parent()) {
    FillDCRect(cache->Canvas()->Handle(), rect, ColorToRGB(Parent()->Color()));
  }
  TRect text = rect;
  TCanvas* canvas = cache->Canvas();
  canvas->Font()->Assign(*Font());
  canvas->Brush()->SetStyle(bsClear);
  WriteSkinDataText(canvas, Caption(), Enabled(), text, DT_CENTER | DT_NOPREFIX, sd, false);
}

void TsGroupBox::PrepareCache() {
  TsCommonData* sd = skin_data_.get();
  sd->InitCacheBmp();
  const TsCacheSource source = GetParentCache(sd);
  const RECT caption = CaptionRect();
  TBitmap* cache = sd->CacheBmp();
  const int strip = HeightOf(caption);
  if (source.Ready) {
    BitBlt(cache->Canvas()->Handle(), 0, 0, Width(), strip, source.Bmp->Canvas()->Handle(), source.X + Left(),
           source.Y + Top(), SRCCOPY);
  } else if (Parent()) {
    FillDCRect(cache->Canvas()->Handle(), {0, 0, Width(), strip}, ColorToRGB(Parent()->Color()));
  }
  // With a raised caption the face starts at the top; otherwise at half the caption's height (7
  // for 15), so the frame's top edge runs through the caption.
  const int frameTop = caption_y_offset_ < 0 ? 0 : HeightOf(caption) / 2;
  PaintControlFace(sd, source, true, 0, {0, frameTop, Width(), Height()}, {Left(), Top()}, cache, true);
  if (!Caption().empty()) PaintCaption(caption, source);
  PaintSkinBorderSides(sd, 0, SideBottomLeft | SideBottomRight);
  sd->BGChanged = false;
}

void TsGroupBox::PaintToDC(HDC dc) {
  TsCommonData* sd = skin_data_.get();
  if (!sd->Skinned() || IsDestroying() || !Visible()) return;
  sd->Updating = sd->GetUpdating();
  if (sd->Updating) return;
  // Decided from the last paint's flags, before HalfVisible is measured anew: a box that was
  // partly outside its parent's client area gets a fresh picture.
  const bool rebuild = sd->HalfVisible || sd->BGChanged;
  if (sd->RepaintIfMoved() && Parent()) {
    const RECT client = Parent()->ClientRect();
    const POINT topLeft{Left() + 1, Top() + 1}, bottomRight{Left() + Width() - 1, Top() + Height() - 1};
    // Partly visible when either corner, taken one pixel inside, falls outside the parent's client
    // area.
    sd->HalfVisible = !(PtInRect(&client, topLeft) && PtInRect(&client, bottomRight));
  } else {
    sd->HalfVisible = false;
  }
  if (rebuild && !sd->ExtFlag) PrepareCache();
  CopyCacheToDC(this, sd, {0, 0}, {0, 0, Width(), Height()}, dc);
  PaintGraphicControls(dc, this, {0, 0});
  if (dc == Canvas()->CurrentHandle()) BroadcastParentUpdated(this);
}

void TsGroupBox::Paint() {
  if (skin_data_->Skinned(true))
    PaintToDC(Canvas()->Handle());
  else
    TGroupBox::Paint();
}

void TsGroupBox::Dispatch(TMessage& message) {
  if (message.Msg == CM_FONTCHANGED) {
    TGroupBox::Dispatch(message);
    // The caption is measured and drawn on the cache canvas, so the new font goes there after
    // TGroupBox takes it.
    skin_data_->CacheBmp()->Canvas()->Font()->Assign(*Font());
    if (!Caption().empty()) skin_data_->Invalidate();
    return;
  }
  TGroupBox::Dispatch(message);
}

void TsGroupBox::AfterChildrenKnow(int code) {
  if (code != SKC_SKINLOADED) Repaint();
}

// The skin commands of a skinned group box; true when handled whole.
bool TsGroupBox::HandleSkinCommand(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  switch (SkinCmdCode(message)) {
    case SKC_PARENTUPDATED:
      // The parent is painted: PaintToDC may proceed again.
      sd->Updating = false;
      if (Visible()) Repaint();
      return true;
    default: return AnswerContainerCmd(message, sd, this);
  }
}

bool TsGroupBox::SkinnedMessage(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  switch (message.Msg) {
    case SM_ALPHACMD: return HandleSkinCommand(message);
    case WM_PRINT: PaintToDC(reinterpret_cast<HDC>(message.WParam)); return false;
    case CM_VISIBLECHANGED:
    case WM_WINDOWPOSCHANGED: sd->BGChanged = true; return false;
    case WM_MOVE: sd->BGChanged = sd->BGChanged || sd->RepaintIfMoved(); return false;
    case CM_TEXTCHANGED: sd->Invalidate(); return true;
    case WM_SETFOCUS:
    // Focus changes bypass CommonWndProc and go to TGroupBox alone.
    case WM_KILLFOCUS: TGroupBox::WndProc(message); return true;
    case WM_ERASEBKGND: message.Result = 1; return true;
    default: return false;
  }
}

void TsGroupBox::WndProc(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  // Skin commands are offered to the shared handler first, whether or not the box is skinned.
  if (message.Msg == SM_ALPHACMD && HandleControlSkinCmd(message, sd, *this)) return;
  if (!ControlIsReady(this) || !sd->Skinned()) return TGroupBox::WndProc(message);
  if (SkinnedMessage(message)) return;
  CommonWndProc(message, sd);
  TGroupBox::WndProc(message);
}

}  // namespace kw
