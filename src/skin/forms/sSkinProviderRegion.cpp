#include "skin/forms/sSkinProvider.h"

#include <algorithm>

#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMaskPaint.h"
#include "skin/core/win32/sSkinManager.h"

// The window region: the window's rectangle less the skin's key-coloured corners.

namespace kw {

void TsSkinProvider::FillRegionAreas() {
  region_areas_.clear();
  TsSkinManager* manager = Manager();
  if (!manager || !form_) return;
  const int width = FormWidth();
  if (manager->IsValidMaskIndex(skin_data_->BorderIndex)) {
    const TsMaskData& mask = manager->Masks[skin_data_->BorderIndex];
    GetMaskBorderHoles(region_areas_, width, mask, false, 0);
    GetMaskBorderHoles(region_areas_, width, mask, true, FormHeight() - manager->MaskWidthBottom(skin_data_->BorderIndex));
  }
  const std::string title = TitleSkinSection();
  const int titleIndex = manager->GetSkinIndex(title);
  if (titleIndex >= 0) {
    const int titleMask = manager->GetMaskIndex(titleIndex, title, skinfile::BordersMask);
    if (manager->IsValidMaskIndex(titleMask)) GetMaskBorderHoles(region_areas_, width, manager->Masks[titleMask], false, 0);
  }
}

HRGN TsSkinProvider::MakeFormRegion(int offsetX, int offsetY) const {
  TRegionHandle region(CreateRectRgn(offsetX, offsetY, FormWidth() + offsetX, FormHeight() + offsetY));
  for (const TRect& r : region_areas_) {
    TRegionHandle hole(CreateRectRgn(r.left + offsetX, r.top + offsetY, r.right + offsetX, r.bottom + offsetY));
    CombineRgn(region.Get(), region.Get(), hole.Get(), RGN_DIFF);
  }
  return region.Release();
}

void TsSkinProvider::SetFormRegion(bool repaint) {
  if (in_menu_loop_ || !form_ || form_->BorderStyle() == bsNone || !form_->HandleAllocated()) return;
  HWND wnd = form_->Handle();
  if (FormKeepsRegion()) return;
  // The same rectangle less the same holes is the region the window has: it keeps it.
  if (RegionFits() && std::equal(region_areas_.begin(), region_areas_.end(), region_applied_.begin(),
                                 region_applied_.end(), [](const TRect& a, const TRect& b) { return EqualRect(&a, &b); }))
    return;
  // The position messages the region change sends about itself are not ours to act on; only
  // those, so a region set while the window is hidden holds back no later move or size.
  region_busy_ = true;
  SetWindowRgn(wnd, MakeFormRegion(0, 0), repaint);
  region_busy_ = false;
  region_wnd_ = wnd;
  region_size_ = {FormWidth(), FormHeight()};
  region_applied_ = region_areas_;
}

bool TsSkinProvider::RegionFits() const {
  return region_wnd_ && form_->HandleAllocated() && region_wnd_ == form_->Handle() && region_size_.cx == FormWidth() &&
         region_size_.cy == FormHeight();
}

// The system must not draw a caption over ours: the header leaves the region until the next
// frame paint puts the region back together.
// Until the first frame paint the form may say it keeps a region of its own; a form that said
// so keeps it for good (it is not asked again, and its region is never replaced).
bool TsSkinProvider::FormKeepsRegion() {
  if (!form_keeps_region_ && !first_paint_done_)
    form_keeps_region_ = static_cast<WPARAM>(SendMessageA(form_->Handle(), WM_FORMKEEPSREGION, FormKeepsRegionAnswer,
                                                          0)) == FormKeepsRegionAnswer;
  return form_keeps_region_;
}

void TsSkinProvider::CutHeaderFromRegion() {
  if (FormKeepsRegion()) return;
  HWND wnd = form_->Handle();
  TRegionHandle region(CreateRectRgn(0, 0, 0, 0));
  if (GetWindowRgn(wnd, region.Get()) == ERROR) region.Reset(CreateRectRgn(0, 0, FormWidth(), FormHeight()));
  TRegionHandle header(CreateRectRgn(0, 0, FormWidth(), HeaderHeight()));
  CombineRgn(region.Get(), region.Get(), header.Get(), RGN_DIFF);
  SetWindowRgn(wnd, region.Release(), FALSE);  // the window owns it from here
  region_wnd_ = nullptr;
  // Put back whole at the next frame paint (an MDI child is told of no move for the change).
  region_changed_ = true;
}

}  // namespace kw
