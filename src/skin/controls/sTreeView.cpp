#include "skin/controls/sTreeView.h"

#include "skin/controls/sButton.h"
#include "skin/controls/sLabel.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/acScrollWnds.h"

namespace kw {

TsTreeView::TsTreeView(TComponent* owner) : TTreeView(owner) {
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccTreeView;
  if (skin_data_->SkinSection().empty()) skin_data_->SetSkinSection("EDIT");
  bound_label_ = std::make_unique<TsBoundLabel>(this);
}

TsTreeView::~TsTreeView() {
  scroll_wnd_.reset();
  bound_label_.reset();
}

void TsTreeView::AfterConstruction() {
  TTreeView::AfterConstruction();
  skin_data_->Loaded();
}

void TsTreeView::TakeSkinColors() {
  if (skin_data_->Skinned()) skin_data_->ApplyEditColors();
}

void TsTreeView::Loaded() {
  TTreeView::Loaded();
  skin_data_->Loaded();
  TakeSkinColors();
  UpdateTreeScrollWnd(skin_data_.get(), scroll_wnd_);
}

void TsTreeView::WndProc(TMessage& m) {
  TsCommonData* sd = skin_data_.get();
  if (m.Msg == SM_ALPHACMD) {
    switch (SkinCmdCode(m)) {
      case SKC_SKINLOADED:
        if (!FromOwnManager(m, sd)) break;
        CommonWndProc(m, sd);
        return;
      case SKC_SKINREMOVED:
        if (!FromOwnManager(m, sd)) break;
        scroll_wnd_.reset();
        CommonWndProc(m, sd);
        sd->RestoreWindowColors();
        return;
      case SKC_SKINUPDATED:
        if (!FromOwnManager(m, sd)) break;
        CommonWndProc(m, sd);
        TakeSkinColors();
        UpdateTreeScrollWnd(sd, scroll_wnd_);
        return;
      case SKC_PARENTUPDATED:
        if (!sd->Updating) break;
        sd->Updating = false;
        if (HandleAllocated()) Perform(WM_NCPAINT, 0, 0);
        return;
      case SKC_QUERYSKINNED:
        m.LParam = 1;
        m.Result = 1;
        return;
    }
  }
  if (!ControlIsReady(this)) {
    TTreeView::WndProc(m);
  } else {
    if (sd->Skinned()) {
      switch (m.Msg) {
        case WM_MOVE:
        case CM_VISIBLECHANGED:
        case CM_ENABLEDCHANGED: sd->BGChanged = true; break;
      }
    }
    CommonWndProc(m, sd);
    TTreeView::WndProc(m);
    if (m.Msg == CM_SHOWINGCHANGED) UpdateTreeScrollWnd(sd, scroll_wnd_);
  }
  FollowWithBoundLabel(bound_label_.get(), this, m);
}

}  // namespace kw
