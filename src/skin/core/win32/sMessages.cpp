/*
 * Carries the skin's SM_ALPHACMD traffic: sends and queries to one control, broadcasts down a
 * control's children and over every form, reply records passed through LParam, and the redraw lock
 * around a skin change. A query is answered either in the record's LParam or in a reply record
 * that the asker owns. The parent background colour is held by the default manager, and
 * GetControlColor sets it for the cache build under way. PaintGraphicControls paints a parent's
 * graphic children off screen over the parent's cache picture, then copies each child to the
 * target DC. UnlockFormsRedraw turns redrawing back on for the forms that pass the same test
 * LockFormsRedraw used.
 */
#include "skin/core/win32/sMessages.h"

#include <shellapi.h>

#include <memory>

#include "base/FileUtils.h"
#include "gui/Application.h"
#include "gui/Icon.h"
#include "gui/Form.h"
#include "gui/GdiHandle.h"
#include "gui/GraphicControl.h"
#include "skin/core/win32/sCommonData.h"
#include "skin/core/win32/sFade.h"
#include "skin/core/win32/sFormSkin.h"
#include "skin/core/win32/sRedraw.h"
#include "skin/core/win32/sSkinManager.h"
#include "skin/core/win32/sVclUtils.h"

namespace kw {

TColor ParentBgColor() { return DefaultManager ? DefaultManager->ParentBgColor() : clNoColor; }

void SetParentBgColor(TColor color) {
  if (DefaultManager) DefaultManager->SetParentBgColor(color);
}

void AnswerCache(const TMessage& message, const TsCacheSource& picture) {
  if (auto* reply = ReplyRecord<TsCacheSource>(message)) *reply = picture;
}

void AnswerColor(const TMessage& message, TColor color) {
  if (auto* reply = ReplyRecord<TColor>(message)) *reply = color;
}

// The reply starts as a default TsCacheSource, so a null control, or one that leaves the record
// alone, yields a picture that is not Ready; Perform needs no window handle.
TsCacheSource QueryCache(TControl* control) {
  TsCacheSource reply;
  if (control) control->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_QUERYCACHE), ReplyParam(reply));
  return reply;
}

// A function-local static, so the shell is asked once on the first call; a failed lookup stays
// nullptr for every later call as well and is not retried.
TIcon* ProgramSmallIcon() {
  static const std::unique_ptr<TIcon> icon = GetFileIcon(ApplicationExeName(), SHGFI_SMALLICON);
  return icon.get();
}

TIcon* ProgramLargeIcon() {
  static const std::unique_ptr<TIcon> icon = GetFileIcon(ApplicationExeName(), SHGFI_LARGEICON);
  return icon.get();
}

namespace {

// A component that is loading, being read or being destroyed is kept out of the form broadcasts.
bool IsBusy(const TComponent* c) {
  const TComponentState s = c->ComponentState();
  return s.Contains(csLoading) || s.Contains(csReading) || s.Contains(csDestroying);
}

// SendMessageA returns only after the receiver has handled the record; no window is created for
// it, and 0 stands for no window.
LRESULT SendToWindow(TWinControl* control, const TMessage& message) {
  return control->HandleAllocated() ? SendMessageA(control->Handle(), message.Msg, message.WParam, message.LParam) : 0;
}

// Top-level forms of the application, first to last.
std::vector<TCustomForm*> ApplicationForms() {
  // Only the application's direct components that are forms, in component-list order.
  std::vector<TCustomForm*> forms;
  TApplication* app = Application;
  if (!app) return forms;
  for (int i = 0; i < app->ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TCustomForm*>(app->Components(i))) forms.push_back(form);
  return forms;
}

// The forms outside the application's components the default manager keeps; none without one.
std::vector<TCustomForm*> ExtraForms() {
  // A copy is returned, so a change to the manager's list during a send does not disturb the loops
  // over it.
  return DefaultManager ? DefaultManager->ExtraForms() : std::vector<TCustomForm*>{};
}


// MDI children are left out because they live inside their parent's client window; lock and unlock
// both use this test.
bool TakesPartInRedrawLock(TCustomForm* form) {
  return form->Visible() && !form->Parent() && form->FormStyle() != fsMDIChild && !form->IsDestroying() &&
         form->HandleAllocated();
}

// The form's own window comes first, then its child controls, then an MDI parent's client window,
// which reaches the MDI children that BroadcastToForms skips.
void SendToForm(TCustomForm* form, TMessage& message) {
  SendToWindow(form, message);
  BroadcastSkinCmd(form, message);
  if (form->FormStyle() == fsMDIForm && form->ClientHandle())
    SendMessageA(form->ClientHandle(), message.Msg, message.WParam, message.LParam);
}

}  // namespace

LRESULT SendSkinCmdToWnd(HWND wnd, int code, LPARAM lparam) {
  return SendMessageA(wnd, SM_ALPHACMD, SkinCmdWParam(code), lparam);
}

LRESULT SendSkinCmd(TControl* control, int code, LPARAM lparam) {
  if (!control) return 0;
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (!windowed) return control->Perform(SM_ALPHACMD, SkinCmdWParam(code), lparam);
  if (!windowed->HandleAllocated() || windowed->IsDestroying()) return 0;
  return SendMessageA(windowed->Handle(), SM_ALPHACMD, SkinCmdWParam(code), lparam);
}

// The WindowProc path is tried first, so a control without a window can answer by setting LParam
// to 1; only otherwise is a fresh record sent to an existing window, and its return value is the
// answer.
bool QuerySkinCmd(TControl* control, int code) {
  if (!control || control->IsDestroying()) return false;
  TMessage m = MakeSkinCmd(code);
  if (control->WindowProc) control->WindowProc(m);
  if (m.LParam == 1) return true;
  auto* windowed = dynamic_cast<TWinControl*>(control);
  return windowed && windowed->HandleAllocated() && SendToWindow(windowed, MakeSkinCmd(code)) == 1;
}

// Recursion goes down only through windowed children that are not skinned; a skinned child gets
// the record once and passes it on itself. WindowProc gets the record itself, so anything a
// skinned child writes into it is seen by later receivers.
void BroadcastSkinCmd(TWinControl* control, TMessage& message) {
  if (!control) return;
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    if (child->IsDestroying()) continue;
    try {
      auto* windowed = dynamic_cast<TWinControl*>(child);
      if (!windowed) {
        child->Perform(message.Msg, message.WParam, message.LParam);
      } else if (QuerySkinCmd(windowed, SKC_QUERYSKINNED)) {
        windowed->WindowProc(message);
      } else {
        BroadcastSkinCmd(windowed, message);
      }
    } catch (...) {
      // One failing receiver must not keep the others from the skin change.
    }
  }
}

// Only direct children are reached, with no recursion; graphic children are skipped, and
// SendSkinCmd drops a windowed child that has no handle.
void BroadcastParentUpdated(TWinControl* control) {
  if (!control) return;
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    if (child->IsDestroying() || dynamic_cast<TGraphicControl*>(child)) continue;
    try {
      SendSkinCmd(child, SKC_PARENTUPDATED);
    } catch (...) {
    }
  }
}

// The colour is cleared first so the answering control does not see a stale one. A reply left at
// clNoColor falls back to the control's Color, and either one goes through ColorToRGB before it is
// stored; a null control returns clNoColor and leaves the colour cleared.
TColor GetControlColor(TControl* control) {
  SetParentBgColor(clNoColor);
  if (!control) return clNoColor;
  TColor reply = clNoColor;
  SendSkinCmd(control, SKC_QUERYCOLOR, ReplyParam(reply));
  const TColor color = static_cast<TColor>(ColorToRGB(reply == clNoColor ? control->Color() : reply));
  SetParentBgColor(color);
  return color;
}

void SendToProvider(TCustomForm* form, TMessage& message) {
  if (!form) return;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* provider = dynamic_cast<TacFormSkin*>(form->Components(i));
    if (provider && !provider->IsDestroying()) {
      provider->AlphaMessage(message);
      return;
    }
  }
}

// A control without a parent, a form for instance, is never ready; a windowed one must also have a
// handle already.
bool ControlIsReady(TControl* control) {
  if (!control || !control->Parent() || IsBusy(control) || control->ControlState().Contains(csCreating)) return false;
  auto* windowed = dynamic_cast<TWinControl*>(control);
  return !windowed || windowed->HandleAllocated();
}

namespace {

// A 32-bit picture to paint on off screen. One compatible with the screen would do as well, but
// under Wine each costs a reread of the display devices, about half a millisecond.
TBitmapHandle NewPaintPicture(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return TBitmapHandle(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

}  // namespace

// The child's bounds, in parent coordinates, are tested against the DC's clip; a control with zero
// width or height never needs painting.
bool GraphicCtrlNeedsPaint(TControl* control, HDC dc) {
  if (!dynamic_cast<TGraphicControl*>(control) || !control->Visible() || control->IsDestroying()) return false;
  if (control->Width() <= 0 || control->Height() <= 0) return false;
  const RECT bounds = control->BoundsRect();
  return RectVisible(dc, &bounds);
}

void PaintGraphicControls(HDC dc, TWinControl* parent, POINT offset) {
  if (!parent || !parent->Visible() || parent->ControlCount() == 0) return;
  RECT clip;
  // With an empty clip nothing is painted, and the parent is only told it is half visible.
  if (GetClipBox(dc, &clip) == NULLREGION || IsRectEmpty(&clip)) {
    if (parent->HandleAllocated()) SendSkinCmdToWnd(parent->Handle(), SKC_SETHALFVISIBLE);
    return;
  }
  // Without the parent's cache picture there is nothing to paint the children over, so the DC is
  // left as it is.
  const TsCacheSource cache = QueryCache(parent);
  if (!cache.Ready || !cache.Bmp) return;

  // The union of the painting children's bounds, clipped to the parent, sizes the off-screen
  // picture: children at (10,10,30,20) and (40,5,60,25) give an area of (10,5,60,25), a 50×20
  // picture.
  std::vector<TControl*> painted;
  RECT area{};  // what the painted children cover of the parent
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    if (!GraphicCtrlNeedsPaint(child, dc)) continue;
    painted.push_back(child);
    const RECT b = child->BoundsRect();
    UnionRect(&area, &area, &b);
  }
  if (painted.empty()) return;
  const RECT whole{0, 0, parent->Width(), parent->Height()};
  IntersectRect(&area, &area, &whole);
  // The children are painted off screen on a picture of that area alone, in parent coordinates.
  TMemoryDC memory;
  TBitmapHandle picture = NewPaintPicture(area.right - area.left, area.bottom - area.top);
  if (!memory.Get() || !picture) return;
  TSelectedObject selected(memory.Get(), picture.Get());
  // With the window origin at the area's corner, drawing at a child's own bounds lands inside the
  // picture.
  SetWindowOrgEx(memory.Get(), area.left, area.top, nullptr);
  // Each child first gets its background: an opaque child with its own colour is filled with that
  // colour, and any other child gets the matching piece of the parent's cache, shifted by the
  // cache's X and Y.
  for (TControl* child : painted) {
    const RECT b = child->BoundsRect();
    if (child->ParentColor() == false && child->ControlStyle().Contains(csOpaque)) {
      TBrushHandle brush(CreateSolidBrush(ColorToRGB(child->Color())));
      FillRect(memory.Get(), &b, brush.Get());
    } else {
      BitBlt(memory.Get(), b.left, b.top, b.right - b.left, b.bottom - b.top, cache.Bmp->Canvas()->Handle(),
             b.left + cache.X, b.top + cache.Y, SRCCOPY);
    }
  }
  for (TControl* child : painted) {
    const RECT b = child->BoundsRect();
    RECT onTarget = b;
    OffsetRect(&onTarget, offset.x, offset.y);
    // A child partly outside the target's clip is told it is half visible before it paints.
    if (!RectVisible(dc, &onTarget)) child->Perform(SM_ALPHACMD, SkinCmdWParam(SKC_SETHALFVISIBLE));
    {
      // The origin is moved so the child's top-left is (0,0), and the clip keeps the child inside
      // its own bounds; restoring the saved state brings back the area origin for the next child.
      TSavedDC saved(memory.Get());
      SetWindowOrgEx(memory.Get(), area.left - b.left, area.top - b.top, nullptr);
      IntersectClipRect(memory.Get(), 0, 0, b.right - b.left, b.bottom - b.top);
      child->Perform(WM_PAINT, reinterpret_cast<WPARAM>(memory.Get()), 0);
    }
    // A child whose top-left pixel is left at clNoColor is not copied to the target.
    if ((GetPixel(memory.Get(), b.left, b.top) & 0xFFFFFF) == static_cast<COLORREF>(clNoColor)) continue;
    BitBlt(dc, onTarget.left, onTarget.top, b.right - b.left, b.bottom - b.top, memory.Get(), b.left, b.top, SRCCOPY);
  }
}

// Forms are visited from the last component to the first. MDI children and busy forms are skipped,
// and the extra forms are reached only when no form left during the walk.
void BroadcastToForms(TMessage& message) {
  TApplication* app = Application;
  if (!app) return;
  const int count = app->ComponentCount();
  for (int i = count - 1; i >= 0; --i) {
    if (app->ComponentCount() < count) return;  // a form went away under the broadcast
    auto* form = dynamic_cast<TCustomForm*>(app->Components(i));
    if (!form || form->FormStyle() == fsMDIChild || IsBusy(form)) continue;
    SendToForm(form, message);
  }
  if (app->ComponentCount() < count) return;
  BroadcastToExtraForms(message);
}

// The list is a copy, so a form leaving the manager's list during a send does not disturb the
// loop.
void BroadcastToExtraForms(TMessage& message) {
  const std::vector<TCustomForm*> forms = ExtraForms();
  for (TCustomForm* form : forms)
    if (!form->IsDestroying()) SendToForm(form, message);
}

// Application forms are turned off from last to first, then the extra forms; a form does not
// repaint until WM_SETREDRAW TRUE reaches it.
void LockFormsRedraw() {
  std::vector<TCustomForm*> forms = ApplicationForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (TakesPartInRedrawLock(*it)) SendMessageA((*it)->Handle(), WM_SETREDRAW, FALSE, 0);
  for (TCustomForm* form : ExtraForms())
    if (TakesPartInRedrawLock(form)) SendMessageA(form->Handle(), WM_SETREDRAW, FALSE, 0);
}

// Forms are turned back on from first to last. When repainting, a form whose provider belongs to
// `manager` gets the change fade if that effect is active, has its region rebuilt and is redrawn
// at once with its children; other forms are redrawn with their frame too, and without repaint no
// form is redrawn.
void UnlockFormsRedraw(TsSkinManager* manager, bool repaint) {
  std::vector<TCustomForm*> forms = ApplicationForms();
  const std::vector<TCustomForm*> extra = ExtraForms();
  forms.insert(forms.end(), extra.begin(), extra.end());
  for (TCustomForm* form : forms) {
    if (!TakesPartInRedrawLock(form)) continue;
    HWND wnd = form->Handle();
    // The provider comes back as the command's result, an object pointer carried in the LRESULT; a
    // zero result means no provider.
    auto* provider = reinterpret_cast<TacFormSkin*>(SendSkinCmdToWnd(wnd, SKC_QUERYPROVIDER));
    if (repaint && provider && manager && provider->SkinData()->GetSkinManager() == manager) {
      if (manager->AnimEffects()->SkinChanging()->Active())
        PlayChangeFade(form, manager->AnimEffects()->SkinChanging()->Time());
      SendMessageA(wnd, WM_SETREDRAW, TRUE, 0);
      // The old region is dropped before the provider sets the new skin's region; FALSE leaves the
      // repaint to the RedrawWindow below.
      SetWindowRgn(wnd, nullptr, FALSE);
      provider->SetFormRegion();
      RedrawWindow(wnd, nullptr, nullptr, RedrawSkinChange);
    } else {
      SendMessageA(wnd, WM_SETREDRAW, TRUE, 0);
      if (repaint)
        RedrawWindow(wnd, nullptr, nullptr, RedrawSkinChange | RDW_FRAME);
    }
  }
}

}  // namespace kw
