/*
 * SkinnedCmd dispatches the skin commands carried by a message by their code and sends most of
 * them to a small Cmd method for each. Load and update commands act only when the manager passed
 * in LParam is this provider's own manager. Queries answer either in message.Result or by writing
 * back into message.LParam. Other commands only set flags in skin_data_ that the paint code reads
 * later.
 */
#include "skin/forms/sSkinProvider.h"

#include "skin/core/win32/sMessages.h"
#include "skin/core/sVclUtils.h"
#include "skin/core/win32/sSectionPaint.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/forms/sMDIForm.h"

// The skin commands (SM_ALPHACMD) the form answers while skinned.

namespace kw {

// LParam is read as the sending manager for every code, but only the load and update cases compare
// it with Manager().
void TsSkinProvider::SkinnedCmd(TMessage& message) {
  auto* sender = reinterpret_cast<TsSkinManager*>(message.LParam);
  switch (SkinCmdCode(message)) {
    case SKC_SKINLOADED:
      if (sender == Manager()) CmdSkinLoaded();
      return;
    case SKC_SKINUPDATED:
      if (sender == Manager()) CmdSkinUpdated(message);
      return;
    // The answer is this provider's own address, placed in Result.
    case SKC_QUERYPROVIDER: message.Result = reinterpret_cast<LRESULT>(this); return;
    case SKC_QUERYCACHE:
      // The client offsets tell the asker where the form's client area starts inside the frame
      // picture.
      if (!IsLoading()) AnswerCache(message, MakeCacheSource(FrameCache(), ClientOffsetX(), ClientOffsetY()));
      return;
    case SKC_SETUPDATING: return CmdSetUpdating(message);
    case SKC_SETEXTFLAG: return CmdSetExtFlag(message);
    // The answer is written back into LParam: 1 while the background has changed or an update is
    // running, else 0.
    case SKC_QUERYREPAINT: message.LParam = skin_data_->BGChanged || skin_data_->Updating; return;
    case SKC_SETCMDVALUE: skin_data_->CmdValue = message.LParam; return;
    case SKC_QUERYTEXTURED: return CmdQueryTextured(message);
    case SKC_QUERYCOLOR: return CmdQueryColor(message);
    case SKC_ADAPTCHILDREN:
      if (message.LParam && adapter_) adapter_->AddAllItems(reinterpret_cast<TWinControl*>(message.LParam));
      return;
    case SKC_REDRAWOFF:
      // This case and SKC_REDRAWON use the same RepaintIfMoved test, so redraw is turned off and
      // back on in pairs.
      if (skin_data_->RepaintIfMoved()) form_->Perform(WM_SETREDRAW, 0, 0);
      return;
    case SKC_REDRAWON: return CmdRedrawOn();
    default: return;  // eaten
  }
}

void TsSkinProvider::CmdSkinLoaded() {
  SkinLoaded();
  // WParam 1 asks for the whole frame to be repainted at once, but only if a window handle already
  // exists.
  if (form_->HandleAllocated()) SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
  if (form_->FormStyle() == fsMDIForm) {
    // The MDI state is set up before the client window is hooked.
    InitMDIForm(true);
    mdi_form_->HookClient();
  }
}

void TsSkinProvider::CmdSkinUpdated(TMessage& message) {
  if (!adapter_) CreateAdapter();
  UpdateAutoScrollWnd();
  skin_data_->BGChanged = true;
  menu_lines_ = -1;
  // Updating is cleared before the repaint, because WMNCPaint does nothing while it is set.
  skin_data_->Updating = false;
  UpdateMenus(skin_data_->Skinned());
  // Dropping the saved title strip makes CanRepaintTitleOnly false, so the next PaintFrame
  // rebuilds the whole picture.
  title_bmp_.reset();
  if (Bordered()) region_changed_ = true;
  if (Showing()) RepaintWithNewSkin();
  ApplyGlobalColor();
  if (mdi_form_) mdi_form_->ConnectToClient();
  BroadcastToAdapter(message);
}

// The frame now; the client of the form, or of its maximized child which covers it.
void TsSkinProvider::RepaintWithNewSkin() {
  SendMessageA(form_->Handle(), WM_NCPAINT, 1, 0);
  if (ChildIsMaximized()) {
    InvalidateRect(form_->ActiveMDIChild()->Handle(), nullptr, FALSE);
    return;
  }
  InvalidateRect(form_->Handle(), nullptr, FALSE);
  if (form_->FormStyle() == fsMDIForm && form_->ClientHandle()) {
    SendMessageA(form_->ClientHandle(), WM_SIZE, 0, 0);
    SendMessageA(form_->ClientHandle(), WM_NCPAINT, 0, 0);
  }
}

void TsSkinProvider::CmdSetUpdating(const TMessage& message) {
  // Only a low word of exactly 1 turns updating on; any other value turns it off, and BGChanged is
  // left as it was.
  skin_data_->Updating = message.WParamLo() == 1;
  if (skin_data_->Updating) skin_data_->BGChanged = true;
}

// A form whose picture depends on what lies under it is painted again at once.
void TsSkinProvider::CmdSetExtFlag(TMessage& message) {
  CommonWndProc(message, skin_data_.get());
  if (skin_data_->ExtFlag) PaintFrame();
}

void TsSkinProvider::CmdQueryTextured(TMessage& message) {
  // With no section, LParam is left as the sender set it; otherwise it is 1 when a gradient or an
  // image takes any share.
  if (const TsGeneralData* s = skin_data_->Section()) message.LParam = s->GradientPercent + s->ImagePercent > 0;
}

void TsSkinProvider::CmdQueryColor(const TMessage& message) {
  // The section's hot colour is used unless the form has its own colour, which is then given as
  // RGB.
  if (const TsGeneralData* s = skin_data_->Section(); s && !skin_data_->CustomColor())
    AnswerColor(message, s->HotColor);
  else
    AnswerColor(message, static_cast<TColor>(ColorToRGB(form_->Color())));
}

void TsSkinProvider::CmdRedrawOn() {
  if (!skin_data_->RepaintIfMoved()) return;
  form_->Perform(WM_SETREDRAW, 1, 0);
  RedrawWindow(form_->Handle(), nullptr, nullptr, RedrawAllNoErase);
  // The MDI client window is redrawn as well only when this provider is the MDI parent.
  if (shared_.mdiParent == this && form_->ClientHandle())
    RedrawWindow(form_->ClientHandle(), nullptr, nullptr, RedrawAllNoErase);
}

}  // namespace kw
