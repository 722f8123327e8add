// The skin's one private window message, SM_ALPHACMD, and its command codes (in the high word
// of WParam; the low word carries a small argument). All skin traffic between the manager, the
// forms' providers and the skinned controls runs over it: senders for one control, a control's
// children or every form, and the form-wide redraw lock taken around a skin change.
#pragma once

#include <windows.h>

#include <vector>

#include "base/Color.h"
#include "gui/Messages.h"
#include "skin/core/sConst.h"

namespace kw {

class TControl;
class TWinControl;
class TCustomForm;
class TIcon;
class TsSkinManager;

inline constexpr UINT SM_ALPHACMD = 0xA100;

inline constexpr int SKC_SKINLOADED = 1;         // LParam = manager
inline constexpr int SKC_SKINREMOVED = 2;        // LParam = manager
inline constexpr int SKC_SKINUPDATED = 3;        // LParam = manager
inline constexpr int SKC_QUERYPROVIDER = 4;      // result: the form's skin provider
inline constexpr int SKC_QUERYCACHE = 5;         // LParam = TsCacheSource* the reply goes to
inline constexpr int SKC_PARENTUPDATED = 6;
inline constexpr int SKC_QUERYSKINNED = 7;       // reply in LParam
inline constexpr int SKC_SETUPDATING = 8;        // low word 1 = updating
inline constexpr int SKC_SETEXTFLAG = 9;         // low word 1 = set
inline constexpr int SKC_QUERYREPAINT = 10;      // reply in LParam
inline constexpr int SKC_QUERYHALFVISIBLE = 11;  // reply in LParam
inline constexpr int SKC_TRANSPARENTCHANGED = 12;
inline constexpr int SKC_SETCMDVALUE = 15;       // LParam = value
inline constexpr int SKC_HALTFADE = 16;
inline constexpr int SKC_MARKCHANGED = 17;
inline constexpr int SKC_QUERYTEXTURED = 19;     // reply in LParam
inline constexpr int SKC_PARENTMOVED = 20;       // low word 1 = redraw now
inline constexpr int SKC_QUERYCOLOR = 21;        // LParam = TColor* the reply goes to
inline constexpr int SKC_SETHALFVISIBLE = 22;
inline constexpr int SKC_REBUILDCACHE = 23;
inline constexpr int SKC_FADEFRAME = 24;         // LParam = frame bitmap; nonzero result = painted
inline constexpr int SKC_ADAPTCHILDREN = 25;     // LParam = control
inline constexpr int SKC_DISABLEDPAINT = 26;
inline constexpr int SKC_REDRAWOFF = 51;
inline constexpr int SKC_REDRAWON = 52;

// WParam of a command: the code in the high word, the argument in the low word.
inline WPARAM SkinCmdWParam(int code, int low = 0) { return MAKEWPARAM(low, code); }
// The command code of an SM_ALPHACMD record.
inline int SkinCmdCode(const TMessage& message) { return message.WParamHi(); }
inline TMessage MakeSkinCmd(int code, LPARAM lparam = 0, int low = 0) {
  TMessage m;
  m.Msg = SM_ALPHACMD;
  m.WParam = SkinCmdWParam(code, low);
  m.LParam = lparam;
  return m;
}

// A query carries the record its answer is written to in LParam, as WM_GETMINMAXINFO does: the
// asker owns the record (with the value that means "no answer"), the answerer fills it in.
template <class T>
LPARAM ReplyParam(T& reply) {
  return reinterpret_cast<LPARAM>(&reply);
}
// The query's record; nullptr for a query sent without one, which nobody answers.
template <class T>
T* ReplyRecord(const TMessage& message) {
  return reinterpret_cast<T*>(message.LParam);
}
// Answers SKC_QUERYCACHE (SKC_QUERYCOLOR) with the picture (colour) given.
void AnswerCache(const TMessage& message, const TsCacheSource& picture);
void AnswerColor(const TMessage& message, TColor color);
// Asks the control for its picture through its WindowProc; not Ready when it has none.
TsCacheSource QueryCache(TControl* control);

// The parent's colour for the cache build under way, read by the section painters; clNoColor
// when none is set. The default manager keeps it; without one it is never set.
TColor ParentBgColor();
void SetParentBgColor(TColor color);
// The program file's shell icons, small and large, for skinned title bars and dialogs: taken
// on first use, freed at program end; nullptr when the shell has none.
TIcon* ProgramSmallIcon();
TIcon* ProgramLargeIcon();

LRESULT SendSkinCmdToWnd(HWND wnd, int code, LPARAM lparam = 0);
// Perform for a non-windowed control, SendMessage for a windowed one with a window that is not
// being destroyed; 0 when nothing was sent.
LRESULT SendSkinCmd(TControl* control, int code, LPARAM lparam = 0);
// True when the control answers the query with 1, through its WindowProc or its window (a
// window is never made for the question).
bool QuerySkinCmd(TControl* control, int code);
// The record to every child: graphic children by Perform, skinned windowed children through
// their WindowProc, plain windowed children are walked instead. Children being destroyed are
// skipped; a receiver's exception stops only its own delivery.
void BroadcastSkinCmd(TWinControl* control, TMessage& message);
void BroadcastParentUpdated(TWinControl* control);
// The control's background as its skin answers it (else its Color), as RGB; left in ParentBgColor.
TColor GetControlColor(TControl* control);
// Passes the record to the form's first skin provider that is not being destroyed.
void SendToProvider(TCustomForm* form, TMessage& message);
bool ControlIsReady(TControl* control);
bool GraphicCtrlNeedsPaint(TControl* control, HDC dc);
// Paints the parent's graphic children into the DC over the parent's own cache picture.
void PaintGraphicControls(HDC dc, TWinControl* parent, POINT offset);

// Every form of the application (last to first; MDI children come through their parent's
// client window), then the extra forms.
void BroadcastToForms(TMessage& message);
void BroadcastToExtraForms(TMessage& message);
// Redrawing of every visible top-level form off, and back on (with the change fade and a full
// redraw of the manager's forms when asked to repaint).
void LockFormsRedraw();
void UnlockFormsRedraw(TsSkinManager* manager, bool repaint);

}  // namespace kw
