/*
 * Wraps the system EDIT window class as a single-line text control. Setters store their value
 * first; when a window exists they either send the matching EM_ message or, for styles fixed at
 * creation (border, 3-D edge, letter case), go through SetWindowParam. CreateParams and CreateWnd
 * apply the stored values whenever a window is made. The selection accessors send
 * EM_GETSEL/EM_SETSEL to the window, so they need a handle. EN_CHANGE notifications arrive as
 * CN_COMMAND and end in OnChange.
 */
#include "gui/Edit.h"

#include <vector>

namespace kw {

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  ControlStyle() = {csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // Makes the window of the system EDIT class, so typing, caret and clipboard come from the system
  // control.
  CreateSubClass(params, "EDIT");
  params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (read_only_) params.Style |= ES_READONLY;
  if (char_case_ == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (char_case_ == ecLowerCase) params.Style |= ES_LOWERCASE;
  // With bsSingle, 3-D gives a sunken client edge and flat gives a one-pixel WS_BORDER; any other
  // border style adds neither.
  if (border_style_ == bsSingle) {
    if (ctl3d_)
      params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      params.Style |= WS_BORDER;
  }
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  // The text limit and the mask are not creation styles, so they are sent once the window exists;
  // a limit of 0 leaves the system's own limit.
  SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(max_length_), 0);
  // The cast goes through unsigned char so a char above 127 is not sign-extended: a char of -89
  // would otherwise become a huge WPARAM.
  if (password_char_) SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(password_char_), 0);
}

void TCustomEdit::SetReadOnly(bool value) {
  // Without a handle the value is only stored, and CreateParams turns it into ES_READONLY when the
  // window is made.
  if (read_only_ == value) return;
  read_only_ = value;
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETREADONLY, value, 0);
}

void TCustomEdit::SetPasswordChar(char ch) {
  if (password_char_ == ch) return;
  password_char_ = ch;
  if (!HandleAllocated()) return;
  SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch), 0);
  // Repaints so text already shown changes to or from the mask at once.
  Invalidate();
}

void TCustomEdit::SetBorderStyle(TBorderStyle style) { SetWindowParam(border_style_, style); }

void TCustomEdit::SetCtl3D(bool value) { SetWindowParam(ctl3d_, value); }

void TCustomEdit::SetMaxLength(int length) {
  if (max_length_ == length) return;
  max_length_ = length;
  if (HandleAllocated()) SendMessageA(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(length), 0);
}

void TCustomEdit::SetCharCase(TEditCharCase value) { SetWindowParam(char_case_, value); }

// Bevels only change how a skin paints, so a repaint is enough and the window is kept.
void TCustomEdit::SetBevelKind(TBevelKind kind) {
  if (bevel_kind_ == kind) return;
  bevel_kind_ = kind;
  Invalidate();
}

void TCustomEdit::SetBevelInner(TBevelCut cut) {
  if (bevel_inner_ == cut) return;
  bevel_inner_ = cut;
  Invalidate();
}

void TCustomEdit::SetBevelOuter(TBevelCut cut) {
  if (bevel_outer_ == cut) return;
  bevel_outer_ = cut;
  Invalidate();
}

// False while no window exists, since the modified flag lives in the window.
bool TCustomEdit::Modified() { return HandleAllocated() && SendMessageA(Handle(), EM_GETMODIFY, 0, 0) != 0; }

void TCustomEdit::SetModified(bool value) { SendMessageA(Handle(), EM_SETMODIFY, value, 0); }

int TCustomEdit::SelStart() {
  DWORD start = 0, end = 0;
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

void TCustomEdit::SetSelStart(int start) { SendMessageA(Handle(), EM_SETSEL, start, start); }

int TCustomEdit::SelLength() {
  DWORD start = 0, end = 0;
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // EM_GETSEL gives character offsets; start 3 and end 7 give a length of 4.
  return static_cast<int>(end - start);
}

void TCustomEdit::SetSelLength(int length) {
  // Keeps the current start: with start 5, a length of 3 selects offsets 5 to 8.
  const int start = SelStart();
  SendMessageA(Handle(), EM_SETSEL, start, start + length);
}

std::string TCustomEdit::SelText() {
  const std::string all = Text();
  const int start = SelStart();
  // Cuts the selection out of the whole text using the same start and length the window reports.
  return all.substr(static_cast<size_t>(start), static_cast<size_t>(SelLength()));
}

void TCustomEdit::SetSelText(const std::string& text) {
  // EM_REPLACESEL replaces the selection, or inserts at the caret when nothing is selected; wParam
  // 0 makes the change not undoable.
  SendMessageA(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Start 0 with end -1 selects all of the text.
void TCustomEdit::SelectAll() { SendMessageA(Handle(), EM_SETSEL, 0, -1); }

void TCustomEdit::Change() { Fire(OnChange, this); }

void TCustomEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND: return CNCommand(message);
    case CM_ENTER: return CMEnter(message);
    default: return TWinControl::Dispatch(message);
  }
}

void TCustomEdit::CNCommand(TMessage& message) {
  // Changes made while the window is being created raise no OnChange.
  if (HIWORD(message.WParam) != EN_CHANGE || ControlState().Contains(csCreating)) return;
  // Typed text is announced here; text set by WM_SETTEXT is announced by its handler.
  if (!ControlState().Contains(csSettingText)) Perform(CM_TEXTCHANGED);
  Change();
}

// Tabbing into the box selects its text, so typing replaces it.
void TCustomEdit::CMEnter(TMessage& message) {
  // A negative key state means the left button is down, so a box entered by a click keeps the
  // caret where the user clicked.
  if (auto_select_ && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  TWinControl::Dispatch(message);
}

}  // namespace kw
