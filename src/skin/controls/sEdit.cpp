/*
 * Provides the skinned edit. It keeps a cache picture of face, text and disabled look, and paints
 * the frame from it over the non-client area while the system edit paints the client area.
 * WM_PRINT combines the two by copying the cache and then letting the system print its client part
 * inside the frame. WndProc passes unskinned messages straight to the base; skinned ones go
 * through the skinned map, the common handler, the base and the after-handling, in that order. The
 * bound label follows the edit in both modes.
 */
#include "skin/controls/sEdit.h"

#include "gui/GdiHandle.h"
#include "skin/controls/sControlShared.h"
#include "skin/controls/sLabel.h"
#include "skin/core/win32/sGlyphPaint.h"
#include "skin/core/win32/sMessages.h"
#include "skin/core/win32/sSectionPaint.h"

namespace kw {

TsEdit::TsEdit(TComponent* owner) : TEdit(owner) {
  skin_data_ = std::make_unique<TsCommonData>(this, true);
  skin_data_->ControlCategory = ccEdit;
  bound_label_ = std::make_unique<TsBoundLabel>(this);
}

// The label goes in the body, before skin_data_ and the base class.
TsEdit::~TsEdit() { bound_label_.reset(); }

void TsEdit::AfterConstruction() {
  TEdit::AfterConstruction();
  skin_data_->Loaded();
}

void TsEdit::Loaded() {
  TEdit::Loaded();
  skin_data_->Loaded();
}

void TsEdit::SetDisabledKind(TsDisabledKind kind) { SetLookProperty(disabled_kind_, kind, skin_data_.get()); }

void TsEdit::SetBounds(int left, int top, int width, int height) {
  TEdit::SetBounds(left, top, width, height);
  // The label is realigned after every bounds change.
  if (bound_label_) bound_label_->AlignLabel();
}

void TsEdit::SetParent(TWinControl* parent) {
  TEdit::SetParent(parent);
  if (TsEditLabel* label = bound_label_ ? bound_label_->Label() : nullptr) {
    // The label moves to the same parent as the edit.
    label->SetParent(parent);
    bound_label_->AlignLabel();
  }
}

// No border gives 0, a 3D border 2, a flat one 1.
int TsEdit::BorderWidthOfFrame() const {
  if (BorderStyle() == bsNone) return 0;
  return Ctl3D() ? 2 : 1;
}

void TsEdit::PrepareCache() {
  TsCommonData* sd = skin_data_.get();
  sd->InitCacheBmp();
  TBitmap* cache = sd->CacheBmp();
  const bool hot = sd->ControlIsActive();
  const TsCacheSource source = GetParentCache(sd);
  PaintControlFace(sd, source, true, hot ? 1 : 0, {0, 0, Width(), Height()}, {Left(), Top()}, cache, true);
  // The text as the edit shows it, for printing and for children painting over the edit.
  cache->Canvas()->Font()->Assign(*Font());
  const int b = BorderWidthOfFrame();
  int e = 0;
  // Both bevels give 2, one gives 1, and no bevel kind gives 0.
  if (BevelKind() != bkNone && (BevelInner() != bvNone || BevelOuter() != bvNone))
    e = BevelInner() != bvNone && BevelOuter() != bvNone ? 2 : 1;
  // With b 2, e 1, Width 100 and Height 21, the text rectangle is 4,4,97,18.
  TRect r{b + e + 1, b + e + 1, Width() - b - e, Height() - b - e};
  std::string text = Text();
  // Each character is replaced and the length is kept.
  if (PasswordChar() != '\0') text.assign(text.size(), PasswordChar());
  WriteSkinDataText(cache->Canvas(), text, true, r, DT_NOPREFIX | DT_SINGLELINE | DT_WORDBREAK, sd, hot);
  if (!Enabled()) ApplyDisabledKind(cache, disabled_kind_, this, {Left(), Top()}, source);
  sd->BGChanged = false;
}

void TsEdit::PaintBorder() {
  TsCommonData* sd = skin_data_.get();
  // While waiting on the parent nothing is drawn; AfterSkinCmd repaints later.
  sd->Updating = sd->GetUpdating();
  if (sd->Updating) return;
  TWindowFrameDC window(Handle());
  HDC dc = window.Get();
  TSavedDC saved(dc);
  // The cache is rebuilt only when marked changed.
  if (sd->BGChanged) PrepareCache();
  PaintSkinBorders(sd, 0);
  const int b = BorderWidthOfFrame(), w = Width(), h = Height();
  HDC src = sd->CacheBmp()->Canvas()->Handle();
  // Only the four frame strips (top, left, bottom, right) are copied, so the client area the
  // system draws stays untouched.
  BitBlt(dc, 0, 0, w, b, src, 0, 0, SRCCOPY);
  BitBlt(dc, 0, b, b, h, src, 0, b, SRCCOPY);
  BitBlt(dc, b, h - b, w - 2 * b, b, src, b, h - b, SRCCOPY);
  BitBlt(dc, w - b, b, b, h - b, src, w - b, b, SRCCOPY);
}

void TsEdit::RepaintFrame() {
  // A wParam of 1 asks for the whole frame.
  if (HandleAllocated()) SendMessageA(Handle(), WM_NCPAINT, 1, 0);
}

void TsEdit::PrintSkinned(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  // A print always draws, waiting or not.
  sd->Updating = false;
  PrepareCache();
  PaintSkinBorders(sd, 0);
  const int b = BorderWidthOfFrame();
  TBitmap* cache = sd->CacheBmp();
  BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
  // The system edit prints its client area inside the skin's frame.
  POINT origin{};
  GetWindowOrgEx(dc, &origin);
  // The origin is shifted by the frame width and clipped to the client size, so the system's
  // client painting lands inside the skin's frame.
  SetWindowOrgEx(dc, origin.x - b, origin.y - b, nullptr);
  IntersectClipRect(dc, 0, 0, cache->Width() - 2 * b, cache->Height() - 2 * b);
  // Without the non-client part, the system draws no border over the skin's frame.
  message.LParam &= ~static_cast<LPARAM>(PRF_NONCLIENT);
  TEdit::WndProc(message);
  SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
}

void TsEdit::FollowWithLabel(const TMessage& message) {
  TsEditLabel* label = bound_label_ ? bound_label_->Label() : nullptr;
  if (!label) return;
  switch (message.Msg) {
    case CM_VISIBLECHANGED: label->SetVisible(Visible()); break;
    case CM_ENABLEDCHANGED: label->SetEnabled(Enabled()); break;
    case CM_BIDIMODECHANGED: label->SetBiDiMode(BiDiMode()); break;
    // Sizes only realign the label.
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED: break;
    default: return;
  }
  bound_label_->AlignLabel();
}

void TsEdit::AfterSkinChange(int code) {
  if (code == SKC_SKINREMOVED) {
    // The system's own border again.
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  } else if (code == SKC_SKINUPDATED) {
    Repaint();
    // Both the client area and the frame are repainted.
    RepaintFrame();
  }
}

// Never textured; a result of 1 would read as "yes" to a query through the window.
bool TsEdit::AnswerAnySkinCmd(TMessage& message) {
  if (HandleControlSkinCmd(message, skin_data_.get(), *this)) return true;
  if (SkinCmdCode(message) != SKC_QUERYTEXTURED) return false;
  // Both the reply field and the result are set to 0.
  message.LParam = 0;
  message.Result = 0;
  return true;
}

bool TsEdit::SkinnedMessage(TMessage& message) {
  switch (message.Msg) {
    case WM_PRINT:
      // A failing print is swallowed, and the message still counts as handled.
      try {
        PrintSkinned(message);
      } catch (const Exception&) {
        // A failed print leaves the DC as it was.
      }
      return true;
    case WM_ERASEBKGND:
    // The cache and the system paint cover these, so they are swallowed.
    case CN_DRAWITEM: return true;
    case WM_NCPAINT: PaintBorder(); return true;
    case CM_COLORCHANGED:
      // Only a custom color marks the picture; returning false lets default handling continue.
      if (skin_data_->CustomColor()) skin_data_->BGChanged = true;
      return false;
    default: return false;
  }
}

void TsEdit::AfterSkinCmd(TMessage& message) {
  TsCommonData* sd = skin_data_.get();
  // The wait for the parent ends with a full repaint; an extra flag that is set rebuilds the
  // cache.
  if (SkinCmdCode(message) == SKC_PARENTUPDATED && sd->Updating) {
    sd->Updating = false;
    Repaint();
    RepaintFrame();
  } else if (SkinCmdCode(message) == SKC_SETEXTFLAG && sd->ExtFlag) {
    PrepareCache();
  }
}

void TsEdit::FocusLost() {
  TsCommonData* sd = skin_data_.get();
  sd->Focused = false;
  sd->MouseAbove = false;
  sd->BGChanged = true;
  // A hidden edit only has its state reset.
  if (!Visible()) return;
  Repaint();
  RepaintFrame();
}

// What follows the standard handling while skinned: the frame shows the focus and the state too.
void TsEdit::AfterDefaultHandling(TMessage& message) {
  switch (message.Msg) {
    case SM_ALPHACMD: AfterSkinCmd(message); break;
    case WM_SIZE: RepaintFrame(); break;
    case WM_SETFOCUS:
      skin_data_->BGChanged = true;
      RepaintFrame();
      break;
    case WM_KILLFOCUS:
    case CM_EXIT: FocusLost(); break;
    case WM_SETFONT:
    case WM_SETTEXT:
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      // Skipped while loading.
      if (IsLoading()) break;
      skin_data_->Invalidate();
      RepaintFrame();
      break;
  }
}

void TsEdit::WndProc(TMessage& message) {
  if (message.Msg == SM_ALPHACMD && AnswerAnySkinCmd(message)) return;
  // Not ready or unskinned: only the base class handles the message.
  if (!ControlIsReady(this) || !skin_data_->Skinned(false)) {
    TEdit::WndProc(message);
  } else {
    if (SkinnedMessage(message)) return;
    // The base runs before AfterDefaultHandling, so the frame repaint sees the state the base has
    // just set.
    CommonWndProc(message, skin_data_.get());
    TEdit::WndProc(message);
    AfterDefaultHandling(message);
  }
  // The label follows in both modes.
  FollowWithLabel(message);
}

}  // namespace kw
