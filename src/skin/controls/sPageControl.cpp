/*
 * Skins a tab control by building one picture of it in its skin data's cache bitmap: the tab strip
 * is laid over what lies under the control, and the body is painted from a section chosen by the
 * side the tabs sit on. WM_PAINT copies that picture to the screen. Each tab is drawn into a small
 * bitmap taken from the picture and then copied back. Tab sheets paint by copying their own piece
 * of the same picture, and they pass cache, colour and repaint queries up to the page control.
 * When single-line tabs overflow, a skinned up-down replaces the strip's native arrows, and the
 * tab under the mouse is repainted hot as it moves. WndProc runs each message through these stages
 * in order: tab hints, skin commands, the skinned map, the common handler, a pre-default map, the
 * base handler and a post-default step.
 */
#include "skin/controls/sPageControl.h"

#include <algorithm>

#include <commctrl.h>

#include "gui/GdiHandle.h"
#include "gui/HintWindow.h"
#include "gui/ImgList.h"
#include "skin/controls/sControlShared.h"
#include "skin/controls/sUpDown.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/sGraphUtils.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sRedraw.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace kw {

namespace {

// The colour in which the region of the up-down's first button is cut out.
constexpr TColor RegionKey = 0xFF0100;

// The control's font turned by `angle` tenths of a degree.
TFontHandle MakeAngledFont(const TFont& font, int angle) {
  // The struct starts zeroed, so width and the other fields not set below keep GDI's defaults; the
  // weight is always normal and the face is always Arial, whatever the control's font says.
  LOGFONTA lf{};
  lf.lfHeight = font.Height();
  // Escapement and orientation both take the angle, so the glyphs turn together with the baseline.
  lf.lfEscapement = lf.lfOrientation = angle;
  lf.lfWeight = FW_NORMAL;
  lf.lfItalic = font.Style().Contains(fsItalic);
  lf.lfUnderline = font.Style().Contains(fsUnderline);
  lf.lfStrikeOut = font.Style().Contains(fsStrikeOut);
  lf.lfCharSet = font.Charset();
  lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
  return TFontHandle(CreateFontIndirectA(&lf));
}

}  // namespace

// ---- TsPageControl ------------------------------------------------------------------------------

TsPageControl::TsPageControl(TComponent* owner) : TPageControl(owner) {
  // The skin data exists from construction on, so every later call can dereference skin_data_
  // without a check.
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccPageControl;
}

TsPageControl::~TsPageControl() = default;

void TsPageControl::AfterConstruction() {
  TPageControl::AfterConstruction();
  skin_data_->Loaded();
}

void TsPageControl::Loaded() {
  TPageControl::Loaded();
  skin_data_->Loaded();
  // CheckUpDown returns at once while loading, so it is called again here, once the streamed
  // properties are in.
  CheckUpDown();
}

void TsPageControl::CreateWnd() {
  TPageControl::CreateWnd();
  // A new window takes its style from the properties again, so the hot-track bit has to be brought
  // in line with the skin each time a handle is made.
  SyncNativeHotTrack();
}

// The skin paints hot tabs itself; the strip's own hot tracking would draw its plain look over
// them (and again, on its own timer, over the tab the mouse left).
void TsPageControl::SyncNativeHotTrack() {
  if (!HandleAllocated()) return;
  const LONG style = GetWindowLongA(Handle(), GWL_STYLE);
  // TCS_HOTTRACK stays set only when HotTrack is on and the control is not skinned; a skinned
  // control clears it even when HotTrack is true.
  const LONG wanted = HotTrack() && !Skinned() ? style | TCS_HOTTRACK : style & ~TCS_HOTTRACK;
  // The style is written only on a real change, so no needless WM_STYLECHANGING/WM_STYLECHANGED
  // pair reaches BeforeDefaultHandling, which answers those by marking the picture stale and
  // repainting.
  if (wanted != style) SetWindowLongA(Handle(), GWL_STYLE, wanted);
}

bool TsPageControl::CacheBuilt() {
  TBitmap* cache = skin_data_->CacheBmp();
  // A zero-width control never counts as built, so children asking for its picture keep waiting
  // rather than take an empty one.
  return cache && !skin_data_->BGChanged && cache->Width() == Width() && cache->Height() == Height() && Width() > 0;
}

int TsPageControl::VisibleTabCount() {
  int count = 0;
  for (int i = 0; i < PageCount(); ++i) count += Pages(i)->TabVisible() ? 1 : 0;
  return count;
}

RECT TsPageControl::PageTabRect(int page) {
  // Out-of-range or hidden pages give an empty rect. Otherwise the strip's item is looked up by
  // the sheet's TabIndex, not by the page index.
  if (page < 0 || page >= PageCount() || !Pages(page)->TabVisible()) return {};
  return TabRect(Pages(page)->TabIndex());
}

RECT TsPageControl::TabsRect() {
  // TabsRect and PageRect split the control at the same edge, so the strip and the body meet
  // without overlap. With no visible tabs, both are the whole control.
  RECT r{0, 0, Width(), Height()};
  if (VisibleTabCount() == 0) return r;
  const RECT d = DisplayRect();
  switch (TabPosition()) {
    // Example: with the display rect's top at 24, the strip runs from 0 to 20 and PageRect starts
    // at 20.
    case tpTop: r.bottom = d.top - 4; break;
    case tpBottom: r.top = d.bottom + 1; break;
    case tpLeft: r.right = d.left - 1; break;
    case tpRight: r.left = d.right + 1; break;
  }
  return r;
}

RECT TsPageControl::PageRect() {
  RECT r{0, 0, Width(), Height()};
  if (VisibleTabCount() == 0) return r;
  const RECT d = DisplayRect();
  switch (TabPosition()) {
    case tpTop: r.top = d.top - 4; break;
    case tpBottom: r.bottom = d.bottom + 1; break;
    case tpLeft: r.left = d.left - 1; break;
    case tpRight: r.right = d.right + 1; break;
  }
  return r;
}

RECT TsPageControl::SkinTabRect(int page, bool active) {
  RECT r = PageTabRect(page);
  // The unchanged native rect is returned for button styles, when there is no active page, and for
  // an empty or out-of-range tab.
  if (page < 0 || page >= PageCount() || !ActivePage() || Style() != tsTabs || IsRectEmpty(&r)) return r;
  const int a = active ? 1 : 0;
  if (active)
    r.bottom -= 1;
  else {
    r.bottom += 3;
    r.right -= 1;
  }
  // Example for tpTop with a native rect {10,2,70,22}. Active: the bottom becomes 21, inflating by
  // (2,1) gives {8,1,72,22}, and bottom+2 gives {8,1,72,24}. Inactive: the bottom becomes 25 and
  // the right 69, then bottom+2 gives {10,2,69,27}.
  switch (TabPosition()) {
    case tpTop:
      InflateRect(&r, 2 * a, a);
      r.bottom += 2;
      break;
    case tpBottom:
      InflateRect(&r, 2 * a, a);
      r.top -= 2;
      r.bottom += active ? 1 : -3;
      break;
    case tpLeft:
      InflateRect(&r, 0, 1);
      r.right += 2;
      if (active)
        InflateRect(&r, 1, 1);
      else {
        r.bottom -= 4;
        r.right += 2;
      }
      break;
    case tpRight:
      InflateRect(&r, 1, 0);
      OffsetRect(&r, -1, -1);
      if (active) {
        InflateRect(&r, 1, 1);
        r.bottom += 3;
      } else {
        r.bottom -= 2;
      }
      break;
  }
  return r;
}

// Every tab, the active one included, is tested with its inactive rect, and the first match in
// page order wins where rects overlap; -1 means no tab.
int TsPageControl::TabAtPoint(POINT p) {
  for (int i = 0; i < PageCount(); ++i) {
    if (!Pages(i)->TabVisible()) continue;
    const RECT r = SkinTabRect(i, false);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// Rows count from 1. With fewer than two rows every tab is in row 1. PaintTabs draws rows in
// ascending order.
int TsPageControl::TabRow(int page) {
  const int rows = RowCount();
  if (rows < 2) return 1;
  const RECT tab = PageTabRect(page), strip = TabsRect();
  const int w = std::max<int>(1, WidthOf(tab)), h = std::max<int>(1, HeightOf(tab));
  switch (TabPosition()) {
    // Example with tab height 20: a bottom at 22 gives (22+10)/20 = 1, and a bottom at 42 gives
    // (42+10)/20 = 2. Bottom and right strips count back from the row count.
    case tpTop: return (tab.bottom + h / 2) / h;
    case tpLeft: return (tab.right + w / 2) / w;
    case tpRight: return rows - (tab.right - strip.left + w / 2) / w + 1;
    case tpBottom: return rows - (tab.bottom - strip.top + h / 2) / h + 1;
  }
  return 1;
}

std::string TsPageControl::BodySection() {
  const std::string& base = skin_data_->SkinSection();
  std::string name = base;
  switch (TabPosition()) {
    case tpBottom: name += skinfile::BottomSuffix; break;
    case tpLeft: name += skinfile::LeftSuffix; break;
    case tpRight: name += skinfile::RightSuffix; break;
    default: break;
  }
  // A skin without a body for this side paints it as the top one's.
  TsSkinManager* manager = skin_data_->GetSkinManager();
  // Without a skin manager, the suffixed name is returned even if no such section exists.
  return manager && manager->GetSkinIndex(name) < 0 ? base : name;
}

void TsPageControl::TabSection(int page, std::string& name, int& section, int& mask) {
  TsSkinManager* manager = skin_data_->GetSkinManager();
  // With no manager, both indexes stay -1 and `name` keeps whatever the caller passed in.
  section = mask = -1;
  if (!manager) return;
  if (Style() == tsTabs) {
    const TsCachedIndexes& c = manager->CachedIndexes;
    switch (TabPosition()) {
      case tpTop: section = c.TabTop, mask = c.TabTopMask; break;
      case tpBottom: section = c.TabBottom, mask = c.TabBottomMask; break;
      case tpLeft: section = c.TabLeft, mask = c.TabLeftMask; break;
      case tpRight: section = c.TabRight, mask = c.TabRightMask; break;
    }
    // `name` is empty when the skin has no valid tab section for this side.
    name = manager->IsValidSkinIndex(section) ? manager->Sections[section].Name : "";
    return;
  }
  // Button styles use the sheet's own ButtonSkin when one is set; otherwise they use the Button or
  // ToolButton section.
  auto* sheet = dynamic_cast<TsTabSheet*>(Pages(page));
  name = sheet && !sheet->ButtonSkin().empty() ? sheet->ButtonSkin() : Style() == tsButtons ? skinfile::Button : skinfile::ToolButton;
  section = manager->GetSkinIndex(name);
  mask = manager->FindMaskIndex(name, skinfile::BordersMask);
}

RECT TsPageControl::CaptionArea(int page, int state, const RECT& tab, int thickness) {
  // An inactive tab reaches past the strip under the page's frame, which hides that part of it.
  // Its caption is centred in the whole tab unless it would reach under the frame there: then in
  // the part that stays in view.
  RECT shown = tab;
  // Only the selected state on the active page keeps the whole tab as the caption's area.
  if (!(state == 2 && Pages(page) == ActivePage())) {
    const RECT strip = TabsRect();
    const bool level = TabPosition() == tpTop || TabPosition() == tpBottom;
    const int low = level ? tab.top : tab.left, high = level ? tab.bottom : tab.right;
    // Example: a tab from 0 to 30 with a caption 16 high gives from = 7 and to = 23. A strip
    // ending at 20 is passed by 23, so the caption area is cut down to the strip.
    const int from = (low + high - thickness) / 2, to = from + thickness;
    if (from < (level ? strip.top : strip.left) || to > (level ? strip.bottom : strip.right))
      IntersectRect(&shown, &tab, &strip);
  }
  // The result is in the tab bitmap's coordinates, whose origin is the tab's top-left corner.
  OffsetRect(&shown, -tab.left, -tab.top);
  return shown;
}

void TsPageControl::DrawCaption(int page, int state, TBitmap* bmp, const RECT& tab) {
  // TTabCaption collects what both caption painters need. DrawCaption fills it in and then hands
  // it to the painter for the tab's side.
  TTabCaption caption;
  caption.manager = skin_data_->GetSkinManager();
  caption.canvas = bmp->Canvas();
  caption.sheet = Pages(page);
  caption.text = caption.sheet->Caption();
  caption.state = state;
  std::string name;
  int mask = -1;
  TabSection(page, name, caption.section, mask);
  caption.canvas->Font()->Assign(*Font());
  caption.canvas->Brush()->SetStyle(bsClear);
  // The extent is measured in the control's font; side captions measure again in the turned face.
  caption.extent = {caption.canvas->TextWidth(caption.text), caption.canvas->TextHeight(caption.text)};
  caption.shown = CaptionArea(page, state, tab, caption.extent.cy);
  TCustomImageList* images = Images();
  const int index = caption.sheet->ImageIndex();
  // An image index outside the list draws the caption without an image.
  if (images && index >= 0 && index < images->Count()) {
    caption.images = images;
    caption.imageSize = {images->Width(), images->Height()};
  }
  if (TabPosition() == tpTop || TabPosition() == tpBottom)
    DrawLevelCaption(caption);
  else
    DrawSideCaption(caption);
}

void TsPageControl::DrawLevelCaption(const TTabCaption& caption) {
  const RECT& shown = caption.shown;
  TRect text = shown;
  if (caption.images) {
    // Image, gap and text are centred as one block. Example: shown width 100, text 40 and image 16
    // give x = (100 - 64) / 2 = 18.
    const int x = shown.left + (WidthOf(shown) - (caption.extent.cx + caption.imageSize.cx + 8)) / 2;
    caption.images->Draw(caption.canvas, x, shown.top + (HeightOf(shown) - caption.imageSize.cy) / 2,
                         caption.sheet->ImageIndex(), Enabled());
    // The text rect starts one image width further right, and the text is then centred within what
    // remains.
    text.left += caption.imageSize.cx;
  }
  // Written as lines, not as one: a line break ends the line in view.
  WriteSectionText(caption.canvas, caption.text, Enabled(), text, DT_CENTER | DT_RIGHT | DT_VCENTER,
                   caption.section, caption.state != 0, caption.manager);
  // The dotted focus frame is drawn only on the selected tab, only while the control has focus,
  // and only when there is caption text.
  if (caption.state == 2 && Focused() && !caption.text.empty()) DrawDottedRect(caption.canvas, text);
}

// Captions of side tabs read upward (left) or downward (right).
void TsPageControl::DrawSideCaption(TTabCaption caption) {
  // `caption` is taken by value so that its shown rect and extent can be changed here without
  // touching the caller's copy.
  const bool left = TabPosition() == tpLeft;
  // Right-side captions move one pixel up and two pixels left.
  if (!left) OffsetRect(&caption.shown, -2, -1);
  // -2700 tenths of a degree is the same turn as +90 degrees, so text runs bottom to top; -900
  // makes it run top to bottom.
  TFontHandle angled = MakeAngledFont(*Font(), left ? -2700 : -900);
  HDC dc = caption.canvas->Handle();
  // `angled` is declared before the selection guard, so the guard is destroyed first and the font
  // is deselected before it is deleted.
  TSelectedObject font(dc, angled.Get());
  // Measured in the face it is drawn in, so it stands centred.
  if (SIZE size{}; GetTextExtentPoint32A(dc, caption.text.c_str(), static_cast<int>(caption.text.size()), &size))
    caption.extent = size;
  SetBkMode(dc, TRANSPARENT);
  TsSkinManager* manager = caption.manager;
  const TsGeneralData* data =
      manager && manager->IsValidSkinIndex(caption.section) ? &manager->Sections[caption.section] : nullptr;
  const bool hot = caption.state != 0;
  // Disabled tabs are gray. Otherwise the colour is the section's hot or normal font colour, or
  // the control's font colour when there is no valid section.
  const TColor color = !Enabled() ? clGray : data ? (hot ? data->HotFontColor : data->FontColor) : Font()->Color();
  SetTextColor(dc, ColorToRGB(color));
  // On the active tab, a caption with an image moves two pixels right.
  if (caption.images && caption.sheet == ActivePage()) OffsetRect(&caption.shown, 2, 0);
  PlaceSideCaption(caption, left, dc);
}

void TsPageControl::PlaceSideCaption(const TTabCaption& caption, bool left, HDC dc) {
  const RECT& shown = caption.shown;
  const int w = WidthOf(shown), h = HeightOf(shown);
  const int tw = caption.extent.cx, th = caption.extent.cy, iw = caption.imageSize.cx, ih = caption.imageSize.cy;
  const bool image = caption.images != nullptr;
  // The image and its gap stand before the text in its reading direction.
  const int run = ih + (image ? 4 : 0) + tw;
  // GDI puts the top of a turned text cell on the left for upward text and on the right for
  // downward text, hence the extra th. Example, left tab {0,0,30,100}, tw 50, th 14, 16-pixel
  // image: run = 16+4+50 = 70, x = 8, start = 100-15 = 85.
  const int x = left ? shown.left + (w - th) / 2 : shown.left + (w - th) / 2 + th;
  const int start = left ? shown.bottom - (h - run) / 2 : shown.top + (h - run) / 2;
  // Continuing the example: the image covers 69 to 85, and the text starts at y = 65 and reads
  // upward from there. On a right tab, start = 15, the image is at 15 and the text starts at 35.
  const int imageY = left ? start - ih : start;
  const int y = !image ? start : left ? start - ih - 4 : start + ih + 4;
  if (image) caption.images->Draw(caption.canvas, shown.left + (w - iw) / 2, imageY, caption.sheet->ImageIndex(), Enabled());
  TextOutA(dc, x, y, caption.text.c_str(), static_cast<int>(caption.text.size()));
  if (caption.state != 0 && Focused()) {
    RECT focus = shown;
    // The frame shrinks to the text's turned size plus two pixels each way. Example: w 30 and th
    // 14 give dx = -8; h 100 and tw 50 give dy = -23.
    InflateRect(&focus, (th - w) / 2, (tw - h) / 2 + 2);
    // With an image the caption stands off the middle by half the image and its gap.
    if (image) OffsetRect(&focus, 0, (left ? -1 : 1) * ((ih + 4) / 2));
    DrawDottedRect(caption.canvas, focus);
  }
}

// Callers pass state 0 for a plain tab, 1 for the tab under the mouse and 2 for the active tab.
void TsPageControl::DrawSkinTab(int page, int state, HDC dc) {
  TsSkinManager* manager = skin_data_->GetSkinManager();
  if (!manager || page < 0 || page >= PageCount()) return;
  const bool active = state == 2 && Pages(page) == ActivePage();
  const RECT plain = PageTabRect(page);
  // A hot tab scrolled off the strip's left edge is not drawn.
  if (state == 1 && plain.left < 0) return;
  const RECT tab = SkinTabRect(page, active);
  const int w = WidthOf(tab), h = HeightOf(tab);
  if (w <= 0 || h <= 0) return;
  // Under a tab lies the control's picture, whose strip holds what lies under the control.
  std::unique_ptr<TBitmap> bmp = NewBitmap24(w, h);
  HDC b = bmp->Canvas()->Handle();
  // The tab's background is read from the cache at the tab's own place, so the cache has to be
  // built first.
  BitBlt(b, 0, 0, w, h, skin_data_->CacheBmp()->Canvas()->Handle(), tab.left, tab.top, SRCCOPY);
  if (active) {
    // The active tab covers the page's frame: under it lies what lies under the control.
    RECT inner = plain;
    OffsetRect(&inner, -tab.left, -tab.top);
    if (ParentBgColor() != clNoColor) {
      FillDCRect(b, inner, ParentBgColor());
    } else if (const TsCacheSource parent = GetParentCache(skin_data_.get()); parent.Ready) {
      BitBlt(b, inner.left, inner.top, WidthOf(inner), HeightOf(inner), parent.Bmp->Canvas()->Handle(),
             parent.X + Left() + plain.left, parent.Y + Top() + plain.top, SRCCOPY);
    } else if (Parent()) {
      FillDCRect(b, inner, ColorToRGB(Parent()->Color()));
    }
  }
  // The section paints from a separate copy of the background into `bmp`, so it never reads pixels
  // it has already changed.
  std::unique_ptr<TBitmap> under = NewBitmap24(w, h);
  BitBlt(under->Canvas()->Handle(), 0, 0, w, h, b, 0, 0, SRCCOPY);
  const TsCacheSource source = MakeCacheSource(under.get(), 0, 0);
  const TPoint offset{0, 0};
  std::string name;
  int section = -1, mask = -1;
  TabSection(page, name, section, mask);
  // Without a tab section index above 0 and a valid mask, the tab shows only its background and
  // caption.
  if (manager->CachedIndexes.TabTop > 0 && manager->IsValidMaskIndex(mask))
    PaintSectionWithMask(section, mask, -1, -1, name, source, true, state, {0, 0, w, h}, offset, bmp.get(), manager);
  if (!OwnerDraw()) DrawCaption(page, state, bmp.get(), tab);
  {
    TSavedDC saved(dc);
    if (!active && (TabPosition() == tpTop || TabPosition() == tpLeft)) {
      // A tab leaves the page's frame alone. The active one covers it: the page's picture is
      // copied around it, so a part of it left out would show nothing at all.
      const RECT body = PageRect();
      ExcludeClipRect(dc, body.left, body.top, body.right, body.bottom);
    }
    BitBlt(dc, tab.left, tab.top, w, h, b, 0, 0, SRCCOPY);
  }
  // An owner-drawn tab is drawn over its picture.
  if (OwnerDraw() && OnDrawTab) OnDrawTab(this, Pages(page)->TabIndex(), tab, state != 0);
}

void TsPageControl::PaintTabs() {
  if (IsDestroying()) return;
  TsCommonData* sd = skin_data_.get();
  TBitmap* cache = sd->CacheBmp();
  HDC dc = cache->Canvas()->Handle();
  const RECT strip = TabsRect();
  // The strip is first refilled with the parent's picture, or with the parent's colour when no
  // picture is ready. With no parent at all, the strip keeps what the cache held.
  if (const TsCacheSource parent = GetParentCache(sd); parent.Ready)
    BitBlt(dc, strip.left, strip.top, WidthOf(strip), HeightOf(strip), parent.Bmp->Canvas()->Handle(),
           parent.X + Left() + strip.left, parent.Y + Top() + strip.top, SRCCOPY);
  else if (Parent())
    FillDCRect(dc, strip, ColorToRGB(Parent()->Color()));
  // All tabs are drawn here as plain ones. PaintBody and UpdateActivePage draw the active tab over
  // the strip afterwards.
  const int rows = std::max(1, RowCount());
  for (int row = 1; row <= rows; ++row)
    for (int i = 0; i < PageCount(); ++i)
      if (Pages(i)->TabVisible() && TabRow(i) == row) DrawSkinTab(i, 0, dc);
}

// With tabs, the strip's part of the cache is rebuilt before it is copied out. With none, TabsRect
// is the whole control and the copy comes from the cache as it stands.
void TsPageControl::PaintTabStrip(HDC dc) {
  if (VisibleTabCount() > 0) PaintTabs();
  const RECT strip = TabsRect();
  BitBlt(dc, strip.left, strip.top, WidthOf(strip), HeightOf(strip) + 2, skin_data_->CacheBmp()->Canvas()->Handle(),
         strip.left, strip.top, SRCCOPY);
}

void TsPageControl::PaintBody(HDC given, LPARAM lparam) {
  TsCommonData* sd = skin_data_.get();
  TPaintScope paint(Handle());
  HideNativeUpDown();
  // Tabs that came or went: the strip is painted anew.
  if (VisibleTabCount() != last_visible_tabs_) sd->BGChanged = true;
  sd->Updating = sd->GetUpdating();
  // While the skin is updating, or after TCM_SETITEMSIZE, nothing is drawn; UpdateActivePage
  // clears item_size_changed_.
  if (!sd->Updating && !item_size_changed_) {
    const TGivenOrOwnDC<TWindowDC> dc(given, Handle());
    const bool tabs = VisibleTabCount() > 0;
    const int active = ActivePageIndex();
    {
      const TSavedDC saved(dc.Get());
      UpdateBodyPicture();
      // The active tab's area is left out of the body copy, and the tab is drawn there once the
      // saved DC state is restored.
      if (tabs && active >= 0) {
        const RECT tab = SkinTabRect(active, true);
        ExcludeClipRect(dc.Get(), tab.left, tab.top, tab.right, tab.bottom);
      }
      // On its own window DC the active page's window is clipped away: its part is not copied.
      RECT page{};
      // A caller's DC gets the whole picture. The window's own DC leaves out the largest shown
      // child's rect.
      const bool covered = !given && LargestShownChild(this, page);
      CopyCacheToDC(this, sd, {0, 0}, {0, 0, Width(), Height()}, dc.Get(), false, covered ? &page : nullptr);
      PaintGraphicControls(dc.Get(), this, {0, 0});
    }
    if (tabs && active >= 0 && ActivePage()->TabVisible()) DrawSkinTab(active, 2, dc.Get());
    // The page shows its piece of the picture just copied.
    if (TTabSheet* page = ActivePage(); page && page->HandleAllocated()) {
      if (given)
        PrintActivePage(given, lparam);
      else
        SendMessageA(page->Handle(), WM_PAINT, 0, lparam);
    }
  }
  // The count is recorded even when drawing was skipped.
  last_visible_tabs_ = VisibleTabCount();
}

void TsPageControl::UpdateBodyPicture() {
  TsCommonData* sd = skin_data_.get();
  // A picture made while the control or its parent was partly hidden is rebuilt once more.
  // HalfVisible is updated only after it has been read.
  sd->BGChanged = sd->BGChanged || sd->HalfVisible || (Parent() && QuerySkinCmd(Parent(), SKC_QUERYHALFVISIBLE));
  sd->HalfVisible = PartlyOutsideParent(this);
  TsSkinManager* manager = sd->GetSkinManager();
  page_section_ = BodySection();
  sd->SkinIndex = manager->GetSkinIndex(page_section_);
  const TsCacheSource parent = GetParentCache(sd);
  // A picture of another size is no picture: resizing it loses what it held.
  if (!CacheBuilt()) sd->BGChanged = true;
  sd->InitCacheBmp();
  if (!sd->BGChanged) return;
  if (VisibleTabCount() > 0) PaintTabs();
  // The mask fill colour is set only around PaintSection and is reset to clNoColor right after.
  SetMaskFillColor(Parent() ? ColorToRGB(Parent()->Color()) : clNoColor);
  // The body section is painted only over PageRect; PaintTabs has just filled the strip.
  PaintSection(sd->SkinIndex, page_section_, parent, true, 0, PageRect(), {Left(), Top()}, sd->CacheBmp(), manager);
  SetMaskFillColor(clNoColor);
  sd->BGChanged = false;
  // The page shows its piece of the picture just made.
  if (ActivePage() && ActivePage()->HandleAllocated()) InvalidateRect(ActivePage()->Handle(), nullptr, FALSE);
}

void TsPageControl::PrintActivePage(HDC dc, LPARAM lparam) {
  const TSavedDC printed(dc);
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  // Shifting the origin by the page's position lets the page paint in its own coordinates at its
  // place in the DC. Example: a page at (4,26) moves the origin from (0,0) to (-4,-26).
  SetWindowOrgEx(dc, origin.x - ActivePage()->Left(), origin.y - ActivePage()->Top(), nullptr);
  SendMessageA(ActivePage()->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), lparam);
}

void TsPageControl::RepaintTab(int page, int state) {
  if (!HandleAllocated() || page < 0) return;
  const TWindowDC dc(Handle());
  const TSavedDC saved(dc.Get());
  const RECT tab = SkinTabRect(page, state == 2);
  IntersectClipRect(dc.Get(), tab.left, tab.top, tab.right, tab.bottom);
  // A tab other than the active one is clipped away from the active tab, which lies over it.
  if (const int active = ActivePageIndex(); active >= 0 && active != page) {
    const RECT a = SkinTabRect(active, true);
    ExcludeClipRect(dc.Get(), a.left, a.top, a.right, a.bottom);
  }
  DrawSkinTab(page, state, dc.Get());
}

void TsPageControl::UpdateActivePage() {
  hot_tab_ = -1;
  // The hot tab is dropped on every path. Unskinned controls get only the base handling and keep
  // item_size_changed_ as it was.
  if (!Skinned()) return TPageControl::UpdateActivePage();
  TPageControl::UpdateActivePage();
  TsCommonData* sd = skin_data_.get();
  if (!sd->GetUpdating() && HandleAllocated()) {
    sd->Updating = false;
    // When the same tabs are shown, the body picture is kept and only the strip, the active tab
    // and the page are drawn again.
    if (VisibleTabCount() == last_visible_tabs_) {
      // The same tabs: the body stays as it is; the strip, the active tab and the page are
      // painted anew.
      sd->BGChanged = false;
      if (TTabSheet* page = ActivePage()) {
        const TWindowDC dc(Handle());
        PaintTabStrip(dc.Get());
        DrawSkinTab(ActivePageIndex(), 2, dc.Get());
        page->Repaint();
      } else {
        sd->Invalidate();
      }
    } else {
      // Tabs came or went: the whole control.
      sd->BGChanged = true;
      RedrawWindow(Handle(), nullptr, nullptr, RedrawNow);
      if (TTabSheet* page = ActivePage()) page->Repaint();
    }
  }
  // Reached only on the skinned path.
  item_size_changed_ = false;
}

// ---- The own up-down ----------------------------------------------------------------------------

int TsPageControl::HiddenTabs() {
  // Side tabs never count as hidden.
  if (TabPosition() == tpLeft || TabPosition() == tpRight) return 0;
  // Example: a width of 300 with a 36-wide up-down gives 261. A tab ending past that, or ending
  // left of x = 5, counts as hidden.
  const int limit = Width() - (up_down_ ? up_down_->Width() : 0) - 3;
  int hidden = 0;
  for (int i = 0; i < PageCount(); ++i) {
    if (!Pages(i)->TabVisible()) continue;
    const RECT r = PageTabRect(i);
    if (!IsRectEmpty(&r) && (r.right > limit || r.right < 5)) ++hidden;
  }
  return hidden;
}

// The system's own arrows stay, hidden, for when the skin goes.
void TsPageControl::HideNativeUpDown() {
  if (!HandleAllocated()) return;
  // The up-down class would match this control's own up-down as well, so that one is skipped by
  // its handle.
  for (HWND child = FindWindowExA(Handle(), nullptr, UPDOWN_CLASSA, nullptr); child;
       child = FindWindowExA(Handle(), child, UPDOWN_CLASSA, nullptr))
    if (!up_down_ || child != up_down_->Handle()) ShowWindow(child, SW_HIDE);
}

void TsPageControl::CheckUpDown() {
  // Placing the up-down on the control reports a change of its children, which asks again.
  if (IsLoading() || !HandleAllocated() || IsDestroying() || checking_up_down_) return;
  TStateGuard checking(checking_up_down_);
  if (!Skinned()) {
    Free(up_down_);
    up_down_ = nullptr;
    // The strip's own arrows come back where tabs are out of view.
    for (HWND child = FindWindowExA(Handle(), nullptr, UPDOWN_CLASSA, nullptr); child;
         child = FindWindowExA(Handle(), child, UPDOWN_CLASSA, nullptr))
      ShowWindow(child, SW_SHOWNA);
    return;
  }
  HideNativeUpDown();
  const int hidden = HiddenTabs();
  // Multi-line tabs show every tab, so no up-down is kept.
  if (hidden < 1 || MultiLine()) {
    Free(up_down_);
    up_down_ = nullptr;
    return;
  }
  // An existing up-down is only moved, and its range and position are updated.
  if (up_down_) return PlaceUpDown();
  up_down_ = Create<TsUpDown>(this);
  up_down_->SetParent(this);
  up_down_->SetVisible(false);
  up_down_->SetOrientation(udHorizontal);
  // Two scroll-arrow widths plus one each. Example: SM_CXHSCROLL 17 and SM_CYHSCROLL 17 give 36 by
  // 18.
  up_down_->SetBounds(0, 0, 2 * (GetSystemMetrics(SM_CXHSCROLL) + 1), GetSystemMetrics(SM_CYHSCROLL) + 1);
  up_down_->SetButtonSkin(skinfile::Button);
  up_down_->SetMin(0);
  // One step per hidden tab, so each click scrolls the strip by one tab.
  up_down_->SetMax(hidden);
  up_down_->SetIncrement(1);
  up_down_->SetShowInaccessibility(false);
  PlaceUpDown();
  // The handler ignores which button was pressed: UpDownClick reads the position the click left.
  up_down_->OnClick = TUDClickEvent([this](TObject* sender, TUDBtnType) { UpDownClick(sender, 0); });
  // The region needs the window.
  up_down_->HandleNeeded();
  // The region is set while the up-down is still hidden and without a redraw, so it first appears
  // already shaped.
  SetUpDownRegion(false);
  up_down_->SetVisible(true);
}

void TsPageControl::PlaceUpDown() {
  if (!up_down_) return;
  up_down_->SetLeft(Width() - up_down_->Width());
  // The up-down sits at the right end of the strip: at the top for tpTop, otherwise at the bottom.
  up_down_->SetTop(TabPosition() == tpTop ? 0 : Height() - up_down_->Height());
  // The maximum is never below 1, so the range is never empty.
  up_down_->SetMax(std::max(1, HiddenTabs()));
  int position = 0;
  for (int i = 0; i < PageCount(); ++i) {
    if (!Pages(i)->TabVisible()) continue;
    // The position is the count of visible tabs whose left edge is at or before x = 0, which are
    // those scrolled out of view.
    if (PageTabRect(i).left > 0) break;
    ++position;
  }
  up_down_->SetPosition(position);
}

void TsPageControl::UpDownClick(TObject*, int) {
  if (!up_down_) return;
  // The tab control takes the position in the high word of SB_THUMBPOSITION as the first tab to
  // show. UpdateActivePage then repaints.
  Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, up_down_->Position()), 0);
  UpdateActivePage();
}

void TsPageControl::SetUpDownRegion(bool redraw) {
  TsSkinManager* manager = skin_data_->GetSkinManager();
  if (!up_down_ || !manager || !up_down_->HandleAllocated()) return;
  const int index = manager->GetSkinIndex(up_down_->ButtonSkin());
  // Without a valid borders mask for the button section, the window keeps its rectangular shape.
  if (!manager->IsValidMaskIndex(manager->GetMaskIndex(index, up_down_->ButtonSkin(), skinfile::BordersMask))) return;
  const int half = up_down_->Width() / 2, h = up_down_->Height();
  std::unique_ptr<TBitmap> bmp = NewBitmap24(half, h);
  // The key colour fills the bitmap, and the mask paints its transparent parts in the same key, so
  // only the button's visible pixels differ from it.
  FillDCRect(bmp->Canvas()->Handle(), {0, 0, half, h}, RegionKey);
  SetMaskFillColor(RegionKey);
  // One button picture is copied into both halves. The region is made from the pixels that are not
  // the key colour.
  up_down_->PaintButton(bmp.get(), 1);
  SetMaskFillColor(clNoColor);
  std::unique_ptr<TBitmap> whole = NewBitmap24(up_down_->Width(), h);
  FillDCRect(whole->Canvas()->Handle(), {0, 0, up_down_->Width(), h}, RegionKey);
  BitBlt(whole->Canvas()->Handle(), 0, 0, half, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
  BitBlt(whole->Canvas()->Handle(), up_down_->Width() - half, 0, half, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
  HRGN made = nullptr;
  GetBitmapRegion(made, whole.get(), RegionKey);
  // If SetWindowRgn fails, the region stays owned by the handle, which frees it.
  TRegionHandle region(made);
  // Once set, the window owns the region.
  if (region && SetWindowRgn(up_down_->Handle(), region.Get(), redraw)) region.Release();
}

// ---- Hot tabs -----------------------------------------------------------------------------------

void TsPageControl::MouseMoved(POINT p) {
  // Pending paints first, so a tab repainted here is not painted over afterwards.
  UpdateWindow(Handle());
  const RECT strip = TabsRect();
  if (!PtInRect(&strip, p)) {
    // Leaving the strip cools the hot tab.
    if (hot_tab_ >= 0) RepaintTab(hot_tab_, 0);
    hot_tab_ = -1;
    return;
  }
  const int t = TabAtPoint(p);
  // Moving within the same tab repaints nothing.
  if (t == hot_tab_) return;
  if (hot_tab_ >= 0) RepaintTab(hot_tab_, 0);
  hot_tab_ = t;
  // The active tab never becomes hot; hot_tab_ is then -1.
  if (t >= 0 && t != ActivePageIndex())
    RepaintTab(t, 1);
  else
    hot_tab_ = -1;
}

void TsPageControl::MouseLeft() {
  // The active tab is never repainted plain here, since that would cover its selected look.
  if (hot_tab_ >= 0 && hot_tab_ != ActivePageIndex()) RepaintTab(hot_tab_, 0);
  hot_tab_ = -1;
}

void TsPageControl::NcPaint() {
  TsCommonData* sd = skin_data_.get();
  // Before the first paint there is no picture to take the frame from.
  if (!ActivePage() || sd->Updating || !sd->CacheBmp() || sd->CacheBmp()->Width() == 0) return;
  // The strip, the page's bounds and the active tab are excluded, so only the frame around them is
  // taken from the picture.
  const TWindowFrameDC frame(Handle());
  HDC dc = frame.Get();
  const RECT strip = TabsRect(), page = ActivePage()->BoundsRect(), tab = SkinTabRect(ActivePageIndex(), true);
  ExcludeClipRect(dc, strip.left, strip.top, strip.right, strip.bottom);
  ExcludeClipRect(dc, page.left, page.top, page.right, page.bottom);
  ExcludeClipRect(dc, tab.left, tab.top, tab.right, tab.bottom);
  CopyCacheToDC(this, sd, {0, 0}, {0, 0, Width(), Height()}, dc);
}

// ---- The window procedure -----------------------------------------------------------------------

// A tab under the cursor shows its page's hint, just below and right of the cursor.
bool TsPageControl::ShowTabHint(THintInfo& info) {
  // The page is found through the same skinned tab rects that the mouse tracking uses.
  const int page = TabAtPoint(info.CursorPos);
  if (page < 0) return false;
  info.HintPos = ClientToScreen(info.CursorPos);
  // Example: with a 32 by 32 cursor, the hint stands 16 pixels right of and 16 pixels below the
  // cursor point.
  info.HintPos.x += GetSystemMetrics(SM_CXCURSOR) / 2;
  info.HintPos.y += GetSystemMetrics(SM_CYCURSOR) / 2;
  info.HintStr = Pages(page)->Hint();
  return true;
}

void TsPageControl::RedrawWhole() {
  RedrawWindow(Handle(), nullptr, nullptr, RedrawAllErased);
}

void TsPageControl::AfterSkinChange(int code) {
  SyncNativeHotTrack();
  // On removal, CheckUpDown frees the skinned up-down and shows the native arrows again before the
  // redraw.
  if (code == SKC_SKINREMOVED) {
    CheckUpDown();
    if (HandleAllocated()) RedrawWhole();
  } else if (code == SKC_SKINUPDATED) {
    // On an update, a visible control is redrawn and painted at once, before the up-down is
    // checked. The region is then set with a redraw, since the up-down may be showing.
    if (HandleAllocated() && Showing()) {
      RedrawWhole();
      UpdateWindow(Handle());
    }
    CheckUpDown();
    SetUpDownRegion(true);
  }
}

void TsPageControl::ParentUpdated() {
  TsCommonData* sd = skin_data_.get();
  // Nothing is done unless the control was waiting for its parent.
  if (!sd->Updating) return;
  sd->Updating = false;
  Invalidate();
  // WM_NCPAINT is sent as well, so the frame is drawn from the picture too.
  if (HandleAllocated()) SendMessageA(Handle(), WM_NCPAINT, 0, 0);
}

// The commands answered skinned or not; true when handled whole.
bool TsPageControl::AnswerAnySkinCmd(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  // The shared handling gets the first look, and only commands it leaves are answered here.
  if (HandleControlSkinCmd(message, sd, *this)) return true;
  switch (SkinCmdCode(message)) {
    case SKC_QUERYCACHE:
      // Children wait for a picture that is not built yet rather than take an empty one.
      AnswerCache(message, Skinned() && CacheBuilt() ? MakeCacheSource(sd->CacheBmp(), 0, 0) : TsCacheSource{});
      return true;
    case SKC_PARENTUPDATED: ParentUpdated(); return true;
    case SKC_QUERYREPAINT:
      // A child asking through the window and told 1 would wait for good: the answer is the result.
      AnswerInResult(message, sd->Updating || item_size_changed_ || sd->BGChanged || !CacheBuilt());
      return true;
    default: return false;
  }
}

// A focus change repaints the tabs, not the picture under them.
void TsPageControl::FocusChanged(TMessage& message) {
  // BGChanged is saved before and restored after both handlers, so a focus change never leads to a
  // rebuild of the body picture.
  const bool changed = skin_data_->BGChanged;
  CommonWndProc(message, skin_data_.get());
  TPageControl::WndProc(message);
  skin_data_->BGChanged = changed;
}

// The change is asked for first: a refused one must not leave the control frozen under the
// fade's picture of it.
void TsPageControl::SelectionChanging(TMessage& message, bool fade) {
  TPageControl::WndProc(message);
  // A non-zero result means the base handler refused the change, so no fade is prepared.
  if (message.Result != FALSE) return;
  if (fade) PrepareForAnimation(this);
  PlaceUpDown();
}

void TsPageControl::SelectionChanged(TMessage& message, bool fade) {
  TPageControl::WndProc(message);
  PlaceUpDown();
  if (!fade) return;
  // `fade` is true only when CNNotify found a skin manager, so the manager is not null here.
  PlayChangeFade(this, skin_data_->GetSkinManager()->AnimEffects()->PageChange()->Time());
  if (ActivePage() && ActivePage()->HandleAllocated())
    RedrawWindow(ActivePage()->Handle(), nullptr, nullptr, RedrawChildrenNow);
}

// True when handled whole.
bool TsPageControl::CNNotify(TMessage& message) {
  auto* header = reinterpret_cast<NMHDR*>(message.LParam);
  // Only the two selection notifications are handled here; any other notification goes on to the
  // common handler.
  if (!header || (header->code != TCN_SELCHANGING && header->code != TCN_SELCHANGE)) return false;
  TsSkinManager* manager = skin_data_->GetSkinManager();
  // The fade is used only when a skin manager exists and its page-change effect is active.
  const bool fade = manager && manager->AnimEffects()->PageChange()->Active();
  if (header->code == TCN_SELCHANGING)
    SelectionChanging(message, fade);
  else
    SelectionChanged(message, fade);
  return true;
}

// The skinned map before the common answers; true when handled whole.
bool TsPageControl::SkinnedMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Without TabStop, focus messages take the common path.
      if (!TabStop()) return false;
      FocusChanged(message);
      return true;
    case WM_MOUSEMOVE:
      // Mouse messages return false, so they still reach the common and base handlers.
      if (HotTrack()) MouseMoved({message.XPos(), message.YPos()});
      return false;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE:
      if (HotTrack()) MouseLeft();
      return false;
    // A null WParam makes PaintBody use the window's own DC.
    case WM_PAINT: PaintBody(reinterpret_cast<HDC>(message.WParam), message.LParam); return true;
    case CN_NOTIFY: return CNNotify(message);
    default: return false;
  }
}

// After the common answers, before the standard handling; true when handled whole.
bool TsPageControl::BeforeDefaultHandling(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  switch (message.Msg) {
    // Erasing is swallowed, because the body paint covers the whole control.
    case WM_ERASEBKGND: message.Result = 1; return true;
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    // A style change or a scroll of the strip marks the picture stale and repaints at once. The
    // message then still reaches the base handler.
    case WM_HSCROLL:
      sd->BGChanged = true;
      Repaint();
      return false;
    // The frame is drawn from the picture, and the message then still reaches the base handler.
    case WM_NCPAINT: NcPaint(); return false;
    case WM_PRINT:
      // Clearing Updating keeps PaintBody from skipping the printed paint.
      CheckUpDown();
      sd->Updating = false;
      return false;
    // Drawing stays suspended until UpdateActivePage clears this flag.
    case TCM_SETITEMSIZE: item_size_changed_ = true; return false;
    default: return false;
  }
}

void TsPageControl::AfterDefaultHandling(TMessage& message) {
  // A resize while not loading, or a change of the child list, checks the up-down again.
  if ((message.Msg == WM_SIZE && !IsLoading()) || message.Msg == CM_CONTROLLISTCHANGE) CheckUpDown();
  // The strip shows its own arrows again whenever its tabs change.
  switch (message.Msg) {
    case TCM_INSERTITEMA:
    case TCM_DELETEITEM:
    case TCM_DELETEALLITEMS:
    case TCM_SETITEMA: HideNativeUpDown(); break;
  }
}

void TsPageControl::WndProc(TMessage& message) {
  // Tab hints are answered before anything else, whether the control is skinned or not.
  if (message.Msg == CM_HINTSHOW && message.LParam && ShowTabHint(*reinterpret_cast<THintInfo*>(message.LParam))) {
    message.Result = 0;
    return;
  }
  // Skin commands are answered here even while unskinned; commands not handled fall through to the
  // paths below.
  if (message.Msg == SM_ALPHACMD && AnswerAnySkinCmd(message)) return;
  if (!ControlIsReady(this) || !Skinned()) {
    TPageControl::WndProc(message);
    // Unskinned, CheckUpDown frees the skinned up-down and shows the native arrows again.
    if (message.Msg == WM_SIZE || message.Msg == CM_CONTROLLISTCHANGE) CheckUpDown();
    return;
  }
  if (SkinnedMessage(message)) return;
  CommonWndProc(message, skin_data_.get());
  if (BeforeDefaultHandling(message)) return;
  TPageControl::WndProc(message);
  AfterDefaultHandling(message);
}

// ---- TsTabSheet ---------------------------------------------------------------------------------

TsTabSheet::TsTabSheet(TComponent* owner) : TTabSheet(owner), skin_data_(std::make_unique<TsTabSkinData>()) {}

TsTabSheet::~TsTabSheet() = default;

void TsTabSheet::SetButtonSkin(const std::string& section) {
  if (section == button_skin_) return;
  button_skin_ = section;
  // Invalidating the page control's skin data repaints its tabs with the new section.
  if (auto* pages = dynamic_cast<TsPageControl*>(PageControl())) pages->SkinData()->Invalidate();
}

void TsTabSheet::CreateParams(TCreateParams& params) {
  TTabSheet::CreateParams(params);
  // Without these class flags, a resize does not invalidate the whole page.
  params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

TsPageControl* TsTabSheet::SkinnedPages() {
  auto* pages = dynamic_cast<TsPageControl*>(PageControl());
  // Returns null when the page control is not a TsPageControl or is not skinned.
  return pages && pages->Skinned() ? pages : nullptr;
}

void TsTabSheet::PaintFromPages(HDC given) {
  // WndProc calls this only when the page control is skinned, so `pages` is not null here.
  TsPageControl* pages = SkinnedPages();
  TPaintScope paint(Handle());
  TsCommonData* sd = pages->SkinData();
  // Until the page control has built its picture there is nothing to show yet: it repaints the
  // page once it has.
  TBitmap* cache = sd->CacheBmp();
  // Drawing is skipped while the page control is updating or its cache bitmap is still empty.
  if (!sd->GetUpdating() && cache && cache->Width() > 0 && cache->Height() > 0) {
    {
      const TGivenOrOwnDC<TWindowDC> dc(given, Handle());
      CopyCacheToDC(this, sd, {Left(), Top()}, {0, 0, Width(), Height()}, dc.Get());
      PaintGraphicControls(dc.Get(), this, {0, 0});
    }
    // After the page has drawn, children that were waiting for its picture are told to paint.
    BroadcastParentUpdated(this);
  }
}

void TsTabSheet::WndProc(TMessage& message) {
  TsPageControl* pages = dynamic_cast<TsPageControl*>(PageControl());
  // Under any other page control, the sheet behaves as a plain tab sheet.
  if (!pages) return TTabSheet::WndProc(message);
  TsCommonData* sd = pages->SkinData();
  const bool skinned = pages->Skinned();
  if (message.Msg == SM_ALPHACMD) {
    switch (SkinCmdCode(message)) {
      case SKC_SKINLOADED: BroadcastSkinCmd(this, message); return;
      case SKC_SKINREMOVED:
      case SKC_SKINUPDATED:
        // Removal always repaints the sheet, an update only a visible one; the command then goes
        // on to the children either way.
        if (IsOwnManager(message, sd) && (SkinCmdCode(message) == SKC_SKINREMOVED || Visible())) Repaint();
        BroadcastSkinCmd(this, message);
        return;
      case SKC_QUERYCACHE:
        if (!skinned) break;
        // The page stands at its place in the page control's picture.
        pages->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_QUERYCACHE), message.LParam);
        // The page control answers with origin 0,0, so setting the offset to the sheet's position
        // points the asker at the sheet's place in that picture.
        if (auto* reply = ReplyRecord<TsCacheSource>(message)) {
          reply->X = Left();
          reply->Y = Top();
        }
        return;
      case SKC_QUERYSKINNED: return AnswerSkinned(message);
      case SKC_QUERYREPAINT:
        if (!skinned) break;
        // The answer is the page control's own answer to the same query.
        AnswerInResult(message, QuerySkinCmd(pages, SKC_QUERYREPAINT));
        return;
      case SKC_QUERYTEXTURED:
        if (!skinned) break;
        // Example: a section with GradientPercent 0 and ImagePercent 0 is not textured, so the
        // answer comes from RepaintIfMoved.
        if (const TsGeneralData* section = sd->Section(); section && section->GradientPercent + section->ImagePercent >= 1)
          AnswerInResult(message, true);
        else
          AnswerInResult(message, sd->RepaintIfMoved());
        return;
      case SKC_QUERYCOLOR:
        if (!skinned) break;
        pages->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_QUERYCOLOR), message.LParam);
        return;
    }
  }
  if (skinned && !IsDestroying()) {
    // A sheet that is not showing leaves WM_PAINT to the base handler.
    if (message.Msg == WM_PAINT && Showing()) return PaintFromPages(reinterpret_cast<HDC>(message.WParam));
    // While skinned, erasing is swallowed, because the sheet's paint copies the whole picture.
    if (message.Msg == WM_ERASEBKGND) {
      message.Result = 1;
      return;
    }
  }
  TTabSheet::WndProc(message);
}

}  // namespace kw
