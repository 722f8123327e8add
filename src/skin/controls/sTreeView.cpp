/*
 * Connects a tree view to the skin. The constructor gives it skin data, defaulting to the Edit
 * section, and a bound label. Loading and skin updates apply the section's edit colours and
 * rebuild the scroll window, while removing the skin drops the scroll window first and restores
 * the window colours afterwards. The window procedure offers skin commands to the handlers first,
 * then runs the ready map or the base, and finally lets the bound label follow the message.
 */
#include "skin/controls/sTreeView.h"

#include "skin/controls/sControlShared.h"
#include "skin/controls/sLabel.h"
#include "skin/core/sSkinFormat.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/acScrollWnds.h"

namespace kw {

TsTreeView::TsTreeView(TComponent* owner) : TTreeView(owner) {
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccTreeView;
  // An empty section name falls back to the Edit section, so the tree takes edit colours.
  if (skin_data_->SkinSection().empty()) skin_data_->SetSkinSection(skinfile::Edit);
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

void TsTreeView::BeforeSkinChange(int code) {
  // The scroll window is dropped on removal before the colours are restored in AfterSkinChange.
  if (code == SKC_SKINREMOVED) scroll_wnd_.reset();
}

void TsTreeView::AfterSkinChange(int code) {
  if (code == SKC_SKINREMOVED) {
    skin_data_->RestoreWindowColors();
  } else if (code == SKC_SKINUPDATED) {
    TakeSkinColors();
    UpdateTreeScrollWnd(skin_data_.get(), scroll_wnd_);
  }
}

// The border is the scroll window's: it repaints the frame.
bool TsTreeView::ParentUpdated() {
  // Only a pending update is consumed; false lets the command go on to the normal map.
  if (!skin_data_->Updating) return false;
  skin_data_->Updating = false;
  // Without a handle there is no frame to repaint, but the flag is still cleared.
  if (HandleAllocated()) Perform(WM_NCPAINT, 0, 0);
  return true;
}

void TsTreeView::ReadyMessage(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  if (sd->Skinned()) {
    switch (message.Msg) {
      case WM_MOVE:
      case CM_VISIBLECHANGED:
      case CM_ENABLEDCHANGED: sd->BGChanged = true; break;
    }
  }
  CommonWndProc(message, sd);
  TTreeView::WndProc(message);
  // After the base has handled a showing change, the scroll window is brought in line with it.
  if (message.Msg == CM_SHOWINGCHANGED) UpdateTreeScrollWnd(sd, scroll_wnd_);
}

void TsTreeView::WndProc(TMessage& message) {
  if (message.Msg == SM_ALPHACMD) {
    if (HandleControlSkinCmd(message, skin_data_.get(), *this)) return;
    if (SkinCmdCode(message) == SKC_PARENTUPDATED && ParentUpdated()) return;
  }
  if (!ControlIsReady(this))
    TTreeView::WndProc(message);
  else
    ReadyMessage(message);
  // Reached by every message that the skin command checks above did not consume, whether or not
  // the control is ready.
  FollowWithBoundLabel(bound_label_.get(), this, message);
}

}  // namespace kw
